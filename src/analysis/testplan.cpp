/*
 * Builds the list of sweeps to measure on a unit from its arrangement, connections and tap
 * changers. sweeps() takes a table of rows written in winding roles, and a Resolver turns each row
 * into named terminals once per limb, guided by the VectorGroup that vectorGroupOf() makes from
 * the settings. Rows needing a terminal the unit lacks drop out on the way. This base plan has the
 * tap changers at their extreme positions; end-to-end sweeps are then repeated at the other
 * positions. settingsFor() goes the opposite way, from a vector group to settings.
 */
#include "testplan.h"

#include <cmath>
#include <optional>

namespace {

// One test row in winding roles. A field is a list of words: H, M, L name the HV, MV and LV
// winding's line terminal of the phase being planned; a suffix asks for more:
//   ~  the far end of that winding on the limb for an end-to-end sweep (its neutral, the line
//      terminal the vector group joins a delta's phase winding to, or the next line terminal where
//      no neutral is brought out);
//   *  the terminals that, linked, short the winding (its line terminals; a single-phase
//      winding's two ends);
//   #  the far end of that winding on the limb, a row that needs one the unit does not bring out
//      left out (what an inductive inter-winding sweep grounds).
// N is the common neutral of an autotransformer.
struct Row
{
    TestType type;
    // Words are separated by blanks, and an empty string means no terminals in that field. The
    // first letter of input also tells which winding the sweep belongs to, so input has to begin
    // with H, M or L.
    const char *input;
    const char *output;
    const char *linked;
    const char *grounded;
};

using T = TestType;

// Serves single-phase units as well, where L* becomes the two ends of the LV winding, "a x" in
// GOST marking, instead of "a b c". Row order is plan order: the limbs of one row come before the
// next row.
const Row twoWindingRows[] = {
    {T::EndToEndOpen, "H", "H~", "", ""},
    {T::EndToEndOpen, "L", "L~", "", ""},
    {T::EndToEndShort, "H", "H~", "L*", ""},
    {T::CapacitiveInterWinding, "H", "L", "", ""},
    {T::InductiveInterWinding, "H", "L", "", "H# L#"},
};

const Row reactorRows[] = {
    {T::EndToEndOpen, "H", "H~", "", ""},
};

// Both ends are named outright, without ~, because the series winding ends at the MV terminal and
// the common one at N. Each short row links the line terminals of the side that is not the input.
const Row autotransformerRows[] = {
    {T::EndToEndOpen, "H", "M", "", ""}, // the series winding
    {T::EndToEndOpen, "M", "N", "", ""}, // the common winding
    {T::EndToEndShort, "H", "N", "M*", ""},
    {T::EndToEndShort, "M", "N", "H*", ""},
};

// L is the tertiary here, since vectorGroupOf() puts its connection into the group's low winding.
// H to N is planned short twice, once with the MV side linked and once with the tertiary, so only
// the linked field tells the two apart.
const Row autotransformerWithTertiaryRows[] = {
    {T::EndToEndOpen, "H", "M", "", ""},           {T::EndToEndOpen, "M", "N", "", ""},
    {T::EndToEndOpen, "L", "L~", "", ""},          {T::EndToEndShort, "H", "N", "M*", ""},
    {T::EndToEndShort, "H", "N", "L*", ""},        {T::EndToEndShort, "M", "N", "L*", ""},
    {T::CapacitiveInterWinding, "H", "L", "", ""},
};

// Each pair of windings gets a short, a capacitive and an inductive sweep. An inductive row has a
// # word for both windings, so it is dropped when either has no far end on the limb, while the
// capacitive row of the same pair stays.
const Row threeWindingRows[] = {
    {T::EndToEndOpen, "H", "H~", "", ""},
    {T::EndToEndOpen, "M", "M~", "", ""},
    {T::EndToEndOpen, "L", "L~", "", ""},
    {T::EndToEndShort, "H", "H~", "M*", ""},
    {T::EndToEndShort, "H", "H~", "L*", ""},
    {T::EndToEndShort, "M", "M~", "L*", ""},
    {T::CapacitiveInterWinding, "H", "M", "", ""},
    {T::CapacitiveInterWinding, "H", "L", "", ""},
    {T::CapacitiveInterWinding, "M", "L", "", ""},
    {T::InductiveInterWinding, "H", "M", "", "H# M#"},
    {T::InductiveInterWinding, "H", "L", "", "H# L#"},
    {T::InductiveInterWinding, "M", "L", "", "M# L#"},
};

// Carries a row array's length beside its pointer, so that tables of different lengths can be
// returned as one type. The arrays have static storage, so the pointer stays valid.
struct Table
{
    const Row *rows;
    int count;
};

// N is deduced from the array itself, so adding a row to a table needs no count changed.
template <int N> Table table(const Row (&rows)[N])
{
    return {rows, N};
}

Table tableOf(TestPlan::Arrangement arrangement)
{
    switch (arrangement) {
    case TestPlan::Arrangement::Autotransformer:
        return table(autotransformerRows);
    case TestPlan::Arrangement::AutotransformerWithTertiary:
        return table(autotransformerWithTertiaryRows);
    case TestPlan::Arrangement::ThreeWinding:
        return table(threeWindingRows);
    // Both reactor kinds use the same row; Resolver::phases() decides whether it is planned on one
    // limb or three.
    case TestPlan::Arrangement::ThreePhaseReactor:
    case TestPlan::Arrangement::SinglePhaseReactor:
        return table(reactorRows);
    case TestPlan::Arrangement::SinglePhaseTwoWinding:
    case TestPlan::Arrangement::ThreePhaseTwoWinding:
        break;
    }
    return table(twoWindingRows);
}

// Wraps round, so that limb C is paired with A: A gives B, B gives C, C gives A.
char next(char phase)
{
    return phase == 'C' ? 'A' : char(phase + 1);
}

ObjectTerminal lineOf(Winding w, char phase)
{
    return ObjectTerminal{w, phase, false, false};
}

// The plan knows the winding, so windingOpen is false, unlike for a bare 0 read by
// parseTerminals().
ObjectTerminal neutralOf(Winding w)
{
    return ObjectTerminal{w, 'N', false, false};
}

// Turns words into terminals of the model first and writes names last, so the row tables do not
// depend on the marking chosen. The group and the notation are held by value, so later changes to
// the settings do not reach it.
class Resolver
{
public:
    explicit Resolver(const TestPlan::Settings &settings)
        : group(TestPlan::vectorGroupOf(settings)), notation(settings.notation)
    {}

