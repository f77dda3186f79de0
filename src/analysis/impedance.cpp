/*
 * Derives electrical quantities from sweep points by treating amplitude and phase as a voltage
 * ratio across a measuring resistance. response() makes the pair a complex number, impedance()
 * solves it for the unknown impedance, and derive() picks by test type the routine that reads an
 * inductance, a leakage impedance or a capacitance. Those routines work on filtered points in
 * rising frequency and return nothing when no point fits. describe() words the result, while the
 * nameplate helpers extract numbers from free text.
 */
#include "impedance.h"

#include "common/figures.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Impedance {

namespace {

constexpr double pi = 3.14159265358979323846;

QString tr(const char *text)
{
    return QCoreApplication::translate("Impedance", text);
}

double omega(double frequency)
{
    return 2.0 * pi * frequency;
}

double degrees(double radians)
{
    return radians * 180.0 / pi;
}

// Later steps divide by the frequency and take its logarithm, so it must be above zero; a NaN
// would also break the ordering the sort relies on.
bool usable(const QAChDataSet &point)
{
    return std::isfinite(point.frequency) && point.frequency > 0.0 &&
           std::isfinite(point.amplitude) && std::isfinite(point.phase);
}

QList<QAChDataSet> sortedUsable(const QList<QAChDataSet> &points)
{
    QList<QAChDataSet> sorted;
    for (const QAChDataSet &point : points)
        if (usable(point))
            sorted.append(point);
    std::stable_sort(sorted.begin(), sorted.end(), [](const QAChDataSet &a, const QAChDataSet &b) {
        return a.frequency < b.frequency;
    });
    return sorted;
}

} // namespace

std::complex<double> response(double amplitudeDb, double phaseDeg)
{
    return std::polar(std::pow(10.0, amplitudeDb / 20.0), phaseDeg * pi / 180.0);
}

// Solves h = R / (R + Z) for Z: -20 dB at 0° is h = 0.1, so 50 ohm yields 450 ohm. An extremely
// low amplitude can underflow to h = 0, which becomes an infinite real part; reading(),
// leakageImpedance() and capacitance() test for it with isfinite(z.real()).
std::complex<double> impedance(std::complex<double> h, double measuringResistance)
{
    if (h == std::complex<double>(0.0))
        return {std::numeric_limits<double>::infinity(), 0.0};
    return measuringResistance * (1.0 / h - 1.0);
}

std::complex<double> impedance(const QAChDataSet &point, double measuringResistance)
{
    return impedance(response(point.amplitude, point.phase), measuringResistance);
}

Reading reading(Quantity quantity, const QAChDataSet &point, double measuringResistance)
{
    if (quantity == Quantity::Amplitude)
        return {point.amplitude, point.phase};
    const std::complex<double> z = impedance(point, measuringResistance);
    if (quantity == Quantity::Impedance)
        return {std::abs(z), degrees(std::arg(z))};
    if (!std::isfinite(z.real()))
        return {0.0, 0.0};
    const std::complex<double> y = 1.0 / z;
    return {std::abs(y), degrees(std::arg(y))};
}

std::optional<Derived> magnetisingInductance(const QList<QAChDataSet> &points,
                                             double measuringResistance)
{
    // Rising order makes this the lowest inductive point: a reactance of 314.16 ohm at 50 Hz gives
    // 1 H. Points with zero or negative reactance are passed over.
    for (const QAChDataSet &point : sortedUsable(points)) {
        const std::complex<double> z = impedance(point, measuringResistance);
        if (!std::isfinite(z.imag()) || z.imag() <= 0.0)
            continue;
        Derived d;
        d.kind = Derived::Kind::MagnetisingInductance;
        d.value = z.imag() / omega(point.frequency);
        d.frequency = point.frequency;
        return d;
    }
    return std::nullopt;
}

