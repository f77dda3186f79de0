#include "bench_rows.h"
#include "benchfixtures.h"
#include "benchsupport.h"
#include "measurement/qmeasurement.h"
#include "transformer/qtransformer.h"
#include "transformer/reportbuilder.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPdfWriter>
#include <QWidget>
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
    return {Row{QStringLiteral("PDF report, 20 measured measurements"),
                QStringLiteral("the 20 chart images drawn straight into a PDF"), median(images),
                median(report), QStringLiteral("ms"), 1.5,
                QStringLiteral("%1 points each, with the title, measurement and conclusion "
                               "pages; PDF %2 MB; the charts drawn into a PDF as vectors: %3 ms")
                    .arg(points)
                    .arg(QFile(pdf).size() / 1e6, 0, 'f', 1)
                    .arg(median(vectors), 0, 'f', 1)}};
}

} // namespace Bench
