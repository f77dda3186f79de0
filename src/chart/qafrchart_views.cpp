/*
 * Switches what the chart shows: the measured amplitude in dB, or the impedance or admittance
 * worked out from it, and shades named frequency regions behind the curves. setQuantity is the
 * hub: it sets up the axes, refills the stored curves from graphRecords and the live ones from
 * livePoints, refits the ranges and refreshes read-out, marks and cursors. The records keep their
 * own values throughout, so switching back loses nothing. createActions has to run first, since
 * the later methods use the ticker and the action groups it makes.
 */
#include "qafrchart.h"

#include <QAction>
#include <QActionGroup>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Ohm and siemens over decades written as an engineer reads them: "10 кОм", "100 мкСм".
class MagnitudeTicker : public QCPAxisTickerLog
{
public:
    // Written by setupValueAxes before the ticker goes onto the axis, so the tick labels carry the
    // unit of the quantity shown.
    QString unit;

protected:
    QString getTickLabel(double tick, const QLocale &, QChar, int) override
    {
        return Impedance::formatValue(tick, unit);
    }
};

} // namespace

// Builds the menu actions and the connections behind them. The plot has to exist already, and
// quantity and regionScheme need their starting values, because the check marks are taken from
// them.
void QAFRChart::createActions()
{
    magnitudeTicker = QSharedPointer<QCPAxisTickerLog>(new MagnitudeTicker);
    quantityGroup = new QActionGroup(this);
    const QList<QPair<QString, Quantity>> quantities = {{tr("Amplitude"), Quantity::Amplitude},
                                                        {tr("Impedance"), Quantity::Impedance},
                                                        {tr("Admittance"), Quantity::Admittance}};
    for (const auto &[text, value] : quantities) {
        QAction *action = quantityGroup->addAction(text);
        action->setCheckable(true);
        action->setChecked(value == quantity);
        action->setData(int(value));
        // triggered fires on a user's choice but not on setChecked, so setQuantity can update the
        // check marks without calling itself again. The init capture is there because a structured
        // binding cannot be captured directly before C++20.
        connect(action, &QAction::triggered, this, [this, value = value] { setQuantity(value); });
    }

    regionGroup = new QActionGroup(this);
    const QList<QPair<QString, RegionScheme>> schemes = {
        {tr("No frequency regions"), RegionScheme::None},
        {tr("IEC frequency regions"), RegionScheme::Iec},
        {tr("DL/T 911 frequency bands"), RegionScheme::DlT911}};
    for (const auto &[text, value] : schemes) {
        QAction *action = regionGroup->addAction(text);
        action->setCheckable(true);
        action->setChecked(value == regionScheme);
        action->setData(int(value));
        connect(action, &QAction::triggered, this,
                [this, value = value] { setRegionScheme(value); });
    }

    cursorsToggle = new QAction(tr("Cursors"), this);
    cursorsToggle->setCheckable(true);
    // toggled also fires when code changes the check mark, so setChecked on this action shows or
    // hides the cursors too.
    connect(cursorsToggle, &QAction::toggled, this, &QAFRChart::setCursorsShown);

    resonancesToggle = new QAction(tr("Mark resonances"), this);
    resonancesToggle->setCheckable(true);
    shiftsToggle = new QAction(tr("Mark resonance shifts"), this);
    shiftsToggle->setCheckable(true);
    // Switching on without a reference curve to work from clears the marks instead of drawing any.
    connect(resonancesToggle, &QAction::triggered, this, [this](bool on) {
        const std::optional<GraphKey> key = pairReference();
        if (on && key)
            markResonances(*key);
        else
            clearResonanceMarks();
    });
    // Shifts need both a reference and a test measurement; with either absent the marks are
    // cleared. Both toggles clear through the same call, so switching one off clears the marks
    // whichever toggle drew them.
    connect(shiftsToggle, &QAction::triggered, this, [this](bool on) {
        const std::optional<GraphKey> reference = pairReference();
        const std::optional<GraphKey> test = pairTest();
        if (on && reference && test)
            markResonanceShifts(*reference, *test);
        else
            clearResonanceMarks();
    });

    // A press that takes hold of a cursor must not pan the chart as well, so dragging is given no
    // direction. mousePress sets the directions too: for the same press this handler has to run
    // after it, or panning comes back.
    connect(plot, &QCustomPlot::mousePress, this, [this](QMouseEvent *event) {
        if (grabCursor(event))
            plot->axisRect()->setRangeDrag(Qt::Orientations());
    });
    connect(plot, &QCustomPlot::mouseMove, this, &QAFRChart::dragCursor);
    // The visible part of a region changes with every pan or zoom, so its name has to be placed
    // again. No replot is asked for here.
    connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this] { placeRegionLabels(); });
}

