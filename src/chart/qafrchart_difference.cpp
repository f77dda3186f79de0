/*
 * Shows the difference between two curves on the chart, on an axis of its own left of the
 * amplitude axis, with a dashed line at zero. The curve, the axis and the zero line exist together
 * or not at all: setting takes down the previous set before it builds a new one. All three are
 * held by guarded pointers, so each test in the removal also covers an object the plot has already
 * deleted.
 */
#include "qafrchart.h"

#include <algorithm>
#include <cmath>

QColor QAFRChart::differenceColor()
{
    return QColor(214, 110, 0);
}

// A curve rather than a graph: the stored curves are addressed by their graph position, which
// one more graph would shift.
void QAFRChart::setDifferenceCurve(const QVector<double> &frequency,
                                   const QVector<double> &difference, const QString &name)
{
    removeDifferenceCurve();
    // With arrays of unequal length the shorter one decides. Empty input therefore acts as a plain
    // removal, since the old curve is already gone.
    const int count = int(std::min(frequency.size(), difference.size()));
    if (count == 0) {
        plot->replot();
        return;
    }

    QCPAxisRect *rect = plot->axisRect();
    differenceAxis = rect->addAxis(QCPAxis::atLeft);
    const QColor color = differenceColor();
    differenceAxis->setLabel(tr("Difference, dB"));
    differenceAxis->setLabelColor(color);
    differenceAxis->setTickLabelColor(color);
    differenceAxis->setBasePen(QPen(color));
    differenceAxis->setTickPen(QPen(color));
    differenceAxis->setSubTickPen(QPen(color));
    differenceAxis->grid()->setVisible(false);

    double largest = 0.0;
    for (int i = 0; i < count; ++i)
        if (std::isfinite(difference[i]))
            largest = std::max(largest, std::abs(difference[i]));
    // Symmetric about zero, so the eye reads above and below the reference at once; a near-zero
    // difference keeps a 1 dB scale instead of magnifying rounding.
    const double half = std::max(1.0, largest * 1.1);
    // A largest difference of 5 dB gives -5.5 to 5.5, one of 0.2 dB gives -1 to 1.
    differenceAxis->setRange(-half, half);

    differenceCurve = new QCPCurve(plot->xAxis, differenceAxis);
    differenceCurve->setName(name);
    QPen pen(color);
    pen.setWidthF(1.5);
    differenceCurve->setPen(pen);
    QVector<double> t(count), keys(count), values(count);
    for (int i = 0; i < count; ++i) {
        t[i] = i;
        keys[i] = frequency[i];
        values[i] = difference[i];
    }
    // The index serves as the curve parameter, so points are joined in the order given; it already
    // rises, hence the flag that skips sorting.
    differenceCurve->setData(t, keys, values, true);

    auto *zero = new QCPItemStraightLine(plot);
    zero->setObjectName(QStringLiteral("differenceZero"));
    zero->setClipAxisRect(rect);
    for (QCPItemPosition *position : {zero->point1, zero->point2})
        position->setAxes(plot->xAxis, differenceAxis);
    // Two points define an endless line; both keys are positive, so they are also valid on a
    // logarithmic axis.
    zero->point1->setCoords(1.0, 0.0);
    zero->point2->setCoords(10.0, 0.0);
    QPen zeroPen(color);
    zeroPen.setStyle(Qt::DashLine);
    zero->setPen(zeroPen);
    differenceZero = zero;

    // The frequency axis is fitted only when no stored or live curve is using it; a single
    // frequency leaves the range alone.
    if (graphRecords.isEmpty() && !liveAmpGraph) {
        const auto [lo, hi] = std::minmax_element(keys.cbegin(), keys.cend());
        if (*lo < *hi) {
            plot->xAxis->setRange(*lo, *hi);
            plot->xAxis2->setRange(*lo, *hi);
        }
    }
    plot->replot();
}

void QAFRChart::removeDifferenceCurve()
{
    // The line and the curve are placed on the axis, so they go before it does.
    if (differenceZero)
        plot->removeItem(differenceZero);
    if (differenceCurve)
        plot->removePlottable(differenceCurve);
    if (differenceAxis)
        plot->axisRect()->removeAxis(differenceAxis);
    plot->replot();
}
