/*
 * Flattens each measurement into a terminal set, which is either classified together with the
 * other sets or joined by name, taps and points in a sweep record.
 */
#include "objectsweeps.h"

#include "measurement/qmeasurement.h"
#include "transformer/qtransformer.h"

namespace ObjectSweeps {

TerminalSet terminalsOf(const QMeasurement &measure)
{
    return {measure.getInputTerminalName(), measure.getOutputTerminalName(),
            measure.getLinkedTerminalNames(), measure.getGroundedTerminalNames()};
}

SweepRecord connectionOf(const QMeasurement &measure)
{
    // The points stay empty here; records() fills them in afterwards.
    return {measure.getMeasureName(),
            terminalsOf(measure),
            measure.getPositionOLTC(),
            measure.getPositionDETC(),
            {}};
}

QList<TestType> testTypes(const QList<QMeasurement *> &measurements)
{
    QList<TerminalSet> sets;
    sets.reserve(measurements.size());
    for (const QMeasurement *measure : measurements)
        sets.append(terminalsOf(*measure));
    // The sets go in together because one measurement's terminals can change the type of another.
    return testTypesOf(sets);
}

QList<SweepRecord> records(const QTransformer &object)
{
    QList<SweepRecord> list;
    for (int i = 0; i < object.count(); ++i) {
        // Null only for an invalid index, which the loop bound excludes.
        const QMeasurement *measure = object.getMeasure(i);
        SweepRecord record = connectionOf(*measure);
        record.points = measure->getAChData();
        list.append(record);
    }
    return list;
}

} // namespace ObjectSweeps
