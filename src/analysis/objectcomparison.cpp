#include "objectcomparison.h"

#include "analysis/bandcomparison.h"

#include <algorithm>
#include <cmath>

namespace ObjectComparison {

namespace {

bool sameTerminals(const QString &a, const QString &b, bool asSet)
{
    const auto ta = parseTerminals(a);
    const auto tb = parseTerminals(b);
    if (!ta || !tb)
        return a.trimmed() == b.trimmed();
    if (ta->size() != tb->size())
        return false;
    if (!asSet)
        return *ta == *tb;
    return std::all_of(ta->begin(), ta->end(),
                       [&](const ObjectTerminal &t) { return tb->contains(t); });
}

std::optional<QString> rotated(const QString &field)
{
    const auto terminals = parseTerminals(field);
    if (!terminals)
        return std::nullopt;
    if (terminals->isEmpty())
        return field.trimmed().isEmpty() ? std::optional<QString>(QString()) : std::nullopt;
    QStringList names;
    for (ObjectTerminal t : *terminals) {
        if (!t.isNeutral())
            t.phase = t.phase == 'C' ? 'A' : char(t.phase + 1);
        names << t.name();
    }
    return names.join(QLatin1Char(' '));
}

bool isMeasured(const SweepRecord &sweep)
{
    return !sweep.points.isEmpty();
}

// The latest (last listed) measured sweep that matches.
int latestMatch(const QList<SweepRecord> &list, const SweepRecord &wanted)
{
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (isMeasured(list[i]) && sameSweep(list[i], wanted))
            return i;
    return -1;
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

bool sameSweep(const SweepRecord &a, const SweepRecord &b)
{
    return sameTerminals(a.terminals.input, b.terminals.input, false) &&
           sameTerminals(a.terminals.output, b.terminals.output, false) &&
           sameTerminals(a.terminals.linked, b.terminals.linked, true) &&
           sameTerminals(a.terminals.grounded, b.terminals.grounded, true) &&
           a.positionOLTC.trimmed() == b.positionOLTC.trimmed() &&
           a.positionDETC.trimmed() == b.positionDETC.trimmed();
}

std::optional<SweepRecord> nextPhase(const SweepRecord &sweep)
{
    const auto input = rotated(sweep.terminals.input);
    const auto output = rotated(sweep.terminals.output);
    const auto linked = rotated(sweep.terminals.linked);
    const auto grounded = rotated(sweep.terminals.grounded);
    if (!input || !output || !linked || !grounded || input->isEmpty() || output->isEmpty())
        return std::nullopt;
    SweepRecord next = sweep;
    next.terminals = {*input, *output, *linked, *grounded};
    next.points.clear();
    return next;
}

QList<Pair> pairWithBaseline(const QList<SweepRecord> &object, const QList<SweepRecord> &baseline)
{
    QList<Pair> pairs;
    for (int i = 0; i < object.size(); ++i) {
        if (!isMeasured(object[i]))
            continue;
        const int match = latestMatch(baseline, object[i]);
        if (match >= 0)
            pairs.append({match, i, true});
    }
    return pairs;
}

QList<Pair> pairPhases(const QList<SweepRecord> &object)
{
    QList<Pair> pairs;
    for (int i = 0; i < object.size(); ++i) {
        if (!isMeasured(object[i]))
            continue;
        const auto next = nextPhase(object[i]);
        if (!next || sameSweep(*next, object[i]))
            continue;
        const int match = latestMatch(object, *next);
        if (match >= 0)
            pairs.append({i, match, false});
    }
    return pairs;
}

Row compare(const Pair &pair, const SweepRecord &reference, const SweepRecord &test)
{
    Row row;
    row.pair = pair;
    row.referenceName = reference.name;
    row.testName = test.name;
    row.terminals = test.terminals;
    row.tap = test.positionOLTC.trimmed();
    const CurveComparison comparison(reference.points, test.points);
    for (int b = 0; b < CurveComparison::factorBandCount; ++b)
        row.factors[b] = comparison.relativeFactor(CurveComparison::FactorBand(b)).value;
    row.verdict = comparison.verdict();
    const QVector<double> &difference = comparison.difference().difference;
    if (!difference.isEmpty()) {
        double largest = 0.0;
        for (double d : difference)
            largest = std::max(largest, std::abs(d));
        row.largestDifference = largest;
    }
    row.strongestShift = Resonances::strongest(BandComparison::shifts(comparison));
    return row;
}

QList<Row> compareWithBaseline(const QList<SweepRecord> &object, const QList<SweepRecord> &baseline)
{
    return rowsOf(pairWithBaseline(object, baseline), object, baseline);
}

QList<Row> comparePhases(const QList<SweepRecord> &object)
{
    return rowsOf(pairPhases(object), object, object);
}

} // namespace ObjectComparison
