#pragma once

#include "measurement/measurementsettingsset.h"

#include <QList>
#include <QString>

// How long a sweep takes: each point's measuring time plus its 16 bytes on the line, summed over
// the ranges, plus the round trips of the short commands that start, chain and end a run.
namespace SweepEstimate {

// 210000 baud with 8 data bits, no parity and 2 stop bits: 11 bit times per byte.
constexpr double lineRate = 19090.0;
// What the device takes to turn a short request into its answer, on top of the bytes; an
// allowance, not a measured figure.
constexpr double turnaroundSeconds = 0.02;

double pointSeconds(double measurementTime);
double rangeSeconds(const MeasurementSettingsSet &range);
// Identify, StartStopGen, GenOutState on, SetGenAmp, a sweep request per range and GenOutState
// off, each request and answer at the line rate plus the turnaround.
double commandSeconds(int ranges);
double runSeconds(const QList<MeasurementSettingsSet> &ranges);
// What is left of a run that has measured pointsDone points of ranges[range]: the rest of that
// range, the later ranges with their sweep requests, and the closing switch-off.
double secondsLeft(const QList<MeasurementSettingsSet> &ranges, int range, int pointsDone);

// The pace the device keeps, from the counts of points it reports: the seconds between its first
// report of a range and a later one, over the nominal seconds of the points in between (the first
// report carries the sweep request and the device's start, which are not its pace), summed over
// the ranges of the run so far. Told the time of each report rather than reading a clock, so that
// a simulated pace can drive it.
class Pace
{
public:
    // Points measured in the run before they make a pace.
    static constexpr int minimumPoints = 5;

    void startRange(double measurementTime);
    void pointsCame(int pointsDone, double elapsedSeconds);
    // The share of the nominal time the device takes; 0 while not known.
    double ratio() const;
    // The time left to show for an estimate. Reports reach the window a little late or early,
    // which moves the estimate by a little either way; the time shown does not go up for that,
    // only when the estimate has grown by more than a tenth and a second.
    double shown(double estimate);

private:
    double nominalPointSeconds = 0;
    int firstCount = -1;
    double firstSeconds = 0;
    // The ranges before the one under way, and that one so far.
    int earlierPoints = 0;
    double earlierSeconds = 0;
    double earlierNominal = 0;
    int rangePoints = 0;
    double rangeSeconds = 0;
    double lastShown = -1;
};

// secondsLeft with the points still to come at a pace (ratio 1 is the nominal time; 0 or less,
// not known, is taken as nominal); the short commands keep their nominal time.
double secondsLeft(const QList<MeasurementSettingsSet> &ranges, int range, int pointsDone,
                   double ratio);

// "0:42", "14:05", "1:02:03".
QString durationText(double seconds);

} // namespace SweepEstimate
