#include "analysis/testplan.h"
#include "common/reportconclusiondialog.h"
#include "measurement/qmeasurement.h"
#include "settings/qtransformermodulesettings.h"
#include "testenv.h"
#include "transformer/comparisonreport.h"
#include "transformer/qtransformer.h"
#include "transformer/reportbuilder.h"
#include "transformer/reportpages.h"
#include "transformer/testreport.h"
#include "windingmodel.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTranslator>
#include <QtTest>
#include <cmath>
#include <map>

namespace {

// The points the simulator's winding model gives over the measurement's own ranges, cut off
// above `upTo` as a sweep stopped there would be. The core's outer limbs give their phases a
// magnetising inductance a little off the middle one's, as on a real core.
QList<QAChDataSet> modelPoints(const QMeasurement &m, WindingModel::Kind kind, char phase,
                               double upTo = 1e12)
{
    // Each model is solved once.
    static std::map<std::pair<WindingModel::Kind, char>, QList<QAChDataSet>> solved;
    QList<QAChDataSet> &whole = solved[{kind, phase}];
    if (whole.isEmpty()) {
        WindingModel::Parameters parameters = WindingModel::parametersFor(kind);
        parameters.magnetisingInductance *= phase == 'A' ? 1.25 : phase == 'C' ? 1.12 : 1.0;
        const WindingModel model(parameters);
        for (int r = 0; r < m.countRanges(); ++r) {
            const MeasurementSettingsSet range = m.getMeasurementSettingsSet(r);
            const int n = QMeasurement::pointCount(range);
            const double a = std::log10(range.startFrequency);
            const double b = std::log10(range.stopFrequency);
            for (int k = 0; k < n; ++k) {
                const double f = std::pow(10.0, a + (b - a) * k / (n - 1));
                const WindingModel::Point p = model.response(f);
                whole.append({f, p.amplitudeDb, p.phaseDeg});
            }
        }
    }
    QList<QAChDataSet> points;
    for (const QAChDataSet &point : whole)
        if (point.frequency <= upTo)
            points.append(point);
    return points;
}

char phaseOf(const TestPlan::Sweep &sweep)
{
    return TestReport::phaseOf({sweep.input, sweep.output, sweep.linked, sweep.grounded});
}

QList<TestPlan::Sweep> plan()
{
    TestPlan::Settings settings; // three-phase YNd11, every test type
    return TestPlan::sweeps(settings);
}

// A healthy unit's earlier test: every planned sweep measured.
void fillBaseline(QTransformer &object)
{
    const QList<TestPlan::Sweep> sweeps = plan();
    object.appendPlannedMeasures(sweeps);
    for (int i = 0; i < object.count(); ++i) {
        object.getMeasure(i)->appendAChDataSet(
            modelPoints(*object.getMeasure(i), WindingModel::Kind::Healthy, phaseOf(sweeps[i])));
        object.setMeasurementDateTime(i, QDate(2024, 6, 3), QTime(9, i));
    }
}

struct Planned
{
    int row;
    WindingModel::Kind kind;
    double upTo;
};

// The test at hand: phase B's sweeps show a shorted turn, one sweep stopped at 6 kHz, the rest
// of the plan not measured.
void fillTest(QTransformer &object, const QList<Planned> &measured)
{
    const QList<TestPlan::Sweep> sweeps = plan();
    object.appendPlannedMeasures(sweeps);
    for (const Planned &p : measured) {
        object.getMeasure(p.row)->appendAChDataSet(
            modelPoints(*object.getMeasure(p.row), p.kind, phaseOf(sweeps[p.row]), p.upTo));
        object.setMeasurementDateTime(p.row, QDate(2026, 5, 4), QTime(10, p.row));
    }
}

// The plan's rows measured in the test: the HV open-circuit sweeps (C stopped at 6 kHz) and the
// HV short-circuit sweeps, phase B with a shorted turn.
QList<Planned> measuredRows()
{
    const QList<TestPlan::Sweep> sweeps = plan();
    QList<Planned> rows;
    for (int i = 0; i < sweeps.size(); ++i) {
        const bool high = sweeps[i].input.startsWith(QLatin1Char('A')) ||
                          sweeps[i].input.startsWith(QLatin1Char('B')) ||
                          sweeps[i].input.startsWith(QLatin1Char('C'));
        if (!high ||
            (sweeps[i].type != TestType::EndToEndOpen && sweeps[i].type != TestType::EndToEndShort))
            continue;
        const char phase = phaseOf(sweeps[i]);
        rows.append({i,
                     phase == 'B' ? WindingModel::Kind::ShortedTurn : WindingModel::Kind::Healthy,
                     phase == 'C' && sweeps[i].type == TestType::EndToEndOpen ? 6000.0 : 1e12});
    }
    return rows;
}

bool hasTool(const char *name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The text of each page, as pdftotext separates them by form feeds.
QStringList pdfPages(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished();
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The images the PDF holds, as pdfimages writes them out as PNG files.
QList<QImage> pdfImages(const QString &pdf, const QString &dir)
{
    QProcess images;
    images.start(QStringLiteral("pdfimages"),
                 {QStringLiteral("-png"), pdf, dir + QStringLiteral("/img")});
    images.waitForFinished();
    QList<QImage> list;
    const QStringList names =
        QDir(dir).entryList({QStringLiteral("img-*.png")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        list.append(QImage(dir + QLatin1Char('/') + name));
    return list;
}

int pixelsNear(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The PDF may keep a chart as JPEG, which softens thin lines.
            if (qAbs(c.red() - colour.red()) < 50 && qAbs(c.green() - colour.green()) < 50 &&
                qAbs(c.blue() - colour.blue()) < 50)
                ++count;
        }
    return count;
}

// For each row of pixels that a horizontal line of the colour runs along, how much of the row
// between its first and last pixel of the colour is of it: a solid line covers its row, a dashed
// one leaves gaps.
QList<double> lineCoverages(const QImage &image, const QColor &colour)
{
    QList<double> coverages;
    for (int y = 0; y < image.height(); ++y) {
        int first = -1, last = -1, hits = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 30 && qAbs(c.green() - colour.green()) < 30 &&
                qAbs(c.blue() - colour.blue()) < 30) {
                if (first < 0)
                    first = x;
                last = x;
                ++hits;
            }
        }
        if (hits > 200)
            coverages.append(double(hits) / (last - first + 1));
    }
    return coverages;
}

} // namespace

class TestTestReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void summaryListsEveryPlannedSweepWithItsState();
    void pagePerTestTypeAndWindingWithThreePhasesOverBaselines();
    void stoppedSweepSaysWhereItStoppedInBothForms();
    void draftNamesTheDeviatingConnections();
    void draftWithoutBaselineComparesThePhases();
    void chartsShareOneFrequencyAxis();
    void indicatorsSayWhatIsComputed();
    void partsLieAsTheWholeDocument();
    void formOfferedWithTheDraftAndRemembered();
    void screenshots();

private:
    void makeObjects();
    QString writeReport(ReportForm form, bool withBaseline);

