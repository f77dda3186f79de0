/*
 * Turns a measured object and an optional baseline test into the HTML pages, chart images and
 * draft conclusion of a test report. sourceOf first gathers an object's sweeps into a Source. The
 * constructor then does the shared work once: it fixes the common frequency axis, compares each
 * own sweep with its baseline partner and sorts the measured sweeps into groups, one per chart.
 * The const page and chart methods only read that state. They find a sweep's comparison by its
 * index, because results runs parallel to own.sweeps.
 */
#include "testreport.h"

#include "analysis/bandindicators.h"
#include "analysis/comparisontable.h"
#include "analysis/objectcomparisontable.h"
#include "common/shownforms.h"
#include "comparisonreport.h"
#include "measurement/qmeasurement.h"
#include "objectcomparisonreport.h"
#include "objectsweeps.h"
#include "qtransformer.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <future>
#include <qcustomplot.h>
#include <vector>

namespace {

// Attributes for the inside of a table tag. titlePage swaps the exact text "font-size: 8pt;" for a
// larger size, so that spelling has to stay here, or the title page's table silently keeps the
// small font.
const char *const tableStyle =
    "width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"border-collapse: "
    "collapse; border-color: #7f7f7f; border-style: solid; font-size: 8pt;\"";
const char *const headStyle = "style=\"background-color: #f5f5f5;\"";

// Texts stay plain until they are put into the HTML and are escaped here once. Ready HTML, such as
// a cell from verdictCell, must not pass through it.
QString esc(const QString &text)
{
    return ReportBuilder::escapeValue(text);
}

// An invalid date gives an empty text, even if a time is set; a valid date with an invalid time is
// shown alone.
QString dateTimeText(const QDateTime &when)
{
    if (!when.date().isValid())
        return QString();
    QString text = ShownForms::date(when.date());
    if (when.time().isValid())
        text += QLatin1Char(' ') + when.time().toString(QStringLiteral("hh:mm"));
    return text;
}

// The result goes into table cells without further escaping. An empty value is passed on as it is,
// so what stands for a missing figure is decided by ComparisonTable::formatted.
QString figure(const std::optional<double> &value, int decimals)
{
    return ReportBuilder::decimalComma(ComparisonTable::formatted(value, decimals));
}

// The headers are plain text. They are hyphenated before they are escaped, so that whatever
// hyphenated adds is escaped together with the rest.
QString headerRow(const QStringList &headers)
{
    QString html = QStringLiteral("<tr>");
    for (const QString &header : headers)
        html += QStringLiteral("<th %1>%2</th>")
                    .arg(QLatin1String(headStyle), esc(ReportBuilder::hyphenated(header)));
    return html + QStringLiteral("</tr>");
}

// Only the first terminal of a field counts. A field that cannot be parsed and one that lists no
// terminal give the same empty result, so callers cannot tell the two apart.
std::optional<ObjectTerminal> firstTerminal(const QString &text)
{
    const std::optional<QList<ObjectTerminal>> terminals = parseTerminals(text);
    if (!terminals || terminals->isEmpty())
        return std::nullopt;
    return terminals->first();
}

// The winding a sweep belongs to: its generator terminal's, or its response terminal's when
// the generator drives a neutral.
Winding windingOf(const TerminalSet &terminals)
{
    const std::optional<ObjectTerminal> input = firstTerminal(terminals.input);
    if (input && !input->isNeutral())
        return input->winding;
    // The response terminal is taken even if it is a neutral too: here only its winding matters,
    // not its phase.
    const std::optional<ObjectTerminal> output = firstTerminal(terminals.output);
    if (output)
        return output->winding;
    // Reached only when the response field gives no terminal. A neutral generator terminal then
    // still names the winding, and if neither field can be read the sweep counts as high voltage,
    // so that it always lands in some group.
    return input ? input->winding : Winding::High;
}

QString datedSource(const TestReport::Source &source)
{
    const QDate date = TestReport::testDate(source);
    const QString name = source.fileName.isEmpty() ? source.record.objectName
                                                   : QFileInfo(source.fileName).fileName();
    // Both texts go in with one arg call, which fills the placeholders in a single pass. A file
    // name that itself holds "%2" is therefore left as it is, which two chained calls would not
    // ensure.
    return date.isValid() ? TestReport::tr("%1 (%2)").arg(ShownForms::date(date), name) : name;
}

} // namespace

// Gathers what the report needs into one Source, so that the rest of the class works without a
// QTransformer. Sweeps that are planned but not measured are kept as well; they are known later by
// their empty point list.
TestReport::Source TestReport::sourceOf(const QTransformer &object)
{
    Source source;
    source.record = object.getRecord();
    source.fileName = object.getObjectFilePath();
    const QList<SweepRecord> records = ObjectSweeps::records(object);
    for (int i = 0; i < object.count(); ++i) {
        const QMeasurement *measure = object.getMeasure(i);
        Sweep sweep;
        // Relies on ObjectSweeps::records giving one record for each measurement, in the order of
        // getMeasure.
        sweep.record = records[i];
        sweep.type = object.getTestType(i);
        sweep.measuredAt = measure->getMeasuredAt();
        for (int r = 0; r < measure->countRanges(); ++r)
            sweep.ranges.append(measure->getMeasurementSettingsSet(r));
        // Judged from the ranges set up and the points measured, so both have to be filled in
        // before this line.
        sweep.completeness = SweepCompleteness::of(sweep.ranges, sweep.record.points);
        source.sweeps.append(sweep);
    }
    return source;
}

