#include "comparisonreport.h"

#include "analysis/comparisontable.h"
#include "reportbuilder.h"

#include <QFile>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <qcustomplot.h>

namespace {

const char *const cellStyle = "style=\"background-color: #f5f5f5;\"";

QString tableHtml(const QStringList &headers, const QList<ComparisonTable::Row> &rows)
{
    QString html = QStringLiteral(
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"border-collapse: collapse; border-color: #7f7f7f; border-style: solid;\"><tr>");
    for (const QString &header : headers)
        html += QStringLiteral("<th %1>%2</th>")
                    .arg(QLatin1String(cellStyle), ReportBuilder::escapeValue(header));
    html += QStringLiteral("</tr>");
    for (const ComparisonTable::Row &row : rows) {
        html += QStringLiteral("<tr><td %1>%2</td>")
                    .arg(QLatin1String(cellStyle), ReportBuilder::escapeValue(row.band));
        for (const QString &cell : row.cells)
            html += QStringLiteral("<td align=\"center\">%1</td>")
                        .arg(ReportBuilder::escapeValue(cell));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

} // namespace

QString ComparisonReport::imageName(const QString &workDir)
{
    return workDir + QStringLiteral("/~tmpImageDifference.png");
}

bool ComparisonReport::renderDifferencePng(const CurveComparison::Difference &difference,
                                           const QString &fileName, QWidget *host)
{
    QFile::remove(fileName);
    const int count = int(std::min(difference.frequency.size(), difference.difference.size()));
    if (count == 0 || !host)
        return false;

    QCustomPlot *plot = ReportBuilder::createChart(host);
    plot->xAxis2->setTickLabels(false);
    plot->yAxis->setLabel(tr("Difference Y - X, dB"));

    QCPGraph *graph = plot->addGraph(plot->xAxis, plot->yAxis);
    QPen pen(QColor(214, 110, 0));
    pen.setWidthF(1.5);
    graph->setPen(pen);
    const QVector<double> f = difference.frequency.mid(0, count);
    const QVector<double> d = difference.difference.mid(0, count);
    graph->setData(f, d, true);
    plot->yAxis->grid()->setZeroLinePen(QPen(Qt::black, 1, Qt::DashLine));

    const auto [fLo, fHi] = std::minmax_element(f.cbegin(), f.cend());
    const auto [dLo, dHi] = std::minmax_element(d.cbegin(), d.cend());
    const ReportBuilder::AxisRange fr = ReportBuilder::frequencyRange(*fLo, *fHi);
    plot->xAxis->setRange(fr.lower, fr.upper);
    plot->xAxis2->setRange(fr.lower, fr.upper);
    const double largest = std::max(std::abs(*dLo), std::abs(*dHi));
    const ReportBuilder::AxisRange dr = ReportBuilder::valueRange(-largest, largest, 1.0);
    plot->yAxis->setRange(dr.lower, dr.upper);
    return ReportBuilder::saveChart(plot, fileName, host);
}

QString ComparisonReport::page(const QString &referenceName, const QString &testName,
                               const CurveComparison &comparison, const QString &imageFileName)
{
    const CurveComparison::Verdict verdict = comparison.verdict();
    const QColor colour = ComparisonTable::verdictColor(verdict);
    const QString verdictCell =
        colour.isValid()
            ? QStringLiteral("<td style=\"background-color: %1;\"><b>%2</b></td>")
                  .arg(colour.name(),
                       ReportBuilder::escapeValue(CurveComparison::verdictText(verdict)))
            : QStringLiteral("<td>%1</td>")
                  .arg(ReportBuilder::escapeValue(CurveComparison::verdictText(verdict)));

    QString html = ReportBuilder::pageBreak();
    html += QStringLiteral("<h2 style=\"margin-left: 30px;\">%1</h2>")
                .arg(ReportBuilder::escapeValue(tr("Curve comparison")));
    html += QStringLiteral(
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"border-collapse: collapse; border-color: #7f7f7f; border-style: solid;\">");
    const auto nameRow = [](const QString &caption, const QString &value) {
        return QStringLiteral("<tr><td width=\"45%\" %1>%2</td><td>%3</td></tr>")
            .arg(QLatin1String(cellStyle), ReportBuilder::escapeValue(caption),
                 ReportBuilder::escapeValue(value));
    };
    html += nameRow(tr("Reference curve (X)"), referenceName);
    html += nameRow(tr("Test curve (Y)"), testName);
    html += QStringLiteral("<tr><td width=\"45%\" %1>%2</td>%3</tr>")
                .arg(QLatin1String(cellStyle),
                     ReportBuilder::escapeValue(ComparisonTable::verdictLabel()), verdictCell);
    html += QStringLiteral("</table>");

    html += QStringLiteral("<h3>%1</h3>").arg(ReportBuilder::escapeValue(tr("Relative factors")));
    html += tableHtml(ComparisonTable::factorHeaders(), ComparisonTable::factorRows(comparison));
    html += QStringLiteral("<h3>%1</h3>").arg(ReportBuilder::escapeValue(tr("Level indicators")));
    html += tableHtml(ComparisonTable::levelHeaders(), ComparisonTable::levelRows(comparison));
    html += QStringLiteral("<p>%1</p>")
                .arg(ReportBuilder::escapeValue(
                    tr("R does not see a constant offset between the curves; read it together "
                       "with the level indicators.")));
    if (!imageFileName.isEmpty())
        html += QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"650\" alt=\"\"></p>")
                    .arg(imageFileName.toHtmlEscaped());
    return html;
}

QString ComparisonReport::build(const QString &referenceName, const QString &testName,
                                const CurveComparison &comparison, const QString &workDir,
                                QWidget *host)
{
    const QString image = imageName(workDir);
    const bool drawn = renderDifferencePng(comparison.difference(), image, host);
    return page(referenceName, testName, comparison, drawn ? image : QString());
}
