/*
 * Drives the exchange commands through a real main window, with the answers to its prompts
 * prepared in advance. A test queues paths, buttons and filters in ScriptedPrompts, calls a
 * command, then checks which prompts came up and what became of the object, the files or the
 * chart. The import dialog is not answered by that script but by a handler set with
 * whenModalOpens() before the command starts. The tests share one temporary folder and use
 * different file names in it.
 */
#include "chart/qafrchart.h"
#include "mainwindow/csvimportdialog.h"
#include "mainwindow/exchangecommands.h"
#include "mainwindow/objectcomparisondock.h"
#include "mainwindowharness.h"
#include "measurement/csvimport.h"
#include "measurement/qmeasurement.h"
#include "testenv.h"
#include "transformer/exchangefile.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <qcustomplot.h>

using namespace Harness;

namespace {

// The commands object is found among the children of the window, so it belongs to the window and
// must not be deleted or kept beyond it. The callers use the result without a test for null.
ExchangeCommands *commandsOf(MainWindow &window)
{
    return window.findChild<ExchangeCommands *>();
}

// One measured sweep per connection, each with its own curve.
void addSweeps(QTransformer *object, const QStringList &inputs, const QString &output)
{
    for (const QString &input : inputs) {
        // Appends after the sweeps already there. The row also goes into the time and the curve
        // below, so it is what tells the sweeps apart.
        const int row = object->count();
        object->insertMeasure(row, true);
        QMeasurement *m = object->getMeasure(row);
        m->setInputTerminalName(input);
        m->setOutputTerminalName(output);
        m->setPositionOLTC(QStringLiteral("1"));
        m->setDateMeasure(QDate(2026, 12, 21));
        // The minute is the row: the sweep in row 1 gets 10:01:30.125, which the export test looks
        // for after the file has been read back.
        m->setTimeMeasure(QTime(10, row, 30, 125));
        m->addMeasurementSettingsSet(20.0, 2e6, 10, 0.01);
        QList<QAChDataSet> points;
        for (int i = 0; i <= 50; ++i) {
            // 51 points evenly spread on a logarithmic scale: 20 Hz for i = 0, about 6325 Hz for
            // 25 and 2 MHz for 50.
            const double f = 20.0 * std::pow(1e5, i / 50.0);
            // Each row shifts the curve a little. At i = 0 row 0 has -40 dB and row 1 about -40.51
            // dB, so the indicators have real differences to work with.
            points.append(
                {f, -40.0 - 10.0 * std::sin(i * 0.3 + row * 0.05) - row * 0.01, -80.0 + i * 0.1});
        }
        object->appendAChDataSet(row, points);
    }
}

} // namespace

// The File menu's exchange commands as a user meets them.
class TestExchangeWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the tests and runs none of them if it fails, so the others can use
    // the folder without checking it.
    void initTestCase() { QVERIFY(dir.isValid()); }
    void exportedObjectOpensAsTheSameObject();
    void badExchangeFileKeepsTheObjectOnScreen();
    void sweepsAndIndicatorsForARussianExcel();
    void importedSweepPairsWithAMeasuredOne();
    void cancelledImportAddsNothing();

private:
    // Lives as long as the test object and removes its files at the end.
    QTemporaryDir dir;
};

void TestExchangeWindow::exportedObjectOpensAsTheSameObject()
{
    // Declared before the window here and in the other tests, so it is still there while the
    // window is being destroyed.
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    setName(window.currentObject(), QStringLiteral("Т-1"));
    addSweeps(window.currentObject(), {QStringLiteral("A"), QStringLiteral("B")},
              QStringLiteral("N"));
    // With no unsaved changes there is no reason for a question about them when the file is opened
    // below.
    window.currentObject()->setUnmodified();
    const QString path = dir.filePath(QStringLiteral("Т-1.sfra.json"));
    // The name is given without an ending, and the file is then looked for under the name with
    // .sfra.json. Adding the ending is up to the command.
    user.paths << dir.filePath(QStringLiteral("Т-1"));
    commandsOf(window)->exportExchangeFile();
    QCOMPARE(user.kinds(), QStringList{"windowModalSaveFileName"});
    const QByteArray written = TestEnv::fileBytes(path);
    QVERIFY(ExchangeFile::looksLikeExchangeFile(written));

    user.paths << path;
    commandsOf(window)->openExchangeFile();
    // Fetched again after the opening, since a pointer taken before it might belong to the object
    // that was replaced.
    QTransformer *opened = window.currentObject();
    QCOMPARE(opened->getObjectName(), QStringLiteral("Т-1"));
    QCOMPARE(opened->count(), 2);
    // The second row is checked because it also shows that the order of the sweeps was kept.
    QCOMPARE(opened->getMeasure(1)->getInputTerminalName(), QStringLiteral("B"));
    QCOMPARE(opened->getMeasure(1)->getTimeMeasure(), QTime(10, 1, 30, 125));
    QCOMPARE(points(opened, 1).size(), 51);
    // Not an object file: it is new to the program, and Save asks where to put it.
    QVERIFY(opened->isModified());
    QVERIFY(opened->getObjectFilePath().isEmpty());
}

