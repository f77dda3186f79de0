#include "csvimporttable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace CsvImportTable {

namespace {

QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList fieldsOf(const QString &line, Separator separator)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList fields;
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
        fields = line.trimmed().split(blanks, Qt::SkipEmptyParts);
        break;
    }
    for (QString &field : fields) {
        field = field.trimmed();
        if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) &&
            field.endsWith(QLatin1Char('"')))
            field = field.mid(1, field.size() - 2).trimmed();
    }
    // A separator at the end of the line gives no column.
    if (separator != Separator::Blanks && !fields.isEmpty() && fields.last().isEmpty() &&
        fields.size() > 1)
        fields.removeLast();
    return fields;
}

// Locale-free: the user's locale never decides what a number is. NaN and infinity are numbers
// here, so that they are reported as such instead of as unreadable text.
bool toNumber(QString field, bool decimalComma, double &value)
{
    if (decimalComma)
        field.replace(QLatin1Char(','), QLatin1Char('.'));
    if (field.startsWith(QLatin1Char('+')))
        field.remove(0, 1);
    const QString lower = field.toLower();
    if (lower == QLatin1String("nan") || lower == QLatin1String("-nan")) {
        value = std::nan("");
        return true;
    }
    if (lower == QLatin1String("inf") || lower == QLatin1String("infinity") ||
        lower == QLatin1String("-inf") || lower == QLatin1String("-infinity")) {
        value = lower.startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    const QByteArray text = field.toLatin1();
    if (text.isEmpty() || field.size() != text.size())
        return false;
    const char *end = text.constData() + text.size();
    const auto result = std::from_chars(text.constData(), end, value);
    if (result.ec == std::errc::result_out_of_range && result.ptr == end) {
        value = HUGE_VAL;
        return true;
    }
    return result.ec == std::errc() && result.ptr == end;
}

bool isNumberLine(const QStringList &fields, bool decimalComma)
{
    if (fields.size() < 2)
        return false;
    double value = 0.0;
    for (const QString &field : fields)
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
    int line = -1;
    Separator separator = Separator::Comma;
    bool decimalComma = false;
    int columns = 0;
};

TableStart findTable(const QStringList &lines)
{
    const Separator order[] = {Separator::Tab, Separator::Semicolon, Separator::Comma,
                               Separator::Blanks};
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        TableStart best;
        for (const Separator separator : order) {
            // With a comma between fields, a comma cannot be the decimal separator.
            for (const bool decimalComma : {false, true}) {
                if (decimalComma && separator == Separator::Comma)
                    continue;
                const QStringList fields = fieldsOf(lines[i], separator);
                if (!isNumberLine(fields, decimalComma))
                    continue;
                if (int(fields.size()) > best.columns)
                    best = {i, separator, decimalComma, int(fields.size())};
                break;
            }
        }
        if (best.line >= 0)
            return best;
    }
    return TableStart();
}

FrequencyUnit frequencyUnitOf(const QString &name)
{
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
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i].toLower();
        if (isPhase(name)) {
            if (!groups.isEmpty() && groups.last().phase < 0)
                groups.last().phase = i;
            QString unit = name;
            unit.remove(QStringLiteral("grad")).remove(QStringLiteral("град"));
            mapping.phaseUnit =
                containsAny(unit, {"rad", "рад"}) ? PhaseUnit::Radians : PhaseUnit::Degrees;
        } else if (isAmplitude(name) && frequency >= 0) {
            groups.append({frequency, i, -1});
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
    for (const ImportedSweep &sweep : sweeps)
        if (sweep.points.size() < 2)
            return true;
    return sweeps.isEmpty();
}