TestReport::TestReport(Source object, std::optional<Source> baselineSource)
    : own(std::move(object)), baseline(std::move(baselineSource))
{
    // Every chart spans the widest range any sweep of either test was set up for.
    double lowest = ReportBuilder::reportLowestFrequency;
    double highest = ReportBuilder::reportHighestFrequency;
    const auto widen = [&](const Source &source) {
        for (const Sweep &sweep : source.sweeps) {
            for (const MeasurementSettingsSet &range : sweep.ranges) {
                // A start of zero or below is passed over, since it would win every minimum and
                // drag the lower end of all charts down to it.
                if (range.startFrequency > 0.0)
                    lowest = std::min(lowest, range.startFrequency);
                highest = std::max(highest, range.stopFrequency);
            }
            // The points count besides the settings, so a sweep whose points reach outside its set
            // ranges, or that has no ranges at all, still fits on the axis.
            for (const QAChDataSet &point : sweep.record.points) {
                if (point.frequency > 0.0)
                    lowest = std::min(lowest, point.frequency);
                highest = std::max(highest, point.frequency);
            }
        }
    };
    widen(own);
    if (baseline)
        widen(*baseline);
    axis = ReportBuilder::reportFrequencyAxis(lowest, highest);

    // One outcome for each own sweep, at the same index. A sweep without a partner keeps the
    // default outcome, which is why readers check the comparison, or a baseline index of at least
    // 0, before they use it.
    results.resize(own.sweeps.size());
    if (baseline) {
        QList<SweepRecord> ownRecords, baseRecords;
        for (const Sweep &sweep : std::as_const(own.sweeps))
            ownRecords.append(sweep.record);
        for (const Sweep &sweep : std::as_const(baseline->sweeps))
            baseRecords.append(sweep.record);
        const QList<ObjectComparison::Pair> paired =
            ObjectComparison::pairWithBaseline(ownRecords, baseRecords);
        // Each pair's comparison is its own work: they are made side by side.
        std::vector<std::future<std::shared_ptr<const CurveComparison>>> made;
        // The pair is captured by value because the loop variable is gone before the task may run.
        // The record lists are captured by reference and must stay unchanged until the tasks end.
        // The futures are declared after the lists, so on an early exit they are destroyed first,
        // and the destructor of a future from std::async waits for its task.
        for (const ObjectComparison::Pair &pair : paired)
            made.push_back(std::async(std::launch::async, [&, pair] {
                return std::make_shared<const CurveComparison>(baseRecords[pair.reference].points,
                                                               ownRecords[pair.test].points);
            }));
        for (int p = 0; p < paired.size(); ++p) {
            const ObjectComparison::Pair &pair = paired[p];
            Outcome &outcome = results[pair.test];
            outcome.baseline = pair.reference;
            // Waits for this pair's task and passes on an exception thrown in it. The results are
            // taken in the order of the pairs, whichever task ends first.
            outcome.comparison = made[p].get();
            const CurveComparison::Difference &d = outcome.comparison->difference();
            for (int k = 0; k < d.difference.size() && k < d.frequency.size(); ++k) {
                const double size = std::abs(d.difference[k]);
                // The sign is dropped, and only a strictly larger value replaces the one held, so
                // the first of equal deviations gives the frequency. Differences of 0.4, -1.2 and
                // 1.2 dB give 1.2 dB at the second frequency.
                if (!outcome.largestDeviation || size > *outcome.largestDeviation) {
                    outcome.largestDeviation = size;
                    outcome.deviationFrequency = d.frequency[k];
                }
            }
        }
    }

    // Only measured sweeps count, and the texts are compared without outer spaces: "3" and " 3"
    // are one tap. An empty position is a value of its own, so "3" and an empty one make two taps.
    QSet<QString> taps;
    for (const Sweep &sweep : std::as_const(own.sweeps))
        if (!sweep.record.points.isEmpty())
            taps.insert(sweep.record.positionOLTC.trimmed());
    severalTaps = taps.size() > 1;
    for (int i = 0; i < own.sweeps.size(); ++i) {
        const Sweep &sweep = own.sweeps[i];
        if (sweep.record.points.isEmpty())
            continue;
        const Winding winding = windingOf(sweep.record.terminals);
        // With a single tap the key stays empty, and groupTitle then leaves the tap out of the
        // heading.
        const QString tap = severalTaps ? sweep.record.positionOLTC.trimmed() : QString();
        // Sweeps of one test type, winding and tap share a chart. Groups stand in the order of
        // their first measured sweep, and they hold indexes into own.sweeps, which also lead to
        // the matching results.
        auto group = std::find_if(pages.begin(), pages.end(), [&](const Group &g) {
            return g.type == sweep.type && g.winding == winding && g.tap == tap;
        });
        if (group == pages.end()) {
            pages.append(Group{sweep.type, winding, tap, {}});
            // Appending may move the list's storage and leave the iterator dangling, so it is set
            // anew to the element just added.
            group = pages.end() - 1;
        }
        group->sweeps.append(i);
    }
    // Phases A, B and C rank 0, 1 and 2, and a sweep without a phase ranks 3 and comes last. The
    // stable sort keeps the planned order among sweeps of equal rank, so repeated sweeps of a
    // phase do not change places.
    for (Group &group : pages)
        std::stable_sort(group.sweeps.begin(), group.sweeps.end(), [this](int a, int b) {
            const auto rank = [this](int i) {
                const char phase = phaseOf(own.sweeps[i].record.terminals);
                return phase ? phase - 'A' : 3;
            };
            return rank(a) < rank(b);
        });
}

