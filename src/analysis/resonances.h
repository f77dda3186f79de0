#pragma once

#include <QList>
#include <QVector>
#include <optional>

// The dips and peaks of a response and how they moved between two curves. A winding's
// resonances shift when its inductance or capacitances change, so a moved dip says more than a
// level difference next to it.
namespace Resonances {

struct Extremum
{
    double frequency = 0.0; // hertz
    double amplitude = 0.0; // dB
    bool peak = false;      // a local maximum; a dip otherwise
};

// Extrema that stand out by at least minimumProminence dB from the lowest (for a peak) or highest
// (for a dip) point between them and the next higher peak or deeper dip on either side; a ripple
// smaller than that is noise. The position is refined by the parabola through the extreme point and
// its neighbours over log frequency. logFrequency is strictly increasing.
constexpr double defaultMinimumProminence = 1.0; // dB

QList<Extremum> find(const QVector<double> &logFrequency, const QVector<double> &amplitude,
                     double minimumProminence = defaultMinimumProminence);

struct Shift
{
    Extremum reference;
    Extremum test;
    double percent() const
    {
        return (test.frequency - reference.frequency) / reference.frequency * 100.0;
    }
    double decibels() const { return test.amplitude - reference.amplitude; }
};

// Pairs every extremum of the reference with the test extremum of the same kind nearest to it on a
// log frequency axis, within a factor of 1 + tolerance either way; each is used once, the closest
// pairs first. Ordered by reference frequency.
QList<Shift> match(const QList<Extremum> &reference, const QList<Extremum> &test,
                   double tolerance = 0.10);

// The shift of largest |percent|; none for an empty list.
std::optional<Shift> strongest(const QList<Shift> &shifts);

} // namespace Resonances
