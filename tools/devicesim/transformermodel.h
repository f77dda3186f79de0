#pragma once

#include "transformerunit.h"
#include "unitconnection.h"

#include <QString>
#include <QVector>
#include <complex>
#include <vector>

// A transformer unit solved for one connection of the instrument: the generator between the
// instrument's ground and the input terminal, the response channel's 50 ohm between the output
// terminal and that ground, the ground lead from it to the tank, linked terminals joined,
// grounded ones joined to the tank.
//
// Per frequency it is complex nodal analysis with the core fluxes as extra unknowns: each limb's
// sections carry the inverse of their air impedance matrix and a common EMF per turn from the
// flux of their limb, whose magnetomotive force the magnetic circuit of the core balances. The
// nodes inside the coils of a limb connect only to that limb, so they are eliminated limb by limb
// and only the terminals, junctions and fluxes are solved together.
class TransformerModel
{
public:
    TransformerModel(const TransformerUnit &unit, const UnitConnection &connection);

    // False when the connection names a terminal the unit does not have, or grounds the input.
    bool isValid() const { return valid; }
    QString error() const { return problem; }
    const UnitConnection &connection() const { return leads; }

    // V_out / V_in as the instrument's two channels see them; with leads on nothing, the
    // instrument's floor of -100 dB.
    std::complex<double> transfer(double frequency) const;
    double amplitudeDb(double frequency) const;

private:
    struct Section
    {
        int start;
        int end;
        double turns;
        double resistance; // at DC
    };
    struct Limb
    {
        std::vector<Section> sections;
        std::vector<double> inductance; // sections × sections, row-major, henry
        int localFrom = 0;              // its nodes eliminated first: [localFrom, localTo)
        int localTo = 0;
    };
    struct Capacitor
    {
        int a;
        int b; // -1 for the tank
        double capacitance;
    };

    void build(const UnitConnection &connection);
    int nodeOf(const UnitTerminal &terminal);

    TransformerUnit u;
    UnitConnection leads;
    bool valid = true;
    QString problem;
    bool badLead = false;

    // Nodes: the unit's terminals and junctions, the coils' inner nodes, then the instrument's
    // ground. Each maps to an unknown (slot); the tank has none (-1), and the input node shares the
    // instrument ground's slot with a fixed 1 V on top.
    int instrumentGround = 0;
    int inputNode = 0;
    int outputNode = 0;
    std::vector<int> parent; // joined nodes
    std::vector<int> slot;
    std::vector<bool> driven;
    int unknowns = 0;
    int shared = 0; // slots [0, shared) are solved together
    std::vector<int> fluxSlot;
    std::vector<Limb> limbs;
    std::vector<Capacitor> capacitors;
    std::vector<int> coilLimbNodes; // per node: the limb whose coil owns it, -1 for none
};
