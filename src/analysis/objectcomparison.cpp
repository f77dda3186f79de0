/*
 * Finds the counterpart of each measured sweep and turns each pair into a row of figures.
 * matchSweep decides whether two sweeps agree, by tap first and then by terminals read into the
 * model; latestMatch applies it from the end of a list backwards. pairWithBaseline and pairPhases
 * return pairs of list indices, which rowsOf resolves and hands to compare. The indices hold only
 * for the lists they were made from, so those lists must not be reordered or shortened in between.
 * No state is kept between calls.
 */
#include "objectcomparison.h"

#include "analysis/bandcomparison.h"

#include <algorithm>
#include <cmath>

namespace ObjectComparison {

namespace {

// Inclusion is tested both ways, so order and repeats do not count: "a b b" equals "b a", while "a
// b" and "a b c" fail in the second direction.
bool sameSet(const QList<ObjectTerminal> &a, const QList<ObjectTerminal> &b)
{
    const auto within = [](const QList<ObjectTerminal> &x, const QList<ObjectTerminal> &y) {
        return std::all_of(x.begin(), x.end(),
                           [&](const ObjectTerminal &t) { return y.contains(t); });
    };
    return within(a, b) && within(b, a);
}

// Without a vector group the terminals stay as read, so two names for one joined point then
// compare as different. Empty when the fields cannot be read as terminals.
std::optional<SweepTerminals> modelOf(const SweepRecord &sweep,
                                      const std::optional<VectorGroup> &group)
{
    const auto read = readSweep(sweep.terminals);
    if (!read || !group)
        return read;
    return group->joined(*read);
}

bool sameText(const TerminalSet &a, const TerminalSet &b)
{
    return a.input.trimmed() == b.input.trimmed() && a.output.trimmed() == b.output.trimmed() &&
           a.linked.trimmed() == b.linked.trimmed() && a.grounded.trimmed() == b.grounded.trimmed();
}

// Positions compare as text, not as numbers: "1" and "01" are different taps, and two empty
// positions agree.
bool sameTaps(const SweepRecord &a, const SweepRecord &b)
{
    return a.positionOLTC.trimmed() == b.positionOLTC.trimmed() &&
           a.positionDETC.trimmed() == b.positionDETC.trimmed();
}

// The phase a sweep is on: its input's, or its output's where the input is a neutral.
std::optional<char> phaseOf(const SweepRecord &sweep)
{
    const auto read = readSweep(sweep.terminals);
    if (!read)
        return std::nullopt;
    // The input is looked at first, so a sweep between two phases such as A → B counts as phase A.
    for (const ObjectTerminal &t : {read->input, read->output})
        if (!t.isNeutral())
            return t.phase;
    return std::nullopt;
}

// Expects an upper-case A, B or C and steps of zero or more; the remainder wraps the end round, so
// C turned by 1 gives 'A' + (2 + 1) % 3, which is A.
char turned(char phase, int steps)
{
    return char('A' + (phase - 'A' + steps) % 3);
}

// A neutral belongs to no phase and keeps its name. The result is text again because a TerminalSet
// holds text, which modelOf reads back when the turned sweep is matched.
QString turned(const QList<ObjectTerminal> &terminals, int steps)
{
    QStringList names;
    for (ObjectTerminal t : terminals) {
        if (!t.isNeutral())
            t.phase = turned(t.phase, steps);
        names << t.name();
    }
    return names.join(QLatin1Char(' '));
}

// The same connection turned on by steps phases; none for a sweep that names no terminals.
std::optional<SweepRecord> onPhase(const SweepRecord &sweep, int steps)
{
    const auto read = readSweep(sweep.terminals);
    if (!read)
        return std::nullopt;
    SweepRecord next = sweep;
    next.terminals = {turned({read->input}, steps), turned({read->output}, steps),
                      turned(read->linked, steps), turned(read->grounded, steps)};
    // The copy describes a connection to look for, not a measurement, so it must not carry the
    // curve of the sweep it came from. The tap positions stay, since matchSweep compares them.
    next.points.clear();
    return next;
}

bool isMeasured(const SweepRecord &sweep)
{
    return !sweep.points.isEmpty();
}

// The latest (last listed) measured sweep that is the same, or failing that the latest reversed.
std::optional<Pair> latestMatch(const QList<SweepRecord> &list, const SweepRecord &wanted,
                                const std::optional<VectorGroup> &group)
{
    // A reversed match is only remembered while the search goes on, because an older sweep of the
    // same direction is preferred to a newer reversed one.
    std::optional<Pair> reversed;
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        if (!isMeasured(list[i]))
            continue;
        const Match match = matchSweep(list[i], wanted, group);
        // Only the index into the searched list is known here; the caller supplies the other side
        // of the pair.
        if (match == Match::Same)
            return Pair{i, -1, false, false, false};
        if (match == Match::Reversed && !reversed)
            reversed = Pair{i, -1, false, true, false};
    }
    return reversed;
}

QList<TerminalSet> terminalSets(const QList<SweepRecord> &list)
{
    QList<TerminalSet> sets;
    for (const SweepRecord &sweep : list)
        sets.append(sweep.terminals);
    return sets;
}

QList<Row> rowsOf(const QList<Pair> &pairs, const QList<SweepRecord> &object,
                  const QList<SweepRecord> &references)
{
    // The types come from the object's whole list in one call, not from each pair's terminals, and
    // types[i] belongs to object[i], which is why pair.test indexes both.
    const QList<TestType> types = testTypesOf(terminalSets(object));
    QList<Row> rows;
    for (const Pair &pair : pairs) {
        Row row = compare(pair, references[pair.reference], object[pair.test]);
        row.type = types[pair.test];
        rows.append(row);
    }
    return rows;
}

} // namespace