// A percentage of the base impedance: 10 %, 110 kV and 40 MVA give 0.1 * 12100 / 40 = 30.25 ohm.
std::optional<double> Nameplate::shortCircuitImpedance() const
{
    if (!shortCircuitPercent || !ratedVoltageKv || !ratedPowerMva || *ratedPowerMva <= 0.0)
        return std::nullopt;
    // kV squared over MVA is ohm.
    return *shortCircuitPercent / 100.0 * *ratedVoltageKv * *ratedVoltageKv / *ratedPowerMva;
}

std::optional<Derived> leakageImpedance(const QList<QAChDataSet> &points,
                                        double measuringResistance, const Nameplate &nameplate)
{
    const QList<QAChDataSet> sorted = sortedUsable(points);
    const double rated = nameplate.ratedFrequency > 0.0 ? nameplate.ratedFrequency : 50.0;
    const QAChDataSet *nearest = nullptr;
    double distance = 0.0;
    for (const QAChDataSet &point : sorted) {
        // Distance is in decades, so ratios count and not hertz: for 50 Hz, a point at 80 Hz
        // (0.20) beats one at 30 Hz (0.22). nearest points into sorted, which has to outlive it.
        const double d = std::abs(std::log10(point.frequency / rated));
        if (!nearest || d < distance) {
            nearest = &point;
            distance = d;
        }
    }
    // For a rated 50 Hz, this accepts a nearest point from 5 Hz to 500 Hz.
    if (!nearest || distance > 1.0)
        return std::nullopt;
    const std::complex<double> z = impedance(*nearest, measuringResistance);
    if (!std::isfinite(z.real()))
        return std::nullopt;
    Derived d;
    d.kind = Derived::Kind::LeakageImpedance;
    // The nameplate's impedance holds at the rated frequency: the reactance read is scaled there.
    d.inductance = z.imag() / omega(nearest->frequency);
    // The resistance stays as read: 3 + j20 ohm at 100 Hz with a rated 50 Hz gives |3 + j10| =
    // 10.44 ohm.
    d.value = std::abs(std::complex<double>(z.real(), omega(rated) * d.inductance));
    d.frequency = nearest->frequency;
    // The two frequencies are no range here: frequency is where the point was read, upperFrequency
    // where the value holds.
    d.upperFrequency = rated;
    d.nameplate = nameplate.shortCircuitImpedance();
    return d;
}

