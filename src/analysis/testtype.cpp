/*
 * Classifies a frequency-response sweep by its terminals and names, stores and checks the result.
 * The four text fields are read into terminals first, and the type then depends on whether input
 * and output lie on one galvanically connected winding: if so the end-to-end rules apply,
 * otherwise the inter-winding rules. One sweep cannot settle whether the object is an
 * autotransformer, so testTypesOf() gathers evidence from the whole list before it types a single
 * sweep. The connection warnings read the fields on their own and do not change the type.
 */
#include "testtype.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// A sweep whose fields were all readable and whose input differs from its output; readConnection()
// is what ensures both, and the classifiers below rely on it.
struct Connection
{
    ObjectTerminal input;
    ObjectTerminal output;
    QList<ObjectTerminal> linked;
    QList<ObjectTerminal> grounded;
};

// Gives nothing for unreadable fields and for a sweep from a terminal to itself, and testTypeOf()
// turns both into Other. connectionWarnings() calls readSweep() directly instead, because it has
// to see the second case to report it.
std::optional<Connection> readConnection(const QString &input, const QString &output,
                                         const QString &linked, const QString &grounded)
{
    const auto sweep = readSweep({input, output, linked, grounded});
    if (!sweep || sweep->input == sweep->output)
        return std::nullopt;
    return Connection{sweep->input, sweep->output, sweep->linked, sweep->grounded};
}

// Answers which winding a terminal belongs to, with the one difference an autotransformer makes:
// its HV and MV windings are connected and share the neutral N.
class Windings
{
public:
    explicit Windings(bool autotransformer) : autotransformer(autotransformer) {}

    // Whether two terminals lie on one galvanically connected winding.
    bool connected(const ObjectTerminal &a, const ObjectTerminal &b) const
    {
        return group(a.winding) == group(b.winding);
    }

    // Whether a terminal is an end of a winding: in an autotransformer N ends the MV winding too.
    bool ends(const ObjectTerminal &t, Winding w) const
    {
        return t.winding == w || (sharedNeutral(t) && w == Winding::Middle);
    }

    // The winding a sweep from one end to another runs through, seen from one end: an
    // autotransformer's N says nothing, since it ends both the HV and the MV winding.
    Winding measured(const ObjectTerminal &end, const ObjectTerminal &otherEnd) const
    {
        // For Am -> N in an autotransformer, N taken alone would say HV; looking at the other end
        // gives MV from both sides. For A -> N both sides give HV.
        return sharedNeutral(end) ? otherEnd.winding : end.winding;
    }

private:
    bool sharedNeutral(const ObjectTerminal &t) const
    {
        return autotransformer && t.isNeutral() && t.winding == Winding::High;
    }

    int group(Winding w) const
    {
        // MV is folded into the HV group, so A -> Am counts as connected and goes to the
        // end-to-end rules. LV keeps its own group.
        return autotransformer && w == Winding::Middle ? int(Winding::High) : int(w);
    }

    bool autotransformer;
};

bool contains(const QList<ObjectTerminal> &list, const ObjectTerminal &t)
{
    return std::find(list.begin(), list.end(), t) != list.end();
}

// The terminals linked for a short circuit: two or more of each winding linked, and none of them
// on a winding that holds the input or the output.
bool shortsAnotherWinding(const Connection &c, const Windings &windings)
{
    // Both ends are asked because a sweep along the series winding, A -> Am, touches two windings:
    // HV from the input and MV from the output. Neither may then be the shorted one.
    const Winding inputWinding = windings.measured(c.input, c.output);
    const Winding outputWinding = windings.measured(c.output, c.input);
    for (const Winding w : {Winding::High, Winding::Middle, Winding::Low}) {
        const auto onW = std::count_if(c.linked.begin(), c.linked.end(),
                                       [w](const ObjectTerminal &t) { return t.winding == w; });
        if (onW == 0)
            continue;
        // A single linked terminal shorts nothing, so one stray terminal on a winding spoils the
        // whole set even if another winding is properly shorted. With A -> N and a b c linked, LV
        // counts three and is not measured, so the set passes.
        if (onW < 2 || w == inputWinding || w == outputWinding)
            return false;
    }
    return true;
}

TestType endToEndType(const Connection &c, const Windings &windings)
{
    // Grounding is tolerated only at the input or output terminal itself; a third grounded
    // terminal makes the sweep Other, whether or not a winding is shorted.
    for (const ObjectTerminal &t : c.grounded)
        if (t != c.input && t != c.output)
            return TestType::Other;
    if (c.linked.isEmpty())
        return TestType::EndToEndOpen;
    return shortsAnotherWinding(c, windings) ? TestType::EndToEndShort : TestType::Other;
}