// The latest day on which a sweep with points was measured: a test that ran over midnight or
// several days carries its last date. A sweep without points is ignored even if it has a date.
// With no dated measurement the result is an invalid date, which callers have to check.
QDate TestReport::testDate(const Source &source)
{
    QDate latest;
    for (const Sweep &sweep : source.sweeps)
        if (!sweep.record.points.isEmpty() && sweep.measuredAt.date().isValid() &&
            (!latest.isValid() || sweep.measuredAt.date() > latest))
            latest = sweep.measuredAt.date();
    return latest;
}

// The chart's curves, the legend and the indicator table all take their colours from here, so they
// stay in step. The default serves sweeps for which phaseOf gives 0.
QColor TestReport::phaseColour(char phase)
{
    switch (phase) {
    case 'A':
        return QColor(200, 150, 0);
    case 'B':
        return QColor(0, 140, 60);
    case 'C':
        return QColor(200, 30, 30);
    default:
        return QColor(60, 60, 60);
    }
}

// The phase of the generator terminal, or of the response terminal when the first is a neutral or
// cannot be read. The result 0 means no phase; callers test for it before they print the letter.
char TestReport::phaseOf(const TerminalSet &terminals)
{
    for (const QString *field : {&terminals.input, &terminals.output}) {
        const std::optional<ObjectTerminal> terminal = firstTerminal(*field);
        if (terminal && !terminal->isNeutral())
            return terminal->phase;
    }
    return 0;
}

// Plain text, to be escaped by the caller. An input of "A", an output of "N" and a linked field of
// "B-C" give "A → N, linked B-C" in the untranslated form; blank linked and grounded fields leave
// no trace.
QString TestReport::connectionText(const TerminalSet &t)
{
    QStringList parts{QStringLiteral("%1 → %2").arg(t.input.trimmed(), t.output.trimmed())};
    if (!t.linked.trimmed().isEmpty())
        parts << tr("linked %1").arg(t.linked.trimmed());
    if (!t.grounded.trimmed().isEmpty())
        parts << tr("grounded %1").arg(t.grounded.trimmed());
    return parts.join(QStringLiteral(", "));
}

QString TestReport::windingName(Winding winding)
{
    switch (winding) {
    case Winding::High:
        return tr("HV");
    case Winding::Middle:
        return tr("MV");
    case Winding::Low:
        return tr("LV");
    }
    // The switch has no default, so that compilers can warn when a new winding is not handled.
    // This line serves only values outside the enumeration.
    return QString();
}

// Each limit belongs to the region above it: 1999 Hz is below two kilohertz, 2000 Hz opens the
// next region, and exactly 1 MHz counts as above. The limits must agree with the texts of
// regionName.
CurveComparison::LevelRegion TestReport::regionOf(double hertz)
{
    if (hertz < 2e3)
        return CurveComparison::BelowTwoKilohertz;
    if (hertz < 2e4)
        return CurveComparison::TwoToTwentyKilohertz;
    if (hertz < 1e6)
        return CurveComparison::TwentyKilohertzToOneMegahertz;
    return CurveComparison::AboveOneMegahertz;
}

QString TestReport::regionName(CurveComparison::LevelRegion region)
{
    switch (region) {
    case CurveComparison::BelowTwoKilohertz:
        return tr("below 2 kHz");
    case CurveComparison::TwoToTwentyKilohertz:
        return tr("2–20 kHz");
    case CurveComparison::TwentyKilohertzToOneMegahertz:
        return tr("20 kHz – 1 MHz");
    case CurveComparison::AboveOneMegahertz:
        return tr("above 1 MHz");
    }
    return QString();
}

QString TestReport::regionMeaning(CurveComparison::LevelRegion region)
{
    switch (region) {
    case CurveComparison::BelowTwoKilohertz:
        return tr("the core (magnetising inductance, remanent magnetisation)");
    case CurveComparison::TwoToTwentyKilohertz:
        return tr("the interaction of the windings");
    case CurveComparison::TwentyKilohertzToOneMegahertz:
        return tr("the structure of the winding under test");
    case CurveComparison::AboveOneMegahertz:
        return tr("the leads and the measuring set-up");
    }
    return QString();
}

QString TestReport::deviationText(const Outcome &outcome)
{
    if (!outcome.largestDeviation)
        return ComparisonTable::notAvailable();
    // Curves that agree have no place where they differ.
    if (*outcome.largestDeviation < 0.05)
        return tr("%1 dB").arg(figure(0.0, 1));
    return tr("%1 dB at %2")
        .arg(figure(outcome.largestDeviation, 1),
             SweepCompleteness::frequencyText(outcome.deviationFrequency));
}