PhaseRule phaseRuleOf(const QString &coreDescription)
{
    // The words must be in lower case, as the text is lowered before the search. A word may stand
    // anywhere in the description, so stems cover differing endings; an empty description falls
    // through to the three-limb rule.
    static const char *const alike[] = {"пятистерж", "5-стерж", "броне", "five", "5-limb", "shell"};
    const QString text = coreDescription.toLower();
    for (const char *word : alike)
        if (text.contains(QString::fromUtf8(word)))
            return PhaseRule::EachWithNext;
    return PhaseRule::ThreeLimb;
}

Match matchSweep(const SweepRecord &a, const SweepRecord &b,
                 const std::optional<VectorGroup> &group)
{
    // Taps are checked before either way of comparing terminals, so even sweeps compared as plain
    // text need equal taps.
    if (!sameTaps(a, b))
        return Match::None;
    const auto ma = modelOf(a, group);
    const auto mb = modelOf(b, group);
    // One unreadable side is enough to bring both down to the typed text, where "a b" and "b a"
    // differ.
    if (!ma || !mb)
        return sameText(a.terminals, b.terminals) ? Match::Same : Match::None;
    if (!sameSet(ma->linked, mb->linked) || !sameSet(ma->grounded, mb->grounded))
        return Match::None;
    if (ma->input == mb->input && ma->output == mb->output)
        return Match::Same;
    // Swapped ends count only with nothing linked or grounded and a type of end-to-end open; in
    // other swapped sweeps the two ends are not taken as interchangeable, and they do not match.
    const bool open = ma->linked.isEmpty() && ma->grounded.isEmpty();
    if (open && ma->input == mb->output && ma->output == mb->input &&
        testTypeOf(a.terminals.input, a.terminals.output, a.terminals.linked,
                   a.terminals.grounded) == TestType::EndToEndOpen)
        return Match::Reversed;
    return Match::None;
}

bool sameSweep(const SweepRecord &a, const SweepRecord &b, const std::optional<VectorGroup> &group)
{
    return matchSweep(a, b, group) == Match::Same;
}

std::optional<SweepRecord> nextPhase(const SweepRecord &sweep)
{
    return onPhase(sweep, 1);
}

