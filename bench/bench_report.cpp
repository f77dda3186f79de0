#include "bench_rows.h"
#include "benchfixtures.h"
#include "benchsupport.h"
#include "transformer/qtransformer.h"

#include <QFile>

namespace Bench {

QList<Row> reportRows(int runs, const QString &workDir)
{
    constexpr int measurements = 20;
    constexpr int points = 2000;
    QTransformer object(true);
    fillObject(&object, measurements, points);
    const QString pdf = workDir + QStringLiteral("/report.pdf");

    const double images = medianMs(
        runs,
        [&] {
            for (int i = 0; i < measurements; ++i)
                object.plotMeasureToPng(i);
        },
        [&] { object.removeTemporaryImages(); });
    object.removeTemporaryImages();
    const double report = medianMs(runs, [&] { object.pdfReport(pdf); });

    return {Row{QStringLiteral("PDF report, 20 measured measurements"),
                QStringLiteral("the 20 chart PNGs alone"), images, report, QStringLiteral("ms"),
                2.0,
                QStringLiteral("%1 points each; PDF %2 MB")
                    .arg(points)
                    .arg(QFile(pdf).size() / 1e6, 0, 'f', 1)}};
}

} // namespace Bench
