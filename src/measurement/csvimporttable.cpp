/*
 * Works out how a text table of sweeps is laid out, reads it into points, and picks terminals, tap
 * positions and a date out of names and header text. analyse decodes the bytes and guesses a
 * Mapping; reanalyse decodes them under a Mapping the caller already has. Both return an Analysis,
 * whose text, mapping and column names are what read works from. Lines and fields travel as views
 * into that text, so it has to stay alive and unchanged while it is being walked. profileToJson
 * and profileFromJson carry a Mapping to and from JSON.
 */
#include "csvimporttable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace CsvImportTable {

namespace {

// Declared ahead because firstLines uses it before its definition further down.
template <typename Take> void forEachLine(const QString &text, Take take);

} // namespace

QStringList firstLines(const QString &text, int count)
{
    QStringList lines;
    // The callback below is asked only after a line has been taken, so without this test a count
    // of 0 would still yield one line.
    if (count <= 0)
        return lines;
    forEachLine(text, [&](int index, QStringView line) {
        lines << line.toString();
        // With a count of 3 the walk goes on after indexes 0 and 1 and stops after index 2.
        return index + 1 < count;
    });
    return lines;
}

namespace {

// Fields of one line read without copying; lines with more are read as having this many.
constexpr int mostFields = 256;
// The fields of one line as views into it, kept on the stack: a table has millions of fields.
struct Fields
{
    std::array<QStringView, mostFields> views;
    int count = 0;