QList<QAction *> QAFRChart::quantityActions() const
{
    return quantityGroup->actions();
}

QList<QAction *> QAFRChart::regionActions() const
{
    return regionGroup->actions();
}

// Gives the unit slotMousePress appends to a reading. Phase is in degrees for every quantity; only
// the magnitude's unit follows the choice.
QString QAFRChart::valueUnit(bool amplitude) const
{
    if (!amplitude)
        return tr("grad");
    switch (quantity) {
    case Quantity::Amplitude:
        break;
    case Quantity::Impedance:
        return tr("Ohm");
    case Quantity::Admittance:
        return tr("S");
    }
    return tr("dB");
}

void QAFRChart::setMeasuringResistance(double ohm)
{
    // Zero, negative, infinite and NaN values are ignored and the last resistance stays. An equal
    // value returns early to spare a redraw.
    if (!std::isfinite(ohm) || ohm <= 0.0 || ohm == measuringResistance)
        return;
    measuringResistance = ohm;
    // The dB view does not use the resistance. For the others, setQuantity with the same quantity
    // recalculates the curves without emitting quantityChanged.
    if (quantity != Quantity::Amplitude)
        setQuantity(quantity);
}

// The amplitude axis reads dB on a linear scale, ohm or siemens over decades.
void QAFRChart::setupValueAxes()
{
    QCPAxis *magnitude = plot->yAxis;
    switch (quantity) {
    case Quantity::Amplitude:
        magnitude->setScaleType(QCPAxis::stLinear);
        magnitude->setTicker(amplitudeTicker);
        magnitude->setNumberFormat(QStringLiteral("gbd"));
        magnitude->setNumberPrecision(6);
        magnitude->setLabel(QStringLiteral("Амплитуда, ") + tr("dB"));
        plot->yAxis2->setLabel(QStringLiteral("Фаза, ") + tr("grad"));
        // Returns here because the logarithmic set-up below is only for impedance and admittance.
        return;
    case Quantity::Impedance:
        magnitude->setLabel(tr("Impedance |Z|, %1").arg(tr("Ohm")));
        plot->yAxis2->setLabel(tr("Phase of Z, %1").arg(tr("grad")));
        break;
    case Quantity::Admittance:
        magnitude->setLabel(tr("Admittance |Y|, %1").arg(tr("S")));
        plot->yAxis2->setLabel(tr("Phase of Y, %1").arg(tr("grad")));
        break;
    }
    // The cast holds because createActions puts a MagnitudeTicker into this pointer; storing
    // another ticker type there would break it.
    static_cast<MagnitudeTicker *>(magnitudeTicker.data())->unit =
        quantity == Quantity::Impedance ? tr("Ohm") : tr("S");
    magnitude->setScaleType(QCPAxis::stLogarithmic);
    magnitude->setTicker(magnitudeTicker);
    magnitude->setNumberFormat(QStringLiteral("eb"));
    magnitude->setNumberPrecision(0);
}

// Gathers frequency, amplitude and phase of one measurement. pointSource is asked first; if it is
// not set or returns nothing, the points are put together from the two stored curves.
QList<QAChDataSet> QAFRChart::instrumentPoints(const GraphKey &key) const
{
    if (pointSource) {
        QList<QAChDataSet> points = pointSource(key.transformerIndex, key.measureIndex);
        if (!points.isEmpty())
            return points;
    }
    const StoredCurve *amplitude = curveOf(key, true);
    const StoredCurve *phase = curveOf(key, false);
    QList<QAChDataSet> points;
    // Values are paired by index, which is right only if both curves were taken at the same
    // frequencies. Otherwise the list stays empty, and showCurve then leaves the graph empty too.
    if (amplitude && phase && amplitude->keys == phase->keys) {
        // The shortest list sets the length: 5 frequencies, 5 amplitudes and 4 phases give 4
        // points.
        const qsizetype n = std::min(amplitude->keys.size(), amplitude->values.size());
        for (qsizetype i = 0; i < n && i < phase->values.size(); ++i)
            points.append({amplitude->keys[i], amplitude->values[i], phase->values[i]});
    }
    return points;
}

