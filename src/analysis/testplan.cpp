#include "testplan.h"

#include <cmath>
#include <optional>

namespace {

// One test row in winding roles. A field is a list of words: H, M, L name the HV, MV and LV
// winding's line terminal of the phase being planned; a suffix asks for more:
//   ~  the far end of that winding for an end-to-end sweep (its neutral, or the next line terminal
//      where no neutral is brought out);
//   *  the terminals that, linked, short the winding (its line terminals; a single-phase
//      winding's two ends);
//   #  the far end of the winding that lies on the same limb as the other winding of the row's
//      input and output (what an inductive inter-winding sweep grounds).
// Any other word is a terminal name as it stands (N, the common neutral of an autotransformer).
struct Row
{
    TestType type;
    const char *input;
    const char *output;
    const char *linked;
    const char *grounded;
};

using T = TestType;

const Row twoWindingRows[] = {
    {T::EndToEndOpen, "H", "H~", "", ""},
    {T::EndToEndOpen, "L", "L~", "", ""},
    {T::EndToEndShort, "H", "H~", "L*", ""},
    {T::CapacitiveInterWinding, "H", "L", "", ""},
    {T::InductiveInterWinding, "H", "L", "", "H# L#"},
};

const Row autotransformerRows[] = {
    {T::EndToEndOpen, "H", "M", "", ""}, // the series winding
    {T::EndToEndOpen, "M", "N", "", ""}, // the common winding
    {T::EndToEndShort, "H", "N", "M*", ""},
    {T::EndToEndShort, "M", "N", "H*", ""},
};

const Row autotransformerWithTertiaryRows[] = {
    {T::EndToEndOpen, "H", "M", "", ""},           {T::EndToEndOpen, "M", "N", "", ""},
    {T::EndToEndOpen, "L", "L~", "", ""},          {T::EndToEndShort, "H", "N", "M*", ""},
    {T::EndToEndShort, "H", "N", "L*", ""},        {T::EndToEndShort, "M", "N", "L*", ""},
    {T::CapacitiveInterWinding, "H", "L", "", ""},
};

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

struct Table
{
    const Row *rows;
    int count;
};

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
    case TestPlan::Arrangement::SinglePhaseTwoWinding:
    case TestPlan::Arrangement::ThreePhaseTwoWinding:
        break;
    }
    return table(twoWindingRows);
}

struct WindingSide
{
    Winding winding;
    TestPlan::Connection connection;
    int clock;
    QString neutral;
};

// The end of a phase winding other than the line terminal, with the angle of the voltage across
// the winding (degrees, HV phase A's star voltage at 0); no name when it is not brought out.
struct Leg
{
    QString farEnd;
    double angle;
};

class Resolver
{
public:
    explicit Resolver(const TestPlan::Settings &settings)
    {
        using A = TestPlan::Arrangement;
        using C = TestPlan::Connection;
        singlePhase = settings.arrangement == A::SinglePhaseTwoWinding;
        const bool autotransformer = settings.arrangement == A::Autotransformer ||
                                     settings.arrangement == A::AutotransformerWithTertiary;
        const bool fixedStars = singlePhase || autotransformer;
        sides[0] = {Winding::High, fixedStars ? C::StarWithNeutral : settings.high, 0,
                    QStringLiteral("N")};
        sides[1] = {Winding::Middle, fixedStars ? C::StarWithNeutral : settings.middle,
                    autotransformer ? 0 : settings.middleClock,
                    autotransformer ? QStringLiteral("N") : QStringLiteral("Nm")};
        sides[2] = {Winding::Low, singlePhase ? C::StarWithNeutral : settings.low,
                    singlePhase ? 0 : settings.lowClock, QStringLiteral("n")};
    }

    QList<char> phases() const
    {
        return singlePhase ? QList<char>{'A'} : QList<char>{'A', 'B', 'C'};
    }

    // The row's fields for one phase; none when the row needs a terminal the unit does not
    // bring out.
    std::optional<TestPlan::Sweep> resolve(const Row &row, char phase) const
    {
        const WindingSide *first = side(row.input[0]);
        const WindingSide *second = side(row.output[0]);
        std::optional<QPair<QString, QString>> limbEnds;
        if (first && second && first != second)
            limbEnds = sameLimbFarEnds(*first, *second, phase);

        TestPlan::Sweep sweep;
        sweep.type = row.type;
        bool resolved = true;
        const auto field = [&](const char *text) {
            QStringList names;
            for (const QString &word :
                 QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString name = term(word, phase, first, second, limbEnds);
                if (name.isEmpty())
                    resolved = false;
                names << name;
            }
            return names.join(QLatin1Char(' '));
        };
        sweep.input = field(row.input);
        sweep.output = field(row.output);
        sweep.linked = field(row.linked);
        sweep.grounded = field(row.grounded);
        if (!resolved)
            return std::nullopt;
        return sweep;
    }

private:
    const WindingSide *side(char role) const
    {
        switch (role) {
        case 'H':
            return &sides[0];
        case 'M':
            return &sides[1];
        case 'L':
            return &sides[2];
        default:
            return nullptr;
        }
    }

