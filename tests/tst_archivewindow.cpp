/*
 * Drives a MainWindow through its archive features and checks the outcome from outside, mostly by
 * opening the same archive with an ArchiveStore of the test's own. The usual path is: write object
 * files under the test home, have the window save, open or index them, wait until the archive
 * session is idle, then read counts, prompts and labels. Waiting matters because the archive works
 * on a thread of its own and answers through the event loop. ScriptedPrompts plays the user and
 * records what was asked, in order. The tests share the archive location kept in the settings, so
 * those that point the window elsewhere put the normal one back at the end, and serial numbers
 * differ between tests to keep counts apart.
 */
#include "archive/archiveindexer.h"
#include "archive/archivestore.h"
#include "mainwindow/archivecontroller.h"
#include "mainwindow/archivedock.h"
#include "mainwindow/objectcomparisondock.h"
#include "mainwindowharness.h"
#include "pgtestserver.h"
#include "testenv.h"
#include "transformer/exchangefile.h"
#include "transformer/exchangeobject.h"
#include "transformer/objectfile.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtEndian>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Harness;
using F = MeasurementField;

namespace {

// Expected texts go through the same translation as the window's own, so comparisons hold in the
// installed language. A source string that differs from the catalogue's by one character comes
// back untranslated.
QString archiveText(const char *source)
{
    return QCoreApplication::translate("ArchiveController", source);
}

// An object file of one unit with one measured sweep taken on the date.
QString writeTest(const QString &path, const QString &serial, const QString &date, double level)
{
    // Returns the path, or an empty string when the file cannot be opened or written. The object
    // name follows from the serial: "S-1" gives "Т-S-1".
    ObjectRecord record;
    record.objectName = QStringLiteral("Т-") + serial;
    record.transformerSerialNumber = serial;
    record.objectPlaceName = QStringLiteral("ПС Северная");
    MeasurementBlock block;
    block.setText(F::Date, date);
    block.setText(F::Time, QStringLiteral("11:30"));
    block.setText(F::InputTerminalName, QStringLiteral("A"));
    block.setText(F::OutputTerminalName, QStringLiteral("N"));
    // 101 points spaced evenly on a logarithmic scale: i = 0 gives 20, i = 50 about 6325, i = 100
    // gives 2000000. Tests that check the point count rely on the 101.
    for (int i = 0; i <= 100; ++i) {
        const double f = 20.0 * std::pow(10.0, 5.0 * i / 100.0);
        // The level shifts the whole curve, so two tests of one unit written with different levels
        // also differ in their measured values. With level 0 the first amplitude is -10 *
        // log10(20), about -13.0; the sine adds a ripple of at most 4 either way.
        block.points.append({f, level - 10.0 * std::log10(f) + 4.0 * std::sin(i / 4.0), 0.0});
    }
    // QFile does not create missing folders, so the folder has to exist before the open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !ObjectFile::write(&file, record, {block}))
        return {};
    return path;
}

// Only builds the path; creating folders is left to the caller.
QString home(const QString &name)
{
    return TestEnv::home() + QLatin1Char('/') + name;
}

// Every message the program logs while an instance lives.
class LogCapture
{
public:
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the instance
    // and reaches it through the static pointer. That allows one live instance at a time. The
    // pointer is set before the handler is installed, because a message may arrive at once.
    LogCapture()
    {
        lines = &captured;
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { *lines << text; });
    }
    // The old handler goes back first: with the pointer cleared while this handler was still
    // installed, the next message would be written through null.
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        lines = nullptr;
    }
    // A copy would restore the handler a second time and clear the pointer under the instance
    // still in use.
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Messages end up here instead of in the previous handler, so they are not printed while an
    // instance lives.
    QStringList captured;

private:
    static inline QStringList *lines = nullptr;
    QtMessageHandler previous = nullptr;
};

// Points the settings dialog's archive page at the location and presses OK.
void chooseArchive(MainWindow &window, const ArchiveLocation &location)
{
    // Arranged before the action is triggered, so that the answer is ready when the dialog opens.
    // The location is captured by value and stays valid whenever the lambda runs.
    whenModalOpens([location](QDialog *d) {
        const bool server = location.kind == ArchiveLocation::Kind::Server;
        d->findChild<QRadioButton *>(server ? QStringLiteral("archiveServerButton")
                                            : QStringLiteral("archiveLocalButton"))
            ->click();
        // The fields of both kinds are filled whichever button was clicked, so nothing from an
        // earlier choice stays behind in the dialog.
        d->findChild<QLineEdit *>(QStringLiteral("archiveFileEdit"))
            ->setText(QDir::toNativeSeparators(location.filePath));
        d->findChild<QLineEdit *>(QStringLiteral("archiveHostEdit"))->setText(location.host);
        d->findChild<QSpinBox *>(QStringLiteral("archivePortSpinBox"))->setValue(location.port);
        d->findChild<QLineEdit *>(QStringLiteral("archiveDatabaseEdit"))
            ->setText(location.databaseName);
        // The password of the location is not entered here: a server that wants one makes the
        // window ask for it, which the settings test counts on.
        d->findChild<QLineEdit *>(QStringLiteral("archiveUserEdit"))->setText(location.userName);
        clickButton(d, QStringLiteral("OK"));
    });
    trigger(window, "settings");
}

// Every request the window made of the archive has been answered.
bool settled(MainWindow &window)
{
    // Meant to be polled with QTRY_VERIFY, which keeps the event loop running between checks; a
    // blocking wait here would hold up the very answers it waits for.
    return window.archiveController()->session()->isIdle();
}

// A connection of the test's own to an SQLite file, as another program would hold.
struct RawConnection
{
    // Only describes the connection; the caller opens it, and so decides when the file is touched.
    explicit RawConnection(const ArchiveLocation &location)
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(location.filePath);
    }
    ~RawConnection()
    {
        // The order matters: removeDatabase() expects that no QSqlDatabase object still refers to
        // the connection, so the member is closed and replaced by an empty one first.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    // The name is fixed, so only one instance can live at a time: adding a second connection under
    // the same name would replace the first.
    const QString name = QStringLiteral("holder");
    QSqlDatabase db;
};

// Gives -1 when the archive cannot be opened and 0 when it opens but holds no such unit, so
// callers can tell a refusal from an empty archive. Only the first unit found is counted. The
// store is local, so the archive is not kept open between calls.
int unitTestCount(const ArchiveLocation &location, const QString &serial)
{
    ArchiveStore store;
    if (!store.open(location))
        return -1;
    ArchiveQuery query;
    query.serialNumber = serial;
    return store.findUnits(query).value(0).testCount;
}

// A listener on the loopback that the system accepts connections for and nobody ever reads from
// or answers: a server that hangs.
class BlackHole
{
public:
    BlackHole()
    {
        // The port in the zeroed address is 0, which makes the system choose a free one;
        // getsockname() then reads back which it was. The calls run in the order bind, listen,
        // getsockname, and the first failure leaves port at 0, which the test checks before using
        // it.
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            ::listen(socket, 64) != 0 ||
            ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        // The address holds the port in network byte order, while the archive location wants an
        // ordinary number.
        port = ntohs(address.sin_port);
    }
    ~BlackHole()
    {
        // The descriptor is still negative if socket() failed, and then there is nothing to close.
        if (socket >= 0)
            ::close(socket);
    }
    // Two copies would close the same descriptor, the second time perhaps one that has since been
    // given to something else.
    BlackHole(const BlackHole &) = delete;
    BlackHole &operator=(const BlackHole &) = delete;
    int port = 0;

private:
    int socket = -1;
};

