/*
 * Keeps each measurement's test type under both readings of the object, as separate windings and
 * as an autotransformer. Two running totals of evidence follow the readings as update and forget
 * add or drop them. typeOf picks a stored type by the present totals, so a changed verdict needs
 * no rereading.
 */
#include "testtypereadings.h"

#include "measurement/qmeasurement.h"
#include "transformer/objectsweeps.h"

namespace {

bool sameTerminals(const TerminalSet &a, const TerminalSet &b)
{
    return a.input == b.input && a.output == b.output && a.linked == b.linked &&
           a.grounded == b.grounded;
}

TestType typeOf(const TerminalSet &set, bool autotransformer)
{
    return testTypeOf(set.input, set.output, set.linked, set.grounded, autotransformer);
}

} // namespace

bool TestTypeReadings::update(const QMeasurement &measure)
{
    TerminalSet terminals = ObjectSweeps::terminalsOf(measure);
    const auto found = readings.find(&measure);
    if (found != readings.end()) {
        if (sameTerminals(found->terminals, terminals))
            return false;
        // Takes the old evidence out of the totals before insert replaces the reading, or it would
        // stay counted.
        count(*found, -1);
    }
    Reading reading;
    reading.evidence = autotransformerEvidence(terminals);
    reading.separateWindings = ::typeOf(terminals, false);
    reading.asAutotransformer = ::typeOf(terminals, true);
    reading.terminals = std::move(terminals);
    count(reading, 1);
    readings.insert(&measure, reading);
    return true;
}

void TestTypeReadings::forget(const QObject *measure)
{
    // The pointer serves only as a key and is not dereferenced.
    const auto found = readings.find(measure);
    if (found == readings.end())
        return;
    count(*found, -1);
    readings.erase(found);
}

TestType TestTypeReadings::typeOf(const QMeasurement &measure) const
{
    const auto found = readings.find(&measure);
    // Typed on the spot, neither stored nor counted.
    if (found == readings.end())
        return ::typeOf(ObjectSweeps::terminalsOf(measure), autotransformer());
    return autotransformer() ? found->asAutotransformer : found->separateWindings;
}

void TestTypeReadings::count(const Reading &reading, int sign)
{
    separateNeutrals += reading.evidence.separateNeutral ? sign : 0;
    commonWindings += reading.evidence.commonWinding ? sign : 0;
}
