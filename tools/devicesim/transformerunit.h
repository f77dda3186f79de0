#pragma once

#include "unitconnection.h"

#include <QList>
#include <QString>
#include <QVector>
#include <optional>

// A power transformer as the simulator sees it: windings (coils) on the limbs of a core, each a
// ladder of sections between two nodes of the unit, the unit's terminals and internal junctions
// as those nodes, and the core as a magnetic circuit. Plain data: TransformerModel solves it for
// one connection, UnitFault changes it the way a fault on one phase would.
//
// Turns are counted relative to the HV winding's (1.0), and every inductance is referred to it:
// a coil of n turns links n² times a quantity given per turn squared.
struct TransformerUnit
{
    enum class Arrangement { ThreePhaseTwoWinding, AutotransformerWithTertiary, SinglePhase };

    // One winding of one limb, cut into sections from its start node to its end node.
    struct Coil
    {
        UnitTerminal::Winding winding = UnitTerminal::Winding::High;
        int limb = 0;
        int start = 0; // node numbers: the terminals first, then the junctions
        int end = 0;
        double turns = 1.0;
        // Air flux inside the coil links all its turns and every coil outside it: μ0·area/height
        // per turn squared, henry. Coils are listed from the core outwards, so an inner coil has
        // the smaller value.
        double area = 0.2;
        // The short-range part of the air inductance (flux linking some sections only): its sum
        // over the whole coil, henry, and how fast the coupling falls off per coil height.
        double localInductance = 0.03;
        double localDecay = 6.5;
        double resistance = 1.0;           // whole coil at DC, ohm
        QVector<double> seriesCapacitance; // per section, farad
        QVector<double> groundCapacitance; // per section to the core or tank; 0 for a middle coil
        QVector<double> localScale;        // per section, on its short-range inductance
        double axialShift = 0.0;           // against the other coils of the limb, in coil heights

        int sections() const { return int(seriesCapacitance.size()); }
    };

    // Two neighbouring coils of a limb: the capacitance between them, spread along their height.
    struct CoilGap
    {
        int inner = 0; // indices into coils
        int outer = 0;
        double capacitance = 0.0; // whole gap, farad
        double scaleFrom = 0.0;   // the part of the height [from, to] where the gap is changed
        double scaleTo = 0.0;
        double scale = 1.0;
    };

    // A turn shorted on itself around a limb: a loop linking the limb's flux, referred to the HV
    // winding's turns.
    struct ShortedLoop
    {
        int limb = 0;
        double resistance = 0.0;
        double inductance = 0.0;
    };

    QString vectorGroup;
    Arrangement arrangement = Arrangement::ThreePhaseTwoWinding;
    QList<UnitTerminal> terminals; // node k < terminals.size() is terminal k
    int junctions = 0;             // internal nodes after the terminals (a star point not out)
    QVector<double> terminalCapacitance; // per terminal to the tank: bushing and leads
    QList<Coil> coils;
    QList<CoilGap> gaps;
    int limbs = 3;

    // The core as a magnetic circuit: each limb's reluctance, the yoke between two neighbouring
    // limbs, and the path the flux of a limb takes outside the core (tank and air), 1/henry.
    QVector<double> limbReluctance;
    double yokeReluctance = 0.0;
    double returnReluctance = 0.0;
    double coreTimeConstant = 2e-5; // eddy-current roll-off of the laminations, seconds
    double coreLossTangent = 0.2;
    QList<ShortedLoop> shortedLoops;

    double skinCornerFrequency = 200.0; // hertz
    double insulationLossTangent = 0.01;
    double windingLossFactor = 0.04; // 1/Q of the sections' air inductance

    // The instrument: its channels' 50 ohm, and the ground lead from its cable shields to the
    // tank. A bad lead is bad on the sweeps fed at the terminals of one phase.
    double loadResistance = 50.0;
    double groundLeadResistance = 0.02;
    double groundLeadInductance = 0.3e-6;
    char badGroundLeadPhase = 0; // 'A', 'B', 'C'; 0 = none
    double badGroundLeadResistance = 1.0;
    double badGroundLeadInductance = 1.2e-6;

    // The units the simulator knows, by vector group: a three-phase two-winding unit ("YNd11",
    // "Dyn11", "YNyn0", "Yd1", ...), an autotransformer with a delta tertiary brought out
    // ("YNa0d11", "YNa0d1") and a single-phase two-winding unit ("Ii0").
    static std::optional<TransformerUnit> build(const QString &vectorGroup, QString *error);

    int nodeCount() const { return int(terminals.size()) + junctions; }
    int terminalNode(const UnitTerminal &terminal) const; // -1 when the unit has no such terminal
    // The coil of a winding on a limb (0, 1, 2 for phases A, B, C); -1 when there is none.
    int coilOf(UnitTerminal::Winding winding, int limb) const;
    // The leakage inductance between two coils of a limb, referred to the HV winding's turns: the
    // inductance an end-to-end short-circuit sweep of the first sees with the second shorted.
    double leakageInductance(int first, int second) const;
};