// The longest time the window's event loop went without running, while an instance lives.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        // A tick is due every 5 ms and each one measures the time since the one before. If the
        // loop is blocked for 300 ms, the next tick comes that late and longest becomes about 300.
        // A block still in progress is not counted until the loop runs again, so read the value
        // after waiting.
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this,
                [this] { longest = std::max(longest, sinceLast.restart()); });
        // Started before the timer, because restart() needs a running clock to return a meaningful
        // first gap.
        sinceLast.start();
        timer.start();
    }
    qint64 longest = 0;

private:
    QTimer timer;
    QElapsedTimer sinceLast;
};

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the test of the same name. Since the settings and the normal archive outlive a
// single test, a new test needs a serial number of its own and has to restore the archive location
// if it changes it.
class TestArchiveWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, whose expected texts are partly written out in Russian and so
    // depend on the catalogue.
    void initTestCase() { installCatalog(); }
    void everySavedVersionIsArchived();
    void anArchiveFailureNeverFailsTheSave();
    void addFolderSummarisesWhatItRead();
    void dockOpensATestRebuiltWhenItsFileIsGone();
    void baselineOfferComparesWithTheEarliestTest();
    void settingsPageReopensTheArchive();
    void theWindowNeverWaitsForTheArchive_data();
    void theWindowNeverWaitsForTheArchive();
    void savesWhileTheServerIsDownReachItInOrder();
    void aDamagedArchiveIsRebuiltFromItsFiles();
    void aStrayMakerSpellingIsAskedAboutOnce();
    void dockMergesMovesAndRemovesUndoably();
    void theNextTestPairsEveryRowWithTheLastOne_data();
    void theNextTestPairsEveryRowWithTheLastOne();
};

// Saves three times and expects two versions: the count follows the saved bytes, not the number of
// saves.
void TestArchiveWindow::everySavedVersionIsArchived()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    const QString path = writeTest(home(QStringLiteral("saved/t.orx")), QStringLiteral("S-1"),
                                   QStringLiteral("2.2.2022"), 0.0);
    QVERIFY(window.openObjectFile(path));
    // Read from the settings, so the checks below open the same archive the window writes to.
    const ArchiveLocation location = QTransformerModuleSettings().getArchiveLocation();

    trigger(window, "saveObject");
    // The save itself does not wait for the archive, so counting before the session is idle could
    // miss the new version.
    QTRY_VERIFY(settled(window));
    QCOMPARE(unitTestCount(location, QStringLiteral("S-1")), 1);
    // Saved again unchanged: the same bytes, the same version.
    trigger(window, "saveObject");
    QTRY_VERIFY(settled(window));
    QCOMPARE(unitTestCount(location, QStringLiteral("S-1")), 1);
    // The name is part of the saved file, so this changes its bytes and makes a second version
    // under the unchanged serial number.
    setName(window.currentObject(), QStringLiteral("Т-1 после ремонта"));
    trigger(window, "saveObject");
    QTRY_VERIFY(settled(window));
    ArchiveStore store;
    QVERIFY(store.open(location));
    ArchiveQuery query;
    query.serialNumber = QStringLiteral("S-1");
    const QList<ArchivedUnit> units = store.findUnits(query);
    // Also guards the indexing below: with no unit found, value(0) gives a default one, the
    // comparison fails and the test returns before units[0] is reached.
    QCOMPARE(units.value(0).testCount, 2);
    QCOMPARE(store.unitTests(units[0].unitKey).last().objectName,
             QStringLiteral("Т-1 после ремонта"));
    // Archiving a saved object neither asks nor reports anything in a dialog when it succeeds.
    QVERIFY(user.kinds().isEmpty());
}

// Saves while the archive cannot be opened, then gives the window a working one and expects the
// waiting version to arrive there without another save.
void TestArchiveWindow::anArchiveFailureNeverFailsTheSave()
{
    ScriptedPrompts user;
    QTransformerModuleSettings settings;
    const ArchiveLocation normal = settings.getArchiveLocation();
    // A folder where the archive's file should be: the database cannot be opened.
    const QString blocked = home(QStringLiteral("blocked"));
    QDir().mkpath(blocked + QStringLiteral("/inside"));
    // Written to the settings before the window is built, so the window has an unusable archive
    // from the start.
    settings.setArchiveLocation(ArchiveLocation::local(blocked));

    MainWindow window(QStringList(), nullptr);
    const QString path = writeTest(home(QStringLiteral("failing/t.orx")), QStringLiteral("F-1"),
                                   QStringLiteral("1.1.2021"), 0.0);
    QVERIFY(window.openObjectFile(path));
    // Without this the check that the object is unmodified after the save would hold even if
    // nothing had been saved.
    window.currentObject()->setModified();
    // Calls the slot directly, and the result only says that the slot was found and invoked.
    // Whether the save worked is shown by the next line.
    QVERIFY(QMetaObject::invokeMethod(&window, "saveObject", Qt::DirectConnection));
    QVERIFY(!window.currentObject()->isModified());
    QTRY_VERIFY(settled(window));
    // An empty argument in place of %1 leaves just the fixed beginning of the message; the reason
    // after it depends on the database driver.
    QVERIFY2(
        window.statusBar()->currentMessage().startsWith(
            archiveText("The object was saved, but not put into the archive: %1").arg(QString())),
        qPrintable(window.statusBar()->currentMessage()));
    QVERIFY(user.kinds().isEmpty());
    // The version waits in the queue, and reaches the archive once one can be opened.
    QLabel *queue = window.archiveController()->queueLabel();
    // isVisibleTo() asks whether the label would be seen if the window were, so the check does not
    // need the window on screen.
    QVERIFY(queue->isVisibleTo(&window));
    QCOMPARE(queue->text(), archiveText("Queued for the archive: %1").arg(1));
    chooseArchive(window, normal);
    // The label hides once nothing is queued. It is awaited before idleness, since the count below
    // needs the queued version delivered.
    QTRY_VERIFY(queue->isHidden());
    QTRY_VERIFY(settled(window));
    QCOMPARE(unitTestCount(normal, QStringLiteral("F-1")), 1);
    // The later tests read their location from the settings.
    settings.setArchiveLocation(normal);
}

