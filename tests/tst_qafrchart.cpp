/*
 * Drives QAFRChart through its calls and through synthetic mouse, wheel and menu events, then
 * inspects the QCustomPlot behind it: graphs, pens, axis ranges, legend entries and items. Stored
 * curves go in through addChart() and are identified by transformer index, measure index and kind,
 * 1 for amplitude and 2 for phase. The live curves of a running sweep follow a start, draw, hold
 * and stop sequence beside them. FakeObject plays the table that answers the chart's colour and
 * uncheck signals. A PlotOwner is declared after each chart and so is destroyed first, which
 * deletes the plot before the chart goes.
 */
#include "chart/frequencyticker.h"
#include "chart/qafrchart.h"
#include "testenv.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>
#include <cmath>
#include <complex>
#include <memory>

namespace {

// Builds the key of a stored curve. The name is made from the indexes, so box(0, 2, 1) is named
// "Obj0 M2 12:34", and two calls with the same arguments give equal names.
TransformerCheckBoxName box(int transformer, int measure, int kind)
{
    TransformerCheckBoxName name;
    name.measureName = QStringLiteral("Obj%1 M%2 12:34").arg(transformer).arg(measure);
    name.transformerIndex = transformer;
    name.measureIndex = measure;
    name.ampOrPhase = kind;
    return name;
}

// Log-spaced like the device's sweeps: pointsPerDecade points in every decade from f0 to f1.
QList<double> logSweep(double f0, double f1, int pointsPerDecade)
{
    QList<double> x;
    // Number of steps, not of points: 10 Hz to 1 MHz at 10 per decade is 5 decades, 50 steps and,
    // with both ends included, 51 points. Rounding keeps a logarithm that comes out just under a
    // whole number from losing the last point.
    const int n = int(std::round(std::log10(f1 / f0) * pointsPerDecade));
    // Each point is computed from f0 directly, not from the point before it, so rounding errors do
    // not add up along the sweep.
    for (int i = 0; i <= n; ++i)
        x.append(f0 * std::pow(10.0, double(i) / pointsPerDecade));
    return x;
}

// A smooth curve that swings by 10 either side of the offset, so the offset alone decides where a
// curve lies and whether its values look like dB or degrees.
QList<double> values(const QList<double> &x, double offset)
{
    QList<double> y;
    for (double f : x)
        y.append(offset + 10 * std::sin(std::log10(f)));
    return y;
}

// Stands in for one object's table: remembers the colours the chart reports for its own boxes
// and answers an uncheck request by clearing the box, which sends the removal back at once.
class FakeObject
{
public:
    // The chart is the context object of both connections, so they last as long as the chart does
    // while the lambdas hold this pointer. A FakeObject therefore has to stay alive as long as its
    // chart may still emit.
    FakeObject(QAFRChart &chart, int transformerIndex) : chart(chart), transformer(transformerIndex)
    {
        QObject::connect(&chart, &QAFRChart::sendCurrentGraphColor, &chart,
                         [this](int index, int transIndex, QColor color, bool amp) {
                             // Several FakeObjects can listen to one chart and each receives every
                             // signal; without this filter, objects with equal row numbers would
                             // take each other's colours.
                             if (transIndex == transformer)
                                 colors[{index, amp ? 1 : 2}] = color;
                         });
        QObject::connect(&chart, &QAFRChart::unselectCheckbox, &chart,
                         [this](int index, int transIndex, bool amp) {
                             if (transIndex != transformer)
                                 return;
                             // The request is recorded before it is answered. The answer calls
                             // removeChart() from inside the chart's own signal, so the chart has
                             // to cope with its lists changing in the middle of addChart().
                             uncheckRequests.append({index, amp ? 1 : 2});
                             uncheck(index, amp ? 1 : 2);
                         });
    }

    // Ticks a box: the amplitude curve lies around -20 and the phase curve around 30, the same
    // data for every row.
    void check(int row, int kind)
    {
        const QList<double> x = logSweep(10, 1e6, 10);
        chart.addChart(x, values(x, kind == 1 ? -20 : 30), box(transformer, row, kind));
    }
    void uncheck(int row, int kind)
    {
        colors.remove({row, kind});
        chart.removeChart(box(transformer, row, kind));
    }

    QAFRChart &chart;
    int transformer;
    // Keyed by row and kind. An entry exists only while the box is ticked and the chart has
    // reported its colour.
    QMap<QPair<int, int>, QColor> colors;
    // Row and kind of every uncheck the chart asked of this object, in the order asked.
    QList<QPair<int, int>> uncheckRequests;
};

// Pen colours in the plot's own graph order. Tests compare this with the tracer pens and the
// records, since the three lists have to stay aligned when a curve leaves the middle.
QList<QColor> graphPens(QCustomPlot *plot)
{
    QList<QColor> pens;
    for (int i = 0; i < plot->graphCount(); ++i)
        pens.append(plot->graph(i)->pen().color());
    return pens;
}

QList<QColor> tracerPens(const QAFRChart &chart)
{
    QList<QColor> pens;
    for (QCPItemTracer *tracer : chart.getTracers())
        pens.append(tracer->pen().color());
    return pens;
}

// The pair is transformer and then measure, unlike FakeObject's lists, where it is row and then
// kind.
QList<QPair<int, int>> recordKeys(const QAFRChart &chart)
{
    QList<QPair<int, int>> keys;
    for (const TransformerCheckBoxName &record : chart.getGraphRecords())
        keys.append({record.transformerIndex, record.measureIndex});
    return keys;
}

// The chart leaves its plot to whoever shows it; in the program that is the main window.
struct PlotOwner
{
    // Takes the plot over as soon as it is built. The chart must not be used once this owner is
    // gone.
    explicit PlotOwner(QAFRChart &chart) : plot(chart.getPlot()) {}
    std::unique_ptr<QCustomPlot> plot;
};

// The first three amplitude colours and the first three phase colours, in the order the chart
// hands them out.
const QColor darkBlue(Qt::darkBlue), green(Qt::green), darkGray(Qt::darkGray);
const QColor magenta(Qt::magenta), darkRed(Qt::darkRed), cyan(Qt::cyan);

} // namespace

// Each test builds its own chart, so palette order and curve limits start from the defaults every
// time. The private helpers turn frequencies and positions into real input events.
class TestQAFRChart : public QObject
{
    Q_OBJECT

private slots:
    void fourthAmplitudeGraphUnchecksOldest();
    void freedPhaseColourMovesToEnd();
    void unansweredUncheckStillRemovesOldest();
    void twoObjectsWithEqualIndexesKeepTheirOwnCurves();
    void removalFindsRenamedMeasurement();
    void paletteOrderSurvivesRemoveAllGraphs();
    void minimumWindows_data();
    void minimumWindows();
    void firstPhaseGraphReseedsFrequencyExtent();
    void tickerSwitchesAtThousandHertz_data();
    void tickerSwitchesAtThousandHertz();
    void liveBatchStartingWithStartPoint();
    void liveRedrawsAreCoalesced();
    void drawnOnceWhenFirstPainted();
    void liveBatchAfterGraphsClearedIsIgnored();
    void storedCurveBesideLiveCurvesLeavesThemAlone();
    void readoutOnClick_data();
    void readoutOnClick();
    void readoutFollowsClickAfterRemoval();
    void legendMenuOnLegendOnly();
    void emptyAxisLabelRemovesLabel();
    void russianTextsFromCatalog();
    void debugLinesWhenDebugIsOn();
    void differenceCurveLeavesStoredCurvesAlone();
    void topFrequencyAxisFollowsBottom();
    void renamedCurveKeepsItsName();
    void onlyALeftClickMovesReadout();
    void moreCurvesPerKindBySetting();
    void legendTellsCurvesApart();
    void showAllRestoresExtents();
    void comparedCurvesStayUnderLiveCurves();
    void frequencyTickLabelsInUnits_data();
    void frequencyTickLabelsInUnits();
    void impedanceAndAdmittanceViews();
    void impedanceOfAHalfShownMeasurement();
    void cursorsReadTwoKnownCurves();
    void draggingACursorMovesItNotTheReadout();
    void frequencyRegionsShaded();
    void resonancesAndTheirShiftsMarked();
    void liveCurvesInLegendAndImpedance();
    void heldLiveCurvesStayUntilStopped();

private:
    void wheelAt(QAFRChart &chart, const QPoint &pos, int steps);
    void showPlot(QAFRChart &chart);
    void clickAtFrequency(QAFRChart &chart, double frequency);
    QMenu *requestMenuAt(QAFRChart &chart, const QPoint &pos);
    static QStringList tickLabels(QCPAxis *axis);
};

// Pixel positions mean something only after the plot has its size and has been laid out, so tests
// that click or convert coordinates call this first. A failed QVERIFY here leaves only the helper,
// not the calling test.
void TestQAFRChart::showPlot(QAFRChart &chart)
{
    QCustomPlot *plot = chart.getPlot();
    plot->resize(900, 600);
    plot->show();
    QVERIFY(QTest::qWaitForWindowExposed(plot));
    plot->replot();
}

// Clicks at the pixel column of a frequency, which must lie within the visible range. The height,
// a quarter down from the top, keeps the click off the legend, which starts in the bottom right
// corner.
void TestQAFRChart::clickAtFrequency(QAFRChart &chart, double frequency)
{
    QCustomPlot *plot = chart.getPlot();
    const QRect rect = plot->axisRect()->rect();
    const int x = int(std::round(plot->xAxis->coordToPixel(frequency)));
    QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(x, rect.top() + rect.height() / 4));
}

