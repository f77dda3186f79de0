/*
 * Drives a real MainWindow through saves, folder imports, the archive dock, the baseline offer and
 * the settings dialog, then looks at what reached the archive and what the user was told. Test
 * files come from writeTest, and a ScriptedPrompts object made ahead of the window answers its
 * dialogs and records them. Archive contents are read either through the window's own store or
 * through unitTestCount, which opens a second connection. The tests share one home folder and one
 * stored archive location, so they use separate folders and serial numbers, and those that store
 * another location put the old one back at their end.
 */
#include "archive/archivestore.h"
#include "mainwindow/archivecontroller.h"
#include "mainwindow/archivedock.h"
#include "mainwindow/objectcomparisondock.h"
#include "mainwindowharness.h"
#include "pgtestserver.h"
#include "testenv.h"
#include "transformer/objectfile.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace Harness;
using F = MeasurementField;

namespace {

// Looks the text up in the running application's translators, so expected messages are in the same
// language as the window's own. Without a loaded catalog translate gives back the English source,
// hence installCatalog runs before the tests.
QString archiveText(const char *source)
{
    return QCoreApplication::translate("ArchiveController", source);
}

// An object file of one unit with one measured sweep taken on the date.
QString writeTest(const QString &path, const QString &serial, const QString &date, double level)
{
    // The serial number is what the archive queries below search by, and the object name is built
    // from it: G-7 gives Т-G-7.
    ObjectRecord record;
    record.objectName = QStringLiteral("Т-") + serial;
    record.transformerSerialNumber = serial;
    record.objectPlaceName = QStringLiteral("ПС Северная");
    MeasurementBlock block;
    block.setText(F::Date, date);
    block.setText(F::Time, QStringLiteral("11:30"));
    block.setText(F::InputTerminalName, QStringLiteral("A"));
    block.setText(F::OutputTerminalName, QStringLiteral("N"));
    for (int i = 0; i <= 100; ++i) {
        // Spaces 101 points evenly on a logarithmic scale over five decades: i = 0 gives 20, i =
        // 20 gives 200 and i = 100 gives 2000000. The level falls by 10 per decade with a ripple
        // of at most 4 on top, and the level argument shifts the whole curve, so two tests of one
        // unit can differ by a known amount.
        const double f = 20.0 * std::pow(10.0, 5.0 * i / 100.0);
        block.points.append({f, level - 10.0 * std::log10(f) + 4.0 * std::sin(i / 4.0), 0.0});
    }
    // QFile does not create folders, so the parent folders are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A file that cannot be opened or written gives an empty path. On success the QFile closes as
    // the function returns, so the caller finds the complete contents on disk.
    if (!file.open(QIODevice::WriteOnly) || !ObjectFile::write(&file, record, {block}))
        return {};
    return path;
}

QString home(const QString &name)
{
    return TestEnv::home() + QLatin1Char('/') + name;
}

// Every message the program logs while an instance lives.
class LogCapture
{
public:
    // A Qt message handler is a plain function pointer and its lambda can capture nothing, so it
    // reaches the list through the static pointer. The pointer is set before the handler is
    // installed, because a message may arrive at once. Since that pointer is shared, two instances
    // must not overlap: the end of one would clear it for the other.
    LogCapture()
    {
        lines = &captured;
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { *lines << text; });
    }
    // The earlier handler goes back first. Clearing the pointer before that would let a late
    // message write through null.
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        lines = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList captured;

private:
    static inline QStringList *lines = nullptr;
    QtMessageHandler previous = nullptr;
};

// Points the settings dialog's archive page at the location and presses OK.
void chooseArchive(MainWindow &window, const ArchiveLocation &location)
{
    // The handler is registered before the trigger, because the dialog is modal and has to be
    // filled in while the triggered action is still running. The location is captured by value, so
    // the handler holds its own copy. The password has no field here: a server location that needs
    // one leads to a separate prompt.
    whenModalOpens([location](QDialog *d) {
        const bool server = location.kind == ArchiveLocation::Kind::Server;
        d->findChild<QRadioButton *>(server ? QStringLiteral("archiveServerButton")
                                            : QStringLiteral("archiveLocalButton"))
            ->click();
        // The file and server fields are filled for both kinds of location; the radio button
        // clicked above says which of them count.
        d->findChild<QLineEdit *>(QStringLiteral("archiveFileEdit"))
            ->setText(QDir::toNativeSeparators(location.filePath));
        d->findChild<QLineEdit *>(QStringLiteral("archiveHostEdit"))->setText(location.host);
        d->findChild<QSpinBox *>(QStringLiteral("archivePortSpinBox"))->setValue(location.port);
        d->findChild<QLineEdit *>(QStringLiteral("archiveDatabaseEdit"))
            ->setText(location.databaseName);
        d->findChild<QLineEdit *>(QStringLiteral("archiveUserEdit"))->setText(location.userName);
        clickButton(d, QStringLiteral("OK"));
    });
    trigger(window, "settings");
}