// Every file under the folder is accounted for: recorded (an exchange file as an object file),
// already in the archive, not an object, or damaged with the first fault found in it.
void TestArchiveWindow::addFolderSummarisesWhatItRead()
{
    // Six files go into the folder and the summary must add up to them: two read (a.orx and the
    // exchange file), one already known (the copy), two damaged (broken.orx and cut.orx) and one
    // of another kind (notes.txt).
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // Creates the folder before writing; a failure of either step gives false, which the callers
    // verify.
    const auto put = [](const QString &path, const QByteArray &bytes) {
        return QDir().mkpath(QFileInfo(path).absolutePath()) && TestEnv::writeBytes(path, bytes);
    };
    const QString folder = home(QStringLiteral("field"));
    const QString first = writeTest(folder + QStringLiteral("/2019/a.orx"), QStringLiteral("P-1"),
                                    QStringLiteral("1.6.2019"), 0.0);
    // The same bytes under another name and in another folder: known content is recognised by what
    // it holds, not by its path.
    QVERIFY(put(folder + QStringLiteral("/2020/a again.orx"), TestEnv::fileBytes(first)));
    QVERIFY(put(folder + QStringLiteral("/notes.txt"), "measured by the book\n"));
    const QString broken = folder + QStringLiteral("/2020/broken.orx");
    // The ObjectData element is closed by the wrong tag on the third line of the text, and the
    // summary has to name that line.
    QVERIFY(put(broken, "<?xml version=\"1.0\"?>\n<OrvixFile version=\"1.1\">\n"
                        "    <ObjectData ObjectName=\"x\"></Measure>\n"));
    const QString cut = folder + QStringLiteral("/2020/cut.orx");
    // The first 300 bytes of a good file: the XML breaks off before its elements are closed.
    QVERIFY(put(cut, TestEnv::fileBytes(first).left(300)));
    QTransformer exchanged(false);
    Harness::setName(&exchanged, QStringLiteral("Т-9"));
    exchanged.insertMeasure(0, true);
    exchanged.appendAChDataSet(0, {{20.0, -1.0, -80.0}, {40.0, -2.0, -70.0}});
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/2021")));
    QVERIFY(ExchangeFile::writeFile(folder + QStringLiteral("/2021/Т-9.sfra.json"),
                                    ExchangeObject::testOf(exchanged)));

    // Queued as the answer to the folder dialog, so it has to be in place before the action is
    // triggered.
    user.paths << folder;
    QAction *add = window.archiveController()->menu()->actions().value(0);
    QCOMPARE(add->text(), archiveText("Add Folder..."));
    add->trigger();
    QTRY_VERIFY(settled(window));
    // Exactly one folder dialog and one summary, in this order; damaged files bring no dialogs of
    // their own.
    QCOMPARE(user.kinds(),
             (QStringList{QStringLiteral("existingDirectory"), QStringLiteral("information")}));
    QCOMPARE(user.prompts[0].dir, QTransformerModuleSettings().getCurrentDirName());
    const QStringList lines = user.prompts[1].text.split(QLatin1Char('\n'));
    // Five counts, an empty line, a heading and one line for each of the two damaged files.
    QCOMPARE(lines.size(), 9);
    QCOMPARE(
        lines.mid(0, 7),
        (QStringList{QStringLiteral("Прочитано файлов: 2"),
                     QStringLiteral("Пропущено (уже в архиве): 1"), QStringLiteral("Повреждено: 2"),
                     QStringLiteral("Пропущено (не файлы объектов или обмена): 1"),
                     QStringLiteral("Всего файлов в папке: 6"), QString(),
                     QStringLiteral("Повреждённые файлы:")}));
    // Captures the path and the line number. A column and a description must be present, but their
    // values are left open, as the wording of the fault is the parser's.
    const QRegularExpression fault(QStringLiteral("^    (.+): строка (\\d+), столбец \\d+: .+$"));
    const QRegularExpressionMatch brokenLine = fault.match(lines[7]);
    QVERIFY2(brokenLine.hasMatch(), qPrintable(lines[7]));
    QCOMPARE(brokenLine.captured(1), QDir::toNativeSeparators(broken));
    QCOMPARE(brokenLine.captured(2), QStringLiteral("3"));
    // For the cut file only the form and the path are checked; where it breaks off depends on how
    // the object file is laid out.
    const QRegularExpressionMatch cutLine = fault.match(lines[8]);
    QVERIFY2(cutLine.hasMatch(), qPrintable(lines[8]));
    QCOMPARE(cutLine.captured(1), QDir::toNativeSeparators(cut));
    // The progress bar is back at its start once the run is over.
    QCOMPARE(window.progressBarWidget()->value(), 0);

    // Past the first ten damaged files only their number is given.
    const QString many = home(QStringLiteral("many"));
    // The numbers are padded to two digits, so that name order is number order: 7 gives cut07.orx,
    // which sorts before cut10.orx.
    for (int i = 0; i < 12; ++i)
        QVERIFY(put(many + QStringLiteral("/cut%1.orx").arg(i, 2, 10, QLatin1Char('0')),
                    "<?xml version=\"1.0\"?>\n<OrvixFile>"));
    user.paths << many;
    add->trigger();
    QTRY_VERIFY(settled(window));
    // Each run adds two prompts, the folder dialog and the summary, so the second summary is at
    // index 3.
    QCOMPARE(user.prompts.size(), 4);
    const QStringList listed = user.prompts[3].text.split(QLatin1Char('\n'));
    // Five counts, the empty line and the heading, ten files and the closing line make 18. The
    // first file is therefore at index 7 and the tenth, cut09.orx, at index 16; the last line
    // counts the remaining 12 - 10 = 2.
    QCOMPARE(listed.size(), 5 + 2 + 10 + 1);
    QVERIFY2(listed[7].startsWith(QStringLiteral("    ") +
                                  QDir::toNativeSeparators(many + QStringLiteral("/cut00.orx: "))),
             qPrintable(listed[7]));
    QVERIFY2(listed[16].contains(QStringLiteral("cut09.orx: ")), qPrintable(listed[16]));
    QCOMPARE(listed.last(), QStringLiteral("    и ещё 2"));
}