// With three amplitude curves shown, a fourth has to push out the oldest through its owner and
// take over the colour that becomes free.
void TestQAFRChart::fourthAmplitudeGraphUnchecksOldest()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    FakeObject object(chart, 0);
    // Created before the first curve so that it records every colour sent, in order.
    QSignalSpy colours(&chart, &QAFRChart::sendCurrentGraphColor);
    for (int row = 0; row < 4; ++row)
        object.check(row, 1);

    QList<QColor> sent;
    for (const QList<QVariant> &args : std::as_const(colours))
        sent.append(args.at(2).value<QColor>());
    // Darkblue comes twice: row 0 gives it back when it is unchecked, and row 3 receives it.
    QCOMPARE(sent, (QList<QColor>{darkBlue, green, darkGray, darkBlue}));
    QCOMPARE(object.uncheckRequests, (QList<QPair<int, int>>{{0, 1}}));

    QCOMPARE(chart.getPlot()->graphCount(), 3);
    QCOMPARE(recordKeys(chart), (QList<QPair<int, int>>{{0, 1}, {0, 2}, {0, 3}}));
    // The freed colour moved to the end of the palette, so palette position and graph position
    // still match.
    QCOMPARE(chart.getAmpColors(), (QList<QColor>{green, darkGray, darkBlue}));
    QCOMPARE(graphPens(chart.getPlot()), (QList<QColor>{green, darkGray, darkBlue}));
    QCOMPARE(tracerPens(chart), graphPens(chart.getPlot()));
    QCOMPARE(object.colors.value({1, 1}), green);
    QCOMPARE(object.colors.value({3, 1}), darkBlue);
    // FakeObject forgets a colour when it unchecks, so this shows that row 0 was really asked to
    // clear its box.
    QVERIFY(!object.colors.contains({0, 1}));
}

void TestQAFRChart::freedPhaseColourMovesToEnd()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    FakeObject object(chart, 0);
    for (int row = 0; row < 3; ++row)
        object.check(row, 2);
    QCOMPARE(graphPens(chart.getPlot()), (QList<QColor>{magenta, darkRed, cyan}));

    // Removing the middle curve frees dark red, which goes behind cyan. The two remaining curves
    // keep their colours, and the next curve, third on the chart, takes the third entry: dark red
    // again.
    object.uncheck(1, 2);
    QCOMPARE(chart.getPhaseColors(), (QList<QColor>{magenta, cyan, darkRed}));
    QCOMPARE(graphPens(chart.getPlot()), (QList<QColor>{magenta, cyan}));

    object.check(3, 2);
    QCOMPARE(object.colors.value({3, 2}), darkRed);
    QCOMPARE(graphPens(chart.getPlot()), (QList<QColor>{magenta, cyan, darkRed}));
    QCOMPARE(tracerPens(chart), graphPens(chart.getPlot()));
}

// No FakeObject is connected here, so the uncheck request goes unheard. The chart must then drop
// the oldest curve itself, or it would show four.
void TestQAFRChart::unansweredUncheckStillRemovesOldest()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    const QList<double> x = logSweep(10, 1e6, 10);
    for (int row = 0; row < 4; ++row)
        chart.addChart(x, values(x, -20), box(0, row, 1));
    QCOMPARE(chart.getPlot()->graphCount(), 3);
    QCOMPARE(recordKeys(chart), (QList<QPair<int, int>>{{0, 1}, {0, 2}, {0, 3}}));
    QCOMPARE(chart.getTracers().size(), 3);
    QCOMPARE(tracerPens(chart), graphPens(chart.getPlot()));
}

// Both objects number their measurements from 0: every colour and every uncheck must reach the
// object that owns the curve.
void TestQAFRChart::twoObjectsWithEqualIndexesKeepTheirOwnCurves()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    FakeObject mainObject(chart, 0);
    FakeObject compared(chart, 1);

    // The compared object's phase curve is the oldest curve on the chart, so it must not decide
    // which object is asked to clear its oldest amplitude box.
    compared.check(5, 2);
    mainObject.check(0, 1);
    compared.check(0, 1);
    mainObject.check(1, 1);
    QCOMPARE(mainObject.colors.value({0, 1}), darkBlue);
    QCOMPARE(compared.colors.value({0, 1}), green);
    QCOMPARE(mainObject.colors.value({1, 1}), darkGray);
    QCOMPARE(compared.colors.value({5, 2}), magenta);
    // The main object ticked two boxes and must have received exactly two colours; a third would
    // belong to the compared object.
    QCOMPARE(mainObject.colors.size(), 2);

    // The fourth amplitude curve. The oldest amplitude curve is the main object's row 0, although
    // the curve being added belongs to the compared object.
    compared.check(1, 1);
    QCOMPARE(mainObject.uncheckRequests, (QList<QPair<int, int>>{{0, 1}}));
    QVERIFY(compared.uncheckRequests.isEmpty());
    QCOMPARE(recordKeys(chart), (QList<QPair<int, int>>{{1, 5}, {1, 0}, {0, 1}, {1, 1}}));
    // Records and pens stay in step: the compared phase curve in magenta is still first, and the
    // new curve ends the list in the freed dark blue.
    QCOMPARE(graphPens(chart.getPlot()), (QList<QColor>{magenta, green, darkGray, darkBlue}));

    // Row 1 is on the chart for both objects; the main object's entry comes first.
    compared.uncheck(1, 1);
    QCOMPARE(recordKeys(chart), (QList<QPair<int, int>>{{1, 5}, {1, 0}, {0, 1}}));
    // Dark blue was last already, so moving the freed colour to the end leaves the palette order
    // as it was.
    QCOMPARE(chart.getAmpColors(), (QList<QColor>{green, darkGray, darkBlue}));
    QCOMPARE(graphPens(chart.getPlot()), (QList<QColor>{magenta, green, darkGray}));
    QCOMPARE(tracerPens(chart), graphPens(chart.getPlot()));

    mainObject.check(2, 1);
    QCOMPARE(mainObject.colors.value({2, 1}), darkBlue);
}

// A measurement can be renamed while its curve is drawn, so removal must match on transformer, row
// and kind and not on the name.
void TestQAFRChart::removalFindsRenamedMeasurement()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    const QList<double> x = logSweep(10, 1e6, 10);
    chart.addChart(x, values(x, -20), box(0, 0, 1));
    TransformerCheckBoxName renamed = box(0, 0, 1);
    renamed.measureName = QStringLiteral("edited 13:00");
    chart.removeChart(renamed);
    QCOMPARE(chart.getPlot()->graphCount(), 0);
    QVERIFY(chart.getGraphRecords().isEmpty());
}

// Unchecking row 0 moves dark blue to the end, which leaves green first. Clearing the chart must
// keep that order, so the next curve becomes green and not dark blue.
void TestQAFRChart::paletteOrderSurvivesRemoveAllGraphs()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    FakeObject object(chart, 0);
    object.check(0, 1);
    object.check(1, 1);
    object.uncheck(0, 1);
    chart.removeAllGraphs();
    QCOMPARE(chart.getPlot()->graphCount(), 0);
    QVERIFY(chart.getTracers().isEmpty());

    object.check(5, 1);
    QCOMPARE(object.colors.value({5, 1}), green);
}

// The rule behind the numbers: a flat curve is given 1 dB either side, and a phase spread under 6
// degrees opens 3 degrees either side of its middle. Phases from 10 to 14 have their middle at 12
// and so give 9 to 15; an amplitude spread of 3 dB is kept as it is.
void TestQAFRChart::minimumWindows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<double>>("y");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::newRow("flat amplitude") << 1 << QList<double>{-20, -20, -20} << -21.0 << -19.0;
    QTest::newRow("amplitude wider than 2 dB")
        << 1 << QList<double>{-20, -17, -19} << -20.0 << -17.0;
    QTest::newRow("phase spread of 4 degrees") << 2 << QList<double>{10, 14, 12} << 9.0 << 15.0;
}

void TestQAFRChart::minimumWindows()
{
    QFETCH(int, kind);
    QFETCH(QList<double>, y);
    QFETCH(double, lower);
    QFETCH(double, upper);
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    chart.addChart({100, 1000, 10000}, y, box(0, 0, kind));
    // Amplitude belongs to the left axis and phase to the right one, so the kind decides which
    // range is read.
    const QCPRange range =
        kind == 1 ? chart.getPlot()->yAxis->range() : chart.getPlot()->yAxis2->range();
    QCOMPARE(range.lower, lower);
    QCOMPARE(range.upper, upper);
}

// The first phase curve replaces the frequency extent left by the amplitude curve instead of
// widening it: after 10 Hz to 1 MHz, both frequency axes show just 200 Hz to 20 kHz.
void TestQAFRChart::firstPhaseGraphReseedsFrequencyExtent()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    const QList<double> wide = logSweep(10, 1e6, 10);
    chart.addChart(wide, values(wide, -20), box(0, 0, 1));
    QCOMPARE(chart.getPlot()->xAxis->range().lower, 10.0);

    const QList<double> narrow{200, 2000, 20000};
    chart.addChart(narrow, {1, 2, 30}, box(0, 1, 2));
    for (QCPAxis *axis : {chart.getPlot()->xAxis, chart.getPlot()->xAxis2}) {
        QCOMPARE(axis->range().lower, 200.0);
        QCOMPARE(axis->range().upper, 20000.0);
    }
}

void TestQAFRChart::tickerSwitchesAtThousandHertz_data()
{
    QTest::addColumn<double>("span");
    QTest::addColumn<bool>("linear");
    QTest::newRow("exactly 1000 Hz") << 1000.0 << true;
    QTest::newRow("1000.5 Hz") << 1000.5 << false;
}

void TestQAFRChart::tickerSwitchesAtThousandHertz()
{
    QFETCH(double, span);
    QFETCH(bool, linear);
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    // Go through the other state first so that each row sees a real switch.
    plot->xAxis->setRange(5000, linear ? 9000 : 5500);
    // Confirms the starting state: 4000 Hz wide before the linear row, 500 Hz wide before the
    // logarithmic one.
    QCOMPARE(chart.isLinearTickerActive(), !linear);

    plot->xAxis->setRange(5000, 5000 + span);
    QCOMPARE(chart.isLinearTickerActive(), linear);
    for (QCPAxis *axis : {plot->xAxis, plot->xAxis2}) {
        // The scale stays logarithmic in both states; what switches is the ticker with its number
        // format and precision.
        QCOMPARE(axis->scaleType(), QCPAxis::stLogarithmic);
        QCOMPARE(axis->numberFormat(), linear ? QStringLiteral("f") : QStringLiteral("eb"));
        QCOMPARE(axis->numberPrecision(), linear ? 2 : 0);
        QCOMPARE(bool(axis->ticker().dynamicCast<QCPAxisTickerLog>()), !linear);
    }
}

