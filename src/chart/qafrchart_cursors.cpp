/*
 * Reads the shown curves at two movable vertical lines and marks dips and peaks on them. A
 * cursor's state is its frequency in cursorFrequencies: a change of it runs through placeCursors,
 * which creates and moves the plot items, then updateCursorReadout, which rebuilds the text from
 * cursorReadout, and ends in a replot. Cursor readings and mark heights both come from valueAt,
 * where NaN means there is no value; the text then shows a dash and a mark is left out. The
 * resonance marks are independent of the cursors: marks holds the search results together with the
 * items drawn for them, so they can be redrawn without a new search.
 */
#include "chart/frequencyticker.h"
#include "common/figures.h"
#include "qafrchart.h"

#include <QAction>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Stands for a missing value. Arithmetic carries it through and ordered comparisons with it are
// false, so a missing curve value needs no special case until std::isfinite is asked at the end.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// How near, in pixels, a press must come to a cursor to take hold of it.
constexpr double grabDistance = 5.0;

// Brings a phase difference into the turn from -180 to 180 degrees, with 180 itself becoming -180.
// A test phase of -170 against a reference of 170 gives -340, which comes out as 20. NaN passes
// through unchanged.
double wrapDegrees(double degrees)
{
    double d = std::fmod(degrees + 180.0, 360.0);
    // fmod keeps the sign of its first argument: -340 + 180 leaves -160, which has to be lifted to
    // 200 before the 180 is taken off again.
    if (d < 0)
        d += 360.0;
    return d - 180.0;
}

} // namespace

double QAFRChart::valueAt(const QCPGraph *graph, double frequency)
{
    // Written as a negated comparison so that a NaN frequency is turned away along with zero and
    // negative ones.
    if (!graph || !(frequency > 0.0))
        return notANumber;
    const QSharedPointer<QCPGraphDataContainer> data = graph->data();
    if (data->isEmpty())
        return notANumber;
    // Finds the first point at or above the frequency. The binary search relies on the graph's
    // container keeping its points sorted by key.
    auto upper =
        std::lower_bound(data->constBegin(), data->constEnd(), frequency,
                         [](const QCPGraphData &point, double key) { return point.key < key; });
    if (upper == data->constEnd())
        return notANumber;
    // An exact hit returns the stored value. This must come before the test for the first point,
    // which has no lower neighbour but is still readable at its own frequency.
    if (upper->key == frequency)
        return upper->value;
    if (upper == data->constBegin())
        return notANumber;
    const auto lower = upper - 1;
    // The logarithm below needs a positive lower key; a point stored at 0 Hz cannot be
    // interpolated from.
    if (!(lower->key > 0.0))
        return notANumber;
    // The fraction of the way in log frequency: 1000 Hz between points at 100 Hz and 10000 Hz
    // gives 0.5. With values 1 and 100 there, a logarithmic value axis reads 10 and a linear one
    // 50.5.
    const double t = std::log(frequency / lower->key) / std::log(upper->key / lower->key);
    // On a logarithmic value axis the straight line between two points is one in log value.
    if (graph->valueAxis() && graph->valueAxis()->scaleType() == QCPAxis::stLogarithmic &&
        lower->value > 0.0 && upper->value > 0.0)
        return lower->value * std::pow(upper->value / lower->value, t);
    return lower->value + t * (upper->value - lower->value);
}

void QAFRChart::setCursorsShown(bool shown)
{
    cursorsShown = shown;
    if (cursorsToggle->isChecked() != shown)
        cursorsToggle->setChecked(shown);
    if (shown) {
        // Put where they can be seen: a third and two thirds across the frequencies in view.
        const QCPRange view = plot->xAxis->range();
        // A cursor already in view keeps its place, so hiding and showing does not lose it. The
        // steps are even on a logarithmic scale: a view from 10 Hz to 10000 Hz puts the cursors at
        // 100 Hz and 1000 Hz.
        for (int c = 0; c < 2; ++c) {
            if (!view.contains(cursorFrequencies[c]))
                cursorFrequencies[c] =
                    view.lower * std::pow(view.upper / view.lower, (c + 1) / 3.0);
        }
    }
    // Needed when hiding as well: updateCursorReadout returns early then and takes away only the
    // text, while this call hides the lines and their labels.
    placeCursors();
    updateCursorReadout();
    plot->replot();
}