// Finds the first curve of the given kind that still has a graph, or null. The pointer leads into
// graphRecords, so it must not be kept across a change to that list.
const QAFRChart::StoredCurve *QAFRChart::curveOf(const GraphKey &key, bool amplitude) const
{
    for (const StoredCurve &curve : graphRecords)
        if (keyOf(curve.name) == key && (curve.name.ampOrPhase == 1) == amplitude && curve.graph)
            return &curve;
    return nullptr;
}

// Impedance and admittance need both curves of a measurement; a curve whose other half cannot
// be found is left empty rather than drawn as something it is not.
void QAFRChart::showCurve(const StoredCurve &curve)
{
    if (!curve.graph)
        return;
    const bool amplitude = curve.name.ampOrPhase == 1;
    if (quantity == Quantity::Amplitude) {
        // The dB view needs no conversion and no second curve, so the recorded values are drawn as
        // they are.
        curve.graph->setData(QVector<double>(curve.keys.cbegin(), curve.keys.cend()),
                             QVector<double>(curve.values.cbegin(), curve.values.cend()));
        return;
    }
    QVector<double> keys, values;
    for (const QAChDataSet &point : instrumentPoints(keyOf(curve.name))) {
        const Impedance::Reading r = Impedance::reading(quantity, point, measuringResistance);
        const double value = amplitude ? r.magnitude : r.phase;
        // A logarithmic axis cannot show zero or less, so such magnitudes are dropped. Phase may
        // be negative and only has to be finite: a point of magnitude 0 and phase -90 is left out
        // of the magnitude curve but stays in the phase curve.
        if (!std::isfinite(value) || (amplitude && value <= 0.0))
            continue;
        keys.append(point.frequency);
        values.append(value);
    }
    curve.graph->setData(keys, values);
}

// Over decades a fixed margin means nothing: the magnitude gets a fifth of a decade either side.
void QAFRChart::fitValueAxes()
{
    // The starting values double as "nothing found": only positive magnitudes are taken, so an
    // upper bound of 0 means none, and a phase low above its high means no phase.
    double magnitudeLower = std::numeric_limits<double>::infinity();
    double magnitudeUpper = 0.0;
    double phaseLow = std::numeric_limits<double>::infinity();
    double phaseHigh = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
            if (!std::isfinite(it->value))
                continue;
            if (graph->valueAxis() == plot->yAxis && it->value > 0.0) {
                magnitudeLower = std::min(magnitudeLower, it->value);
                magnitudeUpper = std::max(magnitudeUpper, it->value);
            } else if (graph->valueAxis() == plot->yAxis2) {
                phaseLow = std::min(phaseLow, it->value);
                phaseHigh = std::max(phaseHigh, it->value);
            }
        }
    }
    // Dividing and multiplying by the same factor gives equal margins on a logarithmic axis: 100
    // to 10000 becomes 62.5 to 16000. With no magnitude found the axis keeps its range.
    if (magnitudeUpper > 0.0)
        plot->yAxis->setRange(magnitudeLower / 1.6, magnitudeUpper * 1.6);
    if (phaseLow <= phaseHigh) {
        applyMinimumWindow(phaseLow, phaseHigh, 6.0);
        plot->yAxis2->setRange(phaseLow, phaseHigh);
    }
}