// A run opens both live graphs at once. The start point enters their data only when it arrives in
// a batch, so it must be counted once and not twice.
void TestQAFRChart::liveBatchStartingWithStartPoint()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    const QAChDataSet start{100, -20, 10};
    chart.startMeasuerdChart(start);
    QCOMPARE(plot->graphCount(), 2);
    QCOMPARE(plot->graph(0)->pen().color(), QColor(Qt::blue));
    QCOMPARE(plot->graph(1)->valueAxis(), plot->yAxis2);

    // A batch that holds nothing but the start point leaves the axes at their opening ranges,
    // since one point has no extent to show.
    chart.drawMeasuredChart({start});
    QCOMPARE(plot->xAxis->range().lower, 10.0);
    QCOMPARE(plot->xAxis->range().upper, 1000000.0);
    QCOMPARE(plot->yAxis->range().lower, -160.0);

    // Per-point windows: -20 alone opens -21..-19, which already holds -20.5; a window taken
    // over the whole batch would be centred on -20.25 instead.
    chart.drawMeasuredChart({{200, -20.5, 11}});
    QCOMPARE(plot->xAxis->range().lower, 100.0);
    QCOMPARE(plot->xAxis2->range().upper, 200.0);
    QCOMPARE(plot->yAxis->range().lower, -21.0);
    QCOMPARE(plot->yAxis->range().upper, -19.0);
    // The phase window works the same way: a start of 10 degrees opens 7 to 13, and 11 fits inside
    // without moving it.
    QCOMPARE(plot->yAxis2->range().lower, 7.0);
    QCOMPARE(plot->yAxis2->range().upper, 13.0);
    // The start point from the first batch and the 200 Hz point from the second.
    QCOMPARE(plot->graph(0)->dataCount(), 2);
    QCOMPARE(plot->graph(1)->data()->at(1)->value, 11.0);

    chart.stopMeasuredChart();
    QCOMPARE(plot->graphCount(), 0);
}

// Points arrive faster than a plot needs repainting, so batches only request a redraw and a timer
// merges the requests.
void TestQAFRChart::liveRedrawsAreCoalesced()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    // Wider than 1000 Hz from the first batch on, so no ticker switch redraws in between.
    chart.startMeasuerdChart({10000, -20, 0});
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    double f = 10000;
    // Fifty batches of 16 points are handed over without returning to the event loop, so no timer
    // can fire in between.
    for (int batch = 0; batch < 50; ++batch) {
        QList<QAChDataSet> points;
        for (int i = 0; i < 16; ++i)
            points.append({f *= 1.01, -20.0 + i, double(i)});
        chart.drawMeasuredChart(points);
    }
    // Still nothing drawn: drawMeasuredChart() itself must not repaint.
    QCOMPARE(replots.size(), 0);
    QTRY_COMPARE(replots.size(), 1);
    // Three further intervals pass with no new data. A timer that kept running would add replots
    // here.
    QTest::qWait(3 * QAFRChart::liveReplotIntervalMs);
    QCOMPARE(replots.size(), 1);
    // Only the drawing is merged, never the data: 50 times 16 points are all in the graph.
    QCOMPARE(plot->graph(0)->dataCount(), 800);
}

// Sized again before its first paint, as a window being shown and then maximised sizes it, the
// plot is drawn once, at its last size, when first painted, shown or grabbed; after that every
// resize draws it again.
void TestQAFRChart::drawnOnceWhenFirstPainted()
{
    {
        QAFRChart chart(false);
        const PlotOwner plotOwner(chart);
        QCustomPlot *plot = chart.getPlot();
        QSignalSpy replots(plot, &QCustomPlot::afterReplot);
        plot->resize(400, 300);
        plot->show();
        // A second size before the first paint; a draw at the 400 by 300 size would be wasted
        // work.
        plot->resize(900, 600);
        QCoreApplication::processEvents();
        QVERIFY(QTest::qWaitForWindowExposed(plot));
        QTRY_COMPARE(replots.size(), 1);
        QCOMPARE(plot->viewport(), QRect(0, 0, 900, 600));
        // The axis area reaches past 800 pixels, so it was laid out for the final width of 900 and
        // not for 400.
        QVERIFY(plot->axisRect()->rect().right() > 800);
        QTest::qWait(50);
        QCOMPARE(replots.size(), 1);
        // Once painted, a resize has to cause a draw of its own; if the first one had switched
        // drawing off for good, the plot would keep its old layout.
        plot->resize(700, 500);
        QTRY_COMPARE(replots.size(), 2);
        QVERIFY(plot->axisRect()->rect().right() < 700);
    }
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    QSignalSpy replots(plot, &QCustomPlot::afterReplot);
    // This plot is never shown, so grab() has to trigger the first draw, at the current size.
    plot->resize(500, 300);
    const QImage image = plot->grab().toImage();
    QCOMPARE(replots.size(), 1);
    QVERIFY(plot->axisRect()->rect().right() > 400);
    // The axes are drawn: the image is not all background.
    QCOMPARE(image.size(), QSize(500, 300));
    // Every third pixel in both directions is sampled, 167 by 100 points for this image, and more
    // than 200 of them must differ from white.
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            drawn += image.pixelColor(x, y) != QColor(Qt::white);
    QVERIFY(drawn > 200);
}

// The live graphs can disappear in two ways: through the chart's own removeAllGraphs(), or through
// clearGraphs() on the plot, which bypasses the chart. A batch that arrives afterwards must
// neither touch the deleted graphs nor create new ones.
void TestQAFRChart::liveBatchAfterGraphsClearedIsIgnored()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    chart.startMeasuerdChart({10, -20, 0});
    chart.removeAllGraphs();
    chart.drawMeasuredChart({{20, -21, 1}});
    QCOMPARE(chart.getPlot()->graphCount(), 0);

    chart.startMeasuerdChart({10, -20, 0});
    chart.getPlot()->clearGraphs();
    chart.drawMeasuredChart({{20, -21, 1}});
    QCOMPARE(chart.getPlot()->graphCount(), 0);
}

// A compared object stays checkable during a run: its curve is added after the live graphs and
// removed again while they grow. The chart must take out that curve, with its own marker and
// colour, and leave the live graphs drawing to the end of the stop.
void TestQAFRChart::storedCurveBesideLiveCurvesLeavesThemAlone()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    chart.startMeasuerdChart({10, -20, 0});
    chart.drawMeasuredChart({{20, -21, 1}});
    const QList<double> x = logSweep(10, 1e6, 10);
    const TransformerCheckBoxName compared = box(1, 0, 1);
    chart.addChart(x, values(x, -40), compared);
    // Two live graphs and the stored one. The stored graph now sits at position 2, although its
    // record is the first one.
    QCOMPARE(plot->graphCount(), 3);
    // Looked up by its key, because the live graphs in front make record positions and graph
    // positions differ.
    QCPGraph *storedGraph = chart.graphOf(compared);
    QVERIFY(storedGraph);
    QCOMPARE(storedGraph->dataCount(), x.size());
    // Live graphs have no read-out marker, so the only tracer belongs to the stored curve.
    QCOMPARE(chart.getTracers().size(), 1);
    QCOMPARE(chart.getTracers().first()->graph(), storedGraph);

    chart.removeChart(compared);
    QCOMPARE(plot->graphCount(), 2);
    QVERIFY(!chart.graphOf(compared));
    QVERIFY(chart.getLiveAmplitudeGraph());
    QVERIFY(chart.getLivePhaseGraph());
    chart.drawMeasuredChart({{30, -22, 2}});
    // One point from the batch before and one from the batch after the removal; the start point
    // passed to startMeasuerdChart() is not counted.
    QCOMPARE(chart.getLiveAmplitudeGraph()->dataCount(), 2);
    QCOMPARE(chart.getLivePhaseGraph()->dataCount(), 2);

    // Ticked again and still shown when the run ends: only the live graphs go.
    chart.addChart(x, values(x, -40), compared);
    chart.stopMeasuredChart();
    QCOMPARE(plot->graphCount(), 1);
    QCOMPARE(chart.graphOf(compared), plot->graph(0));
    QCOMPARE(chart.getGraphRecords().size(), 1);
}

void TestQAFRChart::readoutOnClick_data()
{
    QTest::addColumn<double>("clickAt");
    QTest::addColumn<double>("expectedKey");
    QTest::addColumn<QString>("frequencyText");
    const QList<double> x = logSweep(10, 1e6, 10);
    // Ten points a decade have none at 50 kHz. The nearest one, about 50118.7 Hz, is searched for
    // in the same list the test draws, so the exact comparison later on holds.
    double nearest = x[0];
    for (double f : x)
        if (std::abs(f - 50000) < std::abs(nearest - 50000))
            nearest = f;
    QTest::newRow("50 kHz") << 50000.0 << nearest
                            << "Frequency : " + QString::number(nearest / 1000, 'g', 6) + "kHz";
    // A click left of the first point has to read the first point, 10 Hz, instead of nothing.
    QTest::newRow("left of all data") << 2.0 << 10.0 << QStringLiteral("Frequency : 10Hz");
    QTest::newRow("MHz") << 1e6 << 1e6 << QStringLiteral("Frequency : 1MHz");
}

void TestQAFRChart::readoutOnClick()
{
    QFETCH(double, clickAt);
    QFETCH(double, expectedKey);
    QFETCH(QString, frequencyText);
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    const QList<double> x = logSweep(10, 1e6, 10);
    const QList<double> amp = values(x, -20), phase = values(x, 30);
    chart.addChart(x, amp, box(0, 0, 1));
    chart.addChart(x, phase, box(0, 0, 2));
    // Wider than the data on both sides, so the clicks at 2 Hz and at 1 MHz both fall inside the
    // plot.
    chart.getPlot()->xAxis->setRange(1, 2e6);
    showPlot(chart);

    clickAtFrequency(chart, clickAt);
    // Finds the row of the expected point, whose values the legend must then quote. The exact
    // match works because both lists come from the same call with the same arguments.
    const int at = x.indexOf(expectedKey);
    QVERIFY(at >= 0);
    const QList<QCPItemTracer *> tracers = chart.getTracers();
    QCOMPARE(tracers.size(), 2);
    for (QCPItemTracer *tracer : tracers)
        QCOMPARE(tracer->position->key(), expectedKey);
    QCustomPlot *plot = chart.getPlot();
    // A read-out appends the value under the marker to the curve's name, with six significant
    // digits and the unit of its kind.
    QCOMPARE(plot->graph(0)->name(),
             box(0, 0, 1).measureName + " - " + QString::number(amp[at], 'g', 6) + "dB");
    QCOMPARE(plot->graph(1)->name(),
             box(0, 0, 2).measureName + " - " + QString::number(phase[at], 'g', 6) + "grad");
    QCOMPARE(chart.getFrequencyCurve()->name(), frequencyText);
    // The frequency line has to stand above the curves in the legend, not behind the entries that
    // were there before it.
    QCOMPARE(plot->legend->item(0), plot->legend->itemWithPlottable(chart.getFrequencyCurve()));
}