// Counts the tests of the first unit matching the serial number, through a store of its own, so
// the result shows what was really stored and not what the window holds in memory. It gives -1 if
// the archive cannot be opened and 0 if no unit matches, since value(0) of an empty list is a
// default unit. An archive that refuses and one that is empty therefore stay distinguishable.
int unitTestCount(const ArchiveLocation &location, const QString &serial)
{
    ArchiveStore store;
    if (!store.open(location))
        return -1;
    ArchiveQuery query;
    query.serialNumber = serial;
    return store.findUnits(query).value(0).testCount;
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with initTestCase ahead of the
// tests. Serial numbers differ from test to test, so records left in the archive by one do not
// change the counts of another.
class TestArchiveWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installCatalog(); }
    void everySavedVersionIsArchived();
    void anArchiveFailureNeverFailsTheSave();
    void addFolderSummarisesWhatItRead();
    void dockOpensATestRebuiltWhenItsFileIsGone();
    void baselineOfferComparesWithTheEarliestTest();
    void settingsPageReopensTheArchive();
};

void TestArchiveWindow::everySavedVersionIsArchived()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    const QString path = writeTest(home(QStringLiteral("saved/t.orx")), QStringLiteral("S-1"),
                                   QStringLiteral("2.2.2022"), 0.0);
    QVERIFY(window.openObjectFile(path));
    // The store pointer is null when the archive did not open, so it is checked before use and the
    // controller's last error becomes the failure text.
    ArchiveStore *store = window.archiveController()->store();
    QVERIFY2(store, qPrintable(window.archiveController()->lastError()));

    trigger(window, "saveObject");
    ArchiveQuery query;
    query.serialNumber = QStringLiteral("S-1");
    QCOMPARE(store->findUnits(query).value(0).testCount, 1);
    // Saved again unchanged: the same bytes, the same version.
    trigger(window, "saveObject");
    QCOMPARE(store->findUnits(query).value(0).testCount, 1);
    // Changing the name changes the bytes written, so the next save counts as a new version: the
    // test count goes 1, 1, 2 over the three saves.
    setName(window.currentObject(), QStringLiteral("Т-1 после ремонта"));
    trigger(window, "saveObject");
    const QList<ArchivedUnit> units = store->findUnits(query);
    // This comparison also guards the next line: an empty list would give 0 here and end the test
    // before units[0] is reached. The tests of a unit come with the latest saved version last.
    QCOMPARE(units.value(0).testCount, 2);
    QCOMPARE(store->unitTests(units[0].unitKey).last().objectName,
             QStringLiteral("Т-1 после ремонта"));
    // Archiving happens silently during a save, so no dialog may have been shown.
    QVERIFY(user.kinds().isEmpty());
}