QString TestReport::baselineText() const
{
    if (!baseline)
        return tr("none: the phases are compared with each other");
    return datedSource(*baseline);
}

QString TestReport::titlePage() const
{
    const ObjectRecord &r = own.record;
    QString html = QStringLiteral("<h1 align=\"center\">%1</h1>").arg(esc(tr("Test report")));
    html += QStringLiteral("<p align=\"center\">%1</p>")
                .arg(esc(tr("Sweep frequency response analysis of %1").arg(r.objectName)));
    // A section's heading is written with its first filled row, so that no heading stands
    // alone.
    QString pendingSection;
    const auto section = [&](const QString &caption) {
        // Assigned, not appended: if every row of the previous section was blank, its waiting
        // heading is overwritten here and never reaches the page.
        pendingSection = QStringLiteral("<tr><td colspan=\"2\" %1><b>%2</b></td></tr>")
                             .arg(QLatin1String(headStyle), esc(caption));
    };
    const auto row = [&](const QString &caption, const QString &value) {
        // Blank values leave out the whole row, so callers pass an empty string for what is not
        // known. Where the absence itself should be told, as with the calibration date, they pass
        // a text instead.
        if (value.trimmed().isEmpty())
            return;
        html += pendingSection;
        pendingSection.clear();
        html += QStringLiteral("<tr><td width=\"40%\">%1</td><td>%2</td></tr>")
                    .arg(esc(caption), esc(value));
    };
    html +=
        QStringLiteral("<table %1>")
            .arg(QString::fromLatin1(tableStyle)
                     .replace(QLatin1String("font-size: 8pt;"), QLatin1String("font-size: 9pt;")));
    section(tr("Object"));
    row(tr("Name"), r.objectName);
    row(tr("Type"), r.objectLabel);
    row(tr("Manufacturer"), r.manufacturingPlantName);
    row(tr("Serial number"), r.transformerSerialNumber);
    // A year of zero or less means that none was given; it becomes an empty text, and the row is
    // dropped.
    row(tr("Year of manufacture"),
        r.manufacturingYear > 0 ? QString::number(r.manufacturingYear) : QString());
    row(tr("Rated power"), ReportBuilder::withUnitPerLine(r.maxRatedPower, QStringLiteral("МВА")));
    row(tr("Rated voltage"), ReportBuilder::withUnitPerLine(r.ratedVoltage, QStringLiteral("кВ")));
    row(tr("Vector group"), r.windingConfiguration);
    section(tr("Site and organisations"));
    row(tr("Site"), r.objectPlaceName);
    row(tr("Location"), r.locationName);
    row(tr("Owner"), r.organizationName);
    row(tr("Operator"), r.operationOrganizationName);
    row(tr("Testing organisation"), r.measuringOrganisationName);
    section(tr("Instrument"));
    // Trimming removes the space that the join leaves when one of the two names is empty. With
    // both empty nothing remains, and the row is dropped.
    row(tr("Instrument"), QStringList{r.deviceType, r.deviceName}.join(QLatin1Char(' ')).trimmed());
    row(tr("Manufacturer"), r.deviceManufacturerName);
    row(tr("Serial number"), r.deviceSerialNumber);
    row(tr("Calibration date"), r.deviceCalibrationDate.isValid()
                                    ? ShownForms::date(r.deviceCalibrationDate)
                                    : tr("not given"));
    section(tr("Test"));
    const QDate date = testDate(own);
    row(tr("Date of the test"), date.isValid() ? ShownForms::date(date) : tr("not measured"));
    row(tr("Reason"), r.reasonMeasure);
    row(tr("Conditions"), r.surroundingConditionsName);
    row(tr("Compared with the baseline test of"), baselineText());
    html += QStringLiteral("</table>");
    return html;
}

// Returns a whole table cell, already escaped. A sweep without points gets a dash. A measured one
// without a comparison says whether the baseline test is missing altogether or only has no
// matching sweep. Otherwise the verdict is shown, on its colour if it has one.
QString TestReport::verdictCell(const Outcome &outcome, bool measured) const
{
    if (!measured)
        return QStringLiteral("<td align=\"center\">—</td>");
    if (!outcome.comparison)
        return QStringLiteral("<td align=\"center\">%1</td>")
            .arg(esc(baseline ? tr("no baseline sweep") : tr("no baseline")));
    const QColor colour = ComparisonTable::verdictColor(outcome.comparison->verdict());
    const QString style =
        colour.isValid() ? QStringLiteral(" style=\"background-color: %1;\"").arg(colour.name())
                         : QString();
    return QStringLiteral("<td%1>%2</td>")
        .arg(style, esc(ComparisonReport::verdictText(*outcome.comparison)));
}

