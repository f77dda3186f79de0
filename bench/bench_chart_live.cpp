// Feeds a full-length sweep to the chart the way the device link delivers it (batches of 16
// points at the serial line's pace) and reports the chart's cost per point at the start and at
// the end of the sweep, so that a cost growing with the number of points drawn shows up.
//
//   bench_chart_live [--unpaced] [--points N]
//
// Paced (default): batches arrive at the line's 1190 points per second and the event loop runs
// in between, as in the program; the run takes about a minute. Unpaced: batches follow each other
// as fast as the chart takes them.

#include "chart/qafrchart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <cstdio>

namespace {

constexpr int batchSize = 16;
constexpr double linePointsPerSecond = 1190.0;
constexpr int windowPoints = 4096;

struct Window
{
    qint64 drawNs = 0;   // inside drawMeasuredChart, less the redraws it started itself
    qint64 replotNs = 0; // inside redraws, wherever they were started
    int replots = 0;
    int replotsInDraw = 0; // started by drawMeasuredChart itself (ticker switches)
    int points = 0;
    qint64 wallNs = 0;
};

QAChDataSet sweepPoint(int i, int count)
{
    const double f = 20.0 * std::pow(10.0, 5.0 * i / (count - 1)); // 20 Hz .. 2 MHz
    const double x = std::log10(f);
    return {f, -40.0 + 25.0 * std::sin(2.1 * x) + 3.0 * std::sin(17.0 * x),
            60.0 * std::cos(1.7 * x) + 5.0 * std::sin(13.0 * x)};
}

void printWindow(const char *name, const Window &w)
{
    const double perPoint = 1e-3 * (w.drawNs + w.replotNs) / w.points;
    std::printf(
        "%-6s points %6d | chart time per point %8.2f us (draw %6.2f us + redraws "
        "%7.2f us) | %4d redraws (%d on ticker switches), %6.2f ms each | chart busy %5.1f %% "
        "of the time\n",
        name, w.points, perPoint, 1e-3 * w.drawNs / w.points, 1e-3 * w.replotNs / w.points,
        w.replots, w.replotsInDraw, w.replots ? 1e-6 * w.replotNs / w.replots : 0.0,
        w.wallNs ? 100.0 * (w.drawNs + w.replotNs) / w.wallNs : 0.0);
}

double directReplotMs(QCustomPlot *plot)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 10; ++i)
        plot->replot();
    return 1e-6 * t.nsecsElapsed() / 10;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    bool paced = true;
    int count = 65535;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--unpaced"))
            paced = false;
        else if (args[i] == QLatin1String("--points") && i + 1 < args.size())
            count = args[++i].toInt();
    }
    if (count < 2 * windowPoints) {
        std::fprintf(stderr, "--points must be at least %d\n", 2 * windowPoints);
        return 1;
    }

    QAFRChart chart(false);
    QCustomPlot *plot = chart.getPlot();
    plot->resize(1280, 800);
    plot->show();
    QCoreApplication::processEvents();

    Window start, end;
    Window *current = nullptr;
    QElapsedTimer replotClock;
    qint64 replotNsInDraw = 0;
    bool inDraw = false;
    QObject::connect(plot, &QCustomPlot::beforeReplot, [&] { replotClock.start(); });
    QObject::connect(plot, &QCustomPlot::afterReplot, [&] {
        const qint64 ns = replotClock.nsecsElapsed();
        if (inDraw)
            replotNsInDraw += ns;
        if (current) {
            current->replotNs += ns;
            ++current->replots;
            if (inDraw)
                ++current->replotsInDraw;
        }
    });

    chart.startMeasuerdChart(sweepPoint(0, count));
    double perPointReplotStart = 0;
    QElapsedTimer wall;
    wall.start();
    QElapsedTimer windowClock;
    for (int first = 0; first < count; first += batchSize) {
        const int last = std::min(first + batchSize, count);
        if (first == 256) {
            Window *measuring = current;
            current = nullptr;
            perPointReplotStart = directReplotMs(plot);
            current = measuring;
        }
        if (first == 0) {
            current = &start;
            windowClock.start();
        } else if (first == (count - windowPoints) / batchSize * batchSize) {
            current = &end;
            windowClock.start();
        } else if (first == windowPoints) {
            start.wallNs = windowClock.nsecsElapsed();
            current = nullptr;
        }

        QList<QAChDataSet> batch;
        for (int i = first; i < last; ++i)
            batch.append(sweepPoint(i, count));
        QElapsedTimer draw;
        replotNsInDraw = 0;
        inDraw = true;
        draw.start();
        chart.drawMeasuredChart(batch);
        const qint64 drawNs = draw.nsecsElapsed() - replotNsInDraw;
        inDraw = false;
        if (current) {
            current->drawNs += drawNs;
            current->points += last - first;
        }

        if (paced) {
            const qint64 dueMs = qint64(1000.0 * last / linePointsPerSecond);
            const qint64 waitMs = dueMs - wall.elapsed();
            if (waitMs > 0) {
                QEventLoop loop;
                QTimer::singleShot(int(waitMs), &loop, &QEventLoop::quit);
                loop.exec();
            } else {
                QCoreApplication::processEvents();
            }
        } else {
            QCoreApplication::processEvents();
        }
    }
    // Let the last pending redraw happen inside the end window.
    QEventLoop loop;
    QTimer::singleShot(2 * QAFRChart::liveReplotIntervalMs, &loop, &QEventLoop::quit);
    loop.exec();
    end.wallNs = windowClock.nsecsElapsed();
    current = nullptr;
    const double perPointReplotEnd = directReplotMs(plot);

    std::printf("live sweep of %d points in batches of %d, %s, plot %dx%d\n", count, batchSize,
                paced ? "paced at 1190 points/s" : "unpaced", plot->width(), plot->height());
    printWindow("start", start);
    printWindow("end", end);
    std::printf("line budget per point: %.2f us\n", 1e6 / linePointsPerSecond);
    std::printf("one full redraw: %.2f ms at 256 points, %.2f ms at %d points "
                "(a redraw per point would cost that much per point)\n",
                perPointReplotStart, perPointReplotEnd, count);
    return 0;
}
