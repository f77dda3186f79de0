/*
 * Turns the transformer's record and measurements into a report, as a PDF or on a printer, in one
 * of two forms: a full protocol with a page per measurement, or a test report with a page per
 * group. The HTML is built first and names each chart's image before it is drawn; the charts are
 * then added to a shared ReportImages under the same names, and the document takes them from
 * there. For a PDF the layout runs on its own thread beside the drawing, while printing draws
 * first and lays out afterwards. Temporary images are removed at the end.
 */
#include "common/figures.h"
#include "common/shownforms.h"
#include "common/userprompts.h"
#include "measurement/qmeasurement.h"
#include "measurement/sweepcompleteness.h"
#include "qtransformer.h"
#include "reportbuilder.h"
#include "reportpages.h"
#include "settings/qtransformermodulesettings.h"
#include "testreport.h"

#include <QDebug>
#include <QDir>
#include <QPrinter>
#include <QThread>
#include <future>
#include <memory>

namespace {

// Callers give plain text, as each value passes through escapeValue on its way into the hash;
// escaping it beforehand would do it twice. The keys are placeholder names and stay as they are. A
// key given twice keeps its last value.
QHash<QString, QString> escaped(const QList<QPair<QString, QString>> &pairs)
{
    QHash<QString, QString> values;
    for (const auto &pair : pairs)
        values.insert(pair.first, ReportBuilder::escapeValue(pair.second));
    return values;
}

} // namespace

void QTransformer::parseTitle(QString &html)
{
    const ObjectRecord &r = record;
    // Values with a unit carry it as the editors show it; the free-text winding fields get it on
    // each line that ends in a bare number. Figures the program writes out take the decimal comma;
    // what the user typed is printed as typed.
    const QHash<QString, QString> values = escaped({
        {QStringLiteral("objectName"), r.objectName},
        {QStringLiteral("manufacturingPlantName"), r.manufacturingPlantName},
        {QStringLiteral("objectLabel"), r.objectLabel},
        {QStringLiteral("manufacturingYear"), QString::number(r.manufacturingYear)},
        {QStringLiteral("transformerSerialNumber"), r.transformerSerialNumber},
        {QStringLiteral("maxRatedPower"),
         ReportBuilder::withUnitPerLine(r.maxRatedPower, QStringLiteral("МВА"))},
        {QStringLiteral("ratedVoltage"),
         ReportBuilder::withUnitPerLine(r.ratedVoltage, QStringLiteral("кВ"))},
        {QStringLiteral("shortcutVoltage"),
         ReportBuilder::withUnitPerLine(r.shortcutVoltage, QStringLiteral("%"))},
        {QStringLiteral("ratedFrequency"),
         ReportBuilder::withUnit(Figures::number(r.ratedFrequency), QStringLiteral("Гц"))},
        {QStringLiteral("windingConfiguration"), r.windingConfiguration},
        {QStringLiteral("phaseCount"), QString::number(r.phaseCount)},
        {QStringLiteral("typeTransformerName"), r.typeTransformerName},
        {QStringLiteral("configurationTransformerName"), r.configurationTransformerName},
        {QStringLiteral("structureTransformerName"), r.structureTransformerName},
        {QStringLiteral("configurationOLTCName"), r.configurationOLTCName},
        {QStringLiteral("configurationDETCName"), r.configurationDETCName},
        {QStringLiteral("organizationName"), r.organizationName},
        {QStringLiteral("operationOrganizationName"), r.operationOrganizationName},
        {QStringLiteral("transformerComments"), r.transformerComments},
        {QStringLiteral("objectPlaceName"), r.objectPlaceName},
        {QStringLiteral("locationName"), r.locationName},
        {QStringLiteral("surroundingConditionsName"), r.surroundingConditionsName},
        {QStringLiteral("objectComments"), r.objectComments},
        {QStringLiteral("deviceType"), r.deviceType},
        {QStringLiteral("deviceName"), r.deviceName},
        {QStringLiteral("deviceManufacturerName"), r.deviceManufacturerName},
        {QStringLiteral("deviceSerialNumber"), r.deviceSerialNumber},
        {QStringLiteral("deviceCalibrationDate"), r.deviceCalibrationDate.isValid()
                                                      ? ShownForms::date(r.deviceCalibrationDate)
                                                      : QStringLiteral("—")},
        {QStringLiteral("deviceComments"), r.deviceComments},
        {QStringLiteral("measuringOrganisationName"), r.measuringOrganisationName},
        {QStringLiteral("customerMeasuringOrganisationName"), r.customerMeasuringOrganisationName},
        {QStringLiteral("measuringOrganisationComments"), r.measuringOrganisationComments},
        {QStringLiteral("remanentMagnetization"), r.remanentMagnetization},
        {QStringLiteral("tankGrounding"),
         r.tankGrounding ? QStringLiteral("Да") : QStringLiteral("Нет")},
        {QStringLiteral("typeMeasure"), r.typeMeasure},
        {QStringLiteral("cableGroundingLength"), r.cableGroundingLength},
        {QStringLiteral("cableLength"),
         ReportBuilder::withUnit(Figures::number(r.cableLength, 'g', 6), QStringLiteral("м"))},
        {QStringLiteral("reasonMeasure"), r.reasonMeasure},
        {QStringLiteral("commonComments"), r.commonComments},
    });
    html = ReportBuilder::fillPlaceholders(html, values);
}

