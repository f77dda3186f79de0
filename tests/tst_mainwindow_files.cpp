/*
 * Runs the window's save, open, import and export commands with no instrument, and checks the
 * files left on disk, the boxes shown and the state of the object. Paths and buttons are queued in
 * a ScriptedPrompts before a command is triggered, and the list of prompt kinds shows the exact
 * sequence of choosers, questions and warnings. The tests share one temporary folder, so each uses
 * file names or subfolders of its own. Failures are checked from both sides: the user is told the
 * reason, and the object keeps its rows and its unmodified mark.
 */
#include "mainwindowharness.h"
#include "measurement/csvimport.h"
#include "testenv.h"
#include "transformer/measurementfile.h"

#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace Harness;

// The window's file commands as a user meets them: the names the save choosers end up with, files
// that are not files, and saves and loads that fail.
class TestMainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveChoosersCompleteTheSuffix_data();
    void saveChoosersCompleteTheSuffix();
    void completedNameIsReplacedOnlyWhenConfirmed_data();
    void completedNameIsReplacedOnlyWhenConfirmed();
    void specialFilesAreRefusedBeforeOpening_data();
    void specialFilesAreRefusedBeforeOpening();
    void pointCountReadsNoFurtherThanTheFile();
    void failedSaveMeasureTellsTheReason();
    void failedLoadMeasureLeavesNoRowBehind();
    void titleShowsFileAndModifiedMarker();
    void csvImportAddsMeasurement();
    void csvImportOfTooFewPointsAddsNothing();
    void csvExportForSpreadsheetsReadsBack();
    void screenFormsAreRussianFilesStayC();
    void commandLineFileOpens_data();
    void commandLineFileOpens();

private:
    // One folder for the whole class, removed with the test object. A file written by one test is
    // still there in the next, so names must not clash.
    QTemporaryDir dir;
};

namespace {

// A window whose object has one measurement with points, its row current.
void prepare(MainWindow &window)
{
    addMeasure(window);
    // Two points are enough for the save commands to have something to write. They also mark which
    // values are read back in the export test.
    window.currentObject()->appendAChDataSet(
        0, {QAChDataSet{20.0, -40.0, -80.0}, QAChDataSet{2000.0, -60.0, 10.0}});
    // The measurement commands work on the current row, so it has to be set before they are
    // triggered.
    window.currentObject()->getMeasureTable()->setCurrentCell(0, 0);
}

// The prompts of a save command whose file was chosen: a report then asks for its conclusion.
QStringList afterChosen(const QByteArray &slot, QStringList kinds)
{
    // Adds to the expected kinds, so both save tests can describe the chooser part alike for every
    // command.
    if (slot == "pdfObject")
        kinds << QStringLiteral("reportConclusion");
    return kinds;
}

} // namespace

void TestMainWindowFiles::initTestCase()
{
    installCatalog();
    // A failure here keeps the whole class from running, since nearly every test writes into this
    // folder.
    QVERIFY(dir.isValid());
}

// Each row gives a command, the name typed into the chooser and the name expected on disk. The
// last dot of the dated name is followed by 2026_11_14, which is not the wanted ending, so .orx is
// added. The comparison ignores case, and the ending of another kind of file does not count:
// BN.orx becomes BN.orx.orxd.
void TestMainWindowFiles::saveChoosersCompleteTheSuffix_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("object") << QByteArray("saveObjectAs") << "plain"
                            << "plain.orx";
    // The suggested name's date has dots; they are no suffix.
    QTest::newRow("object named with a date")
        << QByteArray("saveObjectAs") << "Т-1 ПС Северная_21.12.2026_11_14"
        << "Т-1 ПС Северная_21.12.2026_11_14.orx";
    QTest::newRow("object with its suffix in capitals") << QByteArray("saveObjectAs") << "SHOUT.ORX"
                                                        << "SHOUT.ORX";
    QTest::newRow("measurement") << QByteArray("saveMeasure") << "BN"
                                 << "BN.orxd";
    QTest::newRow("measurement with its suffix") << QByteArray("saveMeasure") << "BN2.orxd"
                                                 << "BN2.orxd";
    QTest::newRow("measurement under an object's suffix") << QByteArray("saveMeasure") << "BN.orx"
                                                          << "BN.orx.orxd";
    QTest::newRow("report") << QByteArray("pdfObject") << "report"
                            << "report.pdf";
    QTest::newRow("points") << QByteArray("exportMeasureCsv") << "points"
                            << "points.csv";
}