    QTranslator translator;
    std::unique_ptr<QTransformer> baseline;
    std::unique_ptr<QTransformer> object;
    QTemporaryDir out;
};

void TestTestReport::initTestCase()
{
    QVERIFY(translator.load(QStringLiteral(":/Orvix_ru.qm")));
    QCoreApplication::installTranslator(&translator);
}

void TestTestReport::init()
{
    makeObjects();
}

void TestTestReport::makeObjects()
{
    baseline = std::make_unique<QTransformer>(false, nullptr, 1);
    ObjectRecord r = baseline->getRecord();
    r.objectName = QStringLiteral("Т-1 ТДН-16000/110");
    r.deviceName = QStringLiteral("FRA-1");
    r.deviceCalibrationDate = QDate(2025, 11, 20);
    baseline->setRecord(r);
    baseline->setObjectFile(out.filePath(QStringLiteral("T-1 2024.orx")));
    fillBaseline(*baseline);
    object = std::make_unique<QTransformer>(false);
    object->setRecord(r);
    fillTest(*object, measuredRows());
}

QString TestTestReport::writeReport(ReportForm form, bool withBaseline)
{
    object->setReportForm(form);
    object->setReportBaseline(withBaseline ? baseline.get() : nullptr);
    const QString pdf = out.filePath(
        QStringLiteral("report-%1-%2.pdf").arg(ReportForms::key(form)).arg(withBaseline));
    if (!object->pdfReport(pdf))
        return QString();
    return pdf;
}