void TestQAFRChart::readoutFollowsClickAfterRemoval()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    const QList<double> x = logSweep(10, 1e6, 10);
    chart.addChart(x, values(x, -20), box(0, 0, 1));
    chart.addChart(x, values(x, -10), box(0, 1, 1));
    // Takes off the first curve, so the remaining marker moves from position 1 to 0 and must still
    // belong to its own graph.
    chart.removeChart(box(0, 0, 1));
    showPlot(chart);

    clickAtFrequency(chart, 50000);
    QCOMPARE(chart.getTracers().size(), 1);
    QCPItemTracer *tracer = chart.getTracers().first();
    QVERIFY(tracer->visible());
    // The sweep's neighbours of 50.1 kHz lie near 39.8 and 63.1 kHz, so a tolerance of 5 kHz
    // admits just the right point.
    QVERIFY(std::abs(tracer->position->key() - 50000) < 5000);
    QVERIFY(chart.getFrequencyCurve()->name().endsWith(QStringLiteral("kHz")));
}

// Sends a real context-menu event and looks for the open menu among the top-level widgets. It
// returns null when there is none. The caller must close the menu, or a later call could find the
// old one.
QMenu *TestQAFRChart::requestMenuAt(QAFRChart &chart, const QPoint &pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, chart.getPlot()->mapToGlobal(pos));
    QApplication::sendEvent(chart.getPlot(), &event);
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(widget))
            if (!menu->testAttribute(Qt::WA_WState_Hidden) || menu->isVisible())
                return menu;
    return nullptr;
}

void TestQAFRChart::legendMenuOnLegendOnly()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    const QList<double> x = logSweep(10, 1e6, 10);
    chart.addChart(x, values(x, -20), box(0, 0, 1));
    showPlot(chart);
    QCustomPlot *plot = chart.getPlot();

    // The plot has to be shown before this, because the legend has a rectangle to aim at only
    // after the layout.
    QMenu *menu = requestMenuAt(chart, plot->legend->outerRect().center());
    QVERIFY(menu);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->text());
    QCOMPARE(texts, (QStringList{"Move to top left", "Move to top center", "Move to top right",
                                 "Move to bottom right", "Move to bottom left"}));
    // The second entry, top centre; inset 0 of the axis rectangle is the legend.
    menu->actions().at(1)->trigger();
    QCOMPARE(plot->axisRect()->insetLayout()->insetAlignment(0), Qt::AlignTop | Qt::AlignHCenter);
    // The menu deletes itself some time after closing. The guarded pointer lets the test wait for
    // that before it asks for the next menu.
    QPointer<QMenu> closed(menu);
    menu->close();
    QTRY_VERIFY(!closed);

    const QRect rect = plot->axisRect()->rect();
    menu = requestMenuAt(chart, QPoint(rect.left() + 20, rect.bottom() - 20));
    QVERIFY(menu);
    // Away from the legend a menu still opens, but without actions.
    QVERIFY(menu->actions().isEmpty());
    closed = menu;
    menu->close();
    QTRY_VERIFY(!closed);
}

void TestQAFRChart::emptyAxisLabelRemovesLabel()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    QVERIFY(!plot->xAxis->label().isEmpty());

    // A double click on the tick labels must not ask for a new label; a dialog opened here would
    // block the test, as nothing is queued to close it.
    emit plot->axisDoubleClick(plot->xAxis, QCPAxis::spTickLabels, nullptr);
    QCOMPARE(plot->xAxis->label(), QStringLiteral("Частота, Гц"));

    // Queued before the double click, because the dialog runs its own event loop and the timer can
    // fire only inside it.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(), QStringLiteral("New axis label:"));
        // An empty text that is accepted means "no label" and must not be taken for a cancelled
        // dialog.
        dialog->setTextValue(QString());
        dialog->accept();
    });
    emit plot->axisDoubleClick(plot->xAxis, QCPAxis::spAxisLabel, nullptr);
    QVERIFY(plot->xAxis->label().isEmpty());
}

// Three curves of each kind with a read-out, in Russian. Set ORVIX_CHART_PNG to a file name to
// keep the picture and look at it.
void TestQAFRChart::russianTextsFromCatalog()
{
    QTranslator translator;
    // Installed before the chart is built, so that the axis labels are already made from the
    // catalogue.
    QVERIFY(translator.load(QStringLiteral(":/Orvix_ru.qm")));
    QCoreApplication::installTranslator(&translator);
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    // Five decades at 60 points each, 301 points, dense enough for the curves to look continuous
    // in a saved picture.
    const QList<double> x = logSweep(20, 2e6, 60);
    for (int row = 0; row < 3; ++row) {
        QList<double> amp, phase;
        for (double f : x) {
            const double l = std::log10(f);
            // An invented shape: a falling trend with two ripples, shifted a little for each row
            // so that the three curves can be told apart.
            amp.append(-10 - 12 * l + 8 * std::sin(3 * l + row) + 4 * std::sin(11 * l - row));
            phase.append(70 * std::cos(2.2 * l + 0.4 * row) + 10 * std::sin(9 * l));
        }
        chart.addChart(x, amp, box(0, row, 1));
        chart.addChart(x, phase, box(0, row, 2));
    }
    plot->resize(1200, 700);
    showPlot(chart);
    clickAtFrequency(chart, 50000);
    // Taken out before the first check, because a failing check leaves the test at once. The texts
    // compared below were made while it was installed.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(plot->xAxis->label(), QStringLiteral("Частота, Гц"));
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Амплитуда, дБ"));
    QCOMPARE(plot->yAxis2->label(), QStringLiteral("Фаза, град"));
    // The point nearest 50 kHz is about 50.24 kHz, so only the first digit is fixed here.
    QVERIFY(chart.getFrequencyCurve()->name().startsWith(QStringLiteral("Частота : 5")));
    QVERIFY(chart.getFrequencyCurve()->name().endsWith(QStringLiteral("кГц")));
    QVERIFY(plot->graph(0)->name().endsWith(QStringLiteral("дБ")));
    QVERIFY(plot->graph(1)->name().endsWith(QStringLiteral("град")));
    const QString png = qEnvironmentVariable("ORVIX_CHART_PNG");
    if (!png.isEmpty())
        QVERIFY(plot->grab().save(png));

    // Nobody has moved the legend, so this is its starting corner; the pixel checks after it
    // confirm that the layout really puts it there.
    QCOMPARE(plot->axisRect()->insetLayout()->insetAlignment(0), Qt::AlignRight | Qt::AlignBottom);
    const QRect legend = plot->legend->outerRect();
    const QRect rect = plot->axisRect()->rect();
    QVERIFY(rect.contains(legend));
    QVERIFY(rect.right() - legend.right() < 20 && rect.bottom() - legend.bottom() < 20);
}

// Qt Test fails a test when a message announced with ignoreMessage() does not come, so these calls
// assert the debug lines. Each has to stand before the call that prints the line.
void TestQAFRChart::debugLinesWhenDebugIsOn()
{
    QAFRChart chart(true);
    const PlotOwner plotOwner(chart);
    QTest::ignoreMessage(QtDebugMsg, "Current graph - 0");
    QTest::ignoreMessage(QtDebugMsg, "1 1");
    chart.addChart({100, 1000}, {-20, -30}, box(0, 0, 1));
    QTest::ignoreMessage(QtDebugMsg, "0");
    QTest::ignoreMessage(QtDebugMsg, "0 0");
    chart.removeChart(box(0, 0, 1));
    // No curve belongs to row 3, so the position printed is -1 and nothing is removed.
    QTest::ignoreMessage(QtDebugMsg, "-1");
    QTest::ignoreMessage(QtDebugMsg, "0 0");
    chart.removeChart(box(0, 3, 1));

    chart.startMeasuerdChart({100, -20, 10});
    // Frequency, amplitude and phase joined by hyphens; the double one is the separator followed
    // by the minus sign of -20.25.
    QTest::ignoreMessage(QtDebugMsg, "150.5--20.25-10");
    chart.drawMeasuredChart({{150.5, -20.25, 10}});
}