void QAFRChart::setCursorFrequency(int cursor, double frequency)
{
    if (cursor < 0 || cursor > 1 || !(frequency > 0.0) || !std::isfinite(frequency))
        return;
    // Stored even while the cursors are hidden; setCursorsShown keeps the value if it lies in
    // view.
    cursorFrequencies[cursor] = frequency;
    placeCursors();
    updateCursorReadout();
    plot->replot();
}

double QAFRChart::getCursorFrequency(int cursor) const
{
    return cursor >= 0 && cursor <= 1 ? cursorFrequencies[cursor] : notANumber;
}

void QAFRChart::setCursorPair(const GraphKey &reference, const GraphKey &test)
{
    chosenReference = reference;
    chosenTest = test;
    updateCursorReadout();
    plot->replot();
}

void QAFRChart::clearCursorPair()
{
    chosenReference.reset();
    chosenTest.reset();
    updateCursorReadout();
    plot->replot();
}

// Falls back to the first entry of ampMeasureIndexes, so without a chosen pair the reference
// changes as that list does.
std::optional<QAFRChart::GraphKey> QAFRChart::pairReference() const
{
    if (chosenReference)
        return chosenReference;
    if (!ampMeasureIndexes.isEmpty())
        return ampMeasureIndexes.first();
    return std::nullopt;
}

std::optional<QAFRChart::GraphKey> QAFRChart::pairTest() const
{
    if (chosenTest)
        return chosenTest;
    const std::optional<GraphKey> reference = pairReference();
    // Takes the first measurement that differs from the reference. Keys compare both indexes, so
    // measurement 0 of one object can be paired with measurement 0 of the other.
    for (const GraphKey &key : ampMeasureIndexes)
        if (!reference || !(key == *reference))
            return key;
    return std::nullopt;
}

// The lines span the plot's height whatever the value axes show, so their vertical ends are
// given as fractions of the axis rect.
void QAFRChart::placeCursors()
{
    for (int c = 0; c < 2; ++c) {
        // The items are created on first showing and belong to the plot; the pointers turn null if
        // it deletes them. Line and label are made together and only the line is tested, so code
        // that removes one must remove both.
        if (!cursorLines[c]) {
            if (!cursorsShown)
                continue;
            auto *line = new QCPItemStraightLine(plot);
            line->setSelectable(false);
            line->setClipAxisRect(plot->axisRect());
            // Horizontally the points follow the frequency axis, vertically the axis rect. The
            // types are set before any coordinates, because the numbers given to setCoords are
            // read according to the type in force.
            for (QCPItemPosition *point : {line->point1, line->point2}) {
                point->setAxes(plot->xAxis, plot->yAxis);
                point->setTypeX(QCPItemPosition::ptPlotCoords);
                point->setTypeY(QCPItemPosition::ptAxisRectRatio);
            }
            QPen pen(QColor(40, 40, 40));
            pen.setStyle(c == 0 ? Qt::DashLine : Qt::DashDotLine);
            pen.setWidthF(1.2);
            line->setPen(pen);
            cursorLines[c] = line;

            auto *label = new QCPItemText(plot);
            label->setSelectable(false);
            label->setClipAxisRect(plot->axisRect());
            label->position->setAxes(plot->xAxis, plot->yAxis);
            label->position->setTypeX(QCPItemPosition::ptPlotCoords);
            label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
            label->setPositionAlignment(Qt::AlignTop | Qt::AlignLeft);
            label->setPadding(QMargins(3, 1, 3, 1));
            label->setBrush(QColor(255, 255, 255, 210));
            label->setText(QString::number(c + 1));
            cursorLabels[c] = label;
        }
        // Ratio 0 is the top of the axis rect and 1 the bottom. Two points with the same frequency
        // make the line vertical.
        cursorLines[c]->point1->setCoords(cursorFrequencies[c], 0.0);
        cursorLines[c]->point2->setCoords(cursorFrequencies[c], 1.0);
        cursorLines[c]->setVisible(cursorsShown);
        cursorLabels[c]->position->setCoords(cursorFrequencies[c], 0.07);
        cursorLabels[c]->setVisible(cursorsShown);
    }
    if (!cursorText && cursorsShown) {
        auto *text = new QCPItemText(plot);
        text->setSelectable(false);
        text->position->setType(QCPItemPosition::ptAxisRectRatio);
        text->position->setAxisRect(plot->axisRect());
        text->position->setCoords(0.005, 0.995);
        text->setPositionAlignment(Qt::AlignBottom | Qt::AlignLeft);
        text->setTextAlignment(Qt::AlignLeft);
        text->setPadding(QMargins(4, 3, 4, 3));
        text->setBrush(QColor(255, 255, 255, 225));
        text->setPen(QPen(QColor(160, 160, 160)));
        QFont font = plot->font();
        font.setPointSize(9);
        text->setFont(font);
        cursorText = text;
    }
    if (cursorText)
        cursorText->setVisible(cursorsShown);
}