// Fills the page in place for one measurement; with a bad index it returns early and the
// placeholders stay in the text. The image name may be empty, for a measurement without points.
void QTransformer::parsePage(const int &index, QString &page, const QString &imageFileName)
{
    if (!checkMeasureIndex(index, "parsePage index ERROR: "))
        return;
    const QMeasurement *m = measurements.at(index);
    const ObjectRecord &r = record;
    // A sweep stopped short of its ranges says where, beside its name.
    const QString stopped = SweepCompleteness::of(*m).mark();
    // A measurement named A whose sweep carries the mark B is printed as A (B). An empty
    // temperature becomes a dash, so that no unit is printed without a figure.
    QHash<QString, QString> values = escaped({
        {QStringLiteral("measureName"),
         stopped.isEmpty()
             ? m->getMeasureName()
             : m->getMeasureName() + QStringLiteral(" (") + stopped + QLatin1Char(')')},
        {QStringLiteral("measureID"), m->getMeasureID()},
        {QStringLiteral("dateMeasure"), ShownForms::date(m->getDateMeasure())},
        {QStringLiteral("timeMeasure"), m->getTimeMeasureString()},
        {QStringLiteral("manufacturingPlantName"), r.manufacturingPlantName},
        {QStringLiteral("objectLabel"), r.objectLabel},
        {QStringLiteral("transformerSerialNumber"), r.transformerSerialNumber},
        {QStringLiteral("deviceManufacturerName"), r.deviceManufacturerName},
        {QStringLiteral("deviceName"), r.deviceName},
        {QStringLiteral("deviceSerialNumber"), r.deviceSerialNumber},
        {QStringLiteral("generatorAmplitude"),
         ReportBuilder::withUnit(Figures::decimalComma(m->getGeneratorAmplitudeString('f', 2)),
                                 QStringLiteral("В"))},
        {QStringLiteral("inputTerminalName"), m->getInputTerminalName()},
        {QStringLiteral("outputTerminalName"), m->getOutputTerminalName()},
        {QStringLiteral("linkedTerminalNames"), m->getLinkedTerminalNames()},
        {QStringLiteral("groundedTerminalNames"), m->getGroundedTerminalNames()},
        {QStringLiteral("positionOLTC"), m->getPositionOLTC()},
        {QStringLiteral("previousPositionOLTC"), m->getPreviousPositionOLTC()},
        {QStringLiteral("positionDETC"), m->getPositionDETC()},
        {QStringLiteral("transformerTemperature"),
         m->getTransformerTemperatureString().isEmpty()
             ? QStringLiteral("—")
             : ReportBuilder::withUnit(Figures::decimalComma(m->getTransformerTemperatureString()),
                                       QStringLiteral("°C"))},
        {QStringLiteral("filling"), m->getFillingString()},
        {QStringLiteral("measureComments"), m->getMeasureComments()},
        {QStringLiteral("unshieldedCableLength"),
         ReportBuilder::withUnit(Figures::decimalComma(m->getUnshieldedCableLengthString()),
                                 QStringLiteral("мм"))},
    });
    // These two are added after escaped() has run, so each is escaped here.
    values.insert(QStringLiteral("testType"), testTypeName(getTestType(index)).toHtmlEscaped());
    values.insert(QStringLiteral("dataImage"), imageFileName.toHtmlEscaped());
    page = ReportBuilder::fillPlaceholders(page, values);
}