    // Only the count is reset. The old views stay in the array, but iteration ends at count and
    // does not reach them.
    void clear() { count = 0; }
    // There is no bounds check here: the caller must hold size() below mostFields, as both loops
    // of splitFields do.
    void append(QStringView view) { views[count++] = view; }
    void removeLast() { --count; }
    qsizetype size() const { return count; }
    // Needs at least one field, as does removeLast.
    QStringView last() const { return views[count - 1]; }
    QStringView operator[](qsizetype i) const { return views[i]; }
    const QStringView *begin() const { return views.data(); }
    const QStringView *end() const { return views.data() + count; }
};

// Calls take(lineIndex, line) for every line of text, without its line end, until it returns
// false.
template <typename Take> void forEachLine(const QString &text, Take take)
{
    // Lines of a table are short: a scan of their characters costs less than a search call each.
    const char16_t *all = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype start = 0;
    int index = 0;
    // A line end at the very end of the text starts no further line: "a\nb\n" and "a\nb" both give
    // two lines, and an empty text gives none.
    while (start < size) {
        qsizetype end = start;
        while (end < size && all[end] != u'\n')
            ++end;
        qsizetype length = end - start;
        // Drops the carriage return of a CRLF line end, and no more than one.
        if (length > 0 && all[start + length - 1] == u'\r')
            --length;
        if (!take(index++, QStringView(all + start, length)))
            return;
        start = end + 1;
    }
}

QStringView cleanField(QStringView field)
{
    // Most fields are bare numbers: nothing to trim, no quotes.
    if (!field.isEmpty() && !field.front().isSpace() && !field.back().isSpace() &&
        field.front() != QLatin1Char('"'))
        return field;
    // Blanks are removed outside the quotes and again inside them, so a quoted " 12.5 " yields
    // 12.5. The size test keeps a lone quote from counting as a pair.
    field = field.trimmed();
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        field = field.sliced(1, field.size() - 2).trimmed();
    return field;
}

void splitFields(QStringView line, Separator separator, Fields &fields)
{
    // Refills the caller's Fields, so one object can serve a whole walk over the text. The views
    // point into line and are good only as long as its text is.
    fields.clear();
    if (separator == Separator::Blanks) {
        qsizetype i = 0;
        // Runs of blanks count as one separator, and blanks at either end make no field. Fields
        // beyond mostFields are left out.
        while (i < line.size() && fields.size() < mostFields) {
            while (i < line.size() && line[i].isSpace())
                ++i;
            const qsizetype start = i;
            while (i < line.size() && !line[i].isSpace())
                ++i;
            if (i > start)
                fields.append(cleanField(line.sliced(start, i - start)));
        }
        return;
    }
    const char16_t mark = separator == Separator::Tab         ? u'\t'
                          : separator == Separator::Semicolon ? u';'
                                                              : u',';
    const char16_t *chars = reinterpret_cast<const char16_t *>(line.data());
    const qsizetype size = line.size();
    qsizetype start = 0;
    while (fields.size() < mostFields) {
        qsizetype end = start;
        while (end < size && chars[end] != mark)
            ++end;
        // An empty field between two separators is kept: 1;;3 gives three fields, so the 3 remains
        // in column 2. Dropping it would move later values into the wrong column.
        fields.append(cleanField(QStringView(chars + start, end - start)));
        if (end >= size)
            break;
        start = end + 1;
    }
    // A separator at the end of the line gives no column.
    if (fields.size() > 1 && fields.last().isEmpty())
        fields.removeLast();
}

QStringList fieldsOf(QStringView line, Separator separator)
{
    // Copies the views into strings, for column names that have to outlast the walk over the line.
    Fields views;
    splitFields(line, separator, views);
    QStringList fields;
    for (const QStringView view : views)
        fields << view.toString();
    return fields;
}

// Locale-free: the user's locale never decides what a number is. NaN and infinity are numbers
// here, so that they are reported as such instead of as unreadable text.
bool toNumber(QStringView field, bool decimalComma, double &value)
{
    // from_chars needs plain characters, so the field is copied here; one of 64 or more characters
    // is refused as no number.
    char text[64];
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over.
    const qsizetype from = !field.isEmpty() && field[0] == QLatin1Char('+') ? 1 : 0;
    const qsizetype n = field.size() - from;
    if (n <= 0 || n >= qsizetype(sizeof text))
        return false;
    const char16_t *in = field.utf16() + from;
    const char comma = decimalComma ? ',' : '\0';
    // Gathers the bits of all characters, so that one test after the loop finds any outside ASCII.
    // The test is needed because narrowing to char keeps only the low byte: U+0131 would turn into
    // the digit 1.
    char16_t wide = 0;
    for (qsizetype i = 0; i < n; ++i) {
        wide |= in[i];
        const char c = char(in[i]);
        text[i] = c == comma ? '.' : c;
    }
    if (wide >= 0x80)
        return false;
    // The whole field has to be consumed. Without decimalComma the comma in 1,5 stays, the parse
    // stops there and the field is no number.
    const auto result = std::from_chars(text, text + n, value);
    if (result.ptr == text + n) {
        if (result.ec == std::errc())
            return true;
        if (result.ec == std::errc::result_out_of_range) {
            // from_chars leaves value untouched when the number does not fit a double. Setting an
            // infinity, as for 1e999, lets read report the line as not finite.
            value = text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
            return true;
        }
    }
    // The spelled-out forms are recognised in any letter case.
    const QByteArray lower = QByteArray(text, int(n)).toLower();
    if (lower == "nan" || lower == "-nan") {
        value = std::nan("");
        return true;
    }
    if (lower == "inf" || lower == "infinity" || lower == "-inf" || lower == "-infinity") {
        value = lower.startsWith('-') ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    return false;
}

bool isNumberLine(const Fields &fields, bool decimalComma)
{
    // One number alone cannot hold both a frequency and an amplitude. An empty field counts as no
    // number, so a row with a gap does not mark the start of a table.
    if (fields.size() < 2)
        return false;
    double value = 0.0;
    for (const QStringView field : fields)
        if (!toNumber(field, decimalComma, value))
            return false;
    return true;
}

bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (text.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

// The first line of numbers and the separator that reads it: the one giving the most fields with
// the same count on that line and the next, tab and semicolon first.
struct TableStart
{
    // -1 until a line of numbers has been found.
    int line = -1;
    Separator separator = Separator::Comma;
    bool decimalComma = false;
    int columns = 0;
};

// Only the first line that reads as numbers is judged. For 100,5;-3,2;45 the semicolon gives three
// numbers once commas are read as decimal marks, while the other separators leave text that is no
// number, so the result is the semicolon, a decimal comma and three columns.
TableStart findTable(const QString &text)
{
    const Separator order[] = {Separator::Tab, Separator::Semicolon, Separator::Comma,
                               Separator::Blanks};
    TableStart found;
    Fields fields;
    forEachLine(text, [&](int index, QStringView line) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            return true;
        for (const Separator separator : order) {
            // With a comma between fields, a comma cannot be the decimal separator.
            for (const bool decimalComma : {false, true}) {
                if (decimalComma && separator == Separator::Comma)
                    continue;
                splitFields(line, separator, fields);
                if (!isNumberLine(fields, decimalComma))
                    continue;
                // Strictly more, so that a tie goes to the earlier separator. The line "1, 2, 3"
                // gives three numbers with the comma, but also with blanks when the commas are
                // read as decimal marks ("1." "2." "3"); the comma is kept.
                if (int(fields.size()) > found.columns)
                    found = {index, separator, decimalComma, int(fields.size())};
                // The decimal point is tried first and, when it reads the line, the decimal comma
                // is not tried for this separator.
                break;
            }
        }
        // The walk ends at the first line that any separator could read.
        return found.line < 0;
    });
    return found;
}

// The header block as text; the table stays in the decoded text.
QStringList headLines(const QString &text, int headerLines)
{
    return headerLines > 0 ? firstLines(text, headerLines) : QStringList();
}

FrequencyUnit frequencyUnitOf(const QString &name)
{
    // Both are tested by name and plain Hz is the fallback, since mhz and khz contain hz too. The
    // name must already be in lower case, as for the three tests below.
    if (containsAny(name, {"mhz", "мгц"}))
        return FrequencyUnit::MHz;
    if (containsAny(name, {"khz", "кгц"}))
        return FrequencyUnit::kHz;
    return FrequencyUnit::Hz;
}

bool isFrequency(const QString &name)
{
    return containsAny(name, {"freq", "частот", "hz", "гц"});
}

bool isPhase(const QString &name)
{
    return containsAny(name, {"phase", "фаз", "deg", "°", "rad", "рад", "град"});
}

bool isAmplitude(const QString &name)
{
    return containsAny(name, {"ampl", "амплит", "magn", "gain", "level", "уров", "db", "дб",
                              "ratio", "отн", "%", "ачх", "resp", "отклик"});
}

// Column groups and units from the names: every amplitude column opens a group, with the nearest
// frequency column to its left and the phase column that follows it before the next amplitude.
void mapColumns(const QStringList &names, Mapping &mapping)
{
    QList<ColumnGroup> groups;
    int frequency = -1;
    // With the names "f, Hz", "A-B, dB", "phase", "B-C, dB", "phase" the groups become {0, 1, 2}
    // and {0, 3, 4}: both amplitudes share the frequency column to their left.
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i].toLower();
        // Phase is tested before amplitude because a name such as "phase response" matches both.
        if (isPhase(name)) {
            // Only the first phase column after an amplitude joins its group; a phase before any
            // amplitude belongs to none.
            if (!groups.isEmpty() && groups.last().phase < 0)
                groups.last().phase = i;
            QString unit = name;
            // Otherwise the "rad" in "grad" and the "рад" in "град" would turn degrees into
            // radians.
            unit.remove(QStringLiteral("grad")).remove(QStringLiteral("град"));
            mapping.phaseUnit =
                containsAny(unit, {"rad", "рад"}) ? PhaseUnit::Radians : PhaseUnit::Degrees;
        } else if (isAmplitude(name) && frequency >= 0) {
            // Reached only once a frequency column has been seen, so each group has one. The units
            // belong to the whole mapping and not to a group: when columns name different ones,
            // the last one counts.
            groups.append({frequency, i, -1});
            // Decibels come first, so "ratio, dB" is not converted again. A name without a unit
            // leaves the mapping's unit as it was.
            if (containsAny(name, {"db", "дб"}))
                mapping.amplitudeUnit = AmplitudeUnit::Decibel;
            else if (name.contains(QLatin1Char('%')))
                mapping.amplitudeUnit = AmplitudeUnit::Percent;
            else if (containsAny(name, {"ratio", "linear", "отн", "v/v", "в/в", "раз"}))
                mapping.amplitudeUnit = AmplitudeUnit::Ratio;
        } else if (isFrequency(name)) {
            frequency = i;
            mapping.frequencyUnit = frequencyUnitOf(name);
        }
    }
    // Names that give no group leave the groups the caller had set by column count.
    if (!groups.isEmpty())
        mapping.groups = groups;
}