// The difference of a comparison is drawn beside the stored curves: it must not take a palette
// colour, count toward the three curves of a kind, shift the graph positions the removals rely
// on, or vanish when the stored curves are cleared.
void TestQAFRChart::differenceCurveLeavesStoredCurvesAlone()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    FakeObject object(chart, 0);
    QCustomPlot *plot = chart.getPlot();
    // Counted beforehand, because the difference brings a left axis of its own that has to go
    // again with it.
    const int axesBefore = plot->axisRect()->axisCount(QCPAxis::atLeft);
    object.check(0, 1);
    object.check(1, 1);

    const QVector<double> f = {100.0, 1000.0, 10000.0, 100000.0};
    chart.setDifferenceCurve(f, {0.5, -3.0, 12.0, 0.0}, QStringLiteral("diff"));
    QCPCurve *curve = chart.getDifferenceCurve();
    QVERIFY(curve);
    QCOMPARE(curve->data()->size(), 4);
    // The difference gets its own value axis but shares the frequency axis, so it moves with the
    // curves when the view is dragged.
    QCOMPARE(curve->valueAxis(), chart.getDifferenceAxis());
    QCOMPARE(curve->keyAxis(), plot->xAxis);
    QCOMPARE(plot->axisRect()->axisCount(QCPAxis::atLeft), axesBefore + 1);
    // The values reach from -3 to 12, yet -12 has to be in view as well: the range extends as far
    // below zero as above it.
    QVERIFY(chart.getDifferenceAxis()->range().contains(12.0));
    QVERIFY(chart.getDifferenceAxis()->range().contains(-12.0));
    QCOMPARE(curve->pen().color(), QAFRChart::differenceColor());
    // The difference is a QCPCurve and not a graph, so it never enters graphCount() or shifts a
    // graph position.
    QCOMPARE(plot->graphCount(), 2);

    // The third and fourth stored curves behave as without the difference.
    object.check(2, 1);
    object.check(3, 1);
    // Three stored curves remain after the fourth was added; had the difference been counted as
    // one of them, a curve would have been dropped a step earlier.
    QCOMPARE(plot->graphCount(), 3);
    QCOMPARE(object.uncheckRequests, (QList<QPair<int, int>>{{0, 1}}));
    QCOMPARE(graphPens(plot), (QList<QColor>{green, darkGray, darkBlue}));
    QCOMPARE(tracerPens(chart), graphPens(plot));
    object.uncheck(2, 1);
    QCOMPARE(recordKeys(chart), (QList<QPair<int, int>>{{0, 1}, {0, 3}}));
    QCOMPARE(graphPens(plot), (QList<QColor>{green, darkBlue}));

    // Set again, it replaces the old one; cleared stored curves leave it.
    chart.setDifferenceCurve(f, {1.0, 1.0, 1.0, 1.0}, QStringLiteral("diff"));
    QCOMPARE(plot->axisRect()->axisCount(QCPAxis::atLeft), axesBefore + 1);
    // The two plottables beyond the graphs are the read-out's frequency entry and one difference
    // curve; a second difference left behind would make it three.
    QCOMPARE(plot->plottableCount(), plot->graphCount() + 2);
    // Cleared both through the chart and directly on the plot: neither way may take the difference
    // along.
    chart.removeAllGraphs();
    plot->clearGraphs();
    QVERIFY(chart.getDifferenceCurve());

    chart.removeDifferenceCurve();
    QVERIFY(!chart.getDifferenceCurve());
    QVERIFY(!chart.getDifferenceAxis());
    QCOMPARE(plot->axisRect()->axisCount(QCPAxis::atLeft), axesBefore);
    QCOMPARE(plot->plottableCount(), 1); // the read-out's frequency entry
    QCOMPARE(plot->itemCount(), 0);
    // There is no difference left at this point, so the second call has to do nothing.
    chart.removeDifferenceCurve();
}

// One event that carries the given number of wheel notches, 120 units each. A positive count zooms
// in around the given position.
void TestQAFRChart::wheelAt(QAFRChart &chart, const QPoint &pos, int steps)
{
    QCustomPlot *plot = chart.getPlot();
    QWheelEvent event(pos, plot->mapToGlobal(pos), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot, &event);
}

// A frequency read off the top axis must be the one read off the bottom axis, whatever moved
// them: the curves' extents, a drag, a wheel zoom deep enough to switch the ticker.
void TestQAFRChart::topFrequencyAxisFollowsBottom()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    const QList<double> x = logSweep(20, 2e6, 20);
    chart.addChart(x, values(x, -20), box(0, 0, 1));
    showPlot(chart);
    const auto sameRange = [plot] {
        return qFuzzyCompare(plot->xAxis->range().lower, plot->xAxis2->range().lower) &&
               qFuzzyCompare(plot->xAxis->range().upper, plot->xAxis2->range().upper);
    };
    // The data's extent, undisturbed by showing the plot; the drag and zoom checks below start
    // from here.
    QCOMPARE(plot->xAxis->range().lower, 20.0);
    QVERIFY(sameRange());

    const QRect rect = plot->axisRect()->rect();
    const QPoint from = rect.center();
    QTest::mousePress(plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(plot, from + QPoint(150, 40));
    QTest::mouseRelease(plot, Qt::LeftButton, {}, from + QPoint(150, 40));
    // Dragging to the right brings lower frequencies into view. On this logarithmic axis, 150
    // pixels are enough to bring the lower end below half of what it was.
    QVERIFY(plot->xAxis->range().lower < 20.0 / 2);
    QVERIFY(sameRange());

    const QCPRange before = plot->xAxis->range();
    wheelAt(chart, from, 3);
    QVERIFY(plot->xAxis->range().size() < before.size());
    QVERIFY(sameRange());

    // Zooms until the span is narrow enough for plain ticks. The bound of 40 ends the loop if that
    // never happens, and the check after it then fails.
    for (int i = 0; i < 40 && !chart.isLinearTickerActive(); ++i)
        wheelAt(chart, from, 3);
    QVERIFY(chart.isLinearTickerActive());
    QVERIFY(sameRange());
    // Both axes have to hold the same ticker object; two of a kind could choose different ticks.
    QCOMPARE(plot->xAxis2->ticker(), plot->xAxis->ticker());
    QCOMPARE(plot->xAxis2->numberFormat(), QStringLiteral("f"));
}

void TestQAFRChart::renamedCurveKeepsItsName()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    const QList<double> x = logSweep(10, 1e6, 10);
    chart.addChart(x, values(x, -20), box(0, 0, 1));
    chart.addChart(x, values(x, -10), box(0, 1, 1));
    showPlot(chart);

    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->setTextValue(QStringLiteral("после ремонта"));
        dialog->accept();
    });
    // The signal is emitted directly with the legend entry of the second graph, so the test does
    // not depend on where that entry lies on screen.
    emit plot->legendDoubleClick(plot->legend, plot->legend->itemWithPlottable(plot->graph(1)),
                                 nullptr);
    QCOMPARE(plot->graph(1)->name(), QStringLiteral("после ремонта"));

    // Two read-outs in a row: the second must replace the first one's value behind the new name,
    // not fall back to the original name.
    for (double f : {50000.0, 300.0}) {
        clickAtFrequency(chart, f);
        QVERIFY2(plot->graph(1)->name().startsWith(QStringLiteral("после ремонта - ")),
                 qPrintable(plot->graph(1)->name()));
        QVERIFY(plot->graph(0)->name().startsWith(box(0, 0, 1).measureName + " - "));
    }

    // Off the chart and on again, the curve has its own name back.
    chart.removeChart(box(0, 1, 1));
    chart.addChart(x, values(x, -10), box(0, 1, 1));
    clickAtFrequency(chart, 50000.0);
    QVERIFY(plot->graph(1)->name().startsWith(box(0, 1, 1).measureName + " - "));
}

void TestQAFRChart::onlyALeftClickMovesReadout()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    const QList<double> x = logSweep(10, 1e6, 10);
    chart.addChart(x, values(x, -20), box(0, 0, 1));
    showPlot(chart);
    // A first read-out near 50 kHz gives the state that the other mouse actions must leave alone.
    clickAtFrequency(chart, 50000);
    const double readAt = chart.getTracers().first()->graphKey();
    const QString legend = plot->graph(0)->name();
    const QString frequency = chart.getFrequencyCurve()->name();
    // Marker position, curve text and frequency line together; a read-out that changed just one of
    // them would be noticed.
    const auto unchanged = [&] {
        return chart.getTracers().first()->graphKey() == readAt &&
               plot->graph(0)->name() == legend && chart.getFrequencyCurve()->name() == frequency;
    };

    const QRect rect = plot->axisRect()->rect();
    // 100 Hz lies far from the first read-out, so a read-out taken here by mistake could not look
    // unchanged.
    const QPoint at(int(plot->xAxis->coordToPixel(100)), rect.center().y());
    QTest::mouseClick(plot, Qt::RightButton, {}, at);
    QVERIFY(unchanged());
    QTest::mouseClick(plot, Qt::MiddleButton, {}, at);
    QVERIFY(unchanged());

    QTest::mousePress(plot, Qt::LeftButton, {}, at);
    // A press alone decides nothing, since it may be the start of a drag; the read-out waits for
    // the release.
    QVERIFY(unchanged());
    // Sixty pixels make this a drag, and its release must not read anything out.
    QTest::mouseMove(plot, at + QPoint(60, 0));
    QTest::mouseRelease(plot, Qt::LeftButton, {}, at + QPoint(60, 0));
    QVERIFY(unchanged());

    // A press that moves no farther than a shaking hand still reads out.
    QTest::mousePress(plot, Qt::LeftButton, {}, at);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, at + QPoint(2, 1));
    QVERIFY(!unchanged());
}

// With room for six, six curves of a kind are shown in six different colours (the documented
// three first), the seventh takes the oldest off and its colour over, and lowering the setting
// takes the oldest off until the new limit holds.
void TestQAFRChart::moreCurvesPerKindBySetting()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    FakeObject mainObject(chart, 0);
    FakeObject compared(chart, 1);
    chart.setCurvesPerKind(6);
    QCOMPARE(chart.getCurvesPerKind(), 6);
    // Main and compared rows alternate, so the order on the chart is row 0 of both objects, then
    // row 1 of both, then row 2 of both. The line styles and the removals below rely on it.
    for (int row = 0; row < 3; ++row) {
        mainObject.check(row, 1);
        compared.check(row, 1);
    }
    QCustomPlot *plot = chart.getPlot();
    QCOMPARE(plot->graphCount(), 6);
    QVERIFY(mainObject.uncheckRequests.isEmpty() && compared.uncheckRequests.isEmpty());
    const QList<QColor> pens = graphPens(plot);
    QCOMPARE(pens.mid(0, 3), (QList<QColor>{darkBlue, green, darkGray}));
    // A set drops duplicates, so six entries mean six different colours.
    QCOMPARE(QSet<QRgb>({pens[0].rgb(), pens[1].rgb(), pens[2].rgb(), pens[3].rgb(), pens[4].rgb(),
                         pens[5].rgb()})
                 .size(),
             6);
    QCOMPARE(pens.mid(3), chart.extraAmplitudeColors().mid(0, 3));
    // The odd positions hold the compared object's curves, which are dashed; the main object's are
    // solid.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(plot->graph(i)->pen().style(), i % 2 ? Qt::DashLine : Qt::SolidLine);
    QCOMPARE(tracerPens(chart), pens);

    mainObject.check(3, 1);
    QCOMPARE(mainObject.uncheckRequests, (QList<QPair<int, int>>{{0, 1}}));
    QCOMPARE(plot->graphCount(), 6);
    QCOMPARE(mainObject.colors.value({3, 1}), darkBlue);
    // The oldest pen has gone from the front, the other five have moved up unchanged, and the new
    // curve closes the list in the freed dark blue.
    QCOMPARE(graphPens(plot), pens.mid(1) + QList<QColor>{darkBlue});

    // Back to three: the three oldest go, each through its own object.
    chart.setCurvesPerKind(2);
    QCOMPARE(chart.getCurvesPerKind(), 3);
    QCOMPARE(recordKeys(chart), (QList<QPair<int, int>>{{0, 2}, {1, 2}, {0, 3}}));
    QCOMPARE(compared.uncheckRequests, (QList<QPair<int, int>>{{0, 1}, {1, 1}}));
    QCOMPARE(chart.getAmpColors().size(), 3);
    QCOMPARE(tracerPens(chart), graphPens(plot));
    // Too large a number is held at 12, and the palettes grow with it so that every curve can have
    // a colour of its own.
    chart.setCurvesPerKind(99);
    QCOMPARE(chart.getCurvesPerKind(), 12);
    QCOMPARE(chart.getPhaseColors().size(), 12);
}

