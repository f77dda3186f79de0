/*
 * Builds time estimates from two costs: a point takes its measuring time plus line time, a command
 * its line time plus one turnaround. runSeconds() sums both for a whole run and secondsLeft() for
 * the remainder; durationText() makes either readable. Nothing is kept between calls.
 */
#include "sweepestimate.h"

#include "measurement/qmeasurement.h"

#include <cmath>

namespace SweepEstimate {

namespace {

constexpr double pointBytes = 16.0;

// Request and answer bytes of the short commands of a run, and of the sweep request with its
// closing echo byte.
constexpr double identifyBytes = 4 + 3;
constexpr double startStopGenBytes = 4 + 2;
constexpr double genOutStateBytes = 4 + 2;
constexpr double setGenAmpBytes = 5 + 4;
constexpr double sweepRequestBytes = 41 + 1;

double roundTrip(double bytes)
{
    // The 7 bytes of identify take 7 / 19090 + 0.02, about 0.0204 s.
    return bytes / lineRate + turnaroundSeconds;
}

} // namespace

double pointSeconds(double measurementTime)
{
    return measurementTime + pointBytes / lineRate;
}

double rangeSeconds(const MeasurementSettingsSet &range)
{
    return QMeasurement::pointCount(range) * pointSeconds(range.measurementTime);
}

double commandSeconds(int ranges)
{
    // Three ranges make 5 + 3 = 8 round trips, 0.16 s of it turnaround.
    return roundTrip(identifyBytes) + roundTrip(startStopGenBytes) +
           2 * roundTrip(genOutStateBytes) + roundTrip(setGenAmpBytes) +
           ranges * roundTrip(sweepRequestBytes);
}

double runSeconds(const QList<MeasurementSettingsSet> &ranges)
{
    double seconds = commandSeconds(int(ranges.size()));
    for (const MeasurementSettingsSet &range : ranges)
        seconds += rangeSeconds(range);
    return seconds;
}

double secondsLeft(const QList<MeasurementSettingsSet> &ranges, int range, int pointsDone)
{
    if (range < 0 || range >= ranges.size())
        return 0;
    const MeasurementSettingsSet &current = ranges.at(range);
    // The count is made an int before subtracting, so more points done than expected gives 0 left.
    const int pointsLeft = qMax(0, int(QMeasurement::pointCount(current)) - pointsDone);
    // The current range's request is already sent, so only later ranges add one.
    double seconds =
        pointsLeft * pointSeconds(current.measurementTime) + roundTrip(genOutStateBytes);
    for (int i = range + 1; i < ranges.size(); ++i)
        seconds += roundTrip(sweepRequestBytes) + rangeSeconds(ranges.at(i));
    return seconds;
}

QString durationText(double seconds)
{
    // Rounds up: 0.2 s shows "0:01", and 3725 s shows "1:02:05". Negative values and NaN show
    // "0:00".
    const qint64 total = seconds > 0 ? qint64(std::ceil(seconds)) : 0;
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const QString rest = QStringLiteral("%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(hours)
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest);
    return QStringLiteral("%1:%2").arg(minutes).arg(rest);
}

} // namespace SweepEstimate