// Returns the name of the file written, or an empty string for a bad index or a chart that was not
// rendered. A failed rendering is logged only in debug mode and only for a measurement with
// points, since an empty one has no chart to miss.
QString QTransformer::plotMeasureToPng(const int &index)
{
    if (!checkMeasureIndex(index, "plotMeasureToPng index ERROR: "))
        return QString();
    const QString fileName =
        ReportBuilder::temporaryImageName(moduleSettings->getCurrentDirName(), index);
    if (ReportBuilder::renderChartPng(measurements.at(index)->getAChData(), fileName,
                                      getPlotHostWidget()))
        return fileName;
    if (debug && !measurements.at(index)->isEmpty())
        qDebug().noquote() << "plotMeasureToPng file don't exist ERROR: " + fileName;
    return QString();
}

void QTransformer::removeTemporaryImages()
{
    ReportBuilder::removeTemporaryImages(moduleSettings->getCurrentDirName());
}

// Returns the protocol's HTML and leaves two things for drawReportCharts: the image names
// announced in images, and in charted the indexes of the measurements that have points. With
// points in measurements 0 and 2 but not in 1, charted is {0, 2} and the page of 1 is made from
// the template without its image.
QString QTransformer::buildReportHtml(ReportBuilder::ReportImages &images, QList<int> &charted)
{
    const QString builtIn = QTransformerModuleSettings::builtInDir();
    QString html =
        ReportBuilder::readTemplate(moduleSettings->getTransformerPrintTemplateFileName(),
                                    builtIn + QStringLiteral("title.html"));
    parseTitle(html);
    const QString pageTemplate = ReportBuilder::readTemplate(
        moduleSettings->getMeasurePrintTemplateFileName(), builtIn + QStringLiteral("page.html"));
    const QString workDir = moduleSettings->getCurrentDirName();
    QStringList pages;
    for (int i = 0; i < count(); ++i) {
        QString image;
        if (!measurements.at(i)->isEmpty()) {
            image = ReportBuilder::temporaryImageName(workDir, i);
            // Announced before any drawing starts, since the layout thread of a PDF may ask for
            // the image while its chart is still to come.
            images.expect(image);
            charted.append(i);
        }
        QString page = image.isEmpty() ? ReportPages::withoutImage(pageTemplate) : pageTemplate;
        parsePage(i, page, image);
        pages.append(page);
    }
    if (reportAppendix) {
        const QString extra = reportAppendix(workDir, getPlotHostWidget());
        if (!extra.isEmpty())
            pages.append(extra);
    }
    pages.append(conclusionPage(QDate::currentDate()));
    return ReportBuilder::assemble(html, pages);
}

