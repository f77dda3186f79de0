/*
 * Turns measurement points and ranges into byte blocks and back, and reduces the text on a
 * transformer's plate to keys under which the tests of one unit meet. Encoder and decoder share
 * the layout constants, and a decoder gives nullopt for bytes that do not fit them. A key is built
 * in stages: the text is normalised, a prefix tells the kind of key, and bounded caps its length.
 * Stored keys follow these rules, so changing a stage means recomputing them.
 */
#include "archivecodec.h"

#include "transformer/objectrecord.h"

#include <QCryptographicHash>
#include <QStringList>
#include <QtEndian>
#include <cstring>

namespace {

// Written as the first byte of a block and checked on reading. A changed layout needs a new
// number, as blocks already in the archive keep the old one.
constexpr char pointsFormat = 1;
constexpr char rangesFormat = 1;
constexpr int pointSize = 3 * 8;
constexpr int rangeSize = 2 + 3 * 8;

void appendDouble(QByteArray &bytes, double value)
{
    quint64 raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    char buffer[8];
    qToLittleEndian(raw, buffer);
    bytes.append(buffer, 8);
}

double readDouble(const char *data)
{
    // The caller has to leave 8 readable bytes at data. They need not be aligned: the format byte
    // and a range's 16-bit count shift the doubles.
    const quint64 raw = qFromLittleEndian<quint64>(data);
    double value = 0.0;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

// Latin capitals and small letters drawn like Cyrillic ones, as a keyboard switched the wrong way
// types them.
const std::pair<char16_t, char16_t> lookAlikes[] = {
    {u'A', u'А'}, {u'B', u'В'}, {u'C', u'С'}, {u'E', u'Е'}, {u'H', u'Н'},
    {u'K', u'К'}, {u'M', u'М'}, {u'O', u'О'}, {u'P', u'Р'}, {u'T', u'Т'},
    {u'X', u'Х'}, {u'Y', u'У'}, {u'a', u'а'}, {u'c', u'с'}, {u'e', u'е'},
    {u'o', u'о'}, {u'p', u'р'}, {u'x', u'х'}, {u'y', u'у'}, {u'k', u'к'}};

// Lower case with look-alikes read as Cyrillic, "ё" as "е", and every run of characters that are
// neither letters nor digits (blanks, quotes, punctuation) as one blank.
QString lookAlikesFolded(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    // A gap is only remembered, and written before the next kept character, so none is left at
    // either end: " «Завод»  5 " gives "завод 5".
    bool gap = false;
    for (QChar c : text) {
        for (const auto &[latin, cyrillic] : lookAlikes) {
            if (c.unicode() == latin) {
                c = QChar(cyrillic);
                break;
            }
        }
        c = c.toLower();
        if (c == QChar(u'ё'))
            c = QChar(u'е');
        if (c.isLetterOrNumber() || c == QLatin1Char('-')) {
            if (gap && !folded.isEmpty())
                folded += QLatin1Char(' ');
            gap = false;
            folded += c;
        } else {
            gap = true;
        }
    }
    return folded;
}

// Legal forms of a company, Russian and foreign, in their folded spelling.
bool isLegalForm(const QString &word)
{
    // The list passes through the same folding as the words it is compared with: Latin "co" is
    // held in Cyrillic letters, as lookAlikesFolded returns it.
    static const QStringList forms = [] {
        QStringList list;
        for (const char *form :
             {"ооо", "оао", "зао",  "пао", "ао",  "нао", "ип",   "фгуп", "гуп",  "муп",
              "нпо", "нпп", "llc",  "ltd", "inc", "jsc", "ojsc", "cjsc", "pjsc", "gmbh",
              "ag",  "co",  "corp", "plc", "sa",  "spa", "ooo",  "oao",  "zao",  "pao"})
            list << lookAlikesFolded(QString::fromUtf8(form));
        return list;
    }();
    return forms.contains(word);
}

QString bounded(const QString &key)
{
    if (key.size() <= ArchiveCodec::keyLimit)
        return key;
    // Always 66 characters: "d:" and 64 hex digits. The prefix keeps a digest apart from the "s:"
    // and "n:" keys that pass unchanged.
    return QStringLiteral("d:") +
           QString::fromLatin1(
               QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

namespace ArchiveCodec {

QByteArray encodePoints(const QList<QAChDataSet> &points)
{
    QByteArray bytes;
    bytes.reserve(1 + points.size() * pointSize);
    bytes.append(pointsFormat);
    for (const QAChDataSet &point : points) {
        appendDouble(bytes, point.frequency);
        appendDouble(bytes, point.amplitude);
        appendDouble(bytes, point.phase);
    }
    return bytes;
}

std::optional<QList<QAChDataSet>> decodePoints(const QByteArray &bytes)
{
    // The length must be the format byte plus whole points: 49 bytes hold two, 50 are refused. The
    // format byte alone is a valid empty list, not nullopt. The loop below relies on this check to
    // stay inside the bytes.
    if (bytes.isEmpty() || bytes.at(0) != pointsFormat || (bytes.size() - 1) % pointSize != 0)
        return std::nullopt;
    QList<QAChDataSet> points;
    points.reserve((bytes.size() - 1) / pointSize);
    for (const char *p = bytes.constData() + 1; p < bytes.constData() + bytes.size();
         p += pointSize)
        points.append({readDouble(p), readDouble(p + 8), readDouble(p + 16)});
    return points;
}

QByteArray encodeRanges(const QList<MeasurementSettingsSet> &ranges)
{
    QByteArray bytes;
    bytes.reserve(1 + ranges.size() * rangeSize);
    bytes.append(rangesFormat);
    for (const MeasurementSettingsSet &range : ranges) {
        char count[2];
        qToLittleEndian(range.countPointsPerDecade, count);
        bytes.append(count, 2);
        appendDouble(bytes, range.startFrequency);
        appendDouble(bytes, range.stopFrequency);
        appendDouble(bytes, range.measurementTime);
    }
    return bytes;
}

std::optional<QList<MeasurementSettingsSet>> decodeRanges(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.at(0) != rangesFormat || (bytes.size() - 1) % rangeSize != 0)
        return std::nullopt;
    QList<MeasurementSettingsSet> ranges;
    for (const char *p = bytes.constData() + 1; p < bytes.constData() + bytes.size();
         p += rangeSize) {
        MeasurementSettingsSet range;
        range.countPointsPerDecade = qFromLittleEndian<quint16>(p);
        range.startFrequency = readDouble(p + 2);
        range.stopFrequency = readDouble(p + 10);
        range.measurementTime = readDouble(p + 18);
        ranges.append(range);
    }
    return ranges;
}

QString searchForm(const QString &text)
{
    return text.simplified().toLower();
}

QString makerForm(const QString &maker)
{
    const QStringList words = lookAlikesFolded(maker).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString form;
    for (const QString &word : words) {
        // Words are tested before their hyphens go, then joined without blanks: "ООО
        // «Электро-завод»" and "Электро завод" both give "электрозавод".
        if (!isLegalForm(word))
            form += QString(word).remove(QLatin1Char('-'));
    }
    return form;
}

QString serialForm(const QString &serial)
{
    // "№ 12-345 A" gives "12345а", the last letter being Cyrillic.
    QString form;
    for (const QChar c : lookAlikesFolded(serial)) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QChar(0x2010) &&
            c != QChar(0x2013) && c != QChar(0x2014))
            form += c;
    }
    return form;
}

QString serialKey(const ObjectRecord &record)
{
    const QString serial = serialForm(record.transformerSerialNumber);
    return serial.isEmpty() ? QString() : bounded(QStringLiteral("s:") + serial);
}

QString unitKey(const ObjectRecord &record)
{
    const QString serial = serialForm(record.transformerSerialNumber);
    // The separator is neither letter nor digit, so neither form can contain it: maker "аб" with
    // serial "1" and maker "а" with serial "б1" stay two units. Without a maker its part is empty
    // and the serial number still makes a key.
    if (!serial.isEmpty())
        return bounded(QStringLiteral("s:") + makerForm(record.manufacturingPlantName) +
                       QChar(0x1f) + serial);
    const QString identifier = searchForm(record.objectName);
    return identifier.isEmpty() ? QString() : bounded(QStringLiteral("n:") + identifier);
}

} // namespace ArchiveCodec