void TestTestReport::summaryListsEveryPlannedSweepWithItsState()
{
    if (!hasTool("pdftotext"))
        QSKIP("pdftotext not installed");
    const QString pdf = writeReport(ReportForm::TestReport, true);
    QVERIFY(!pdf.isEmpty());
    const QStringList pages = pdfPages(pdf);
    QVERIFY(pages.size() > 2);
    const QString title = pages[0];
    QVERIFY(title.contains(QStringLiteral("Отчёт об испытании")));
    QVERIFY(title.contains(QStringLiteral("20.11.2025"))); // calibration
    QVERIFY(title.contains(QStringLiteral("04.05.2026"))); // the test
    QVERIFY(title.contains(QStringLiteral("03.06.2024"))); // the baseline's
    QVERIFY(title.contains(QStringLiteral("T-1 2024.orx")));

    // Every planned sweep is a row with its state, whichever way its cell wraps.
    const QString summary = pages[1].simplified();
    const QList<TestPlan::Sweep> sweeps = plan();
    const QList<Planned> measured = measuredRows();
    const int unmeasured = int(summary.count(QStringLiteral("не измерено")));
    const int stopped = int(summary.count(QStringLiteral("остановлено на 6,0 кГц")));
    const int complete = int(summary.count(QStringLiteral("завершено")));
    QCOMPARE(unmeasured, int(sweeps.size() - measured.size()));
    QCOMPARE(stopped, 1);
    QCOMPARE(complete, int(measured.size()) - 1);
    QCOMPARE(unmeasured + stopped + complete, int(sweeps.size()));
    // Dates in the one form the screen shows.
    QVERIFY2(summary.contains(QStringLiteral("04.05.2026 10:00")), qPrintable(summary));
    // Phase B's shorted turn is a verdict against the baseline, the others agree.
    QVERIFY(summary.contains(QStringLiteral("Норма")));
    QVERIFY(summary.contains(QStringLiteral("деформация")));
}

