#include "qafrchart.h"

#include "chart/frequencyticker.h"
#include "settings/qtransformermodulesettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// The plot is drawn when it is first painted, at the size it has then, and not before: a window
// being shown lays it out at its first size and again maximised, and QCustomPlot draws the whole
// chart for every resize and once more for the replot its constructor queues, drawings the first
// paint would throw away.
class ChartPlot : public QCustomPlot
{
public:
    ChartPlot()
    {
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
        connect(this, &QCustomPlot::afterReplot, this, [this] { drawPending = false; });
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        if (painted) {
            QCustomPlot::resizeEvent(event);
            return;
        }
        setViewport(rect());
        drawPending = true;
    }

    void paintEvent(QPaintEvent *event) override
    {
        painted = true;
        if (drawPending)
            replot(rpQueuedRefresh);
        QCustomPlot::paintEvent(event);
    }

private:
    bool painted = false;
    bool drawPending = true;
};

} // namespace

QAFRChart::QAFRChart(bool debug, QObject *parent)
    : QObject(parent), debugOutput(debug),
      measuringResistance(QTransformerModuleSettings::defaultMeasuringResistance)
{
    ampColors = firstAmplitudeColors();
    phaseColors = firstPhaseColors();

    // No parent: the main window adopts the widget as its central widget.
    plot = new ChartPlot();
    setupAxes();

    plot->legend->setVisible(true);
    QFont legendFont = plot->font();
    legendFont.setPointSize(10);
    plot->legend->setFont(legendFont);
    plot->legend->setSelectedFont(legendFont);
    plot->legend->setSelectableParts(QCPLegend::spItems);
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignRight | Qt::AlignBottom);
    // No replot here: the plot is drawn when it is first painted, on show or grab.

    // Never gets data: its legend entry, the first one, carries the frequency of the read-out.
    // An empty line at the head of the legend says nothing, so it joins once there is a read-out.
    frequencyCurve = new QCPCurve(plot->xAxis, plot->yAxis);
    frequencyCurve->removeFromLegend();

    liveReplotTimer = new QTimer(this);
    liveReplotTimer->setSingleShot(true);
    liveReplotTimer->setInterval(liveReplotIntervalMs);
    connect(liveReplotTimer, &QTimer::timeout, this, &QAFRChart::replotLive);

    connectPlot();
    createActions();
}

void QAFRChart::setupAxes()
{
    plot->xAxis->setLabel(QStringLiteral("Частота, Гц"));
    plot->xAxis->setScaleType(QCPAxis::stLogarithmic);
    plot->xAxis2->setScaleType(QCPAxis::stLogarithmic);
    // Both write the frequency with its unit: "100 Гц", "10 кГц", "1 МГц".
    linearTicker = FrequencyTicker::makeLinearTicker();
    logTicker = FrequencyTicker::makeLogTicker();

    for (QCPAxis *axis : {plot->xAxis, plot->xAxis2}) {
        axis->setTicker(logTicker);
        axis->grid()->setSubGridVisible(true);
        axis->setNumberFormat(QStringLiteral("eb"));
        axis->setNumberPrecision(0);
        axis->setRange(freqLower, freqUpper);
    }
    plot->xAxis2->setVisible(true);
    linearTickerActive = false;

    amplitudeTicker = plot->yAxis->ticker();
    plot->yAxis->setLabel(QStringLiteral("Амплитуда, ") + tr("dB"));
    plot->yAxis->setLabelColor(Qt::blue);
    plot->yAxis->setTickLabelColor(Qt::blue);
    plot->yAxis->setRange(ampLower, ampUpper);

    plot->yAxis2->setLabel(QStringLiteral("Фаза, ") + tr("grad"));
    plot->yAxis2->setLabelColor(Qt::red);
    plot->yAxis2->setTickLabelColor(Qt::red);
    plot->yAxis2->setVisible(true);
    plot->yAxis2->setRange(phaseLower, phaseUpper);
}

