/*
 * Drives the main window as a user would and checks what the chart and the comparison dock show
 * for synthetic sweeps. A winding model supplies the points, which become measurements of the
 * window's current object; ticking their boxes and triggering actions brings them to the chart and
 * the dock. The expected texts are Russian, so the catalog is installed before any window is
 * built. Every test creates its own window, but the region scheme outlives a window, so the tests
 * set it back at their end.
 */
#include "chart/qafrchart.h"
#include "mainwindow/comparisondock.h"
#include "mainwindowharness.h"
#include "testenv.h"
#include "windingmodel.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <cmath>

using namespace Harness;

namespace {

// Samples the model at 100 steps per decade, evenly spaced on a logarithmic scale. The default
// range of 20 Hz to 2 MHz spans 5 decades, so n is 500 and the list has 501 points with both ends
// included. The upper limit must lie clearly above the lower one, because n is a divisor and must
// not be 0.
QList<QAChDataSet> modelSweep(WindingModel::Kind kind, double from = 20.0, double to = 2e6)
{
    const WindingModel model(kind);
    QList<QAChDataSet> points;
    const int n = int(std::round(std::log10(to / from) * 100));
    for (int i = 0; i <= n; ++i) {
        const double f = from * std::pow(to / from, double(i) / n);
        const WindingModel::Point p = model.response(f);
        // The casts round amplitude and phase to single precision, while the frequency keeps
        // double precision.
        points.append({f, double(float(p.amplitudeDb)), double(float(p.phaseDeg))});
    }
    return points;
}

// A measurement with points and the terminals of an open-circuit sweep of the HV winding.
void addOpenCircuit(QTransformer *object, const QList<QAChDataSet> &points)
{
    // Taken before the insertion, so the old count is the index of the new last row.
    const int row = object->count();
    object->insertMeasure(row, true);
    object->appendAChDataSet(row, points);
    // The terminals decide whether derived values appear: comparisonDockShowsDerivedValues() later
    // clears one of them and expects the text to shrink.
    object->getMeasure(row)->setInputTerminalName(QStringLiteral("A"));
    object->getMeasure(row)->setOutputTerminalName(QStringLiteral("N"));
    object->refreshTable();
    object->updateMeasuresCheckable();
}

// Falls back to the source text when no installed translator knows it.
QString translated(const char *context, const char *source)
{
    return QCoreApplication::translate(context, source);
}

} // namespace

// The chart's views as the window offers them: the View menu's entries, the impedance of the
// simulator's winding, the derived values in the comparison dock and the cursors' pair.
class TestChartViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installCatalog(); }
    void comparisonDockShowsDerivedValues();
    void viewMenuDrivesTheChart();
    void screenshots();
};

void TestChartViews::comparisonDockShowsDerivedValues()
{
    // Declared before the window and therefore destroyed after it, so it is still there while the
    // window is torn down. The other tests keep the same order.
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    setName(window.currentObject(), QStringLiteral("T-1"));
    addOpenCircuit(window.currentObject(), modelSweep(WindingModel::Kind::Healthy));
    addOpenCircuit(window.currentObject(), modelSweep(WindingModel::Kind::ShortedTurn));
    // Both amplitude boxes have to be ticked before the compare action, which takes its two curves
    // from them.
    checkBox(window.currentObject(), 0, 1)->setChecked(true);
    checkBox(window.currentObject(), 1, 1)->setChecked(true);
    trigger(window, "compareCurves");
    ComparisonDock *dock = window.curveComparisonDock();
    QVERIFY(dock->isComparisonShown());

    const QString text = dock->derivedLabel()->text();
    QVERIFY2(!dock->derivedLabel()->isHidden(), qPrintable(text));
    // The healthy winding's 60 H, read at the sweep's 20 Hz, with the type and the basis.
    const double lm = WindingModel(WindingModel::Kind::Healthy).parameters().magnetisingInductance;
    // Drops a zero fraction: 60.00 becomes "60", which is also found in the displayed "60,0"
    // despite its decimal comma.
    const QString expected = QString::number(lm, 'f', 2).replace(QLatin1String(".00"), QString());
    QVERIFY2(text.contains(QStringLiteral("Индуктивность намагничивания 60,0")), qPrintable(text));
    QVERIFY2(text.contains(expected), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("при 20 Гц")), qPrintable(text));
    QVERIFY2(text.contains(translated("TestType", "End-to-end open circuit")) ||
                 text.contains(QStringLiteral("холост")),
             qPrintable(text));
    QCOMPARE(text.count(QLatin1Char('\n')), 1); // one line for X, one for Y

    // The cursors compare the dock's X and Y.
    QAFRChart *chart = window.frequencyChart();
    chart->setCursorsShown(true);
    chart->setCursorFrequency(0, 50.0);
    const QAFRChart::CursorReadout readout = chart->cursorReadout();
    QVERIFY(readout.hasPair);
    QVERIFY(std::isfinite(readout.decibels[0]));

    // A sweep of no type the impedance can read says nothing.
    window.currentObject()->getMeasure(1)->setOutputTerminalName(QString());
    // Moves to an entry that is certain to differ from the current one, since setting the same
    // index again would not signal a change.
    dock->testBox()->setCurrentIndex(dock->testBox()->currentIndex() == 0 ? 1 : 0);
    dock->refresh();
    // Without a line break there is at most one line left, where two were shown before.
    QVERIFY(!dock->derivedLabel()->text().contains(QLatin1String("\n")));
}

