/*
 * Compares the program's chart with a bare QCustomPlot showing the same curves, for a plain redraw
 * and for a wheel zoom step. The sweeps are generated once and given to both, and both plots go
 * through measure, so size, run count and event sequence are equal. The bare plot is measured
 * first and supplies the floor of each row.
 */
#include "bench_rows.h"
#include "benchfixtures.h"
#include "benchsupport.h"
#include "chart/qafrchart.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <qcustomplot.h>

namespace Bench {

namespace {

constexpr int curves = 10;
constexpr int points = 2000;

// One wheel step towards the middle of the plot, as a user's zoom.
void wheel(QCustomPlot *plot, int delta)
{
    const QPointF at(plot->width() / 2.0, plot->height() / 2.0);
    // An angle delta of 120 is one notch of an ordinary wheel, and a negative value turns it the
    // other way.
    QWheelEvent event(at, plot->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered synchronously, so the zoom has been handled before the replot and the event can
    // live on the stack.
    QCoreApplication::sendEvent(plot, &event);
    plot->replot();
}

struct Figures
{
    double replot = 0.0;
    double zoom = 0.0;
};

Figures measure(QCustomPlot *plot, int runs)
{
    // Showing the window, handling its events and drawing once come before the timing, so
    // first-time layout is not counted.
    plot->resize(1280, 800);
    plot->show();
    QCoreApplication::processEvents();
    plot->replot();
    Figures figures;
    figures.replot = medianMs(runs * 4, [&] { plot->replot(); });
    // In and out again, so that every step sees the same range.
    figures.zoom = medianMs(runs * 4,
                            [&] {
                                // The two steps cancel out, and the halving below gives the cost
                                // of one: 12 ms for the pair is reported as 6 ms.
                                wheel(plot, 120);
                                wheel(plot, -120);
                            }) /
                   2.0;
    return figures;
}

} // namespace

QList<Row> chartRows(int runs)
{
    QList<QList<QAChDataSet>> sweeps;
    for (int i = 0; i < curves; ++i)
        sweeps.append(sweep(points, i));

    // The floor: a bare QCustomPlot with the same curves on a logarithmic frequency axis.
    QCustomPlot bare;
    bare.xAxis->setScaleType(QCPAxis::stLogarithmic);
    bare.xAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    // Without iRangeZoom the plot would ignore the wheel, and the zoom floor would be just a
    // redraw.
    bare.setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    for (const QList<QAChDataSet> &curve : sweeps) {
        QVector<double> f, a;
        for (const QAChDataSet &point : curve) {
            f.append(point.frequency);
            a.append(point.amplitude);
        }
        // The true promises that the keys are already sorted, so QCustomPlot skips sorting; the
        // sweep must therefore come in ascending frequency.
        bare.addGraph()->setData(f, a, true);
    }
    bare.rescaleAxes();
    const Figures floor = measure(&bare, runs);

    QAFRChart chart(false);
    for (int i = 0; i < curves; ++i) {
        QList<double> f, a;
        for (const QAChDataSet &point : sweeps.at(i)) {
            f.append(point.frequency);
            a.append(point.amplitude);
        }
        TransformerCheckBoxName name;
        name.measureName = QStringLiteral("M%1").arg(i);
        // Name and index differ for each curve, so the chart receives ten distinct measurements.
        name.measureIndex = i;
        name.ampOrPhase = 1;
        chart.addChart(f, a, name);
    }
    const Figures measured = measure(chart.getPlot(), runs);

    const QString note =
        QStringLiteral("%1 curves of %2 points, 1280 x 800").arg(curves).arg(points);
    return {Row{QStringLiteral("chart replot"), QStringLiteral("a bare QCustomPlot, same curves"),
                floor.replot, measured.replot, QStringLiteral("ms"), 1.5, note},
            Row{QStringLiteral("chart wheel zoom step and replot"),
                QStringLiteral("the same on a bare QCustomPlot"), floor.zoom, measured.zoom,
                QStringLiteral("ms"), 1.5, note}};
}

} // namespace Bench