void TestMainWindowFiles::saveChoosersCompleteTheSuffix()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    prepare(window);
    // A folder for each row, named after it, so the listing below shows what this one command
    // wrote.
    const QString folder = dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(folder));

    user.paths << QDir(folder).filePath(typed);
    trigger(window, slot.constData());
    // No question about replacing appears, because the folder is new and the completed name is
    // free.
    QCOMPARE(user.kinds(), afterChosen(slot, {"windowModalSaveFileName"}));
    // Exactly one file: nothing is left under the name as typed and no temporary file beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({written}));
    QVERIFY(QFileInfo(QDir(folder).filePath(written)).size() > 0);
}

// One row for each kind of file that can be saved, with the ending its command adds.
void TestMainWindowFiles::completedNameIsReplacedOnlyWhenConfirmed_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("object") << QByteArray("saveObjectAs") << ".orx";
    QTest::newRow("measurement") << QByteArray("saveMeasure") << ".orxd";
    QTest::newRow("report") << QByteArray("pdfObject") << ".pdf";
    QTest::newRow("points") << QByteArray("exportMeasureCsv") << ".csv";
}

// The chooser asked about the name it returned; the name with the suffix is another file.
void TestMainWindowFiles::completedNameIsReplacedOnlyWhenConfirmed()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, suffix);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    prepare(window);
    // The row's name is part of the file name, which keeps the four rows apart in the shared
    // folder.
    const QString typed = dir.filePath(QStringLiteral("kept-") + QTest::currentDataTag());
    const QString completed = typed + suffix;
    const QByteArray old("saved before");
    // The old file lies under the completed name, so the chooser, which saw the shorter one, had
    // no reason to ask.
    QVERIFY(TestEnv::writeBytes(completed, old));

    // No: the chooser comes back with the name typed; cancelling it keeps the old file.
    user.paths << typed;
    // One path is queued for two choosers. The second finds the queue empty, which counts as
    // cancelling.
    user.buttons << QMessageBox::No;
    trigger(window, slot.constData());
    QCOMPARE(user.kinds(),
             QStringList({"windowModalSaveFileName", "question", "windowModalSaveFileName"}));
    // The question names the completed file, the one that would be lost, and not the name that was
    // typed.
    QCOMPARE(user.prompts[1].text,
             mainText("%1 already exists.\nDo you want to replace it?").arg(completed));
    QCOMPARE(user.prompts[1].buttons, QMessageBox::Yes | QMessageBox::No);
    // With No as the default, pressing Enter without reading keeps the old file.
    QCOMPARE(user.prompts[1].defaultButton, QMessageBox::No);
    // The second chooser starts from the name as typed. Starting from the completed one would put
    // words in the user's mouth.
    QCOMPARE(user.prompts[2].dir, typed);
    QCOMPARE(TestEnv::fileBytes(completed), old);
    QVERIFY(!QFile::exists(typed));

    // Yes: the file under the completed name is replaced.
    user.prompts.clear();
    user.paths << typed;
    user.buttons << QMessageBox::Yes;
    trigger(window, slot.constData());
    QCOMPARE(user.kinds(), afterChosen(slot, {"windowModalSaveFileName", "question"}));
    // Different from the old bytes and not empty: the file was written anew and not just cut to
    // nothing.
    QVERIFY(TestEnv::fileBytes(completed) != old);
    QVERIFY(QFileInfo(completed).size() > 0);
    QVERIFY(!QFile::exists(typed));
}