void TestExchangeWindow::badExchangeFileKeepsTheObjectOnScreen()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    addSweeps(window.currentObject(), {QStringLiteral("A")}, QStringLiteral("N"));
    window.currentObject()->setUnmodified();
    // Kept so that the check below can tell the same object from an equal one put in its place.
    QTransformer *before = window.currentObject();
    const QString path = dir.filePath(QStringLiteral("bad.sfra.json"));
    // The first point is good and the second has text for its amplitude, so the reading fails
    // after it has begun to collect points.
    QVERIFY(TestEnv::writeBytes(path,
                                "{\"format\": \"orvix-sfra-exchange\", \"version\": \"1.0\", "
                                "\"sweeps\": [{\"points\": [[20, -40, 0], [30, \"x\", 0]]}]}"));
    user.paths << path;
    commandsOf(window)->openExchangeFile();
    // Exactly these two prompts in this order: the file is asked for, then refused.
    QCOMPARE(user.kinds(), (QStringList{"openFileName", "warning"}));
    // The user has to learn which value is wrong, so the path reported by the parser must appear
    // in the warning.
    QVERIFY2(user.prompts[1].text.contains(QStringLiteral("sweeps[0].points[1]")),
             qPrintable(user.prompts[1].text));
    QCOMPARE(window.currentObject(), before);
    QCOMPARE(before->count(), 1);
}

void TestExchangeWindow::sweepsAndIndicatorsForARussianExcel()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    addSweeps(window.currentObject(),
              {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("N"));

    const QString folder = dir.filePath(QStringLiteral("csv"));
    QVERIFY(QDir().mkpath(folder));
    user.paths << folder;
    // Answers the one question of the export with Yes. The tables checked below then use
    // semicolons.
    user.buttons << QMessageBox::Yes;
    commandsOf(window)->exportCsvFolder();
    QCOMPARE(user.kinds(), (QStringList{"existingDirectory", "question", "information"}));
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 3);
    // Sorted by name, the files follow the rows because each name starts with a two-digit number
    // counted from 1. So files[1] is the sweep of row 1.
    QVERIFY2(files[1].startsWith(QStringLiteral("02_B-N")), qPrintable(files[1]));
    const QByteArray table = TestEnv::fileBytes(QDir(folder).filePath(files[1]));
    // The byte order mark comes first because Excel uses it to recognise UTF-8. The lines that
    // start with # precede the header of the table.
    QVERIFY(table.startsWith("\xEF\xBB\xBF# "));
    QVERIFY(table.contains("frequency_hz;amplitude_db;phase_deg\n20;"));
    // Reads the exported table with the program's own import, which has to skip the lines before
    // the header and find the separator by itself.
    const CsvImport::Result back = CsvImport::parse(table);
    QVERIFY(back.ok());
    QCOMPARE(back.points.size(), 51);
    // QCOMPARE of doubles allows a relative difference of about 1e-12, so the amplitude must be
    // written with that many digits and not rounded for display.
    QCOMPARE(back.points[3].amplitude, points(window.currentObject(), 1)[3].amplitude);

    // Without a compared object the phases are compared with each other.
    const QString indicators = dir.filePath(QStringLiteral("indicators.csv"));
    user.paths << indicators;
    // The filter is looked up by its translated text. Context and source text must be the same as
    // in the command, or the script asks for a filter that the dialog does not offer.
    user.nameFilters << QCoreApplication::translate("ExchangeCommands",
                                                    "CSV for a Russian Excel (*.csv)");
    commandsOf(window)->exportIndicators();
    const QList<QByteArray> lines = TestEnv::fileBytes(indicators).split('\n');
    QVERIFY(lines[0].startsWith("\xEF\xBB\xBFtest_sweep;reference_sweep;test_type;input;output"));
    QCOMPARE(lines.size(), 3 + 2); // header, one row per phase, the last line end
    const QList<QByteArray> cells = lines[1].split(';');
    QCOMPARE(cells.size(), 17);
    // These sweeps have no linked terminals, and A to N with nothing linked gives EEOC.
    QCOMPARE(cells[2], QByteArray("EEOC"));
    // B is compared with A, the phase before it.
    QCOMPARE(cells[3], QByteArray("B"));
    QVERIFY2(cells[1].startsWith("A-N"), cells[1]);
    // The figures are numbers with a decimal comma, the largest difference among them.
    QVERIFY2(cells[14].contains(',') && !cells[14].contains('.'), cells[14]);
}

