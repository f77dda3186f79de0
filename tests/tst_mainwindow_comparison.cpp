/*
 * Drives a real main window through its actions and checks what the curve comparison, the PDF
 * report and the CSV export leave behind. Each test builds its own window, puts model or
 * hand-written sweeps straight into the current object, queues the answers for the dialogs it
 * expects, then triggers an action by name. The order matters: paths and buttons have to be queued
 * before the trigger that consumes them. Results are read back from the docks, the recorded
 * prompts and the written files, so a test sees the same outcome a user would.
 */
#include "mainwindow/comparisondock.h"
#include "mainwindow/objectcomparisondock.h"
#include "mainwindowharness.h"
#include "measurement/csvexport.h"
#include "testenv.h"
#include "windingmodel.h"

#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <cmath>
#include <tuple>

using namespace Harness;

namespace {

// Returns 501 points spaced evenly on a logarithmic scale from 20 Hz to 2 MHz, both ends included.
// The factor 1e5 spans five decades in 500 steps, so there are 100 steps to a decade: i = 0 gives
// 20 Hz, i = 100 gives 200 Hz and i = 500 gives 2 MHz.
QList<QAChDataSet> modelSweep(WindingModel::Kind kind)
{
    const WindingModel model(kind);
    QList<QAChDataSet> points;
    const int n = 500;
    for (int i = 0; i <= n; ++i) {
        const double f = 20.0 * std::pow(1e5, double(i) / n);
        const WindingModel::Point p = model.response(f);
        points.append({f, p.amplitudeDb, p.phaseDeg});
    }
    return points;
}

// Measurements with points, put straight into the window's main object.
void addMeasured(QTransformer *object, const QList<QList<QAChDataSet>> &sweeps)
{
    for (const QList<QAChDataSet> &sweep : sweeps) {
        // The count is taken before inserting, so it is the index just past the last measurement.
        // The new one goes to the end and the sweeps keep their list order as row numbers, which
        // the tests rely on when they select row 0 or 1.
        const int row = object->count();
        object->insertMeasure(row, true);
        object->appendAChDataSet(row, sweep);
    }
}

// Pages of a PDF as Qt writes them: one page object each.
int pageCount(const QString &fileName)
{
    // Returns -1 when the file cannot be opened, so a report that was never written cannot pass
    // for one with few pages.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = file.readAll();
    // Each pattern includes the character after "/Page" because a plain search for "/Type /Page"
    // would also count the "/Type /Pages" node of the page tree. A page object is matched only if
    // its dictionary stands uncompressed in the file.
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page/") +
               pdf.count("/Type /Page "));
}

QString pdfText(const QString &fileName)
{
    QProcess text;
    // The "-" sends the text to standard output instead of a file beside the PDF. The result is
    // empty if the tool does not start or does not finish in time, so the caller looks for the
    // tool first.
    text.start(QStringLiteral("pdftotext"), {fileName, QStringLiteral("-")});
    if (!text.waitForFinished())
        return QString();
    return QString::fromUtf8(text.readAllStandardOutput());
}

QString translated(const char *context, const char *source)
{
    // The lookup happens at call time and falls back to the source text when no translation is
    // found, so context and source must match the program's own strings exactly.
    return QCoreApplication::translate(context, source);
}

} // namespace

// The window's part of the curve comparison and the CSV export, driven through its slots with a
// scripted user.
class TestMainWindowComparison : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the catalog is in place before any window
    // is built or any text is compared.
    void initTestCase() { installCatalog(); }
    void compareCurvesOpensTheDock();
    void chartKeepsHalfTheWindow();
    void reportHasComparisonPageOnlyWhileShown();
    void exportWritesCurrentMeasure();
    void exportFailureIsReported();
    void screenshots();
};

