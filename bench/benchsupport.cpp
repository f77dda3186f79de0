/*
 * Times work in milliseconds, reduces the runs to medians, reads memory figures from the C library
 * and the kernel, and prints the finished rows. The timing helpers build on each other: timeRuns
 * takes the samples, and medianMs and pairedMedians pass them to median. isolateHome changes the
 * environment of the whole process, which child processes started later inherit.
 */
#include "benchsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace Bench {

// Sorts its own copy, so the caller's list keeps its run order. An even count takes the mean of
// the two middle values: 1, 2, 4 and 10 give 3. An empty list gives 0.0.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : 0.5 * (values.at(n / 2 - 1) + values.at(n / 2));
}

QList<double> timeRuns(int runs, const std::function<void()> &work,
                       const std::function<void()> &prepare)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        // Started after prepare, so that its cost stays out of the sample.
        QElapsedTimer timer;
        timer.start();
        work();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

double medianMs(int runs, const std::function<void()> &work, const std::function<void()> &prepare)
{
    return median(timeRuns(runs, work, prepare));
}

Medians pairedMedians(int runs, const std::function<void()> &floor,
                      const std::function<void()> &measured, const std::function<void()> &prepare)
{
    QList<double> floors, measures;
    for (int i = 0; i < runs; ++i) {
        floors += timeRuns(1, floor);
        measures += timeRuns(1, measured, prepare);
    }
    return {median(floors), median(measures)};
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Blocks that malloc maps separately are not part of uordblks; without hblkhd large buffers
    // would be missed.
    return qint64(info.uordblks + info.hblkhd);
}

qint64 peakResidentBytes()
{
    // VmHWM of this process image: getrusage's maximum is kept across exec, so a process started
    // by a large one would report its parent's peak.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line reads like "VmHWM: 2048 kB"; the number after the label is in kB, so this gives
        // 2 097 152 bytes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

QString isolateHome()
{
    // Static, so the directory lasts until the process exits and later calls return the same home;
    // a plain local would delete it on return.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvix-bench-XXXXXX"));
    const QString home = dir.path();
    QDir().mkpath(home + QStringLiteral("/Documents"));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home + QStringLiteral("/Documents")).toLocal8Bit());
    return home;
}

void printTable(const QList<Row> &rows)
{
    std::printf("\n%-44s | %-46s | %12s | %12s | %7s | %7s | %s\n", "what", "floor", "floor",
                "measured", "ratio", "target", "");
    std::printf("%s\n",
                QString(44 + 46 + 12 * 2 + 7 * 2 + 22, QLatin1Char('-')).toUtf8().constData());
    for (const Row &row : rows) {
        // A row without a target shows "stated" and no verdict. With a target of 1.05, a floor of
        // 50 and a measured 52 print 1.04x and "met", while 53 prints 1.06x and "MISSED".
        const QString target = row.target > 0.0 ? QStringLiteral("<= %1").arg(row.target, 0, 'g', 3)
                                                : QStringLiteral("stated");
        const QString verdict = row.target > 0.0
                                    ? (row.met() ? QStringLiteral("met") : QStringLiteral("MISSED"))
                                    : QString();
        std::printf("%-44s | %-46s | %9.1f %-2s | %9.1f %-2s | %6.2fx | %7s | %s\n",
                    row.what.toUtf8().constData(), row.floorName.toUtf8().constData(),
                    row.floorValue, row.unit.toUtf8().constData(), row.measuredValue,
                    row.unit.toUtf8().constData(), row.ratio(), target.toUtf8().constData(),
                    verdict.toUtf8().constData());
        if (!row.note.isEmpty())
            std::printf("%-44s   %s\n", "", row.note.toUtf8().constData());
    }
    std::fflush(stdout);
}

} // namespace Bench