QAFRChart::CursorReadout QAFRChart::cursorReadout() const
{
    CursorReadout readout;
    for (int c = 0; c < 2; ++c)
        readout.frequency[c] = cursorFrequencies[c];
    for (const StoredCurve &curve : graphRecords) {
        // The graph pointer is null once the plot has deleted the graph; such a record gives no
        // reading.
        if (!curve.graph)
            continue;
        CursorValue value;
        value.curve = curve.name;
        for (int c = 0; c < 2; ++c) {
            value.value[c] = valueAt(curve.graph, cursorFrequencies[c]);
            value.valid[c] = std::isfinite(value.value[c]);
        }
        readout.values.append(value);
    }

    const std::optional<GraphKey> reference = pairReference();
    const std::optional<GraphKey> test = pairTest();
    // Without two different measurements hasPair stays false and the differences keep their
    // initial 0.0, which is no result. Callers must look at hasPair first.
    if (!reference || !test || *reference == *test)
        return readout;
    readout.hasPair = true;
    const StoredCurve *referenceAmplitude = curveOf(*reference, true);
    const StoredCurve *testAmplitude = curveOf(*test, true);
    const StoredCurve *referencePhase = curveOf(*reference, false);
    const StoredCurve *testPhase = curveOf(*test, false);
    for (int c = 0; c < 2; ++c) {
        const double f = cursorFrequencies[c];
        // Preset for each cursor, so a missing amplitude or phase curve leaves only its own
        // figures empty and the other still counts.
        readout.decibels[c] = readout.percent[c] = readout.degrees[c] = notANumber;
        if (referenceAmplitude && testAmplitude) {
            const double x = valueAt(referenceAmplitude->graph, f);
            const double y = valueAt(testAmplitude->graph, f);
            // Amplitudes are already in decibels, so their difference is the level change: -20 dB
            // is a tenth of the magnitude, or -90 percent. The other quantities are linear and
            // need the ratio: 200 against 100 gives about 6.02 dB and 100 percent.
            if (quantity == Quantity::Amplitude) {
                readout.decibels[c] = y - x;
                readout.percent[c] = (std::pow(10.0, (y - x) / 20.0) - 1.0) * 100.0;
            } else if (x > 0.0 && y > 0.0) {
                readout.decibels[c] = 20.0 * std::log10(y / x);
                readout.percent[c] = (y / x - 1.0) * 100.0;
            }
        }
        if (referencePhase && testPhase)
            readout.degrees[c] =
                wrapDegrees(valueAt(testPhase->graph, f) - valueAt(referencePhase->graph, f));
    }
    return readout;
}

QString QAFRChart::cursorReadoutText() const
{
    const CursorReadout r = cursorReadout();
    const auto number = [](double value, bool valid) {
        return valid ? Figures::number(value, 'g', 5) : QStringLiteral("—");
    };
    QStringList lines;
    lines << tr("Cursor 1: %1    Cursor 2: %2")
                 .arg(FrequencyTicker::label(r.frequency[0], 5),
                      FrequencyTicker::label(r.frequency[1], 5));
    // A CursorValue carries only the curve's name record, so the stored curve is looked up again
    // by kind and key to get the text its legend entry uses.
    for (const CursorValue &value : r.values) {
        const StoredCurve *curve = nullptr;
        for (const StoredCurve &c : graphRecords)
            if (c.name.ampOrPhase == value.curve.ampOrPhase && keyOf(c.name) == keyOf(value.curve))
                curve = &c;
        const QString name = curve ? legendText(*curve) : value.curve.measureName;
        // The values go into one arg call, which replaces all places at once; a percent sign with
        // a digit in a curve's name is therefore not taken for a placeholder.
        lines << QStringLiteral("%1:  %2  |  %3 %4")
                     .arg(name, number(value.value[0], value.valid[0]),
                          number(value.value[1], value.valid[1]),
                          valueUnit(value.curve.ampOrPhase == 1));
    }
    if (r.hasPair) {
        QStringList parts;
        for (int c = 0; c < 2; ++c) {
            // Decibels and percent are worked out together, so one flag serves both; the phase has
            // its own.
            const bool level = std::isfinite(r.decibels[c]);
            const bool phase = std::isfinite(r.degrees[c]);
            parts << tr("%1 dB (%2 %), %3°")
                         .arg(number(r.decibels[c], level), number(r.percent[c], level),
                              number(r.degrees[c], phase));
        }
        lines << tr("Y − X:  %1  |  %2").arg(parts[0], parts[1]);
    }
    return lines.join(QLatin1Char('\n'));
}

