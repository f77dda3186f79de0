#include "bench_rows.h"
#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace Bench {

namespace {

// Wall time from starting the program to the end of its first paint, in milliseconds.
double startupMs(const QString &program)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, QStringList());
    if (!process.waitForFinished(30000))
        return 0.0;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

QList<Row> startupRows(int runs)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString chart = dir + QStringLiteral("/bench_startup_chart");
    const QString orvix = dir + QStringLiteral("/bench_startup_orvix");
    // The first start of each warms the file cache; the rows are about a start as users see it
    // after the program was installed and run once.
    const QString libraries = dir + QStringLiteral("/bench_startup_libraries");
    const QString window = dir + QStringLiteral("/bench_startup_window");
    for (const QString &program : {chart, orvix, libraries, window})
        startupMs(program);
    QList<double> floor, measured, loading, widgets;
    for (int i = 0; i < runs; ++i) {
        floor.append(startupMs(chart));
        measured.append(startupMs(orvix));
        loading.append(startupMs(libraries));
        widgets.append(startupMs(window));
    }
    return {Row{QStringLiteral("start-up to the first painted window"),
                QStringLiteral("a QMainWindow holding one QCustomPlot chart"), median(floor),
                median(measured), QStringLiteral("ms"), 1.5,
                QStringLiteral("offscreen, process start to first paint; that program loading "
                               "every shared library the program loads: %1 ms; that window with "
                               "the menus, tool bars, status bar and docks the program shows at "
                               "start, none of its logic: %2 ms")
                    .arg(median(loading), 0, 'f', 1)
                    .arg(median(widgets), 0, 'f', 1)}};
}

} // namespace Bench
