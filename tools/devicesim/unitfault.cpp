/*
 * Translates fault names to and from a kind and a phase, maps them to the simpler single-winding
 * model, and alters a unit's elements to imitate the fault. One table of names serves parsing,
 * listing and printing. A parsed fault does nothing by itself until applyTo changes the unit
 * passed in, mostly by scaling values in place, so it should run once on a freshly built unit.
 */
#include "unitfault.h"

namespace {

struct Named
{
    const char *name;
    UnitFault::Kind kind;
};

// names() lists the entries in this order. A kind without an entry can't be parsed, and its name()
// is empty.
const Named faultNames[] = {
    {"healthy", UnitFault::Kind::None},
    {"shorted-turn", UnitFault::Kind::ShortedTurn},
    {"axial-displacement", UnitFault::Kind::AxialDisplacement},
    {"radial-buckling", UnitFault::Kind::RadialBuckling},
    {"loose-clamping", UnitFault::Kind::LooseClamping},
    {"residual-magnetism", UnitFault::Kind::ResidualMagnetism},
    {"bad-ground-lead", UnitFault::Kind::BadGroundLead},
};

// The innermost coil of a limb: the one on the core, which a short circuit's forces buckle.
int innerCoil(const TransformerUnit &unit, int limb)
{
    // Takes the first coil listed for the limb, so the unit must list each limb's coils from the
    // core outwards. The callers index with the result, so the limb needs at least one coil.
    for (int c = 0; c < unit.coils.size(); ++c) {
        if (unit.coils[c].limb == limb)
            return c;
    }
    return -1;
}

} // namespace

std::optional<UnitFault> UnitFault::parse(const QString &text, QString *error)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    QString name = colon < 0 ? t : t.left(colon);
    const QString phase = colon < 0 ? QString() : t.mid(colon + 1).trimmed().toUpper();
    // Replaced before the lookup, so "deformed:B" becomes radial buckling on phase B, while
    // names() and name() don't show the old word.
    if (name == QLatin1String("deformed"))
        name = QStringLiteral("radial-buckling");
    UnitFault fault;
    bool known = false;
    for (const Named &n : faultNames) {
        if (name == QLatin1String(n.name)) {
            fault.kind = n.kind;
            known = true;
        }
    }
    const bool phaseOk = phase.isEmpty() || phase == QLatin1String("A") ||
                         phase == QLatin1String("B") || phase == QLatin1String("C");
    // Tells "shorted-turn", which falls back to phase A, from "shorted-turn:", which is refused
    // for its empty phase. A healthy unit has no faulty phase, so "healthy:A" is refused too.
    const bool phaseNamed = colon >= 0;
    if (!known || !phaseOk || (phaseNamed && phase.isEmpty()) ||
        (fault.kind == Kind::None && phaseNamed)) {
        // Both arguments go into one arg() call, so a "%2" inside the user's text is not taken for
        // a placeholder.
        if (error)
            *error = QStringLiteral("unknown model %1 (one of %2, with :A, :B or :C for the phase)")
                         .arg(text, names().join(QStringLiteral(", ")));
        return std::nullopt;
    }
    if (!phase.isEmpty())
        fault.phase = phase.at(0).toLatin1();
    return fault;
}

QStringList UnitFault::names()
{
    QStringList list;
    for (const Named &n : faultNames)
        list << QLatin1String(n.name);
    return list;
}

// A healthy unit is written without a phase because parse refuses one there; the result can be
// parsed back to the same fault.
QString UnitFault::name() const
{
    for (const Named &n : faultNames) {
        if (n.kind == kind)
            return kind == Kind::None ? QLatin1String(n.name)
                                      : QStringLiteral("%1:%2").arg(QLatin1String(n.name),
                                                                    QChar::fromLatin1(phase));
    }
    return QString();
}

WindingModel::Kind UnitFault::windingKind() const
{
    switch (kind) {
    case Kind::None:
    case Kind::BadGroundLead:
        return WindingModel::Kind::Healthy;
    case Kind::ShortedTurn:
    case Kind::ResidualMagnetism:
        return WindingModel::Kind::ShortedTurn;
    case Kind::AxialDisplacement:
    case Kind::RadialBuckling:
    case Kind::LooseClamping:
        // Mechanical faults leave the switch and share the Deformed return below.
        break;
    }
    return WindingModel::Kind::Deformed;
}

// Going to a winding kind and back loses detail: loose clamping on B becomes Deformed, then radial
// buckling on the default phase A.
UnitFault UnitFault::fromWindingKind(WindingModel::Kind kind)
{
    UnitFault fault;
    if (kind == WindingModel::Kind::ShortedTurn)
        fault.kind = Kind::ShortedTurn;
    else if (kind == WindingModel::Kind::Deformed)
        fault.kind = Kind::RadialBuckling;
    return fault;
}

void UnitFault::applyTo(TransformerUnit *unit) const
{
    // Phase letters count limbs from zero: 'B' is limb 1, which a unit with one limb doesn't have,
    // so it is left unchanged.
    const int limb = phase - 'A';
    if (kind == Kind::None || limb < 0 || limb >= unit->limbs)
        return;
    switch (kind) {
    case Kind::None:
        break;
    case Kind::ShortedTurn: {
        // A lossy loop around the limb, seen from the HV winding; the sections next to the
        // shorted turn also lose part of their own flux to it.
        unit->shortedLoops.append({limb, 8000.0, 0.5});
        TransformerUnit::Coil &coil = unit->coils[unit->coilOf(UnitTerminal::Winding::High, limb)];
        // A quarter of the way along: with 40 sections, 10 and 11 are scaled. The coil needs at
        // least two sections for at + 1 to exist.
        const int at = coil.sections() / 4;
        coil.localScale[at] *= 0.6;
        coil.localScale[at + 1] *= 0.8;
        break;
    }
    case Kind::AxialDisplacement:
        // Set rather than scaled, so unlike most of the other faults a second call would not add
        // to it.
        unit->coils[innerCoil(*unit, limb)].axialShift = 0.03;
        break;
    case Kind::RadialBuckling: {
        // The middle third of the inner coil bulges towards the core, away from the next coil.
        TransformerUnit::Coil &coil = unit->coils[innerCoil(*unit, limb)];
        const int n = coil.sections();
        // Leaves out n / 3 sections at both ends, so rounding keeps the bulge centred: with 40
        // sections it covers 13 to 26.
        for (int k = n / 3; k < n - n / 3; ++k) {
            coil.groundCapacitance[k] *= 1.5;
            coil.localScale[k] *= 0.9;
        }
        for (TransformerUnit::CoilGap &gap : unit->gaps) {
            // Gaps refer to coils by index. The fractions mark the same middle third as the
            // sections above, without depending on their number.
            if (gap.inner == innerCoil(*unit, limb)) {
                gap.scaleFrom = 1.0 / 3.0;
                gap.scaleTo = 2.0 / 3.0;
                gap.scale = 0.7;
            }
        }
        break;
    }
    case Kind::LooseClamping:
        // Covers each coil on the limb, not just the inner one, and its whole length.
        for (TransformerUnit::Coil &coil : unit->coils) {
            if (coil.limb != limb)
                continue;
            for (double &c : coil.seriesCapacitance)
                c *= 0.9;
            for (double &s : coil.localScale)
                s *= 1.03;
        }
        break;
    case Kind::ResidualMagnetism:
        unit->limbReluctance[limb] *= 1.6;
        break;
    case Kind::BadGroundLead:
        // Keeps the phase letter, not the limb index, and leaves the ladder's elements as they
        // are.
        unit->badGroundLeadPhase = phase;
        break;
    }
}