// Draws the charts listed in charted and adds them under the names buildReportHtml used, worked
// out again from the directory and the index. The measurements and the working directory must
// therefore stay the same between the two calls.
void QTransformer::drawReportCharts(ReportBuilder::ReportImages &images, const QList<int> &charted)
{
    const QString workDir = moduleSettings->getCurrentDirName();
    // Every chart of the report on the same frequency axis: the widest any sweep was set up for.
    double lowest = ReportBuilder::reportLowestFrequency;
    double highest = ReportBuilder::reportHighestFrequency;
    for (const QMeasurement *measure : std::as_const(measurements)) {
        // Ranges of 20 to 2000000 Hz in one sweep and 10 to 1000000 Hz in another give an axis
        // from 10 to 2000000 Hz, provided the report's own limits lie within that. A range whose
        // start is zero or negative cannot lower the axis, but its stop still counts.
        for (int r = 0; r < measure->countRanges(); ++r) {
            const MeasurementSettingsSet range = measure->getMeasurementSettingsSet(r);
            if (range.startFrequency > 0.0)
                lowest = std::min(lowest, range.startFrequency);
            highest = std::max(highest, range.stopFrequency);
        }
        if (!measure->isEmpty()) {
            // Points measured outside the set ranges widen the axis too. The first and last points
            // stand for the extremes, which relies on the points being in ascending order of
            // frequency.
            lowest = std::min(lowest, measure->getAChData().first().frequency);
            highest = std::max(highest, measure->getAChData().last().frequency);
        }
    }
    const ReportBuilder::AxisRange axis = ReportBuilder::reportFrequencyAxis(lowest, highest);
    for (const int i : charted)
        images.add(ReportBuilder::temporaryImageName(workDir, i),
                   ReportBuilder::renderChartImage(measurements.at(i)->getAChData(),
                                                   getPlotHostWidget(), axis));
    images.finish();
}

// A form remembered in the settings wins. Without a readable one, a single measurement of a
// recognised test type is enough to choose the test report; an object with no measurements, or
// only ones of type Other, gets the full protocol.
ReportForm QTransformer::preferredReportForm()
{
    ReportForm form = ReportForm::FullProtocol;
    if (ReportForms::fromKey(moduleSettings->getReportForm(), &form))
        return form;
    for (int i = 0; i < count(); ++i)
        if (getTestType(i) != TestType::Other)
            return ReportForm::TestReport;
    return ReportForm::FullProtocol;
}

void QTransformer::rememberReportForm(ReportForm form)
{
    moduleSettings->setReportForm(ReportForms::key(form));
}

TestReport QTransformer::testReport() const
{
    std::optional<TestReport::Source> baseline;
    // Without a baseline object the optional stays empty, which is not the same as a source with
    // nothing in it.
    if (reportBaseline)
        baseline = TestReport::sourceOf(*reportBaseline);
    return TestReport(TestReport::sourceOf(*this), std::move(baseline));
}

QString QTransformer::draftConclusion()
{
    return testReport().draftConclusion();
}

namespace {

// Where the test report's comparison pages go, until they are made.
QString comparisonsMark()
{
    return QStringLiteral("<!--comparisons-->");
}

// The text is taken by value, so the replacement changes this function's own copy and not the
// caller's. An empty comparisons text simply takes the mark out.
QString withComparisons(QString html, const QString &comparisons)
{
    return html.replace(comparisonsMark(), comparisons);
}

// Groups count from 0, so the first chart is testReportChart0.png. The announcement, the page and
// the drawing all take the name from here, which is what ties a chart to its page.
QString groupImageName(int group)
{
    return QStringLiteral("testReportChart%1.png").arg(group);
}

} // namespace

// The pages run in the order title, summary, groups, comparisons, appendix, conclusion. The
// comparisons are only a mark at this point, so the caller has to pass the result through
// withComparisons before it is laid out.
QString QTransformer::buildTestReportHtml(const TestReport &report,
                                          ReportBuilder::ReportImages &images)
{
    QStringList pages{report.summaryPage()};
    for (int g = 0; g < report.groups().size(); ++g) {
        images.expect(groupImageName(g), report.groupChartSize());
        pages.append(report.groupPage(report.groups()[g], groupImageName(g)));
    }
    pages.append(comparisonsMark());
    // The pages the window adds while it shows them, such as the comparison of two curves.
    if (reportAppendix)
        pages.append(reportAppendix(moduleSettings->getCurrentDirName(), getPlotHostWidget()));
    pages.append(conclusionPage(QDate::currentDate()));
    // Each page brings its own break.
    return report.titlePage() + pages.join(QString());
}