QList<Pair> pairWithBaseline(const QList<SweepRecord> &object, const QList<SweepRecord> &baseline,
                             const std::optional<VectorGroup> &group)
{
    QList<Pair> pairs;
    for (int i = 0; i < object.size(); ++i) {
        if (!isMeasured(object[i]))
            continue;
        // latestMatch searched the baseline, so its reference index already points there; the test
        // index and the flag complete the pair.
        if (auto match = latestMatch(baseline, object[i], group)) {
            match->test = i;
            match->referenceInBaseline = true;
            pairs.append(*match);
        }
    }
    return pairs;
}

QList<Pair> pairPhases(const QList<SweepRecord> &object, PhaseRule rule,
                       const std::optional<VectorGroup> &group)
{
    QList<Pair> pairs;
    // The sweep at i against its turn by steps phases: as the reference, or as the test.
    const auto pairWith = [&](int i, int steps, bool asReference, bool informational) {
        const auto other = onPhase(object[i], steps);
        // A connection the turn leaves unchanged, such as one between two neutrals, would
        // otherwise be paired with itself or a repeat of itself.
        if (!other || sameSweep(*other, object[i], group))
            return;
        const auto match = latestMatch(object, *other, group);
        if (!match)
            return;
        // Both indices point into the object's own list. The sweep found takes the side that i
        // leaves free, and whether it is reversed holds for either arrangement.
        Pair pair = asReference ? Pair{i, match->reference, false, match->reversed, false}
                                : Pair{match->reference, i, false, match->reversed, false};
        pair.informational = informational;
        pairs.append(pair);
    };
    for (int i = 0; i < object.size(); ++i) {
        if (!isMeasured(object[i]))
            continue;
        // With A, B and C measured once each, a turn by 1 gives A with B, B with C and C with A. A
        // repeated sweep gives a pair of its own, against the latest sweep of the next phase.
        if (rule == PhaseRule::EachWithNext) {
            pairWith(i, 1, true, false);
            continue;
        }
        const auto phase = phaseOf(object[i]);
        // C starts no pair, because its pairs are made from A and from B; starting one here would
        // list A with C twice. B is the test in both of its pairs, so the outer phases serve as
        // references: 2 steps from B lead to A, 1 step to C.
        if (phase == 'A') {
            pairWith(i, 2, true, false); // A against C
        } else if (phase == 'B') {
            pairWith(i, 2, false, true); // A against B
            pairWith(i, 1, false, true); // C against B
        }
    }
    return pairs;
}

Row compare(const Pair &pair, const SweepRecord &reference, const SweepRecord &test)
{
    Row row;
    row.pair = pair;
    row.referenceName = reference.name;
    row.testName = test.name;
    // Connection and tap are taken from the test sweep; in a reversed pair the reference ran the
    // opposite way.
    row.terminals = test.terminals;
    row.tap = test.positionOLTC.trimmed();
    row.reversed = pair.reversed;
    row.informational = pair.informational;
    // The row shows no level indicators and no difference curve: they are not computed.
    const CurveComparison comparison(reference.points, test.points,
                                     CurveComparison::defaultPointsPerDecade,
                                     CurveComparison::Scope::FactorsAndLargestDifference);
    // The position in the array is the FactorBand value, and ObjectComparisonTable::cells reads
    // positions 0, 1 and 2 under the headings R_LF, R_MF and R_HF.
    for (int b = 0; b < CurveComparison::factorBandCount; ++b)
        row.factors[b] = comparison.relativeFactor(CurveComparison::FactorBand(b)).value;
    row.verdict = comparison.verdict();
    row.largestDifference = comparison.largestDifference();
    row.strongestShift = Resonances::strongest(BandComparison::shifts(comparison));
    return row;
}

QList<Row> compareWithBaseline(const QList<SweepRecord> &object, const QList<SweepRecord> &baseline,
                               const std::optional<VectorGroup> &group)
{
    return rowsOf(pairWithBaseline(object, baseline, group), object, baseline);
}

QList<Row> comparePhases(const QList<SweepRecord> &object, PhaseRule rule,
                         const std::optional<VectorGroup> &group)
{
    // The object is passed as both lists because both indices of a phase pair point into it.
    return rowsOf(pairPhases(object, rule, group), object, object);
}

} // namespace ObjectComparison
