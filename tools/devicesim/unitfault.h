#pragma once

#include "transformerunit.h"
#include "windingmodel.h"

#include <QString>
#include <QStringList>
#include <optional>

// What is wrong with the simulated unit, on one phase: the elements of that limb's ladder
// changed the way the fault changes them, in the frequency region it is known to show in.
struct UnitFault
{
    enum class Kind {
        None,
        ShortedTurn,       // a lossy loop around the limb: below the first resonances
        AxialDisplacement, // the inner winding moved along the limb: 2-20 kHz and above
        RadialBuckling,    // the inner winding bent towards the core: 20 kHz - 1 MHz
        LooseClamping,     // the limb's windings lost their pressure: 20 kHz - 1 MHz
        ResidualMagnetism, // the limb's core magnetised: open-circuit sweeps below 2 kHz
        BadGroundLead,     // a poor lead on the phase's sweeps: above 1 MHz
    };

    Kind kind = Kind::None;
    char phase = 'A';

    // "healthy", or a fault name with an optional phase: "shorted-turn:B", "radial-buckling:c"
    // (the phase letter in either case). "deformed" is the radial buckling of the older single
    // winding; a fault named without a phase is on phase A.
    static std::optional<UnitFault> parse(const QString &text, QString *error = nullptr);
    static QStringList names();
    QString name() const;

    // The single winding answered while no connection is known that stands nearest to it.
    WindingModel::Kind windingKind() const;
    static UnitFault fromWindingKind(WindingModel::Kind kind);

    // Changes the unit; a phase the unit does not have (B on a single-phase unit) changes none.
    void applyTo(TransformerUnit *unit) const;
};
