#pragma once

#include "analysis/objectcomparison.h"
#include "analysis/testtype.h"

#include <QList>

class QMeasurement;
class QTransformer;

// The measurements of an object as the widget-free analysis sees them.
namespace ObjectSweeps {

TerminalSet terminalsOf(const QMeasurement &measure);
// The measurement's name, terminals and taps, without its points.
SweepRecord connectionOf(const QMeasurement &measure);
QList<TestType> testTypes(const QList<QMeasurement *> &measurements);
QList<SweepRecord> records(const QTransformer &object);

} // namespace ObjectSweeps