// Amplitude and phase of one measurement, and equal names in both objects, must read apart;
// the empty read-out line waits for a read-out.
void TestQAFRChart::legendTellsCurvesApart()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    const QList<double> x = logSweep(10, 1e6, 10);
    // One name for all four curves, so anything that tells them apart in the legend must have been
    // added by the chart.
    TransformerCheckBoxName same = box(0, 0, 1);
    same.measureName = QStringLiteral("A-a-T-1--21.12.2026-12:34");
    for (int object : {0, 1}) {
        for (int kind : {1, 2}) {
            TransformerCheckBoxName name = same;
            name.transformerIndex = object;
            name.ampOrPhase = kind;
            chart.addChart(x, values(x, kind == 1 ? -20 : 30), name);
        }
    }
    QCOMPARE(chart.getFrequencyCurve()->name(), QString());
    QVERIFY(!chart.isFrequencyReadoutShown());
    // Four curves and no frequency line: the read-out has no legend entry until something has been
    // read.
    QCOMPARE(plot->legend->itemCount(), 4);
    chart.setComparedObjectLabel(QStringLiteral("T-1 2019"));
    QStringList texts;
    for (int i = 0; i < plot->graphCount(); ++i)
        texts << plot->graph(i)->name();
    QCOMPARE(texts, (QStringList{same.measureName + " (AFR)", same.measureName + " (PFR)",
                                 same.measureName + " [T-1 2019] (AFR)",
                                 same.measureName + " [T-1 2019] (PFR)"}));
    // Without a label the chart falls back to a general wording in the brackets, and curves
    // already drawn have to be renamed.
    chart.setComparedObjectLabel(QString());
    QCOMPARE(plot->graph(3)->name(), same.measureName + " [compared object] (PFR)");

    showPlot(chart);
    clickAtFrequency(chart, 50000);
    QVERIFY(chart.isFrequencyReadoutShown());
    QCOMPARE(plot->legend->itemCount(), 5);
    QCOMPARE(plot->legend->item(0), plot->legend->itemWithPlottable(chart.getFrequencyCurve()));
    // During a read-out the value takes the place of the "(AFR)" or "(PFR)" ending, as its unit
    // already tells the kind.
    QVERIFY(plot->graph(2)->name().startsWith(same.measureName + " [compared object] - "));

    // A new sweep starts: the read-out goes, the curves' own texts come back.
    chart.startMeasuerdChart({20, -20, 10});
    QVERIFY(!chart.isFrequencyReadoutShown());
    QCOMPARE(plot->graph(0)->name(), same.measureName + " (AFR)");
}

void TestQAFRChart::showAllRestoresExtents()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    const QList<double> x = logSweep(20, 2e6, 20);
    chart.addChart(x, values(x, -20), box(0, 0, 1));
    chart.addChart(x, values(x, 30), box(0, 0, 2));
    // Narrower in frequency and 40 dB lower, so the restored amplitude range has to come from both
    // amplitude curves and the frequency range from the wider one.
    chart.addChart(logSweep(100, 1e5, 20), values(logSweep(100, 1e5, 20), -60), box(0, 1, 1));
    showPlot(chart);
    const QCPRange frequency = plot->xAxis->range(), amplitude = plot->yAxis->range(),
                   phase = plot->yAxis2->range();
    QCOMPARE(frequency.lower, 20.0);

    const QPoint centre = plot->axisRect()->rect().center();
    wheelAt(chart, centre, 4);
    QTest::mousePress(plot, Qt::LeftButton, {}, centre);
    QTest::mouseMove(plot, centre + QPoint(120, -50));
    QTest::mouseRelease(plot, Qt::LeftButton, {}, centre + QPoint(120, -50));
    // Makes sure that the zoom and the drag did change the view; otherwise the comparisons after
    // showAll() would pass without it doing anything.
    QVERIFY(plot->xAxis->range().lower != frequency.lower);

    chart.showAll();
    QCOMPARE(plot->xAxis->range(), frequency);
    QCOMPARE(plot->xAxis2->range(), frequency);
    QCOMPARE(plot->yAxis->range(), amplitude);
    QCOMPARE(plot->yAxis2->range(), phase);

    // The same from a double click on the free part of the plot, not from one on the legend.
    wheelAt(chart, centre, 4);
    const QCPRange zoomed = plot->xAxis->range();
    // On a legend entry the double click renames the curve instead; the rename is cancelled.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->reject();
    });
    QTest::mouseDClick(plot, Qt::LeftButton, {}, plot->legend->outerRect().center());
    QCOMPARE(plot->xAxis->range(), zoomed);
    // A hundred pixels above the centre lies clear of the legend in the bottom right corner, so
    // this double click restores the extents.
    QTest::mouseDClick(plot, Qt::LeftButton, {}, centre + QPoint(0, -100));
    QCOMPARE(plot->xAxis->range(), frequency);
}

// A baseline of the compared object stays while a new sweep is measured; the live curves are
// drawn over it, get every point, and go alone at the end.
void TestQAFRChart::comparedCurvesStayUnderLiveCurves()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    const QList<double> x = logSweep(20, 2e6, 20);
    chart.addChart(x, values(x, -20), box(1, 0, 1));
    chart.addChart(x, values(x, 30), box(1, 0, 2));
    // Kept as a pointer, so that the later checks can tell that the same graph survived and was
    // not built anew.
    QCPGraph *baseline = chart.graphOf(box(1, 0, 1));

    chart.startMeasuerdChart({20, -20, 10});
    int sent = 0;
    for (int batch = 0; batch < 5; ++batch) {
        QList<QAChDataSet> points;
        // The counter runs on across the batches, so frequencies keep rising from 20 Hz and no
        // point comes twice: five batches of seven make 35.
        for (int i = 0; i < 7; ++i, ++sent)
            points.append({20.0 * std::pow(1.1, sent), -20.0 - sent, 10.0 + sent});
        chart.drawMeasuredChart(points);
    }
    QCOMPARE(chart.getLiveAmplitudeGraph()->data()->size(), sent);
    QCOMPARE(chart.getLivePhaseGraph()->data()->size(), sent);
    QCOMPARE(chart.graphOf(box(1, 0, 1)), baseline);
    QCOMPARE(baseline->data()->size(), int(x.size()));
    // A higher layer index is drawn later, which puts the live curve on top of the baseline.
    QVERIFY(chart.getLiveAmplitudeGraph()->layer()->index() > baseline->layer()->index());

    chart.stopMeasuredChart();
    QCOMPARE(plot->graphCount(), 2);
    QCOMPARE(chart.graphOf(box(1, 0, 1)), baseline);
}

// The axis fills its label vector while drawing, so call this only after a replot.
QStringList TestQAFRChart::tickLabels(QCPAxis *axis)
{
    return QList<QString>(axis->tickVectorLabels().cbegin(), axis->tickVectorLabels().cend());
}

void TestQAFRChart::frequencyTickLabelsInUnits_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<bool>("live");
    QTest::addColumn<QStringList>("expected");
    // The lists name labels that must be present, not all that are. The row for a run gives no
    // range, because there the data sets it.
    QTest::newRow("whole sweep, decades")
        << 10.0 << 1e6 << false << QStringList{"100 Гц", "1 кГц", "10 кГц", "1 МГц"};
    QTest::newRow("narrow span, plain ticks")
        << 1000.0 << 1800.0 << false << QStringList{"1,2 кГц", "1,6 кГц"};
    QTest::newRow("low frequencies") << 20.0 << 400.0 << false << QStringList{"100 Гц"};
    QTest::newRow("during a run, first points")
        << 0.0 << 0.0 << true << QStringList{"22 Гц", "24 Гц"};
}

// Powers of ten mean nothing to most users of the program: every tick says its frequency in
// hertz, kilohertz or megahertz, also on the narrow span a run starts with.
void TestQAFRChart::frequencyTickLabelsInUnits()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(bool, live);
    QFETCH(QStringList, expected);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/Orvix_ru.qm")));
    QCoreApplication::installTranslator(&translator);
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    showPlot(chart);
    if (live) {
        chart.startMeasuerdChart({20, -30, 10});
        // The run has reached 25 Hz from 20 Hz, a span of 5 Hz with no power of ten inside, so
        // logarithmic ticks alone would leave the axis without a label.
        chart.drawMeasuredChart({{20, -30, 10}, {25, -29, 12}});
    } else {
        plot->xAxis->setRange(lower, upper);
    }
    plot->replot();
    const QStringList labels = tickLabels(plot->xAxis);
    QCoreApplication::removeTranslator(&translator);
    for (const QString &label : expected)
        QVERIFY2(labels.contains(label), qPrintable(labels.join(QLatin1String(", "))));
    // Neither an exponent nor a multiplication dot may be left from the number format of the axis.
    for (const QString &label : labels)
        QVERIFY2(!label.contains(QLatin1Char('e'), Qt::CaseInsensitive) &&
                     !label.contains(QChar(0x00b7)),
                 qPrintable(label));
    QCOMPARE(tickLabels(plot->xAxis2), labels);

    // The catalogue is out by now, so the units are English. 999999.9 has to round up into the
    // next unit and not read as 1000 kHz.
    QCOMPARE(FrequencyTicker::label(999999.9), QStringLiteral("1 MHz"));
    // The decimal sign is a comma even without the Russian catalogue.
    QCOMPARE(FrequencyTicker::label(12500, 3), QStringLiteral("12,5 kHz"));
}