// Without names: frequency, amplitude, phase; more columns are further pairs of amplitude and
// phase sharing the first frequency column, or further triples when they come in threes.
QList<ColumnGroup> defaultGroups(int columns)
{
    if (columns <= 2)
        return {{0, 1, -1}};
    if (columns == 3)
        return {{0, 1, 2}};
    QList<ColumnGroup> groups;
    // Six columns give {0, 1, 2} and {3, 4, 5}; five give {0, 1, 2} and {0, 3, 4}. Of four, the
    // last is not used, since no phase follows it.
    if (columns % 3 == 0) {
        for (int c = 0; c + 2 < columns; c += 3)
            groups.append({c, c + 1, c + 2});
    } else {
        for (int c = 1; c + 1 < columns; c += 2)
            groups.append({0, c, c + 1});
    }
    return groups;
}

double frequencyScale(FrequencyUnit unit)
{
    switch (unit) {
    case FrequencyUnit::Hz:
        return 1.0;
    case FrequencyUnit::kHz:
        return 1e3;
    case FrequencyUnit::MHz:
        return 1e6;
    }
    return 1.0;
}

} // namespace

bool Mapping::operator==(const Mapping &o) const
{
    return encoding == o.encoding && separator == o.separator && decimalComma == o.decimalComma &&
           headerLines == o.headerLines && frequencyUnit == o.frequencyUnit &&
           amplitudeUnit == o.amplitudeUnit && phaseUnit == o.phaseUnit && groups == o.groups;
}