// Makes the pipe and the folder while building the rows, then crosses three paths with four
// commands, twelve rows in all. The rows column is the number of measurements in the table
// beforehand.
void TestMainWindowFiles::specialFilesAreRefusedBeforeOpening_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("rows");

    const QString fifo = dir.filePath(QStringLiteral("pipe.orx"));
    // A pipe that is already there will do as well, hence EEXIST.
    QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0 || errno == EEXIST);
    const QString folder = dir.filePath(QStringLiteral("folder.orxd"));
    QVERIFY(QDir().mkpath(folder));
    // This list and the next run in parallel: an entry added to one needs its partner in the
    // other.
    const QStringList paths = {fifo, folder, QStringLiteral("/dev/zero")};
    const QStringList kinds = {"pipe", "folder", "endless device"};
    for (int i = 0; i < paths.size(); ++i) {
        const QByteArray kind = kinds[i].toLatin1();
        QTest::newRow(kind + ": open object") << paths[i] << QByteArray("openObject") << 1;
        QTest::newRow(kind + ": compare") << paths[i] << QByteArray("compareObject") << 1;
        QTest::newRow(kind + ": load measure, empty table")
            << paths[i] << QByteArray("openMeasure") << 0;
        QTest::newRow(kind + ": load measure, no current row")
            << paths[i] << QByteArray("openMeasure") << 1;
    }
}

// A pipe would block in open until someone writes to it and /dev/zero never ends: each is turned
// away with the reason, and the window stays as it was.
void TestMainWindowFiles::specialFilesAreRefusedBeforeOpening()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, slot);
    QFETCH(int, rows);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    for (int i = 0; i < rows; ++i)
        addMeasure(window);
    // With no current row, loading a measurement cannot fall back on an existing one and has to
    // deal with adding a row itself.
    window.currentObject()->getMeasureTable()->setCurrentCell(-1, -1);
    // Adding rows marks the object as modified. Left so, opening would first ask about saving, and
    // the check for an unmodified object would mean nothing.
    window.currentObject()->setUnmodified();
    QTransformer *before = window.currentObject();

    user.paths << path;
    trigger(window, slot.constData());

    // One chooser and one warning: a refused file does not bring the chooser back.
    QCOMPARE(user.kinds(), QStringList({"openFileName", "warning"}));
    // The reason is fitted into the general message as its second part. Both are translated in the
    // context of QTransformer, whichever command was used.
    const QString reason = QCoreApplication::translate(
        "QTransformer", "this is not an ordinary file (a folder, a device or a pipe)");
    QCOMPARE(
        user.prompts[1].text,
        QCoreApplication::translate("QTransformer", "Cannot read file %1:\n%2.").arg(path, reason));
    // Still the same object, with its rows and its mark, and no compared object appears after a
    // refused comparison.
    QCOMPARE(window.currentObject(), before);
    QCOMPARE(before->getMeasureTable()->rowCount(), rows);
    QVERIFY(!before->isModified());
    QVERIFY(!window.comparedObject());
}

// The progress maximum counts "Point" before the read; on a device it must not read forever.
void TestMainWindowFiles::pointCountReadsNoFurtherThanTheFile()
{
    QFile zero(QStringLiteral("/dev/zero"));
    QVERIFY(zero.open(QIODevice::ReadOnly));
    // Zero points are found and the call returns; a count that ran to the end of the data would
    // hang the test here.
    QCOMPARE(MeasurementFile::progressMaximum(&zero), 0);

    QFile fixture(TestEnv::fixture(QStringLiteral("measurement.orxd")));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QCOMPARE(MeasurementFile::progressMaximum(&fixture), 5);
    // The count has to put the file back at its beginning, or the reading that follows would start
    // behind the points.
    QCOMPARE(fixture.pos(), 0);
}