namespace {

constexpr double pi = 3.14159265358979323846;

// The instrument's amplitude and phase for an object of R + jwL + 1/(jwC) against 50 ohm.
struct SeriesCircuit
{
    // These values resonate near 7.34 kHz, where the reactances cancel and the impedance falls to
    // the bare 200 ohm.
    double r = 200.0, l = 10e-3, c = 47e-9;
    std::complex<double> z(double f) const
    {
        const double w = 2 * pi * f;
        // The inductive part grows with frequency and the capacitive part shrinks, so the phase of
        // the impedance changes sign at the resonance.
        return {r, w * l - 1.0 / (w * c)};
    }
    void curves(const QList<double> &x, QList<double> &amp, QList<double> &phase) const
    {
        for (double f : x) {
            // The object and 50 ohm form a divider. At the resonance this gives 50 / 250 = 0.2,
            // about -13.98 dB at 0 degrees; the chart has to undo this to get back to the
            // impedance.
            const std::complex<double> h = 50.0 / (z(f) + 50.0);
            amp.append(20 * std::log10(std::abs(h)));
            phase.append(std::arg(h) * 180 / pi);
        }
    }
};

} // namespace

void TestQAFRChart::impedanceAndAdmittanceViews()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    const SeriesCircuit circuit;
    const QList<double> x = logSweep(20, 2e6, 20);
    QList<double> amp, phase;
    circuit.curves(x, amp, phase);
    chart.addChart(x, amp, box(0, 0, 1));
    chart.addChart(x, phase, box(0, 0, 2));
    // Both pointers are used throughout the test: changing the view has to replace the data inside
    // the graphs, not the graphs.
    QCPGraph *magnitude = chart.graphOf(box(0, 0, 1));
    QCPGraph *angle = chart.graphOf(box(0, 0, 2));
    QSignalSpy changes(&chart, &QAFRChart::quantityChanged);

    // Switched through the menu action, so the test covers the action, the state and the signal
    // together.
    chart.quantityActions().at(1)->trigger();
    QCOMPARE(chart.getQuantity(), QAFRChart::Quantity::Impedance);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(plot->yAxis->scaleType(), QCPAxis::stLogarithmic);
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Impedance |Z|, Ohm"));
    QCOMPARE(magnitude->dataCount(), x.size());
    double largestError = 0.0;
    for (int i = 0; i < x.size(); ++i) {
        const std::complex<double> z = circuit.z(x[i]);
        // A relative error, because the impedance runs from 200 ohm to more than 100 kilohm and
        // one absolute limit could not suit both ends.
        largestError = std::max(
            largestError, std::abs(magnitude->data()->at(i)->value - std::abs(z)) / std::abs(z));
        QVERIFY(std::abs(angle->data()->at(i)->value - std::arg(z) * 180 / pi) < 0.05);
    }
    QVERIFY2(largestError < 1e-3, qPrintable(QString::number(largestError)));
    // The axis takes in every value: the series resonance's 200 ohm up to the reactances.
    QVERIFY(plot->yAxis->range().lower > 0 && plot->yAxis->range().lower < 200.0);

    chart.setQuantity(QAFRChart::Quantity::Admittance);
    const std::complex<double> z1k = circuit.z(1000.0);
    // Admittance is the reciprocal of impedance, so the product of the two magnitudes is 1 and
    // their angles add up to 0.
    QVERIFY(std::abs(QAFRChart::valueAt(magnitude, 1000.0) * std::abs(z1k) - 1.0) < 1e-3);
    QVERIFY(std::abs(QAFRChart::valueAt(angle, 1000.0) + std::arg(z1k) * 180 / pi) < 0.05);

    // Another measuring resistance reads another object from the same curves.
    chart.setMeasuringResistance(100.0);
    // The curves were made with 50 ohm. Read with 100 they give twice the impedance and half the
    // admittance, so the product drops to about 0.5.
    QVERIFY(std::abs(QAFRChart::valueAt(magnitude, 1000.0) * std::abs(z1k) - 1.0) > 0.01);

    // Back in the first view the graph must show the decibels it was given, on a linear axis
    // again.
    chart.setQuantity(QAFRChart::Quantity::Amplitude);
    QCOMPARE(plot->yAxis->scaleType(), QCPAxis::stLinear);
    QCOMPARE(plot->yAxis->label(), QStringLiteral("Амплитуда, dB"));
    for (int i = 0; i < x.size(); ++i)
        QCOMPARE(magnitude->data()->at(i)->value, amp[i]);
    QVERIFY(chart.quantityActions().at(0)->isChecked());
}

// With only the amplitude box ticked the phase comes from the measurement itself.
void TestQAFRChart::impedanceOfAHalfShownMeasurement()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    const SeriesCircuit circuit;
    const QList<double> x = logSweep(100, 1e5, 10);
    QList<double> amp, phase;
    circuit.curves(x, amp, phase);
    chart.addChart(x, amp, box(0, 3, 1));
    chart.setQuantity(QAFRChart::Quantity::Impedance);
    // Impedance needs amplitude and phase together. The phase is not drawn and no source is set,
    // so the graph stays empty instead of showing a wrong value.
    QCOMPARE(chart.graphOf(box(0, 3, 1))->dataCount(), 0);

    int asked = 0;
    // The source is asked by transformer and measure index and returns an empty list for a
    // measurement it does not know.
    chart.setPointSource([&](int transformer, int measure) {
        ++asked;
        QList<QAChDataSet> points;
        if (transformer == 0 && measure == 3)
            for (int i = 0; i < x.size(); ++i)
                points.append({x[i], amp[i], phase[i]});
        return points;
    });
    // The view is already impedance; setting it again must still recalculate, now that the missing
    // phase can be fetched.
    chart.setQuantity(QAFRChart::Quantity::Impedance);
    QVERIFY(asked > 0);
    const double z = QAFRChart::valueAt(chart.graphOf(box(0, 3, 1)), 1000.0);
    QVERIFY(std::abs(z - std::abs(circuit.z(1000.0))) / z < 1e-3);
    // Curves drawn while the view is on show it at once.
    chart.addChart(x, amp, box(1, 3, 1));
    // The source has nothing for transformer 1, and this curve's phase is not on the chart either,
    // so it has no points.
    QCOMPARE(chart.graphOf(box(1, 3, 1))->dataCount(), 0);
    chart.addChart(x, phase, box(1, 3, 2));
    chart.removeChart(box(1, 3, 1));
    // Now the phase curve is on the chart, so the amplitude curve added again is converted at
    // once, without the help of the source.
    chart.addChart(x, amp, box(1, 3, 1));
    QVERIFY(std::abs(QAFRChart::valueAt(chart.graphOf(box(1, 3, 1)), 1000.0) - z) / z < 1e-3);
}

// Two measurements with known curves: X flat at -20 dB and 10 degrees, Y rising 2 dB and 15
// degrees a decade from -20 dB and 10 degrees at 1 Hz.
void TestQAFRChart::cursorsReadTwoKnownCurves()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    showPlot(chart);
    // Seven points a decade put neither 1500 Hz nor 123456 Hz on a sweep point, so the cursors
    // have to interpolate.
    const QList<double> x = logSweep(10, 1e6, 7);
    QList<double> flatAmp, flatPhase, risingAmp, risingPhase;
    for (double f : x) {
        flatAmp.append(-20);
        flatPhase.append(10);
        risingAmp.append(-20 + 2 * std::log10(f));
        risingPhase.append(10 + 15 * std::log10(f));
    }
    chart.addChart(x, flatAmp, box(0, 0, 1));
    chart.addChart(x, flatPhase, box(0, 0, 2));
    chart.addChart(x, risingAmp, box(1, 0, 1));
    chart.addChart(x, risingPhase, box(1, 0, 2));

    chart.cursorsAction()->setChecked(true);
    QVERIFY(chart.areCursorsShown());
    // Between the sweep's points, where only interpolation over log frequency is exact.
    chart.setCursorFrequency(0, 1500.0);
    chart.setCursorFrequency(1, 123456.0);
    // One value entry for each curve, in the order the curves were added, with two numbers in
    // each, one per cursor.
    const QAFRChart::CursorReadout r = chart.cursorReadout();
    QCOMPARE(r.values.size(), 4);
    const double l0 = std::log10(1500.0), l1 = std::log10(123456.0);
    const QList<QPair<double, double>> expected = {
        {-20, -20}, {10, 10}, {-20 + 2 * l0, -20 + 2 * l1}, {10 + 15 * l0, 10 + 15 * l1}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(r.values[i].valid[0] && r.values[i].valid[1]);
        QVERIFY(std::abs(r.values[i].value[0] - expected[i].first) < 1e-9);
        QVERIFY(std::abs(r.values[i].value[1] - expected[i].second) < 1e-9);
    }
    // Two measurements with both kinds shown are enough for a default pair, and the differences
    // are the second measurement minus the first.
    QVERIFY(r.hasPair);
    for (int c = 0; c < 2; ++c) {
        const double l = c ? l1 : l0;
        QVERIFY(std::abs(r.decibels[c] - 2 * l) < 1e-9);
        // The decibel difference as an amplitude ratio: 6.3522 dB is a factor of 2.0778, which is
        // 107.78 percent more.
        QVERIFY(std::abs(r.percent[c] - (std::pow(10, 2 * l / 20) - 1) * 100) < 1e-9);
        QVERIFY(std::abs(r.degrees[c] - 15 * l) < 1e-9);
    }
    const QString text = chart.cursorReadoutText();
    QVERIFY2(text.contains(QLatin1String("1,5 kHz")) && text.contains(QLatin1String("123,46 kHz")),
             qPrintable(text));
    // At 1500 Hz the logarithm is 3.17609; twice that is the 6.3522 dB expected here, and fifteen
    // times that the 47.641 degrees.
    QVERIFY2(text.contains(QStringLiteral("6,3522 dB (107,78 %), 47,641°")), qPrintable(text));

    // The pair chosen the other way round reads the opposite differences.
    chart.setCursorPair({1, 0}, {0, 0});
    QVERIFY(std::abs(chart.cursorReadout().decibels[0] + 2 * l0) < 1e-9);
    // Outside a curve's data there is nothing to read.
    chart.setCursorFrequency(1, 5e6);
    QVERIFY(!chart.cursorReadout().values[0].valid[1]);
    QVERIFY(std::isnan(chart.cursorReadout().decibels[1]));
    // The read-out of a click stays beside the cursors.
    clickAtFrequency(chart, 50000);
    QVERIFY(chart.isFrequencyReadoutShown());
}