bool ReadResult::hasBlockingProblems() const
{
    // A sweep needs two points to be of use. The entries in problems do not block by themselves;
    // they count only through the points they cost.
    for (const ImportedSweep &sweep : sweeps)
        if (sweep.points.size() < 2)
            return true;
    return sweeps.isEmpty();
}

Analysis analyse(const QByteArray &bytes)
{
    Analysis analysis;
    CsvImportEncoding::Decoded decoded = CsvImportEncoding::decode(bytes);
    analysis.mapping.encoding = decoded.encoding;
    analysis.text = std::move(decoded.text);
    const TableStart table = findTable(analysis.text);
    analysis.lines = headLines(analysis.text, std::max(table.line, 0));
    // One default group, so that the mapping has a group even when no table is found.
    analysis.mapping.groups = {ColumnGroup()};
    if (table.line < 0)
        return analysis;
    Mapping &mapping = analysis.mapping;
    mapping.separator = table.separator;
    mapping.decimalComma = table.decimalComma;
    // The index of the first table line equals the number of lines before it: a table at index 3
    // has three header lines.
    mapping.headerLines = table.line;
    analysis.columnCount = table.columns;
    mapping.groups = defaultGroups(table.columns);
    // The names are on the nearest header line above the table that names a frequency or an
    // amplitude column; failing that, on the nearest one with a field for each column.
    QStringList nearest;
    // Goes upwards from the table. With "Frequency;Amplitude;Phase" above "Hz;dB;deg", the line of
    // units is met first and is taken, because hz already names a frequency.
    for (int i = table.line - 1; i >= 0; --i) {
        const QStringList names = fieldsOf(analysis.lines[i], table.separator);
        // A line with fewer fields than the table cannot name each column, which passes over most
        // titles and remarks.
        if (names.size() < table.columns)
            continue;
        // Remembered as the fallback; since the walk goes upwards, the first one met is the
        // nearest.
        if (nearest.isEmpty())
            nearest = names.mid(0, table.columns);
        const bool named = std::any_of(names.cbegin(), names.cend(), [](const QString &name) {
            return isFrequency(name.toLower()) || isAmplitude(name.toLower());
        });
        if (named) {
            analysis.columnNames = names.mid(0, table.columns);
            break;
        }
    }
    if (analysis.columnNames.isEmpty())
        analysis.columnNames = nearest;
    // With no names at all this changes nothing, and the groups from defaultGroups remain.
    mapColumns(analysis.columnNames, mapping);
    return analysis;
}

