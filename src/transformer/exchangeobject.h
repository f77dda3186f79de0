#pragma once

#include "exchangefile.h"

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

} // namespace ExchangeObject