// The rebuilt file goes into a temporary folder of the run's, made only when a test is rebuilt:
// a run that ends without tidying up (killed, or the machine off) leaves no folder otherwise.
void TestArchiveWindow::dockOpensATestRebuiltWhenItsFileIsGone()
{
    // A temporary folder of this test's own: the tests running beside it make theirs as well.
    QTemporaryDir temporary(home(QStringLiteral("tmp-XXXXXX")));
    QVERIFY(temporary.isValid());
    // An unset variable and an empty one both read as an empty value, so whether it was set is
    // remembered separately.
    const bool hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    // A failed check returns from the middle of the test, so the environment is restored by a
    // guard. It is declared after the temporary folder and before the window: the window goes
    // first, then the variable is restored, then the folder is removed.
    const auto restore = qScopeGuard([&] {
        if (hadTemporary)
            qputenv("TMPDIR", oldTemporary);
        else
            qunsetenv("TMPDIR");
    });
    // QDir::temp() follows TMPDIR, so this counts folders only inside the test's own temporary
    // folder.
    const auto runFolders = [] {
        return QDir::temp().entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const qsizetype foldersBefore = runFolders();
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // Building the window alone must not create the run's folder.
    QCOMPARE(runFolders(), foldersBefore);
    const QString path = writeTest(home(QStringLiteral("gone/t.orx")), QStringLiteral("G-7"),
                                   QStringLiteral("3.3.2023"), 0.0);
    // Called directly, without the menu's folder dialog, so no prompt needs scripting.
    window.archiveController()->addFolder(QFileInfo(path).absolutePath());
    QTRY_VERIFY(settled(window));
    // Removed only after the archive has taken it in: from here on the archive's copy is the only
    // source of the test.
    QVERIFY(QFile::remove(path));

    ArchiveDock *dock = window.archiveController()->dock();
    // Lower case on purpose: the search has to find "G-7" regardless of case.
    dock->setSearchText(QStringLiteral("g-7"));
    QTRY_COMPARE(dock->unitList()->topLevelItemCount(), 1);
    // The unit's key is kept in the item's user data, not in the visible text. The search result
    // is awaited first, because topLevelItem(0) is null while the list is empty.
    QVERIFY(dock->selectUnit(dock->unitList()->topLevelItem(0)->data(0, Qt::UserRole).toString()));
    QTRY_COMPARE(dock->testList()->topLevelItemCount(), 1);
    dock->testList()->setCurrentItem(dock->testList()->topLevelItem(0));
    // Emits the dock's own signal with the selected test, which takes the path of an Open without
    // depending on mouse or keyboard events.
    emit dock->openRequested(dock->selectedTest());
    // One more folder shows that the test was rebuilt from the archive and not read from its old
    // path.
    QTRY_COMPARE(runFolders(), foldersBefore + 1);
    QTRY_VERIFY(settled(window));

    QTransformer *opened = window.currentObject();
    QCOMPARE(opened->getObjectName(), QStringLiteral("Т-G-7"));
    QCOMPARE(opened->count(), 1);
    // The number of points writeTest() puts into a sweep, so none was lost on the way through the
    // archive.
    QCOMPARE(points(opened, 0).size(), 101);
    QCOMPARE(opened->getMeasure(0)->getDateMeasureString(), QStringLiteral("3.3.2023"));
    QVERIFY(!opened->isModified());
    // Rebuilt: the file it came from is no file of the user's, so Save asks where to write.
    QVERIFY(opened->getObjectFileName().isEmpty());
    // The answer to the file dialog that Save has to open, as the object has no file name.
    user.paths << path;
    trigger(window, "saveObject");
    QVERIFY(user.kinds().contains(QStringLiteral("windowModalSaveFileName")));
    QVERIFY(QFile::exists(path));
}

// Puts two tests of one unit into the archive. Opening the earlier one must offer nothing; opening
// the later one must offer the earlier, and accepting the offer starts the comparison.
void TestArchiveWindow::baselineOfferComparesWithTheEarliestTest()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    const QString folder = home(QStringLiteral("unit"));
    writeTest(folder + QStringLiteral("/2015.orx"), QStringLiteral("B-5"),
              QStringLiteral("5.5.2015"), 0.0);
    const QString later = writeTest(folder + QStringLiteral("/2024.orx"), QStringLiteral("B-5"),
                                    QStringLiteral("6.6.2024"), 1.0);
    window.archiveController()->addFolder(folder);
    // Both tests have to be in the archive before either is opened, because the offer is looked up
    // there.
    QTRY_VERIFY(settled(window));

    QToolButton *offer = window.archiveController()->baselineOfferButton();
    QVERIFY(window.openObjectFile(folder + QStringLiteral("/2015.orx")));
    // An absent offer can only be checked once the lookup has been answered; before that the
    // button is hidden either way.
    QTRY_VERIFY(settled(window));
    // The object on screen is its own baseline: nothing is offered.
    QVERIFY(offer->isHidden());
    QVERIFY(window.openObjectFile(later));
    QTRY_VERIFY(!offer->isHidden());
    // Named by date and time and what it holds: two tests on one day are common.
    QCOMPARE(window.archiveController()->baselineOfferLabel()->text(),
             archiveText("Baseline of this unit: %1, test types: %2")
                 .arg(QStringLiteral("05.05.2015 11:30"))
                 .arg(1));
    QCOMPARE(offer->text(), QStringLiteral("Сравнить с эталоном"));

    offer->click();
    // The baseline is fetched from the archive after the click, so the compared object appears
    // only later.
    QTRY_VERIFY(window.comparedObject());
    QCOMPARE(window.comparedObject()->count(), 1);
    // The date as it stands in the file, while the offer's label above shows the same day padded
    // as 05.05.2015.
    QCOMPARE(window.comparedObject()->getMeasure(0)->getDateMeasureString(),
             QStringLiteral("5.5.2015"));
    // The whole-object comparison runs on the two objects at once.
    QVERIFY(window.wholeObjectComparisonDock());
    QVERIFY(window.wholeObjectComparisonDock()->isVisibleTo(&window));
}