void TestQAFRChart::draggingACursorMovesItNotTheReadout()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    const QList<double> x = logSweep(10, 1e6, 10);
    chart.addChart(x, values(x, -20), box(0, 0, 1));
    showPlot(chart);
    chart.setCursorsShown(true);
    chart.setCursorFrequency(0, 1000.0);
    const QRect rect = plot->axisRect()->rect();
    const QCPRange before = plot->xAxis->range();
    const int y = rect.top() + rect.height() / 2;
    // Two pixels beside the line on purpose: the cursor has to be caught by a press close to it,
    // not just by an exact hit.
    const QPoint from(int(std::round(plot->xAxis->coordToPixel(1000.0))) + 2, y);
    const QPoint to(int(std::round(plot->xAxis->coordToPixel(20000.0))), y);
    QTest::mousePress(plot, Qt::LeftButton, {}, from);
    // Built by hand so that the event carries the left button as held down, which marks it as part
    // of a drag.
    QMouseEvent move(QEvent::MouseMove, to, plot->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &move);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
    // Compared in decades, because a pixel covers a fixed ratio and not a fixed number of hertz;
    // 0.01 of a decade leaves room for rounding to whole pixels.
    QVERIFY2(std::abs(std::log10(chart.getCursorFrequency(0) / 20000.0)) < 0.01,
             qPrintable(QString::number(chart.getCursorFrequency(0))));
    // The press went to the cursor, so neither the dragging of the plot nor the read-out on
    // release may have acted on it.
    QCOMPARE(plot->xAxis->range(), before);
    QVERIFY(!chart.isFrequencyReadoutShown());
    // Away from the cursors a press drags the plot as before.
    QTest::mousePress(plot, Qt::LeftButton, {}, QPoint(rect.left() + 20, y));
    // Catching a cursor must not leave the dragging of the axes switched off for the next press.
    QCOMPARE(plot->axisRect()->rangeDrag(), Qt::Horizontal | Qt::Vertical);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(rect.left() + 20, y));
}

void TestQAFRChart::frequencyRegionsShaded()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    showPlot(chart);
    // Collected afresh on each call, because a change of scheme replaces the rectangles and
    // pointers from an earlier call must not be used.
    const auto rects = [plot] {
        QList<QCPItemRect *> found;
        for (int i = 0; i < plot->itemCount(); ++i)
            if (auto *rect = qobject_cast<QCPItemRect *>(plot->item(i)))
                found.append(rect);
        return found;
    };
    QSignalSpy changes(&chart, &QAFRChart::regionSchemeChanged);
    chart.regionActions().at(1)->trigger();
    QCOMPARE(chart.getRegionScheme(), QAFRChart::RegionScheme::Iec);
    QCOMPARE(changes.count(), 1);
    QList<QCPItemRect *> iec = rects();
    QCOMPARE(iec.size(), 4);
    // The second region runs from 2 to 20 kHz; the rectangle's corners hold frequencies and not
    // pixels, so it follows the axis.
    QCOMPARE(iec[1]->topLeft->coords().x(), 2e3);
    QCOMPARE(iec[1]->bottomRight->coords().x(), 20e3);
    // Under the grid and the curves.
    for (QCPItemRect *rect : iec)
        QCOMPARE(rect->layer()->name(), QStringLiteral("background"));

    chart.setRegionScheme(QAFRChart::RegionScheme::DlT911);
    // Three rectangles, not seven: those of the former scheme have to go when a new one is chosen.
    QCOMPARE(rects().size(), 3);
    QCOMPARE(rects()[2]->topLeft->coords().x(), 600e3);
    // A scheme turned into its key and back has to come out the same.
    QCOMPARE(
        QAFRChart::regionSchemeFromKey(QAFRChart::regionSchemeKey(QAFRChart::RegionScheme::DlT911)),
        QAFRChart::RegionScheme::DlT911);
    // A name whose region is out of view is not drawn.
    plot->xAxis->setRange(20, 500);
    int shownLabels = 0;
    for (int i = 0; i < plot->itemCount(); ++i)
        if (auto *text = qobject_cast<QCPItemText *>(plot->item(i)))
            shownLabels += text->visible();
    QCOMPARE(shownLabels, 0);
    // Without a scheme the rectangles are removed, and the matching menu entry is checked although
    // the change did not come from the menu.
    chart.setRegionScheme(QAFRChart::RegionScheme::None);
    QCOMPARE(rects().size(), 0);
    QVERIFY(chart.regionActions().at(0)->isChecked());
}

namespace {

// A dip of depth dB at centre Hz, a tenth of a decade wide.
QList<double> dipAt(const QList<double> &x, double centre, double depth)
{
    QList<double> y;
    for (double f : x) {
        // Distance from the centre in units of 0.05 decade. With a depth of 15 the curve falls
        // from -20 to -35 dB at the centre and is back at half the depth, -27.5 dB, one unit to
        // either side.
        const double u = (std::log10(f) - std::log10(centre)) / 0.05;
        y.append(-20 - depth / (1 + u * u));
    }
    return y;
}

} // namespace

void TestQAFRChart::resonancesAndTheirShiftsMarked()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    const QList<double> x = logSweep(100, 1e6, 100);
    chart.addChart(x, dipAt(x, 10e3, 15), box(0, 0, 1));
    // The same dip 5 percent higher in frequency, which is the shift the second mode has to find.
    chart.addChart(x, dipAt(x, 10.5e3, 15), box(0, 1, 1));
    // Counted with both curves drawn, so their read-out markers are already included and the
    // differences below are resonance marks alone.
    const int itemsBefore = plot->itemCount();

    chart.resonancesAction()->trigger();
    const QList<Resonances::Extremum> found = chart.markedResonances();
    // Both curves have a dip but just the one at 10 kHz is marked: this mode looks at the first
    // curve only.
    QCOMPARE(found.size(), 1);
    QVERIFY(!found[0].peak);
    QVERIFY(std::abs(found[0].frequency / 10e3 - 1) < 0.01);
    QCOMPARE(plot->itemCount(), itemsBefore + 1);

    chart.resonanceShiftsAction()->trigger();
    // The two modes exclude each other, so switching on the shifts has to clear the marks of the
    // plain mode.
    QVERIFY(!chart.resonancesAction()->isChecked());
    const QList<Resonances::Shift> shifts = chart.markedShifts();
    QCOMPARE(shifts.size(), 1);
    QVERIFY2(std::abs(shifts[0].percent() - 5.0) < 0.3,
             qPrintable(QString::number(shifts[0].percent())));
    // A line from the reference's dip to the test's, and the shift written at the test's.
    QCOMPARE(plot->itemCount(), itemsBefore + 2);
    bool written = false;
    // The label carries an explicit plus sign and a decimal comma, so the expected text is built
    // from the measured shift instead of a fixed number.
    for (int i = 0; i < plot->itemCount(); ++i)
        if (auto *text = qobject_cast<QCPItemText *>(plot->item(i)))
            written |= text->text().contains(QStringLiteral("+%1 %").arg(
                QString::number(shifts[0].percent(), 'f', 2).replace('.', ',')));
    QVERIFY(written);

    // The marks go with their curve and leave nothing dangling on the plot.
    chart.removeChart(box(0, 1, 1));
    QCOMPARE(plot->itemCount(), itemsBefore - 1); // one read-out marker less
    // The mode was still on; this switches it off, and no shifts may be left in the list.
    chart.resonanceShiftsAction()->trigger();
    QCOMPARE(chart.markedShifts().size(), 0);
}

void TestQAFRChart::liveCurvesInLegendAndImpedance()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    // An amplitude ratio of one half, chosen because the impedance then equals the 50 ohm
    // measuring resistance: 50 * (1 / 0.5 - 1) = 50.
    chart.startMeasuerdChart({100, -6.0206, 0});
    QCPGraph *live = chart.getLiveAmplitudeGraph();
    QVERIFY(plot->legend->hasItemWithPlottable(live));
    QVERIFY(live->name().startsWith(QLatin1String("measurement in progress")));
    QVERIFY(plot->legend->hasItemWithPlottable(chart.getLivePhaseGraph()));
    // -6.0206 dB at 0 degrees is half the generator: 50 ohm in series with the input.
    chart.drawMeasuredChart({{100, -6.0206, 0}, {200, -6.0206, 0}});
    // Switching the view during a run has to convert the two points already drawn without losing
    // any.
    chart.setQuantity(QAFRChart::Quantity::Impedance);
    QCOMPARE(live->dataCount(), 2);
    QVERIFY(std::abs(live->data()->at(1)->value - 50.0) < 1e-3);
    // A point that arrives while the view is on must be converted on its way in; left alone it
    // would enter the graph as -6.02.
    chart.drawMeasuredChart({{400, -6.0206, 0}});
    QVERIFY(std::abs(live->data()->at(2)->value - 50.0) < 1e-3);
    QVERIFY(plot->yAxis->range().contains(50.0));
}

// After Stop the curves measured so far stay drawn, unchanged by batches still on their way,
// while the user decides whether to keep them.
void TestQAFRChart::heldLiveCurvesStayUntilStopped()
{
    QAFRChart chart(false);
    const PlotOwner plotOwner(chart);
    QCustomPlot *plot = chart.getPlot();
    chart.holdMeasuredChart(); // nothing to hold between runs
    chart.startMeasuerdChart({100, -20, 10});
    chart.drawMeasuredChart({{100, -20, 10}, {200, -21, 12}});
    chart.holdMeasuredChart();
    // This batch comes after the hold, so it may change neither the data nor the frequency range,
    // which stays at 200 Hz.
    chart.drawMeasuredChart({{400, -22, 14}});
    QCOMPARE(plot->graphCount(), 2);
    QCOMPARE(chart.getLiveAmplitudeGraph()->dataCount(), 2);
    QCOMPARE(plot->xAxis->range().upper, 200.0);
    chart.stopMeasuredChart();
    QCOMPARE(plot->graphCount(), 0);
    // The next run draws again.
    chart.startMeasuerdChart({100, -20, 10});
    chart.drawMeasuredChart({{100, -20, 10}, {200, -21, 12}});
    QCOMPARE(chart.getLiveAmplitudeGraph()->dataCount(), 2);
}

// Builds the program's entry point for this class; the generated meta-object code is included
// after it because the class is declared in this source file.
ORVIX_TEST_MAIN(TestQAFRChart)
#include "tst_qafrchart.moc"
