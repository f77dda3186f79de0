/*
 * Turns the rows of a whole-object comparison into translated text. headers and cells return
 * parallel lists in the order of the Column enum, and position alone ties a value to its heading,
 * so a new column has to be added at the same place in all three. connection and verdict build the
 * cells that combine several fields of a row.
 */
#include "objectcomparisontable.h"

#include "analysis/comparisontable.h"
#include "common/figures.h"

QStringList ObjectComparisonTable::headers()
{
    return {tr("Test type"),         tr("Connection"),
            tr("Reference (X)"),     tr("Test (Y)"),
            QStringLiteral("R_LF"),  QStringLiteral("R_MF"),
            QStringLiteral("R_HF"),  tr("Verdict"),
            tr("Largest |Y-X|, dB"), tr("Strongest resonance shift")};
}

QStringList ObjectComparisonTable::cells(const ObjectComparison::Row &row)
{
    // This text stays in the cell when no resonance could be paired between the two curves.
    QString shift = ComparisonTable::notAvailable();
    if (row.strongestShift)
        shift = tr("%1 % at %2 kHz, %3 dB")
                    .arg(ComparisonTable::formatted(row.strongestShift->percent(), 1),
                         Figures::number(row.strongestShift->reference.frequency / 1e3, 'f', 2),
                         ComparisonTable::formatted(row.strongestShift->decibels(), 1));
    return {testTypeShortName(row.type),
            connection(row),
            row.referenceName,
            row.testName,
            ComparisonTable::formatted(row.factors[0], 2),
            ComparisonTable::formatted(row.factors[1], 2),
            ComparisonTable::formatted(row.factors[2], 2),
            verdict(row),
            ComparisonTable::formatted(row.largestDifference, 1),
            shift};
}

QString ObjectComparisonTable::connection(const ObjectComparison::Row &row)
{
    const TerminalSet &t = row.terminals;
    // The fields hold what the user typed, hence the trimming here and in the tests below, which
    // keep a field of blanks from adding an empty part.
    QStringList parts{QStringLiteral("%1 → %2").arg(t.input.trimmed(), t.output.trimmed())};
    if (!t.linked.trimmed().isEmpty())
        parts << tr("linked %1").arg(t.linked.trimmed());
    if (!t.grounded.trimmed().isEmpty())
        parts << tr("grounded %1").arg(t.grounded.trimmed());
    if (!row.tap.isEmpty())
        parts << tr("tap %1").arg(row.tap);
    if (row.reversed)
        parts << tr("measured the other way round");
    return parts.join(QStringLiteral(", "));
}

QString ObjectComparisonTable::verdict(const ObjectComparison::Row &row)
{
    const QString text = CurveComparison::verdictText(row.verdict);
    // The verdict itself is kept and only wrapped in a note, so the reader still sees how well the
    // phases agree.
    return row.informational ? tr("%1 (for information: the middle limb)").arg(text) : text;
}

QString ObjectComparisonTable::baselineTitle(const QString &baselineName)
{
    return tr("Whole object against the baseline %1").arg(baselineName);
}

QString ObjectComparisonTable::phasesTitle()
{
    return tr("Whole object: phases compared with each other");
}
