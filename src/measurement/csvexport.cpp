/*
 * Turns measured points into CSV text and saves it. format builds the whole table in memory, and
 * write passes the finished bytes to writeBytes, which replaces the file through QSaveFile. One
 * Style has to serve the header and the rows alike, because it sets the field separator and the
 * decimal mark together.
 */
#include "csvexport.h"

#include "common/savefile.h"

#include <QSaveFile>
#include <charconv>

namespace CsvExport {

namespace {

char separator(Style style)
{
    return style == Style::DecimalComma ? ';' : ',';
}

} // namespace

QByteArray header(Style style)
{
    const char s = separator(style);
    return QByteArrayLiteral("frequency_hz") + s + QByteArrayLiteral("amplitude_db") + s +
           QByteArrayLiteral("phase_deg\n");
}

// std::to_chars without a precision gives the shortest text that parses back to the same value
// and never looks at the locale, unlike printf and QString's locale-aware forms.
QByteArray number(double value, Style style)
{
    // The shortest form of a double takes at most 24 characters, as in -1.7976931348623157e+308,
    // so the buffer suffices and result.ec needs no test.
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the length has to come from result.ptr.
    QByteArray text(buffer, int(result.ptr - buffer));
    if (style == Style::DecimalComma)
        text.replace('.', ',');
    return text;
}

Options russianExcel()
{
    Options options;
    options.style = Style::DecimalComma;
    options.byteOrderMark = true;
    return options;
}

QByteArray format(const QList<QAChDataSet> &points, const Options &options)
{
    QByteArray table;
    if (options.byteOrderMark)
        table += "\xEF\xBB\xBF";
    for (QString comment : options.comments) {
        // The pair goes first so that CRLF becomes one blank, not two. A break left in would end
        // the comment and push its remainder into the table.
        comment.replace(QLatin1String("\r\n"), QLatin1String(" "));
        comment.replace(QLatin1Char('\n'), QLatin1Char(' '));
        comment.replace(QLatin1Char('\r'), QLatin1Char(' '));
        table += "# " + comment.toUtf8() + '\n';
    }
    table += header(options.style);
    // An estimate to save reallocations; longer rows still fit, as the array grows.
    table.reserve(table.size() + points.size() * 64);
    const char s = separator(options.style);
    for (const QAChDataSet &point : points) {
        table += number(point.frequency, options.style);
        table += s;
        table += number(point.amplitude, options.style);
        table += s;
        table += number(point.phase, options.style);
        table += '\n';
    }
    return table;
}

bool writeBytes(const QString &fileName, const QByteArray &bytes, QString *errorText)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    // A short write, or the -1 of a failed one, differs from bytes.size() and reaches commit as
    // false.
    return SaveFile::commit(file, file.write(bytes) == bytes.size(), errorText);
}

bool write(const QString &fileName, const QList<QAChDataSet> &points, QString *errorText,
           const Options &options)
{
    return writeBytes(fileName, format(points, options), errorText);
}

} // namespace CsvExport
