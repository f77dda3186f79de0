/*
 * Builds the data of a transformer unit from its vector group name and answers lookups on it.
 * TransformerUnit::build parses the name and calls one of three factory functions, which use
 * Builder to add terminals, then junctions, then coils and gaps, and last the core. That order
 * matters, because node numbers and coil indices follow from the position in the lists. The clock
 * number becomes an angle per winding, and the angle decides which nodes each coil joins; a
 * combination that no coil arrangement can give yields no unit.
 */
#include "transformerunit.h"

#include <Eigen/Dense>
#include <QRegularExpression>
#include <cmath>

namespace {

using Winding = UnitTerminal::Winding;

// Star has its common point on an internal junction, while StarWithNeutral brings it out as a
// terminal.
enum class Connection { Star, StarWithNeutral, Delta };

// The angle by which a winding's line terminals lead the EMF of its limb, in degrees, decides
// which nodes its coil on the limb of phase `phase` (0, 1, 2) lies between: a star coil runs from
// the line terminal to the neutral (or back, 180), a delta coil from its line terminal to the
// previous phase's (30) or the next one's (-30), or back (-150, 150).
struct Ends
{
    int start;
    int end;
};

Ends coilEnds(int angle, int phase, const int lines[3], int neutral)
{
    // Adding 2 modulo 3 steps back one phase without a negative index. At 30 degrees the coil of
    // phase 0 thus runs from line A to line C.
    const int next = lines[(phase + 1) % 3];
    const int previous = lines[(phase + 2) % 3];
    const int line = lines[phase];
    switch (angle) {
    case 0:
        return {line, neutral};
    case 180:
        return {neutral, line};
    case 30:
        return {line, previous};
    case -150:
        return {previous, line};
    case -30:
        return {line, next};
    default: // 150
        return {next, line};
    }
}

// Brings an angle into the range above -180 up to and including 180. The remainder in C++ keeps
// the sign, hence the added 360: -330 becomes 30, and -180 becomes 180.
int normalisedAngle(int degrees)
{
    int a = ((degrees % 360) + 360) % 360;
    return a > 180 ? a - 360 : a;
}

// Expects an angle from normalisedAngle. It must pass before coilEnds is called, whose default
// branch takes whatever is left as 150.
bool angleFits(Connection connection, int angle)
{
    if (connection == Connection::Delta)
        return angle == 30 || angle == -30 || angle == 150 || angle == -150;
    return angle == 0 || angle == 180;
}

// The capacitances are per section; turns and resistance are for the whole coil. The designs below
// are filled in by position, so the order of the fields matters.
struct CoilDesign
{
    int sections;
    double turns;
    double area;
    double localInductance; // referred to the HV winding's turns
    double resistance;      // referred likewise
    double seriesCapacitance;
    double groundCapacitance;
};

class Builder
{
public:
    TransformerUnit unit;

    // Terminals and their capacitances are parallel lists and must grow together. The returned
    // index is also the terminal's node number.
    int terminal(Winding winding, char phase, double capacitance)
    {
        unit.terminals.append(UnitTerminal{winding, phase});
        unit.terminalCapacitance.append(capacitance);
        return int(unit.terminals.size()) - 1;
    }

    // The three line terminals of a winding.
    void lines(Winding winding, double capacitance, int out[3])
    {
        for (int p = 0; p < 3; ++p)
            out[p] = terminal(winding, "ABC"[p], capacitance);
    }

    // Junctions are numbered after the terminals, so all terminals must exist before the first
    // junction; one added later would take a number already given out.
    int junction() { return int(unit.terminals.size()) + unit.junctions++; }