// Inductive when the far end of both windings is grounded: at least one grounded terminal on the
// input's winding and one on the output's, and nothing else grounded.
TestType interWindingType(const Connection &c, const Windings &windings)
{
    if (!c.linked.isEmpty())
        return TestType::Other;
    if (c.grounded.isEmpty())
        return TestType::CapacitiveInterWinding;
    bool inputSide = false;
    bool outputSide = false;
    for (const ObjectTerminal &t : c.grounded) {
        if (t == c.input || t == c.output)
            return TestType::Other;
        // ends() rather than a plain comparison, so that a grounded N also counts as the far end
        // of an autotransformer's MV winding, as in Am -> a with N and n grounded.
        const bool onInput = windings.ends(t, c.input.winding);
        const bool onOutput = windings.ends(t, c.output.winding);
        if (!onInput && !onOutput)
            return TestType::Other;
        inputSide = inputSide || onInput;
        outputSide = outputSide || onOutput;
    }
    // For A -> a, grounding N and n sets both flags and gives the inductive type. Grounding N
    // alone leaves the output side unset and gives Other.
    return inputSide && outputSide ? TestType::InductiveInterWinding : TestType::Other;
}

// Returns the untranslated source text. QT_TRANSLATE_NOOP only marks it for extraction;
// testTypeName() looks it up at run time, so the context "TestType" must be the same in both
// places.
const char *typeSource(TestType type)
{
    switch (type) {
    case TestType::EndToEndOpen:
        return QT_TRANSLATE_NOOP("TestType", "End-to-end open circuit");
    case TestType::EndToEndShort:
        return QT_TRANSLATE_NOOP("TestType", "End-to-end short circuit");
    case TestType::CapacitiveInterWinding:
        return QT_TRANSLATE_NOOP("TestType", "Capacitive inter-winding");
    case TestType::InductiveInterWinding:
        return QT_TRANSLATE_NOOP("TestType", "Inductive inter-winding");
    case TestType::Other:
        break;
    }
    return QT_TRANSLATE_NOOP("TestType", "Other");
}

// The list testTypeFromKey() searches. A new type must be added here too, or its stored key would
// read back as Other.
const TestType allTypes[] = {TestType::Other, TestType::EndToEndOpen, TestType::EndToEndShort,
                             TestType::CapacitiveInterWinding, TestType::InductiveInterWinding};

} // namespace

TestType testTypeOf(const QString &input, const QString &output, const QString &linked,
                    const QString &grounded)
{
    return testTypeOf(input, output, linked, grounded, false);
}

TestType testTypeOf(const QString &input, const QString &output, const QString &linked,
                    const QString &grounded, bool autotransformer)
{
    const auto connection = readConnection(input, output, linked, grounded);
    if (!connection)
        return TestType::Other;
    const Windings windings(autotransformer);
    return windings.connected(connection->input, connection->output)
               ? endToEndType(*connection, windings)
               : interWindingType(*connection, windings);
}

AutotransformerEvidence autotransformerEvidence(const TerminalSet &set)
{
    const ObjectTerminal separateNeutral{Winding::Middle, 'N'};
    const ObjectTerminal commonNeutral{Winding::High, 'N'};
    AutotransformerEvidence evidence;
    // The separate neutral is looked for field by field, so Nm in one readable field counts even
    // when the sweep as a whole cannot be read. The common winding below needs a readable sweep,
    // since it depends on input and output together.
    for (const QString *field : {&set.input, &set.output, &set.linked, &set.grounded}) {
        const auto terminals = parseTerminals(*field);
        if (terminals && contains(*terminals, separateNeutral))
            evidence.separateNeutral = true;
    }
    if (const auto sweep = readSweep(set)) {
        const auto middleLine = [](const ObjectTerminal &t) {
            return t.winding == Winding::Middle && !t.isNeutral();
        };
        // Either direction counts: Am -> N and N -> Am run through the same winding.
        evidence.commonWinding = (middleLine(sweep->input) && sweep->output == commonNeutral) ||
                                 (middleLine(sweep->output) && sweep->input == commonNeutral);
    }
    return evidence;
}

bool looksLikeAutotransformer(const QList<TerminalSet> &sets)
{
    bool commonWinding = false;
    for (const TerminalSet &set : sets) {
        const AutotransformerEvidence evidence = autotransformerEvidence(set);
        // One Nm settles the matter wherever it stands in the list, so it overrides common-winding
        // evidence already found. An empty list gives false.
        if (evidence.separateNeutral)
            return false;
        commonWinding = commonWinding || evidence.commonWinding;
    }
    return commonWinding;
}

QList<TestType> testTypesOf(const QList<TerminalSet> &sets)
{
    // Decided once for all sweeps, before the loop. A -> Am becomes end-to-end only because
    // another sweep, such as Am -> N, has shown the common winding. The result keeps the order of
    // sets, one type per set.
    const bool autotransformer = looksLikeAutotransformer(sets);
    QList<TestType> types;
    types.reserve(sets.size());
    for (const TerminalSet &set : sets)
        types.append(testTypeOf(set.input, set.output, set.linked, set.grounded, autotransformer));
    return types;
}

