/*
 * Builds synthetic sweeps and object files for the benchmarks, and scans such a file's bytes as a
 * reading floor. Writing creates an object, fills it with curves from the sweep generator and
 * saves it; nothing is random, so equal arguments give equal points. The scanner relies on the
 * saved form of a point.
 */
#include "benchfixtures.h"

#include "transformer/qtransformer.h"

#include <QDate>
#include <QTime>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Bench {

QList<QAChDataSet> sweep(int count, int seed)
{
    QList<QAChDataSet> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 puts the last point on 2 MHz; the lower limit of 1 avoids 0 / 0
        // for a single point, which lands on 20 Hz.
        const double f = 20.0 * std::pow(10.0, 5.0 * i / std::max(1, count - 1));
        const double x = std::log10(f) + 0.01 * seed;
        points.append({f, -40.0 + 25.0 * std::sin(2.1 * x) + 3.0 * std::sin(17.0 * x),
                       60.0 * std::cos(1.7 * x) + 5.0 * std::sin(13.0 * x)});
    }
    return points;
}

void fillObject(QTransformer *object, int measurements, int points)
{
    ObjectRecord record = object->getRecord();
    record.objectName = QStringLiteral("Т-1 ТДТН-40000/110");
    record.manufacturingPlantName = QStringLiteral("Завод силовых трансформаторов");
    record.transformerSerialNumber = QStringLiteral("12345");
    record.maxRatedPower = QStringLiteral("40 МВА");
    record.ratedVoltage = QStringLiteral("115/38.5/11 кВ");
    record.transformerComments = QStringLiteral("Плановые измерения\nпосле ремонта");
    object->setRecord(record);
    for (int m = 0; m < measurements; ++m) {
        object->insertMeasure(m, true);
        object->addMeasurementSettingsSet(m, 20, 100, 25, 1);
        object->addMeasurementSettingsSet(m, 100, 2000000, 200, 1);
        object->appendAChDataSet(m, sweep(points, m));
        // Minutes wrap to stay valid: m = 75 gives 14:15.
        object->setMeasurementDateTime(m, QDate(2024, 3, 5), QTime(14, m % 60));
        object->setMeasureCheckable(m);
    }
}

bool writeObjectFile(const QString &fileName, int measurements, int points)
{
    QTransformer object(false);
    fillObject(&object, measurements, points);
    return object.saveObjectToXml(fileName);
}

int scanPoints(const QByteArray &bytes)
{
    const char *const end = bytes.constData() + bytes.size();
    volatile double sink = 0;
    int points = 0;
    // The trailing space in the pattern keeps longer tag names from matching.
    for (const char *p = bytes.constData();
         (p = static_cast<const char *>(memmem(p, size_t(end - p), "<Point ", 7)));) {
        p += 7;
        for (int i = 0; i < 3; ++i) {
            // Takes the next three quoted values as the numbers, whatever their attribute names; a
            // point cut off before a quote is not counted.
            const char *const quote = static_cast<const char *>(std::memchr(p, '"', end - p));
            if (!quote)
                return points;
            double number = 0;
            p = std::from_chars(quote + 1, end, number).ptr + 1; // past the closing quote
            sink = sink + number;
        }
        ++points;
    }
    return points;
}

} // namespace Bench
