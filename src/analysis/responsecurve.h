#pragma once

#include "measurement/qachdataset.h"

#include <QList>
#include <QVector>

// The amplitude of one measurement made fit for resampling: points that cannot be placed on a
// logarithmic frequency axis are dropped, the rest are sorted by frequency, and points at the same
// frequency (the shared edge of two sweep ranges, an appended run) are averaged into one.
//
// Between neighbouring points the amplitude is interpolated linearly in dB over log frequency:
// sweeps are log-spaced, so this is the straight line the chart draws between two points, and a
// resonance keeps the same shape whatever the point density of either curve.
class ResponseCurve
{
public:
    ResponseCurve() = default;
    explicit ResponseCurve(const QList<QAChDataSet> &points);

    bool isEmpty() const { return logFrequencies.isEmpty(); }
    int size() const { return int(logFrequencies.size()); }

    // The frequency range the curve spans, in hertz; both 0 when the curve is empty.
    double firstFrequency() const { return firstHz; }
    double lastFrequency() const { return lastHz; }

    // Whether [from, to] (hertz) lies inside the curve, allowing the relative tolerance at either
    // end so that a sweep whose last point lands a hair below its nominal stop still counts.
    bool covers(double from, double to, double tolerance = 0.0) const;

    // Amplitude in dB at the frequency in hertz. Beyond the ends the nearest end value is returned,
    // which only the tolerance of covers() ever relies on. An empty curve gives 0.
    double amplitudeAt(double frequency) const;
    // The same, for frequencies taken in increasing order: the search starts where the last one
    // ended (hint, 0 at first), so a run of samples walks the curve once instead of searching it
    // for each. Any frequency still gives exactly amplitudeAt(frequency).
    double amplitudeAt(double frequency, int &hint) const;

    // The points as kept: log10 of hertz, strictly increasing, with their amplitudes in dB.
    const QVector<double> &logFrequencyPoints() const { return logFrequencies; }
    const QVector<double> &amplitudePoints() const { return amplitudes; }

private:
    QVector<double> logFrequencies; // log10 of hertz, strictly increasing
    QVector<double> amplitudes;     // dB
    double firstHz = 0.0;           // as measured, not recomputed from the logarithm
    double lastHz = 0.0;
};