// Changes the quantity and redraws all that depends on it. Calling it with the current quantity is
// a plain refresh, as setMeasuringResistance does; only a real change emits quantityChanged.
void QAFRChart::setQuantity(Quantity newQuantity)
{
    const bool changed = newQuantity != quantity;
    quantity = newQuantity;
    // The scale type has to be set before any range: a logarithmic axis alters a range that
    // touches or crosses zero, as a dB range can.
    setupValueAxes();
    for (const StoredCurve &curve : std::as_const(graphRecords))
        showCurve(curve);
    // The live curves are converted from livePoints for every quantity, amplitude included,
    // whereas showCurve copies stored amplitudes directly.
    if (liveAmpGraph && livePhaseGraph) {
        QVector<double> keys, magnitudes, phases;
        for (const QAChDataSet &point : std::as_const(livePoints)) {
            const Impedance::Reading r = Impedance::reading(quantity, point, measuringResistance);
            keys.append(point.frequency);
            magnitudes.append(r.magnitude);
            phases.append(r.phase);
        }
        liveAmpGraph->setData(keys, magnitudes);
        livePhaseGraph->setData(keys, phases);
    }
    // Keeps the menu in step when the quantity was set by code and not through an action.
    for (QAction *action : quantityGroup->actions())
        action->setChecked(action->data().toInt() == int(quantity));
    if (quantity == Quantity::Amplitude) {
        // showAll also resets the horizontal axis, so the range in view is saved here and put back
        // after it.
        const QCPRange frequencies = plot->xAxis->range();
        showAll();
        // The frequencies looked at stay; only the value axes follow the new quantity.
        plot->xAxis->setRange(frequencies);
    } else {
        fitValueAxes();
    }
    // Values read before were in the other unit.
    clearReadout();
    // Marks and cursor values come after the refill, when the graphs already hold the new
    // quantity.
    drawResonanceMarks();
    updateCursorReadout();
    plot->replot();
    if (changed)
        emit quantityChanged(quantity);
}

// Lists the regions of a scheme from low to high frequency, in hertz; None gives an empty list.
// Neighbours share a border, so there is no gap between them.
QList<QAFRChart::Region> QAFRChart::regionsOf(RegionScheme scheme)
{
    const double open = std::numeric_limits<double>::infinity();
    switch (scheme) {
    case RegionScheme::None:
        break;
    case RegionScheme::Iec:
        // What dominates the response there: the core, the windings' interaction, the
        // windings themselves, and the leads with the measuring set-up.
        return {{0.0, 2e3, tr("Core")},
                {2e3, 20e3, tr("Winding interaction")},
                {20e3, 1e6, tr("Windings")},
                {1e6, open, tr("Leads and set-up")}};
    case RegionScheme::DlT911:
        // This scheme has ends on both sides: nothing is shaded below 1 kHz or above 1 MHz.
        return {{1e3, 100e3, tr("LF band")},
                {100e3, 600e3, tr("MF band")},
                {600e3, 1e6, tr("HF band")}};
    }
    return {};
}

// Gives a scheme a fixed, untranslated key. regionSchemeFromKey has to know the same words, so a
// new scheme must be added to both.
QString QAFRChart::regionSchemeKey(RegionScheme scheme)
{
    switch (scheme) {
    case RegionScheme::None:
        break;
    case RegionScheme::Iec:
        return QStringLiteral("iec");
    case RegionScheme::DlT911:
        return QStringLiteral("dlt911");
    }
    return QString();
}

QAFRChart::RegionScheme QAFRChart::regionSchemeFromKey(const QString &key)
{
    if (key == QLatin1String("iec"))
        return RegionScheme::Iec;
    if (key == QLatin1String("dlt911"))
        return RegionScheme::DlT911;
    // Any unknown key falls back to no regions.
    return RegionScheme::None;
}

