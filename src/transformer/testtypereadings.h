#pragma once

#include "analysis/testtype.h"

#include <QHash>

class QMeasurement;
class QObject;

// The test types of an object's measurements, each kept with the terminals it was read from, so
// that a change to one measurement reads that one again and not every measurement of the object.
// Whether the object reads as an autotransformer follows from counts kept over all of them.
class TestTypeReadings
{
public:
    // Reads the measurement's terminals again when they differ from those last read; true when
    // they did, or when the measurement was not read before.
    bool update(const QMeasurement &measure);
    // Drops a measurement that has left the object.
    void forget(const QObject *measure);
    bool autotransformer() const { return separateNeutrals == 0 && commonWindings > 0; }
    // The type of a measurement as last read, under the object's present reading.
    TestType typeOf(const QMeasurement &measure) const;

private:
    struct Reading
    {
        TerminalSet terminals;
        AutotransformerEvidence evidence;
        TestType separateWindings = TestType::Other;
        TestType asAutotransformer = TestType::Other;
    };
    void count(const Reading &reading, int sign);

    QHash<const QObject *, Reading> readings;
    int separateNeutrals = 0;
    int commonWindings = 0;
};
