/*
 * Drives the settings dialog as a user would and checks what reaches the settings store.
 * QTransformerModuleSettings is both the dialog and the access to that store, so a test edits
 * widgets inside a whenModal callback while exec() blocks, then reads the result through getters,
 * a second instance or the ini file. The store is shared by all instances and is reset before each
 * test. OK and Apply write to it, Load Default resets it at once, and Cancel leaves it as it is.
 */
#include "measurement/rangestable.h"
#include "modaldialog.h"
#include "scriptedprompts.h"
#include "settings/qtransformermodulesettings.h"
#include "testenv.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using ModalDialog::button;
using ModalDialog::whenModal;

namespace {

// The measurement time is the same in each set and describe() does not print it, so comparing
// descriptions says nothing about it.
MeasurementSettingsSet range(quint16 perDecade, double start, double stop)
{
    MeasurementSettingsSet set;
    set.countPointsPerDecade = perDecade;
    set.startFrequency = start;
    set.stopFrequency = stop;
    set.measurementTime = 1;
    return set;
}

// Writes each set as points:start-stop, separated by spaces, so range(10, 20, 100) gives
// "10:20-100" and a failed comparison can be read at a glance. Frequencies are printed without
// decimals, which hides differences below 1.
QString describe(const QList<MeasurementSettingsSet> &sets)
{
    QStringList parts;
    for (const MeasurementSettingsSet &s : sets)
        parts << QStringLiteral("%1:%2-%3")
                     .arg(s.countPointsPerDecade)
                     .arg(s.startFrequency, 0, 'f', 0)
                     .arg(s.stopFrequency, 0, 'f', 0);
    return parts.join(QLatin1Char(' '));
}

QTableWidget *table(QDialog *d)
{
    return d->findChild<QTableWidget *>(QStringLiteral("rangesTable"));
}

// Row 0 is the work directory, 1 the title page template and 2 the measure page template. The
// Browse buttons are numbered the same way.
QLineEdit *pathEdit(QDialog *d, int row)
{
    return d->findChild<QLineEdit *>(QStringLiteral("pathLineEdit%1").arg(row));
}

// A failed check returns from this helper only; the calling callback carries on with its next
// line.
void clickCell(QDialog *d, int row, int column)
{
    // The cast gives null for an empty cell as well as for a widget of another type, so the check
    // below covers both.
    auto *b = qobject_cast<QPushButton *>(table(d)->cellWidget(row, column));
    QVERIFY2(b, "no button in that cell");
    b->click();
}

} // namespace

// Each test gets default settings and a user who agrees to every question. A test that wants to
// see the prompts makes its own ScriptedPrompts, which then receives them in place of the shared
// one.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void okStoresEditedPointsPerDecade();
    void deleteKeepsRangesContiguous_data();
    void deleteKeepsRangesContiguous();
    void splitAndRangeLimits();
    void cancelDiscardsWorkingCopy();
    void loadDefaultResetsStoreAndShowsIt();
    void pathsShownWithNativeSeparatorsStoredWithSlashes();
    void browseThenCancelKeepsShownPath();
    void browseOffersTheRightChooser_data();
    void browseOffersTheRightChooser();
    void devicePortAppliedLikePaths();
    void chartPageStoresCurvesPerKind();
    void archivePageStoresTheLocationNeverAPassword();

    // Qt Test calls this after each test, failed ones included, so the shared prompts do not
    // outlive the test they were made for.
    void cleanup() { agreeing.reset(); }

private:
    // The editors ask before Cancel or Esc drop changes; these tests agree unless they say
    // otherwise.
    std::unique_ptr<ScriptedPrompts> agreeing;
    // Each range starts where the one before it stops, and the differing points per decade show
    // which ranges survive an edit.
    const QList<MeasurementSettingsSet> threeRanges = {range(10, 20, 100), range(20, 100, 1000),
                                                       range(30, 1000, 2000000)};
};

// Qt Test runs this before each test and each data row. The defaults go into the shared store, not
// just into this short-lived object, so no test depends on what an earlier one saved.
void TestSettingsDialog::init()
{
    QTransformerModuleSettings store;
    store.loadDefaultSettings();
    agreeing = std::make_unique<ScriptedPrompts>();
    agreeing->unscripted = QMessageBox::Yes;
}

