/*
 * Computes in the constructor how far a test curve departs from a reference: first the common
 * frequency range, then the relative factors, the level indicators and the difference curve, which
 * the accessors later hand out. The factors sample whole kilohertz, whereas the levels and the
 * difference share a logarithmic grid. Whatever lacks coverage keeps its empty default, and
 * verdict() passes the three factors to classify(), which accepts such gaps.
 */
#include "curvecomparison.h"

#include "analysis/bandindicators.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whole kilohertz let computeFactors() count with an integer and reach each sample frequency
// without accumulated rounding. Neighbouring bands share their edge, so 100 kHz and 600 kHz count
// in both.
struct FactorBandLimits
{
    int fromKilohertz;
    int toKilohertz;
};
const FactorBandLimits factorBandLimits[CurveComparison::factorBandCount] = {
    {1, 100}, {100, 600}, {600, 1000}};

struct RegionLimits
{
    double from;
    double to;
};
const double infinity = std::numeric_limits<double>::infinity();
const RegionLimits regionLimits[CurveComparison::levelRegionCount] = {
    {0.0, 2e3}, {2e3, 20e3}, {20e3, 1e6}, {1e6, infinity}};

// Grid indices are taken a hair inside the rounding of log10() so that a band edge or a curve end
// that falls exactly on a grid point keeps that point.
const double indexSlack = 1e-9;

// For 2 kHz at 100 points per decade the product is 330.103 and the result 331, about 2042 Hz. The
// slack matters at an edge such as 1 MHz, where a product of 600.0000000001 still gives 600 and
// not 601.
int firstIndexAtOrAbove(double logFrequency, int pointsPerDecade)
{
    return int(std::ceil(logFrequency * pointsPerDecade - indexSlack));
}

int lastIndexAtOrBelow(double logFrequency, int pointsPerDecade)
{
    return int(std::floor(logFrequency * pointsPerDecade + indexSlack));
}

double gridFrequency(int index, int pointsPerDecade)
{
    return std::pow(10.0, double(index) / double(pointsPerDecade));
}

// Tests run from worst to mildest, so the first match is the most severe verdict a factor asks
// for: low 1.5 with mid 0.5 is Obvious, though low alone would be Slight. A value equal to a
// threshold falls on the better side.
CurveComparison::Verdict classifyKnown(double low, double mid, double high)
{
    using C = CurveComparison;
    if (low < C::lowSevereBelow)
        return C::Verdict::Severe;
    if (low < C::lowObviousBelow || mid < C::midObviousBelow)
        return C::Verdict::Obvious;
    if (low < C::lowSlightBelow || mid < C::midSlightBelow)
        return C::Verdict::Slight;
    return high >= C::highSlightBelow ? C::Verdict::Normal : C::Verdict::Slight;
}

} // namespace

CurveComparison::CurveComparison(const QList<QAChDataSet> &reference,
                                 const QList<QAChDataSet> &test, int pointsPerDecade, Scope scope)
    : referenceCurve(reference), testCurve(test),
      decadePoints(pointsPerDecade >= 1 && pointsPerDecade <= 10000 ? pointsPerDecade
                                                                    : defaultPointsPerDecade)
{
    // The range must be set before the levels and the difference, which find nothing to sample
    // without it. Curves that merely touch at one frequency leave both ends at 0.
    if (!referenceCurve.isEmpty() && !testCurve.isEmpty()) {
        const double from = std::max(referenceCurve.firstFrequency(), testCurve.firstFrequency());
        const double to = std::min(referenceCurve.lastFrequency(), testCurve.lastFrequency());
        if (to > from) {
            commonFrom = from;
            commonTo = to;
        }
    }
    computeFactors();
    const bool everything = scope == Scope::Everything;
    if (everything)
        computeLevels();
    computeDifference(everything);
}

bool CurveComparison::bothCover(double from, double to) const
{
    return referenceCurve.covers(from, to, edgeTolerance) &&
           testCurve.covers(from, to, edgeTolerance);
}

void CurveComparison::computeFactors()
{
    for (int band = 0; band < factorBandCount; ++band) {
        const FactorBandLimits &limits = factorBandLimits[band];
        RelativeFactor &factor = factors[band];
        factor.from = limits.fromKilohertz * 1e3;
        factor.to = limits.toKilohertz * 1e3;
        if (!bothCover(factor.from, factor.to))
            continue;
        QVector<double> x;
        QVector<double> y;
        x.reserve(limits.toKilohertz - limits.fromKilohertz + 1);
        y.reserve(limits.toKilohertz - limits.fromKilohertz + 1);
        int referenceAt = 0;
        int testAt = 0;
        for (int k = limits.fromKilohertz; k <= limits.toKilohertz; ++k) {
            x.append(referenceCurve.amplitudeAt(k * 1e3, referenceAt));
            y.append(testCurve.amplitudeAt(k * 1e3, testAt));
        }
        // Set even when relativeFactor() gives nothing, so a covered band can have samples but no
        // value, for example when a curve is flat.
        factor.points = int(x.size());
        factor.value = BandIndicators::relativeFactor(x, y);
    }
}

