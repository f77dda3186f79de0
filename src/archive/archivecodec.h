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
// identifier alone. Case and runs of blanks do not make another unit. Empty when the object has
// neither.
QString unitKey(const ObjectRecord &record);

// The lower-case form that searches compare against, so that Cyrillic matches regardless of case
// on both databases.
QString searchForm(const QString &text);

} // namespace ArchiveCodec