// Lists every planned sweep, measured or not, in the order of own.sweeps and numbered from 1. The
// row index also picks the outcome from results, so the two lists must keep the same order.
QString TestReport::summaryPage() const
{
    QString html = ReportBuilder::pageBreak();
    html += QStringLiteral("<h2>%1</h2>").arg(esc(tr("Planned sweeps")));
    html += QStringLiteral("<table %1>").arg(QLatin1String(tableStyle));
    html += headerRow({QStringLiteral("№"), tr("Test type"), tr("Connection"), tr("Tap"),
                       tr("Date and time"), tr("Points"), tr("State"), tr("Verdict"),
                       tr("Largest deviation")});
    for (int i = 0; i < own.sweeps.size(); ++i) {
        const Sweep &sweep = own.sweeps[i];
        const bool measured = !sweep.record.points.isEmpty();
        const QString state = sweep.completeness.text();
        // Ten arguments fill nine columns: %7 is only the style of the state cell, and %9 is the
        // complete cell from verdictCell, hence no td around it. A new column needs a matching
        // entry in the header row.
        html += QStringLiteral("<tr><td align=\"center\">%1</td><td>%2</td><td>%3</td>"
                               "<td align=\"center\">%4</td><td>%5</td><td align=\"center\">%6</td>"
                               "<td%7>%8</td>%9<td>%10</td></tr>")
                    .arg(QString::number(i + 1),
                         esc(ReportBuilder::hyphenated(testTypeName(sweep.type))),
                         esc(ReportBuilder::hyphenated(connectionText(sweep.record.terminals))),
                         esc(sweep.record.positionOLTC),
                         esc(measured ? dateTimeText(sweep.measuredAt) : QString()),
                         measured ? QString::number(sweep.record.points.size()) : QString(),
                         sweep.completeness.isIncomplete()
                             ? QStringLiteral(" style=\"background-color: #fff3b0;\"")
                             : QString(),
                         esc(state), verdictCell(results[i], measured),
                         esc(measured && results[i].comparison ? deviationText(results[i])
                                                               : QString()));
    }
    html += QStringLiteral("</table>");
    if (baseline) {
        QString note = tr("Verdicts against the baseline test of %1; the largest deviation is "
                          "|Y − X| over the common range of the two sweeps.")
                           .arg(datedSource(*baseline));
        // The note on the own rule is added only if at least one verdict in the table was reached
        // by it.
        const bool ownRule = std::any_of(results.cbegin(), results.cend(), [](const Outcome &o) {
            return o.comparison && ComparisonReport::isOwnRule(*o.comparison);
        });
        if (ownRule)
            note += QLatin1Char(' ') + ComparisonReport::ownRuleNote();
        html += QStringLiteral("<p style=\"font-size: 8pt;\">%1</p>").arg(esc(note));
    }
    return html;
}

QString TestReport::groupTitle(const Group &group) const
{
    QString title = windingName(group.winding) + QStringLiteral(", ") + testTypeName(group.type);
    if (!group.tap.isEmpty())
        title += QStringLiteral(", ") + tr("tap %1").arg(group.tap);
    return title;
}

// Taller with a baseline, to make room for the difference plot. groupChart lays the plot out at
// half this size, 650 by 560 or 650 by 400, and 650 is also the image width that groupPage writes.
QSize TestReport::groupChartSize() const
{
    return baseline ? QSize(1300, 1120) : QSize(1300, 800);
}