// Takes the mapping as given instead of guessing: separator, groups and units are not touched, and
// only the encoding is determined anew when encodingFound is set.
Analysis reanalyse(const QByteArray &bytes, const Mapping &mapping)
{
    Analysis analysis;
    analysis.mapping = mapping;
    if (mapping.encodingFound) {
        CsvImportEncoding::Decoded decoded = CsvImportEncoding::decode(bytes);
        analysis.mapping.encoding = decoded.encoding;
        analysis.text = std::move(decoded.text);
    } else {
        analysis.text = CsvImportEncoding::decodeAs(bytes, mapping.encoding);
    }
    analysis.lines = headLines(analysis.text, mapping.headerLines);
    Fields fields;
    // The column count comes from the first line after the header that reads as numbers under this
    // mapping. If there is none, it keeps its initial value.
    forEachLine(analysis.text, [&](int index, QStringView line) {
        if (index < mapping.headerLines)
            return true;
        splitFields(line, mapping.separator, fields);
        if (!isNumberLine(fields, mapping.decimalComma))
            return true;
        analysis.columnCount = int(fields.size());
        return false;
    });
    // The names come from the last header line alone; unlike in analyse, the lines above it are
    // not searched. value() gives an empty line when the text has fewer lines than that.
    if (mapping.headerLines > 0)
        analysis.columnNames =
            fieldsOf(analysis.lines.value(mapping.headerLines - 1), mapping.separator);
    return analysis;
}

