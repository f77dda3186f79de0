#include "bench_rows.h"
#include "benchsupport.h"
#include "measurement/csvimport.h"
#include "measurement/csvimporttable.h"

#include <charconv>
#include <cmath>

namespace Bench {

namespace {

constexpr int points = 2000;

// Another instrument's export as Russian Excel writes it: a header line in Russian, semicolons
// and a decimal comma.
QByteArray exportFile()
{
    QByteArray file = "Частота, Гц;Амплитуда, дБ;Фаза, град\r\n";
    for (int i = 0; i < points; ++i) {
        const double f = 20.0 * std::pow(1e5, i / double(points - 1));
        QByteArray line = QByteArray::number(f, 'g', 10) + ';' +
                          QByteArray::number(-40.0 - 20.0 * std::sin(i * 0.01), 'f', 4) + ';' +
                          QByteArray::number(-90.0 + 180.0 * std::cos(i * 0.013), 'f', 3);
        file += line.replace('.', ',') + "\r\n";
    }
    return file;
}

// The floor: what no reader of this file can leave out. The bytes are decoded to text once (the
// header is Russian), the lines and fields split in the text, each decimal comma turned into a
// point and each number converted by std::from_chars; no detection, no header, no checks.
QList<QAChDataSet> bareParse(const QByteArray &file)
{
    const QString text = QString::fromUtf8(file);
    QList<QAChDataSet> parsed;
    parsed.reserve(points);
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    while (p < end && *p != QLatin1Char('\n'))
        ++p;
    ++p;
    char field[64];
    while (p < end) {
        double values[3] = {0.0, 0.0, 0.0};
        for (double &value : values) {
            int n = 0;
            while (p < end && *p != QLatin1Char(';') && *p != QLatin1Char('\r') &&
                   *p != QLatin1Char('\n') && n < 63) {
                const char c = char(p->unicode());
                field[n++] = c == ',' ? '.' : c;
                ++p;
            }
            std::from_chars(field, field + n, value);
            if (p < end && *p == QLatin1Char(';'))
                ++p;
        }
        while (p < end && *p != QLatin1Char('\n'))
            ++p;
        ++p;
        parsed.append({values[0], values[1], values[2]});
    }
    return parsed;
}

} // namespace

QList<Row> importRows(int runs)
{
    const QByteArray file = exportFile();
    qsizetype sink = 0;
    const Medians mapped = pairedMedians(
        runs * 10, [&] { sink += bareParse(file).size(); },
        [&] {
            const CsvImportTable::ReadResult read =
                CsvImportTable::read(CsvImportTable::analyse(file));
            sink += read.sweeps.value(0).points.size();
        });
    const Medians plain = pairedMedians(
        runs * 10, [&] { sink += bareParse(file).size(); },
        [&] { sink += CsvImport::parse(file).points.size(); });
    const QString note = QStringLiteral("%1 points, Russian header, ';', decimal comma (%2)")
                             .arg(points)
                             .arg(sink > 0 ? QStringLiteral("read") : QStringLiteral("none"));
    const QString floor = QStringLiteral("decode, split lines and fields, std::from_chars");
    return {Row{QStringLiteral("text import: analyse and read with checks"), floor, mapped.floor,
                mapped.measured, QStringLiteral("ms"), 2.0, note},
            Row{QStringLiteral("CSV import of a measure (stated)"), floor, plain.floor,
                plain.measured, QStringLiteral("ms"), 0.0, note}};
}

} // namespace Bench