QImage TestReport::groupChart(const Group &group, QWidget *host) const
{
    QCustomPlot *plot = ReportBuilder::createChart(host);
    plot->yAxis->setLabel(QStringLiteral("Амплитуда, дБ"));
    QCPAxis *frequency = plot->xAxis;
    QCPAxis *difference = nullptr;
    if (baseline) {
        // The difference sits under the curves on the same frequency axis.
        auto *differenceRect = new QCPAxisRect(plot);
        plot->plotLayout()->addElement(1, 0, differenceRect);
        // The curves get three parts of the height and the difference two.
        plot->plotLayout()->setRowStretchFactor(0, 3);
        plot->plotLayout()->setRowStretchFactor(1, 2);
        // A shared margin group gives both plots the same left and right margins. Without it, tick
        // labels of different width would shift one plot against the other, and equal frequencies
        // would no longer stand above each other.
        auto *margins = new QCPMarginGroup(plot);
        plot->axisRect()->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
        differenceRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
        plot->xAxis->setLabel(QString());
        plot->xAxis->setTickLabels(false);
        // From here on the lower axis carries the frequency label and tick labels, which were just
        // taken off the upper one.
        frequency = differenceRect->axis(QCPAxis::atBottom);
        ReportBuilder::setFrequencyTicks(frequency, plot);
        frequency->setLabel(QStringLiteral("Частота"));
        difference = differenceRect->axis(QCPAxis::atLeft);
        difference->setLabel(QStringLiteral("Разность Y − X, дБ"));
        difference->grid()->setZeroLinePen(QPen(Qt::black, 1, Qt::DashLine));
    }

    double lo = 0.0, hi = 0.0, largest = 0.0;
    bool any = false;
    const auto draw = [&](const QList<QAChDataSet> &points, const QColor &colour, bool dashed) {
        QVector<double> f, a;
        f.reserve(points.size());
        a.reserve(points.size());
        for (const QAChDataSet &point : points) {
            f.append(point.frequency);
            a.append(point.amplitude);
            // The first point sets both ends instead of being compared with the initial zeros.
            // Curves between -60 and -20 dB thus give the range -60 to -20; otherwise the upper
            // end would stay at 0.
            lo = any ? std::min(lo, point.amplitude) : point.amplitude;
            hi = any ? std::max(hi, point.amplitude) : point.amplitude;
            any = true;
        }
        QCPGraph *graph = plot->addGraph(plot->xAxis, plot->yAxis);
        QPen pen(colour);
        pen.setWidthF(dashed ? 1.0 : 1.3);
        // Long dashes with wide gaps, to be told from a solid line on paper.
        if (dashed)
            pen.setDashPattern({6.0, 4.0});
        graph->setPen(pen);
        // The last argument tells QCustomPlot that the keys are sorted already, and it does not
        // check this: the points must come in ascending frequency.
        graph->setData(f, a, true);
    };
    // Baselines first, so that the test curves lie over them.
    for (const int i : group.sweeps) {
        const Outcome &outcome = results[i];
        // The index is set only by the constructor's pairing, so a baseline is present whenever it
        // is 0 or more. The colour comes from the own sweep's phase, so that the two curves of a
        // pair match and differ only in their dashes.
        if (outcome.baseline >= 0)
            draw(baseline->sweeps[outcome.baseline].record.points,
                 phaseColour(phaseOf(own.sweeps[i].record.terminals)), true);
    }
    for (const int i : group.sweeps) {
        const QColor colour = phaseColour(phaseOf(own.sweeps[i].record.terminals));
        draw(own.sweeps[i].record.points, colour, false);
        const Outcome &outcome = results[i];
        if (!difference || !outcome.comparison)
            continue;
        const CurveComparison::Difference &d = outcome.comparison->difference();
        QCPGraph *graph = plot->addGraph(frequency, difference);
        QPen pen(colour);
        pen.setWidthF(1.3);
        graph->setPen(pen);
        graph->setData(d.frequency, d.difference, true);
        largest = std::max(largest, outcome.largestDeviation.value_or(0.0));
    }
    // Without a baseline, frequency is still the plot's own lower axis and simply gets the same
    // range twice. With one, this keeps the two plots aligned.
    for (QCPAxis *x : {plot->xAxis, plot->xAxis2, frequency})
        x->setRange(axis.lower, axis.upper);
    if (any) {
        const ReportBuilder::AxisRange ar = ReportBuilder::valueRange(lo, hi, 2.0);
        plot->yAxis->setRange(ar.lower, ar.upper);
    }
    if (difference) {
        // The same reach on both sides keeps zero in the middle: largest deviations of 1.2 and 3.4
        // dB in a group ask for -3.4 to 3.4.
        const ReportBuilder::AxisRange dr = ReportBuilder::valueRange(-largest, largest, 1.0);
        difference->setRange(dr.lower, dr.upper);
    }
    const QSize size = groupChartSize() / 2;
    return ReportBuilder::chartImage(plot, host, size);
}

