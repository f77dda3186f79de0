#pragma once

#include <QString>
#include <complex>

// A transformer winding as the instrument sees it end to end: the generator drives the first
// terminal, the measuring input loads the last one with 50 ohm. The winding is a ladder of
// sections with mutually coupled series inductances, series and ground capacitances, and a core
// whose magnetising inductance links every turn, solved by nodal analysis at each frequency.
class WindingModel
{
public:
    enum class Kind { Healthy, Deformed, ShortedTurn };

    struct Parameters
    {
        int sections = 40;
        double leakageInductance = 0.06e-3; // per section, henry
        double couplingFactor = 0.85;       // air coupling falls off as factor^distance
        double seriesCapacitance = 16e-9;   // per section, farad
        double groundCapacitance = 40e-12;  // per section, farad
        double magnetisingInductance = 60.0;
        double coreTimeConstant = 2e-5; // eddy-current roll-off of the core, seconds
        double coreLossTangent = 0.2;
        double dcResistance = 1.0;          // whole winding, ohm
        double skinCornerFrequency = 200.0; // hertz
        double insulationLossTangent = 0.02;
        double loadResistance = 50.0;
        // A shorted turn shows as a lossy loop across the magnetising inductance; 0 = none.
        double shortedLoopResistance = 0.0;
        double shortedLoopInductance = 0.0;
        // Sections [groundCapacitanceFirst, groundCapacitanceLast] get their ground capacitance
        // multiplied by groundCapacitanceFactor (radial buckling brings them nearer the tank).
        int groundCapacitanceFirst = 0;
        int groundCapacitanceLast = -1;
        double groundCapacitanceFactor = 1.0;
    };

    struct Point
    {
        double amplitudeDb;
        double phaseDeg;
    };

    explicit WindingModel(Kind kind = Kind::Healthy);
    explicit WindingModel(const Parameters &parameters);

    static Parameters parametersFor(Kind kind);
    static bool kindFromName(const QString &name, Kind *kind);

    const Parameters &parameters() const { return p; }

    // Transfer function V_out / V_in at the frequency (hertz).
    std::complex<double> transfer(double frequency) const;
    Point response(double frequency) const;

private:
    Parameters p;
};