void TestArchiveWindow::anArchiveFailureNeverFailsTheSave()
{
    ScriptedPrompts user;
    QTransformerModuleSettings settings;
    const ArchiveLocation normal = settings.getArchiveLocation();
    // A folder where the archive's file should be: the database cannot be opened.
    const QString blocked = home(QStringLiteral("blocked"));
    QDir().mkpath(blocked + QStringLiteral("/inside"));
    // Stored before the window is built, so that its archive starts out on the unusable location.
    settings.setArchiveLocation(ArchiveLocation::local(blocked));

    MainWindow window(QStringList(), nullptr);
    const QString path = writeTest(home(QStringLiteral("failing/t.orx")), QStringLiteral("F-1"),
                                   QStringLiteral("1.1.2021"), 0.0);
    QVERIFY(window.openObjectFile(path));
    // Marks the object as changed, so that the cleared flag after the save shows that the save
    // itself was completed.
    window.currentObject()->setModified();
    // A direct connection runs the slot before invokeMethod returns. The result tells that the
    // slot was found and called, not that the save succeeded, which is why the modified flag is
    // checked next.
    QVERIFY(QMetaObject::invokeMethod(&window, "saveObject", Qt::DirectConnection));
    QVERIFY(!window.currentObject()->isModified());
    // Filling %1 with an empty string leaves the fixed beginning of the message, so the test does
    // not depend on the wording of the database error behind it.
    QVERIFY2(
        window.statusBar()->currentMessage().startsWith(
            archiveText("The object was saved, but not put into the archive: %1").arg(QString())),
        qPrintable(window.statusBar()->currentMessage()));
    QVERIFY(user.kinds().isEmpty());
    // The location lives in the stored settings, from which the windows of the following tests
    // start.
    settings.setArchiveLocation(normal);
}