void TestMainWindowComparison::compareCurvesOpensTheDock()
{
    // Declared before the window and therefore destroyed after it, so the scripted answers are
    // still there while the window is torn down. The other tests keep the same order.
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ComparisonDock *dock = window.curveComparisonDock();
    QVERIFY(dock);
    QVERIFY(dock->isHidden());
    QCOMPARE(window.dockWidgetArea(dock), Qt::TopDockWidgetArea);
    setName(window.currentObject(), QStringLiteral("T-1"));
    addMeasured(window.currentObject(), {modelSweep(WindingModel::Kind::Healthy),
                                         modelSweep(WindingModel::Kind::Deformed)});

    trigger(window, "compareCurves");
    QVERIFY(!dock->isHidden());
    QVERIFY(dock->toggleViewAction()->isChecked());
    // One entry for each of the two measurements added above; opening the dock has to pick up
    // sweeps that were already in the object.
    QCOMPARE(dock->referenceBox()->count(), 2);
    QVERIFY(dock->isComparisonShown());
    QCOMPARE(dock->comparison()->verdict(), CurveComparison::Verdict::Slight);
    dock->differenceBox()->setChecked(true);
    QVERIFY(window.frequencyChart()->getDifferenceCurve());

    // A new object takes the old curves out of the lists and the difference off the chart;
    // the dock's toggle stays the last entry of the View menu.
    user.buttons << QMessageBox::Discard; // the unsaved changes
    trigger(window, "newObject");
    // Exactly one prompt is expected since the start of the test, which also proves that opening
    // the comparison asked nothing.
    QCOMPARE(user.kinds(), QStringList{QStringLiteral("warning")});
    QCOMPARE(dock->referenceBox()->count(), 0);
    QVERIFY(!dock->isComparisonShown());
    QVERIFY(!window.frequencyChart()->getDifferenceCurve());
    QCOMPARE(menu(window, "&View")->actions().last(), dock->toggleViewAction());
}

// With the archive and both comparisons open the chart still has half the window; the comparisons
// share one place above it with the object's data and the archive shares the tables' place, and
// that arrangement comes back on request after the docks were moved about.
void TestMainWindowComparison::chartKeepsHalfTheWindow()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // The size is fixed because the checks below depend on the proportions of chart and docks.
    window.resize(1600, 1000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    setName(window.currentObject(), QStringLiteral("T-1"));
    addMeasured(window.currentObject(), {modelSweep(WindingModel::Kind::Healthy),
                                         modelSweep(WindingModel::Kind::Deformed)});
    QTemporaryDir out;
    // The object is saved and its own file opened for comparison, which fills the compared
    // object's dock without a second set of data.
    const QString comparedFile = out.filePath(QStringLiteral("T-1 2019.xml"));
    QVERIFY(window.currentObject()->saveObjectToXml(comparedFile));
    QVERIFY(window.compareObjectFile(comparedFile));
    auto *archiveDock = window.findChild<QDockWidget *>(QStringLiteral("archiveDock"));
    auto *tablesDock = window.findChild<QDockWidget *>(QStringLiteral("mainObjectDock"));
    auto *comparedDock = window.findChild<QDockWidget *>(QStringLiteral("compareObjectDock"));
    QVERIFY(archiveDock && tablesDock && comparedDock);
    QTRY_VERIFY(comparedDock->isVisible());
    archiveDock->toggleViewAction()->trigger();
    trigger(window, "compareCurves");
    trigger(window, "compareAll");
    ComparisonDock *curves = window.curveComparisonDock();
    QDockWidget *objects = window.wholeObjectComparisonDock();
    QVERIFY(objects && !curves->isHidden() && !objects->isHidden() && !archiveDock->isHidden());

    const QWidget *chart = window.centralWidget();
    const auto chartKeepsHalf = [&] {
        // Doubling the chart's area avoids an integer division. For a window of 1600x1000 the
        // right side is 1,600,000, so a chart of 1000x800 just passes.
        return 2 * chart->width() * chart->height() >= window.width() * window.height();
    };
    // Describes the default arrangement by area and by shared tabs. The curve dock's area needs no
    // check of its own, since it follows from sharing tabs with the object comparison in the top
    // area.
    const auto arrangedByDefault = [&] {
        return window.dockWidgetArea(archiveDock) == Qt::RightDockWidgetArea &&
               window.tabifiedDockWidgets(archiveDock).contains(tablesDock) &&
               window.dockWidgetArea(comparedDock) == Qt::RightDockWidgetArea &&
               window.dockWidgetArea(objects) == Qt::TopDockWidgetArea &&
               window.tabifiedDockWidgets(objects).contains(curves);
    };
    QVERIFY(arrangedByDefault());
    // Dock sizes settle while events are processed, so the condition is polled rather than read
    // once. The message gives the chart's size if it never holds.
    QTRY_VERIFY2(
        chartKeepsHalf(),
        qPrintable(QStringLiteral("chart %1x%2").arg(chart->width()).arg(chart->height())));
    const QString directory = qEnvironmentVariable("ORVIX_SCREENSHOT_DIR");
    if (!directory.isEmpty())
        QVERIFY(window.grab().save(directory + QStringLiteral("/docks-default.png")));

    // Moved about: the archive to the left, the comparisons one above the other and taller.
    window.addDockWidget(Qt::LeftDockWidgetArea, archiveDock);
    // The object comparison has to leave the shared tabs first: splitDockWidget adds the second
    // dock as another tab when the first one is tabbed, and the two would not end up one above the
    // other.
    window.addDockWidget(Qt::BottomDockWidgetArea, objects);
    window.splitDockWidget(curves, objects, Qt::Vertical);
    // Two docks of 300 pixels each take 600 of the 1000 in height, leaving the chart at most
    // 1600x400 = 640,000, below the 800,000 it needs. The check after restoring therefore starts
    // from a state that really fails it.
    window.resizeDocks({curves, objects}, {300, 300}, Qt::Vertical);
    QVERIFY(!arrangedByDefault());
    QTRY_VERIFY(!chartKeepsHalf());

    window.restoreLayoutAction()->trigger();
    QVERIFY(arrangedByDefault());
    // Restoring moves the docks back but must not close those that were open.
    QVERIFY(!archiveDock->isHidden() && !objects->isHidden() && !curves->isHidden());
    QTRY_VERIFY(chartKeepsHalf());
    // Shown again from the View menu, a dock comes to the front of the tabs it shares.
    const auto inFront = [&](const QDockWidget *dock) {
        for (const QTabBar *tabs : window.findChildren<QTabBar *>(Qt::FindDirectChildrenOnly))
            if (tabs->isVisible() && tabs->tabText(tabs->currentIndex()) == dock->windowTitle())
                return true;
        return false;
    };
    // The order decides the check after the loop. The archive and the tables share tabs, and the
    // tables are shown last, so they end up in front of the archive; the curves come in front of
    // the object comparison, which is not toggled.
    for (QDockWidget *dock :
         std::initializer_list<QDockWidget *>{curves, archiveDock, tablesDock}) {
        dock->toggleViewAction()->trigger();
        QVERIFY(dock->isHidden());
        dock->toggleViewAction()->trigger();
        QTRY_VERIFY(inFront(dock));
    }
    QVERIFY(inFront(curves) && !inFront(objects) && !inFront(archiveDock));
    QVERIFY(menu(window, "&View")->actions().contains(window.restoreLayoutAction()));
    QCOMPARE(window.restoreLayoutAction()->text(), QStringLiteral("Восстановить &расположение"));
}