    void coil(Winding winding, int limb, Ends ends, const CoilDesign &d)
    {
        TransformerUnit::Coil c;
        c.winding = winding;
        c.limb = limb;
        c.start = ends.start;
        c.end = ends.end;
        c.turns = d.turns;
        c.area = d.area;
        // The design values are per turn squared. An LV coil of 0.158 turns with 0.015 H ends up
        // with about 0.375 mH of its own.
        c.localInductance = d.localInductance * d.turns * d.turns;
        c.resistance = d.resistance * d.turns * d.turns;
        c.seriesCapacitance = QVector<double>(d.sections, d.seriesCapacitance);
        c.groundCapacitance = QVector<double>(d.sections, d.groundCapacitance);
        c.localScale = QVector<double>(d.sections, 1.0);
        unit.coils.append(c);
    }

    // Both arguments are indices into unit.coils, so they depend on the order in which the coils
    // were added.
    void gap(int inner, int outer, double capacitance)
    {
        TransformerUnit::CoilGap g;
        g.inner = inner;
        g.outer = outer;
        g.capacitance = capacitance;
        unit.gaps.append(g);
    }

    // Reluctances scaled so that a winding of the HV winding's turns on limb `limb` alone has
    // the magnetising inductance `henry`.
    void core(int limbs, double yokeToLimb, double returnToLimb, double henry, int limb)
    {
        unit.limbs = limbs;
        unit.limbReluctance = QVector<double>(limbs, 1.0);
        unit.yokeReluctance = yokeToLimb;
        unit.returnReluctance = returnToLimb;
        // The same network as in TransformerModel::transfer, here with every limb reluctance at 1;
        // a change to one needs the same change to the other.
        Eigen::MatrixXd g = Eigen::MatrixXd::Identity(limbs, limbs) / returnToLimb;
        for (int p = 0; p + 1 < limbs; ++p) {
            g(p, p) += 1.0 / yokeToLimb;
            g(p + 1, p + 1) += 1.0 / yokeToLimb;
            g(p, p + 1) -= 1.0 / yokeToLimb;
            g(p + 1, p) -= 1.0 / yokeToLimb;
        }
        const Eigen::MatrixXd reluctance = g.inverse() + Eigen::MatrixXd::Identity(limbs, limbs);
        // The flux per ampere-turn on the chosen limb while the other limbs carry no ampere-turns.
        // Multiplying all reluctances by permeance / henry then brings it to henry. For one limb
        // with a return of 0.5 the total is 1.5 and the scale for 50 H is 1/75, giving 1.5/75 =
        // 1/50.
        const double permeance = reluctance.inverse()(limb, limb);
        const double scale = permeance / henry;
        for (double &r : unit.limbReluctance)
            r *= scale;
        unit.yokeReluctance *= scale;
        unit.returnReluctance *= scale;
    }
};

// 63 MVA, 115 / 10.5 kV: the HV winding outside, the LV winding on the core.
std::optional<TransformerUnit> threePhase(Connection high, Connection low, int clock)
{
    // The ratio is that of the coil voltages: a delta coil carries the line voltage, a star coil
    // the line voltage over √3. YNd11 gives 10.5 / 66.4, about 0.158, and Dyn11 gives 6.06 / 115,
    // about 0.053.
    const double lvTurns = (low == Connection::Delta ? 10.5 : 10.5 / std::sqrt(3.0)) /
                           (high == Connection::Delta ? 115.0 : 115.0 / std::sqrt(3.0));
    // The HV angle is 0 for a star; a delta takes the one the clock number leaves for the LV.
    int highAngle = 0;
    // Two deltas leave one angle free, and the HV side takes 30. Against a star the LV angle comes
    // out as 0, so the HV delta has to take the whole shift: -30 for Dyn11.
    if (high == Connection::Delta)
        highAngle = low == Connection::Delta ? 30 : normalisedAngle(30 * clock);
    // YNd11 gives 0 - 330, which is 30. Dd4 gives 30 - 120 = -90, which no delta coil has, so it
    // is refused.
    const int lowAngle = normalisedAngle(highAngle - 30 * clock);
    if (!angleFits(high, highAngle) || !angleFits(low, lowAngle))
        return std::nullopt;

    Builder b;
    b.unit.arrangement = TransformerUnit::Arrangement::ThreePhaseTwoWinding;
    int hv[3];
    int lv[3];
    b.lines(Winding::High, 300e-12, hv);
    const int highNeutral =
        high == Connection::StarWithNeutral ? b.terminal(Winding::High, 'N', 100e-12) : -1;
    b.lines(Winding::Low, 200e-12, lv);
    const int lowNeutral =
        low == Connection::StarWithNeutral ? b.terminal(Winding::Low, 'N', 100e-12) : -1;
    // For a delta this stays -1, which coilEnds never returns at a delta angle.
    const int highStar = high == Connection::Star ? b.junction() : highNeutral;
    const int lowStar = low == Connection::Star ? b.junction() : lowNeutral;

    const CoilDesign hvDesign{16, 1.0, 0.224, 0.030, 0.8, 6.4e-9, 100e-12};
    const CoilDesign lvDesign{10, lvTurns, 0.200, 0.015, 0.8, 100e-9, 600e-12};
    // The LV coil goes in first on each limb, so coils 2p and 2p + 1 are the inner and the outer
    // one that gap expects.
    for (int p = 0; p < 3; ++p) {
        b.coil(Winding::Low, p, coilEnds(lowAngle, p, lv, lowStar), lvDesign);
        b.coil(Winding::High, p, coilEnds(highAngle, p, hv, highStar), hvDesign);
        b.gap(2 * p, 2 * p + 1, 3e-9);
    }
    // The 60 H hold for limb 0, an outer one. The middle limb has shorter paths through the yokes
    // and comes out at roughly 80 H.
    b.core(3, 1.0, 200.0, 60.0, 0);
    return b.unit;
}

// 250 MVA, 230 / 121 / 10.5 kV: the series winding outside, the common winding in the middle,
// the delta tertiary on the core.
std::optional<TransformerUnit> autotransformer(int clock)
{
    // The HV star stands at 0 degrees, so the tertiary takes the whole shift: 30 for clock 11 and
    // -30 for clock 1.
    const int tertiaryAngle = normalisedAngle(-30 * clock);
    if (!angleFits(Connection::Delta, tertiaryAngle))
        return std::nullopt;
    Builder b;
    b.unit.arrangement = TransformerUnit::Arrangement::AutotransformerWithTertiary;
    int hv[3];
    int mv[3];
    int lv[3];
    b.lines(Winding::High, 300e-12, hv);
    b.lines(Winding::Middle, 250e-12, mv);
    const int neutral = b.terminal(Winding::High, 'N', 150e-12);
    b.lines(Winding::Low, 200e-12, lv);

    const double common = 121.0 / 230.0;
    const CoilDesign tertiary{8,      10.5 / (230.0 / std::sqrt(3.0)), 0.18, 0.012, 0.6, 120e-9,
                              800e-12};
    const CoilDesign commonDesign{12, common, 0.21, 0.030, 0.3, 8e-9, 0.0};
    // Common and series turns add up to 1.0, about 0.526 + 0.474, so both in series from the HV
    // line to the neutral form the full HV winding.
    const CoilDesign seriesDesign{12, 1.0 - common, 0.24, 0.030, 0.3, 6e-9, 120e-12};
    for (int p = 0; p < 3; ++p) {
        const int first = int(b.unit.coils.size());
        b.coil(Winding::Low, p, coilEnds(tertiaryAngle, p, lv, -1), tertiary);
        b.coil(Winding::Middle, p, {mv[p], neutral}, commonDesign);
        b.coil(Winding::High, p, {hv[p], mv[p]}, seriesDesign);
        b.gap(first, first + 1, 4e-9);
        b.gap(first + 1, first + 2, 2.5e-9);
    }
    b.core(3, 1.0, 200.0, 80.0, 0);
    return b.unit;
}

// 33 MVA, 115/√3 / 10.5 kV on one wound limb, its flux returning through unwound side limbs.
TransformerUnit singlePhase()
{
    Builder b;
    b.unit.arrangement = TransformerUnit::Arrangement::SinglePhase;
    const int line = b.terminal(Winding::High, 'A', 300e-12);
    const int neutral = b.terminal(Winding::High, 'N', 100e-12);
    const int lowLine = b.terminal(Winding::Low, 'A', 200e-12);
    const int lowNeutral = b.terminal(Winding::Low, 'N', 100e-12);
    const CoilDesign lv{10, 10.5 / (115.0 / std::sqrt(3.0)), 0.200, 0.015, 0.8, 100e-9, 600e-12};
    const CoilDesign hv{16, 1.0, 0.224, 0.030, 0.8, 6.4e-9, 100e-12};
    b.coil(Winding::Low, 0, {lowLine, lowNeutral}, lv);
    b.coil(Winding::High, 0, {line, neutral}, hv);
    b.gap(0, 1, 3e-9);
    // With one limb the yoke value has no effect; the low return reluctance of 0.5 stands for the
    // side limbs.
    b.core(1, 1.0, 0.5, 50.0, 0);
    return b.unit;
}

} // namespace