    QList<char> phases() const
    {
        return group.singlePhase ? QList<char>{'A'} : QList<char>{'A', 'B', 'C'};
    }

    // The row's sweep on one limb; none when the row needs a terminal the unit does not bring
    // out.
    std::optional<TestPlan::Sweep> resolve(const Row &row, char limb) const
    {
        // Shared by the four field() calls: one word that cannot be resolved voids the whole row,
        // because a sweep lacking a link or a ground would be a different test. An empty field has
        // no words and passes.
        bool resolved = true;
        const auto field = [&](const char *text) {
            QList<ObjectTerminal> terminals;
            for (const QString &word :
                 QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const auto named = terms(word, limb);
                if (!named)
                    resolved = false;
                else
                    terminals += *named;
            }
            return terminals;
        };
        const QList<ObjectTerminal> input = field(row.input);
        const QList<ObjectTerminal> output = field(row.output);
        const QList<ObjectTerminal> linked = field(row.linked);
        const QList<ObjectTerminal> grounded = field(row.grounded);
        if (!resolved)
            return std::nullopt;
        TestPlan::Sweep sweep;
        sweep.type = row.type;
        sweep.input = names(input);
        sweep.output = names(output);
        sweep.linked = names(linked);
        sweep.grounded = names(grounded);
        sweep.limb = limb;
        // Taken from the row's letter, so the M to N sweep of an autotransformer counts as MV.
        // atOtherPositions() compares this with the winding the tap changer is on.
        sweep.winding = role(row.input[0]).value_or(Winding::High);
        return sweep;
    }

private:
    static std::optional<Winding> role(char letter)
    {
        switch (letter) {
        case 'H':
            return Winding::High;
        case 'M':
            return Winding::Middle;
        case 'L':
            return Winding::Low;
        default:
            return std::nullopt;
        }
    }

