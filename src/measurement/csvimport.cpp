/*
 * Reads a CSV or blank-separated table into points in Hz, dB and degrees. The first line that is
 * neither empty nor a comment settles the separator, the decimal mark and the columns for the rest
 * of the file. Each later line is split by fieldsOf and converted by toPoint, and lines that
 * cannot be converted are collected with their numbers instead of ending the import. read only
 * opens the file and leaves the work to parse.
 */
#include "csvimport.h"

#include "common/regularfile.h"
#include "csvimportencoding.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <charconv>
#include <cmath>

namespace CsvImport {

namespace {

enum class Separator { Tab, Semicolon, Comma, Blanks };

// The defaults describe a table without a header: frequency in Hz, amplitude in dB, phase in
// degrees, in that order.
struct Columns
{
    bool known = true; // false: a header whose frequency or amplitude column was not found
    int frequency = 0;
    int amplitude = 1;
    int phase = 2; // -1: none
    double frequencyScale = 1.0;
    bool linearAmplitude = false;
    bool radians = false;
};

// The tab and the semicolon are tried before the comma because a line that holds them may also
// hold decimal commas: 100,5;-3,2 has two fields, not three.
Separator separatorOf(const QString &line)
{
    if (line.contains(QLatin1Char('\t')))
        return Separator::Tab;
    if (line.contains(QLatin1Char(';')))
        return Separator::Semicolon;
    if (line.contains(QLatin1Char(',')))
        return Separator::Comma;
    return Separator::Blanks;
}

QStringList fieldsOf(const QString &line, Separator separator)
{
    QStringList fields;
    // Static, so that the pattern is compiled once and not for each line.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    switch (separator) {
    case Separator::Tab:
        fields = line.split(QLatin1Char('\t'));
        break;
    case Separator::Semicolon:
        fields = line.split(QLatin1Char(';'));
        break;
    case Separator::Comma:
        fields = line.split(QLatin1Char(','));
        break;
    case Separator::Blanks:
        // Runs of blanks count as one separator. The other separators keep empty fields, so a
        // missing value does not shift the columns after it.
        fields = line.split(blanks, Qt::SkipEmptyParts);
        break;
    }
    for (QString &field : fields) {
        field = field.trimmed();
        // The size test keeps a lone quote, which both starts and ends the field, from being cut
        // to a negative length.
        if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) &&
            field.endsWith(QLatin1Char('"')))
            field = field.mid(1, field.size() - 2).trimmed();
    }
    return fields;
}