    static char next(char phase) { return phase == 'C' ? 'A' : char(phase + 1); }
    static char previous(char phase) { return phase == 'A' ? 'C' : char(phase - 1); }

    static QString line(const WindingSide &side, char phase)
    {
        return ObjectTerminal{side.winding, phase}.name();
    }

    QString farEnd(const WindingSide &side, char phase) const
    {
        if (side.connection == TestPlan::Connection::StarWithNeutral)
            return side.neutral;
        return line(side, next(phase));
    }

    QString shortSet(const WindingSide &side, char phase) const
    {
        if (singlePhase)
            return line(side, phase) + QLatin1Char(' ') + side.neutral;
        QStringList names;
        for (char p : phases())
            names << line(side, p);
        return names.join(QLatin1Char(' '));
    }

    QList<Leg> legs(const WindingSide &side, char phase) const
    {
        const double phaseOffset = phase == 'B' ? -120.0 : phase == 'C' ? 120.0 : 0.0;
        const double angle = -30.0 * side.clock + phaseOffset;
        switch (side.connection) {
        case TestPlan::Connection::StarWithNeutral:
            return {{side.neutral, angle}};
        case TestPlan::Connection::Star:
            return {{QString(), angle}};
        case TestPlan::Connection::Delta:
            break;
        }
        return {{line(side, next(phase)), angle + 30.0},
                {line(side, previous(phase)), angle - 30.0}};
    }

    // Two windings lie on one limb when their voltages are in phase or in opposition.
    std::optional<QPair<QString, QString>> sameLimbFarEnds(const WindingSide &a,
                                                           const WindingSide &b, char phase) const
    {
        for (const Leg &legA : legs(a, phase)) {
            for (const Leg &legB : legs(b, phase)) {
                const double apart = std::fmod(std::abs(legA.angle - legB.angle), 180.0);
                if (apart < 1e-6 || apart > 180.0 - 1e-6)
                    return qMakePair(legA.farEnd, legB.farEnd);
            }
        }
        return std::nullopt;
    }

    QString term(const QString &word, char phase, const WindingSide *first,
                 const WindingSide *second,
                 const std::optional<QPair<QString, QString>> &limbEnds) const
    {
        const WindingSide *s = side(word.at(0).toLatin1());
        if (!s || word.size() > 2)
            return word;
        if (word.size() == 1)
            return line(*s, phase);
        switch (word.at(1).toLatin1()) {
        case '~':
            return farEnd(*s, phase);
        case '*':
            return shortSet(*s, phase);
        case '#':
            if (!limbEnds)
                return QString();
            return s == first ? limbEnds->first : s == second ? limbEnds->second : QString();
        default:
            return word;
        }
    }

    bool singlePhase = false;
    WindingSide sides[3];
};

} // namespace

QList<TestPlan::Sweep> TestPlan::sweeps(const Settings &settings)
{
    const Table rows = tableOf(settings.arrangement);
    const Resolver resolver(settings);
    const QStringList taps = settings.taps.isEmpty() ? QStringList{QString()} : settings.taps;
    QList<Sweep> plan;
    for (const QString &tap : taps) {
        for (int r = 0; r < rows.count; ++r) {
            const Row &row = rows.rows[r];
            if (!settings.types.isEmpty() && !settings.types.contains(row.type))
                continue;
            for (char phase : resolver.phases()) {
                auto sweep = resolver.resolve(row, phase);
                if (!sweep)
                    continue;
                sweep->tap = tap.trimmed();
                plan.append(*sweep);
            }
        }
    }
    return plan;
}

QList<TestPlan::Arrangement> TestPlan::arrangements()
{
    return {Arrangement::SinglePhaseTwoWinding, Arrangement::ThreePhaseTwoWinding,
            Arrangement::Autotransformer, Arrangement::AutotransformerWithTertiary,
            Arrangement::ThreeWinding};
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
    case Connection::Delta:
        break;
    }
    return tr("Delta");
}

int TestPlan::usualClock(Connection high, Connection other)
{
    return (high == Connection::Delta) != (other == Connection::Delta) ? 11 : 0;
}
