#pragma once

#include <QVector>
#include <optional>

// The indicators the winding-deformation guides compute from two curves sampled on the same grid
// within one band: x is the reference, y the test curve, both in dB, equal in length. Anything an
// indicator cannot be computed from (too few samples, a curve without variance in the band) gives
// no value rather than a NaN or an infinity that would end up on screen as a number.
namespace BandIndicators {

// The centred correlation coefficient. None when either curve is flat in the band: the
// coefficient is 0/0 there, and a flat band says nothing about the winding's shape.
std::optional<double> correlation(const QVector<double> &x, const QVector<double> &y);

// The relative factor of the deformation guide, -lg(1 - correlation), capped at 10 where the
// curves agree to within 1e-10. It ignores any constant offset or scale between the curves.
std::optional<double> relativeFactor(const QVector<double> &x, const QVector<double> &y);

// The comparative standard deviation: the spread of the difference once each curve's own mean
// is taken off, sqrt(sum ((x - mean x) - (y - mean y))^2 / (N - 1)), dB. Like the relative
// factor it ignores a constant offset, unlike it a change of scale shows. None below two samples.
std::optional<double> comparativeStandardDeviation(const QVector<double> &x,
                                                   const QVector<double> &y);

// The min-max ratio sum min(X, Y) / sum max(X, Y) over the linear magnitudes X = 10^(x/20):
// 1 for identical curves, smaller the more they differ. The magnitudes rather than the dB values,
// which are mostly negative and would turn the ratio over.
std::optional<double> minMaxRatio(const QVector<double> &x, const QVector<double> &y);

struct Levels
{
    std::optional<double> correlation;
    std::optional<double> absoluteSumOfLogError; // (1/N) sum |y - x|, dB
    std::optional<double> standardDeviation;     // sqrt(sum (y - x)^2 / (N - 1)), dB
    std::optional<double> largestDifference;     // max |y - x|, dB
};

Levels levels(const QVector<double> &x, const QVector<double> &y);

} // namespace BandIndicators
