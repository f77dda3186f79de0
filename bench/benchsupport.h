#pragma once

#include <QList>
#include <QString>
#include <functional>

// What every benchmark of the table shares: runs timed several times, medians, memory figures,
// and one row of the table.
namespace Bench {

// One line of the table. A target of 0 means the ratio is only stated.
struct Row
{
    QString what;
    QString floorName;
    double floorValue = 0.0;
    double measuredValue = 0.0;
    QString unit;
    double target = 0.0;
    QString note;

    double ratio() const { return floorValue > 0.0 ? measuredValue / floorValue : 0.0; }
    bool met() const { return target <= 0.0 || ratio() <= target; }
};

double median(QList<double> values);

// Milliseconds of each of `runs` calls of `work`; `prepare` runs untimed before each call.
QList<double> timeRuns(int runs, const std::function<void()> &work,
                       const std::function<void()> &prepare = {});

// Median of timeRuns.
double medianMs(int runs, const std::function<void()> &work,
                const std::function<void()> &prepare = {});

// The medians of a floor and of what is measured against it, their runs taken in turn (floor,
// measured, floor, ...) so that a machine that is slower for a while slows both alike;
// `prepare` runs untimed before each measured run.
struct Medians
{
    double floor, measured;
};
Medians pairedMedians(int runs, const std::function<void()> &floor,
                      const std::function<void()> &measured,
                      const std::function<void()> &prepare = {});

// Bytes of heap in use now (malloc arenas and mapped blocks).
qint64 heapInUse();

// Peak resident set of the process so far, in bytes.
qint64 peakResidentBytes();

// Points HOME and the XDG directories into a fresh temporary directory, as the tests do, so that
// a benchmark never touches the user's settings, log or documents. Call before the application
// object exists; returns the home.
QString isolateHome();

void printTable(const QList<Row> &rows);

} // namespace Bench
