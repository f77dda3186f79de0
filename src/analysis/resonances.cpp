#include "resonances.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Resonances {

namespace {

// How far a point stands out on the side towards `step`: walking until a point beyond it (higher
// for a peak, lower for a dip) or the end, the largest drop (or rise) met on the way.
double standOut(const QVector<double> &amplitude, int i, int step, double sign)
{
    const double top = sign * amplitude[i];
    double lowest = top;
    for (int k = i + step; k >= 0 && k < amplitude.size(); k += step) {
        const double v = sign * amplitude[k];
        if (v > top)
            break;
        lowest = std::min(lowest, v);
    }
    return top - lowest;
}

Extremum refined(const QVector<double> &x, const QVector<double> &y, int i, bool peak)
{
    Extremum e{std::pow(10.0, x[i]), y[i], peak};
    if (i == 0 || i + 1 >= x.size())
        return e;
    // Vertex of the parabola through the three points over log frequency, in Newton's form
    // p(x) = y0 + d0 (x - x0) + c (x - x0)(x - x1).
    const double x0 = x[i - 1], x1 = x[i], x2 = x[i + 1];
    const double d0 = (y[i] - y[i - 1]) / (x1 - x0);
    const double d1 = (y[i + 1] - y[i]) / (x2 - x1);
    const double c = (d1 - d0) / (x2 - x0);
    if (c == 0.0)
        return e;
    const double vertex = (x0 + x1) / 2.0 - d0 / (2.0 * c);
    if (!(vertex > x0 && vertex < x2))
        return e;
    e.frequency = std::pow(10.0, vertex);
    e.amplitude = y[i - 1] + d0 * (vertex - x0) + c * (vertex - x0) * (vertex - x1);
    return e;
}

} // namespace

QList<Extremum> find(const QVector<double> &logFrequency, const QVector<double> &amplitude,
                     double minimumProminence)
{
    QList<Extremum> extrema;
    const int n = int(std::min(logFrequency.size(), amplitude.size()));
    for (int i = 1; i + 1 < n; ++i) {
        const double v = amplitude[i];
        // A plateau counts once, at its first point.
        const bool peak = v > amplitude[i - 1] && v >= amplitude[i + 1];
        const bool dip = v < amplitude[i - 1] && v <= amplitude[i + 1];
        if (!peak && !dip)
            continue;
        const double sign = peak ? 1.0 : -1.0;
        const double prominence =
            std::min(standOut(amplitude, i, -1, sign), standOut(amplitude, i, +1, sign));
        if (prominence >= minimumProminence)
            extrema.append(refined(logFrequency, amplitude, i, peak));
    }
    return extrema;
}

QList<Shift> match(const QList<Extremum> &reference, const QList<Extremum> &test, double tolerance)
{
    const double window = std::log10(1.0 + tolerance) + 1e-12;
    QList<std::tuple<double, int, int>> candidates;
    for (int r = 0; r < reference.size(); ++r) {
        for (int t = 0; t < test.size(); ++t) {
            if (reference[r].peak != test[t].peak)
                continue;
            const double distance =
                std::abs(std::log10(test[t].frequency / reference[r].frequency));
            if (distance <= window)
                candidates.append({distance, r, t});
        }
    }
    std::sort(candidates.begin(), candidates.end());
    QVector<bool> referenceUsed(reference.size(), false);
    QVector<bool> testUsed(test.size(), false);
    QList<Shift> shifts;
    for (const auto &[distance, r, t] : candidates) {
        if (referenceUsed[r] || testUsed[t])
            continue;
        referenceUsed[r] = testUsed[t] = true;
        shifts.append({reference[r], test[t]});
    }
    std::sort(shifts.begin(), shifts.end(), [](const Shift &a, const Shift &b) {
        return a.reference.frequency < b.reference.frequency;
    });
    return shifts;
}

std::optional<Shift> strongest(const QList<Shift> &shifts)
{
    if (shifts.isEmpty())
        return std::nullopt;
    return *std::max_element(shifts.begin(), shifts.end(), [](const Shift &a, const Shift &b) {
        return std::abs(a.percent()) < std::abs(b.percent());
    });
}

} // namespace Resonances
