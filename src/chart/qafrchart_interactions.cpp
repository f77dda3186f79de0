/*
 * Answers the mouse on the chart: dragging, zooming, selecting, renaming, moving the legend and
 * reading values off the curves. rememberPress stores a press and mouseRelease judges it, calling
 * slotMousePress only for a left click that neither travelled nor moved a cursor. The read-out
 * writes its values into the graphs' own names; clearReadout replaces them with what legendText
 * gives and hides the markers. graphRecords ties a stored curve to its graph, its tracer and a
 * name typed by the user, so a rename has to reach both the graph and the record.
 */
#include "qafrchart.h"

#include <QAction>
#include <QDebug>
#include <QInputDialog>
#include <QMenu>
#include <cmath>

// A press on a selected axis drags along that axis only; selection is off by default, so the
// drag normally moves both ways.
void QAFRChart::mousePress()
{
    // The horizontal axis is asked first, so with both axes selected only that one drags. The
    // directions are set anew on each call, so an earlier restriction does not linger.
    if (plot->xAxis->selectedParts().testFlag(QCPAxis::spAxis))
        plot->axisRect()->setRangeDrag(plot->xAxis->orientation());
    else if (plot->yAxis->selectedParts().testFlag(QCPAxis::spAxis))
        plot->axisRect()->setRangeDrag(plot->yAxis->orientation());
    else
        plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
}

// Picks the zoom directions by the same rule as mousePress, so a selected axis confines the wheel
// to itself and the horizontal one wins if both are selected.
void QAFRChart::mouseWheel()
{
    if (plot->xAxis->selectedParts().testFlag(QCPAxis::spAxis))
        plot->axisRect()->setRangeZoom(plot->xAxis->orientation());
    else if (plot->yAxis->selectedParts().testFlag(QCPAxis::spAxis))
        plot->axisRect()->setRangeZoom(plot->yAxis->orientation());
    else
        plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
}

// Spreads a selection to what belongs with it: an axis to its opposite side, a legend entry to its
// graph and a graph to its legend entry. It only adds selections and never clears one.
void QAFRChart::selectionChanged()
{
    const QCPAxis::SelectableParts both = QCPAxis::spAxis | QCPAxis::spTickLabels;
    const QList<QPair<QCPAxis *, QCPAxis *>> pairs = {{plot->xAxis, plot->xAxis2},
                                                      {plot->yAxis, plot->yAxis2}};
    for (const auto &pair : pairs) {
        if (pair.first->selectedParts().testFlag(QCPAxis::spAxis) ||
            pair.first->selectedParts().testFlag(QCPAxis::spTickLabels) ||
            pair.second->selectedParts().testFlag(QCPAxis::spAxis) ||
            pair.second->selectedParts().testFlag(QCPAxis::spTickLabels)) {
            // mousePress and mouseWheel look only at spAxis of xAxis and yAxis. Setting both parts
            // on both sides lets them react as well when the tick labels or the opposite axis were
            // clicked.
            pair.first->setSelectedParts(both);
            pair.second->setSelectedParts(both);
        }
    }
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        // Null for a graph that has no legend entry; its own selection then decides alone.
        QCPPlottableLegendItem *item = plot->legend->itemWithPlottable(graph);
        if ((item && item->selected()) || graph->selected()) {
            if (item)
                item->setSelected(true);
            // Widens the selection to the whole data range, so a curve picked at one point or
            // through its legend entry is highlighted from end to end.
            graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
        }
    }
}

// Renames an axis only when its label was hit, not its line or tick labels. A name given to a
// value axis lasts until setupValueAxes next writes the label for the chosen quantity.
void QAFRChart::axisLabelDoubleClick(QCPAxis *axis, QCPAxis::SelectablePart part)
{
    if (!axis || part != QCPAxis::spAxisLabel)
        return;
    bool ok = false;
    const QString label = QInputDialog::getText(nullptr, QStringLiteral("QCustomPlot example"),
                                                QStringLiteral("New axis label:"),
                                                QLineEdit::Normal, axis->label(), &ok);
    if (ok) {
        axis->setLabel(label);
        plot->replot();
    }
}

void QAFRChart::legendDoubleClick(QCPLegend *legend, QCPAbstractLegendItem *item)
{
    Q_UNUSED(legend)
    auto *plottableItem = qobject_cast<QCPPlottableLegendItem *>(item);
    // Null both when no item was hit and when the item does not stand for a plottable.
    if (!plottableItem)
        return;
    QCPAbstractPlottable *plottable = plottableItem->plottable();
    bool ok = false;
    const QString name = QInputDialog::getText(nullptr, QStringLiteral("QCustomPlot example"),
                                               QStringLiteral("New graph name:"), QLineEdit::Normal,
                                               plottable->name(), &ok);
    if (!ok)
        return;
    plottable->setName(name);
    // The record keeps the typed name too, because slotMousePress and clearReadout both overwrite
    // the graph's own name.
    for (StoredCurve &curve : graphRecords)
        if (curve.graph == plottable) {
            curve.renamed = true;
            curve.userName = name;
        }
    plot->replot();
}