void TestMainWindowFiles::failedSaveMeasureTellsTheReason()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    prepare(window);
    // None of the folders on the way exist, so the file cannot be created.
    const QString path = dir.filePath(QStringLiteral("no/such/folder/BN.orxd"));
    user.paths << path;
    // Starts as true, so the false checked below must have come from the command.
    bool saved = true;
    // Called directly and not through the trigger helper, because the command's return value is
    // wanted. A direct connection is what lets invokeMethod hand it back.
    QVERIFY(QMetaObject::invokeMethod(&window, "saveMeasure", Qt::DirectConnection,
                                      Q_RETURN_ARG(bool, saved)));
    QVERIFY(!saved);
    QCOMPARE(user.kinds(), QStringList({"windowModalSaveFileName", "warning"}));
    QCOMPARE(user.prompts[1].title, mainText("Error!"));
    // The message is built with an empty reason and its closing full stop cut off, which leaves
    // the part that comes before the reason.
    QVERIFY2(user.prompts[1].text.startsWith(
                 mainText("Cannot write file %1:\n%2.").arg(path, QString()).chopped(1)),
             qPrintable(user.prompts[1].text));
    // The reason is the system's own text for ENOENT, so the check holds in whatever language the
    // system speaks.
    QVERIFY2(user.prompts[1].text.contains(QString::fromLocal8Bit(std::strerror(ENOENT))),
             qPrintable(user.prompts[1].text));
}

void TestMainWindowFiles::failedLoadMeasureLeavesNoRowBehind()
{
    // The text breaks off inside an attribute, so the reader has met valid elements before it
    // fails.
    const QString damaged = dir.filePath(QStringLiteral("damaged.orxd"));
    QVERIFY(TestEnv::writeBytes(damaged,
                                "<?xml version=\"1.0\"?>\n<IECFraFile><Transformer identifier="));

    // Tried with an empty table and with two rows, each time in a new window: the row count has to
    // be the same as before in both cases.
    for (int rows : {0, 2}) {
        ScriptedPrompts user;
        MainWindow window(QStringList(), nullptr);
        for (int i = 0; i < rows; ++i)
            addMeasure(window);
        QTransformer *object = window.currentObject();
        object->getMeasureTable()->setCurrentCell(-1, -1);
        object->setUnmodified();
        user.paths << damaged;
        trigger(window, "openMeasure");
        QCOMPARE(user.kinds(), QStringList({"openFileName", "warning"}));
        QCOMPARE(object->getMeasureTable()->rowCount(), rows);
        // The object's own count and the table's rows are checked apart, since a row could be
        // taken back in one and stay in the other.
        QCOMPARE(object->count(), rows);
        QVERIFY(!object->isModified());
    }
}

// Goes through the changes of state in one window: new, changed, saved, changed again, dropped and
// opened. Each step starts from the title and mark left by the one before.
void TestMainWindowFiles::titleShowsFileAndModifiedMarker()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // windowTitle returns the text with Qt's placeholder [*] still in it; the star itself is shown
    // by the window when isWindowModified is true.
    const QString untitled = QStringLiteral("Без имени[*] — Орвикс 1.0.1");
    QCOMPARE(window.windowTitle(), untitled);
    QVERIFY(!window.isWindowModified());

    addMeasure(window);
    QVERIFY(window.isWindowModified());

    // A file name may contain the placeholder itself. Qt reads a doubled [*] as literal text, so
    // the name's own is doubled and the single one after .orx stays the marker.
    user.paths << dir.filePath(QStringLiteral("Т-1 [*] ПС"));
    trigger(window, "saveObjectAs");
    QCOMPARE(window.windowTitle(), QStringLiteral("Т-1 [*][*] ПС.orx[*] — Орвикс 1.0.1"));
    QVERIFY(!window.isWindowModified());

    window.currentObject()->setModified();
    QVERIFY(window.isWindowModified());
    // Dropping a modified object asks first; Discard lets the new one take its place.
    user.buttons << QMessageBox::Discard;
    trigger(window, "newObject");
    QCOMPARE(window.windowTitle(), untitled);
    QVERIFY(!window.isWindowModified());

    // The new object is unmodified, so opening goes straight to the chooser and no button has to
    // be queued.
    user.paths << TestEnv::fixture(QStringLiteral("object.orx"));
    trigger(window, "openObject");
    QCOMPARE(window.windowTitle(), QStringLiteral("object.orx[*] — Орвикс 1.0.1"));
    QVERIFY(!window.isWindowModified());
}