    QString names(const QList<ObjectTerminal> &terminals) const
    {
        // With singlePhase set, a winding's neutral is written as its far end, X rather than 0 in
        // GOST marking.
        return terminalNames(terminals, notation, group.singlePhase);
    }

    // The far end of an end-to-end sweep: where the group puts none, the neutral or the next
    // line terminal, as the connection brings them out.
    ObjectTerminal farEnd(Winding w, char limb) const
    {
        // The group's own answer comes first, then a neutral that is brought out, then the next
        // line terminal, B on limb A. Some terminal is always found, so a ~ word drops a row only
        // when the winding itself is absent.
        if (const auto end = group.limbFarEnd(w, limb))
            return *end;
        const auto c = group.connection(w).value_or(WindingConnection::Star);
        if (c == WindingConnection::StarWithNeutral || c == WindingConnection::ZigzagWithNeutral)
            return neutralOf(w);
        return lineOf(w, next(limb));
    }

    QList<ObjectTerminal> shortSet(Winding w) const
    {
        // A single-phase winding has one line terminal; its other end is held in the model as the
        // neutral.
        if (group.singlePhase)
            return {lineOf(w, 'A'), neutralOf(w)};
        return {lineOf(w, 'A'), lineOf(w, 'B'), lineOf(w, 'C')};
    }