// The shading lies on the background layer, under the grid and the curves, so it never hides
// a curve nor takes a click.
void QAFRChart::setRegionScheme(RegionScheme scheme)
{
    // A QPointer turns null when its item was deleted elsewhere, so only items still on the plot
    // are removed. removeItem also deletes them.
    for (const QPointer<QCPAbstractItem> &item : std::as_const(regionItems))
        if (item)
            plot->removeItem(item);
    regionItems.clear();
    // These point at text items just removed through regionItems, so both lists are emptied
    // together.
    regionLabels.clear();
    regionScheme = scheme;
    shownRegions = regionsOf(scheme);

    static const QColor tints[] = {QColor(70, 130, 180, 30), QColor(60, 179, 113, 30),
                                   QColor(218, 165, 32, 30), QColor(205, 92, 92, 30)};
    QCPLayer *layer = plot->layer(QStringLiteral("background"));
    for (int i = 0; i < shownRegions.size(); ++i) {
        const Region &region = shownRegions[i];
        auto *rect = new QCPItemRect(plot);
        rect->setLayer(layer);
        rect->setClipAxisRect(plot->axisRect());
        rect->setSelectable(false);
        for (QCPItemPosition *corner : {rect->topLeft, rect->bottomRight}) {
            // x is a frequency and y a share of the axis rect's height, 0 at the top and 1 at the
            // bottom, so a band fills the full height whatever the value axis shows. The types are
            // set before the coordinates because QCustomPlot converts existing coordinates when a
            // type changes.
            corner->setAxes(plot->xAxis, plot->yAxis);
            corner->setTypeX(QCPItemPosition::ptPlotCoords);
            corner->setTypeY(QCPItemPosition::ptAxisRectRatio);
        }
        // A logarithmic axis has no 0 and no infinity; these lie beyond any sweep.
        rect->topLeft->setCoords(std::max(region.from, 1e-3), 0.0);
        // The first IEC region is thus drawn from 0.001 Hz and the last one up to 1e12 Hz, while
        // the DL/T 911 borders pass unchanged.
        rect->bottomRight->setCoords(std::min(region.to, 1e12), 1.0);
        rect->setPen(Qt::NoPen);
        // Four tints cover the schemes here; a fifth region would start again with the first one.
        rect->setBrush(tints[i % 4]);
        regionItems.append(rect);

        auto *label = new QCPItemText(plot);
        label->setLayer(layer);
        label->setClipAxisRect(plot->axisRect());
        label->setSelectable(false);
        label->position->setAxes(plot->xAxis, plot->yAxis);
        label->position->setTypeX(QCPItemPosition::ptPlotCoords);
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->setPositionAlignment(Qt::AlignTop | Qt::AlignHCenter);
        label->setPadding(QMargins(2, 3, 2, 1));
        QFont font = plot->font();
        font.setPointSize(8);
        label->setFont(font);
        label->setColor(QColor(80, 80, 80));
        label->setText(region.name);
        regionItems.append(label);
        // placeRegionLabels pairs labels and regions by index, so exactly one label is added per
        // region, in the same order.
        regionLabels.append(label);
    }
    placeRegionLabels();
    for (QAction *action : regionGroup->actions())
        action->setChecked(action->data().toInt() == int(scheme));
    // While a resize is pending the plot has no final size yet; the resize event replots it
    // anyway.
    if (!plot->testAttribute(Qt::WA_PendingResizeEvent))
        plot->replot();
    // Emitted on each call, even if the scheme is the same as before.
    emit regionSchemeChanged(scheme);
}

// Each name sits over the middle of the part of its region in view, and only when that part is
// wide enough to hold it.
void QAFRChart::placeRegionLabels()
{
    const QCPRange view = plot->xAxis->range();
    for (int i = 0; i < regionLabels.size() && i < shownRegions.size(); ++i) {
        QCPItemText *label = regionLabels[i];
        if (!label)
            continue;
        const double from = std::max(shownRegions[i].from, view.lower);
        const double to = std::min(shownRegions[i].to, view.upper);
        // Catches regions outside the view: with 20 Hz to 10 kHz shown, a region from 20 kHz to 1
        // MHz gives from 20000 and to 10000. A start of zero or less is refused as well, having no
        // place on a logarithmic axis.
        if (!(from > 0.0 && from < to)) {
            label->setVisible(false);
            continue;
        }
        // The geometric mean is the visual middle on a logarithmic axis: for 2 kHz to 20 kHz it is
        // about 6.3 kHz, while the plain average of 11 kHz would sit too far right.
        const double middle = std::sqrt(from * to);
        label->position->setCoords(middle, 0.0);
        const double width = plot->xAxis->coordToPixel(to) - plot->xAxis->coordToPixel(from);
        // The extra 4 pixels are the left and right padding of 2 each given to the label in
        // setRegionScheme.
        const double needed = QFontMetricsF(label->font()).horizontalAdvance(label->text()) + 4;
        // Before the first layout the axis rect has no width to compare with, so the label is left
        // visible until a later call can measure it.
        label->setVisible(plot->axisRect()->width() <= 0 || width >= needed);
    }
}
