#include "csvexport.h"

#include <QSaveFile>
#include <charconv>

namespace CsvExport {

QByteArray header()
{
    return QByteArrayLiteral("frequency_hz,amplitude_db,phase_deg\n");
}

// std::to_chars without a precision gives the shortest text that parses back to the same value
// and never looks at the locale, unlike printf and QString's locale-aware forms.
QByteArray number(double value)
{
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, int(result.ptr - buffer));
}

QByteArray format(const QList<QAChDataSet> &points)
{
    QByteArray table = header();
    table.reserve(table.size() + points.size() * 64);
    for (const QAChDataSet &point : points) {
        table += number(point.frequency);
        table += ',';
        table += number(point.amplitude);
        table += ',';
        table += number(point.phase);
        table += '\n';
    }
    return table;
}

bool write(const QString &fileName, const QList<QAChDataSet> &points, QString *errorText)
{
    QSaveFile file(fileName);
    const QByteArray table = format(points);
    // commit() does not notice a failed flush of its buffer (a full disk), so flush first.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(table) == table.size() &&
                         file.flush() && file.commit();
    if (!written) {
        if (errorText)
            *errorText = file.errorString();
        file.cancelWriting();
    }
    return written;
}

} // namespace CsvExport
