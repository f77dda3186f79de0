/*
 * Packs points and ranges into byte strings for the archive's binary columns, and derives the
 * texts by which objects are grouped into units and searched. Both encoders write one format byte
 * followed by entries of fixed size, and the decoders check that byte and the total length before
 * they read an entry. An encoder and its decoder have to agree on field order and width, because
 * the bytes carry no field names. The unit key is built from search forms, so it ignores case and
 * surplus blanks just as a search does.
 */
#include "archivecodec.h"

#include "transformer/objectrecord.h"

#include <QtEndian>
#include <cstring>

namespace {

constexpr char pointsFormat = 1;
constexpr char rangesFormat = 1;
// A list of n points takes 1 + 24n bytes, so two points take 49.
constexpr int pointSize = 3 * 8;
// The 16-bit count comes first, which puts the three doubles at offsets 2, 10 and 18 of each
// 26-byte entry.
constexpr int rangeSize = 2 + 3 * 8;

void appendDouble(QByteArray &bytes, double value)
{
    quint64 raw = 0;
    // Copies the bit pattern; a numeric conversion to quint64 would lose the fraction.
    std::memcpy(&raw, &value, sizeof raw);
    char buffer[8];
    qToLittleEndian(raw, buffer);
    bytes.append(buffer, 8);
}

double readDouble(const char *data)
{
    const quint64 raw = qFromLittleEndian<quint64>(data);
    double value = 0.0;
    std::memcpy(&value, &raw, sizeof value);
    return value;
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
    // An empty list is one format byte and decodes to an empty list, whereas an empty array is
    // refused. The length check also keeps the loop below from reading past the end: 49 bytes pass
    // as two points, 50 do not.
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
        // qToLittleEndian writes as many bytes as its argument's type has, so the field has to
        // stay 16 bits wide to fit this buffer and the decoder.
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

QString unitKey(const ObjectRecord &record)
{
    // Plant "North  Works" with serial " A12 " gives "s:north works", the 0x1f character and
    // "a12". The separator keeps plant "ab" with serial "c" apart from plant "a" with serial "bc",
    // and the prefixes keep a serial number from meeting an equal object name.
    const QString serial = searchForm(record.transformerSerialNumber);
    if (!serial.isEmpty())
        return QStringLiteral("s:") + searchForm(record.manufacturingPlantName) + QChar(0x1f) +
               serial;
    const QString identifier = searchForm(record.objectName);
    return identifier.isEmpty() ? QString() : QStringLiteral("n:") + identifier;
}

} // namespace ArchiveCodec