ReadResult read(const Analysis &analysis)
{
    const Mapping &mapping = analysis.mapping;
    ReadResult result;
    // One sweep per group, in the same order, so that an index into groups also serves for sweeps
    // and for the points of a line.
    for (const ColumnGroup &group : mapping.groups) {
        ImportedSweep sweep;
        sweep.hasPhase = group.phase >= 0;
        QStringList label;
        // The label joins the names of the group's own columns, which identityFrom can then search
        // for terminals.
        for (const int column : {group.amplitude, group.phase})
            if (column >= 0 && column < analysis.columnNames.size())
                label << analysis.columnNames[column];
        sweep.label = label.join(QLatin1Char(' '));
        result.sweeps.append(sweep);
    }
    const double scale = frequencyScale(mapping.frequencyUnit);
    // One point per line at most: room for them all at once rather than growing as they come.
    const qsizetype lines = analysis.text.count(QLatin1Char('\n')) + 1;
    for (ImportedSweep &sweep : result.sweeps)
        sweep.points.reserve(lines - mapping.headerLines);
    // Taken after the last append: the list is not resized from here on, so the pointer stays
    // valid throughout the walk.
    ImportedSweep *sweeps = result.sweeps.data();
    Fields fields;
    std::vector<QAChDataSet> points;
    forEachLine(analysis.text, [&](int i, QStringView line) {
        if (i < mapping.headerLines)
            return true;
        qsizetype first = 0;
        while (first < line.size() && line[first].isSpace())
            ++first;
        // The size test has to come first, since a line of blanks leaves first one past its end.
        if (first == line.size() || line[first] == QLatin1Char('#'))
            return true;
        splitFields(line, mapping.separator, fields);
        // Lines are reported counting from 1. A sweep of -1 means that the problem concerns the
        // whole line and not one group.
        const auto problem = [&](ProblemKind kind, int sweep) {
            result.problems.append({kind, i + 1, sweep, line.toString()});
        };
        // Read every group first, so that a line is either taken whole or left out whole.
        points.clear();
        bool unreadable = false, notFinite = false;
        for (const ColumnGroup &group : mapping.groups) {
            double f = 0.0, a = 0.0, p = 0.0;
            // The highest column index the group uses; a phase of -1 does not raise it. A line too
            // short for any one group is unreadable as a whole.
            const int needed = std::max({group.frequency, group.amplitude, group.phase});
            if (needed >= fields.size() ||
                !toNumber(fields[group.frequency], mapping.decimalComma, f) ||
                !toNumber(fields[group.amplitude], mapping.decimalComma, a) ||
                (group.phase >= 0 && !toNumber(fields[group.phase], mapping.decimalComma, p))) {
                unreadable = true;
                break;
            }
            f *= scale;
            switch (mapping.amplitudeUnit) {
            case AmplitudeUnit::Decibel:
                break;
            case AmplitudeUnit::Ratio:
                // A ratio of 0.5 becomes about -6.02 dB. Zero gives minus infinity and a negative
                // ratio NaN, so both are caught by the finiteness test below instead of passing as
                // values.
                a = a > 0.0 ? 20.0 * std::log10(a) : (a == 0.0 ? -HUGE_VAL : std::nan(""));
                break;
            case AmplitudeUnit::Percent:
                // Percent are divided by 100 first: 50 % equals a ratio of 0.5, about -6.02 dB.
                a = a > 0.0 ? 20.0 * std::log10(a / 100.0) : (a == 0.0 ? -HUGE_VAL : std::nan(""));
                break;
            }
            if (mapping.phaseUnit == PhaseUnit::Radians)
                p *= 180.0 / M_PI;
            // Tested after scaling, because a finite number in MHz or radians can overflow. The
            // loop goes on, so that an unreadable field in a later group still takes precedence.
            if (!std::isfinite(f) || !std::isfinite(a) || !std::isfinite(p))
                notFinite = true;
            points.push_back({f, a, p});
        }
        if (unreadable) {
            problem(ProblemKind::UnreadableLine, -1);
            return true;
        }
        if (notFinite) {
            problem(ProblemKind::NotFinite, -1);
            return true;
        }
        // Each group has added exactly one point by now, so points[g] belongs to sweeps[g].
        for (int g = 0; g < int(points.size()); ++g) {
            const QAChDataSet &point = points[g];
            ImportedSweep &sweep = sweeps[g];
            // From here on problems concern single sweeps: this one loses the point, while the
            // other groups of the line keep theirs.
            if (!(point.frequency > 0.0)) {
                problem(ProblemKind::NotPositive, g);
                continue;
            }
            if (!sweep.points.isEmpty()) {
                // Compared with the last point kept, not with the previous line. Repeated and
                // falling frequencies are reported, yet the point is still added in file order.
                const double previous = sweep.points.constLast().frequency;
                if (point.frequency == previous)
                    problem(ProblemKind::Duplicated, g);
                else if (point.frequency < previous)
                    problem(ProblemKind::NotRising, g);
            }
            // Also a report only; the point is kept.
            if (point.frequency < lowestFrequency || point.frequency > highestFrequency)
                problem(ProblemKind::OutsideRange, g);
            sweep.points.append(point);
        }
        return true;
    });
    return result;
}

namespace {

// One terminal name in any of the notations the program reads.
bool isTerminal(const QString &token)
{
    // Anchored at both ends, so the token as a whole has to be a terminal: A, Nm, 1U and H1 match,
    // HV and tap do not. Latin and Cyrillic letters are listed separately because they look alike
    // but are different characters.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[ABCNabcn]|[АВСавс]|[ABC]m|Nm|[АВС]м|0|0м|[123][UVWN]|[HXY][0-3]|[XYZxyz])$"));
    return pattern.match(token).hasMatch();
}

QString firstDate(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral("(\\d{4})[-_.](\\d{2})[-_.](\\d{2})"));
    static const QRegularExpression russian(QStringLiteral("(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})"));
    // Day, month and year order is tried first, so the captures are passed to QDate in reverse:
    // 5.3.2024 returns 2024-03-05. Digits that form no valid date, such as 32.13.2024, fall
    // through to the other pattern.
    QRegularExpressionMatch m = russian.match(text);
    if (m.hasMatch()) {
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (d.isValid())
            return d.toString(Qt::ISODate);
    }
    m = iso.match(text);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (d.isValid())
            return d.toString(Qt::ISODate);
    }
    return QString();
}