void TestMainWindowComparison::reportHasComparisonPageOnlyWhileShown()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext not installed");
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    setName(window.currentObject(), QStringLiteral("T-1"));
    addMeasured(window.currentObject(), {modelSweep(WindingModel::Kind::Healthy),
                                         modelSweep(WindingModel::Kind::Deformed)});
    QTemporaryDir out;
    // Queues the path before triggering, because the save dialog takes its answer during the
    // trigger. Each call uses a new name, so an earlier report cannot stand in for one that was
    // not written.
    const auto report = [&](const QString &name) {
        const QString fileName = out.filePath(name);
        user.paths << fileName;
        trigger(window, "pdfObject");
        return fileName;
    };
    const QString heading = translated("ComparisonReport", "Curve comparison");

    const QString plain = report(QStringLiteral("plain.pdf"));
    QVERIFY(!pdfText(plain).contains(heading));
    QVERIFY(pageCount(plain) >= 3); // the title and a page per measurement

    trigger(window, "compareCurves");
    const QString compared = report(QStringLiteral("compared.pdf"));
    const QString text = pdfText(compared);
    QVERIFY(text.contains(heading));
    ComparisonDock *dock = window.curveComparisonDock();
    QVERIFY(text.contains(dock->referenceName()));
    QVERIFY(text.contains(dock->testName()));
    QVERIFY(text.contains(CurveComparison::verdictText(CurveComparison::Verdict::Slight)));
    QVERIFY(text.contains(translated("ComparisonTable", "R_LF, 1-100 kHz")));
    QVERIFY(text.contains(translated("ComparisonTable", "20 kHz-1 MHz")));
    // The comparison adds exactly one page to the plain report, whatever number of pages that has.
    QCOMPARE(pageCount(compared), pageCount(plain) + 1);

    // The difference chart's image was drawn into the work directory and is gone again.
    QTransformerModuleSettings settings;
    QCOMPARE(QDir(settings.getCurrentDirName())
                 .entryList({QStringLiteral("~tmpImage*")}, QDir::Files)
                 .size(),
             0);

    // Closed, the dock adds nothing.
    dock->close();
    const QString closed = report(QStringLiteral("closed.pdf"));
    QVERIFY(!pdfText(closed).contains(heading));
    QCOMPARE(pageCount(closed), pageCount(plain));
}