    std::optional<QList<ObjectTerminal>> terms(const QString &word, char limb) const
    {
        // Has to come before role(), which knows only the three winding letters and would give
        // none for N. The common neutral is filed under HV, as readSweep() does for a bare neutral
        // facing an MV terminal.
        if (word == QLatin1String("N"))
            return QList<ObjectTerminal>{neutralOf(Winding::High)};
        const auto w = role(word.at(0).toLatin1());
        // A winding without a connection in the group is not there, so the row is dropped instead
        // of naming its terminals.
        if (!w || !group.connection(*w))
            return std::nullopt;
        if (word.size() == 1)
            return QList<ObjectTerminal>{lineOf(*w, limb)};
        switch (word.at(1).toLatin1()) {
        case '~':
            return QList<ObjectTerminal>{farEnd(*w, limb)};
        case '*':
            return shortSet(*w);
        case '#':
            // There is no fallback as in farEnd(): the next line terminal belongs to another
            // phase, and grounding it would change the test.
            if (const auto end = group.limbFarEnd(*w, limb))
                return QList<ObjectTerminal>{*end};
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    VectorGroup group;
    TerminalNotation notation;
};

// Inter-winding types are left out, so they are planned only with the tap changers at their
// extremes.
bool isEndToEnd(TestType type)
{
    return type == TestType::EndToEndOpen || type == TestType::EndToEndShort;
}

// The further positions of a tap changer for the end-to-end sweeps of the winding it is on.
QList<TestPlan::Sweep> atOtherPositions(const QList<TestPlan::Sweep> &plan,
                                        const TestPlan::TapChanger &changer,
                                        QString TestPlan::Sweep::*position)
{
    QList<TestPlan::Sweep> more;
    if (!changer.present)
        return more;
    // Starts with the extreme position, which the base plan already covers. With extreme "1" and
    // others "9", " 1" and "9 ", only 9 is added.
    QStringList done{changer.extreme.trimmed()};
    for (const QString &text : changer.others) {
        const QString tap = text.trimmed();
        if (tap.isEmpty() || done.contains(tap))
            continue;
        done << tap;
        // Each sweep is a copy, so the base plan is untouched and the other changer's position is
        // kept. On a three-phase two-winding unit with the changer on HV and no type filter, each
        // further position adds six sweeps: H open and H short on three limbs.
        for (TestPlan::Sweep sweep : plan) {
            if (!isEndToEnd(sweep.type) || sweep.winding != changer.winding)
                continue;
            sweep.*position = tap;
            more.append(sweep);
        }
    }
    return more;
}

} // namespace

QList<TestPlan::Sweep> TestPlan::sweeps(const Settings &settings)
{
    const Table rows = tableOf(settings.arrangement);
    const Resolver resolver(settings);
    // A changer that is not present leaves its position empty, and tapText() then omits it.
    const QString oltc = settings.onLoad.present ? settings.onLoad.extreme.trimmed() : QString();
    const QString detc =
        settings.deEnergised.present ? settings.deEnergised.extreme.trimmed() : QString();
    QList<Sweep> plan;
    for (int r = 0; r < rows.count; ++r) {
        const Row &row = rows.rows[r];
        // An empty type list means no restriction, not an empty plan.
        if (!settings.types.isEmpty() && !settings.types.contains(row.type))
            continue;
        for (char limb : resolver.phases()) {
            auto sweep = resolver.resolve(row, limb);
            if (!sweep)
                continue;
            sweep->positionOLTC = oltc;
            sweep->positionDETC = detc;
            plan.append(*sweep);
        }
    }
    // Both lists start from the base plan, so one changer moves while the other stays at its
    // extreme; further positions of the two are not combined.
    const QList<Sweep> onLoad = atOtherPositions(plan, settings.onLoad, &Sweep::positionOLTC);
    const QList<Sweep> deEnergised =
        atOtherPositions(plan, settings.deEnergised, &Sweep::positionDETC);
    return plan + onLoad + deEnergised;
}

// Fills in what the arrangement decides and leaves the rest at VectorGroup's defaults. Which
// optional windings are set matters as much as their connection, since settingsFor() tells the
// arrangements apart by it.
VectorGroup TestPlan::vectorGroupOf(const Settings &s)
{
    using A = Arrangement;
    VectorGroup group;
    switch (s.arrangement) {
    case A::SinglePhaseTwoWinding:
        group.singlePhase = true;
        // Without a low winding settingsFor() would take the group for a single-phase reactor.
        group.low = Connection::StarWithNeutral;
        break;
    case A::SinglePhaseReactor:
        group.singlePhase = true;
        break;
    case A::ThreePhaseTwoWinding:
        group.high = s.high;
        group.low = s.low;
        group.lowClock = s.lowClock;
        break;
    case A::Autotransformer:
    case A::AutotransformerWithTertiary:
        group.autotransformer = true;
        group.middle = Connection::StarWithNeutral;
        if (s.arrangement == A::AutotransformerWithTertiary) {
            group.low = s.low;
            group.lowClock = s.lowClock;
        }
        break;
    case A::ThreeWinding:
        group.high = s.high;
        group.middle = s.middle;
        group.middleClock = s.middleClock;
        group.low = s.low;
        group.lowClock = s.lowClock;
        break;
    case A::ThreePhaseReactor:
        group.high = s.high;
        break;
    }
    return group;
}

// The settings come in by value and go out with what the group says written over them, so
// notation, test types and tap changers pass through. Fields the group does not speak of also keep
// their values, such as low on a reactor.
TestPlan::Settings TestPlan::settingsFor(const VectorGroup &group, Settings s)
{
    using A = Arrangement;
    // The connections and clocks stay as they were, since vectorGroupOf() does not read them for a
    // single-phase unit.
    if (group.singlePhase) {
        s.arrangement = group.low ? A::SinglePhaseTwoWinding : A::SinglePhaseReactor;
        return s;
    }
    s.high = group.high;
    // Has to be tested before the three-winding case: vectorGroupOf() sets middle for an
    // autotransformer, and low too when there is a tertiary, which would otherwise pass for three
    // separate windings.
    if (group.autotransformer) {
        s.arrangement = group.low ? A::AutotransformerWithTertiary : A::Autotransformer;
        // The autotransformer rows use the common neutral as a terminal, so star with neutral is
        // set whatever the group holds.
        s.high = Connection::StarWithNeutral;
    } else if (group.middle && group.low) {
        s.arrangement = A::ThreeWinding;
        s.middle = *group.middle;
        s.middleClock = group.middleClock;
    } else if (group.low) {
        s.arrangement = A::ThreePhaseTwoWinding;
    } else {
        s.arrangement = A::ThreePhaseReactor;
    }
    if (group.low) {
        s.low = *group.low;
        s.lowClock = group.lowClock;
    }
    return s;
}

// A new arrangement needs an entry here and a case in tableOf(), vectorGroupOf() and
// arrangementName(). Without one, tableOf() falls back to the two-winding rows and
// arrangementName() to the three-winding name.
QList<TestPlan::Arrangement> TestPlan::arrangements()
{
    return {Arrangement::SinglePhaseTwoWinding, Arrangement::ThreePhaseTwoWinding,
            Arrangement::Autotransformer,       Arrangement::AutotransformerWithTertiary,
            Arrangement::ThreeWinding,          Arrangement::ThreePhaseReactor,
            Arrangement::SinglePhaseReactor};
}

// A connection added here needs a case in connectionName() too, which otherwise calls it Delta.
QList<TestPlan::Connection> TestPlan::connections()
{
    return {Connection::StarWithNeutral, Connection::Star, Connection::Delta,
            Connection::ZigzagWithNeutral, Connection::Zigzag};
}

QString TestPlan::arrangementName(Arrangement arrangement)
{
    switch (arrangement) {
    case Arrangement::SinglePhaseTwoWinding:
        return tr("Single-phase two-winding");
    case Arrangement::ThreePhaseTwoWinding:
        return tr("Three-phase two-winding");
    case Arrangement::Autotransformer:
        return tr("Autotransformer, no tertiary brought out");
    case Arrangement::AutotransformerWithTertiary:
        return tr("Autotransformer with the tertiary brought out");
    case Arrangement::ThreePhaseReactor:
        return tr("Three-phase reactor");
    case Arrangement::SinglePhaseReactor:
        return tr("Single-phase reactor");
    case Arrangement::ThreeWinding:
        break;
    }
    return tr("Three-phase three-winding");
}

QString TestPlan::connectionName(Connection connection)
{
    switch (connection) {
    case Connection::StarWithNeutral:
        return tr("Star with neutral");
    case Connection::Star:
        return tr("Star");
    case Connection::ZigzagWithNeutral:
        return tr("Zigzag with neutral");
    case Connection::Zigzag:
        return tr("Zigzag");
    case Connection::Delta:
        break;
    }
    return tr("Delta");
}

// Gives "OLTC 9, DETC 3" for positions 9 and 3, one part without the comma when the other is
// empty, and an empty string when both are.
QString TestPlan::tapText(const Sweep &sweep)
{
    QStringList parts;
    if (!sweep.positionOLTC.isEmpty())
        parts << tr("OLTC %1").arg(sweep.positionOLTC);
    if (!sweep.positionDETC.isEmpty())
        parts << tr("DETC %1").arg(sweep.positionDETC);
    return parts.join(QStringLiteral(", "));
}

int TestPlan::usualClock(Connection high, Connection other)
{
    // True when exactly one side is a delta: delta with star gives 11, while star with star and
    // delta with delta give 0.
    return (high == Connection::Delta) != (other == Connection::Delta) ? 11 : 0;
}