void TestTestReport::pagePerTestTypeAndWindingWithThreePhasesOverBaselines()
{
    if (!hasTool("pdftotext") || !hasTool("pdfimages"))
        QSKIP("poppler-utils not installed");
    const QString pdf = writeReport(ReportForm::TestReport, true);
    QVERIFY(!pdf.isEmpty());
    const QString text = pdfPages(pdf).join(QLatin1Char('\n'));
    // Measured: the HV open- and short-circuit sweeps; the LV and inter-winding ones were not.
    QVERIFY(text.contains(QStringLiteral("ВН, Сквозная, холостой ход")));
    QVERIFY(text.contains(QStringLiteral("ВН, Сквозная, короткое замыкание")));
    QVERIFY(!text.contains(QStringLiteral("НН, Сквозная, холостой ход")));
    QVERIFY(!text.contains(QStringLiteral("ВН, Межобмоточная")));

    QTemporaryDir images;
    const QList<QImage> charts = pdfImages(pdf, images.path());
    QCOMPARE(charts.size(), 2);
    for (const QImage &chart : charts) {
        for (char phase : {'A', 'B', 'C'})
            QVERIFY2(pixelsNear(chart, TestReport::phaseColour(phase)) > 300,
                     qPrintable(QString(QLatin1Char(phase))));
    }
    // Drawn alone, a baseline's curve is dashed: its flattest rows are broken by gaps.
    TestReport::Source lone = TestReport::sourceOf(*object);
    TestReport::Source base = TestReport::sourceOf(*baseline);
    for (TestReport::Sweep &sweep : lone.sweeps)
        sweep.record.points.clear();
    lone.sweeps[measuredRows()[0].row].record.points = {{1e3, 0, 0}, {1e6, 0, 0}};
    for (TestReport::Sweep &sweep : base.sweeps)
        sweep.record.points = {{20, -10, 0}, {2e6, -10, 0}};
    const TestReport report(lone, base);
    QCOMPARE(report.groups().size(), 1);
    QWidget host;
    const QImage image = report.groupChart(report.groups()[0], &host);
    const QList<double> lines = lineCoverages(image, TestReport::phaseColour('A'));
    QVERIFY(!lines.isEmpty());
    QVERIFY2(*std::max_element(lines.begin(), lines.end()) > 0.95, "the test curve solid");
    QVERIFY2(*std::min_element(lines.begin(), lines.end()) < 0.8, "the baseline dashed");
}

void TestTestReport::stoppedSweepSaysWhereItStoppedInBothForms()
{
    if (!hasTool("pdftotext"))
        QSKIP("pdftotext not installed");
    for (const ReportForm form : {ReportForm::TestReport, ReportForm::FullProtocol}) {
        const QString pdf = writeReport(form, form == ReportForm::TestReport);
        QVERIFY(!pdf.isEmpty());
        const QStringList pages = pdfPages(pdf);
        int mentions = 0;
        for (const QString &page : pages)
            mentions += page.simplified().contains(QStringLiteral("остановлено на 6,0 кГц"));
        // The test report: the summary and its test type's page; the protocol: its page.
        QCOMPARE(mentions, form == ReportForm::TestReport ? 2 : 1);
    }
}

void TestTestReport::draftNamesTheDeviatingConnections()
{
    object->setReportBaseline(baseline.get());
    const QString draft = object->draftConclusion();
    const QStringList lines = draft.split(QLatin1Char('\n'));
    QVERIFY2(draft.contains(QStringLiteral("03.06.2024")), qPrintable(draft));
    // One line per deviating connection: phase B's two sweeps, naming the region.
    QStringList deviating;
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("— ")))
            deviating << line;
    QCOMPARE(deviating.size(), 2);
    for (const QString &line : std::as_const(deviating)) {
        QVERIFY2(line.contains(QStringLiteral("B → ")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("деформация")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("область")), qPrintable(line));
    }
    QVERIFY2(draft.contains(QStringLiteral("остановлено на 6,0 кГц")), qPrintable(draft));
    QVERIFY2(draft.contains(QStringLiteral("Не измерены: %1 из %2")
                                .arg(plan().size() - measuredRows().size())
                                .arg(plan().size())),
             qPrintable(draft));
}

void TestTestReport::draftWithoutBaselineComparesThePhases()
{
    object->setReportBaseline(nullptr);
    const QString draft = object->draftConclusion();
    QVERIFY2(draft.contains(QStringLiteral("фазы сравнены между собой")), qPrintable(draft));
    // Phase B differs from its neighbours: every deviating pair has B on one side.
    for (const QString &line : draft.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("— ")))
            QVERIFY2(line.contains(QStringLiteral("B → ")), qPrintable(line));
    QVERIFY(draft.contains(QStringLiteral("— ")));
}