void QAFRChart::contextMenuRequest(QPoint pos)
{
    // popup() returns at once, so the menu has to outlive this method; having no parent, it
    // deletes itself when closed.
    auto *menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // selectTest gives a negative distance for a miss, so the move entries appear only when the
    // legend was hit.
    if (plot->legend->selectTest(pos, false) >= 0) {
        const QList<QPair<QString, Qt::Alignment>> moves = {
            {tr("Move to top left"), Qt::AlignTop | Qt::AlignLeft},
            {tr("Move to top center"), Qt::AlignTop | Qt::AlignHCenter},
            {tr("Move to top right"), Qt::AlignTop | Qt::AlignRight},
            {tr("Move to bottom right"), Qt::AlignBottom | Qt::AlignRight},
            {tr("Move to bottom left"), Qt::AlignBottom | Qt::AlignLeft},
        };
        // The alignment travels as an int in the action's data, where moveLegend reads it back; a
        // new corner needs only a new row in the list.
        for (const auto &move : moves)
            menu->addAction(move.first, this, &QAFRChart::moveLegend)->setData(int(move.second));
    }
    menu->popup(plot->mapToGlobal(pos));
}

void QAFRChart::moveLegend()
{
    // sender() is set only while a signal is being delivered, so a direct call ends here without
    // moving anything.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    bool ok = false;
    const int alignment = action->data().toInt(&ok);
    if (!ok)
        return;
    // Index 0 is the legend, the element QCustomPlot places first in the inset layout by default.
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::Alignment(alignment));
    plot->replot();
}

// The read-out: every curve's marker jumps to its data point nearest the clicked frequency and
// the legend shows the values there, the top entry the frequency of the first marker.
void QAFRChart::slotMousePress(QMouseEvent *event)
{
    if (!event || plot->graphCount() == 0)
        return;
    const double key = plot->xAxis->pixelToCoord(std::round(event->position().x()));
    QCPItemTracer *first = nullptr;
    for (const StoredCurve &curve : std::as_const(graphRecords)) {
        QCPItemTracer *tracer = curve.tracer;
        if (!tracer || !curve.graph)
            continue;
        // The first curve with both a tracer and a graph supplies the frequency shown at the top
        // of the legend.
        if (!first)
            first = tracer;
        tracer->setGraphKey(key);
        // Positions are normally worked out while drawing, which a hidden tracer skips; the
        // read-out must follow the click even after a removal hid the markers.
        tracer->setVisible(true);
        tracer->updatePosition();
        const TransformerCheckBoxName &record = curve.name;
        const QString unit = valueUnit(record.ampOrPhase == 1);
        // Six significant digits: a value of -23.456789 in dB is shown as "-23.4568" followed by
        // the unit.
        curve.graph->setName(curveLabel(curve) + QStringLiteral(" - ") +
                             QString::number(tracer->position->value(), 'g', 6) + unit);
        if (debugOutput)
            qDebug().noquote() << QString::number(first->position->key(), 'g', 6);
    }
    // Shows the key the tracer settled on, not the raw clicked one, so the frequency belongs to
    // the values listed below it.
    if (first)
        showFrequencyReadout(first->position->key());
    plot->replot();
}

// Keeps the button and the place of the press, the two things mouseRelease needs to tell a click
// from a drag.
void QAFRChart::rememberPress(QMouseEvent *event)
{
    if (!event)
        return;
    pressButton = event->button();
    pressPosition = event->position().toPoint();
}

// The plot counts a release within a few pixels of its press as a click, not a drag; the
// read-out follows the same rule, and only for the left button (the right one opens the menu).
void QAFRChart::mouseRelease(QMouseEvent *event)
{
    // The button is copied and reset before any early return, so a release without its own press
    // cannot pass for a click.
    const Qt::MouseButton pressed = pressButton;
    pressButton = Qt::NoButton;
    // A press that took hold of a cursor moved the cursor, not the read-out.
    if (draggedCursor >= 0) {
        draggedCursor = -1;
        return;
    }
    if (!event || event->button() != Qt::LeftButton || pressed != Qt::LeftButton)
        return;
    // Horizontal and vertical travel are added: 3 pixels across and 2 down count as 5. A sum equal
    // to clickDistance is still a click.
    if ((event->position().toPoint() - pressPosition).manhattanLength() > clickDistance)
        return;
    slotMousePress(event);
}

// Scales the unit to the size of the frequency: 999.5 stays in Hz, 1000 becomes 1 kHz and 1500000
// becomes 1.5 MHz. The text is carried by the name of frequencyCurve, which has to exist by then.
void QAFRChart::showFrequencyReadout(double frequency)
{
    QString text = tr("Frequency : ");
    if (frequency < 1000)
        text += QString::number(frequency, 'g', 6) + tr("Hz");
    else if (frequency < 1000000)
        text += QString::number(frequency / 1000, 'g', 6) + tr("kHz");
    else
        text += QString::number(frequency / 1000000, 'g', 6) + tr("MHz");
    frequencyCurve->setName(text);
    // The entry is added once and only renamed on later clicks. The new row pushes the other
    // entries down; without it, cell 0,0 would already be taken.
    if (!isFrequencyReadoutShown()) {
        QCPLegend *legend = plot->legend;
        legend->insertRow(0);
        legend->addElement(0, 0, new QCPPlottableLegendItem(legend, frequencyCurve));
    }
}