QStringList connectionWarnings(const TerminalSet &set)
{
    QStringList warnings;
    const auto sweep = readSweep(set);
    if (!sweep)
        return warnings;
    if (sweep->input == sweep->output)
        warnings << QCoreApplication::translate("TestType",
                                                "The sweep runs from a terminal to itself.");
    if (sweep->linked.isEmpty())
        return warnings;
    // Neutrals are left out because N alone does not tell which winding is measured in an
    // autotransformer. For Am -> N this leaves only MV.
    QList<Winding> measured;
    for (const ObjectTerminal &t : {sweep->input, sweep->output})
        if (!t.isNeutral())
            measured << t.winding;
    const Winding shorted = sweep->linked.first().winding;
    const bool oneWinding =
        std::all_of(sweep->linked.begin(), sweep->linked.end(),
                    [shorted](const ObjectTerminal &t) { return t.winding == shorted; });
    QList<ObjectTerminal> lines;
    bool neutral = false;
    for (const ObjectTerminal &t : sweep->linked) {
        if (t.isNeutral())
            neutral = true;
        else if (t.isLine())
            lines << t;
    }
    const auto line = [shorted](char phase) {
        return ObjectTerminal{shorted, phase, false, false};
    };
    // Size and membership are tested together: a a b has three entries but lacks c, and a line
    // terminal of another winding does not match the shorted one.
    const bool allLines = lines.size() == 3 && lines.contains(line('A')) &&
                          lines.contains(line('B')) && lines.contains(line('C'));
    // A single-phase winding is shorted end to end: a and x (or its neutral).
    const bool singlePhaseEnds =
        sweep->linked.size() == 2 && lines.size() == 1 &&
        std::any_of(sweep->linked.begin(), sweep->linked.end(), [&](const ObjectTerminal &t) {
            return t.isNeutral() || (t.end && t.phase == lines.first().phase);
        });
    const bool ends = std::any_of(sweep->linked.begin(), sweep->linked.end(),
                                  [](const ObjectTerminal &t) { return t.end; });
    // This check is stricter than the type. With A -> N and only a b linked the type is still a
    // short circuit, but the set is neither three lines nor a single-phase pair, so it draws a
    // warning.
    const bool threeLines = allLines && !ends;
    // At most one of these two texts is given: a b c n gets the message about the neutral, other
    // unsuitable sets the general one.
    if (oneWinding && threeLines && neutral)
        warnings << QCoreApplication::translate(
            "TestType", "The linked terminals include the neutral of the shorted winding: a "
                        "short-circuit sweep links its line terminals only.");
    else if (!oneWinding || !((threeLines && !neutral) || singlePhaseEnds))
        warnings << QCoreApplication::translate(
            "TestType",
            "The linked terminals are not the line terminals of one winding (such as a b c).");
    // Independent of the check above: A -> N with A B C linked passes as three line terminals but
    // is reported here.
    if (oneWinding && measured.contains(shorted))
        warnings << QCoreApplication::translate(
            "TestType", "The linked terminals lie on the winding measured.");
    return warnings;
}

// These strings are written to storage, so changing one would make data saved under it read back
// as Other. They are not translated, unlike the names below.
QString testTypeKey(TestType type)
{
    switch (type) {
    case TestType::EndToEndOpen:
        return QStringLiteral("EEOC");
    case TestType::EndToEndShort:
        return QStringLiteral("EESC");
    case TestType::CapacitiveInterWinding:
        return QStringLiteral("CIW");
    case TestType::InductiveInterWinding:
        return QStringLiteral("IIW");
    case TestType::Other:
        break;
    }
    return QStringLiteral("OTHER");
}

TestType testTypeFromKey(const QString &key)
{
    // Compares exactly, case included, and goes through testTypeKey() so that the keys are spelled
    // in one place only.
    for (const TestType type : allTypes)
        if (testTypeKey(type) == key)
            return type;
    return TestType::Other;
}

QString testTypeShortName(TestType type)
{
    switch (type) {
    case TestType::EndToEndOpen:
        return QCoreApplication::translate("TestType", "OC");
    case TestType::EndToEndShort:
        return QCoreApplication::translate("TestType", "SC");
    case TestType::CapacitiveInterWinding:
        return QCoreApplication::translate("TestType", "Cap.");
    case TestType::InductiveInterWinding:
        return QCoreApplication::translate("TestType", "Ind.");
    case TestType::Other:
        break;
    }
    // Only Other gets here; it has no abbreviation and shows its full translated name.
    return testTypeName(type);
}

QString testTypeName(TestType type)
{
    return QCoreApplication::translate("TestType", typeSource(type));
}