// Locale-free, so that the user's locale never decides what a number is.
bool toNumber(QString field, bool decimalComma, double &value)
{
    if (decimalComma)
        field.replace(QLatin1Char(','), QLatin1Char('.'));
    // from_chars accepts a minus sign but no plus sign.
    if (field.startsWith(QLatin1Char('+')))
        field.remove(0, 1);
    // Characters outside Latin-1 may be dropped or become question marks here. The size comparison
    // refuses the first case, and from_chars stopping at the mark refuses the second.
    const QByteArray text = field.toLatin1();
    if (text.isEmpty() || field.size() != text.size())
        return false;
    const char *end = text.constData() + text.size();
    const auto result = std::from_chars(text.constData(), end, value);
    // The whole field has to be consumed, so 12abc is no number. from_chars also reads inf and
    // nan, which isfinite turns away.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// The comparison is case-sensitive and the words are in lower case, so text must be lowered first.
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (text.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

// Names and units as spreadsheets and instrument programs write them, in English or Russian.
Columns columnsOf(const QStringList &header)
{
    Columns columns;
    int frequency = -1, amplitude = -1, phase = -1;
    for (int i = 0; i < header.size(); ++i) {
        const QString name = header[i].toLower();
        // The first column that matches a role keeps it; later ones do not replace it.
        if (phase < 0 && containsAny(name, {"phase", "фаз", "deg", "°", "rad", "рад", "град"})) {
            phase = i;
            // "grad" and "град" are degrees.
            QString unit = name;
            // Without this, the "rad" inside "grad", or the "рад" inside "град", would make a
            // column of degrees look like radians.
            unit.remove(QStringLiteral("grad")).remove(QStringLiteral("град"));
            columns.radians = containsAny(unit, {"rad", "рад"});
        } else if (amplitude < 0 && containsAny(name, {"ampl", "амплит", "magn", "gain", "level",
                                                       "уров", "db", "дб", "ratio", "отн"})) {
            amplitude = i;
            // A decibel unit in the name outweighs words such as ratio: "ratio, dB" is taken as it
            // stands and only "ratio" is converted.
            columns.linearAmplitude =
                !containsAny(name, {"db", "дб"}) &&
                containsAny(name, {"ratio", "linear", "lin)", "отн", "v/v", "в/в", "раз"});
        } else if (frequency < 0 && containsAny(name, {"freq", "частот", "hz", "гц"})) {
            frequency = i;
            // Tested before any plain Hz, since mhz and khz contain hz as well.
            if (containsAny(name, {"mhz", "мгц"}))
                columns.frequencyScale = 1e6;
            else if (containsAny(name, {"khz", "кгц"}))
                columns.frequencyScale = 1e3;
        }
    }
    if (frequency < 0 || amplitude < 0) {
        columns.known = false;
        return columns;
    }
    columns.frequency = frequency;
    columns.amplitude = amplitude;
    columns.phase = phase;
    return columns;
}

bool toPoint(const QStringList &fields, const Columns &columns, bool decimalComma,
             QAChDataSet &point)
{
    // A phase of -1 does not raise the maximum, so a table without phase needs only its two
    // columns.
    const int needed = std::max({columns.frequency, columns.amplitude, columns.phase}) + 1;
    if (fields.size() < needed)
        return false;
    double frequency = 0.0, amplitude = 0.0, phase = 0.0;
    if (!toNumber(fields[columns.frequency], decimalComma, frequency) ||
        !toNumber(fields[columns.amplitude], decimalComma, amplitude))
        return false;
    if (columns.phase >= 0 && !toNumber(fields[columns.phase], decimalComma, phase))
        return false;
    frequency *= columns.frequencyScale;
    if (!(frequency > 0.0))
        return false;
    if (columns.linearAmplitude) {
        if (!(amplitude > 0.0))
            return false;
        // A ratio of 0.5 becomes about -6.02 dB. Zero and negative ratios were refused above
        // because they have no logarithm.
        amplitude = 20.0 * std::log10(amplitude);
    }
    if (columns.radians)
        phase *= 180.0 / M_PI;
    // A finite number in MHz or radians may still overflow once scaled.
    if (!std::isfinite(frequency) || !std::isfinite(amplitude) || !std::isfinite(phase))
        return false;
    point = {frequency, amplitude, phase};
    return true;
}

} // namespace

// Line numbers in the result count every line from 1, including the empty and comment lines that
// are passed over.
Result parse(const QByteArray &bytes)
{
    const QStringList lines = CsvImportEncoding::decode(bytes).text.split(QLatin1Char('\n'));

    Result result;
    bool started = false;
    Separator separator = Separator::Comma;
    bool decimalComma = false;
    Columns columns;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const bool firstLine = !started;
        if (firstLine) {
            started = true;
            separator = separatorOf(trimmed);
            // A comma that separates fields cannot also be a decimal mark.
            decimalComma = separator != Separator::Comma;
        }
        const QStringList fields = fieldsOf(trimmed, separator);
        if (firstLine) {
            double first = 0.0;
            // Only the first field decides whether the line is a header; value(0) is an empty
            // string when there are no fields.
            if (!toNumber(fields.value(0), decimalComma, first)) {
                columns = columnsOf(fields);
                if (!columns.known) {
                    // Taking the columns in their order would turn an amplitude into a phase or
                    // ignore a unit without a word.
                    result.failure = Failure::UnknownHeader;
                    result.header = {i + 1, line};
                    return result;
                }
                continue;
            }
            columns = Columns();
            columns.phase = fields.size() > 2 ? 2 : -1;
        }
        QAChDataSet point;
        if (toPoint(fields, columns, decimalComma, point))
            result.points.append(point);
        else
            result.badRows.append({i + 1, line});
    }
    // With no table line at all the defaults would claim a phase column, hence the test of
    // started.
    result.hasPhase = started && columns.phase >= 0;
    if (result.points.size() < 2) {
        result.failure = Failure::TooFewPoints;
        // badRows is kept, so the caller can still show why too few points were left.
        result.points.clear();
    }
    return result;
}

Result read(const QString &fileName)
{
    Result result;
    QFile file(fileName);
    switch (RegularFile::open(file, &result.reason)) {
    case RegularFile::Outcome::Opened:
        return parse(file.readAll());
    case RegularFile::Outcome::NotOrdinary:
        result.failure = Failure::NotOrdinaryFile;
        return result;
    case RegularFile::Outcome::Unreadable:
        result.failure = Failure::Unreadable;
        return result;
    }
    return result;
}

} // namespace CsvImport