// The first argument is the program's name, as in a process's own list. Here rows is the number of
// measurements expected afterwards and prompts the kinds of boxes. Files that do not exist leave
// an empty object behind and give one warning.
void TestMainWindowFiles::commandLineFileOpens_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("objectFile");
    QTest::addColumn<QStringList>("prompts");
    const QString object = TestEnv::fixture(QStringLiteral("object.orx"));
    const QString measure = TestEnv::fixture(QStringLiteral("measurement.orxd"));
    QTest::newRow("no file") << QStringList({"Orvix", "/d"}) << 0 << QString() << QStringList();
    QTest::newRow("object file") << QStringList({"Orvix", object}) << 2 << "object.orx"
                                 << QStringList();
    QTest::newRow("object file after the debug switch")
        << QStringList({"Orvix", "/d", object}) << 2 << "object.orx" << QStringList();
    // A measurement becomes a new object with that measurement; Save then asks for a name.
    QTest::newRow("measurement file")
        << QStringList({"Orvix", measure}) << 1 << QString() << QStringList();
    QTest::newRow("missing object file") << QStringList({"Orvix", dir.filePath("gone.orx")}) << 0
                                         << QString() << QStringList({"warning"});
    QTest::newRow("missing measurement file") << QStringList({"Orvix", dir.filePath("gone.orxd")})
                                              << 0 << QString() << QStringList({"warning"});
}

void TestMainWindowFiles::commandLineFileOpens()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, rows);
    QFETCH(QString, objectFile);
    QFETCH(QStringList, prompts);
    ScriptedPrompts user;
    MainWindow window(arguments, nullptr);
    // Opening is a step of its own after construction, and it looks for the file in the full
    // argument list, past a switch such as /d.
    window.openCommandLineFile(arguments);
    QCOMPARE(user.kinds(), prompts);
    QCOMPARE(window.currentObject()->count(), rows);
    QCOMPARE(window.currentObject()->getMeasureTable()->rowCount(), rows);
    QCOMPARE(window.currentObject()->getObjectFileName(), objectFile);
    // Opening from the command line leaves nothing to save, even when a new object was made around
    // a measurement.
    QVERIFY(!window.currentObject()->isModified());
    if (rows > 0)
        QVERIFY(!Harness::points(window.currentObject(), 0).isEmpty());
}

void TestMainWindowFiles::csvImportAddsMeasurement()
{
    const QString table = dir.filePath(QStringLiteral("import.csv"));
    QVERIFY(TestEnv::writeBytes(table, "Частота, кГц;Амплитуда, дБ;Фаза, град\n2;-60;10\nнет;-1;0\n"
                                       "0,02;-40,5;-80,25\n"));
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // One measurement is there already, so the imported one has to be added as row 1 and not put
    // in its place.
    addMeasure(window);
    QTransformer *object = window.currentObject();
    user.paths << table;
    trigger(window, "importMeasureCsv");

    QCOMPARE(user.kinds(), QStringList({"openFileName", "information"}));
    QCOMPARE(user.prompts[0].title, mainText("Import measure from .csv file"));
    const QString text = user.prompts[1].text;
    // The unreadable line is reported with its number and text, while the other lines are still
    // imported. The 2 after the colon is the number of points taken.
    QVERIFY2(text.contains(mainText("line %1: %2").arg(3).arg("нет;-1;0")), qPrintable(text));
    QVERIFY2(text.contains(": 2."), qPrintable(text));
    QCOMPARE(object->count(), 2);
    QCOMPARE(object->getMeasureTable()->currentRow(), 1);
    const QList<QAChDataSet> points = Harness::points(object, 1);
    QCOMPARE(points.size(), 2);
    // Scaled and sorted: 0,02 kHz becomes 20 and comes first though it stood last in the file, and
    // 2 kHz becomes 2000.
    QCOMPARE(points[0].frequency, 20.0);
    QCOMPARE(points[0].phase, -80.25);
    QCOMPARE(points[1].frequency, 2000.0);
    // Both curves are drawn at once, as after a sweep.
    QVERIFY(checkBox(object, 1, 1)->isChecked());
    QVERIFY(checkBox(object, 1, 2)->isChecked());
    QVERIFY(object->isModified());
}