std::optional<Derived> capacitance(const QList<QAChDataSet> &points, double measuringResistance)
{
    QList<double> values;
    double lower = 0.0, upper = 0.0;
    for (const QAChDataSet &point : sortedUsable(points)) {
        if (point.frequency > 100e3)
            break;
        const std::complex<double> z = impedance(point, measuringResistance);
        if (!std::isfinite(z.real()) || std::abs(z) == 0.0)
            continue;
        const double phase = degrees(std::arg(z));
        // Accepts a nearly pure capacitance, with a phase from -100° to -80°, which also keeps the
        // imaginary part of the admittance positive.
        if (std::abs(phase + 90.0) > 10.0)
            continue;
        const std::complex<double> y = 1.0 / z;
        // lower comes from the first accepted point and upper from the last, so points skipped at
        // either end do not widen the range.
        if (values.isEmpty())
            lower = point.frequency;
        upper = point.frequency;
        values.append(y.imag() / omega(point.frequency));
    }
    if (values.isEmpty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    Derived d;
    d.kind = Derived::Kind::Capacitance;
    // The median resists stray points: 1, 2, 3 and 100 nF give 2.5 nF, where the mean would be
    // 26.5 nF.
    d.value = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    d.frequency = lower;
    d.upperFrequency = upper;
    d.points = int(n);
    return d;
}

std::optional<Derived> derive(TestType type, const QList<QAChDataSet> &points,
                              double measuringResistance, const Nameplate &nameplate)
{
    switch (type) {
    case TestType::EndToEndOpen:
        return magnetisingInductance(points, measuringResistance);
    case TestType::EndToEndShort:
        return leakageImpedance(points, measuringResistance, nameplate);
    case TestType::CapacitiveInterWinding:
        return capacitance(points, measuringResistance);
    case TestType::InductiveInterWinding:
    case TestType::Other:
        break;
    }
    return std::nullopt;
}

QList<double> nameplateNumbers(const QString &text)
{
    // Comma and point both act as the decimal mark, so "110/10,5" gives 110 and 10.5; a sign is
    // not captured.
    static const QRegularExpression number(QStringLiteral("[0-9]+(?:[.,][0-9]+)?"));
    QList<double> numbers;
    auto it = number.globalMatch(text);
    while (it.hasNext()) {
        QString n = it.next().captured();
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = n.toDouble(&ok);
        if (ok)
            numbers.append(value);
    }
    return numbers;
}

std::optional<double> windingVoltage(const QString &ratedVoltage, Winding winding)
{
    const QList<double> voltages = nameplateNumbers(ratedVoltage);
    if (voltages.isEmpty())
        return std::nullopt;
    // Voltages count by position: "115/38,5/11" gives 115 for High, 38.5 for Middle and 11 for
    // Low. Two numbers leave Middle empty, and one leaves Low empty too.
    switch (winding) {
    case Winding::High:
        return voltages.first();
    case Winding::Middle:
        return voltages.size() >= 3 ? std::optional<double>(voltages[1]) : std::nullopt;
    case Winding::Low:
        return voltages.size() >= 2 ? std::optional<double>(voltages.last()) : std::nullopt;
    }
    return std::nullopt;
}

QString formatValue(double value, const QString &unit)
{
    struct Prefix
    {
        double scale;
        const char *name;
    };
    static const Prefix prefixes[] = {{1e6, "M"},  {1e3, "k"},  {1.0, ""},   {1e-3, "m"},
                                      {1e-6, "µ"}, {1e-9, "n"}, {1e-12, "p"}};
    if (!std::isfinite(value))
        return QStringLiteral("—");
    const double magnitude = std::abs(value);
    for (const Prefix &prefix : prefixes) {
        // The 0.99995 matches rounding to four digits: 999.96 would round to 1000, so it moves up
        // to the kilo prefix. The last prefix takes everything smaller, zero included.
        if (magnitude >= prefix.scale * 0.99995 || prefix.scale == 1e-12) {
            const QString name = *prefix.name ? tr(prefix.name) : QString();
            return Figures::number(value / prefix.scale, 'g', 4) + QLatin1Char(' ') + name + unit;
        }
    }
    return Figures::number(value, 'g', 4) + QLatin1Char(' ') + unit;
}

namespace {

QString hertz(double frequency)
{
    return formatValue(frequency, tr("Hz"));
}

} // namespace

QString describe(const Derived &d)
{
    switch (d.kind) {
    case Derived::Kind::MagnetisingInductance:
        return tr("Magnetising inductance %1 (Im Z / ω at %2, open-circuit sweep)")
            .arg(formatValue(d.value, tr("H")), hertz(d.frequency));
    case Derived::Kind::LeakageImpedance: {
        QString text =
            tr("Leakage impedance %1 at %2, inductance %3 (R + jωL read at %4, short-circuit "
               "sweep)")
                .arg(formatValue(d.value, tr("Ohm")), hertz(d.upperFrequency),
                     formatValue(d.inductance, tr("H")), hertz(d.frequency));
        if (d.nameplate)
            text += QLatin1Char('\n') + tr("Nameplate u_k·U²/S = %1, deviation %2 %")
                                            .arg(formatValue(*d.nameplate, tr("Ohm")))
                                            .arg(Figures::number(d.deviationPercent(), 'f', 1));
        else
            text += QLatin1Char('\n') +
                    tr("No nameplate comparison: short-circuit voltage, rated voltage or power "
                       "missing");
        return text;
    }
    case Derived::Kind::Capacitance:
        // The point count is an int and gets its own arg() call; each call fills the lowest
        // placeholders still left, so the order of the calls matters.
        return tr("Capacitance %1 (median Im Y / ω over %2 points, %3 – %4, capacitive "
                  "inter-winding sweep)")
            .arg(formatValue(d.value, tr("F")))
            .arg(d.points)
            .arg(hertz(d.frequency), hertz(d.upperFrequency));
    }
    return QString();
}

} // namespace Impedance