// Only the image's name is written into the page; no chart is drawn here. An empty name leaves the
// picture out, and the legend and the indicators remain.
QString TestReport::groupPage(const Group &group, const QString &imageName) const
{
    QString html = ReportBuilder::pageBreak();
    html += QStringLiteral("<h2>%1</h2>").arg(esc(groupTitle(group)));
    if (!imageName.isEmpty())
        html += QStringLiteral("<p align=\"center\"><img src=\"%1\" width=\"650\" alt=\"\"></p>")
                    .arg(imageName.toHtmlEscaped());

    // The legend in words, so that every name is there whole.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\" "
                           "style=\"font-size: 8pt;\">");
    const auto legendRow = [&](const QColor &colour, bool dashed, const QString &text) {
        html += QStringLiteral("<tr><td width=\"8%\" style=\"color: %1;\"><b>%2</b></td>"
                               "<td>%3</td></tr>")
                    .arg(colour.name(), dashed ? QStringLiteral("– – –") : QStringLiteral("———"),
                         esc(text));
    };
    for (const int i : group.sweeps) {
        const Sweep &sweep = own.sweeps[i];
        const char phase = phaseOf(sweep.record.terminals);
        const QColor colour = phaseColour(phase);
        QString text = ComparisonReport::datedName(sweep.record.name, sweep.measuredAt);
        if (sweep.completeness.isIncomplete())
            text += QStringLiteral(" (") + sweep.completeness.mark() + QLatin1Char(')');
        // The phase letter leads the line only if there is one, since phaseOf gives 0 for a sweep
        // without a phase.
        legendRow(colour, false,
                  (phase ? QString(QLatin1Char(phase)) + QStringLiteral(": ") : QString()) + text);
        const Outcome &outcome = results[i];
        if (outcome.baseline >= 0) {
            const Sweep &base = baseline->sweeps[outcome.baseline];
            legendRow(colour, true,
                      tr("%1, baseline: %2")
                          .arg(phase ? QString(QLatin1Char(phase)) : QString(),
                               ComparisonReport::datedName(base.record.name, base.measuredAt)));
        }
    }
    html += QStringLiteral("</table>");

    html += QStringLiteral("<h3>%1</h3>").arg(esc(tr("Indicators")));
    html += QStringLiteral("<table %1>").arg(QLatin1String(tableStyle));
    if (baseline) {
        html += headerRow({tr("Phase"), tr("Connection"), QStringLiteral("R_LF"),
                           QStringLiteral("R_MF"), QStringLiteral("R_HF"), tr("CC"),
                           QStringLiteral("MM"), tr("Verdict"), tr("Largest deviation")});
    } else {
        html += headerRow(
            {tr("Phase"), tr("Connection"), tr("Date and time"), tr("Points"), tr("State")});
    }
    for (const int i : group.sweeps) {
        const Sweep &sweep = own.sweeps[i];
        const char phase = phaseOf(sweep.record.terminals);
        QString connection = ReportBuilder::hyphenated(connectionText(sweep.record.terminals));
        if (sweep.completeness.isIncomplete())
            connection += QStringLiteral(" (") + sweep.completeness.mark() + QLatin1Char(')');
        html +=
            QStringLiteral("<tr><td align=\"center\" style=\"color: %1;\"><b>%2</b></td>"
                           "<td>%3</td>")
                .arg(phaseColour(phase).name(),
                     phase ? QString(QLatin1Char(phase)) : QStringLiteral("—"), esc(connection));
        // Without a baseline the row ends here with five cells, as many as the shorter header has.
        if (!baseline) {
            html += QStringLiteral("<td>%1</td><td align=\"center\">%2</td><td>%3</td></tr>")
                        .arg(esc(dateTimeText(sweep.measuredAt)),
                             QString::number(sweep.record.points.size()),
                             esc(sweep.completeness.text()));
            continue;
        }
        const Outcome &outcome = results[i];
        // These stay empty for a sweep without a partner, yet each still gets its cell, so the row
        // keeps its full width. The header names three factors, so factorBandCount must be three
        // for the columns to line up.
        std::optional<double> factors[CurveComparison::factorBandCount];
        std::optional<double> correlation, minMax;
        if (outcome.comparison) {
            for (int b = 0; b < CurveComparison::factorBandCount; ++b)
                factors[b] =
                    outcome.comparison->relativeFactor(CurveComparison::FactorBand(b)).value;
            // Both indicators are computed on the same samples, taken from 1 kHz to 1 MHz.
            const CurveComparison::Samples s = outcome.comparison->samples(1e3, 1e6);
            correlation = BandIndicators::correlation(s.reference, s.test);
            minMax = BandIndicators::minMaxRatio(s.reference, s.test);
        }
        for (const std::optional<double> &factor : factors)
            html += QStringLiteral("<td align=\"center\">%1</td>").arg(figure(factor, 2));
        html += QStringLiteral("<td align=\"center\">%1</td><td align=\"center\">%2</td>")
                    .arg(figure(correlation, 4), figure(minMax, 3));
        // A group holds only sweeps with points, so the sweep always counts as measured here.
        html += verdictCell(outcome, true);
        html += QStringLiteral("<td>%1</td></tr>")
                    .arg(esc(outcome.comparison ? deviationText(outcome) : QString()));
    }
    html += QStringLiteral("</table>");
    if (baseline) {
        const bool ownRule = std::any_of(group.sweeps.cbegin(), group.sweeps.cend(), [&](int i) {
            return results[i].comparison && ComparisonReport::isOwnRule(*results[i].comparison);
        });
        html += ComparisonReport::indicatorNote(ComparisonReport::RelativeFactors |
                                                ComparisonReport::CorrelationAndMinMax |
                                                (ownRule ? ComparisonReport::OwnRuleVerdict : 0));
        html += QStringLiteral("<p style=\"font-size: 8pt;\">%1</p>")
                    .arg(esc(tr("Baseline test: %1.").arg(datedSource(*baseline))));
    }
    return html;
}

QString TestReport::comparisonPages() const
{
    return comparisonPages(own, baseline);
}

// Needs only the two sources, so the pages can be made without building a whole TestReport. The
// page against the baseline comes first if there is one; the page comparing the phases always
// follows.
QString TestReport::comparisonPages(const Source &own, const std::optional<Source> &baseline)
{
    QList<SweepRecord> ownRecords;
    for (const Sweep &sweep : own.sweeps)
        ownRecords.append(sweep.record);
    // The two comparisons share nothing: the phases are compared while the baseline is.
    std::future<QList<ObjectComparison::Row>> phases = std::async(
        std::launch::async, [&ownRecords] { return ObjectComparison::comparePhases(ownRecords); });
    QString html;
    if (baseline) {
        QList<SweepRecord> baseRecords;
        for (const Sweep &sweep : baseline->sweeps)
            baseRecords.append(sweep.record);
        html += ObjectComparisonReport::page(
            tr("Whole object against the baseline test of %1").arg(datedSource(*baseline)),
            ObjectComparison::compareWithBaseline(ownRecords, baseRecords));
    }
    html += ObjectComparisonReport::page(ObjectComparisonTable::phasesTitle(), phases.get());
    return html;
}

