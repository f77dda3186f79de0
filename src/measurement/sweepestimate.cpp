/*
 * Predicts sweep durations from point counts, measuring times and line traffic, and corrects the
 * prediction by the pace observed. A run is the sum of its points plus the command round trips.
 * Pace gathers progress reports range by range; its ratio() feeds secondsLeft(), whose result can
 * pass through shown() to steady the display and durationText() to become text.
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

// Seven bytes take 7 / 19090 + 0.02, about 0.0204 s: the turnaround outweighs the bytes.
double roundTrip(double bytes)
{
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
    return secondsLeft(ranges, range, pointsDone, 1.0);
}

void Pace::startRange(double measurementTime)
{
    earlierPoints += rangePoints;
    earlierSeconds += rangeSeconds;
    // Must precede the new nominalPointSeconds, since the finished points belong to the old
    // range's measuring time.
    earlierNominal += rangePoints * nominalPointSeconds;
    rangePoints = 0;
    rangeSeconds = 0;
    nominalPointSeconds = pointSeconds(measurementTime);
    firstCount = -1;
}

void Pace::pointsCame(int pointsDone, double elapsedSeconds)
{
    if (pointsDone <= 0)
        return;
    // The first report is just a baseline, and a count below it starts a new one. With 3 points at
    // 2 s and 13 at 12 s, the range holds 10 points in 10 s.
    if (firstCount < 0 || pointsDone < firstCount) {
        firstCount = pointsDone;
        firstSeconds = elapsedSeconds;
        rangePoints = 0;
        rangeSeconds = 0;
        return;
    }
    if (elapsedSeconds < firstSeconds)
        return;
    rangePoints = pointsDone - firstCount;
    rangeSeconds = elapsedSeconds - firstSeconds;
}

double Pace::ratio() const
{
    const double nominal = earlierNominal + rangePoints * nominalPointSeconds;
    const double seconds = earlierSeconds + rangeSeconds;
    // Too few points give 0, which secondsLeft() takes as the nominal pace.
    if (earlierPoints + rangePoints < minimumPoints || nominal <= 0 || seconds <= 0)
        return 0;
    return seconds / nominal;
}

double Pace::shown(double estimate)
{
    // After 100 s is shown, 105 keeps 100, while 99 or 112 replaces it; the limit is 111.
    if (lastShown < 0 || estimate < lastShown || estimate > lastShown * 1.1 + 1.0)
        lastShown = estimate;
    return lastShown;
}

double secondsLeft(const QList<MeasurementSettingsSet> &ranges, int range, int pointsDone,
                   double ratio)
{
    if (range < 0 || range >= ranges.size())
        return 0;
    if (ratio <= 0)
        ratio = 1.0;
    const MeasurementSettingsSet &current = ranges.at(range);
    // A count beyond the expected number leaves zero points, not a negative time.
    const int pointsLeft = qMax(0, int(QMeasurement::pointCount(current)) - pointsDone);
    double points = pointsLeft * pointSeconds(current.measurementTime);
    double commands = roundTrip(genOutStateBytes);
    for (int i = range + 1; i < ranges.size(); ++i) {
        points += rangeSeconds(ranges.at(i));
        commands += roundTrip(sweepRequestBytes);
    }
    return points * ratio + commands;
}

QString durationText(double seconds)
{
    // Rounds up, so 41.2 s reads 0:42 and zero appears only when nothing is left.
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