void TestArchiveWindow::addFolderSummarisesWhatItRead()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    const QString folder = home(QStringLiteral("field"));
    writeTest(folder + QStringLiteral("/2019/a.orx"), QStringLiteral("P-1"),
              QStringLiteral("1.6.2019"), 0.0);
    writeTest(folder + QStringLiteral("/2020/b.orx"), QStringLiteral("P-2"),
              QStringLiteral("1.6.2020"), 0.0);
    // This file breaks off inside a tag, so it is not well-formed XML and has to be counted as
    // damaged without stopping the import of the two whole files.
    QFile cut(folder + QStringLiteral("/2020/cut.orx"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write("<?xml version=\"1.0\"?>\n<OrvixFile version=\"1.1\">\n    <ObjectData");
    cut.close();

    // The answer to the folder dialog is queued before the action is triggered, because the dialog
    // asks for it while the trigger call is running.
    user.paths << folder;
    QAction *add = window.archiveController()->menu()->actions().value(0);
    QCOMPARE(add->text(), archiveText("Add Folder..."));
    add->trigger();
    QCOMPARE(user.kinds(),
             (QStringList{QStringLiteral("existingDirectory"), QStringLiteral("information")}));
    QCOMPARE(user.prompts[0].dir, QTransformerModuleSettings().getCurrentDirName());
    // Each arg call fills the lowest numbered marker left, so 2, 0 and 1 become files read,
    // skipped and damaged. The beginning alone is compared, because the names of the damaged files
    // follow it.
    QVERIFY2(user.prompts[1].text.startsWith(
                 archiveText("Files read: %1\nSkipped (already in the archive): %2\nDamaged: %3")
                     .arg(2)
                     .arg(0)
                     .arg(1)),
             qPrintable(user.prompts[1].text));
    QVERIFY(user.prompts[1].text.contains(QDir::toNativeSeparators(cut.fileName())));
    QCOMPARE(window.progressBarWidget()->value(), 0);
}

// The rebuilt file goes into a temporary folder of the run's, made only when a test is rebuilt:
// a run that ends without tidying up (killed, or the machine off) leaves no folder otherwise.
void TestArchiveWindow::dockOpensATestRebuiltWhenItsFileIsGone()
{
    // A temporary folder of this test's own: the tests running beside it make theirs as well.
    QTemporaryDir temporary(home(QStringLiteral("tmp-XXXXXX")));
    QVERIFY(temporary.isValid());
    // qgetenv gives an empty value both for an unset variable and for an empty one, so the flag is
    // needed to restore the exact state.
    const bool hadTemporary = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    // Locals are destroyed in reverse order, so the window declared further down goes first, then
    // the variable is restored, and the temporary folder is removed last. The guard also runs when
    // a failed check leaves the test early.
    const auto restore = qScopeGuard([&] {
        if (hadTemporary)
            qputenv("TMPDIR", oldTemporary);
        else
            qunsetenv("TMPDIR");
    });
    // QDir::temp reads TMPDIR at the time of the call on Unix, so this counts folders in the
    // test's own folder and not in the system's.
    const auto runFolders = [] {
        return QDir::temp().entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const qsizetype foldersBefore = runFolders();
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QCOMPARE(runFolders(), foldersBefore);
    const QString path = writeTest(home(QStringLiteral("gone/t.orx")), QStringLiteral("G-7"),
                                   QStringLiteral("3.3.2023"), 0.0);
    window.archiveController()->addFolder(QFileInfo(path).absolutePath());
    // The file goes after the import, so what is opened below can come from the archive alone.
    QVERIFY(QFile::remove(path));

    ArchiveDock *dock = window.archiveController()->dock();
    // The serial number is written G-7 and searched as g-7: the search ignores case.
    dock->setSearchText(QStringLiteral("g-7"));
    QCOMPARE(dock->unitList()->topLevelItemCount(), 1);
    QVERIFY(dock->selectUnit(dock->unitList()->topLevelItem(0)->data(0, Qt::UserRole).toString()));
    QCOMPARE(dock->testList()->topLevelItemCount(), 1);
    dock->testList()->setCurrentItem(dock->testList()->topLevelItem(0));
    // Emits the dock's own signal in place of a double click or button. The handler has finished
    // when emit returns, so the new folder and the opened object can be checked right after it.
    emit dock->openRequested(dock->selectedTest());
    QCOMPARE(runFolders(), foldersBefore + 1);

    QTransformer *opened = window.currentObject();
    QCOMPARE(opened->getObjectName(), QStringLiteral("Т-G-7"));
    QCOMPARE(opened->count(), 1);
    // The sweep loop runs from 0 to 100 inclusive, which makes 101 points, and the rebuilt test
    // must hold them all.
    QCOMPARE(points(opened, 0).size(), 101);
    QCOMPARE(opened->getMeasure(0)->getDateMeasureString(), QStringLiteral("3.3.2023"));
    QVERIFY(!opened->isModified());
    // Rebuilt: the file it came from is no file of the user's, so Save asks where to write.
    QVERIFY(opened->getObjectFileName().isEmpty());
    // Queues the answer for the file dialog that Save is going to open; the path is that of the
    // file removed earlier, so its existence afterwards shows that the save wrote it.
    user.paths << path;
    trigger(window, "saveObject");
    QVERIFY(user.kinds().contains(QStringLiteral("windowModalSaveFileName")));
    QVERIFY(QFile::exists(path));
}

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

    // isHidden tells whether the button itself was hidden, whatever the state of the window around
    // it, so the checks below also work in a window that is not on screen.
    QToolButton *offer = window.archiveController()->baselineOfferButton();
    QVERIFY(window.openObjectFile(folder + QStringLiteral("/2015.orx")));
    // The object on screen is its own baseline: nothing is offered.
    QVERIFY(offer->isHidden());
    QVERIFY(window.openObjectFile(later));
    QVERIFY(!offer->isHidden());
    // The label shows the date with leading zeros, while the measurement keeps the text as it was
    // entered: 5.5.2015 in the file becomes 05.05.2015 here.
    QVERIFY(window.archiveController()->baselineOfferLabel()->text().contains(
        QStringLiteral("05.05.2015")));
    QCOMPARE(offer->text(), QStringLiteral("Сравнить с эталоном"));

    offer->click();
    QVERIFY(window.comparedObject());
    QCOMPARE(window.comparedObject()->count(), 1);
    QCOMPARE(window.comparedObject()->getMeasure(0)->getDateMeasureString(),
             QStringLiteral("5.5.2015"));
    // The whole-object comparison runs on the two objects at once.
    QVERIFY(window.wholeObjectComparisonDock());
    QVERIFY(window.wholeObjectComparisonDock()->isVisibleTo(&window));
}

void TestArchiveWindow::settingsPageReopensTheArchive()
{
    PgTestServer server;
    QVERIFY2(server.start(), qPrintable(server.failureReason()));
    // Contains a quote character, which SQL literals and PostgreSQL connection strings have to
    // escape, so a password pasted in unescaped would fail to connect.
    const QString password = QStringLiteral("s3cret-Orvix'7");
    const ArchiveLocation shared = server.createPasswordDatabase(
        QStringLiteral("shared"), QStringLiteral("engineer"), password);
    QVERIFY2(server.failureReason().isEmpty(), qPrintable(server.failureReason()));
    // The location returned by the server helper carries no password. It is used in that form for
    // the window, which has to ask, while the copy with the password serves the direct checks.
    ArchiveLocation withPassword = shared;
    withPassword.password = password;
    // The server really asks: without the password it refuses.
    QCOMPARE(unitTestCount(shared, QString()), -1);
    QCOMPARE(unitTestCount(withPassword, QString()), 0);

    const ArchiveLocation normal = QTransformerModuleSettings().getArchiveLocation();
    // Declared before the window, so it also records messages logged while the window is built and
    // while it is destroyed.
    LogCapture log;
    ScriptedPrompts user;
    user.unscripted = QMessageBox::Yes;
    user.passwords << password;
    MainWindow window(QStringList(), nullptr);
    const QString path = writeTest(home(QStringLiteral("moved/t.orx")), QStringLiteral("M-1"),
                                   QStringLiteral("4.4.2024"), 0.0);
    QVERIFY(window.openObjectFile(path));

    chooseArchive(window, shared);
    // The inner arg puts the host into the address, then the outer one puts the address into the
    // message. The address names user, host, port and database, and no password.
    QCOMPARE(window.statusBar()->currentMessage(),
             archiveText("Archive opened: %1")
                 .arg(QStringLiteral("engineer@%1:5432/shared").arg(shared.host)));
    QCOMPARE(user.kinds(), QStringList{QStringLiteral("password")});
    trigger(window, "saveObject");
    QCOMPARE(unitTestCount(withPassword, QStringLiteral("M-1")), 1);

    const QString file = home(QStringLiteral("elsewhere/archive.sqlite"));
    chooseArchive(window, ArchiveLocation::local(file));
    QCOMPARE(window.statusBar()->currentMessage(),
             archiveText("Archive opened: %1").arg(QDir::toNativeSeparators(file)));
    trigger(window, "saveObject");
    // The object was already archived on the server, but the new file starts empty, so saving it
    // unchanged still adds one test there.
    QCOMPARE(unitTestCount(ArchiveLocation::local(file), QStringLiteral("M-1")), 1);

    // Back on the same server within the session: the password typed before is used.
    chooseArchive(window, shared);
    QCOMPARE(user.kinds(), QStringList{QStringLiteral("password")});
    QVERIFY(window.archiveController()->store());

    // No server there: said in the status bar, and the work goes on.
    ArchiveLocation nowhere = shared;
    // PostgreSQL's client library takes a host that begins with a slash as the folder of a Unix
    // socket. This folder exists but holds no socket, so the connection fails at once without a
    // network timeout.
    nowhere.host = home(QStringLiteral("no-server"));
    QDir().mkpath(nowhere.host);
    chooseArchive(window, nowhere);
    QVERIFY2(window.statusBar()->currentMessage().startsWith(
                 archiveText("The archive could not be opened: %1").arg(QString())),
             qPrintable(window.statusBar()->currentMessage()));
    // One line in the status bar: the driver's first, which names the socket that failed.
    QVERIFY(window.statusBar()->currentMessage().contains(nowhere.host));
    QVERIFY(!window.statusBar()->currentMessage().contains(QLatin1Char('\n')));
    // One prompt came from the first visit to the shared server and one from this location. Its
    // host differs, so the password remembered for the first is not used for it.
    QCOMPARE(user.kinds().count(QStringLiteral("password")), 2);
    // The units of the archive open before must not stay in the list once there is no open archive
    // behind it.
    QCOMPARE(window.archiveController()->dock()->unitList()->topLevelItemCount(), 0);
    trigger(window, "saveObject");
    QVERIFY(!window.currentObject()->isModified());

    // The password went nowhere: not into the settings file, not into the log.
    QTransformerModuleSettings settings;
    QFile ini(settings.getDataDirName() + QStringLiteral("/defaultSettings.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    // Shows that the archive settings were really written to this file; without it the two checks
    // below would also pass on a file that holds no archive settings at all.
    QVERIFY(stored.contains("Archive"));
    QVERIFY(!stored.contains(password.toUtf8()));
    // Leaves out the first letter, so that a key spelled Password or password is found either way.
    QVERIFY(!stored.contains("assword"));
    for (const QString &line : log.captured)
        QVERIFY2(!line.contains(password), qPrintable(line));
    settings.setArchiveLocation(normal);
}

// The class is declared in a source file, so the moc output has to be included here, after the
// class definition it refers to.
ORVIX_TEST_MAIN(TestArchiveWindow)
#include "tst_archivewindow.moc"