// Gives plain text, one statement a line, not HTML. With a baseline it reuses the comparisons in
// results; without one it compares the phases itself. Either way each pair goes through describe,
// which counts it and keeps it only if it deviates.
QString TestReport::draftConclusion() const
{
    QStringList lines;
    QStringList unmeasured, stopped;
    for (const Sweep &sweep : own.sweeps) {
        const QString name =
            testTypeName(sweep.type) + QStringLiteral(" ") + connectionText(sweep.record.terminals);
        if (sweep.record.points.isEmpty())
            unmeasured << name;
        if (sweep.completeness.isIncomplete())
            stopped << name + QStringLiteral(" (") + sweep.completeness.mark() + QLatin1Char(')');
    }

    struct Deviation
    {
        QString connection;
        CurveComparison::Verdict verdict;
        QString verdictText;
        QString factors;
        QString where;
    };
    QList<Deviation> deviations;
    int compared = 0;
    const auto describe = [&](const QString &connection, const CurveComparison &comparison,
                              const std::optional<double> &largest, double at) {
        // Counted before the verdict is looked at, so that the final lines can set the deviations
        // against all compared pairs.
        ++compared;
        const CurveComparison::Verdict verdict = comparison.verdict();
        // Relies on the order of the enumeration: what comes after Normal is a deviation, and the
        // sort below takes a greater value as the worse one. Anything up to Normal counts as
        // agreeing.
        if (verdict <= CurveComparison::Verdict::Normal)
            return;
        QStringList factors;
        // Read by band number, so the names must follow the order of FactorBand, one for each of
        // the factorBandCount bands.
        const char *names[] = {"R_LF", "R_MF", "R_HF"};
        for (int b = 0; b < CurveComparison::factorBandCount; ++b)
            factors << QStringLiteral("%1 = %2").arg(
                QLatin1String(names[b]),
                figure(comparison.relativeFactor(CurveComparison::FactorBand(b)).value, 2));
        QString where;
        // Two curves without any difference values have no largest deviation; the place then stays
        // empty and is left out of the line.
        if (largest) {
            const CurveComparison::LevelRegion region = regionOf(at);
            where = tr("the largest deviation %1 dB at %2, in the region %3 (%4)")
                        .arg(figure(largest, 1), SweepCompleteness::frequencyText(at),
                             regionName(region), regionMeaning(region));
        }
        deviations.append({connection, verdict, ComparisonReport::spelledVerdictText(comparison),
                           factors.join(QStringLiteral(", ")), where});
    };

    if (baseline) {
        lines << tr("The test of %1 was compared with the baseline test of %2.")
                     .arg(ShownForms::date(testDate(own)), datedSource(*baseline));
        for (int i = 0; i < own.sweeps.size(); ++i)
            if (results[i].comparison)
                describe(testTypeName(own.sweeps[i].type) + QStringLiteral(" ") +
                             connectionText(own.sweeps[i].record.terminals),
                         *results[i].comparison, results[i].largestDeviation,
                         results[i].deviationFrequency);
    } else {
        lines << tr("No baseline test was given: the phases were compared with each other.");
        QList<SweepRecord> records;
        for (const Sweep &sweep : own.sweeps)
            records.append(sweep.record);
        // These pairs are not kept in results, so the comparison and its largest deviation are
        // worked out here in the same way as in the constructor: reference first, test second, and
        // the first of equal deviations wins.
        for (const ObjectComparison::Pair &pair : ObjectComparison::pairPhases(records)) {
            const CurveComparison comparison(records[pair.reference].points,
                                             records[pair.test].points);
            std::optional<double> largest;
            double at = 0.0;
            const CurveComparison::Difference &d = comparison.difference();
            for (int k = 0; k < d.difference.size(); ++k)
                if (!largest || std::abs(d.difference[k]) > *largest) {
                    largest = std::abs(d.difference[k]);
                    at = d.frequency[k];
                }
            describe(testTypeName(own.sweeps[pair.test].type) + QStringLiteral(" ") +
                         connectionText(records[pair.test].terminals) + QStringLiteral(" / ") +
                         connectionText(records[pair.reference].terminals),
                     comparison, largest, at);
        }
    }

    if (compared == 0) {
        lines << tr("No pair of sweeps could be compared.");
    } else if (deviations.isEmpty()) {
        lines << tr("All %1 compared sweeps agree: verdict «%2».")
                     .arg(compared)
                     .arg(CurveComparison::verdictText(CurveComparison::Verdict::Normal));
    } else {
        // The worst verdicts come first, and the stable sort leaves pairs of equal verdict in the
        // order in which they were compared.
        std::stable_sort(
            deviations.begin(), deviations.end(),
            [](const Deviation &a, const Deviation &b) { return a.verdict > b.verdict; });
        lines << tr("Deviations were found on %1 of %2 compared sweeps:")
                     .arg(deviations.size())
                     .arg(compared);
        for (const Deviation &d : std::as_const(deviations)) {
            QString line =
                QStringLiteral("— %1: %2 (%3)").arg(d.connection, d.verdictText, d.factors);
            if (!d.where.isEmpty())
                line += QStringLiteral("; ") + d.where;
            lines << line + QLatin1Char('.');
        }
    }
    // Added whatever the comparison gave, so that even a conclusion of full agreement tells which
    // sweeps were stopped early and how many were never measured.
    if (!stopped.isEmpty())
        lines << tr("Incomplete sweeps: %1.").arg(stopped.join(QStringLiteral("; ")));
    if (!unmeasured.isEmpty())
        lines << tr("Not measured: %1 of %2 planned sweeps.")
                     .arg(unmeasured.size())
                     .arg(own.sweeps.size());
    return lines.join(QLatin1Char('\n'));
}
