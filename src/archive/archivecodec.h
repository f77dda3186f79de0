#pragma once

#include "measurement/measurementsettingsset.h"
#include "measurement/qachdataset.h"

#include <QByteArray>
#include <QList>
#include <optional>

struct ObjectRecord;

// The compact binary forms of a measurement's points and ranges in the archive: a format byte,
// then little-endian IEEE doubles (and the 16-bit point count of a range), so that a value
// comes back exactly as it was recorded.
namespace ArchiveCodec {

QByteArray encodePoints(const QList<QAChDataSet> &points);
std::optional<QList<QAChDataSet>> decodePoints(const QByteArray &bytes);

QByteArray encodeRanges(const QList<MeasurementSettingsSet> &ranges);
std::optional<QList<MeasurementSettingsSet>> decodeRanges(const QByteArray &bytes);

// One unit is one maker's serial number; an object without a serial number is known by its
// identifier alone. The maker and the serial number count in their normal forms, so that
// spellings of one plate make one unit. Empty when the object has neither. A key longer than
// keyLimit characters is replaced by a digest of it, so that an index can hold every key.
QString unitKey(const ObjectRecord &record);
constexpr int keyLimit = 200;

// The maker as units compare it: Latin letters that look like Cyrillic ones read as those, case,
// quotes, blanks and punctuation aside, and the legal forms ("ООО", "АО", "LLC", ...) dropped.
QString makerForm(const QString &maker);
// The serial number as units compare it: look-alike letters and case as for the maker, blanks and
// dashes aside.
QString serialForm(const QString &serial);
// The key of the serial number alone, for finding units of another maker's spelling; empty
// without a serial number.
QString serialKey(const ObjectRecord &record);

// At most this many characters of a search part are looked for: a longer one could not be
// contained in a field the editors let through, and SQLite refuses very long patterns.
constexpr int searchLimit = 200;

// The lower-case form that searches compare against, so that Cyrillic matches regardless of case
// on both databases.
QString searchForm(const QString &text);

} // namespace ArchiveCodec