std::optional<TransformerUnit> TransformerUnit::build(const QString &vectorGroup, QString *error)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(YN|Y|D)(a0)?(yn|y|d)(\\d{1,2})$|^Ii0$"));
    const QString group = vectorGroup.trimmed();
    const QRegularExpressionMatch m = pattern.match(group);
    std::optional<TransformerUnit> unit;
    // Tested before the match, because this name fits the pattern too but leaves the captured
    // groups empty.
    if (group == QLatin1String("Ii0")) {
        unit = singlePhase();
    } else if (m.hasMatch()) {
        const auto connection = [](const QString &text) {
            const QString t = text.toUpper();
            return t == QLatin1String("YN")  ? Connection::StarWithNeutral
                   : t == QLatin1String("Y") ? Connection::Star
                                             : Connection::Delta;
        };
        const int clock = m.captured(4).toInt();
        const bool isAuto = !m.captured(2).isEmpty();
        // The pattern admits two digits, so clock numbers from 12 to 99 are turned away here. An
        // autotransformer is accepted only as YN with a delta tertiary; other names with a0 leave
        // unit empty and end in the error below.
        if (clock <= 11 && !isAuto)
            unit = threePhase(connection(m.captured(1)), connection(m.captured(3)), clock);
        else if (clock <= 11 && m.captured(1) == QLatin1String("YN") &&
                 m.captured(3) == QLatin1String("d"))
            unit = autotransformer(clock);
    }
    if (!unit) {
        // The error pointer may be null, and on success the string is left untouched.
        if (error)
            *error = QStringLiteral("unknown vector group %1 (try YNd11, Dyn11, YNyn0, YNa0d11, "
                                    "Ii0)")
                         .arg(vectorGroup);
        return std::nullopt;
    }
    unit->vectorGroup = group;
    return unit;
}

// The position in the list is the node number, and indexOf gives -1 for a terminal that is not
// there.
int TransformerUnit::terminalNode(const UnitTerminal &terminal) const
{
    return int(terminals.indexOf(terminal));
}

int TransformerUnit::coilOf(UnitTerminal::Winding winding, int limb) const
{
    for (int c = 0; c < coils.size(); ++c) {
        if (coils[c].winding == winding && coils[c].limb == limb)
            return c;
    }
    return -1;
}

double TransformerUnit::leakageInductance(int first, int second) const
{
    const Coil &a = coils[first];
    const Coil &b = coils[second];
    // The sum of both self inductances less twice the mutual one, all per turn squared, with the
    // same overlap rule as in TransformerModel::build. For the three-phase unit this is 0.254 +
    // 0.215 - 0.400 = 0.069 H, whatever the turns ratio; a shift between the coils raises it.
    const double overlap = std::max(0.0, 1.0 - std::abs(a.axialShift - b.axialShift));
    return a.area + a.localInductance / (a.turns * a.turns) + b.area +
           b.localInductance / (b.turns * b.turns) - 2.0 * std::min(a.area, b.area) * overlap;
}
