/*
 * Produces the report page that compares a reference curve X with a test curve Y, as HTML with a
 * chart in a PNG file. The path runs through build(): it adds the measurement dates to the curve
 * names, draws the image, then has page() assemble the names, verdict, image, factor tables and
 * notes. The numbers come ready from CurveComparison and the table rows from ComparisonTable; this
 * code words and formats them. The starred verdict and its footnote both depend on isOwnRule(),
 * which keeps them in agreement. Nothing is kept between calls except the image file in the work
 * directory.
 */
#include "comparisonreport.h"

#include "analysis/comparisontable.h"
#include "common/shownforms.h"
#include "reportbuilder.h"
#include "reportpages.h"

#include <QFile>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <qcustomplot.h>

namespace {

const char *const cellStyle = "style=\"background-color: #f5f5f5;\"";

// Makes one header row and then a line per row, with the band in the first column and the cells
// centred after it. The number of cells is not compared with the number of headers, so the caller
// must supply lists that match.
QString tableHtml(const QStringList &headers, const QList<ComparisonTable::Row> &rows)
{
    QString html = QStringLiteral(
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"border-collapse: collapse; border-color: #7f7f7f; border-style: solid;\"><tr>");
    for (const QString &header : headers)
        html += QStringLiteral("<th %1>%2</th>")
                    .arg(QLatin1String(cellStyle),
                         ReportBuilder::escapeValue(ReportBuilder::hyphenated(header)));
    html += QStringLiteral("</tr>");
    for (const ComparisonTable::Row &row : rows) {
        html += QStringLiteral("<tr><td %1>%2</td>")
                    .arg(QLatin1String(cellStyle),
                         ReportBuilder::escapeValue(ReportBuilder::decimalComma(row.band)));
        for (const QString &cell : row.cells)
            html += QStringLiteral("<td align=\"center\">%1</td>")
                        .arg(ReportBuilder::escapeValue(ReportBuilder::decimalComma(cell)));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

} // namespace

QString ComparisonReport::imageName(const QString &workDir)
{
    // The name is fixed, so a second report in the same work directory replaces the image of the
    // first.
    return workDir + QStringLiteral("/~tmpImageDifference.png");
}

namespace {

// Adds one curve on the given axes; the plot owns the returned graph. Points may come in any
// order, since setData without its third argument sorts them by frequency.
QCPGraph *addCurve(QCustomPlot *plot, QCPAxis *x, QCPAxis *y, const QList<QAChDataSet> &points,
                   const QString &name, const QColor &colour)
{
    QVector<double> f, a;
    f.reserve(points.size());
    a.reserve(points.size());
    for (const QAChDataSet &point : points) {
        f.append(point.frequency);
        a.append(point.amplitude);
    }
    QCPGraph *graph = plot->addGraph(x, y);
    QPen pen(colour);
    pen.setWidthF(1.2);
    graph->setPen(pen);
    graph->setName(name);
    graph->setData(f, a);
    return graph;
}

// The range that holds every value of the lists, or false when they are all empty.
bool span(const QList<const QVector<double> *> &lists, double &lo, double &hi)
{
    // The first value sets both ends, so the starting contents of lo and hi never count: for 3 and
    // then -1 the range goes from 3..3 to -1..3. When there are no values, lo and hi are left as
    // the caller set them.
    bool any = false;
    for (const QVector<double> *list : lists) {
        for (double v : *list) {
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    }
    return any;
}

// The member pointer chooses which field is copied, so one function serves both frequencies and
// amplitudes.
QVector<double> column(const QList<QAChDataSet> &points, double QAChDataSet::*field)
{
    QVector<double> values;
    values.reserve(points.size());
    for (const QAChDataSet &point : points)
        values.append(point.*field);
    return values;
}

} // namespace

// Draws the two curves above their difference and saves the picture, returning true only if the
// file was saved. Without difference points or a host widget it returns false before any chart is
// made.
bool ComparisonReport::renderComparisonPng(const Curves &curves,
                                           const CurveComparison::Difference &difference,
                                           const QString &fileName, QWidget *host)
{
    // Removed before anything can fail, so that an image from an earlier report is not left behind
    // and taken for this one.
    QFile::remove(fileName);
    // The shorter list decides: with 120 frequencies and 118 differences, 118 points are drawn and
    // the two lists passed to the graph are of equal length.
    const int count = int(std::min(difference.frequency.size(), difference.difference.size()));
    if (count == 0 || !host)
        return false;

    QCustomPlot *plot = ReportBuilder::createChart(host);
    QCPAxisRect *curveRect = plot->axisRect();
    plot->xAxis->setLabel(QString());
    // The upper chart shows no frequency labels, because the axis of the lower chart carries them
    // for both.
    plot->xAxis->setTickLabels(false);
    plot->yAxis->setLabel(QStringLiteral("Амплитуда, дБ"));

    // The difference sits under the curves on the same logarithmic frequency axis.
    auto *differenceRect = new QCPAxisRect(plot);
    plot->plotLayout()->addElement(1, 0, differenceRect);
    // Height is shared 3 to 2 between the curves and the difference.
    plot->plotLayout()->setRowStretchFactor(0, 3);
    plot->plotLayout()->setRowStretchFactor(1, 2);
    // Gives both charts the same left and right margins. Without the group, value labels of
    // different widths would shift one chart sideways, and a frequency would no longer stand at
    // the same place in both.
    auto *margins = new QCPMarginGroup(plot);
    curveRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    differenceRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    QCPAxis *frequencyAxis = differenceRect->axis(QCPAxis::atBottom);
    ReportBuilder::setFrequencyTicks(frequencyAxis, plot);
    frequencyAxis->setLabel(QStringLiteral("Частота"));
    QCPAxis *differenceAxis = differenceRect->axis(QCPAxis::atLeft);
    differenceAxis->setLabel(tr("Difference Y - X, dB"));
    // The dashed line marks where Y equals X.
    differenceAxis->grid()->setZeroLinePen(QPen(Qt::black, 1, Qt::DashLine));

    // Added first and therefore drawn first, so the test curve lies on top where the two coincide.
    addCurve(plot, plot->xAxis, plot->yAxis, curves.reference,
             QStringLiteral("X: ") + curves.referenceName, QColor(0, 70, 170));
    addCurve(plot, plot->xAxis, plot->yAxis, curves.test, QStringLiteral("Y: ") + curves.testName,
             QColor(200, 30, 30));

    QCPGraph *graph = plot->addGraph(frequencyAxis, differenceAxis);
    QPen pen(QColor(214, 110, 0));
    pen.setWidthF(1.5);
    graph->setPen(pen);
    graph->setName(QStringLiteral("Y − X"));
    const QVector<double> f = difference.frequency.mid(0, count);
    const QVector<double> d = difference.difference.mid(0, count);
    // The true tells the plot that the frequencies already ascend, and it skips sorting. The
    // difference must therefore arrive in that order, unlike the data given to addCurve().
    graph->setData(f, d, true);

    const QVector<double> fx = column(curves.reference, &QAChDataSet::frequency);
    const QVector<double> fy = column(curves.test, &QAChDataSet::frequency);
    const QVector<double> ax = column(curves.reference, &QAChDataSet::amplitude);
    const QVector<double> ay = column(curves.test, &QAChDataSet::amplitude);
    double fLo = 0, fHi = 0;
    // The result can be ignored, because f holds at least one value once the count check has
    // passed. The curves are included too, so points outside the range of the difference remain
    // visible.
    span({&f, &fx, &fy}, fLo, fHi);
    const ReportBuilder::AxisRange fr = ReportBuilder::reportFrequencyAxis(fLo, fHi);
    // The bottom and top axes of the upper chart and the lower frequency axis get one range; if
    // one were left out, the charts would no longer line up.
    for (QCPAxis *axis : {plot->xAxis, plot->xAxis2, frequencyAxis})
        axis->setRange(fr.lower, fr.upper);
    double aLo = 0, aHi = 0;
    // When neither curve has points, the amplitude axis keeps the range it had.
    if (span({&ax, &ay}, aLo, aHi)) {
        const ReportBuilder::AxisRange ar = ReportBuilder::valueRange(aLo, aHi, 2.0);
        plot->yAxis->setRange(ar.lower, ar.upper);
    }
    const auto [dLo, dHi] = std::minmax_element(d.cbegin(), d.cend());
    // Makes the range symmetric about zero, so equal deviations up and down look equal.
    // Differences from -4.5 to 2 give 4.5, and -4.5 to 4.5 is passed on. Both iterators can be
    // dereferenced because d is not empty.
    const double largest = std::max(std::abs(*dLo), std::abs(*dHi));
    const ReportBuilder::AxisRange dr = ReportBuilder::valueRange(-largest, largest, 1.0);
    differenceAxis->setRange(dr.lower, dr.upper);

    ReportPages::addLegend(plot);
    return ReportBuilder::saveChart(plot, fileName, host, QSize(650, 560));
}

// Assembles the page from top to bottom and draws nothing itself; an empty image name leaves out
// the picture and keeps the rest.
QString ComparisonReport::page(const QString &referenceName, const QString &testName,
                               const CurveComparison &comparison, const QString &imageFileName)
{
    const CurveComparison::Verdict verdict = comparison.verdict();
    const QColor colour = ComparisonTable::verdictColor(verdict);
    // The verdict gets a coloured background and bold type only when verdictColor() returns a
    // valid colour; otherwise it is a plain cell. Both forms are complete td elements, so the row
    // below adds none around them.
    const QString verdictCell =
        colour.isValid()
            ? QStringLiteral("<td style=\"background-color: %1;\"><b>%2</b></td>")
                  .arg(colour.name(), ReportBuilder::escapeValue(verdictText(comparison)))
            : QStringLiteral("<td>%1</td>")
                  .arg(ReportBuilder::escapeValue(verdictText(comparison)));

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
    if (!imageFileName.isEmpty())
        html += QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"650\" alt=\"\"></p>")
                    .arg(imageFileName.toHtmlEscaped());

    html += QStringLiteral("<h3>%1</h3>").arg(ReportBuilder::escapeValue(tr("Relative factors")));
    html += factorTable(comparison);
    html += QStringLiteral("<h3>%1</h3>").arg(ReportBuilder::escapeValue(tr("Level indicators")));
    html += levelTable(comparison);
    // The note on the program's own rule is added under the same condition that puts the star on
    // the verdict, so neither appears without the other.
    html += indicatorNote(RelativeFactors | LevelCorrelation | OffsetCaveat |
                              (isOwnRule(comparison) ? OwnRuleVerdict : 0),
                          comparison.pointsPerDecade());
    return html;
}

// Appends the date, and the time if it is valid, after a comma: "Phase A" measured at 14:07
// becomes "Phase A, " plus the date and " 14:07". An invalid date, or a name that already contains
// the date in either form, returns the name unchanged, without the time. An empty name gives the
// date alone, with no comma in front.
QString ComparisonReport::datedName(const QString &name, const QDateTime &measuredAt)
{
    if (!measuredAt.date().isValid())
        return name;
    QString when = ShownForms::date(measuredAt.date());
    // A measurement's composed name may carry its date already (older files in the file form).
    if (name.contains(when) ||
        name.contains(measuredAt.date().toString(QStringLiteral("d.M.yyyy"))))
        return name;
    if (measuredAt.time().isValid())
        when += QLatin1Char(' ') + measuredAt.time().toString(QStringLiteral("hh:mm"));
    return name.isEmpty() ? when : name + QStringLiteral(", ") + when;
}

QString ComparisonReport::factorTable(const CurveComparison &comparison)
{
    return tableHtml(ComparisonTable::factorHeaders(), ComparisonTable::factorRows(comparison));
}

QString ComparisonReport::levelTable(const CurveComparison &comparison)
{
    QStringList headers = ComparisonTable::levelHeaders();
    // Replaces the second heading in a local copy, so the wording applies to this report only. The
    // size check guards against a header list that has no second entry.
    if (headers.size() > 1)
        headers[1] = tr("Pearson correlation (centred)");
    return tableHtml(headers, ComparisonTable::levelRows(comparison));
}

// Picks sentences by the bits set in shown; their order is fixed here whatever the caller
// combines. The points per decade appear only in the sentences on level correlation and on CC and
// MM, so the value has no effect without one of those bits.
QString ComparisonReport::indicatorNote(int shown, int pointsPerDecade)
{
    QStringList sentences;
    if (shown & RelativeFactors)
        sentences << tr("R = −lg(1 − ρ), ρ being Pearson's correlation (centred) of the curves in "
                        "dB on DL/T 911's linear grid of 1 kHz steps.");
    if (shown & LevelCorrelation)
        sentences << tr("The correlation of the levels on a logarithmic grid of %1 points a "
                        "decade.")
                         .arg(pointsPerDecade);
    if (shown & CorrelationAndMinMax)
        sentences << tr("CC: Pearson's correlation (centred); MM: the ratio of linear "
                        "magnitudes Σ min / Σ max; over 1 kHz – 1 MHz, %1 points a decade.")
                         .arg(pointsPerDecade);
    if (shown & OffsetCaveat)
        sentences << tr("R does not see a constant offset between the curves.");
    if (shown & OwnRuleVerdict)
        sentences << ownRuleNote();
    return QStringLiteral("<p style=\"font-size: 7pt; margin-top: 2px;\">%1</p>")
        .arg(ReportBuilder::escapeValue(sentences.join(QLatin1Char(' '))));
}

QString ComparisonReport::ownRuleNote()
{
    // The 0.6 is written into the text, while isOwnRule() compares with highSlightBelow. A change
    // to that constant must be carried over here and into spelledVerdictText().
    return tr(
        "* Slight deformation (R_HF < 0.6 with R_LF and R_MF normal): the program's own rule, "
        "a case DL/T 911 does not cover.");
}

// True only for a Slight verdict that rests on the high band alone: its factor lies below its
// limit while the low and mid factors are at or above theirs. A value exactly on a limit counts as
// normal. A missing factor gives false, and each one is tested before it is read.
bool ComparisonReport::isOwnRule(CurveComparison::Verdict verdict, std::optional<double> low,
                                 std::optional<double> mid, std::optional<double> high)
{
    return verdict == CurveComparison::Verdict::Slight && high &&
           *high < CurveComparison::highSlightBelow && low &&
           *low >= CurveComparison::lowSlightBelow && mid &&
           *mid >= CurveComparison::midSlightBelow;
}

bool ComparisonReport::isOwnRule(const CurveComparison &comparison)
{
    return isOwnRule(comparison.verdict(),
                     comparison.relativeFactor(CurveComparison::LowFactorBand).value,
                     comparison.relativeFactor(CurveComparison::MidFactorBand).value,
                     comparison.relativeFactor(CurveComparison::HighFactorBand).value);
}

// The star points to the footnote from ownRuleNote(), so text from here needs that note nearby.
// Other verdicts keep the common wording.
QString ComparisonReport::verdictText(CurveComparison::Verdict verdict, std::optional<double> low,
                                      std::optional<double> mid, std::optional<double> high)
{
    if (isOwnRule(verdict, low, mid, high))
        return tr("Slight deformation*");
    return CurveComparison::verdictText(verdict);
}

QString ComparisonReport::verdictText(const CurveComparison &comparison)
{
    return verdictText(comparison.verdict(),
                       comparison.relativeFactor(CurveComparison::LowFactorBand).value,
                       comparison.relativeFactor(CurveComparison::MidFactorBand).value,
                       comparison.relativeFactor(CurveComparison::HighFactorBand).value);
}

// Spells the rule out in the text itself, for places that have no footnote to go with a star.
QString ComparisonReport::spelledVerdictText(const CurveComparison &comparison)
{
    if (isOwnRule(comparison))
        return tr("Slight deformation (the program's own rule: R_HF < 0.6 with R_LF and R_MF "
                  "normal)");
    return CurveComparison::verdictText(comparison.verdict());
}

QString ComparisonReport::build(const Curves &curves, const CurveComparison &comparison,
                                const QString &workDir, QWidget *host,
                                const QDateTime &referenceMeasuredAt,
                                const QDateTime &testMeasuredAt)
{
    // Works on a copy, so the caller's names stay undated while the chart legend and the page show
    // the same dated ones.
    Curves dated = curves;
    dated.referenceName = datedName(curves.referenceName, referenceMeasuredAt);
    dated.testName = datedName(curves.testName, testMeasuredAt);
    const QString image = imageName(workDir);
    const bool drawn = renderComparisonPng(dated, comparison.difference(), image, host);
    // If drawing fails, the page is still returned, without a picture. If it succeeds, the HTML
    // only refers to the file by its path, so the file must stay in place until the page has been
    // rendered.
    return page(dated.referenceName, dated.testName, comparison, drawn ? image : QString());
}
