#pragma once

#include "analysis/testtype.h"
#include "measurement/qachdataset.h"

#include <QList>
#include <QString>
#include <complex>
#include <optional>

// What the instrument's response says of the object between its terminals. The instrument
// measures H = U_out / U_in across its measuring resistance R_m, so the object in series with
// it has Z = R_m (1/H - 1) (R_m is a setting, 50 ohm unless changed); its admittance is Y = 1/Z.
// From Z follow the quantities an engineer reads off a sweep of the right kind: the magnetising
// inductance of an open-circuit sweep, the leakage impedance of a short-circuit sweep and the
// capacitance of a capacitive inter-winding sweep.
namespace Impedance {

// How the chart shows a response: the instrument's amplitude in dB and phase, or the object's
// impedance or admittance magnitude with its phase.
enum class Quantity { Amplitude, Impedance, Admittance };

std::complex<double> response(double amplitudeDb, double phaseDeg);
// Infinite when H is zero (nothing reaches the measuring input).
std::complex<double> impedance(std::complex<double> h, double measuringResistance);
std::complex<double> impedance(const QAChDataSet &point, double measuringResistance);

// The magnitude (dB, ohm or siemens) and the phase (degrees) the quantity shows for one point.
struct Reading
{
    double magnitude = 0.0;
    double phase = 0.0;
};
Reading reading(Quantity quantity, const QAChDataSet &point, double measuringResistance);

// One value derived from a sweep, with what it was derived from.
struct Derived
{
    enum class Kind { MagnetisingInductance, LeakageImpedance, Capacitance };
    Kind kind = Kind::MagnetisingInductance;
    double value = 0.0;      // henry, ohm or farad
    double inductance = 0.0; // leakage only: Im Z / omega, henry
    double frequency = 0.0;  // the frequency read, or the lower end of the frequencies used
    // The upper end of the frequencies used (capacitance), the rated frequency (leakage).
    double upperFrequency = 0.0;
    int points = 1; // how many points were used
    // Leakage only: the nameplate's short-circuit impedance and the deviation from it.
    std::optional<double> nameplate; // ohm
    double deviationPercent() const
    {
        return nameplate && *nameplate > 0 ? (value - *nameplate) / *nameplate * 100.0 : 0.0;
    }
};

// Lowest frequency point where Z is inductive: L = Im Z / omega. Below the first resonance the
// winding's capacitances hardly load the core, so the lowest frequency gives the truest value.
std::optional<Derived> magnetisingInductance(const QList<QAChDataSet> &points,
                                             double measuringResistance);

// |R + j omega_rated L| from the point nearest the rated frequency (at most a decade away), and
// the nameplate's short-circuit impedance u_k/100 * U^2 / S of the winding energised.
struct Nameplate
{
    std::optional<double> shortCircuitPercent; // u_k, %
    std::optional<double> ratedVoltageKv;      // of the winding energised, line to line
    std::optional<double> ratedPowerMva;
    double ratedFrequency = 50.0;
    std::optional<double> shortCircuitImpedance() const; // ohm
};
std::optional<Derived> leakageImpedance(const QList<QAChDataSet> &points,
                                        double measuringResistance, const Nameplate &nameplate);

// C = Im Y / omega, the median over the points up to 100 kHz where Z is capacitive within 10
// degrees: there the insulation between the windings is all the sweep sees.
std::optional<Derived> capacitance(const QList<QAChDataSet> &points, double measuringResistance);

// The value the test type allows; none for other types or a sweep that shows none.
std::optional<Derived> derive(TestType type, const QList<QAChDataSet> &points,
                              double measuringResistance, const Nameplate &nameplate);

// The numbers of a nameplate field in its order: "110/10,5" gives 110 and 10.5.
QList<double> nameplateNumbers(const QString &text);
// The rated voltage of the winding: the first, the middle or the last of the field's voltages.
std::optional<double> windingVoltage(const QString &ratedVoltage, Winding winding);

// "60.02 Гн", "3.1 кОм", "2.45 нФ": the value with an SI prefix, in the user's language.
QString formatValue(double value, const QString &unit);
// The line the comparison shows: the quantity, its value and its basis.
QString describe(const Derived &derived);

} // namespace Impedance
