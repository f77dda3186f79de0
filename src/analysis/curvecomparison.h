#pragma once

#include "analysis/responsecurve.h"
#include "measurement/qachdataset.h"

#include <QList>
#include <QString>
#include <QVector>
#include <array>
#include <optional>

// Compares the amplitude of a test curve with a reference curve of the same winding, the way the
// winding-deformation guides do, so the engineer gets figures next to the overlaid curves.
//
// Two sets of indicators come out, each per band, and each band that the two curves do not both
// cover has no value at all rather than a figure computed from part of it:
// - the relative factors R of the deformation guide on its linear grid of 1 kHz steps, with the
//   verdict the guide derives from them; R is blind to a constant dB offset, so it is always to be
//   read together with
// - the level indicators on a logarithmic grid: correlation, the absolute sum of logarithmic error,
//   the standard deviation of the difference and its largest magnitude.
//
// Both curves are resampled by ResponseCurve (linear in dB over log frequency).
class CurveComparison
{
public:
    // The guide's bands, inclusive at both ends: 1-100 kHz, 100-600 kHz, 600-1000 kHz.
    enum FactorBand { LowFactorBand, MidFactorBand, HighFactorBand };
    static constexpr int factorBandCount = 3;
    // The factors below which a verdict gets worse: R_LF under 2.0 slight, under 1.0 obvious,
    // under 0.6 severe; R_MF under 1.0 slight, under 0.6 obvious; R_HF under 0.6 slight.
    static constexpr double lowSlightBelow = 2.0;
    static constexpr double lowObviousBelow = 1.0;
    static constexpr double lowSevereBelow = 0.6;
    static constexpr double midSlightBelow = 1.0;
    static constexpr double midObviousBelow = 0.6;
    static constexpr double highSlightBelow = 0.6;

    // The level indicator regions, each half-open [from, to): below 2 kHz, 2-20 kHz,
    // 20 kHz-1 MHz, 1 MHz and above.
    enum LevelRegion {
        BelowTwoKilohertz,
        TwoToTwentyKilohertz,
        TwentyKilohertzToOneMegahertz,
        AboveOneMegahertz
    };
    static constexpr int levelRegionCount = 4;

    // Ordered from no verdict through normal to the worst, so that verdicts compare by severity.
    enum class Verdict { NotAvailable, Normal, Slight, Obvious, Severe };

    // The logarithmic grid is 10^(k / pointsPerDecade) for every whole k inside the common range:
    // tied to the decades rather than to either curve, so comparisons over the same range sample
    // the same frequencies, and each grid point falls in exactly one region.
    static constexpr int defaultPointsPerDecade = 100;

    // A curve counts as covering a band edge when it reaches within this fraction of it, so that a
    // sweep stopping at 999.9 kHz still gives a high band; the missing sliver takes the end value.
    static constexpr double edgeTolerance = 0.005;

    // An open-ended region (below 2 kHz, above 1 MHz) needs this much common data inside it, in
    // decades, before its indicators mean anything.
    static constexpr double openRegionMinimumSpan = 0.1;

    struct RelativeFactor
    {
        double from = 0.0; // hertz
        double to = 0.0;
        int points = 0; // samples used; 0 when the band is not available
        std::optional<double> value;
    };

    struct LevelIndicators
    {
        double from = 0.0; // the region's limits in hertz; 0 and infinity for the open ends
        double to = 0.0;
        double coveredFrom = 0.0; // the part of the region the indicators were computed over
        double coveredTo = 0.0;
        int points = 0; // samples used; 0 when the region is not available
        std::optional<double> correlation;
        std::optional<double> absoluteSumOfLogError; // dB
        std::optional<double> standardDeviation;     // dB
        std::optional<double> largestDifference;     // dB

        bool isAvailable() const { return points > 0; }
    };

    // Test minus reference on the common logarithmic grid, for drawing next to the curves.
    struct Difference
    {
        QVector<double> frequency;  // hertz, increasing
        QVector<double> difference; // dB
    };

    // Both curves on the logarithmic grid within a region [from, to) (0 and infinity for open
    // ends), judged available as the level regions are; empty when it is not.
    struct Samples
    {
        double coveredFrom = 0.0;
        double coveredTo = 0.0;
        QVector<double> frequency; // hertz
        QVector<double> reference; // dB
        QVector<double> test;      // dB
    };

    // What a comparison computes: everything, or only the figures a whole-object comparison
    // shows (the factors with the verdict and the largest difference), with no level indicators
    // and no difference curve kept.
    enum class Scope { Everything, FactorsAndLargestDifference };

    // Out-of-range pointsPerDecade (below 1 or above 10000) falls back to the default.
    CurveComparison(const QList<QAChDataSet> &reference, const QList<QAChDataSet> &test,
                    int pointsPerDecade = defaultPointsPerDecade, Scope scope = Scope::Everything);

    int pointsPerDecade() const { return decadePoints; }

    // The frequency range both curves span; false (and both 0) when they share none.
    bool hasCommonRange() const { return commonTo > commonFrom; }
    double commonRangeFrom() const { return commonFrom; }
    double commonRangeTo() const { return commonTo; }

    const RelativeFactor &relativeFactor(FactorBand band) const { return factors[band]; }
    const LevelIndicators &levelIndicators(LevelRegion region) const { return levels[region]; }
    Verdict verdict() const;
    const Difference &difference() const { return differenceCurve; }
    // The largest |Y - X| over the points of the difference curve, dB; none without a common
    // range.
    std::optional<double> largestDifference() const { return largestDifferenceDb; }
    Samples samples(double from, double to) const;
    const ResponseCurve &reference() const { return referenceCurve; }
    const ResponseCurve &test() const { return testCurve; }

    // The guide's verdict from the three factors. A missing factor gives a verdict only when every
    // value it could take would give the same one (R_LF below 0.6 is severe whatever the rest).
    // Where the guide's table leaves a gap (R_LF and R_MF normal, R_HF below 0.6) the verdict is
    // Slight: the winding is not normal by the guide, and slight is the least it can be.
    static Verdict classify(std::optional<double> low, std::optional<double> mid,
                            std::optional<double> high);

    // English source text of the verdict in the "CurveComparison" translation context, and its
    // translation.
    static const char *verdictKey(Verdict verdict);
    static QString verdictText(Verdict verdict);

private:
    void computeFactors();
    void computeLevels();
    void computeDifference(bool keepCurve);
    bool bothCover(double from, double to) const;

    ResponseCurve referenceCurve;
    ResponseCurve testCurve;
    int decadePoints = defaultPointsPerDecade;
    double commonFrom = 0.0;
    double commonTo = 0.0;
    std::array<RelativeFactor, factorBandCount> factors;
    std::array<LevelIndicators, levelRegionCount> levels;
    Difference differenceCurve;
    std::optional<double> largestDifferenceDb;
};
