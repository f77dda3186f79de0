/*
 * Writes the result of comparing sweeps as a CSV table with one line per compared pair. format
 * looks up both sweeps of a pair by the indexes in the row, then adds the row's indicators.
 * columns gives the header, and format must append its cells in exactly that order and number.
 * Number formatting is shared with CsvExport, so both kinds of table follow the same Style.
 */
#include "csvexportindicators.h"

namespace CsvExportIndicators {

namespace {

// The words are data for the user's scripts, so they stay the same whatever language the program
// shows. A verdict that is not available gives an empty cell.
QByteArray verdictKey(CurveComparison::Verdict verdict)
{
    switch (verdict) {
    case CurveComparison::Verdict::NotAvailable:
        return QByteArray();
    case CurveComparison::Verdict::Normal:
        return "normal";
    case CurveComparison::Verdict::Slight:
        return "slight";
    case CurveComparison::Verdict::Obvious:
        return "obvious";
    case CurveComparison::Verdict::Severe:
        return "severe";
    }
    return QByteArray();
}

// A text cell: quoted when it holds the separator, a quote or a line break.
QByteArray textCell(const QString &text, char separator)
{
    // Quotes inside are doubled and the whole is wrapped: 5" lead becomes "5"" lead". A comma
    // needs quoting only when it is the separator, so with semicolons the name A, B stays bare.
    QByteArray cell = text.toUtf8();
    if (!cell.contains(separator) && !cell.contains('"') && !cell.contains('\n') &&
        !cell.contains('\r'))
        return cell;
    cell.replace('"', "\"\"");
    return '"' + cell + '"';
}

// A missing figure leaves the cell empty, which keeps it apart from a measured 0.
QByteArray numberCell(const std::optional<double> &value, CsvExport::Style style)
{
    return value ? CsvExport::number(*value, style) : QByteArray();
}

} // namespace

QStringList columns()
{
    // A name added or moved here needs the same change in the cells of format, or the figures land
    // under the wrong headings.
    return {QStringLiteral("test_sweep"),
            QStringLiteral("reference_sweep"),
            QStringLiteral("test_type"),
            QStringLiteral("input"),
            QStringLiteral("output"),
            QStringLiteral("linked"),
            QStringLiteral("grounded"),
            QStringLiteral("tap_on_load"),
            QStringLiteral("tap_de_energised"),
            QStringLiteral("reference_in_baseline"),
            QStringLiteral("r_lf"),
            QStringLiteral("r_mf"),
            QStringLiteral("r_hf"),
            QStringLiteral("verdict"),
            QStringLiteral("largest_difference_db"),
            QStringLiteral("resonance_shift_percent"),
            QStringLiteral("resonance_shift_db")};
}

QByteArray format(const QList<ObjectComparison::Row> &rows, const QList<SweepRecord> &object,
                  const QList<SweepRecord> &reference, const CsvExport::Options &options)
{
    // Has to agree with the decimal mark that CsvExport::number uses for the style: with a decimal
    // comma, a comma between fields would split 0,5 in two.
    const char s = options.style == CsvExport::Style::DecimalComma ? ';' : ',';
    QByteArray table;
    if (options.byteOrderMark)
        table += "\xEF\xBB\xBF";
    table += columns().join(QLatin1Char(s)).toUtf8() + '\n';
    for (const ObjectComparison::Row &row : rows) {
        // value() gives an empty record for an index outside the list, so such a row has blank
        // cells.
        const SweepRecord test = object.value(row.pair.test);
        QList<QByteArray> cells = {
            textCell(test.name, s),
            textCell(reference.value(row.pair.reference).name, s),
            testTypeKey(row.type).toUtf8(),
            textCell(test.terminals.input, s),
            textCell(test.terminals.output, s),
            textCell(test.terminals.linked, s),
            textCell(test.terminals.grounded, s),
            textCell(test.positionOLTC, s),
            textCell(test.positionDETC, s),
            row.pair.referenceInBaseline ? "1" : "0",
        };
        // The row lines up with r_lf, r_mf and r_hf only when factors holds three entries, in that
        // order.
        for (const std::optional<double> &factor : row.factors)
            cells.append(numberCell(factor, options.style));
        cells.append(verdictKey(row.verdict));
        cells.append(numberCell(row.largestDifference, options.style));
        if (row.strongestShift) {
            cells.append(CsvExport::number(row.strongestShift->percent(), options.style));
            cells.append(CsvExport::number(row.strongestShift->decibels(), options.style));
        } else {
            // Both cells are written even without a shift, so that the line keeps its 17 columns.
            cells.append(QByteArray());
            cells.append(QByteArray());
        }
        table += cells.join(s) + '\n';
    }
    return table;
}

} // namespace CsvExportIndicators