bool QAFRChart::isFrequencyReadoutShown() const
{
    return plot->legend->hasItemWithPlottable(frequencyCurve);
}

// Takes the read-out off the legend but keeps frequencyCurve itself for the next click.
void QAFRChart::clearReadout()
{
    frequencyCurve->setName(QString());
    frequencyCurve->removeFromLegend();
    for (const StoredCurve &curve : std::as_const(graphRecords)) {
        if (curve.graph)
            curve.graph->setName(legendText(curve));
        if (curve.tracer)
            curve.tracer->setVisible(false);
    }
    plot->replot();
}

namespace {

// Widens range to take in other; an invalid range takes other as it is.
void include(QCPRange &range, bool &valid, const QCPRange &other)
{
    if (!valid) {
        range = other;
        valid = true;
        return;
    }
    range.expand(other);
}

} // namespace

// The extents are worked out again from every curve on the chart, stored and live, with the
// windows a flat curve gets when drawn; an axis with no curve of its kind keeps its last extents.
void QAFRChart::showAll()
{
    // The last extents are only a fallback. The first curve found replaces them: with -80 to 0
    // remembered and a curve from -40 to -20, the result is -40 to -20.
    QCPRange frequency(freqLower, freqUpper), amplitude(ampLower, ampUpper),
        phase(phaseLower, phaseUpper);
    bool anyFrequency = false, anyAmplitude = false, anyPhase = false;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        bool found = false;
        const QCPRange keys = graph->getKeyRange(found);
        if (!found)
            continue;
        const QCPRange values = graph->getValueRange(found);
        if (!found)
            continue;
        include(frequency, anyFrequency, keys);
        if (graph->valueAxis() == plot->yAxis)
            include(amplitude, anyAmplitude, values);
        else if (graph->valueAxis() == plot->yAxis2)
            include(phase, anyPhase, values);
    }
    if (anyAmplitude)
        applyMinimumWindow(amplitude.lower, amplitude.upper, 2.0);
    if (anyPhase)
        applyMinimumWindow(phase.lower, phase.upper, 6.0);
    // Frequencies get no minimum window, so a curve with a single frequency leaves the horizontal
    // axis as it was.
    if (frequency.lower < frequency.upper)
        plot->xAxis->setRange(frequency);
    plot->yAxis->setRange(amplitude);
    plot->yAxis2->setRange(phase);
    plot->replot();
}

// Double-clicking the plot's free area, not a legend entry or an axis, shows every curve again.
void QAFRChart::plotDoubleClick(QMouseEvent *event)
{
    if (!event)
        return;
    const QPointF pos = event->position();
    // rect() is the inner area without the margins, so tick labels and axis labels fall outside
    // it.
    if (!plot->axisRect()->rect().contains(pos.toPoint()))
        return;
    // The legend lies inside the axis rect and needs its own test; a hidden one must not block the
    // double click.
    if (plot->legend->visible() && plot->legend->selectTest(pos, false) >= 0)
        return;
    showAll();
}

// Reports a clicked point through statusBarMessage. Plottables without a one-dimensional data
// interface have no point index to look up and are passed over.
void QAFRChart::graphClicked(QCPAbstractPlottable *plottable, int dataIndex)
{
    if (!plottable || !plottable->interface1D())
        return;
    const double value = plottable->interface1D()->dataMainValue(dataIndex);
    emit statusBarMessage(QStringLiteral("Clicked on graph '%1' at data point #%2 with value %3.")
                              .arg(plottable->name())
                              .arg(dataIndex)
                              .arg(value));
}

// The title is found through sender(), so this works only as a slot connected to a text element's
// signal.
void QAFRChart::titleDoubleClick(QMouseEvent *event)
{
    Q_UNUSED(event)
    auto *title = qobject_cast<QCPTextElement *>(sender());
    if (!title)
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, QStringLiteral("QCustomPlot example"),
                                               QStringLiteral("New plot title:"), QLineEdit::Normal,
                                               title->text(), &ok);
    if (ok) {
        title->setText(text);
        plot->replot();
    }
}

// Shows the pointer's place in axis coordinates, with y read on yAxis even over a phase curve. The
// fraction is cut towards zero: 1234.9 gives 1234 and -3.7 gives -3.
void QAFRChart::showPointToolTip(QMouseEvent *event)
{
    if (!event)
        return;
    const int x = int(plot->xAxis->pixelToCoord(event->position().x()));
    const int y = int(plot->yAxis->pixelToCoord(event->position().y()));
    plot->setToolTip(QStringLiteral("%1 , %2").arg(x).arg(y));
}
