/*
 * Splits the frequency axis into the bands of a chosen partition, works out indicators in each
 * band and lays them out as table text. compute() drives the work: it has shifts() match the
 * resonances of both curves once, then fetches the resampled curves band by band from
 * CurveComparison::samples() and hands them to BandIndicators. A matched resonance goes to a band
 * by its reference frequency. rows() then turns the results into cells, whose order has to agree
 * with headers(). Nothing is kept between calls.
 */
#include "bandcomparison.h"

#include "analysis/bandindicators.h"
#include "analysis/comparisontable.h"

#include <limits>

namespace {

const double infinity = std::numeric_limits<double>::infinity();

// Works on the curve's own point arrays, not on the grid samples that compute() uses for the other
// indicators.
QList<Resonances::Extremum> extremaOf(const ResponseCurve &curve)
{
    return Resonances::find(curve.logFrequencyPoints(), curve.amplitudePoints());
}

} // namespace

QList<BandComparison::Partition> BandComparison::partitions()
{
    return {Partition::DeformationGuide, Partition::IecRegions, Partition::ThreeRegions};
}

QString BandComparison::partitionName(Partition partition)
{
    switch (partition) {
    case Partition::DeformationGuide:
        return tr("DL/T 911 bands");
    case Partition::IecRegions:
        return tr("IEC 60076-18 regions");
    case Partition::ThreeRegions:
        // Leaves the switch so that the return below serves as the fallback. Without a default
        // label, compilers can still warn when a new partition is not handled.
        break;
    }
    return tr("1 kHz - 10 kHz - 500 kHz - 1 MHz");
}

QList<BandComparison::Band> BandComparison::bands(Partition partition)
{
    switch (partition) {
    case Partition::DeformationGuide:
        // Neighbouring bands share an edge because compute() treats a band as [from, to): 100 kHz
        // belongs to the second band, and 1 MHz itself to none of these.
        return {{1e3, 100e3, tr("1-100 kHz")},
                {100e3, 600e3, tr("100-600 kHz")},
                {600e3, 1e6, tr("600-1000 kHz")}};
    case Partition::IecRegions:
        return {{0.0, 2e3, tr("below 2 kHz")},
                {2e3, 20e3, tr("2-20 kHz")},
                {20e3, 1e6, tr("20 kHz-1 MHz")},
                {1e6, infinity, tr("above 1 MHz")}};
    case Partition::ThreeRegions:
        break;
    }
    return {{1e3, 10e3, tr("1-10 kHz")},
            {10e3, 500e3, tr("10-500 kHz")},
            {500e3, 1e6, tr("500 kHz-1 MHz")}};
}

QList<Resonances::Shift> BandComparison::shifts(const CurveComparison &comparison)
{
    QList<Resonances::Shift> inside;
    if (!comparison.hasCommonRange())
        return inside;
    // Matching runs over the whole curves and the range is applied afterwards, to the reference
    // frequency alone and with both ends included.
    const auto all =
        Resonances::match(extremaOf(comparison.reference()), extremaOf(comparison.test()));
    for (const Resonances::Shift &shift : all) {
        const double f = shift.reference.frequency;
        if (f >= comparison.commonRangeFrom() && f <= comparison.commonRangeTo())
            inside.append(shift);
    }
    return inside;
}

QList<BandComparison::Result> BandComparison::compute(const CurveComparison &comparison,
                                                      Partition partition)
{
    // The shifts do not depend on the band, so they are matched once, ahead of the loop.
    const QList<Resonances::Shift> allShifts = shifts(comparison);
    QList<Result> results;
    for (const Band &band : bands(partition)) {
        Result result;
        result.band = band;
        const CurveComparison::Samples s = comparison.samples(band.from, band.to);
        // A band without samples skips the calculations but is still appended below, with zero
        // points and empty values, so results stay parallel to bands(partition).
        if (!s.frequency.isEmpty()) {
            result.points = int(s.frequency.size());
            result.comparativeStandardDeviation =
                BandIndicators::comparativeStandardDeviation(s.reference, s.test);
            result.minMaxRatio = BandIndicators::minMaxRatio(s.reference, s.test);
            QList<Resonances::Shift> inBand;
            for (const Resonances::Shift &shift : allShifts)
                if (shift.reference.frequency >= band.from && shift.reference.frequency < band.to)
                    inBand.append(shift);
            result.matchedResonances = int(inBand.size());
            result.strongestShift = Resonances::strongest(inBand);
        }
        results.append(result);
    }
    return results;
}

QStringList BandComparison::headers()
{
    return {tr("Band"), tr("CSD, dB"), tr("MM"), tr("Resonance shift, %"),
            tr("Resonance shift, dB")};
}

QList<QStringList> BandComparison::rows(const QList<Result> &results)
{
    QList<QStringList> table;
    for (const Result &r : results) {
        std::optional<double> percent;
        std::optional<double> decibels;
        // Both cells come from the same shift, so the percentage and the decibels describe one
        // resonance. Without a shift both stay empty and are shown as "n/a".
        if (r.strongestShift) {
            percent = r.strongestShift->percent();
            decibels = r.strongestShift->decibels();
        }
        table.append({r.band.name, ComparisonTable::formatted(r.comparativeStandardDeviation, 2),
                      ComparisonTable::formatted(r.minMaxRatio, 3),
                      ComparisonTable::formatted(percent, 1),
                      ComparisonTable::formatted(decibels, 1)});
    }
    return table;
}