// "HV-EEOC-A": the test type, the winding and the phase name the connection of the usual test
// plan (star windings with their neutral; a delta's limb is the user's to set).
bool connectionFromType(const QStringList &tokens, SweepIdentity &identity)
{
    // Without a winding among the tokens the high-voltage one is assumed. When several tokens fit
    // the same role, the last one counts.
    QString type, winding = QStringLiteral("HV"), phase;
    for (const QString &t : tokens) {
        const QString upper = t.toUpper();
        if (upper == QLatin1String("EEOC") || upper == QLatin1String("EESC") ||
            upper == QLatin1String("CIW") || upper == QLatin1String("IIW"))
            type = upper;
        else if (upper == QLatin1String("HV") || upper == QLatin1String("LV") ||
                 upper == QLatin1String("MV") || upper == QLatin1String("ВН") ||
                 upper == QLatin1String("НН") || upper == QLatin1String("СН"))
            winding = upper;
        else if (t.size() == 1 && QStringLiteral("ABCabc").contains(t))
            phase = t.toUpper();
    }
    // Both are needed to name a connection; until here identity has not been touched.
    if (type.isEmpty() || phase.isEmpty())
        return false;
    const bool low = winding == QLatin1String("LV") || winding == QLatin1String("НН");
    const bool middle = winding == QLatin1String("MV") || winding == QLatin1String("СН");
    // HV-EEOC-A gives input A and output N. LV-EESC-B gives input b, output n and the linked
    // terminals A B C. The middle winding adds an m, as in Am and Nm.
    const QString line = low ? phase.toLower() : middle ? phase + QLatin1Char('m') : phase;
    const QString neutral = low      ? QStringLiteral("n")
                            : middle ? QStringLiteral("Nm")
                                     : QStringLiteral("N");
    identity.input = line;
    if (type == QLatin1String("EEOC") || type == QLatin1String("EESC"))
        identity.output = neutral;
    else
        identity.output = phase.toLower();
    if (type == QLatin1String("EESC"))
        identity.linked = low ? QStringLiteral("A B C") : QStringLiteral("a b c");
    if (type == QLatin1String("IIW"))
        identity.grounded = QStringLiteral("N n");
    return true;
}

} // namespace