// Goes through the groups by the same numbers as buildTestReportHtml, so it must be given the same
// report and the same images. It has to run on the thread of the widgets, because groupChart is
// handed the plot host widget.
void QTransformer::drawTestReportCharts(const TestReport &report,
                                        ReportBuilder::ReportImages &images)
{
    for (int g = 0; g < report.groups().size(); ++g)
        images.add(groupImageName(g), report.groupChart(report.groups()[g], getPlotHostWidget()));
    images.finish();
}

void QTransformer::endReport(ReportBuilder::ReportImages &images)
{
    // The image files are waited for before the removal; the other way round, a file finished late
    // would appear after the clean-up and stay behind.
    const QStringList unwritten = images.waitForFiles();
    if (debug) {
        for (const QString &fileName : unwritten)
            qDebug().noquote() << "plotMeasureToPng file don't exist ERROR: " + fileName;
    }
    removeTemporaryImages();
}

// Makes the last page of both report forms from reportConclusion as it stands, so that text must
// be set before the report is built. A name made only of spaces counts as not filled in, while a
// real one is printed with its spaces as typed.
QString QTransformer::conclusionPage(const QDate &date)
{
    const QString page = ReportBuilder::readTemplate(
        moduleSettings->getDataDirName() + QStringLiteral("/conclusion.html"),
        QTransformerModuleSettings::builtInDir() + QStringLiteral("conclusion.html"));
    // A name not filled in leaves a line to write it on.
    const QString engineer = record.customerMeasuringOrganisationName.trimmed().isEmpty()
                                 ? QStringLiteral("____________________")
                                 : record.customerMeasuringOrganisationName;
    const QHash<QString, QString> values = escaped({
        {QStringLiteral("conclusionText"), reportConclusion},
        {QStringLiteral("customerMeasuringOrganisationName"), engineer},
        {QStringLiteral("measuringOrganisationName"), record.measuringOrganisationName},
        {QStringLiteral("reportDate"), ShownForms::date(date)},
    });
    return ReportBuilder::fillPlaceholders(page, values);
}

// With "Dry" in the comments and the conclusion "No change", the field becomes "Dry", a line
// break, the dated heading and "No change". The break is added only where one is lacking, and a
// blank conclusion changes nothing, not even the modified state.
void QTransformer::keepConclusionInComments(const QString &text, const QDate &date)
{
    if (text.trimmed().isEmpty())
        return;
    // Added after what is there, so that no earlier comment or conclusion is lost.
    QString &comments = record.commonComments;
    if (!comments.isEmpty() && !comments.endsWith(QLatin1Char('\n')))
        comments += QLatin1Char('\n');
    comments += tr("Conclusion of %1: ").arg(ShownForms::date(date)) + text.trimmed();
    setModified();
}

bool QTransformer::pdfReport(const QString &fileName)
{
    if (getReportForm() == ReportForm::TestReport) {
        // The comparison task holds own and baseline by reference, so both are declared before its
        // future. Locals are destroyed in reverse order and the future of std::async waits for its
        // task when destroyed, so the two outlive the task on every way out. Neither may be
        // changed or moved from while it runs.
        TestReport::Source own = TestReport::sourceOf(*this);
        std::optional<TestReport::Source> baseline;
        if (reportBaseline)
            baseline = TestReport::sourceOf(*reportBaseline);
        // The comparisons are worked out on threads of their own while the rest of the document
        // is made, and put in where the document is laid out.
        std::future<QString> comparisons = std::async(std::launch::async, [&own, &baseline] {
            return TestReport::comparisonPages(own, baseline);
        });
        const TestReport report(own, baseline);
        ReportBuilder::ReportImages images(false);
        const QString html = buildTestReportHtml(report, images);
        // The call to comparisons.get() is made on the writer thread, so a slow comparison holds
        // up the layout and not the drawing of the charts. A std::future gives its result once, so
        // the completing function must not be called a second time.
        const bool written = writeReportPdf(
            html, images, [&] { drawTestReportCharts(report, images); }, fileName,
            [&](const QString &text) { return withComparisons(text, comparisons.get()); }, true);
        removeTemporaryImages();
        return written;
    }
    ReportBuilder::ReportImages images;
    QList<int> charted;
    const QString html = buildReportHtml(images, charted);
    const bool written = writeReportPdf(
        html, images, [&] { drawReportCharts(images, charted); }, fileName);
    endReport(images);
    return written;
}