void TestMainWindowComparison::exportWritesCurrentMeasure()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QTransformer *object = window.currentObject();
    setName(object, QStringLiteral("T/1"));
    // The two sweeps differ in length and in values, so writing the wrong row could not match the
    // expected file.
    const QList<QAChDataSet> first = {{20.0, -43.25, -78.5}, {1.0 / 3.0, 0.1, 2e6}};
    const QList<QAChDataSet> second = {{100.0, -60.0, 10.0}};
    addMeasured(object, {first, second});

    // No row chosen: the window says so as for the other measure commands.
    object->getMeasureTable()->setCurrentCell(-1, -1);
    trigger(window, "exportMeasureCsv");
    QCOMPARE(user.kinds(), QStringList{QStringLiteral("information")});
    // Cleared so that the kinds and indexes checked next start from the export itself.
    user.prompts.clear();

    object->getMeasureTable()->setCurrentCell(1, 0);
    QTemporaryDir out;
    const QString fileName = out.filePath(QStringLiteral("second.csv"));
    user.paths << fileName;
    trigger(window, "exportMeasureCsv");
    QCOMPARE(user.kinds(), QStringList{QStringLiteral("windowModalSaveFileName")});
    // A reference into the recorded list, used only until the next trigger, since a further prompt
    // may move the list's elements.
    const ScriptedPrompts::Prompt &prompt = user.prompts.at(0);
    QCOMPARE(prompt.title, QStringLiteral("Экспорт измерения в .csv файл"));
    // The round-trip form first, the spreadsheet form beside it.
    QCOMPARE(prompt.filter,
             QStringLiteral("Файлы CSV (*.csv);;CSV для электронных таблиц с десятичной запятой "
                            "(*.csv)"));
    // Object and measurement name, with the characters a file name cannot hold replaced.
    const QString suggested = QFileInfo(prompt.dir).fileName();
    QVERIFY2(suggested.startsWith(QStringLiteral("T_1_")) && suggested.endsWith(".csv") &&
                 !suggested.contains(QLatin1Char(':')),
             qPrintable(prompt.dir));
    QCOMPARE(QFileInfo(prompt.dir).absolutePath(),
             QDir(object->getObjectDirectory()).absolutePath());
    // Opened without the Text flag, so line endings are compared byte for byte. The expected
    // content comes from the same formatter, so this checks which measurement and which comments
    // are passed to it, not the format itself. The comments keep the name "T/1" as it is; only the
    // suggested file name has the slash replaced.
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    CsvExport::Options options;
    options.comments = {QStringLiteral("Объект: T/1"),
                        QStringLiteral("Измерение: ") + object->getMeasureName(1)};
    QCOMPARE(file.readAll(), CsvExport::format(second, options));

    // Cancelled: nothing written.
    object->getMeasureTable()->setCurrentCell(0, 0);
    // No path is queued this time, which stands for a cancelled dialog. The total of two is the
    // earlier save dialog and this one; a warning or a message afterwards would make it three.
    trigger(window, "exportMeasureCsv");
    QCOMPARE(user.prompts.size(), 2);
}

void TestMainWindowComparison::exportFailureIsReported()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    addMeasured(window.currentObject(), {{{20.0, -40.0, 0.0}}});
    window.currentObject()->getMeasureTable()->setCurrentCell(0, 0);
    QTemporaryDir out;
    // The folder "missing" is never created, so the file cannot be opened for writing although the
    // dialog returned a path.
    const QString fileName = out.filePath(QStringLiteral("missing/m.csv"));
    user.paths << fileName;
    trigger(window, "exportMeasureCsv");
    // The extra parentheses are needed because the preprocessor does not group by braces and would
    // split the list at its comma into separate macro arguments.
    QCOMPARE(user.kinds(),
             (QStringList{QStringLiteral("windowModalSaveFileName"), QStringLiteral("warning")}));
    QCOMPARE(user.prompts.at(1).title, mainText("Error!"));
    // Only the fixed beginning is compared; what follows the colon and line break is left open and
    // shown if the check fails.
    QVERIFY2(user.prompts.at(1).text.startsWith(QStringLiteral("Невозможно записать файл ") +
                                                QDir::toNativeSeparators(fileName) +
                                                QStringLiteral(":\n")),
             qPrintable(user.prompts.at(1).text));
    QVERIFY(!QFile::exists(fileName));
}

