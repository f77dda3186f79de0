/*
 * Holds a response as amplitudes over strictly increasing log frequency and reads values between
 * the points by linear interpolation. The constructor drops unusable points, sorts the rest and
 * merges equal frequencies; both forms of amplitudeAt rely on that order and on there being no
 * duplicates.
 */
#include "responsecurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

ResponseCurve::ResponseCurve(const QList<QAChDataSet> &points)
{
    QVector<std::pair<double, double>> usable;
    double lowest = 0.0;
    double highest = 0.0;
    usable.reserve(points.size());
    for (const QAChDataSet &point : points) {
        // The logarithm needs a positive frequency, and a single NaN would upset the sort and
        // every average it entered.
        if (!std::isfinite(point.frequency) || point.frequency <= 0.0 ||
            !std::isfinite(point.amplitude))
            continue;
        if (usable.isEmpty() || point.frequency < lowest)
            lowest = point.frequency;
        if (usable.isEmpty() || point.frequency > highest)
            highest = point.frequency;
        usable.append({std::log10(point.frequency), point.amplitude});
    }
    // The ends are kept in hertz as measured, so covers does not compare against values rounded by
    // a trip through the logarithm.
    firstHz = lowest;
    lastHz = highest;
    std::sort(usable.begin(), usable.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });

    // Grouping on the logarithm rather than the frequency also merges two distinct frequencies
    // whose logarithms round to the same value, which would otherwise divide by zero below.
    logFrequencies.reserve(usable.size());
    amplitudes.reserve(usable.size());
    for (int i = 0; i < usable.size();) {
        int end = i;
        double sum = 0.0;
        // Repeated frequencies become one point with their mean: -10 dB and -12 dB at 100 Hz give
        // -11 dB.
        while (end < usable.size() && usable[end].first == usable[i].first)
            sum += usable[end++].second;
        logFrequencies.append(usable[i].first);
        amplitudes.append(sum / double(end - i));
        i = end;
    }
}

bool ResponseCurve::covers(double from, double to, double tolerance) const
{
    // Written as negated comparisons so that a NaN limit is rejected too.
    if (isEmpty() || !(from > 0.0) || !(to > from))
        return false;
    // With a tolerance of 0.05, a band from 100 Hz to 1000 Hz is covered by a curve from 105 Hz to
    // 950 Hz. Gaps inside the curve are not looked at.
    return firstFrequency() <= from * (1.0 + tolerance) &&
           lastFrequency() >= to * (1.0 - tolerance);
}

double ResponseCurve::amplitudeAt(double frequency) const
{
    if (isEmpty())
        return 0.0;
    const double x = frequency > 0.0 ? std::log10(frequency) : logFrequencies.first();
    // Outside the curve the end value is held. These two returns also settle a single-point curve,
    // so below x lies strictly between two points and both neighbours exist.
    if (x <= logFrequencies.first())
        return amplitudes.first();
    if (x >= logFrequencies.last())
        return amplitudes.last();
    const auto upper = std::upper_bound(logFrequencies.begin(), logFrequencies.end(), x);
    const int right = int(upper - logFrequencies.begin());
    const int left = right - 1;
    // Between 100 Hz at -10 dB and 1000 Hz at -20 dB, a log frequency of 2.5 gives t = 0.5 and -15
    // dB.
    const double t = (x - logFrequencies[left]) / (logFrequencies[right] - logFrequencies[left]);
    return amplitudes[left] + t * (amplitudes[right] - amplitudes[left]);
}

// Gives the same value as the form without a hint, but saves the search when frequencies are asked
// for in rising order with one hint carried along. Any hint is accepted, and it is left unchanged
// when an end value is returned.
double ResponseCurve::amplitudeAt(double frequency, int &hint) const
{
    if (isEmpty())
        return 0.0;
    const double x = frequency > 0.0 ? std::log10(frequency) : logFrequencies.first();
    if (x <= logFrequencies.first())
        return amplitudes.first();
    if (x >= logFrequencies.last())
        return amplitudes.last();
    // The first point above x, as upper_bound finds it: from the hint on while every point before
    // it is at or below x, else over the whole curve.
    int right = std::clamp(hint, 1, int(logFrequencies.size()) - 1);
    if (logFrequencies[right - 1] > x)
        right = int(std::upper_bound(logFrequencies.begin(), logFrequencies.end(), x) -
                    logFrequencies.begin());
    // Cannot run past the end, because x is below the last log frequency here.
    while (logFrequencies[right] <= x)
        ++right;
    hint = right;
    const int left = right - 1;
    const double t = (x - logFrequencies[left]) / (logFrequencies[right] - logFrequencies[left]);
    return amplitudes[left] + t * (amplitudes[right] - amplitudes[left]);
}
