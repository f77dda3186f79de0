#pragma once

#include "analysis/curvecomparison.h"
#include "analysis/resonances.h"
#include "analysis/testtype.h"
#include "measurement/qachdataset.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// What a whole-object comparison needs of one measurement, without the measurement class.
struct SweepRecord
{
    QString name;
    TerminalSet terminals;
    QString positionOLTC;
    QString positionDETC;
    QList<QAChDataSet> points;
};

// Compares every measured sweep of an object with its counterpart: the same connection at the same
// tap in a baseline object measured earlier, or, with no baseline, the same connection on the next
// phase (A with B, B with C, C with A) in the object itself.
namespace ObjectComparison {

struct Pair
{
    int reference = -1; // index into the baseline's list, or the object's own list
    int test = -1;      // index into the object's list
    bool referenceInBaseline = false;
};

// Whether two sweeps were made with the same connection and at the same tap. Terminal fields
// compare as terminals (linked and grounded as sets: "a b c" is "c,b,a"); a field that names no
// terminals compares as its trimmed text.
bool sameSweep(const SweepRecord &a, const SweepRecord &b);

// The same connection turned on by one phase (A to B, B to C, C to A on every winding); a sweep
// whose fields name no terminals has none.
std::optional<SweepRecord> nextPhase(const SweepRecord &sweep);

// Every measured sweep of the object with the baseline's latest measured sweep of the same
// connection and tap; sweeps without one are left out.
QList<Pair> pairWithBaseline(const QList<SweepRecord> &object, const QList<SweepRecord> &baseline);

// Every measured sweep with the latest measured sweep of its next phase, in the object's order.
QList<Pair> pairPhases(const QList<SweepRecord> &object);

struct Row
{
    Pair pair;
    QString referenceName;
    QString testName;
    TestType type = TestType::Other;
    TerminalSet terminals; // the test sweep's
    QString tap;           // its OLTC position
    std::array<std::optional<double>, CurveComparison::factorBandCount> factors;
    CurveComparison::Verdict verdict = CurveComparison::Verdict::NotAvailable;
    std::optional<double> largestDifference; // dB, over the common range
    std::optional<Resonances::Shift> strongestShift;
};

// The rows of a comparison with a baseline object.
QList<Row> compareWithBaseline(const QList<SweepRecord> &object,
                               const QList<SweepRecord> &baseline);
// The rows of a comparison of the object's phases with each other.
QList<Row> comparePhases(const QList<SweepRecord> &object);

// The figures of one pair.
Row compare(const Pair &pair, const SweepRecord &reference, const SweepRecord &test);

} // namespace ObjectComparison