// The stopped sweep is drawn on the report's axis, not on one of its own up to 6 kHz.
void TestTestReport::chartsShareOneFrequencyAxis()
{
    const TestReport report(TestReport::sourceOf(*object), std::nullopt);
    QCOMPARE(report.frequencyAxis().lower, 20.0);
    QCOMPARE(report.frequencyAxis().upper, 2e6);
    TestReport::Source wide = TestReport::sourceOf(*object);
    wide.sweeps[0].ranges.append({10, 2e6, 5e6, 1});
    QCOMPARE(TestReport(wide, std::nullopt).frequencyAxis().upper, 5e6);
}

// Under every table of indicators a note says how they are computed; a verdict reached only by
// the program's own rule (R_HF < 0.6, the others normal) is marked wherever it is shown.
void TestTestReport::indicatorsSayWhatIsComputed()
{
    if (!hasTool("pdftotext"))
        QSKIP("pdftotext not installed");
    const QStringList pages = pdfPages(writeReport(ReportForm::TestReport, true));
    const QString grid = QStringLiteral("ρ — корреляция Пирсона (центрированная) кривых в дБ на "
                                        "линейной сетке DL/T 911 с шагом 1 кГц");
    const QString minMax = QStringLiteral("MM — отношение линейных амплитуд Σ min / Σ max");
    int withGrid = 0, withMinMax = 0;
    for (const QString &page : pages) {
        withGrid += page.simplified().contains(grid);
        withMinMax += page.simplified().contains(minMax);
        // The shorted turn is a plain severe deformation: no rule of the program's to explain.
        QVERIFY(!page.contains(QStringLiteral("правило программы")));
    }
    // Two test type pages, the whole object against the baseline and the phases.
    QCOMPARE(withGrid, 4);
    QCOMPARE(withMinMax, 2);

    // The same test with one sweep's curve changed above 600 kHz only: R_HF falls, R_LF and
    // R_MF stay normal.
    TestReport::Source own = TestReport::sourceOf(*object);
    const int row = measuredRows()[0].row;
    QList<QAChDataSet> &points = own.sweeps[row].record.points;
    for (QAChDataSet &point : points)
        if (point.frequency > 600e3)
            point.amplitude += 3.0 * std::sin(2 * M_PI * point.frequency / 20e3);
    const TestReport report(own, TestReport::sourceOf(*baseline));
    const CurveComparison &comparison = *report.outcomes()[row].comparison;
    QVERIFY2(ComparisonReport::isOwnRule(comparison),
             qPrintable(QStringLiteral("R_HF %1").arg(
                 comparison.relativeFactor(CurveComparison::HighFactorBand).value.value_or(-1))));
    const QString marked = QStringLiteral("Слабая деформация*");
    const QString rule = QStringLiteral("«Слабая деформация» (R_HF &lt; 0,6 при нормальных R_LF и "
                                        "R_MF) — правило программы");
    const QString summary = report.summaryPage();
    QVERIFY(summary.contains(marked) && summary.contains(rule));
    const QString page = report.groupPage(report.groups()[0], QString());
    QVERIFY(page.contains(marked) && page.contains(rule));
    const QString comparisons = report.comparisonPages();
    QVERIFY(comparisons.contains(marked) && comparisons.contains(rule));
    // The draft spells the rule out rather than pointing at a note.
    QVERIFY2(
        report.draftConclusion().contains(QStringLiteral("Слабая деформация (правило программы")),
        qPrintable(report.draftConclusion()));
}