// Reaches the chart only through the menu entries, then checks the effect on the chart object and
// on a second window.
void TestChartViews::viewMenuDrivesTheChart()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    addOpenCircuit(window.currentObject(), modelSweep(WindingModel::Kind::Healthy));
    // Only the amplitude box: the phase comes from the measurement.
    checkBox(window.currentObject(), 0, 1)->setChecked(true);
    QAFRChart *chart = window.frequencyChart();
    QMenu *view = menu(window, "&View");
    QMenu *quantity = nullptr;
    QMenu *regions = nullptr;
    for (QAction *action : view->actions()) {
        if (action->text() == mainText("Chart &Quantity"))
            quantity = action->menu();
        if (action->text() == mainText("Frequency &Regions"))
            regions = action->menu();
    }
    // Stops here if a submenu was not found by its translated title, before the null pointers
    // would be used.
    QVERIFY(quantity && regions);
    // Also fixes the order of the entries, on which the index below relies: 1 is the impedance.
    QCOMPARE(actionTexts(quantity),
             (QStringList{QStringLiteral("Амплитуда"), QStringLiteral("Импеданс"),
                          QStringLiteral("Адмиттанс")}));
    quantity->actions().at(1)->trigger();
    QCOMPARE(chart->getQuantity(), QAFRChart::Quantity::Impedance);
    TransformerCheckBoxName name;
    // Names the curve of row 0 and box 1, the one ticked above.
    name.measureIndex = 0;
    name.ampOrPhase = 1;
    QCPGraph *graph = chart->graphOf(name);
    QVERIFY(graph);
    // |Z| at 20 Hz of 60 H with the core's loss tangent of 0.2: 7.69 kilo-ohm.
    const double z = QAFRChart::valueAt(graph, 20.0);
    // The reactance is 2π · 20 · 60 ≈ 7540 ohm, and the loss factor √1.04 ≈ 1.0198 raises it to
    // about 7689 ohm. The check below allows 1 %, about 77 ohm.
    const double expected = 2 * M_PI * 20 * 60 * std::sqrt(1 + 0.2 * 0.2);
    QVERIFY2(std::abs(z - expected) / z < 0.01, qPrintable(QString::number(z)));

    // The region scheme is kept for the next start.
    regions->actions().at(1)->trigger();
    QCOMPARE(chart->getRegionScheme(), QAFRChart::RegionScheme::Iec);
    // Built while the first window is still open, so the scheme must be stored when it is chosen,
    // not when the window closes.
    MainWindow second(QStringList(), nullptr);
    QCOMPARE(second.frequencyChart()->getRegionScheme(), QAFRChart::RegionScheme::Iec);
    // Selects the first entry again, because the stored choice would otherwise carry over to
    // windows created later.
    regions->actions().at(0)->trigger();
}

// Pictures for people to look at, not a check: run with ORVIX_SCREENSHOT_DIR set.
void TestChartViews::screenshots()
{
    const QString directory = qEnvironmentVariable("ORVIX_SCREENSHOT_DIR");
    // A variable that is set but empty also skips the test.
    if (directory.isEmpty())
        QSKIP("ORVIX_SCREENSHOT_DIR not set");
    QDir().mkpath(directory);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.resize(1600, 1000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    setName(window.currentObject(), QStringLiteral("T-1"));
    addOpenCircuit(window.currentObject(), modelSweep(WindingModel::Kind::Healthy));
    addOpenCircuit(window.currentObject(), modelSweep(WindingModel::Kind::Deformed));
    // Ticks boxes 1 and 2 of both rows, so phase curves are drawn along with the amplitudes.
    for (int row = 0; row < 2; ++row) {
        checkBox(window.currentObject(), row, 1)->setChecked(true);
        checkBox(window.currentObject(), row, 2)->setChecked(true);
    }
    trigger(window, "compareCurves");
    QAFRChart *chart = window.frequencyChart();
    chart->setRegionScheme(QAFRChart::RegionScheme::Iec);
    chart->setCursorsShown(true);
    chart->setCursorFrequency(0, 180e3);
    chart->setCursorFrequency(1, 400e3);
    // Lets the event loop run so that pending layout and repainting are done before the picture is
    // taken. The later waits serve the same purpose.
    QTest::qWait(200);
    QVERIFY(window.grab().save(directory + QStringLiteral("/chart-regions-cursors.png")));

    chart->resonanceShiftsAction()->trigger();
    // Narrows the view to 5 kHz to 2 MHz for this picture.
    chart->getPlot()->xAxis->setRange(5e3, 2e6);
    QTest::qWait(200);
    QVERIFY(
        chart->getPlot()->grab().save(directory + QStringLiteral("/chart-resonance-shifts.png")));

    // Removes the marks of the previous picture, which would otherwise belong to a view that is no
    // longer shown.
    chart->clearResonanceMarks();
    chart->setRegionScheme(QAFRChart::RegionScheme::DlT911);
    chart->setQuantity(QAFRChart::Quantity::Impedance);
    QTest::qWait(200);
    QVERIFY(window.grab().save(directory + QStringLiteral("/chart-impedance.png")));
    chart->setQuantity(QAFRChart::Quantity::Admittance);
    chart->setCursorsShown(false);
    QTest::qWait(200);
    QVERIFY(chart->getPlot()->grab().save(directory + QStringLiteral("/chart-admittance.png")));
    QVERIFY(window.curveComparisonDock()->grab().save(directory +
                                                      QStringLiteral("/comparison-derived.png")));
    // Leaves no scheme selected, since viewMenuDrivesTheChart() shows that a chosen one reappears
    // in a new window.
    chart->setRegionScheme(QAFRChart::RegionScheme::None);
}

ORVIX_TEST_MAIN(TestChartViews)
#include "tst_chartviews.moc"