SweepIdentity identityFrom(const QString &fileName, const QStringList &headerLines,
                           const QString &label)
{
    SweepIdentity identity;
    // The underscore is listed separately because \w includes it. The Unicode option makes
    // Cyrillic letters count as word characters; without it they would act as separators.
    static const QRegularExpression separators(QStringLiteral("[^\\w]+|_"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // The last part of the path, up to its first dot.
    const QString base = fileName.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    // The group's own column names speak for the sweep, then the file name, then the header.
    const QStringList sources = {label, base, headerLines.join(QLatin1Char(' '))};
    // Each field is filled only while it is empty, so an earlier source wins over a later one.
    // From T1_A-N_tap_9 come the tokens T1, A, N, tap and 9, hence input A, output N and on-load
    // tap position 9.
    for (const QString &source : sources) {
        const QStringList tokens = source.split(separators, Qt::SkipEmptyParts);
        if (identity.input.isEmpty()) {
            for (int i = 0; i + 1 < tokens.size(); ++i) {
                // The two names have to be neighbours and differ. A single letter elsewhere in a
                // title is therefore not enough.
                if (isTerminal(tokens[i]) && isTerminal(tokens[i + 1]) &&
                    tokens[i] != tokens[i + 1]) {
                    identity.input = tokens[i];
                    identity.output = tokens[i + 1];
                    break;
                }
            }
            // Only when this source holds no pair of terminals; a pair written out takes
            // precedence over one derived from the test type.
            if (identity.input.isEmpty())
                connectionFromType(tokens, identity);
        }
        for (int i = 0; i + 1 < tokens.size(); ++i) {
            const QString word = tokens[i].toLower();
            if (identity.positionOLTC.isEmpty() &&
                (word == QLatin1String("tap") || word == QLatin1String("oltc") ||
                 word == QStringLiteral("рпн")))
                identity.positionOLTC = tokens[i + 1];
            if (identity.positionDETC.isEmpty() &&
                (word == QLatin1String("detc") || word == QStringLiteral("пбв")))
                identity.positionDETC = tokens[i + 1];
        }
    }
    // The file name is asked before the header. Header lines are joined by line breaks, which
    // neither date pattern accepts, so a date cannot be put together from two lines.
    for (const QString &source : {base, headerLines.join(QLatin1Char('\n'))}) {
        const QString date = firstDate(source);
        if (!identity.date.isValid() && !date.isEmpty())
            identity.date = QDate::fromString(date, Qt::ISODate);
    }
    return identity;
}

QByteArray profileToJson(const Mapping &mapping)
{
    QJsonObject o;
    o.insert(QStringLiteral("encoding"),
             mapping.encodingFound ? QString() : CsvImportEncoding::name(mapping.encoding));
    // The enums are stored as their numbers, so reordering their values would change the meaning
    // of profiles already saved.
    o.insert(QStringLiteral("separator"), int(mapping.separator));
    o.insert(QStringLiteral("decimalComma"), mapping.decimalComma);
    o.insert(QStringLiteral("headerLines"), mapping.headerLines);
    o.insert(QStringLiteral("frequencyUnit"), int(mapping.frequencyUnit));
    o.insert(QStringLiteral("amplitudeUnit"), int(mapping.amplitudeUnit));
    o.insert(QStringLiteral("phaseUnit"), int(mapping.phaseUnit));
    QJsonArray groups;
    // Each group is an array of frequency, amplitude and phase column, with -1 for no phase;
    // profileFromJson relies on this order.
    for (const ColumnGroup &g : mapping.groups)
        groups.append(QJsonArray{g.frequency, g.amplitude, g.phase});
    o.insert(QStringLiteral("groups"), groups);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Everything is read into a local Mapping first, so a refused profile leaves the caller's mapping
// as it was.
bool profileFromJson(const QByteArray &json, Mapping &mapping)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return false;
    const QJsonObject o = document.object();
    // Gives -1 for a key that is absent, not an integer or out of range, so one test below covers
    // all three.
    const auto within = [&](const char *key, int highest) {
        const int value = o.value(QLatin1String(key)).toInt(-1);
        return value >= 0 && value <= highest ? value : -1;
    };
    // The limits are the highest values of the enums, so a value added to one of them needs its
    // limit raised here or its profiles will be refused.
    const int separator = within("separator", 3), frequency = within("frequencyUnit", 2),
              amplitude = within("amplitudeUnit", 2), phase = within("phaseUnit", 1),
              header = within("headerLines", 100000);
    const QJsonArray groups = o.value(QLatin1String("groups")).toArray();
    if (separator < 0 || frequency < 0 || amplitude < 0 || phase < 0 || header < 0 ||
        groups.isEmpty())
        return false;
    Mapping read;
    const QString encoding = o.value(QLatin1String("encoding")).toString();
    read.encodingFound = encoding.isEmpty();
    for (const auto e :
         {CsvImportEncoding::Encoding::Utf8, CsvImportEncoding::Encoding::Utf8Bom,
          CsvImportEncoding::Encoding::Utf16LittleEndian,
          CsvImportEncoding::Encoding::Utf16BigEndian, CsvImportEncoding::Encoding::Windows1251})
        if (CsvImportEncoding::name(e) == encoding)
            read.encoding = e;
    read.separator = Separator(separator);
    read.decimalComma = o.value(QLatin1String("decimalComma")).toBool();
    read.headerLines = header;
    read.frequencyUnit = FrequencyUnit(frequency);
    read.amplitudeUnit = AmplitudeUnit(amplitude);
    read.phaseUnit = PhaseUnit(phase);
    read.groups.clear();
    for (const QJsonValue &g : groups) {
        const QJsonArray columns = g.toArray();
        // The phase falls back to -2 and not -1, because -1 is a valid entry meaning no phase; a
        // missing one is thereby told apart and refused.
        const int f = columns.at(0).toInt(-1), a = columns.at(1).toInt(-1),
                  p = columns.at(2).toInt(-2);
        // The upper bound applies to column indexes alone. Whether a file really has those columns
        // is tested line by line in read.
        if (columns.size() != 3 || f < 0 || a < 0 || p < -1 || f > 999 || a > 999 || p > 999)
            return false;
        read.groups.append({f, a, p});
    }
    mapping = read;
    return true;
}

} // namespace CsvImportTable
