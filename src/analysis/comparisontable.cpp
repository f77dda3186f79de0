/*
 * Turns the figures held by a CurveComparison into table text: factorRows() and levelRows() pick
 * one result per band, and formatted() makes each cell, falling back on notAvailable(). The cells
 * follow the order of the matching header list after its band column, so headers and rows must
 * change together.
 */
#include "comparisontable.h"

#include "common/figures.h"

QString ComparisonTable::formatted(const std::optional<double> &value, int decimals)
{
    if (!value)
        return notAvailable();
    const QString text = QString::number(*value, 'f', decimals);
    const bool negativeZero = text.startsWith(QLatin1Char('-')) && text.mid(1).toDouble() == 0.0;
    return Figures::decimalComma(negativeZero ? text.mid(1) : text);
}

QString ComparisonTable::notAvailable()
{
    return tr("n/a");
}

QString ComparisonTable::verdictLabel()
{
    return tr("Verdict by DL/T 911");
}

QStringList ComparisonTable::factorHeaders()
{
    return {tr("Band"), tr("R")};
}

QList<ComparisonTable::Row> ComparisonTable::factorRows(const CurveComparison &comparison)
{
    // Indexed by FactorBand, so the names must keep the order of that enum.
    const QString bands[CurveComparison::factorBandCount] = {
        tr("R_LF, 1-100 kHz"), tr("R_MF, 100-600 kHz"), tr("R_HF, 600-1000 kHz")};
    QList<Row> rows;
    for (int b = 0; b < CurveComparison::factorBandCount; ++b)
        rows.append(
            {bands[b],
             {formatted(comparison.relativeFactor(CurveComparison::FactorBand(b)).value, 2)}});
    return rows;
}

QStringList ComparisonTable::levelHeaders()
{
    return {tr("Band"), tr("Correlation"), tr("ASLE, dB"), tr("Std. deviation, dB"),
            tr("Largest |Y-X|, dB")};
}

QList<ComparisonTable::Row> ComparisonTable::levelRows(const CurveComparison &comparison)
{
    const QString regions[CurveComparison::levelRegionCount] = {
        tr("below 2 kHz"), tr("2-20 kHz"), tr("20 kHz-1 MHz"), tr("above 1 MHz")};
    QList<Row> rows;
    for (int r = 0; r < CurveComparison::levelRegionCount; ++r) {
        const CurveComparison::LevelIndicators &level =
            comparison.levelIndicators(CurveComparison::LevelRegion(r));
        // Correlation gets four decimals; with two, 0.9962 and 0.9999 would both read 1.00.
        rows.append(
            {regions[r],
             {formatted(level.correlation, 4), formatted(level.absoluteSumOfLogError, 2),
              formatted(level.standardDeviation, 2), formatted(level.largestDifference, 2)}});
    }
    return rows;
}

QColor ComparisonTable::verdictColor(CurveComparison::Verdict verdict)
{
    switch (verdict) {
    case CurveComparison::Verdict::Normal:
        return QColor(120, 200, 120);
    case CurveComparison::Verdict::Slight:
        return QColor(245, 225, 80);
    case CurveComparison::Verdict::Obvious:
        return QColor(245, 155, 60);
    case CurveComparison::Verdict::Severe:
        return QColor(230, 80, 70);
    case CurveComparison::Verdict::NotAvailable:
        break;
    }
    // The invalid colour lets a caller tell a missing verdict with isValid().
    return QColor();
}