void QAFRChart::updateCursorReadout()
{
    if (!cursorsShown) {
        if (cursorText)
            cursorText->setVisible(false);
        return;
    }
    // Must come before setText, since placeCursors creates cursorText when it does not exist yet.
    // The replot is left to the caller.
    placeCursors();
    cursorText->setText(cursorReadoutText());
}

bool QAFRChart::grabCursor(QMouseEvent *event)
{
    // Forgets the previous hold first, so a press that misses both cursors also ends an earlier
    // drag.
    draggedCursor = -1;
    if (!event || !cursorsShown || event->button() != Qt::LeftButton)
        return false;
    const double x = event->position().x();
    double nearest = grabDistance;
    for (int c = 0; c < 2; ++c) {
        const double distance = std::abs(plot->xAxis->coordToPixel(cursorFrequencies[c]) - x);
        // The limit shrinks to the nearest cursor found so far. Equality counts, so a press
        // exactly 5 pixels away still holds, and of two cursors equally near the second is taken.
        if (distance <= nearest) {
            nearest = distance;
            draggedCursor = c;
        }
    }
    return draggedCursor >= 0;
}

void QAFRChart::dragCursor(QMouseEvent *event)
{
    // A move event reports no single button, so the set of buttons held down is tested instead.
    if (!event || draggedCursor < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const double frequency = plot->xAxis->pixelToCoord(event->position().x());
    // On a linear axis the pointer can reach zero or negative frequencies; the cursor then stays
    // at its last place.
    if (frequency > 0.0 && std::isfinite(frequency)) {
        cursorFrequencies[draggedCursor] = frequency;
        placeCursors();
        updateCursorReadout();
        // Queued, so that a burst of mouse moves does not force a full redraw for each one.
        plot->replot(QCustomPlot::rpQueuedReplot);
    }
}

// Searches the instrument's amplitudes, not the values drawn, so the extrema do not depend on the
// quantity shown. Without points from instrumentPoints, the keys and values kept with the stored
// amplitude curve are used.
QList<Resonances::Extremum> QAFRChart::findExtrema(const GraphKey &key) const
{
    QList<QAChDataSet> points = instrumentPoints(key);
    if (points.isEmpty()) {
        if (const StoredCurve *curve = curveOf(key, true))
            for (qsizetype i = 0; i < curve->keys.size() && i < curve->values.size(); ++i)
                points.append({curve->keys[i], curve->values[i], 0.0});
    }
    QVector<double> logFrequency, amplitude;
    for (const QAChDataSet &point : std::as_const(points)) {
        if (!(point.frequency > 0.0) || !std::isfinite(point.amplitude))
            continue;
        const double lf = std::log10(point.frequency);
        // Keeps the log frequencies strictly rising: of 100, 100, 90 and 200 Hz only the first 100
        // and the 200 remain.
        if (!logFrequency.isEmpty() && lf <= logFrequency.last())
            continue;
        logFrequency.append(lf);
        amplitude.append(point.amplitude);
    }
    return Resonances::find(logFrequency, amplitude);
}

void QAFRChart::markResonances(const GraphKey &key)
{
    // Has to run before marks is replaced, because the list of drawn items lives in it; otherwise
    // they would stay on the plot with nothing left to remove them by.
    removeResonanceItems();
    marks = ResonanceMarks();
    marks.kind = ResonanceMarks::Kind::Curve;
    marks.first = key;
    marks.extrema = findExtrema(key);
    resonancesToggle->setChecked(true);
    shiftsToggle->setChecked(false);
    drawResonanceMarks();
    plot->replot();
}

void QAFRChart::markResonanceShifts(const GraphKey &reference, const GraphKey &test)
{
    removeResonanceItems();
    marks = ResonanceMarks();
    marks.kind = ResonanceMarks::Kind::Shifts;
    marks.first = reference;
    marks.second = test;
    // Only the matched pairs are kept; marks.extrema stays empty in this mode.
    marks.shifts = Resonances::match(findExtrema(reference), findExtrema(test));
    resonancesToggle->setChecked(false);
    shiftsToggle->setChecked(true);
    drawResonanceMarks();
    plot->replot();
}

void QAFRChart::clearResonanceMarks()
{
    removeResonanceItems();
    marks = ResonanceMarks();
    resonancesToggle->setChecked(false);
    shiftsToggle->setChecked(false);
    plot->replot();
}

void QAFRChart::removeResonanceItems()
{
    // An item the plot has already deleted is null here and is skipped. Kind, keys and results in
    // marks are left alone, which lets drawResonanceMarks start with this call.
    for (const QPointer<QCPAbstractItem> &item : std::as_const(marks.items))
        if (item)
            plot->removeItem(item);
    marks.items.clear();
}

QCPItemText *QAFRChart::markAt(const StoredCurve &curve, double frequency, const QString &text,
                               Qt::Alignment alignment, const QColor &color)
{
    const double value = valueAt(curve.graph, frequency);
    // Also covers a curve without a graph, for which valueAt gives NaN, so the graph can be used
    // below.
    if (!std::isfinite(value))
        return nullptr;
    auto *label = new QCPItemText(plot);
    label->setSelectable(false);
    label->setClipAxisRect(plot->axisRect());
    label->position->setAxes(plot->xAxis, curve.graph->valueAxis());
    label->position->setCoords(frequency, value);
    label->setPositionAlignment(alignment);
    label->setTextAlignment(Qt::AlignHCenter);
    QFont font = plot->font();
    font.setPointSize(8);
    label->setFont(font);
    label->setColor(color);
    // Registered in marks.items so that removeResonanceItems finds the label later.
    marks.items.append(label);
    label->setText(text);
    return label;
}

// The marks sit on the amplitude curve as drawn, in whichever quantity it shows; a peak's text
// stands above it, a dip's below.
void QAFRChart::drawResonanceMarks()
{
    removeResonanceItems();
    // The alignment names the edge of the text that sits on the point: bottom for a peak, top for
    // a dip. The arrow is on that same edge and points at the curve.
    const auto kindAlignment = [](bool peak) {
        return Qt::AlignHCenter | (peak ? Qt::AlignBottom : Qt::AlignTop);
    };
    const auto kindText = [](bool peak, const QString &what) {
        return peak ? what + QStringLiteral("\n▼") : QStringLiteral("▲\n") + what;
    };
    if (marks.kind == ResonanceMarks::Kind::Curve) {
        const StoredCurve *curve = curveOf(marks.first, true);
        // With the curve not shown nothing is drawn, but the results stay in marks for a later
        // call.
        if (!curve)
            return;
        for (const Resonances::Extremum &e : std::as_const(marks.extrema))
            markAt(*curve, e.frequency, kindText(e.peak, FrequencyTicker::label(e.frequency, 4)),
                   kindAlignment(e.peak), curve->graph->pen().color());
    } else if (marks.kind == ResonanceMarks::Kind::Shifts) {
        const StoredCurve *reference = curveOf(marks.first, true);
        const StoredCurve *test = curveOf(marks.second, true);
        if (!reference || !test)
            return;
        for (const Resonances::Shift &shift : std::as_const(marks.shifts)) {
            const double x = valueAt(reference->graph, shift.reference.frequency);
            const double y = valueAt(test->graph, shift.test.frequency);
            // A shift needs both ends on the curves as drawn; if either has no value there,
            // neither arrow nor label appears.
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            auto *line = new QCPItemLine(plot);
            line->setSelectable(false);
            line->setClipAxisRect(plot->axisRect());
            // Each end uses its own graph's value axis; the arrowhead is at the test curve's end.
            line->start->setAxes(plot->xAxis, reference->graph->valueAxis());
            line->end->setAxes(plot->xAxis, test->graph->valueAxis());
            line->start->setCoords(shift.reference.frequency, x);
            line->end->setCoords(shift.test.frequency, y);
            QPen pen(QColor(120, 0, 120));
            pen.setWidthF(1.5);
            line->setPen(pen);
            line->setHead(QCPLineEnding::esSpikeArrow);
            marks.items.append(line);
            const double percent = shift.percent();
            // A plus is added for zero and rises, and small shifts get more digits: 3.456 is given
            // two decimals, 12.34 only one.
            const QString text = (percent >= 0 ? QStringLiteral("+") : QString()) +
                                 Figures::number(percent, 'f', std::abs(percent) < 10 ? 2 : 1) +
                                 QStringLiteral(" %");
            markAt(*test, shift.test.frequency, kindText(shift.test.peak, text),
                   kindAlignment(shift.test.peak), QColor(120, 0, 120));
        }
    }
}