void TestMainWindowFiles::csvImportOfTooFewPointsAddsNothing()
{
    const QString table = dir.filePath(QStringLiteral("short.csv"));
    // Of the two data lines the second has no readable amplitude, so one point is left, which is
    // too few for a measurement.
    QVERIFY(TestEnv::writeBytes(table, "frequency_hz,amplitude_db\n20,-40\n30,abc\n"));
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // A header that names no column it knows is refused rather than read in column order.
    const QString unknown = dir.filePath(QStringLiteral("unknown.csv"));
    QVERIFY(TestEnv::writeBytes(unknown, "X;Y;Z\n20;-40;10\n30;-41;11\n"));
    // Three paths for three imports, taken in this order; the prompts below alternate between
    // chooser and warning in the same way.
    user.paths << table << QStringLiteral("/dev/zero") << unknown;
    trigger(window, "importMeasureCsv");
    trigger(window, "importMeasureCsv");
    trigger(window, "importMeasureCsv");
    QCOMPARE(user.kinds(), QStringList({"openFileName", "warning", "openFileName", "warning",
                                        "openFileName", "warning"}));
    // The odd indices of the list are the warnings. Each has to name what was wrong: the line, the
    // file or the header.
    QVERIFY2(user.prompts[1].text.contains(mainText("line %1: %2").arg(3).arg("30,abc")),
             qPrintable(user.prompts[1].text));
    QVERIFY(user.prompts[3].text.contains(QStringLiteral("/dev/zero")));
    QVERIFY2(user.prompts[5].text.contains(QStringLiteral("X;Y;Z")),
             qPrintable(user.prompts[5].text));
    // Checked after all three, so no refused import left a row or a modified mark behind.
    QCOMPARE(window.currentObject()->count(), 0);
    QVERIFY(!window.currentObject()->isModified());
}

void TestMainWindowFiles::csvExportForSpreadsheetsReadsBack()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    prepare(window);
    // The object's name appears in the first line of the file, which is compared below.
    setName(window.currentObject(), QStringLiteral("Т-1"));
    const QString path = dir.filePath(QStringLiteral("spreadsheet.csv"));
    user.paths << path;
    // Picks the second of the two filters. Both end in .csv, so the choice of filter is what tells
    // the forms apart.
    user.nameFilters << mainText("CSV for spreadsheets with a decimal comma (*.csv)");
    trigger(window, "exportMeasureCsv");
    // Qt separates the filters of a file dialog with two semicolons.
    QCOMPARE(user.prompts[0].filter, mainText("CSV files (*.csv)") + QStringLiteral(";;") +
                                         mainText("CSV for spreadsheets with a decimal comma "
                                                  "(*.csv)"));

    const QString table = QString::fromUtf8(TestEnv::fileBytes(path));
    const QString measureName = window.currentObject()->getMeasureName(0);
    // The two comment lines and the header come first, with semicolons between the columns because
    // the comma is taken as the decimal sign.
    QVERIFY2(table.startsWith(QStringLiteral("# Объект: Т-1\n# Измерение: %1\n"
                                             "frequency_hz;amplitude_db;phase_deg\n")
                                  .arg(measureName)),
             qPrintable(table));
    // Read by the importer itself, which has to skip the comment lines and recognise the
    // separators and the decimal comma unaided.
    const CsvImport::Result back = CsvImport::read(path);
    QVERIFY(back.ok());
    const QList<QAChDataSet> saved = Harness::points(window.currentObject(), 0);
    // The sizes are compared before the loop, which indexes both lists.
    QCOMPARE(back.points.size(), saved.size());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        QCOMPARE(back.points[i].frequency, saved[i].frequency);
        QCOMPARE(back.points[i].amplitude, saved[i].amplitude);
        QCOMPARE(back.points[i].phase, saved[i].phase);
    }
}