// Pictures for people to look at, not a check: run with ORVIX_SCREENSHOT_DIR set. The baseline
// of a healthy winding is opened for comparison with a measurement of the same winding deformed,
// both over the program's default ranges, and the dock shows the difference on the chart.
void TestMainWindowComparison::screenshots()
{
    const QString directory = qEnvironmentVariable("ORVIX_SCREENSHOT_DIR");
    if (directory.isEmpty())
        QSKIP("ORVIX_SCREENSHOT_DIR not set");
    QDir().mkpath(directory);
    const auto sweep = [](WindingModel::Kind kind) {
        const WindingModel model(kind);
        QList<QAChDataSet> points;
        for (const auto &[from, to, perDecade] :
             {std::make_tuple(20.0, 100.0, 25), std::make_tuple(100.0, 2e6, 200)}) {
            // Steps are the decades in the range times the density, rounded: log10(5) * 25 gives
            // 17 and log10(20000) * 200 gives 860. The last point lands exactly on the range's end
            // either way, as the spacing is derived from n.
            const int n = int(std::round(std::log10(to / from) * perDecade));
            // The second range starts at 1 because its point 0, 100 Hz, was already added as the
            // last of the first range. That makes 18 + 860 = 878 points with no frequency twice.
            for (int i = from == 20.0 ? 0 : 1; i <= n; ++i) {
                const double f = from * std::pow(to / from, double(i) / n);
                const WindingModel::Point p = model.response(f);
                points.append({f, p.amplitudeDb, p.phaseDeg});
            }
        }
        return points;
    };
    const auto measured = [](QTransformer *object, const QList<QAChDataSet> &points,
                             const QDate &date) {
        addMeasured(object, {points});
        const int row = object->count() - 1;
        object->getMeasure(row)->setInputTerminalName(QStringLiteral("A"));
        object->getMeasure(row)->setOutputTerminalName(QStringLiteral("N"));
        object->setMeasurementDateTime(row, date, QTime(10, 30));
        object->refreshTable();
        object->updateMeasuresCheckable();
    };

    ScriptedPrompts user;
    // The file is written by a first window that is gone before the second one opens, so the
    // baseline reaches the comparison only through the saved file. The same path answers the save
    // dialog here and the open dialog later.
    const QString baseline = directory + QStringLiteral("/T-1-2019.orx");
    {
        MainWindow window(QStringList(), nullptr);
        setName(window.currentObject(), QStringLiteral("T-1 2019"));
        measured(window.currentObject(), sweep(WindingModel::Kind::Healthy), QDate(2019, 5, 14));
        user.paths << baseline;
        trigger(window, "saveObject");
    }

    MainWindow window(QStringList(), nullptr);
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    setName(window.currentObject(), QStringLiteral("T-1"));
    measured(window.currentObject(), sweep(WindingModel::Kind::Deformed), QDate(2026, 12, 21));
    user.paths << baseline;
    trigger(window, "compareObject");
    checkBox(window.currentObject(), 0, 1)->setChecked(true);
    checkBox(window.comparedObject(), 0, 1)->setChecked(true);
    trigger(window, "compareCurves");
    window.curveComparisonDock()->differenceBox()->setChecked(true);
    // Runs the event loop for a moment so that pending layout and drawing are done before the
    // pictures are taken.
    QTest::qWait(300);
    QVERIFY(window.grab().save(directory + QStringLiteral("/comparison-window.png")));
    QVERIFY(window.curveComparisonDock()->grab().save(directory +
                                                      QStringLiteral("/comparison-dock.png")));

    // The dock is still open at this point, so the report includes the comparison page.
    user.paths << directory + QStringLiteral("/comparison-report.pdf");
    trigger(window, "pdfObject");
    QVERIFY(QFile::exists(directory + QStringLiteral("/comparison-report.pdf")));
}

// The moc include after this is required because the Q_OBJECT class is defined in a source file
// and not in a header.
ORVIX_TEST_MAIN(TestMainWindowComparison)
#include "tst_mainwindow_comparison.moc"