void TestSettingsDialog::okStoresEditedPointsPerDecade()
{
    QTransformerModuleSettings dialog;
    whenModal([](QDialog *d) {
        // Not the program's name in English, which Qt shows for a dialog without a title.
        QCOMPARE(d->windowTitle(), QTransformerModuleSettings::tr("Settings"));
        // Row 1 is the second default range, 200:100-2000000. Its points are edited in a spin box
        // placed in the cell, so the value is set on that widget and not on a table item.
        qobject_cast<QSpinBox *>(table(d)->cellWidget(1, RangesTable::PointsPerDecadeColumn))
            ->setValue(300);
        button(d, QStringLiteral("OK"))->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // A fresh instance has not seen the edit, so it can report 300 only if OK wrote it to the
    // store.
    QTransformerModuleSettings other;
    QCOMPARE(describe(other.getMeasurementSettingsSets()),
             QStringLiteral("25:20-100 300:100-2000000"));
}

void TestSettingsDialog::deleteKeepsRangesContiguous_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("ranges");
    // Deleting 20:100-1000 leaves a gap, which the next range fills by moving its start from 1000
    // down to 100; its own 30 points per decade stay.
    QTest::newRow("middle") << 1 << "10:20-100 30:100-2000000";
    // Nothing follows the last range, so no neighbour is stretched and the whole span now ends at
    // 1000.
    QTest::newRow("last") << 2 << "10:20-100 20:100-1000";
    // The next range takes over the deleted start: 20:100-1000 becomes 20:20-1000, and the lowest
    // frequency is kept.
    QTest::newRow("first") << 0 << "20:20-1000 30:1000-2000000";
}

void TestSettingsDialog::deleteKeepsRangesContiguous()
{
    QFETCH(int, row);
    QFETCH(QString, ranges);
    QTransformerModuleSettings dialog;
    // Written after the dialog object was made, so the three rows appear only if the table is
    // filled when the dialog opens.
    dialog.writeMeasurementSettingsSets(threeRanges);
    whenModal([row](QDialog *d) {
        clickCell(d, row, RangesTable::DeleteColumn);
        QCOMPARE(table(d)->rowCount(), 2);
        // Apply stores the ranges and leaves the dialog open. The Cancel after it must not undo
        // them.
        button(d, QStringLiteral("Apply"))->click();
        button(d, QStringLiteral("Cancel"))->click();
    });
    dialog.exec();
    QCOMPARE(describe(dialog.getMeasurementSettingsSets()), ranges);
}

void TestSettingsDialog::splitAndRangeLimits()
{
    QTransformerModuleSettings dialog;
    // A split cuts a range at its arithmetic middle: (100 + 2000000) / 2 = 1000050. Row 0 becomes
    // 100 to 1000050 and the new row below it 1000050 to 2000000.
    dialog.writeMeasurementSettingsSets({range(200, 100, 2000000)});
    whenModal([](QDialog *d) {
        clickCell(d, 0, RangesTable::DeleteColumn); // the only range stays
        QCOMPARE(table(d)->rowCount(), 1);
        clickCell(d, 0, RangesTable::InsertColumn);
        QCOMPARE(table(d)->rowCount(), 2);
        // Together with the split above these clicks would make 22 rows, but the table stops at 15
        // and ignores the rest. They all split row 0, so the last range keeps the bounds it got
        // from the first split.
        for (int i = 0; i < 20; ++i)
            clickCell(d, 0, RangesTable::InsertColumn);
        QCOMPARE(table(d)->rowCount(), 15);
        button(d, QStringLiteral("OK"))->click();
    });
    dialog.exec();
    const QList<MeasurementSettingsSet> sets = dialog.getMeasurementSettingsSets();
    QCOMPARE(sets.size(), 15);
    QCOMPARE(sets.last().startFrequency, 1000050.0);
    QCOMPARE(sets.last().stopFrequency, 2000000.0);
    QCOMPARE(sets.first().startFrequency, 100.0);
    // Exact comparison is meant here: neighbours have to share the very same frequency, with
    // neither gap nor overlap.
    for (int i = 1; i < sets.size(); ++i)
        QCOMPARE(sets.at(i).startFrequency, sets.at(i - 1).stopFrequency);
}

void TestSettingsDialog::cancelDiscardsWorkingCopy()
{
    QTransformerModuleSettings dialog;
    whenModal([](QDialog *d) {
        // Makes three rows in the dialog's working copy. The question that Cancel then raises is
        // answered Yes by the shared prompts.
        clickCell(d, 0, RangesTable::InsertColumn);
        button(d, QStringLiteral("Cancel"))->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(describe(dialog.getMeasurementSettingsSets()),
             QStringLiteral("25:20-100 200:100-2000000"));
    // The next opening starts again from the store.
    whenModal([](QDialog *d) {
        // Two rows, not three: the table does not carry the dropped split over, although it is the
        // same dialog object.
        QCOMPARE(table(d)->rowCount(), 2);
        button(d, QStringLiteral("Cancel"))->click();
    });
    dialog.exec();
}

void TestSettingsDialog::loadDefaultResetsStoreAndShowsIt()
{
    QTransformerModuleSettings dialog;
    // All three settings are moved away from their defaults first; otherwise the checks after Load
    // Default would pass even if it did nothing.
    dialog.writeMeasurementSettingsSets(threeRanges);
    dialog.setCurrentDirName(QStringLiteral("C:/Work"));
    dialog.setDevicePortName(QStringLiteral("COM7"));
    QTransformerModuleSettings shown; // its fields were filled from the changed store
    const QString defaultDir = TestEnv::documentsDir() + QStringLiteral("/OrvixData");
    whenModal([&](QDialog *d) {
        QCOMPARE(pathEdit(d, 0)->text(), QDir::toNativeSeparators(QStringLiteral("C:/Work")));
        // The button's caption contains a line break, and the lookup has to spell it the same way.
        button(d, QStringLiteral("Load\nDefault"))->click();
        QCOMPARE(table(d)->rowCount(), 2);
        QCOMPARE(pathEdit(d, 0)->text(), QDir::toNativeSeparators(defaultDir));
        QCOMPARE(d->findChild<QComboBox *>()->currentText(), QString());
        // Load Default has already written to the store, so Cancel does not bring the changed
        // settings back, as the getters below show.
        button(d, QStringLiteral("Cancel"))->click();
    });
    shown.exec();
    QCOMPARE(describe(dialog.getMeasurementSettingsSets()),
             QStringLiteral("25:20-100 200:100-2000000"));
    QCOMPARE(dialog.getCurrentDirName(), defaultDir);
    QCOMPARE(dialog.getDevicePortName(), QString());

    // OK after Load Default keeps the defaults instead of writing the old fields back.
    dialog.writeMeasurementSettingsSets(threeRanges);
    // The second round guards the other way out: OK writes the fields, so Load Default must have
    // refreshed them as well as the store.
    whenModal([](QDialog *d) {
        button(d, QStringLiteral("Load\nDefault"))->click();
        button(d, QStringLiteral("OK"))->click();
    });
    shown.exec();
    QCOMPARE(describe(dialog.getMeasurementSettingsSets()),
             QStringLiteral("25:20-100 200:100-2000000"));
    QCOMPARE(dialog.getCurrentDirName(), defaultDir);
}

void TestSettingsDialog::pathsShownWithNativeSeparatorsStoredWithSlashes()
{
    QTransformerModuleSettings dialog;
    QString shownAtOpening;
    whenModal([&shownAtOpening](QDialog *d) {
        shownAtOpening = pathEdit(d, 1)->text();
        // QDir::fromNativeSeparators() converts backslashes on Windows only. For these paths to be
        // stored with slashes on other systems too, the backslashes must be replaced whatever the
        // platform.
        pathEdit(d, 0)->setText(QStringLiteral("D:\\Orvix\\Data"));
        pathEdit(d, 1)->setText(QStringLiteral("D:\\Orvix\\title.html"));
        // A path with both kinds of separator has to come out uniform as well.
        pathEdit(d, 2)->setText(QStringLiteral("D:/Orvix\\page.html"));
        button(d, QStringLiteral("OK"))->click();
    });
    dialog.exec();
    QCOMPARE(shownAtOpening,
             QDir::toNativeSeparators(TestEnv::dataDir() + QStringLiteral("/title.html")));
    QCOMPARE(dialog.getCurrentDirName(), QStringLiteral("D:/Orvix/Data"));
    QCOMPARE(dialog.getTransformerPrintTemplateFileName(), QStringLiteral("D:/Orvix/title.html"));
    QCOMPARE(dialog.getMeasurePrintTemplateFileName(), QStringLiteral("D:/Orvix/page.html"));
}

void TestSettingsDialog::browseThenCancelKeepsShownPath()
{
    // This object receives the prompts from here on, so it needs its own default answer: without
    // the Yes, the question raised by Cancel would not be covered by the shared one.
    ScriptedPrompts user;
    // A single path for two choosers: the first Browse takes it, and the second finds the queue
    // empty, which counts as cancelling.
    user.paths << QStringLiteral("/home/user/Work");
    user.unscripted = QMessageBox::Yes;
    QTransformerModuleSettings dialog;
    const QString stored = dialog.getCurrentDirName();
    whenModal([](QDialog *d) {
        d->findChild<QPushButton *>(QStringLiteral("pushButtonBrowse0"))->click();
        QCOMPARE(pathEdit(d, 0)->text(),
                 QDir::toNativeSeparators(QStringLiteral("/home/user/Work")));
        // A cancelled chooser leaves the field alone.
        d->findChild<QPushButton *>(QStringLiteral("pushButtonBrowse0"))->click();
        QCOMPARE(pathEdit(d, 0)->text(),
                 QDir::toNativeSeparators(QStringLiteral("/home/user/Work")));
        button(d, QStringLiteral("Cancel"))->click();
    });
    dialog.exec();
    QCOMPARE(dialog.getCurrentDirName(), stored);
    // The chosen path is a change: Cancel asked before dropping it.
    QCOMPARE(user.kinds(),
             (QStringList{QStringLiteral("existingDirectory"), QStringLiteral("existingDirectory"),
                          QStringLiteral("question")}));
    // The chooser opens at the path shown in the field: the stored directory at first, then the
    // one just picked, although that has not been saved.
    QCOMPARE(user.prompts[0].dir, stored);
    QCOMPARE(user.prompts[1].dir, QStringLiteral("/home/user/Work"));

    // The path field, unlike the ranges table, keeps its unsaved text over Cancel when the same
    // object is opened again, so OK now stores the earlier choice.
    whenModal([](QDialog *d) {
        QCOMPARE(pathEdit(d, 0)->text(),
                 QDir::toNativeSeparators(QStringLiteral("/home/user/Work")));
        button(d, QStringLiteral("OK"))->click();
    });
    dialog.exec();
    QCOMPARE(dialog.getCurrentDirName(), QStringLiteral("/home/user/Work"));
}

void TestSettingsDialog::browseOffersTheRightChooser_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    // The filter is empty because a directory chooser has no file types to offer.
    QTest::newRow("work directory") << 0 << "existingDirectory"
                                    << "Select work directory"
                                    << "";
    QTest::newRow("title template") << 1 << "openFileName"
                                    << "Select title page .html template file"
                                    << "HTML files (*.html)";
    QTest::newRow("page template") << 2 << "openFileName"
                                   << "Select measure page .html template file"
                                   << "HTML files (*.html)";
}

void TestSettingsDialog::browseOffersTheRightChooser()
{
    QFETCH(int, row);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    ScriptedPrompts user;
    user.paths << QStringLiteral("/x/chosen.html");
    QTransformerModuleSettings dialog;
    // A QPointer turns null if the dialog is destroyed, so the check after exec() proves that the
    // path field can still be read then.
    QPointer<QDialog> shown;
    whenModal([row, &shown](QDialog *d) {
        shown = d;
        d->findChild<QPushButton *>(QStringLiteral("pushButtonBrowse%1").arg(row))->click();
        // Closes the dialog without pressing Cancel. The count of one prompt below therefore also
        // requires that this way out asks nothing, even with a changed path.
        d->reject();
    });
    dialog.exec();
    QVERIFY(shown);
    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts[0].kind, kind);
    QCOMPARE(user.prompts[0].title, title);
    QCOMPARE(user.prompts[0].filter, filter);
    // The chooser must belong to the settings dialog itself, or it would not be modal to the
    // window the user is working in.
    QCOMPARE(user.prompts[0].parent, static_cast<QWidget *>(shown.data()));
    if (row == 0)
        QVERIFY(user.prompts[0].options.testFlag(QFileDialog::ShowDirsOnly));
    QCOMPARE(pathEdit(shown, row)->text(),
             QDir::toNativeSeparators(QStringLiteral("/x/chosen.html")));
}

void TestSettingsDialog::devicePortAppliedLikePaths()
{
    QTransformerModuleSettings dialog;
    whenModal([](QDialog *d) {
        auto *port = d->findChild<QComboBox *>(QStringLiteral("devicePortComboBox"));
        QVERIFY(port->isEditable());
        QCOMPARE(port->currentText(), QString());
        // The box is editable, so a port can be typed that is not in its list.
        port->setCurrentText(QStringLiteral("/dev/pts/4"));
        button(d, QStringLiteral("Cancel"))->click();
    });
    dialog.exec();
    QCOMPARE(dialog.getDevicePortName(), QString());

    whenModal([&dialog](QDialog *d) {
        auto *port = d->findChild<QComboBox *>(QStringLiteral("devicePortComboBox"));
        // The name typed before Cancel is still in the field, though the store has none. Apply can
        // save it without typing it again.
        QCOMPARE(port->currentText(), QStringLiteral("/dev/pts/4"));
        button(d, QStringLiteral("Apply"))->click();
        QCOMPARE(dialog.getDevicePortName(), QStringLiteral("/dev/pts/4"));
        // A name of nothing but spaces means no port. OK then removes the key from the file
        // instead of storing a blank value.
        port->setCurrentText(QStringLiteral("  "));
        button(d, QStringLiteral("OK"))->click();
    });
    QSettings ini(dialog.getDataDirName() + QStringLiteral("/defaultSettings.ini"),
                  QSettings::IniFormat);
    dialog.exec();
    QCOMPARE(dialog.getDevicePortName(), QString());
    // This QSettings was opened before the dialog wrote, so it is synchronised before its keys are
    // examined.
    ini.sync();
    QVERIFY(!ini.contains(QStringLiteral("Device/PortName")));
}

void TestSettingsDialog::chartPageStoresCurvesPerKind()
{
    QTransformerModuleSettings dialog;
    QCOMPARE(dialog.getChartCurvesPerKind(), 3);
    whenModal([](QDialog *d) {
        auto *tabs = d->findChild<QTabWidget *>();
        auto *count = d->findChild<QSpinBox *>(QStringLiteral("curvesPerKindSpinBox"));
        // indexOf() takes the page widget itself, so the spin box has to be a direct child of its
        // page. Otherwise the index is -1 and the tab text comes back empty.
        QCOMPARE(tabs->tabText(tabs->indexOf(count->parentWidget())), QStringLiteral("Chart"));
        QCOMPARE(count->value(), 3);
        QCOMPARE(count->minimum(), 3);
        QCOMPARE(count->maximum(), 12);
        count->setValue(6);
        button(d, QStringLiteral("OK"))->click();
    });
    dialog.exec();
    QCOMPARE(dialog.getChartCurvesPerKind(), 6);

    // A hand-edited file cannot take the chart outside its limits.
    QSettings ini(dialog.getDataDirName() + QStringLiteral("/defaultSettings.ini"),
                  QSettings::IniFormat);
    // Each pair is the text in the file and the number read back: 40 is cut to the maximum 12, 1
    // is raised to the minimum 3, and "many", which is no number, also reads as 3. Only the first
    // element names its type; the others take it from there.
    for (const auto &[stored, read] : {std::pair{"40", 12}, {"1", 3}, {"many", 3}}) {
        ini.setValue(QStringLiteral("Chart/CurvesPerKind"), QString::fromLatin1(stored));
        // Pushes the value out to the file, where the getter can find it.
        ini.sync();
        QCOMPARE(dialog.getChartCurvesPerKind(), read);
    }

    dialog.setChartCurvesPerKind(9);
    whenModal([](QDialog *d) {
        auto *count = d->findChild<QSpinBox *>(QStringLiteral("curvesPerKindSpinBox"));
        QCOMPARE(count->value(), 9);
        // Has to change the open spin box and the store together: the box shows 3 at once, and the
        // store still has 3 after Cancel.
        button(d, QStringLiteral("Load\nDefault"))->click();
        QCOMPARE(count->value(), 3);
        button(d, QStringLiteral("Cancel"))->click();
    });
    dialog.exec();
    QCOMPARE(dialog.getChartCurvesPerKind(), 3);
}

namespace {

// Matches both type and object name and gives null when either differs. Callers use the result
// unchecked, so a renamed widget has to be renamed here too.
template <typename T> T *child(QDialog *d, const char *name)
{
    return d->findChild<T *>(QLatin1String(name));
}

// What the archive page shows, field by field, and which of its fields can be edited.
QString archiveFields(QDialog *d)
{
    const bool server = child<QRadioButton>(d, "archiveServerButton")->isChecked();
    const bool local = child<QRadioButton>(d, "archiveLocalButton")->isChecked();
    // Equal states mean that both buttons or neither are chosen. The word "unclear" then makes any
    // comparison with an expected text fail.
    const char *kind = server == local ? "unclear" : server ? "server" : "local";
    const auto state = [](QWidget *w) { return w->isEnabled() ? "" : "(off)"; };
    QLineEdit *file = child<QLineEdit>(d, "archiveFileEdit");
    QLineEdit *host = child<QLineEdit>(d, "archiveHostEdit");
    QSpinBox *port = child<QSpinBox>(d, "archivePortSpinBox");
    QLineEdit *database = child<QLineEdit>(d, "archiveDatabaseEdit");
    QLineEdit *user = child<QLineEdit>(d, "archiveUserEdit");
    // The first arg() call fills %1 to %6, the port number takes %7, and the last call fills %8 to
    // %12. Each value is followed by its state, so a disabled, empty user field reads
    // "user=(off)".
    return QStringLiteral("%1 file=%2%3 browse%4 host=%5%6 port=%7%8 db=%9%10 user=%11%12")
        .arg(kind, file->text(), state(file), state(child<QPushButton>(d, "archiveBrowseButton")),
             host->text(), state(host))
        .arg(port->value())
        .arg(state(port), database->text(), state(database), user->text(), state(user));
}

// Chooses the server kind before filling its fields, which are disabled while a local file is
// selected. Nothing is stored until the caller presses Apply or OK.
void fillServer(QDialog *d, const QString &host, int port, const QString &database,
                const QString &user)
{
    child<QRadioButton>(d, "archiveServerButton")->click();
    child<QLineEdit>(d, "archiveHostEdit")->setText(host);
    child<QSpinBox>(d, "archivePortSpinBox")->setValue(port);
    child<QLineEdit>(d, "archiveDatabaseEdit")->setText(database);
    child<QLineEdit>(d, "archiveUserEdit")->setText(user);
}

} // namespace

void TestSettingsDialog::archivePageStoresTheLocationNeverAPassword()
{
    QTransformerModuleSettings dialog;
    // Counts changes of the archive in use over the whole test. The expected totals build on each
    // other, so an added or removed step shifts all the later ones.
    QSignalSpy changed(&dialog, &QTransformerModuleSettings::archiveLocationChanged);
    const QString iniName = dialog.getDataDirName() + QStringLiteral("/defaultSettings.ini");
    const QString defaultFile =
        QDir::toNativeSeparators(dialog.getDataDirName() + QStringLiteral("/archive.sqlite"));

    // Server fields filled in, then dropped by Cancel; the page shows the store again next time.
    whenModal([&](QDialog *d) {
        auto *tabs = d->findChild<QTabWidget *>();
        QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("Archive"));
        QCOMPARE(archiveFields(d),
                 QStringLiteral("local file=%1 browse host=localhost(off) port=5432(off) "
                                "db=orvix(off) user=(off)")
                     .arg(defaultFile));
        fillServer(d, QStringLiteral("db.example"), 5433, QStringLiteral("units"),
                   QStringLiteral("ivanov"));
        QCOMPARE(archiveFields(d),
                 QStringLiteral("server file=%1(off) browse(off) host=db.example port=5433 "
                                "db=units user=ivanov")
                     .arg(defaultFile));
        button(d, QStringLiteral("Cancel"))->click();
    });
    dialog.exec();
    QCOMPARE(dialog.getArchiveLocation().kind, ArchiveLocation::Kind::Local);
    QCOMPARE(changed.count(), 0);

    // Opens on the local file again: after Cancel the archive fields are filled from the store,
    // whereas the path and port fields keep what was typed.
    whenModal([&](QDialog *d) {
        QVERIFY(archiveFields(d).startsWith(QStringLiteral("local ")));
        // The spaces around the host are deliberate: the file must hold "db.example" without them.
        fillServer(d, QStringLiteral(" db.example "), 5433, QStringLiteral("units"),
                   QStringLiteral("ivanov"));
        button(d, QStringLiteral("Apply"))->click();
        QCOMPARE(changed.count(), 1);
        // Neither the same location again nor the file of a kind not in use names another
        // archive.
        button(d, QStringLiteral("Apply"))->click();
        // The file is saved although a server is in use, as the ini check below shows, but it does
        // not change which archive is meant, so no signal is due.
        child<QLineEdit>(d, "archiveFileEdit")->setText(QStringLiteral("/elsewhere/a.sqlite"));
        button(d, QStringLiteral("OK"))->click();
        QCOMPARE(changed.count(), 1);
    });
    dialog.exec();
    QSettings ini(iniName, QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Archive/Kind")).toString(), QStringLiteral("server"));
    QCOMPARE(ini.value(QStringLiteral("Archive/Host")).toString(), QStringLiteral("db.example"));
    QCOMPARE(ini.value(QStringLiteral("Archive/Port")).toInt(), 5433);
    QCOMPARE(ini.value(QStringLiteral("Archive/Database")).toString(), QStringLiteral("units"));
    QCOMPARE(ini.value(QStringLiteral("Archive/User")).toString(), QStringLiteral("ivanov"));
    QCOMPARE(ini.value(QStringLiteral("Archive/File")).toString(),
             QStringLiteral("/elsewhere/a.sqlite"));
    // Goes through every key in the file, not just the archive group, so a password stored
    // anywhere under such a name would be noticed.
    const QStringList keys = ini.allKeys();
    for (const QString &key : keys)
        QVERIFY2(!key.contains(QLatin1String("pass"), Qt::CaseInsensitive), qPrintable(key));

    // Back to a local file chosen with Browse; an emptied file field means the default file;
    // Load Default goes back to the default file too.
    ScriptedPrompts user;
    user.unscripted = QMessageBox::Yes;
    user.paths << QStringLiteral("/data/shared/archive.sqlite");
    whenModal([&](QDialog *d) {
        QVERIFY(archiveFields(d).startsWith(QStringLiteral("server ")));
        child<QRadioButton>(d, "archiveLocalButton")->click();
        child<QPushButton>(d, "archiveBrowseButton")->click();
        QCOMPARE(child<QLineEdit>(d, "archiveFileEdit")->text(),
                 QDir::toNativeSeparators(QStringLiteral("/data/shared/archive.sqlite")));
        button(d, QStringLiteral("Apply"))->click();
        // Second change: from the server to the chosen local file.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(dialog.getArchiveLocation().filePath,
                 QStringLiteral("/data/shared/archive.sqlite"));
        // An empty field stands for the default file. That is another archive than the chosen one,
        // hence the third signal.
        child<QLineEdit>(d, "archiveFileEdit")->clear();
        button(d, QStringLiteral("Apply"))->click();
        QCOMPARE(changed.count(), 3);
        QCOMPARE(QDir::toNativeSeparators(dialog.getArchiveLocation().filePath), defaultFile);
        // Switching to the server is the fourth change and Load Default, back to the local default
        // file, the fifth. Without this step Load Default would change nothing here.
        fillServer(d, QStringLiteral("db.example"), 5433, QStringLiteral("units"),
                   QStringLiteral("ivanov"));
        button(d, QStringLiteral("Apply"))->click();
        button(d, QStringLiteral("Load\nDefault"))->click();
        QCOMPARE(changed.count(), 5);
        // The space after the file name matters: a disabled field would have "(off)" there, so
        // this also checks that the file can be edited again.
        QVERIFY(archiveFields(d).startsWith(QStringLiteral("local file=") + defaultFile +
                                            QLatin1Char(' ')));
        button(d, QStringLiteral("Cancel"))->click();
    });
    dialog.exec();
    // value(0) yields an empty prompt if none was recorded, so a missing chooser shows up as a
    // failed comparison and not as an index out of range.
    QCOMPARE(user.prompts.value(0).kind, QStringLiteral("saveFileName"));
    QCOMPARE(user.prompts.value(0).title, QStringLiteral("Select archive file"));
    // A save chooser accepts a file that does not exist yet. Picking an existing archive must not
    // bring up the overwrite question, since the file is to be used, not replaced.
    QVERIFY(user.prompts.value(0).options.testFlag(QFileDialog::DontConfirmOverwrite));
    // The dialog was left with Cancel, yet the location is local: the reset made by Load Default
    // stands.
    QCOMPARE(dialog.getArchiveLocation().kind, ArchiveLocation::Kind::Local);
}

ORVIX_TEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
