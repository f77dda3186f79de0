/*
 * Reduces two equally long dB arrays to single figures of likeness or difference. The public
 * functions each check lengths, sample count and finiteness before calculating, and return empty
 * values when a check fails, so callers need not test beforehand. correlation() is the shared
 * core: relativeFactor() rescales its result and levels() reports it beside the plain differences.
 * The functions hold no state.
 */
#include "bandindicators.h"

#include <algorithm>
#include <cmath>

namespace BandIndicators {

namespace {

// Sampled dB curves carry rounding noise of the order of 1e-15 of their level, so an exact zero
// test would let a flat curve through as a wildly fluctuating coefficient.
bool isFlat(double sumOfSquares, int count, double largestMagnitude)
{
    const double deviation = std::sqrt(sumOfSquares / count);
    // The limit scales with the level but never drops below 1e-9: a curve reaching -60 dB is flat
    // up to a deviation of 6e-8 dB. The negated comparison also makes a NaN deviation count as
    // flat.
    return !(deviation > 1e-9 * std::max(1.0, largestMagnitude));
}

double largestMagnitude(const QVector<double> &values)
{
    double largest = 0.0;
    for (double v : values)
        largest = std::max(largest, std::abs(v));
    return largest;
}

bool allFinite(const QVector<double> &values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Needs at least one value, since it divides by the size. Callers check the count first.
double mean(const QVector<double> &values)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

} // namespace

std::optional<double> correlation(const QVector<double> &x, const QVector<double> &y)
{
    const int n = int(x.size());
    if (n < 2 || y.size() != n || !allFinite(x) || !allFinite(y))
        return std::nullopt;
    const double meanX = mean(x);
    const double meanY = mean(y);
    double sxx = 0.0;
    double syy = 0.0;
    double sxy = 0.0;
    for (int k = 0; k < n; ++k) {
        const double dx = x[k] - meanX;
        const double dy = y[k] - meanY;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    if (isFlat(sxx, n, largestMagnitude(x)) || isFlat(syy, n, largestMagnitude(y)))
        return std::nullopt;
    const double r = sxy / std::sqrt(sxx * syy);
    // Finite but huge inputs can overflow the sums and leave inf/inf here.
    if (!std::isfinite(r))
        return std::nullopt;
    // Rounding can push the quotient slightly past 1, which would make the gap in relativeFactor()
    // negative.
    return std::clamp(r, -1.0, 1.0);
}

std::optional<double> relativeFactor(const QVector<double> &x, const QVector<double> &y)
{
    const std::optional<double> r = correlation(x, y);
    if (!r)
        return std::nullopt;
    const double gap = 1.0 - *r;
    // The cap joins the formula smoothly, as -lg(1e-10) is 10, and keeps log10() away from zero. A
    // correlation of 0.99 gives 2, 0 gives 0, and -1 gives about -0.3, so the factor can be
    // negative.
    if (gap < 1e-10)
        return 10.0;
    return -std::log10(gap);
}

std::optional<double> comparativeStandardDeviation(const QVector<double> &x,
                                                   const QVector<double> &y)
{
    const int n = int(x.size());
    if (n < 2 || y.size() != n || !allFinite(x) || !allFinite(y))
        return std::nullopt;
    const double meanX = mean(x);
    const double meanY = mean(y);
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        // Removing each mean cancels a constant offset. For x = {0, 2} and y = {1, 5} the means
        // are 1 and 3, d is 1 then -1, and the result is sqrt(2 / 1), about 1.41.
        const double d = (x[k] - meanX) - (y[k] - meanY);
        sum += d * d;
    }
    return std::sqrt(sum / (n - 1));
}

std::optional<double> minMaxRatio(const QVector<double> &x, const QVector<double> &y)
{
    const int n = int(x.size());
    if (n < 1 || y.size() != n || !allFinite(x) || !allFinite(y))
        return std::nullopt;
    double sumMin = 0.0;
    double sumMax = 0.0;
    for (int k = 0; k < n; ++k) {
        // Converts dB to linear magnitude: -20 dB becomes 0.1 and -40 dB 0.01, so that pair alone
        // gives a ratio of 0.1.
        const double a = std::pow(10.0, x[k] / 20.0);
        const double b = std::pow(10.0, y[k] / 20.0);
        sumMin += std::min(a, b);
        sumMax += std::max(a, b);
    }
    // Extreme dB values can underflow to a zero sum or overflow to infinity, and neither can serve
    // as a divisor.
    if (!(sumMax > 0.0) || !std::isfinite(sumMax))
        return std::nullopt;
    return sumMin / sumMax;
}

Levels levels(const QVector<double> &x, const QVector<double> &y)
{
    Levels result;
    const int n = int(x.size());
    if (n < 1 || y.size() != n || !allFinite(x) || !allFinite(y))
        return result;
    double sumAbs = 0.0;
    double sumSquares = 0.0;
    double largest = 0.0;
    for (int k = 0; k < n; ++k) {
        // No mean is removed, so a constant offset shows: 1 dB over four samples gives a mean
        // error of 1 and a deviation of sqrt(4 / 3), about 1.15.
        const double d = y[k] - x[k];
        sumAbs += std::abs(d);
        sumSquares += d * d;
        largest = std::max(largest, std::abs(d));
    }
    result.correlation = correlation(x, y);
    result.absoluteSumOfLogError = sumAbs / n;
    result.largestDifference = largest;
    // A single sample still yields the mean error and the largest difference, but N - 1 would be
    // zero here.
    if (n >= 2)
        result.standardDeviation = std::sqrt(sumSquares / (n - 1));
    return result;
}

} // namespace BandIndicators