// Warns the user itself when writing fails, so callers only pass the result on. The completing
// function, when given, gets the HTML on the writer thread before the layout and so must not touch
// widgets; drawCharts runs on the calling thread. With byPages the text is split at its page
// breaks into separate documents, otherwise it is laid out as one.
bool QTransformer::writeReportPdf(const QString &html, ReportBuilder::ReportImages &images,
                                  const std::function<void()> &drawCharts, const QString &fileName,
                                  const std::function<QString(const QString &)> &complete,
                                  bool byPages)
{
    // The document is laid out and written on a thread of its own, taking each chart as soon as
    // it is drawn here; the charts are drawn on this thread, as every widget is.
    QString reason;
    // The writer sets written and reason, and this thread reads them only after wait(), so they
    // need no lock.
    bool written = false;
    const std::unique_ptr<QThread> writer(QThread::create([&] {
        const QString text = complete ? complete(html) : html;
        if (!byPages) {
            ReportBuilder::ReportDocument document(images, text);
            written = ReportBuilder::writePdf(document, fileName, &reason);
            return;
        }
        // This vector owns the documents, while parts only points at them in page order; both must
        // last until writePdf returns.
        std::vector<std::unique_ptr<ReportBuilder::ReportDocument>> documents;
        QList<QTextDocument *> parts;
        for (const QString &part : ReportBuilder::partsAtPageBreaks(text)) {
            documents.push_back(std::make_unique<ReportBuilder::ReportDocument>(images, part));
            parts.append(documents.back().get());
        }
        written = ReportBuilder::writePdf(parts, fileName, &reason);
    }));
    // Started before the drawing so that the two overlap. The wait() has to come before any
    // return, because the thread works on this call's locals by reference and a QThread must not
    // be destroyed while it runs.
    writer->start();
    drawCharts();
    writer->wait();
    if (!written)
        UserPrompts::current().warning(
            nullptr, tr("Orvix"),
            tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(fileName), reason));
    return written;
}

// Cancelling the dialog returns before anything is built. In both forms all charts are drawn
// before the document is created, so here building, drawing and layout follow one another on the
// calling thread.
void QTransformer::printReport()
{
    QPrinter printer(QPrinter::PrinterResolution);
    if (!UserPrompts::current().printDialog(&printer))
        return;
    // Set after the dialog, so that these margins replace any that came with the page chosen
    // there; layOut then gets them through pageLayout().
    printer.setPageMargins(ReportBuilder::reportMargins(), QPageLayout::Millimeter);
    if (getReportForm() == ReportForm::TestReport) {
        const TestReport report = testReport();
        ReportBuilder::ReportImages images(false);
        const QString html = buildTestReportHtml(report, images);
        drawTestReportCharts(report, images);
        ReportBuilder::ReportDocument document(images,
                                               withComparisons(html, report.comparisonPages()));
        ReportPages::layOut(document, printer.pageLayout());
        ReportPages::print(document, &printer, QDate::currentDate());
        removeTemporaryImages();
        return;
    }
    ReportBuilder::ReportImages images;
    QList<int> charted;
    const QString html = buildReportHtml(images, charted);
    drawReportCharts(images, charted);
    ReportBuilder::ReportDocument document(images, html);
    ReportPages::layOut(document, printer.pageLayout());
    ReportPages::print(document, &printer, QDate::currentDate());
    // The protocol's images may still be on their way to files, so this goes through endReport,
    // which waits, and not straight to removeTemporaryImages.
    endReport(images);
}