void QAFRChart::connectPlot()
{
    connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            &QAFRChart::changeTicker);
    // Both frequency axes read the same frequency: the top one takes every range the bottom one
    // gets, from a drag, a zoom or the curves' extents. It is therefore left out of the zoom,
    // which would otherwise scale it a second time.
    connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), plot->xAxis2,
            qOverload<const QCPRange &>(&QCPAxis::setRange));
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->axisRect()->setRangeZoomAxes({plot->xAxis}, {plot->yAxis, plot->yAxis2});

    connect(plot, &QCustomPlot::selectionChangedByUser, this, &QAFRChart::selectionChanged);
    connect(plot, &QCustomPlot::mousePress, this, &QAFRChart::mousePress);
    connect(plot, &QCustomPlot::mouseWheel, this, &QAFRChart::mouseWheel);
    connect(plot, &QCustomPlot::axisDoubleClick, this, &QAFRChart::axisLabelDoubleClick);
    connect(plot, &QCustomPlot::legendDoubleClick, this, &QAFRChart::legendDoubleClick);
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot, &QWidget::customContextMenuRequested, this, &QAFRChart::contextMenuRequest);
    connect(plot, &QCustomPlot::mousePress, this, &QAFRChart::rememberPress);
    connect(plot, &QCustomPlot::mouseRelease, this, &QAFRChart::mouseRelease);
    connect(plot, &QCustomPlot::mouseDoubleClick, this, &QAFRChart::plotDoubleClick);
}

// Near 1 kHz wide the decades are too far apart for powers of ten to label anything, so the
// frequency axes fall back to plain numbers; the scale itself stays logarithmic.
void QAFRChart::changeTicker(QCPRange newRange)
{
    const double span = newRange.upper - newRange.lower;
    if (span > 1000 && linearTickerActive) {
        for (QCPAxis *axis : {plot->xAxis, plot->xAxis2}) {
            axis->setTicker(logTicker);
            axis->setNumberPrecision(0);
            axis->setNumberFormat(QStringLiteral("eb"));
        }
        plot->replot();
        linearTickerActive = false;
    } else if (span <= 1000 && !linearTickerActive) {
        for (QCPAxis *axis : {plot->xAxis, plot->xAxis2}) {
            axis->setTicker(linearTicker);
            axis->setNumberFormat(QStringLiteral("f"));
            axis->setNumberPrecision(2);
        }
        plot->replot();
        linearTickerActive = true;
    }
}