// Another instrument's export of the A-N sweep, in kHz with a decimal comma, as a baseline.
void TestExchangeWindow::importedSweepPairsWithAMeasuredOne()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // The object compared with later is made in a scope of its own and reaches the window only
    // through its file.
    const QString baseline = dir.filePath(QStringLiteral("baseline.orx"));
    {
        QTransformer measured(false);
        addSweeps(&measured, {QStringLiteral("A")}, QStringLiteral("N"));
        QVERIFY(measured.saveObjectToXml(baseline));
    }
    // Terminals, tap position and date stand in the file name and nowhere in the table, so the
    // identity expected below can come only from the name.
    const QString file = dir.filePath(QStringLiteral("T1_A-N_tap 1_2019-06-14.csv"));
    QByteArray table = "Device: other\nFrequency, kHz;Magnitude, dB;Phase, deg\n";
    // 41 rows from 0.02 kHz to 2000 kHz. The grid and the curve differ from those of addSweeps()
    // with its 51 points, so the two sweeps can be paired by their connection and not by equal
    // frequencies.
    for (int i = 0; i <= 40; ++i)
        table += QByteArray::number(0.02 * std::pow(1e5, i / 40.0), 'g', 10).replace('.', ',') +
                 ';' +
                 QByteArray::number(-40.0 - 10.0 * std::sin(i * 0.37), 'f', 3).replace('.', ',') +
                 ";-80,5\n";
    QVERIFY(TestEnv::writeBytes(file, table));

    // Created before the import so that it counts the replots caused by it.
    QSignalSpy replots(window.frequencyChart()->getPlot(), &QCustomPlot::afterReplot);
    CsvImportDialog::Sweep shown;
    // The dialog has to be answered while importTextFile() is still running, so the handler is set
    // first. It copies the sweep before accepting, since the dialog may be gone afterwards. A
    // dialog of another kind is accepted too, and the checks on the empty copy then fail instead
    // of the test hanging.
    whenModalOpens([&shown](QDialog *d) {
        auto *dialog = qobject_cast<CsvImportDialog *>(d);
        if (dialog && !dialog->sweeps().isEmpty())
            shown = dialog->sweeps().first();
        d->accept();
    });
    user.paths << file;
    commandsOf(window)->importTextFile();
    QCOMPARE(shown.identity.input, QStringLiteral("A"));
    QCOMPARE(shown.identity.output, QStringLiteral("N"));
    QCOMPARE(shown.identity.positionOLTC, QStringLiteral("1"));
    QCOMPARE(shown.identity.date, QDate(2019, 6, 14));
    QTransformer *object = window.currentObject();
    QCOMPARE(object->count(), 1);
    QCOMPARE(points(object, 0).size(), 41);
    // 0.02 kHz in the file must arrive as 20 Hz.
    QCOMPARE(points(object, 0).first().frequency, 20.0);
    QCOMPARE(object->getMeasure(0)->getInputTerminalName(), QStringLiteral("A"));
    QVERIFY(checkBox(object, 0, 1)->isChecked());
    QVERIFY(checkBox(object, 0, 2)->isChecked());
    // Two boxes were ticked for the new sweep, yet the chart may be redrawn just once for the
    // whole import.
    QCOMPARE(replots.size(), 1);

    user.paths << baseline;
    trigger(window, "compareObject");
    QVERIFY(window.comparedObject());
    trigger(window, "compareAll");
    const QList<ObjectComparison::Row> rows = window.wholeObjectComparisonDock()->rows();
    QCOMPARE(rows.size(), 1);
    // Both indices below are 0, so this flag alone tells the sweep of the baseline from the
    // imported one.
    QVERIFY(rows[0].pair.referenceInBaseline);
    QCOMPARE(rows[0].pair.test, 0);
    QCOMPARE(rows[0].pair.reference, 0);
}

void TestExchangeWindow::cancelledImportAddsNothing()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    const QString folder = dir.filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(
        TestEnv::writeBytes(folder + QStringLiteral("/A-N.txt"), "Hz\tdB\n20\t-40\n2000\t-60\n"));
    // One line in the middle is not a number. It must be reported while the rest of the file is
    // still offered as a sweep, so two sweeps and one problem are expected.
    QVERIFY(TestEnv::writeBytes(folder + QStringLiteral("/B-N.txt"),
                                "Hz\tdB\n20\t-41\nabc\t1\n2000\t-61\n"));
    QStringList problems;
    int sweeps = 0;
    // Takes what the dialog shows into local variables before rejecting it. They are captured by
    // reference and so are declared before the command runs.
    whenModalOpens([&](QDialog *d) {
        auto *dialog = qobject_cast<CsvImportDialog *>(d);
        if (dialog) {
            problems = dialog->problemLines();
            sweeps = int(dialog->sweeps().size());
        }
        d->reject();
    });
    user.paths << folder;
    commandsOf(window)->importTextFolder();
    QCOMPARE(sweeps, 2);
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0].startsWith(QStringLiteral("B-N.txt: ")) &&
                 problems[0].contains(QStringLiteral("abc")),
             qPrintable(problems[0]));
    QCOMPARE(window.currentObject()->count(), 0);
    // A cancelled import must not even mark the object as changed, or closing the window would ask
    // to save it.
    QVERIFY(!window.currentObject()->isModified());
}

ORVIX_TEST_MAIN(TestExchangeWindow)
#include "tst_exchangewindow.moc"