CurveComparison::Samples CurveComparison::samples(double from, double to) const
{
    Samples result;
    if (!hasCommonRange())
        return result;
    const double coveredFrom = std::max(from, commonFrom);
    const double coveredTo = std::min(to, commonTo);
    // A closed region needs both edges covered within the tolerance. An open one has an end no
    // sweep reaches, so a minimum span decides: data from 1 kHz gives 0.30 decades below 2 kHz and
    // passes, data from 1.8 kHz gives 0.046 and does not. The 1e-12 keeps a span of exactly 0.1
    // from failing by rounding.
    const bool openEnded = from <= 0.0 || std::isinf(to);
    const bool covered = openEnded
                             ? coveredTo > coveredFrom && std::log10(coveredTo / coveredFrom) >=
                                                              openRegionMinimumSpan - 1e-12
                             : bothCover(from, to);
    if (!covered)
        return result;

    int first = firstIndexAtOrAbove(std::log10(commonFrom), decadePoints);
    // log10(0) is minus infinity, which has no int value, so an open lower end leaves the limit to
    // the common range.
    if (from > 0.0)
        first = std::max(first, firstIndexAtOrAbove(std::log10(from), decadePoints));
    int last = lastIndexAtOrBelow(std::log10(commonTo), decadePoints);
    // One less than the first index of the next region excludes the upper edge: 1 MHz at 100
    // points per decade gives 599, and sample 600 belongs to the region above.
    if (!std::isinf(to))
        last = std::min(last, firstIndexAtOrAbove(std::log10(to), decadePoints) - 1);

    for (int k = first; k <= last; ++k) {
        const double f = gridFrequency(k, decadePoints);
        result.frequency.append(f);
        result.reference.append(referenceCurve.amplitudeAt(f));
        result.test.append(testCurve.amplitudeAt(f));
    }
    if (!result.frequency.isEmpty()) {
        result.coveredFrom = coveredFrom;
        result.coveredTo = coveredTo;
    }
    return result;
}

void CurveComparison::computeLevels()
{
    for (int region = 0; region < levelRegionCount; ++region) {
        const RegionLimits &limits = regionLimits[region];
        LevelIndicators &level = levels[region];
        level.from = limits.from;
        level.to = limits.to;
        const Samples s = samples(limits.from, limits.to);
        if (s.frequency.isEmpty())
            continue;
        const BandIndicators::Levels values = BandIndicators::levels(s.reference, s.test);
        level.coveredFrom = s.coveredFrom;
        level.coveredTo = s.coveredTo;
        level.points = int(s.frequency.size());
        level.correlation = values.correlation;
        level.absoluteSumOfLogError = values.absoluteSumOfLogError;
        level.standardDeviation = values.standardDeviation;
        level.largestDifference = values.largestDifference;
    }
}

void CurveComparison::computeDifference(bool keepCurve)
{
    if (!hasCommonRange())
        return;
    const int first = firstIndexAtOrAbove(std::log10(commonFrom), decadePoints);
    const int last = lastIndexAtOrBelow(std::log10(commonTo), decadePoints);
    // A common range lying between two grid points holds no sample, and largestDifference() then
    // has no value rather than 0.
    if (last < first)
        return;
    if (keepCurve) {
        differenceCurve.frequency.reserve(last - first + 1);
        differenceCurve.difference.reserve(last - first + 1);
    }
    double largest = 0.0;
    int referenceAt = 0;
    int testAt = 0;
    for (int k = first; k <= last; ++k) {
        const double f = gridFrequency(k, decadePoints);
        const double d =
            testCurve.amplitudeAt(f, testAt) - referenceCurve.amplitudeAt(f, referenceAt);
        largest = std::max(largest, std::abs(d));
        if (keepCurve) {
            differenceCurve.frequency.append(f);
            differenceCurve.difference.append(d);
        }
    }
    largestDifferenceDb = largest;
}

CurveComparison::Verdict CurveComparison::verdict() const
{
    return classify(factors[LowFactorBand].value, factors[MidFactorBand].value,
                    factors[HighFactorBand].value);
}

CurveComparison::Verdict CurveComparison::classify(std::optional<double> low,
                                                   std::optional<double> mid,
                                                   std::optional<double> high)
{
    // One value from each interval the thresholds cut, so that trying them all settles whether
    // the missing factors could change the outcome.
    static const QVector<double> anyValue = {0.0, lowSevereBelow, lowObviousBelow, lowSlightBelow};
    // One list serves all three factors because their thresholds are all 0.6, 1.0 or 2.0; a new
    // threshold must be added to it. With low 1.5 and mid 0.8, a missing high factor still gives
    // Slight; with low 2.5 and mid 1.2 it could mean Normal or Slight, so there is no verdict.
    const QVector<double> lows = low ? QVector<double>{*low} : anyValue;
    const QVector<double> mids = mid ? QVector<double>{*mid} : anyValue;
    const QVector<double> highs = high ? QVector<double>{*high} : anyValue;

    std::optional<Verdict> common;
    for (double l : lows) {
        for (double m : mids) {
            for (double h : highs) {
                const Verdict v = classifyKnown(l, m, h);
                if (common && *common != v)
                    return Verdict::NotAvailable;
                common = v;
            }
        }
    }
    return common.value_or(Verdict::NotAvailable);
}

// The literals are only marked for the translation tools here; verdictText() looks the translation
// up at each call.
const char *CurveComparison::verdictKey(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Normal:
        return QT_TRANSLATE_NOOP("CurveComparison", "Normal");
    case Verdict::Slight:
        return QT_TRANSLATE_NOOP("CurveComparison", "Slight deformation");
    case Verdict::Obvious:
        return QT_TRANSLATE_NOOP("CurveComparison", "Obvious deformation");
    case Verdict::Severe:
        return QT_TRANSLATE_NOOP("CurveComparison", "Severe deformation");
    case Verdict::NotAvailable:
        break;
    }
    return QT_TRANSLATE_NOOP("CurveComparison", "Not available");
}

QString CurveComparison::verdictText(Verdict verdict)
{
    return QCoreApplication::translate("CurveComparison", verdictKey(verdict));
}