// A measurement in progress is drawn over the stored curves it is compared with, also over those
// ticked after it started. The layer is added with the first measurement: added to a plot that
// has not been drawn yet, it makes the plot allocate its drawing buffers at a made-up size.
QCPLayer *QAFRChart::liveLayer()
{
    const QString name = QStringLiteral("live");
    if (QCPLayer *layer = plot->layer(name))
        return layer;
    plot->addLayer(name, plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    return plot->layer(name);
}

QAFRChart::GraphKey QAFRChart::keyOf(const TransformerCheckBoxName &checkBoxName)
{
    return {checkBoxName.transformerIndex, checkBoxName.measureIndex};
}

QList<QColor> QAFRChart::firstAmplitudeColors()
{
    return {QColor(Qt::darkBlue), QColor(Qt::green), QColor(Qt::darkGray)};
}

QList<QColor> QAFRChart::firstPhaseColors()
{
    return {QColor(Qt::magenta), QColor(Qt::darkRed), QColor(Qt::cyan)};
}

QList<QColor> QAFRChart::extraAmplitudeColors()
{
    return {QColor(0x1f, 0x77, 0xb4), QColor(0x8c, 0x56, 0x4b), QColor(0x00, 0x80, 0x80),
            QColor(0x6a, 0x3d, 0x9a), QColor(0x80, 0x80, 0x00), QColor(0x2c, 0xa0, 0x2c),
            QColor(0x1b, 0x3a, 0x5c), QColor(0xa6, 0x76, 0x1d), QColor(0x7f, 0x7f, 0xff)};
}

QList<QColor> QAFRChart::extraPhaseColors()
{
    return {QColor(0xd6, 0x27, 0x28), QColor(0xe7, 0x29, 0x8a), QColor(0x94, 0x67, 0xbd),
            QColor(0xbc, 0xbd, 0x22), QColor(0xff, 0x7f, 0x0e), QColor(0x17, 0xbe, 0xcf),
            QColor(0x8b, 0x00, 0x8b), QColor(0xc4, 0x9c, 0x94), QColor(0x55, 0x6b, 0x2f)};
}

void QAFRChart::setCurvesPerKind(int count)
{
    curvesPerKind = std::clamp(count, int(minCurvesPerKind), int(maxCurvesPerKind));
    limitCurves(true);
    limitCurves(false);
    fitPalettes();
    // A plot still waiting for its first size draws everything then.
    if (!plot->testAttribute(Qt::WA_PendingResizeEvent))
        plot->replot();
}

// A kind's palette holds a colour for every curve it may show: the shown curves' colours in
// their order, then the free ones. Colours beyond the first three come from the extra lists, in
// their order, skipping those already in the palette.
void QAFRChart::fitPalettes()
{
    for (const bool amplitude : {true, false}) {
        QList<QColor> &palette = amplitude ? ampColors : phaseColors;
        const qsizetype shown = (amplitude ? ampMeasureIndexes : phaseMeasureIndexes).size();
        const qsizetype wanted = std::max<qsizetype>(curvesPerKind, shown);
        const QList<QColor> all = (amplitude ? firstAmplitudeColors() : firstPhaseColors()) +
                                  (amplitude ? extraAmplitudeColors() : extraPhaseColors());
        for (const QColor &color : all) {
            if (palette.size() >= wanted)
                break;
            if (!palette.contains(color))
                palette.append(color);
        }
        while (palette.size() > wanted)
            palette.removeLast();
    }
}

// Takes the oldest curves of a kind off until the kind is within the limit. The object owning a
// curve is asked to clear its box, which removes the curve; without that answer the chart
// removes it itself.
void QAFRChart::limitCurves(bool amplitude)
{
    QList<GraphKey> &indexes = amplitude ? ampMeasureIndexes : phaseMeasureIndexes;
    while (indexes.size() > curvesPerKind) {
        const GraphKey oldest = indexes.first();
        const qsizetype before = indexes.size();
        emit unselectCheckbox(oldest.measureIndex, oldest.transformerIndex, amplitude);
        if (indexes.size() == before && indexes.first() == oldest) {
            TransformerCheckBoxName name;
            name.transformerIndex = oldest.transformerIndex;
            name.measureIndex = oldest.measureIndex;
            name.ampOrPhase = amplitude ? 1 : 2;
            removeChart(name);
        }
    }
}

void QAFRChart::setComparedObjectLabel(const QString &label)
{
    comparedObjectLabel = label.trimmed();
    for (const StoredCurve &curve : std::as_const(graphRecords))
        if (curve.graph && curve.name.transformerIndex == 1)
            curve.graph->setName(legendText(curve));
    plot->replot();
}

// What names a curve in the legend and in front of its read-out value: the measurement's name,
// with the compared object's name after it, or the name the user gave the curve.
QString QAFRChart::curveLabel(const StoredCurve &curve) const
{
    if (curve.renamed)
        return curve.userName;
    if (curve.name.transformerIndex != 1)
        return curve.name.measureName;
    const QString object =
        comparedObjectLabel.isEmpty() ? tr("compared object") : comparedObjectLabel;
    return curve.name.measureName + QStringLiteral(" [") + object + QLatin1Char(']');
}

// Amplitude and phase curves of one measurement share its name, so the legend adds the kind.
QString QAFRChart::legendText(const StoredCurve &curve) const
{
    if (curve.renamed)
        return curve.userName;
    const QString kind = curve.name.ampOrPhase == 1 ? tr("AFR") : tr("PFR");
    return curveLabel(curve) + QStringLiteral(" (") + kind + QLatin1Char(')');
}

// Keeps a flat curve from filling the whole axis with noise-sized ticks.
void QAFRChart::applyMinimumWindow(double &lower, double &upper, double width)
{
    if (upper - lower < width) {
        lower = (lower + upper) / 2 - width / 2;
        upper = lower + width;
    }
}

void QAFRChart::addChart(QList<double> xArray, QList<double> yArray,
                         TransformerCheckBoxName checkBoxName)
{
    if (xArray.isEmpty() || yArray.isEmpty())
        return;
    const bool amplitude = checkBoxName.ampOrPhase == 1;
    if (!amplitude && checkBoxName.ampOrPhase != 2) {
        plot->replot();
        return;
    }
    QList<GraphKey> &indexes = amplitude ? ampMeasureIndexes : phaseMeasureIndexes;
    const QList<QColor> &palette = amplitude ? ampColors : phaseColors;
    double &valueLower = amplitude ? ampLower : phaseLower;
    double &valueUpper = amplitude ? ampUpper : phaseUpper;

    clearTracers();
    if (indexes.isEmpty()) {
        freqLower = freqUpper = xArray[0];
        valueLower = valueUpper = yArray[0];
    }
    indexes.append(keyOf(checkBoxName));
    const int n = indexes.size();

    QCPGraph *graph = plot->addGraph(plot->xAxis, amplitude ? plot->yAxis : plot->yAxis2);
    graphRecords.append({checkBoxName, graph, nullptr, false, QString(), xArray, yArray});
    if (debugOutput)
        qDebug().noquote() << QStringLiteral("Current graph - %1").arg(plot->graphCount() - 1);

    const QColor color = n <= palette.size() ? palette[n - 1] : palette[0];
    QPen pen(color);
    // Dashed, the compared object's curves stay apart from the main object's in any colour.
    if (checkBoxName.transformerIndex == 1)
        pen.setStyle(Qt::DashLine);
    graph->setPen(pen);
    emit sendCurrentGraphColor(indexes.last().measureIndex, checkBoxName.transformerIndex, color,
                               amplitude);

    const int count = std::min(xArray.size(), yArray.size());
    for (int i = 0; i < count; ++i) {
        const double x = xArray[i];
        const double y = yArray[i];
        graph->addData(x, y);
        if (x < freqLower)
            freqLower = x;
        if (x > freqUpper)
            freqUpper = x;
        if (y < valueLower)
            valueLower = y;
        if (y > valueUpper)
            valueUpper = y;
    }
    applyMinimumWindow(valueLower, valueUpper, amplitude ? 2.0 : 6.0);

    plot->xAxis->setRange(freqLower, freqUpper);
    plot->xAxis2->setRange(freqLower, freqUpper);
    plot->yAxis->setRange(ampLower, ampUpper);
    plot->yAxis2->setRange(phaseLower, phaseUpper);
    graph->setName(legendText(graphRecords.last()));
    if (quantity != Quantity::Amplitude) {
        showCurve(graphRecords.last());
        fitValueAxes();
    }

    // The removal of the oldest curve rebuilds the tracers.
    if (indexes.size() > curvesPerKind)
        limitCurves(amplitude);
    else
        rebuildTracers();
    if (marks.kind != ResonanceMarks::Kind::None)
        drawResonanceMarks();
    updateCursorReadout();
    plot->replot();
}

int QAFRChart::recordPosition(const TransformerCheckBoxName &checkBoxName) const
{
    // The name is not compared: the measurement may have been renamed while its curve was shown,
    // and the box is still the same box.
    for (int j = 0; j < graphRecords.size(); ++j) {
        const TransformerCheckBoxName &record = graphRecords[j].name;
        if (record.ampOrPhase == checkBoxName.ampOrPhase && keyOf(record) == keyOf(checkBoxName))
            return j;
    }
    return -1;
}

QList<TransformerCheckBoxName> QAFRChart::getGraphRecords() const
{
    QList<TransformerCheckBoxName> names;
    names.reserve(graphRecords.size());
    for (const StoredCurve &curve : graphRecords)
        names.append(curve.name);
    return names;
}

QList<QCPItemTracer *> QAFRChart::getTracers() const
{
    QList<QCPItemTracer *> tracers;
    for (const StoredCurve &curve : graphRecords)
        if (curve.tracer)
            tracers.append(curve.tracer);
    return tracers;
}

QCPGraph *QAFRChart::graphOf(const TransformerCheckBoxName &checkBoxName) const
{
    const int j = recordPosition(checkBoxName);
    return j >= 0 ? graphRecords[j].graph : nullptr;
}

void QAFRChart::removeChart(TransformerCheckBoxName checkBoxName)
{
    removeResonanceItems();
    clearTracers();
    const int j = recordPosition(checkBoxName);
    if (checkBoxName.ampOrPhase == 1 || checkBoxName.ampOrPhase == 2) {
        const bool amplitude = checkBoxName.ampOrPhase == 1;
        QList<GraphKey> &indexes = amplitude ? ampMeasureIndexes : phaseMeasureIndexes;
        QList<QColor> &palette = amplitude ? ampColors : phaseColors;
        const int k = indexes.indexOf(keyOf(checkBoxName));
        if (k >= 0) {
            indexes.removeAt(k);
            // The freed colour goes to the back so the palette keeps following the graph order.
            palette.append(palette[k]);
            palette.removeAt(k);
        }
    }
    if (debugOutput)
        qDebug() << j;
    TransformerCheckBoxName removed;
    if (j >= 0) {
        if (QCPGraph *graph = graphRecords[j].graph)
            plot->removeGraph(graph);
        removed = graphRecords.takeAt(j).name;
    }
    rebuildTracers();
    drawResonanceMarks();
    updateCursorReadout();
    plot->replot();
    setCursorVisible(false);
    if (j >= 0)
        emit curveRemoved(removed);
}

void QAFRChart::removeAllGraphs()
{
    removeResonanceItems();
    clearTracers();
    graphRecords.clear();
    ampMeasureIndexes.clear();
    phaseMeasureIndexes.clear();
    plot->clearGraphs();
    liveReplotTimer->stop();
    marks.kind = ResonanceMarks::Kind::None;
    resonancesToggle->setChecked(false);
    shiftsToggle->setChecked(false);
    updateCursorReadout();
    plot->replot();
    setCursorVisible(false);
}

QColor QAFRChart::recordColor(const TransformerCheckBoxName &record) const
{
    const bool amplitude = record.ampOrPhase == 1;
    const QList<GraphKey> &indexes = amplitude ? ampMeasureIndexes : phaseMeasureIndexes;
    const QList<QColor> &palette = amplitude ? ampColors : phaseColors;
    const int p = indexes.indexOf(keyOf(record));
    return p >= 0 && p < palette.size() ? palette[p] : QColor();
}

void QAFRChart::rebuildTracers()
{
    if (debugOutput)
        qDebug().noquote()
            << QStringLiteral("%1 %2").arg(graphRecords.size()).arg(plot->graphCount());
    for (StoredCurve &curve : graphRecords) {
        auto *tracer = new QCPItemTracer(plot);
        tracer->setStyle(QCPItemTracer::tsCircle);
        tracer->setGraph(curve.graph);
        tracer->setPen(QPen(recordColor(curve.name)));
        curve.tracer = tracer;
    }
}

void QAFRChart::clearTracers()
{
    for (StoredCurve &curve : graphRecords) {
        if (curve.tracer) {
            curve.tracer->setGraph(nullptr);
            plot->removeItem(curve.tracer);
        }
        curve.tracer = nullptr;
    }
}

void QAFRChart::setCursorVisible(bool visible)
{
    frequencyCurve->setVisible(visible);
    for (const StoredCurve &curve : std::as_const(graphRecords))
        if (curve.tracer)
            curve.tracer->setVisible(visible);
    plot->replot();
}

void QAFRChart::startMeasuerdChart(QAChDataSet startAchData)
{
    // Values read on the curves before are no answer to anything the new sweep shows.
    clearReadout();
    livePoints.clear();
    liveHeld = false;
    liveExtents.freqLower = liveExtents.freqUpper = startAchData.frequency;
    liveExtents.ampLower = liveExtents.ampUpper = startAchData.amplitude;
    liveExtents.phaseLower = liveExtents.phaseUpper = startAchData.phase;
    liveReplotTimer->setInterval(liveReplotIntervalMs);
    liveAmpGraph = plot->addGraph(plot->xAxis, plot->yAxis);
    livePhaseGraph = plot->addGraph(plot->xAxis, plot->yAxis2);
    liveAmpGraph->setPen(QPen(Qt::blue));
    livePhaseGraph->setPen(QPen(Qt::red));
    liveAmpGraph->setLayer(liveLayer());
    livePhaseGraph->setLayer(liveLayer());
    // Named by what they are, the curves being measured stand apart from the stored ones.
    liveAmpGraph->setName(tr("measurement in progress") + QStringLiteral(" (") + tr("AFR") +
                          QLatin1Char(')'));
    livePhaseGraph->setName(tr("measurement in progress") + QStringLiteral(" (") + tr("PFR") +
                            QLatin1Char(')'));
    plot->replot();
}

// Points arrive far faster than a full redraw of a long sweep takes, so a batch only updates the
// data and the axes and leaves the redraw to a coalescing timer. The extents and windows are
// still worked point by point, so the axes end up exactly where per-point drawing puts them.
void QAFRChart::drawMeasuredChart(QList<QAChDataSet> vMidwayAchData)
{
    if (!liveAmpGraph || !livePhaseGraph || liveHeld)
        return;
    Extents &e = liveExtents;
    for (const QAChDataSet &point : std::as_const(vMidwayAchData)) {
        if (debugOutput)
            qDebug().noquote() << QStringLiteral("%1-%2-%3")
                                      .arg(point.frequency)
                                      .arg(point.amplitude)
                                      .arg(point.phase);
        livePoints.append(point);
        const Impedance::Reading shown = Impedance::reading(quantity, point, measuringResistance);
        liveAmpGraph->addData(point.frequency, shown.magnitude);
        livePhaseGraph->addData(point.frequency, shown.phase);
        e.freqLower = std::min(e.freqLower, point.frequency);
        e.freqUpper = std::max(e.freqUpper, point.frequency);
        if (quantity == Quantity::Amplitude) {
            e.ampLower = std::min(e.ampLower, point.amplitude);
            e.ampUpper = std::max(e.ampUpper, point.amplitude);
            e.phaseLower = std::min(e.phaseLower, point.phase);
            e.phaseUpper = std::max(e.phaseUpper, point.phase);
            applyMinimumWindow(e.ampLower, e.ampUpper, 2.0);
            applyMinimumWindow(e.phaseLower, e.phaseUpper, 6.0);
        }
    }
    if (!(e.freqLower < e.freqUpper))
        return;
    plot->xAxis->setRange(e.freqLower, e.freqUpper);
    plot->xAxis2->setRange(e.freqLower, e.freqUpper);
    if (quantity == Quantity::Amplitude) {
        plot->yAxis->setRange(e.ampLower, e.ampUpper);
        plot->yAxis2->setRange(e.phaseLower, e.phaseUpper);
    } else {
        fitValueAxes();
    }
    if (!liveReplotTimer->isActive())
        liveReplotTimer->start();
}

// A redraw walks every point of the live curves, so late in a long sweep it costs several times
// what it did at the start; spacing the redraws by their cost keeps the share of the GUI thread
// they take, and so the cost per point, the same all through the sweep.
void QAFRChart::replotLive()
{
    QElapsedTimer clock;
    clock.start();
    plot->replot();
    const qint64 spent = clock.elapsed();
    liveReplotTimer->setInterval(
        int(std::max<qint64>(liveReplotIntervalMs, liveReplotShare * spent)));
}

// Only the live graphs go: a curve of the compared object ticked during the run is still
// checked in its table and stays with it.
void QAFRChart::holdMeasuredChart()
{
    if (!liveAmpGraph && !livePhaseGraph)
        return;
    liveHeld = true;
    liveReplotTimer->stop();
    plot->replot();
}

void QAFRChart::stopMeasuredChart()
{
    liveHeld = false;
    liveReplotTimer->stop();
    for (QCPGraph *graph : {liveAmpGraph.data(), livePhaseGraph.data()})
        if (graph)
            plot->removeGraph(graph);
    setCursorVisible(false);
}
