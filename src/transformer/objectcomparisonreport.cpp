/*
 * Turns the rows of a whole-object comparison into one HTML page of the report: a page break, a
 * heading, a table and a closing note. The cell texts come from ObjectComparisonTable; two of its
 * columns are left out, some cells are reworded and the verdict cell takes its background from the
 * verdict. The loop over the rows also finds out whether a verdict rests on the program's own
 * rule, which the note has to explain, so the note is built after the last row.
 */
#include "objectcomparisonreport.h"

#include "analysis/comparisontable.h"
#include "analysis/objectcomparisontable.h"
#include "comparisonreport.h"
#include "reportbuilder.h"

QString ObjectComparisonReport::page(const QString &title, const QList<ObjectComparison::Row> &rows)
{
    QString html = ReportBuilder::pageBreak();
    html += QStringLiteral("<h2 style=\"margin-left: 30px;\">%1</h2>")
                .arg(ReportBuilder::escapeValue(title));
    html += QStringLiteral(
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"border-collapse: collapse; border-color: #7f7f7f; border-style: solid; "
        "font-size: 9pt;\"><tr>");
    // The connection and the title say which sweeps were paired; the long names would only
    // squeeze the figures.
    const auto shown = [](int column) {
        // Columns are skipped by index instead of being taken out of the lists, so c still matches
        // the column constants in the header row and in the data rows.
        return column != ObjectComparisonTable::ReferenceColumn &&
               column != ObjectComparisonTable::TestColumn;
    };
    const QStringList headers = ObjectComparisonTable::headers();
    for (int c = 0; c < headers.size(); ++c)
        if (shown(c))
            // The factors' columns are held wide enough for their names ("R_MF"), which the
            // table would otherwise squeeze and break.
            html += QStringLiteral("<th%1 style=\"background-color: #f5f5f5;\">%2</th>")
                        .arg(c >= ObjectComparisonTable::LowFactorColumn &&
                                     c <= ObjectComparisonTable::HighFactorColumn
                                 ? QStringLiteral(" width=\"8%\"")
                                 : QString(),
                             ReportBuilder::escapeValue(ReportBuilder::hyphenated(headers[c])));
    html += QStringLiteral("</tr>");
    bool ownRuleShown = false;
    for (const ObjectComparison::Row &row : rows) {
        QStringList cells = ObjectComparisonTable::cells(row);
        cells[ObjectComparisonTable::TypeColumn] =
            ReportBuilder::hyphenated(testTypeName(row.type));
        // A verdict of the program's own rule carries the mark the note explains.
        if (ComparisonReport::isOwnRule(row.verdict, row.factors[0], row.factors[1],
                                        row.factors[2])) {
            ownRuleShown = true;
            // Only the plain verdict wording inside the cell is exchanged for the marked one;
            // other text in the cell stays.
            cells[ObjectComparisonTable::VerdictColumn].replace(
                CurveComparison::verdictText(row.verdict),
                ComparisonReport::verdictText(row.verdict, row.factors[0], row.factors[1],
                                              row.factors[2]));
        }
        html += QStringLiteral("<tr>");
        for (int c = 0; c < cells.size(); ++c) {
            if (!shown(c))
                continue;
            const QColor colour = c == ObjectComparisonTable::VerdictColumn
                                      ? ComparisonTable::verdictColor(row.verdict)
                                      : QColor();
            const QString style =
                colour.isValid()
                    ? QStringLiteral(" style=\"background-color: %1;\"").arg(colour.name())
                    : QString();
            // The test is open to the right: a column added behind LowFactorColumn is centred and
            // given a decimal comma too.
            const QString align = c >= ObjectComparisonTable::LowFactorColumn
                                      ? QStringLiteral(" align=\"center\"")
                                      : QString();
            const QString text = c >= ObjectComparisonTable::LowFactorColumn
                                     ? ReportBuilder::decimalComma(cells[c])
                                     : cells[c];
            // One arg call with three texts fills the places in a single pass, so a "%1" inside a
            // cell's text is printed as it is and not taken for a place.
            html += QStringLiteral("<td%1%2>%3</td>")
                        .arg(align, style, ReportBuilder::escapeValue(text));
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    // Without rows the table holds just its header, and a sentence takes the place of the note.
    if (rows.isEmpty())
        html += QStringLiteral("<p>%1</p>")
                    .arg(ReportBuilder::escapeValue(tr("No measured pair to compare.")));
    else
        html +=
            ComparisonReport::indicatorNote(ComparisonReport::RelativeFactors |
                                            (ownRuleShown ? ComparisonReport::OwnRuleVerdict : 0));
    return html;
}
