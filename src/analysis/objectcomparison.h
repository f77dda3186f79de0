#pragma once

#include "analysis/curvecomparison.h"
#include "analysis/resonances.h"
#include "analysis/testtype.h"
#include "analysis/vectorgroup.h"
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
// tap in a baseline object measured earlier, or, with no baseline, the same connection on another
// phase in the object itself. Connections compare in the terminal model, whatever marking each
// was typed in: A → N is A → 0 is 1U → 1N.
namespace ObjectComparison {

struct Pair
{
    int reference = -1; // index into the baseline's list, or the object's own list
    int test = -1;      // index into the object's list
    bool referenceInBaseline = false;
    // The open-circuit sweep was made the other way round (N → A against A → N).
    bool reversed = false;
    // Phases that are not expected to agree (the middle limb of a three-limb core against an
    // outer one): shown for information, not judged as a fault.
    bool informational = false;
};

// How the phases of a unit compare with each other when there is no baseline.
enum class PhaseRule {
    // Each phase with the next (A with B, B with C, C with A), all judged: a five-limb or shell
    // core, where the three magnetic paths are alike.
    EachWithNext,
    // A three-limb core: the outer phases A and C judged against each other; the middle phase B,
    // whose magnetic path is shorter and shapes the low frequencies differently, against both
    // for information.
    ThreeLimb
};
// The rule for a unit from the description of its core ("пятистержневой", "броневой", "shell",
// "five-limb" compare each with the next; anything else, a three-limb core, the common case).
PhaseRule phaseRuleOf(const QString &coreDescription);

enum class Match { None, Same, Reversed };

// Whether two sweeps were made with the same connection and at the same tap. Terminals compare in
// the model (linked and grounded as sets: "a b c" is "c,b,a"), joined as the unit's vector group
// joins them where it is known (A → X is A → N on a star); a sweep whose fields do not all name
// terminals compares field by field as trimmed text. An open-circuit sweep from the far end to the
// line terminal is the same winding, Reversed.
Match matchSweep(const SweepRecord &a, const SweepRecord &b,
                 const std::optional<VectorGroup> &group = std::nullopt);
bool sameSweep(const SweepRecord &a, const SweepRecord &b,
               const std::optional<VectorGroup> &group = std::nullopt);

// The same connection turned on by one phase (A to B, B to C, C to A on every winding); a sweep
// whose fields name no terminals has none.
std::optional<SweepRecord> nextPhase(const SweepRecord &sweep);

// Every measured sweep of the object with the baseline's latest measured sweep of the same
// connection and tap, or failing that of the reversed one; sweeps without one are left out.
QList<Pair> pairWithBaseline(const QList<SweepRecord> &object, const QList<SweepRecord> &baseline,
                             const std::optional<VectorGroup> &group = std::nullopt);

// The object's phases by the rule, each pair with the latest measured sweeps, in the object's
// order: EachWithNext gives every sweep and its next phase; ThreeLimb gives A with C (judged) and
// A with B and C with B (for information).
QList<Pair> pairPhases(const QList<SweepRecord> &object, PhaseRule rule = PhaseRule::EachWithNext,
                       const std::optional<VectorGroup> &group = std::nullopt);

struct Row
{
    Pair pair;
    QString referenceName;
    QString testName;
    TestType type = TestType::Other;
    TerminalSet terminals;      // the test sweep's
    QString tap;                // its OLTC position
    bool reversed = false;      // as in the pair
    bool informational = false; // as in the pair
    std::array<std::optional<double>, CurveComparison::factorBandCount> factors;
    CurveComparison::Verdict verdict = CurveComparison::Verdict::NotAvailable;
    std::optional<double> largestDifference; // dB, over the common range
    std::optional<Resonances::Shift> strongestShift;
};

// The rows of a comparison with a baseline object.
QList<Row> compareWithBaseline(const QList<SweepRecord> &object, const QList<SweepRecord> &baseline,
                               const std::optional<VectorGroup> &group = std::nullopt);
// The rows of a comparison of the object's phases with each other.
QList<Row> comparePhases(const QList<SweepRecord> &object, PhaseRule rule = PhaseRule::EachWithNext,
                         const std::optional<VectorGroup> &group = std::nullopt);

// The figures of one pair.
Row compare(const Pair &pair, const SweepRecord &reference, const SweepRecord &test);

} // namespace ObjectComparison
