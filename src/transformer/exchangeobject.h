#pragma once

#include "exchangefile.h"
#include "measurementfile.h"

class QMeasurement;
class QTransformer;

// Between an object and its exchange file: what the object holds, sweep by sweep, and back.
namespace ExchangeObject {

ExchangeFile::Sweep sweepOf(const QMeasurement &measure);
ExchangeFile::Test testOf(const QTransformer &object);

// Fills an empty measurement (one made for a file reader) with the sweep.
void applySweep(QMeasurement &measure, const ExchangeFile::Sweep &sweep);

// Takes the test's record and appends its sweeps as new measurements, in file order.
void fill(QTransformer &object, const ExchangeFile::Test &test);

// A sweep as the object and measurement files hold it, in their text forms.
MeasurementBlock blockOf(const ExchangeFile::Sweep &sweep);

// An exchange file's record and sweeps as the object file gives them, for readers that work on
// blocks (the archive); false with the reason when the bytes are not a readable exchange file.
bool readBlocks(const QByteArray &bytes, ObjectRecord &record, QList<MeasurementBlock> &blocks,
                QString *reason);

} // namespace ExchangeObject