// The report is laid out a page's part at a time; every line must stand where the whole
// document puts it, on the same page at the same height.
void TestTestReport::partsLieAsTheWholeDocument()
{
    const TestReport report(TestReport::sourceOf(*object), TestReport::sourceOf(*baseline));
    QString html = report.titlePage() + report.summaryPage();
    for (const TestReport::Group &group : report.groups())
        html += report.groupPage(group, QString());
    html += report.comparisonPages();
    const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                           ReportBuilder::reportMargins(), QPageLayout::Millimeter);

    struct Line
    {
        QString text;
        int page;
        double top; // within its page
        bool operator==(const Line &o) const
        {
            return text == o.text && page == o.page && std::abs(top - o.top) < 0.01;
        }
    };
    // The lines of the document from its page `from` on, numbered from `first`.
    const auto lines = [](QTextDocument &document, int from, int first) {
        QList<Line> result;
        const double height = document.pageSize().height();
        QAbstractTextDocumentLayout *layout = document.documentLayout();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const double top = layout->blockBoundingRect(block).top();
            const int at = int(top / height);
            if (at >= from && !block.text().isEmpty())
                result.append({block.text(), first + at - from, top - at * height});
        }
        return result;
    };
    QTextDocument whole;
    whole.setHtml(html);
    ReportPages::layOut(whole, page);
    const QList<Line> expected = lines(whole, 0, 0);

    QList<Line> parted;
    int pages = 0;
    const QStringList parts = ReportBuilder::partsAtPageBreaks(html);
    // The title, the summary, the groups, the whole object and the phases.
    QCOMPARE(parts.size(), 4 + report.groups().size());
    for (int p = 0; p < parts.size(); ++p) {
        QTextDocument document;
        document.setHtml(parts[p]);
        ReportPages::layOut(document, page);
        parted += lines(document, p == 0 ? 0 : 1, pages);
        pages += document.pageCount() - (p == 0 ? 0 : 1);
    }
    QCOMPARE(pages, whole.pageCount());
    QCOMPARE(parted.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(parted[i] == expected[i],
                 qPrintable(QStringLiteral("%1: page %2 at %3, whole: page %4 at %5")
                                .arg(expected[i].text)
                                .arg(parted[i].page)
                                .arg(parted[i].top)
                                .arg(expected[i].page)
                                .arg(expected[i].top)));
}

void TestTestReport::formOfferedWithTheDraftAndRemembered()
{
    // None chosen yet: the object decides.
    QTransformerModuleSettings().setReportForm(QString());
    QTransformer untyped(false);
    untyped.insertMeasure(0, true);
    QCOMPARE(object->preferredReportForm(), ReportForm::TestReport);
    QCOMPARE(untyped.preferredReportForm(), ReportForm::FullProtocol);
    untyped.rememberReportForm(ReportForm::TestReport);
    QCOMPARE(untyped.preferredReportForm(), ReportForm::TestReport);
    object->rememberReportForm(ReportForm::FullProtocol);
    QCOMPARE(object->preferredReportForm(), ReportForm::FullProtocol);

    ReportConclusionDialog dialog{QString()};
    dialog.offerForms(false, QStringLiteral("drafted"));
    QCOMPARE(dialog.conclusion(), QStringLiteral("drafted"));
    QVERIFY(!dialog.testReport());
    dialog.formBox()->setCurrentIndex(0);
    QVERIFY(dialog.testReport());
    dialog.textEdit()->setPlainText(QStringLiteral("typed"));
    dialog.draftButton()->click();
    QCOMPARE(dialog.conclusion(), QStringLiteral("drafted"));
    // A conclusion already written is kept over the draft.
    ReportConclusionDialog kept(QStringLiteral("written"));
    kept.offerForms(true, QStringLiteral("drafted"));
    QCOMPARE(kept.conclusion(), QStringLiteral("written"));
}

// Both forms for looking at: scripts/screenshots renders their pages.
void TestTestReport::screenshots()
{
    const QString directory = qEnvironmentVariable("ORVIX_SCREENSHOT_DIR");
    if (directory.isEmpty())
        QSKIP("ORVIX_SCREENSHOT_DIR not set");
    object->setReportBaseline(baseline.get());
    object->setReportConclusion(object->draftConclusion());
    for (const ReportForm form : {ReportForm::TestReport, ReportForm::FullProtocol}) {
        object->setReportForm(form);
        QVERIFY(object->pdfReport(directory +
                                  QStringLiteral("/report-%1.pdf").arg(ReportForms::key(form))));
    }
}

ORVIX_TEST_MAIN(TestTestReport)
#include "tst_testreport.moc"
