#include "bench_rows.h"
#include "benchfixtures.h"
#include "benchsupport.h"
#include "measurement/qmeasurement.h"
#include "transformer/qtransformer.h"
#include "transformer/reportbuilder.h"
#include "transformer/testreport.h"
#include "windingmodel.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QWidget>
#include <cmath>
#include <qcustomplot.h>

namespace Bench {

namespace {

// The floor: the same charts, built the same way, drawn straight onto the pages of a PDF, one a
// page, with nothing else on the pages. As images, the report's 650 x 400 at scale 2 (what the
// report's charts must be); or as vectors, which no image of the report can match.
void chartsIntoPdf(const QTransformer &object, QWidget *host, bool asImages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // As QCustomPlot::savePdf draws a chart.
    QCPPainter painter(&writer);
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    const double scale = writer.width() / 650.0;
    for (int i = 0; i < object.count(); ++i) {
        if (i > 0)
            writer.newPage();
        QCustomPlot *plot =
            ReportBuilder::measurementChart(object.getMeasure(i)->getAChData(), host);
        painter.save();
        painter.scale(scale, scale);
        if (asImages)
            painter.drawPixmap(QRectF(0, 0, 650, 400), plot->toPixmap(650, 400, 2.0),
                               QRectF(0, 0, 1300, 800));
        else
            plot->toPainter(&painter, 650, 400);
        painter.restore();
        delete plot;
        delete host->layout();
    }
}

// The floor of the test report: its charts, each drawn as the report draws it, painted straight
// onto a page of a PDF, one a page, with nothing else on the pages.
void groupChartsIntoPdf(const TestReport &report, QWidget *host)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    const double scale = writer.width() / 650.0;
    for (int g = 0; g < report.groups().size(); ++g) {
        if (g > 0)
            writer.newPage();
        const QImage image = report.groupChart(report.groups()[g], host);
        painter.save();
        painter.scale(scale, scale);
        painter.drawImage(QRectF(QPointF(0, 0), image.size() / 2.0), image);
        painter.restore();
    }
}

// A three-phase unit's 15 planned sweeps, every one measured with the winding model's curve
// over the stored default ranges; kind picks a healthy winding or a shorted turn on phase B.
void fillPlanned(QTransformer &object, bool shortedB, const QDate &date)
{
    const QList<TestPlan::Sweep> plan = TestPlan::sweeps(TestPlan::Settings());
    object.appendPlannedMeasures(plan);
    const WindingModel healthy(WindingModel::Kind::Healthy);
    const WindingModel shorted(WindingModel::Kind::ShortedTurn);
    for (int i = 0; i < object.count(); ++i) {
        const QMeasurement *m = object.getMeasure(i);
        const bool b = plan[i].input.startsWith(QLatin1Char('B')) ||
                       plan[i].input.startsWith(QLatin1Char('b'));
        const WindingModel &model = shortedB && b ? shorted : healthy;
        QList<QAChDataSet> points;
        for (int r = 0; r < m->countRanges(); ++r) {
            const MeasurementSettingsSet range = m->getMeasurementSettingsSet(r);
            const int n = QMeasurement::pointCount(range);
            const double lo = std::log10(range.startFrequency);
            const double hi = std::log10(range.stopFrequency);
            for (int k = 0; k < n; ++k) {
                const double f = std::pow(10.0, lo + (hi - lo) * k / (n - 1));
                const WindingModel::Point p = model.response(f);
                points.append({f, p.amplitudeDb, p.phaseDeg});
            }
        }
        object.appendAChDataSet(i, points);
        object.setMeasurementDateTime(i, date, QTime(10, i));
    }
}

QList<Row> testReportRows(int runs, const QString &workDir)
{
    QTransformer baseline(false, nullptr, 1);
    fillPlanned(baseline, false, QDate(2024, 6, 3));
    QTransformer object(false);
    fillPlanned(object, true, QDate(2026, 5, 4));
    object.setReportBaseline(&baseline);
    object.setReportForm(ReportForm::TestReport);
    object.setReportConclusion(object.draftConclusion());
    const QString pdf = workDir + QStringLiteral("/test-report.pdf");
    QWidget host;
    const TestReport report(TestReport::sourceOf(object), TestReport::sourceOf(baseline));

    QList<double> floor, written;
    for (int i = 0; i < runs; ++i) {
        floor += timeRuns(1, [&] { groupChartsIntoPdf(report, &host); });
        written += timeRuns(1, [&] { object.pdfReport(pdf); });
    }
    return {
        Row{QStringLiteral("Test report, 15-sweep plan with baseline"),
            QStringLiteral("its %1 charts drawn straight into a PDF").arg(report.groups().size()),
            median(floor), median(written), QStringLiteral("ms"), 1.5,
            QStringLiteral("title, summary, a page per test type and winding, the "
                           "comparisons and the conclusion; PDF %1 MB")
                .arg(QFile(pdf).size() / 1e6, 0, 'f', 1)}};
}

} // namespace

QList<Row> reportRows(int runs, const QString &workDir)
{
    constexpr int measurements = 20;
    constexpr int points = 2000;
    QTransformer object(true);
    fillObject(&object, measurements, points);
    const QString pdf = workDir + QStringLiteral("/report.pdf");
    QWidget host;

    QList<double> images, vectors, report;
    for (int i = 0; i < runs; ++i) {
        images += timeRuns(1, [&] { chartsIntoPdf(object, &host, true); });
        vectors += timeRuns(1, [&] { chartsIntoPdf(object, &host, false); });
        report += timeRuns(1, [&] { object.pdfReport(pdf); });
    }
    QList<Row> rows{
        Row{QStringLiteral("PDF report, 20 measured measurements"),
            QStringLiteral("the 20 chart images drawn straight into a PDF"), median(images),
            median(report), QStringLiteral("ms"), 1.5,
            QStringLiteral("%1 points each, with the title, measurement and conclusion "
                           "pages; PDF %2 MB; the charts drawn into a PDF as vectors: %3 ms")
                .arg(points)
                .arg(QFile(pdf).size() / 1e6, 0, 'f', 1)
                .arg(median(vectors), 0, 'f', 1)}};
    rows += testReportRows(runs, workDir);
    return rows;
}

} // namespace Bench