// Moves one window from the normal archive to a server, a local file, the server again, a server
// that is not there, and back. It follows where each save lands and how often the password is
// asked for.
void TestArchiveWindow::settingsPageReopensTheArchive()
{
    PgTestServer server;
    QVERIFY2(server.start(), qPrintable(server.failureReason()));
    // The apostrophe makes this a test of quoting too: the password has to reach the server
    // unchanged.
    const QString password = QStringLiteral("s3cret-Orvix'7");
    const ArchiveLocation shared = server.createPasswordDatabase(
        QStringLiteral("shared"), QStringLiteral("engineer"), password);
    QVERIFY2(server.failureReason().isEmpty(), qPrintable(server.failureReason()));
    // Only the test's own connections use this copy. The window gets the one without a password
    // and has to ask.
    ArchiveLocation withPassword = shared;
    withPassword.password = password;
    // The server really asks: without the password it refuses.
    QCOMPARE(unitTestCount(shared, QString()), -1);
    // 0 and not -1: with the password the archive opens and is empty.
    QCOMPARE(unitTestCount(withPassword, QString()), 0);

    const ArchiveLocation normal = QTransformerModuleSettings().getArchiveLocation();
    // Installed before the window exists, so messages from its construction are searched for the
    // password as well.
    LogCapture log;
    ScriptedPrompts user;
    user.unscripted = QMessageBox::Yes;
    // One password is scripted, and the checks on the prompts below hold the window to asking
    // once.
    user.passwords << password;
    MainWindow window(QStringList(), nullptr);
    const QString path = writeTest(home(QStringLiteral("moved/t.orx")), QStringLiteral("M-1"),
                                   QStringLiteral("4.4.2024"), 0.0);
    QVERIFY(window.openObjectFile(path));

    chooseArchive(window, shared);
    QTRY_VERIFY(settled(window));
    QCOMPARE(window.statusBar()->currentMessage(),
             archiveText("Archive opened: %1")
                 .arg(QStringLiteral("engineer@%1:5432/shared").arg(shared.host)));
    QCOMPARE(user.kinds(), QStringList{QStringLiteral("password")});
    trigger(window, "saveObject");
    QTRY_VERIFY(settled(window));
    // The object was unchanged since it was opened, but this archive had not seen it yet, so the
    // save records it here.
    QCOMPARE(unitTestCount(withPassword, QStringLiteral("M-1")), 1);

    // The test does not create this folder; the archive is expected to open all the same.
    const QString file = home(QStringLiteral("elsewhere/archive.sqlite"));
    chooseArchive(window, ArchiveLocation::local(file));
    QTRY_VERIFY(settled(window));
    QCOMPARE(window.statusBar()->currentMessage(),
             archiveText("Archive opened: %1").arg(QDir::toNativeSeparators(file)));
    trigger(window, "saveObject");
    QTRY_VERIFY(settled(window));
    QCOMPARE(unitTestCount(ArchiveLocation::local(file), QStringLiteral("M-1")), 1);

    // Back on the same server within the session: the password typed before is used.
    chooseArchive(window, shared);
    QTRY_VERIFY(settled(window));
    // Still the single prompt from the first visit to the server.
    QCOMPARE(user.kinds(), QStringList{QStringLiteral("password")});
    QVERIFY(window.archiveController()->session()->status().open);

    // No server there: said in the status bar, and the work goes on.
    ArchiveLocation nowhere = shared;
    // A host that is a path means a folder of Unix sockets to PostgreSQL's client library. The
    // folder exists but holds no socket, so the connection fails at once instead of running into a
    // timeout.
    nowhere.host = home(QStringLiteral("no-server"));
    QDir().mkpath(nowhere.host);
    chooseArchive(window, nowhere);
    QTRY_VERIFY(settled(window));
    QVERIFY2(window.statusBar()->currentMessage().startsWith(
                 archiveText("The archive could not be opened: %1").arg(QString())),
             qPrintable(window.statusBar()->currentMessage()));
    // One line in the status bar: the user's words, then the driver's first line, which names
    // the socket that failed.
    QVERIFY(window.statusBar()->currentMessage().contains(
        archiveText("the archive server cannot be reached")));
    QVERIFY(window.statusBar()->currentMessage().contains(nowhere.host));
    QVERIFY(!window.statusBar()->currentMessage().contains(QLatin1Char('\n')));
    // No server there is no question of a password.
    QCOMPARE(user.kinds().count(QStringLiteral("password")), 1);
    // The units of the archive used before must not stay listed when the new one cannot be opened.
    QCOMPARE(window.archiveController()->dock()->unitList()->topLevelItemCount(), 0);
    // A changed name makes a new version; the unchanged one is already on the server and would not
    // raise the count.
    setName(window.currentObject(), QStringLiteral("М-1 без сервера"));
    trigger(window, "saveObject");
    QVERIFY(!window.currentObject()->isModified());
    QTRY_VERIFY(settled(window));
    // Back on the server: the version saved meanwhile is recorded there.
    chooseArchive(window, shared);
    QTRY_VERIFY(window.archiveController()->queueLabel()->isHidden());
    QTRY_VERIFY(settled(window));
    // The version saved on the first visit and the one saved while no server was reachable.
    QCOMPARE(unitTestCount(withPassword, QStringLiteral("M-1")), 2);

    // The password went nowhere: not into the settings file, not into the log.
    QTransformerModuleSettings settings;
    QFile ini(settings.getDataDirName() + QStringLiteral("/defaultSettings.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    // Shows that the archive's settings really are in the file that was read; without this the two
    // checks below would pass on an unrelated file.
    QVERIFY(stored.contains("Archive"));
    QVERIFY(!stored.contains(password.toUtf8()));
    // Leaves out the first letter so that it matches both "Password" and "password": not even an
    // empty entry of that name may be stored.
    QVERIFY(!stored.contains("assword"));
    for (const QString &line : log.captured)
        QVERIFY2(!line.contains(password), qPrintable(line));
    settings.setArchiveLocation(normal);
}

// Two ways of not getting an answer: one from the network, one from a file lock. The flag selects
// the set-up and the error expected in the test.
void TestArchiveWindow::theWindowNeverWaitsForTheArchive_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("a server that accepts and never answers") << true;
    QTest::newRow("an SQLite file another program holds locked") << false;
}

// Each request waits out its bound on the archive's thread (the connect timeout, or the SQLite
// busy timeout) while the window goes on; the saved version waits in the queue.
void TestArchiveWindow::theWindowNeverWaitsForTheArchive()
{
    QFETCH(bool, server);
    ScriptedPrompts user;
    // Taken before the settings page changes the stored location, so the test can return to it.
    const ArchiveLocation normal = QTransformerModuleSettings().getArchiveLocation();
    BlackHole blackHole;
    ArchiveLocation stuck;
    // Held by pointer so that the lock can be dropped in the middle of the test; in the server row
    // it stays null.
    std::unique_ptr<RawConnection> holder;
    if (server) {
        // Connections are taken by the system and never read from.
        QVERIFY(blackHole.port);
        stuck.kind = ArchiveLocation::Kind::Server;
        stuck.host = QStringLiteral("127.0.0.1");
        stuck.port = blackHole.port;
        stuck.databaseName = QStringLiteral("archive");
        stuck.userName = QStringLiteral("engineer");
    } else {
        stuck = ArchiveLocation::local(home(QStringLiteral("locked/archive.sqlite")));
        QDir().mkpath(QFileInfo(stuck.filePath).absolutePath());
        {
            // Creates a complete archive and closes it again at the end of the block, so that the
            // lock below falls on a valid file that nobody else has open.
            ArchiveStore made;
            QVERIFY(made.open(stuck));
        }
        holder = std::make_unique<RawConnection>(stuck);
        QVERIFY(holder->db.open());
        QSqlQuery lock(holder->db);
        // In WAL mode readers carry on beside a writer, even one that began an exclusive
        // transaction. With a rollback journal the exclusive transaction shuts out readers too,
        // which is what this row needs.
        QVERIFY(lock.exec(QStringLiteral("PRAGMA journal_mode = DELETE")));
        lock.next();
        lock.finish();
        QVERIFY2(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(lock.lastError().text()));
    }

    MainWindow window(QStringList(), nullptr);
    const QString path = writeTest(home(QStringLiteral("stall/t.orx")), QStringLiteral("W-1"),
                                   QStringLiteral("7.7.2024"), 0.0);
    QVERIFY(window.openObjectFile(path));
    chooseArchive(window, stuck);
    // The generous limit leaves room for the archive's own timeout to run out; the default of
    // QTRY_VERIFY is 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(settled(window), 30000);

    // The save's own file write (synced to the disk) is the file's time, not the archive's: the
    // window's waits are measured from its end, while the archive takes the version, a search
    // and a baseline lookup.
    window.currentObject()->setModified();
    trigger(window, "saveObject");
    StallMeter meter;
    ArchiveDock *dock = window.archiveController()->dock();
    dock->setSearchText(QStringLiteral("W-1"));
    // What an Open asks of the archive (the Open's own file reading and recent-files list are
    // not the archive's).
    window.archiveController()->objectOpened(window.currentObject());
    QTRY_VERIFY_WITH_TIMEOUT(settled(window), 30000);
    // A request that waited in the window's thread would show up as one gap as long as the
    // archive's timeout. 100 ms is twenty ticks of the meter, which leaves room for ordinary work
    // of the loop.
    QVERIFY2(meter.longest < 100, qPrintable(QString::number(meter.longest)));

    QCOMPARE(window.archiveController()->queueLabel()->text(),
             archiveText("Queued for the archive: %1").arg(1));
    // Said in the user's words (the status bar's message may have timed out by now).
    QVERIFY2(window.archiveController()->lastError().startsWith(
                 archiveText(server ? "the archive server did not answer in time"
                                    : "the archive file is held by another program")),
             qPrintable(window.archiveController()->lastError()));
    // The search was answered with a failure, so the list stays empty even though it names the
    // unit being saved.
    QCOMPARE(dock->unitList()->topLevelItemCount(), 0);
    // Not asked for a password that would not have helped.
    QVERIFY2(!user.kinds().contains(QStringLiteral("password")),
             qPrintable(user.kinds().join(',')));

    // Free again: the queued version reaches the archive.
    holder.reset();
    if (!server) {
        // Asks for an immediate attempt, so the test does not depend on when the session would try
        // again by itself.
        window.archiveController()->session()->retryNow();
        QTRY_VERIFY_WITH_TIMEOUT(window.archiveController()->queueLabel()->isHidden(), 20000);
        QCOMPARE(unitTestCount(stuck, QStringLiteral("W-1")), 1);
    }
    // In the server row the queued version goes into the normal archive here. In the file row the
    // queue is already empty and this only restores the location.
    chooseArchive(window, normal);
    QTRY_VERIFY_WITH_TIMEOUT(window.archiveController()->queueLabel()->isHidden(), 20000);
    QTRY_VERIFY(settled(window));
}

// The server stops (its connection drops) and comes back: the versions saved meanwhile are
// recorded in the order saved, each once, and the status shows the queue until it is empty.
void TestArchiveWindow::savesWhileTheServerIsDownReachItInOrder()
{
    PgTestServer server;
    QVERIFY2(server.start(), qPrintable(server.failureReason()));
    const ArchiveLocation shared = server.createDatabase(QStringLiteral("team"));
    const ArchiveLocation normal = QTransformerModuleSettings().getArchiveLocation();
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    const QString path = writeTest(home(QStringLiteral("offline/t.orx")), QStringLiteral("Q-1"),
                                   QStringLiteral("8.8.2024"), 0.0);
    QVERIFY(window.openObjectFile(path));
    chooseArchive(window, shared);
    QTRY_VERIFY(settled(window));
    // The archive has to be open before the server stops; otherwise this would test a failed
    // opening instead of a lost connection.
    QVERIFY(window.archiveController()->session()->status().open);

    server.stop();
    QLabel *queue = window.archiveController()->queueLabel();
    const QStringList names{QStringLiteral("первая"), QStringLiteral("вторая")};
    // Each save is awaited before the next, so the order in which the versions were queued is
    // known.
    for (const QString &name : names) {
        setName(window.currentObject(), name);
        trigger(window, "saveObject");
        QTRY_VERIFY_WITH_TIMEOUT(settled(window), 20000);
    }
    // Saved twice more unchanged: the same bytes are queued once.
    trigger(window, "saveObject");
    QTRY_VERIFY_WITH_TIMEOUT(settled(window), 20000);
    // Two versions for three saves. The object as first opened is not among them, because it was
    // not saved before its name was changed.
    QCOMPARE(queue->text(), archiveText("Queued for the archive: %1").arg(2));
    // A lost connection must not be taken for a refused password.
    QVERIFY(!user.kinds().contains(QStringLiteral("password")));

    QVERIFY2(server.resume(), qPrintable(server.failureReason()));
    window.archiveController()->session()->retryNow();
    QTRY_VERIFY_WITH_TIMEOUT(queue->isHidden(), 20000);
    QTRY_VERIFY(settled(window));
    ArchiveStore store;
    QVERIFY2(store.open(shared), qPrintable(store.lastError()));
    ArchiveQuery query;
    query.serialNumber = QStringLiteral("Q-1");
    const QList<ArchivedUnit> units = store.findUnits(query);
    // Both versions belong to one unit, and the check makes units[0] valid below.
    QCOMPARE(units.size(), 1);
    QList<qint64> ids;
    QStringList recorded;
    for (const ArchivedTest &test : store.unitTests(units[0].unitKey)) {
        ids << test.id;
        recorded << test.objectName;
    }
    // Both versions carry the same measurement date, so the order of unitTests() does not show
    // which was recorded first. The ids do, as they grow with each recording.
    std::sort(ids.begin(), ids.end());
    QStringList inOrder;
    // Loads the stored object itself, so the names compared come from the archived contents and
    // not from the listing.
    for (const qint64 id : ids)
        inOrder << store.load(id)->record.objectName;
    QCOMPARE(inOrder, names);
    // Nothing is sent twice when the queue is tried again.
    window.archiveController()->session()->retryNow();
    QTRY_VERIFY(settled(window));
    QCOMPARE(store.unitTests(units[0].unitKey).size(), 2);
    chooseArchive(window, normal);
    QTRY_VERIFY(settled(window));
}

// Builds an archive of 30 tests, spoils a few bytes of its file and lets the window open it.
// Agreeing to the question must bring the 30 back from the object files and keep the damaged file
// beside the new one.
void TestArchiveWindow::aDamagedArchiveIsRebuiltFromItsFiles()
{
    const ArchiveLocation normal = QTransformerModuleSettings().getArchiveLocation();
    const ArchiveLocation local =
        ArchiveLocation::local(home(QStringLiteral("flip/archive.sqlite")));
    const QString folder = home(QStringLiteral("flip/objects"));
    // Each file has its own serial number, so 30 files give 30 units.
    for (int i = 0; i < 30; ++i)
        writeTest(folder + QStringLiteral("/%1.orx").arg(i), QStringLiteral("D-%1").arg(i),
                  QStringLiteral("1.1.2020"), i);
    {
        // The store is closed at the end of the block, before the file is changed behind its back.
        ArchiveStore store;
        QVERIFY(store.open(local));
        QCOMPARE(ArchiveIndexer::indexFolder(store, folder).read, 30);
    }
    QFile file(local.filePath);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(100);
    // An SQLite file starts with a 100-byte header that holds the page size at offset 16 as a
    // big-endian 16-bit number: the bytes 10 00 in hexadecimal mean 4096.
    const int pageSize = qFromBigEndian<quint16>(header.constData() + 16);
    // Goes to the start of the fifth page from the end, with 4096-byte pages 20480 bytes before
    // the end. The file's own header on the first page stays intact, so it is still recognised as
    // a database.
    QVERIFY(file.seek(file.size() - 5 * pageSize));
    // A b-tree page begins with its type, and 0x55 is not one that SQLite defines.
    file.write(QByteArray(8, char(0x55)));
    file.close();

    ScriptedPrompts user;
    // Agrees to the rebuild when the window asks.
    user.unscripted = QMessageBox::Yes;
    MainWindow window(QStringList(), nullptr);
    chooseArchive(window, local);
    // The closing message marks the end of the rebuild, so it is awaited before the session is
    // checked for idleness.
    QTRY_VERIFY(user.kinds().contains(QStringLiteral("information")));
    QTRY_VERIFY(settled(window));
    QCOMPARE(user.prompts.value(0).kind, QStringLiteral("question"));
    QVERIFY(user.prompts[0].text.contains(QDir::toNativeSeparators(local.filePath)));
    // Only %1 is filled in. The comparison below stops where %2 stands, because the name of the
    // kept file is chosen during the run.
    const QString rebuilt =
        archiveText("The archive was rebuilt from %1 object files; the damaged file is kept as "
                    "%2.")
            .arg(30);
    QVERIFY2(user.prompts[1].text.startsWith(rebuilt.left(rebuilt.indexOf(QStringLiteral("%2")))),
             qPrintable(user.prompts[1].text));
    ArchiveStore store;
    QVERIFY(store.open(local));
    QVERIFY(!store.isDamaged());
    // An empty query sets no condition, so it returns the units of the whole archive.
    QCOMPARE(store.findUnits({}).size(), 30);
    QCOMPARE(QDir(QFileInfo(local.filePath).absolutePath())
                 .entryList({QStringLiteral("archive.sqlite.damaged-*")})
                 .size(),
             1);
    chooseArchive(window, normal);
    QTRY_VERIFY(settled(window));
}

// A second test of a unit with the maker left empty: asked once whether it is the same unit;
// "yes" puts it into that unit, and the offer then names the unit's baseline.
void TestArchiveWindow::aStrayMakerSpellingIsAskedAboutOnce()
{
    // The unit enters the archive with a maker; a later test then arrives without one and with a
    // space in place of the hyphen in its serial number.
    const ArchiveLocation location = QTransformerModuleSettings().getArchiveLocation();
    const QString folder = home(QStringLiteral("stray"));
    const QString first = writeTest(folder + QStringLiteral("/2020.orx"),
                                    QStringLiteral("SN-77123"), QStringLiteral("3.1.2020"), 0.0);
    {
        // writeTest() sets no maker, so the file is read back, given one and written again with
        // the same measurements.
        ObjectRecord record;
        QList<MeasurementBlock> blocks;
        QFile in(first);
        QVERIFY(in.open(QIODevice::ReadOnly));
        ObjectFile::read(&in, record, blocks, {}, false);
        in.close();
        record.manufacturingPlantName = QStringLiteral("ООО «Запорожтрансформатор»");
        QFile out(first);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(ObjectFile::write(&out, record, blocks));
    }
    const QString second = writeTest(folder + QStringLiteral("/2027.orx"),
                                     QStringLiteral("SN 77123"), QStringLiteral("3.1.2027"), 1.0);
    ScriptedPrompts user;
    user.unscripted = QMessageBox::Yes;
    MainWindow window(QStringList(), nullptr);
    {
        ArchiveStore store;
        QVERIFY(store.open(location));
        // Recorded through a store of the test's own, so the window meets the unit for the first
        // time when it saves the second file.
        QCOMPARE(ArchiveIndexer::recordFile(store, first).outcome, ArchiveStore::Outcome::Recorded);
    }
    QVERIFY(window.openObjectFile(second));
    window.currentObject()->setModified();
    // Only what is asked from the save onwards counts.
    user.prompts.clear();
    trigger(window, "saveObject");
    QTRY_VERIFY(user.kinds().contains(QStringLiteral("question")));
    QTRY_VERIFY(settled(window));
    // Found by kind rather than position, in case other prompts surround it. The wait above
    // guarantees that there is one.
    const auto question = std::find_if(user.prompts.begin(), user.prompts.end(),
                                       [](const auto &p) { return p.kind == "question"; });
    QCOMPARE(question->title, QStringLiteral("Это тот же аппарат?"));
    QVERIFY(question->text.contains(QStringLiteral("ООО «Запорожтрансформатор»")));
    // The offer comes after the answer, since only then does the open test belong to a unit with
    // an earlier test.
    QTRY_VERIFY(!window.archiveController()->baselineOfferButton()->isHidden());
    QVERIFY(window.archiveController()->baselineOfferLabel()->text().contains(
        QStringLiteral("03.01.2020")));
    // Found under the hyphenated serial number, although the second file spells it with a space.
    QCOMPARE(unitTestCount(location, QStringLiteral("SN-77123")), 2);

    // Saved again after a change: the answer holds, nobody is asked again.
    setName(window.currentObject(), QStringLiteral("Т-77123 после ремонта"));
    trigger(window, "saveObject");
    QTRY_VERIFY(settled(window));
    // Counted since the prompts were cleared: still the one question from the first save.
    QCOMPARE(user.kinds().count(QStringLiteral("question")), 1);
    QCOMPARE(unitTestCount(location, QStringLiteral("SN-77123")), 3);

    // New Object: the offer goes with the object it was made for.
    trigger(window, "newObject");
    QVERIFY(window.archiveController()->baselineOfferButton()->isHidden());
    // 0 stands for no test on offer.
    QCOMPARE(window.archiveController()->offeredTest(), 0);
}

namespace {

// Searches depth first, submenus included, and returns the first action whose text matches
// exactly, or null. The text of a submenu's own entry is compared before its contents.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction *inner = menuAction(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

// Like archiveText(), for texts looked up under the dock's own context.
QString dockText(const char *source)
{
    return QCoreApplication::translate("ArchiveDock", source);
}

} // namespace

void TestArchiveWindow::dockMergesMovesAndRemovesUndoably()
{
    // Two files share a serial number and the third differs, so the archive starts with a unit of
    // two tests and a unit of one. The test then merges, moves and removes, and undoes each step.
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    const QString folder = home(QStringLiteral("units"));
    writeTest(folder + QStringLiteral("/a1.orx"), QStringLiteral("U-1"), QStringLiteral("1.1.2019"),
              0.0);
    writeTest(folder + QStringLiteral("/a2.orx"), QStringLiteral("U-1"), QStringLiteral("1.1.2021"),
              1.0);
    writeTest(folder + QStringLiteral("/b1.orx"), QStringLiteral("U-1 Б"),
              QStringLiteral("1.1.2020"), 2.0);
    window.archiveController()->addFolder(folder);
    QTRY_VERIFY(settled(window));
    ArchiveDock *dock = window.archiveController()->dock();
    // Sums up the list as serial number and test count from columns 0 and 4. Sorting makes the
    // result independent of the list's own order; "U-1 Б/1" comes before "U-1/2" because a space
    // sorts before a slash.
    const auto rows = [&] {
        QStringList found;
        for (int i = 0; i < dock->unitList()->topLevelItemCount(); ++i)
            found << dock->unitList()->topLevelItem(i)->text(0) + QLatin1Char('/') +
                         dock->unitList()->topLevelItem(i)->text(4);
        found.sort();
        return found.join(QLatin1Char(' '));
    };
    // Selects through the current item, as a click would. If no row has the serial number, the
    // selection stays as it was.
    const auto choose = [&](const QString &serial) {
        for (int i = 0; i < dock->unitList()->topLevelItemCount(); ++i) {
            if (dock->unitList()->topLevelItem(i)->text(0) == serial)
                dock->unitList()->setCurrentItem(dock->unitList()->topLevelItem(i));
        }
    };
    dock->setSearchText(QStringLiteral("U-1"));
    QTRY_COMPARE(rows(), QStringLiteral("U-1 Б/1 U-1/2"));

    choose(QStringLiteral("U-1 Б"));
    // The menu names the target unit by serial number and object name; the unit selected above is
    // the one to be merged into it.
    QAction *merge = menuAction(dock->unitMenu(), QStringLiteral("U-1 — Т-U-1"));
    QVERIFY(merge);
    // The check that follows takes what stands after the first slash. It equals "3" only if one
    // row is left: with two rows, "U-1 Б/1 U-1/2" would give "1 U-1/2".
    merge->trigger();
    // One unit of three tests, listed under one of its spellings.
    QTRY_COMPARE(rows().section(QLatin1Char('/'), 1), QStringLiteral("3"));
    menuAction(dock->unitMenu(), dockText("Undo Last Change of Units"))->trigger();
    QTRY_COMPARE(rows(), QStringLiteral("U-1 Б/1 U-1/2"));

    choose(QStringLiteral("U-1"));
    // The tests of the unit are listed some time after it is selected, so the count is awaited
    // before a row is picked.
    QTRY_COMPARE(dock->testList()->topLevelItemCount(), 2);
    dock->testList()->setCurrentItem(dock->testList()->topLevelItem(0));
    // Moves one test to the other unit: its count goes from 1 to 2 and this one's from 2 to 1.
    menuAction(dock->testMenu(), QStringLiteral("U-1 Б — Т-U-1 Б"))->trigger();
    QTRY_COMPARE(rows(), QStringLiteral("U-1 Б/2 U-1/1"));
    // Selected again, and the test list awaited with one row, so that the removal does not act on
    // a row from before the move.
    choose(QStringLiteral("U-1"));
    QTRY_COMPARE(dock->testList()->topLevelItemCount(), 1);
    dock->testList()->setCurrentItem(dock->testList()->topLevelItem(0));
    menuAction(dock->testMenu(), dockText("Remove from Archive"))->trigger();
    // A unit whose last test is removed leaves the list.
    QTRY_COMPARE(rows(), QStringLiteral("U-1 Б/2"));
    // The file stays where it is.
    QVERIFY(QFile::exists(folder + QStringLiteral("/a2.orx")));
    // Undo goes backwards one step at a time: first the removal, then the move. The merge was
    // undone earlier and is not reached again.
    menuAction(dock->unitMenu(), dockText("Undo Last Change of Units"))->trigger();
    QTRY_COMPARE(rows(), QStringLiteral("U-1 Б/2 U-1/1"));
    menuAction(dock->unitMenu(), dockText("Undo Last Change of Units"))->trigger();
    QTRY_COMPARE(rows(), QStringLiteral("U-1 Б/1 U-1/2"));
    QTRY_VERIFY(settled(window));
}

// The same outcome is expected whether the new test is started from the dock or from the object on
// screen.
void TestArchiveWindow::theNextTestPairsEveryRowWithTheLastOne_data()
{
    QTest::addColumn<bool>("fromDock");
    QTest::newRow("from the dock") << true;
    QTest::newRow("from the open object") << false;
}

void TestArchiveWindow::theNextTestPairsEveryRowWithTheLastOne()
{
    QFETCH(bool, fromDock);
    // Both rows run against the same archive, so each needs a unit of its own; with a shared one
    // the second row would find the first one's tests.
    const QString serial = fromDock ? QStringLiteral("N-1") : QStringLiteral("N-2");
    const QString folder = home(QStringLiteral("next-") + serial);
    writeTest(folder + QStringLiteral("/2019.orx"), serial, QStringLiteral("1.1.2019"), 0.0);
    // The last test: three rows on other connections and taps.
    ObjectRecord record;
    record.objectName = QStringLiteral("Т-") + serial;
    record.transformerSerialNumber = serial;
    record.objectPlaceName = QStringLiteral("ПС Северная");
    record.deviceSerialNumber = QStringLiteral("FRA-0042");
    record.reasonMeasure = QStringLiteral("после КЗ");
    QList<MeasurementBlock> blocks;
    // The first and third rows measure the same terminals and differ only in the tap, so pairing
    // by terminals alone would mix them up.
    const QStringList inputs{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")};
    const QStringList taps{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("9b")};
    for (int row = 0; row < 3; ++row) {
        MeasurementBlock block;
        block.setText(F::Date, QStringLiteral("2.2.2024"));
        block.setText(F::Time, QStringLiteral("12:0%1").arg(row));
        block.setText(F::InputTerminalName, inputs[row]);
        block.setText(F::OutputTerminalName, QStringLiteral("N"));
        block.setText(F::PositionOLTC, taps[row]);
        // 51 points from 20 to 2000000. The amplitude depends on the row, so the sweeps are
        // distinct: row 2 runs from -2.0 down to -7.0.
        for (int i = 0; i <= 50; ++i)
            block.points.append({20.0 * std::pow(10.0, i / 10.0), -row - 0.1 * i, 0.0});
        block.ranges = {{100, 20, 2000000, 0.1}};
        blocks << block;
    }
    {
        QFile file(folder + QStringLiteral("/2024.orx"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(ObjectFile::write(&file, record, blocks));
    }
    ScriptedPrompts user;
    user.unscripted = QMessageBox::Discard;
    MainWindow window(QStringList(), nullptr);
    window.archiveController()->addFolder(folder);
    QTRY_VERIFY(settled(window));
    if (fromDock) {
        ArchiveDock *dock = window.archiveController()->dock();
        dock->setSearchText(serial);
        QTRY_COMPARE(dock->unitList()->topLevelItemCount(), 1);
        dock->unitList()->setCurrentItem(dock->unitList()->topLevelItem(0));
        dock->findChild<QPushButton *>(QStringLiteral("archiveNewTestButton"))->click();
    } else {
        // Opens the older test on purpose: the new one must still follow the test of 2024 with its
        // three rows, not the one on screen.
        QVERIFY(window.openObjectFile(folder + QStringLiteral("/2019.orx")));
        window.archiveController()
            ->menu()
            ->findChild<QAction *>(QStringLiteral("newTestOfUnitAction"))
            ->trigger();
    }
    // The last test is set up for comparison along with the new one, and it comes from the
    // archive, so it has to be awaited.
    QTRY_VERIFY(window.comparedObject());
    QTRY_VERIFY(settled(window));
    QTransformer *next = window.currentObject();
    QCOMPARE(next->count(), 3);
    // No file name and modified: the new test exists only in the window until the user saves it.
    QVERIFY(next->getObjectFileName().isEmpty());
    QVERIFY(next->isModified());
    // What describes the unit and the instrument is carried over. The reason for measuring belongs
    // to the single test and starts empty, although the last test had one.
    QCOMPARE(next->getRecord().deviceSerialNumber, QStringLiteral("FRA-0042"));
    QCOMPARE(next->getRecord().objectPlaceName, QStringLiteral("ПС Северная"));
    QVERIFY(next->getRecord().reasonMeasure.isEmpty());
    QCOMPARE(window.comparedObject()->count(), 3);
    QCOMPARE(window.comparedObject()->getMeasure(2)->getDateMeasureString(),
             QStringLiteral("2.2.2024"));
    for (int row = 0; row < 3; ++row) {
        QVERIFY(points(next, row).isEmpty());
        // Measured: each sweep pairs with the last test's sweep of its row.
        QList<QAChDataSet> measured = points(window.comparedObject(), row);
        // Keeps the frequencies and lifts the curve by 0.2, so that the sweeps are comparable but
        // not identical.
        for (QAChDataSet &point : measured)
            point.amplitude += 0.2;
        next->getMeasure(row)->appendAChDataSet(measured);
    }
    trigger(window, "compareAll");
    const QList<ObjectComparison::Row> &rows = window.wholeObjectComparisonDock()->rows();
    QCOMPARE(rows.size(), 3);
    for (int row = 0; row < 3; ++row) {
        // Each sweep must be matched with one from the baseline and not with another sweep of its
        // own test, and row for row: 0 with 0, 1 with 1, 2 with 2.
        QVERIFY(rows[row].pair.referenceInBaseline);
        QCOMPARE(rows[row].pair.test, row);
        QCOMPARE(rows[row].pair.reference, row);
    }
}

// The class with Q_OBJECT is declared in a source file, so the generated moc code has to be
// included at the end, where the class is already known.
ORVIX_TEST_MAIN(TestArchiveWindow)
#include "tst_archivewindow.moc"
