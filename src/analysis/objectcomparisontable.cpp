#include "objectcomparisontable.h"

#include "analysis/comparisontable.h"

namespace {

QString formatted(const std::optional<double> &value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : ComparisonTable::notAvailable();
}

} // namespace

QStringList ObjectComparisonTable::headers()
{
    return {tr("Test type"),        tr("Reference (X)"),     tr("Test (Y)"),
            QStringLiteral("R_LF"), QStringLiteral("R_MF"),  QStringLiteral("R_HF"),
            tr("Verdict"),          tr("Largest |Y-X|, dB"), tr("Strongest resonance shift")};
}

QStringList ObjectComparisonTable::cells(const ObjectComparison::Row &row)
{
    QString shift = ComparisonTable::notAvailable();
    if (row.strongestShift)
        shift = tr("%1 % at %2 kHz, %3 dB")
                    .arg(QString::number(row.strongestShift->percent(), 'f', 1),
                         QString::number(row.strongestShift->reference.frequency / 1e3, 'f', 2),
                         QString::number(row.strongestShift->decibels(), 'f', 1));
    return {testTypeName(row.type),
            row.referenceName,
            row.testName,
            formatted(row.factors[0], 2),
            formatted(row.factors[1], 2),
            formatted(row.factors[2], 2),
            CurveComparison::verdictText(row.verdict),
            formatted(row.largestDifference, 1),
            shift};
}

bool ObjectComparisonTable::isFlagged(const ObjectComparison::Row &row)
{
    return row.verdict > CurveComparison::Verdict::Normal;
}

QString ObjectComparisonTable::baselineTitle(const QString &baselineName)
{
    return tr("Whole object against the baseline %1").arg(baselineName);
}

QString ObjectComparisonTable::phasesTitle()
{
    return tr("Whole object: phases compared with each other");
}