// Whatever the system's locale (C here), the editors show Russian forms with their units, and the
// files keep their C forms.
void TestMainWindowFiles::screenFormsAreRussianFilesStayC()
{
    // Makes sure that the Russian forms seen below do not come from the default locale.
    QLocale::setDefault(QLocale::c());
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QTransformer *object = window.currentObject();
    ObjectRecord record = object->getRecord();
    // Values chosen to tell the forms apart: 12.5 differs in its decimal sign, and day 21 cannot
    // be taken for a month.
    record.deviceCalibrationDate = QDate(2026, 12, 21);
    record.cableLength = 12.5;
    record.ratedFrequency = 50;
    object->setRecord(record);

    QStringList shown;
    // The texts are copied while the dialog is open, since its widgets are not available once the
    // command has returned. Rejecting leaves the record as it was set above.
    whenModalOpens([&shown](QDialog *dialog) {
        shown << dialog->findChild<QDateEdit *>("deviceCalibrationDate")->text()
              << dialog->findChild<QDoubleSpinBox *>("cableLength")->text()
              << dialog->findChild<QSpinBox *>("ratedFrequency")->text();
        dialog->reject();
    });
    trigger(window, "editObject");
    QCOMPARE(shown, QStringList({"21.12.2026", "12,50 м", "50 Гц"}));

    shown.clear();
    whenModalOpens([&shown](QDialog *dialog) {
        auto *temperature = dialog->findChild<QDoubleSpinBox *>("temperatureSpinBox");
        // Half a degree brings the decimal sign into view.
        temperature->setValue(23.5);
        shown << dialog->findChild<QDoubleSpinBox *>("generatorAmplitudeSpinBox")->text()
              << temperature->text()
              << dialog->findChild<QDoubleSpinBox *>("cableLengthSpinBox")->text();
        // This dialog has to be accepted: the measurement it creates supplies the voltage looked
        // for in the saved file.
        if (!clickButton(dialog, QCoreApplication::translate("QMeasurement", "OK")))
            dialog->accept();
    });
    trigger(window, "newMeasure");
    // Checked before the list is indexed; it would be empty if the dialog had never opened.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0], QStringLiteral("5,00 В"));
    // Compared by beginning and end, so the number of decimals is left open.
    QVERIFY2(shown[1].startsWith(QStringLiteral("23,5")) && shown[1].endsWith(" °C"),
             qPrintable(shown[1]));
    // The cable of a measurement is shown in millimetres, that of the object above in metres.
    QVERIFY2(shown[2].endsWith(QStringLiteral(" мм")), qPrintable(shown[2]));

    const QString path = dir.filePath(QStringLiteral("forms.orx"));
    // Saved directly, without a chooser, since the contents are what matters here.
    QVERIFY(object->saveObjectToXml(path));
    const QByteArray file = TestEnv::fileBytes(path);
    // The same values as on the screen, now with a decimal point and without units in the number:
    // 12,50 м becomes 12.5 and 5,00 В becomes 5.00. The date has the same form in both places.
    QVERIFY(file.contains("<CableLength>12.5</CableLength>"));
    QVERIFY(file.contains("<DeviceCalibrationDate>21.12.2026</DeviceCalibrationDate>"));
    QVERIFY(file.contains("<PeakVoltage unit=\"V\">5.00</PeakVoltage>"));
}

ORVIX_TEST_MAIN(TestMainWindowFiles)
#include "tst_mainwindow_files.moc"