Analysis analyse(const QByteArray &bytes)
{
    Analysis analysis;
    const CsvImportEncoding::Decoded decoded = CsvImportEncoding::decode(bytes);
    analysis.mapping.encoding = decoded.encoding;
    analysis.lines = splitLines(decoded.text);
    const TableStart table = findTable(analysis.lines);
    if (table.line < 0)
        return analysis;
    Mapping &mapping = analysis.mapping;
    mapping.separator = table.separator;
    mapping.decimalComma = table.decimalComma;
    mapping.headerLines = table.line;
    analysis.columnCount = table.columns;
    mapping.groups = defaultGroups(table.columns);
    // The names are on the nearest header line above the table that names a frequency or an
    // amplitude column; failing that, on the nearest one with a field for each column.
    QStringList nearest;
    for (int i = table.line - 1; i >= 0; --i) {
        const QStringList names = fieldsOf(analysis.lines[i], table.separator);
        if (names.size() < table.columns)
            continue;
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
    mapColumns(analysis.columnNames, mapping);
    return analysis;
}

Analysis reanalyse(const QByteArray &bytes, const Mapping &mapping)
{
    Analysis analysis;
    analysis.mapping = mapping;
    if (mapping.encodingFound) {
        analysis.mapping.encoding = CsvImportEncoding::decode(bytes).encoding;
        analysis.lines = splitLines(CsvImportEncoding::decode(bytes).text);
    } else {
        analysis.lines = splitLines(CsvImportEncoding::decodeAs(bytes, mapping.encoding));
    }
    for (int i = mapping.headerLines; i < analysis.lines.size(); ++i) {
        const QStringList fields = fieldsOf(analysis.lines[i], mapping.separator);
        if (isNumberLine(fields, mapping.decimalComma)) {
            analysis.columnCount = int(fields.size());
            break;
        }
    }
    if (mapping.headerLines > 0)
        analysis.columnNames =
            fieldsOf(analysis.lines.value(mapping.headerLines - 1), mapping.separator);
    return analysis;
}

ReadResult read(const Analysis &analysis)
{
    const Mapping &mapping = analysis.mapping;
    ReadResult result;
    for (const ColumnGroup &group : mapping.groups) {
        ImportedSweep sweep;
        sweep.hasPhase = group.phase >= 0;
        QStringList label;
        for (const int column : {group.amplitude, group.phase})
            if (column >= 0 && column < analysis.columnNames.size())
                label << analysis.columnNames[column];
        sweep.label = label.join(QLatin1Char(' '));
        result.sweeps.append(sweep);
    }
    const double scale = frequencyScale(mapping.frequencyUnit);
    for (int i = mapping.headerLines; i < analysis.lines.size(); ++i) {
        const QString &line = analysis.lines[i];
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = fieldsOf(line, mapping.separator);
        const auto problem = [&](ProblemKind kind, int sweep) {
            result.problems.append({kind, i + 1, sweep, line});
        };
        // Read every group first, so that a line is either taken whole or left out whole.
        QList<QAChDataSet> points;
        bool unreadable = false, notFinite = false;
        for (const ColumnGroup &group : mapping.groups) {
            double f = 0.0, a = 0.0, p = 0.0;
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
                a = a > 0.0 ? 20.0 * std::log10(a) : (a == 0.0 ? -HUGE_VAL : std::nan(""));
                break;
            case AmplitudeUnit::Percent:
                a = a > 0.0 ? 20.0 * std::log10(a / 100.0) : (a == 0.0 ? -HUGE_VAL : std::nan(""));
                break;
            }
            if (mapping.phaseUnit == PhaseUnit::Radians)
                p *= 180.0 / M_PI;
            if (!std::isfinite(f) || !std::isfinite(a) || !std::isfinite(p))
                notFinite = true;
            points.append({f, a, p});
        }
        if (unreadable) {
            problem(ProblemKind::UnreadableLine, -1);
            continue;
        }
        if (notFinite) {
            problem(ProblemKind::NotFinite, -1);
            continue;
        }
        for (int g = 0; g < points.size(); ++g) {
            const QAChDataSet &point = points[g];
            ImportedSweep &sweep = result.sweeps[g];
            if (!(point.frequency > 0.0)) {
                problem(ProblemKind::NotPositive, g);
                continue;
            }
            if (!sweep.points.isEmpty()) {
                const double previous = sweep.points.last().frequency;
                if (point.frequency == previous)
                    problem(ProblemKind::Duplicated, g);
                else if (point.frequency < previous)
                    problem(ProblemKind::NotRising, g);
            }
            if (point.frequency < lowestFrequency || point.frequency > highestFrequency)
                problem(ProblemKind::OutsideRange, g);
            sweep.points.append(point);
        }
    }
    return result;
}

namespace {

// One terminal name in any of the notations the program reads.
bool isTerminal(const QString &token)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[ABCNabcn]|[АВСавс]|[ABC]m|Nm|[АВС]м|0|0м|[123][UVWN]|[HXY][0-3]|[XYZxyz])$"));
    return pattern.match(token).hasMatch();
}

QString firstDate(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral("(\\d{4})[-_.](\\d{2})[-_.](\\d{2})"));
    static const QRegularExpression russian(QStringLiteral("(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})"));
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
    if (type.isEmpty() || phase.isEmpty())
        return false;
    const bool low = winding == QLatin1String("LV") || winding == QLatin1String("НН");
    const bool middle = winding == QLatin1String("MV") || winding == QLatin1String("СН");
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
    static const QRegularExpression separators(QStringLiteral("[^\\w]+|_"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    const QString base = fileName.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    // The group's own column names speak for the sweep, then the file name, then the header.
    const QStringList sources = {label, base, headerLines.join(QLatin1Char(' '))};
    for (const QString &source : sources) {
        const QStringList tokens = source.split(separators, Qt::SkipEmptyParts);
        if (identity.input.isEmpty()) {
            for (int i = 0; i + 1 < tokens.size(); ++i) {
                if (isTerminal(tokens[i]) && isTerminal(tokens[i + 1]) &&
                    tokens[i] != tokens[i + 1]) {
                    identity.input = tokens[i];
                    identity.output = tokens[i + 1];
                    break;
                }
            }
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
    o.insert(QStringLiteral("separator"), int(mapping.separator));
    o.insert(QStringLiteral("decimalComma"), mapping.decimalComma);
    o.insert(QStringLiteral("headerLines"), mapping.headerLines);
    o.insert(QStringLiteral("frequencyUnit"), int(mapping.frequencyUnit));
    o.insert(QStringLiteral("amplitudeUnit"), int(mapping.amplitudeUnit));
    o.insert(QStringLiteral("phaseUnit"), int(mapping.phaseUnit));
    QJsonArray groups;
    for (const ColumnGroup &g : mapping.groups)
        groups.append(QJsonArray{g.frequency, g.amplitude, g.phase});
    o.insert(QStringLiteral("groups"), groups);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool profileFromJson(const QByteArray &json, Mapping &mapping)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return false;
    const QJsonObject o = document.object();
    const auto within = [&](const char *key, int highest) {
        const int value = o.value(QLatin1String(key)).toInt(-1);
        return value >= 0 && value <= highest ? value : -1;
    };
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
        const int f = columns.at(0).toInt(-1), a = columns.at(1).toInt(-1),
                  p = columns.at(2).toInt(-2);
        if (columns.size() != 3 || f < 0 || a < 0 || p < -1 || f > 999 || a > 999 || p > 999)
            return false;
        read.groups.append({f, a, p});
    }
    mapping = read;
    return true;
}

} // namespace CsvImportTable
