/*
 * Checks the Impedance functions that turn a measured frequency response into impedance,
 * admittance and derived winding values. Known circuits or the simulator's models are converted to
 * the amplitude in dB and phase in degrees an instrument would report, the Impedance functions
 * work back from those points, and the result is compared with the value put in. The simulator
 * tests take their expected values largely from the model itself, the synthetic ones from closed
 * formulas. The last tests cover reading nameplate text and formatting values. The tests share no
 * state, so each can run alone.
 */
#include "analysis/impedance.h"
#include "testenv.h"
#include "transformermodel.h"
#include "transformerunit.h"
#include "windingmodel.h"

#include <QCoreApplication>
#include <QtTest>
#include <cmath>
#include <complex>
#include <functional>

namespace {

using Complex = std::complex<double>;
constexpr double pi = 3.14159265358979323846;
constexpr double rm = 50.0; // the instrument's measuring resistance

// The point the instrument reports for an object of impedance z in series with its measuring
// resistance, in the float precision it sends.
QAChDataSet pointFor(double frequency, Complex z)
{
    // The object and the measuring resistance form a voltage divider, so z = 0 gives h = 1 (0 dB)
    // and a growing z drives h towards 0. For z = 30+40j, h = 50/(80+40j): about -5.05 dB and
    // -26.57 degrees.
    const Complex h = rm / (z + rm);
    // The passage through float drops the digits a real reading would not have, so tolerances in
    // the tests have to cover that rounding as well.
    return {frequency, double(float(20.0 * std::log10(std::abs(h)))),
            double(float(std::arg(h) * 180.0 / pi))};
}

// Builds a logarithmic sweep of the impedance function z, both ends included. From 20 Hz to 2 MHz
// at 20 points per decade, n is 5 * 20 = 100, which makes 101 points.
QList<QAChDataSet> sweep(double from, double to, int perDecade,
                         const std::function<Complex(double)> &z)
{
    QList<QAChDataSet> points;
    // Rounded rather than truncated: a logarithm that comes out just below a whole number would
    // otherwise lose the last point.
    const int n = int(std::lround(std::log10(to / from) * perDecade));
    for (int i = 0; i <= n; ++i) {
        // The cast keeps i / perDecade from being an integer division, which would repeat one
        // frequency for a whole decade. At i = 0 the factor is exactly 1, so the first point is
        // exactly `from`; tests compare against that.
        const double f = from * std::pow(10.0, double(i) / perDecade);
        points.append(pointFor(f, z(f)));
    }
    return points;
}

// Angular frequency in rad/s for f in Hz.
double w(double f)
{
    return 2.0 * pi * f;
}

// Like sweep(), but the model supplies amplitude and phase itself, so no impedance is assumed
// here. The spacing is fixed at 50 points per decade.
QList<QAChDataSet> simulatorSweep(const WindingModel &model, double from, double to)
{
    QList<QAChDataSet> points;
    for (int i = 0;; ++i) {
        const double f = from * std::pow(10.0, i / 50.0);
        // The margin of 0.01 % keeps the end point when pow() lands slightly above `to`. It cannot
        // let in another point, as neighbouring frequencies lie about 4.7 % apart.
        if (f > to * 1.0001)
            break;
        const WindingModel::Point p = model.response(f);
        points.append({f, double(float(p.amplitudeDb)), double(float(p.phaseDeg))});
    }
    return points;
}

} // namespace

// QtTest runs the private slots in the order declared and calls a slot ending in _data first, to
// fill the rows for the test of the same name. Renaming one of such a pair without the other
// breaks the link.
class TestImpedance : public QObject
{
    Q_OBJECT

private slots:
    void impedanceFromResponse_data();
    void impedanceFromResponse();
    void admittanceIsTheInverse();
    void silentInputGivesNoFiniteImpedance();
    void derivedFromSyntheticSweeps();
    void derivedOnlyWhereTheTestTypeAllows();
    void magnetisingInductanceOfSimulator();
    void derivedFromSimulatorUnit();
    void nameplateNumbersAndWindingVoltage_data();
    void nameplateNumbersAndWindingVoltage();
    void valuesWithPrefixes_data();
    void valuesWithPrefixes();
};

// A series R-L-C and a parallel one, across the whole band the instrument sweeps: from almost all
// of the generator on the measuring input to almost nothing of it.
void TestImpedance::impedanceFromResponse_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<int>("circuit");
    // With the coil and capacitor used in the test, resonance lies near 82 kHz. The first four
    // frequencies are below it and the last two above, so both signs of reactance occur in each
    // circuit.
    const QList<double> frequencies = {20.0, 50.0, 1e3, 12.5e3, 200e3, 2e6};
    for (int circuit = 0; circuit < 2; ++circuit)
        for (double f : frequencies)
            QTest::addRow("%s %g Hz", circuit ? "parallel" : "series", f) << f << circuit;
}

// Computes the circuit's impedance directly, turns it into dB and degrees, and expects the way
// back to give the same complex number within 0.1 %. The values stay in double here, so the bound
// judges the conversion and not the instrument's rounding.
void TestImpedance::impedanceFromResponse()
{
    QFETCH(double, frequency);
    QFETCH(int, circuit);
    const double r = 120.0, l = 0.8e-3, c = 4.7e-9;
    const Complex zr(r), zl(0.0, w(frequency) * l), zc(0.0, -1.0 / (w(frequency) * c));
    // Circuit 0 adds the three impedances in series, circuit 1 adds their admittances in parallel.
    const Complex expected = circuit ? 1.0 / (1.0 / zr + 1.0 / zl + 1.0 / zc) : zr + zl + zc;
    const Complex h = rm / (expected + rm);
    const Complex z = Impedance::impedance(
        Impedance::response(20.0 * std::log10(std::abs(h)), std::arg(h) * 180.0 / pi), rm);
    QVERIFY2(std::abs(z - expected) / std::abs(expected) < 1e-3,
             qPrintable(QStringLiteral("%1%2j, expected %3%4j")
                            .arg(z.real())
                            .arg(z.imag(), 0, 'g', 6)
                            .arg(expected.real())
                            .arg(expected.imag(), 0, 'g', 6)));

    const QAChDataSet point{frequency, 20.0 * std::log10(std::abs(h)), std::arg(h) * 180.0 / pi};
    const Impedance::Reading zReading =
        Impedance::reading(Impedance::Quantity::Impedance, point, rm);
    QVERIFY(std::abs(zReading.magnitude - std::abs(expected)) / std::abs(expected) < 1e-3);
    // 0.06 degrees is roughly 1e-3 radian, matching the relative bound on the magnitude. A plain
    // difference is enough: the positive resistance keeps the phase within 90 degrees of zero,
    // away from the jump at 180.
    QVERIFY(std::abs(zReading.phase - std::arg(expected) * 180.0 / pi) < 0.06);
}

void TestImpedance::admittanceIsTheInverse()
{
    const QAChDataSet point = pointFor(1e3, Complex(30.0, 40.0));
    const auto y = Impedance::reading(Impedance::Quantity::Admittance, point, rm);
    // |30+40j| is 50 ohm, so the admittance is 0.02 S. Its phase is the impedance's with the sign
    // turned, -53.13 degrees, hence the sum in the next check.
    QVERIFY(std::abs(y.magnitude - 1.0 / 50.0) < 1e-6);
    QVERIFY(std::abs(y.phase + std::atan2(40.0, 30.0) * 180.0 / pi) < 1e-3);
    const auto a = Impedance::reading(Impedance::Quantity::Amplitude, point, rm);
    QCOMPARE(a.magnitude, point.amplitude);
    QCOMPARE(a.phase, point.phase);
    // Another measuring resistance reads another object from the same response.
    const Complex z100 = Impedance::impedance(point, 100.0);
    // With h = rm / (z + rm), reading at 100 ohm gives 100 / h - 100 = 2 * (z + 50) - 100, which
    // is 60+80j for this object.
    QVERIFY(std::abs(z100 - 2.0 * (Complex(30.0, 40.0) + rm) + 100.0) < 1e-3);
}

void TestImpedance::silentInputGivesNoFiniteImpedance()
{
    // A response of zero means dividing by zero. Infinity and NaN both pass; only a finite number,
    // which could be mistaken for a measurement, fails.
    QVERIFY(!std::isfinite(Impedance::impedance(Complex(0.0), rm).real()));
    const QAChDataSet silent{100.0, -std::numeric_limits<double>::infinity(), 0.0};
    const auto y = Impedance::reading(Impedance::Quantity::Admittance, silent, rm);
    // Minus infinity dB is h = 0, and the admittance h / (rm * (1 - h)) is then exactly 0. A NaN
    // from inverting a non-finite impedance would fail here.
    QCOMPARE(y.magnitude, 0.0);
    QVERIFY(!Impedance::magnetisingInductance({silent}, rm));
    QVERIFY(!Impedance::capacitance({silent}, rm));
}

void TestImpedance::derivedFromSyntheticSweeps()
{
    // Open circuit: winding resistance and magnetising inductance, the first resonance far up.
    const double lm = 60.0, rw = 1.5;
    // 60 H with 2 nF in parallel resonates near 459 Hz. At 20 Hz the capacitance already raises
    // the reactance by about 0.19 %, which the 0.3 % bound below leaves room for.
    const auto open = sweep(20.0, 2e6, 20, [&](double f) {
        const Complex zl(rw, w(f) * lm);
        const Complex zc(0.0, -1.0 / (w(f) * 2e-9));
        return zl * zc / (zl + zc);
    });
    const auto l = Impedance::magnetisingInductance(open, rm);
    QVERIFY(l);
    QCOMPARE(l->frequency, 20.0);
    QVERIFY2(std::abs(l->value - lm) / lm < 3e-3, qPrintable(QString::number(l->value)));

    // Short circuit: 110 kV, 40 MVA, u_k 10.5 %: 31.76 ohm, almost all of it leakage reactance.
    Impedance::Nameplate plate;
    plate.shortCircuitPercent = 10.5;
    plate.ratedVoltageKv = 110.0;
    plate.ratedPowerMva = 40.0;
    // kV squared over MVA gives ohms directly, as the powers of ten cancel.
    const double zk = 0.105 * 110.0 * 110.0 / 40.0;
    const double lk = zk * 1.02 / w(50.0); // 2 % above the nameplate
    const auto shorted = sweep(20.0, 2e6, 10, [&](double f) { return Complex(0.4, w(f) * lk); });
    const auto k = Impedance::leakageImpedance(shorted, rm, plate);
    QVERIFY(k);
    // At 10 points per decade from 20 Hz, the point nearest 50 Hz is 20 * 10^0.4, about 50.24 Hz.
    QVERIFY(std::abs(k->frequency - 50.0) < 1.0);
    QCOMPARE(k->upperFrequency, 50.0);
    QVERIFY(std::abs(k->inductance - lk) / lk < 1e-3);
    QVERIFY(k->nameplate && std::abs(*k->nameplate - zk) < 1e-9);
    // The reactance at 50.24 Hz would be about 2.5 % above the nameplate, outside this bound, so
    // the comparison has to refer to 50 Hz itself.
    QVERIFY2(std::abs(k->deviationPercent() - 2.0) < 0.1,
             qPrintable(QString::number(k->deviationPercent())));
    QVERIFY(Impedance::describe(*k).contains(QLatin1String("2,0")));
    // Without the power the nameplate says nothing to compare with.
    plate.ratedPowerMva.reset();
    QVERIFY(!Impedance::leakageImpedance(shorted, rm, plate)->nameplate);
    // A sweep that starts above 500 Hz has no point near the rated frequency.
    QVERIFY(!Impedance::leakageImpedance(sweep(1e3, 1e6, 10, [](double) { return Complex(1, 1); }),
                                         rm, plate));

    // Capacitive inter-winding: the insulation's capacitance with a little loss, then the
    // windings' own inductance above 200 kHz.
    const double cw = 3.3e-9;
    // The loss is a conductance of 0.005 times the susceptance. The 50 uH in series resonates with
    // the 3.3 nF near 392 kHz, beyond which the object is inductive.
    const auto capacitive = sweep(20.0, 2e6, 20, [&](double f) {
        const Complex y(w(f) * cw * 0.005, w(f) * cw);
        return 1.0 / y + Complex(5.0, w(f) * 50e-6);
    });
    const auto c = Impedance::capacitance(capacitive, rm);
    QVERIFY(c);
    QVERIFY2(std::abs(c->value - cw) / cw < 1e-2, qPrintable(QString::number(c->value)));
    QCOMPARE(c->frequency, 20.0);
    // At 100 kHz the series inductance already makes the capacitance look about 7 % larger, so
    // higher points must stay out of the range used.
    QVERIFY(c->upperFrequency <= 100e3);
    QVERIFY(c->points > 10);
}

void TestImpedance::derivedOnlyWhereTheTestTypeAllows()
{
    // One object, 1 ohm with 0.1 H, serves for every test type, so only the type decides which
    // value comes out, or whether there is one.
    const auto points = sweep(20.0, 1e6, 10, [](double f) { return Complex(1.0, w(f) * 0.1); });
    const Impedance::Nameplate plate;
    using K = Impedance::Derived::Kind;
    QCOMPARE(Impedance::derive(TestType::EndToEndOpen, points, rm, plate)->kind,
             K::MagnetisingInductance);
    // The empty nameplate does not prevent a leakage result; it only leaves nothing to compare it
    // with.
    QCOMPARE(Impedance::derive(TestType::EndToEndShort, points, rm, plate)->kind,
             K::LeakageImpedance);
    // An inductive object shows no capacitance.
    QVERIFY(!Impedance::derive(TestType::CapacitiveInterWinding, points, rm, plate));
    QVERIFY(!Impedance::derive(TestType::InductiveInterWinding, points, rm, plate));
    QVERIFY(!Impedance::derive(TestType::Other, points, rm, plate));
    QVERIFY(!Impedance::derive(TestType::EndToEndOpen, {}, rm, plate));
}

// The simulator's healthy winding, read as the instrument reports it: the lowest point gives the
// core's magnetising inductance within the few hundredths of a henry its capacitances add.
void TestImpedance::magnetisingInductanceOfSimulator()
{
    const WindingModel model(WindingModel::Kind::Healthy);
    const auto l = Impedance::magnetisingInductance(simulatorSweep(model, 20.0, 2e6), rm);
    QVERIFY(l);
    QCOMPARE(l->frequency, 20.0);
    // Taken from the model's own parameters, so the expectation follows when the simulator's
    // winding is changed.
    const double expected = model.parameters().magnetisingInductance;
    QVERIFY2(std::abs(l->value - expected) / expected < 2e-3,
             qPrintable(QString::number(l->value, 'f', 3)));
}

namespace {

// The simulator's whole unit swept as the program would ask it to.
QList<QAChDataSet> unitSweep(const TransformerUnit &unit, const QString &input,
                             const QString &output, const QString &linked, double from, double to)
{
    QString error;
    const auto connection = UnitConnection::fromFields(input, output, linked, QString(), &error);
    // A rejected connection gives an empty sweep and the error text is dropped. Callers have to
    // check the list or the value derived from it, or a mistyped terminal would go unnoticed.
    if (!connection)
        return {};
    const TransformerModel model(unit, *connection);
    QList<QAChDataSet> points;
    for (int i = 0;; ++i) {
        const double f = from * std::pow(10.0, i / 50.0);
        if (f > to * 1.0001)
            break;
        const Complex h = model.transfer(f);
        points.append({f, double(float(20.0 * std::log10(std::abs(h)))),
                       double(float(std::arg(h) * 180.0 / pi))});
    }
    return points;
}

} // namespace

// The simulator's 63 MVA, 115 / 10.5 kV YNd11 unit: its HV winding alone on the first limb has
// 60 H, the HV and LV coils of that limb a leakage inductance the model states, and a 3 nF gap
// between them.
void TestImpedance::derivedFromSimulatorUnit()
{
    QString error;
    const auto unit = TransformerUnit::build(QStringLiteral("YNd11"), &error);
    QVERIFY2(unit, qPrintable(error));

    const auto open = unitSweep(*unit, "A", "N", QString(), 20.0, 2e6);
    QVERIFY(!open.isEmpty());
    const auto l = Impedance::derive(TestType::EndToEndOpen, open, rm, {});
    QVERIFY(l);
    QVERIFY2(std::abs(l->value - 60.0) / 60.0 < 0.01, qPrintable(QString::number(l->value)));

    const int hv = unit->coilOf(UnitTerminal::Winding::High, 0);
    const int lv = unit->coilOf(UnitTerminal::Winding::Low, 0);
    const double lk = unit->leakageInductance(hv, lv);
    // Linking the three low-voltage terminals shorts that winding, so mainly the leakage
    // inductance between the two coils remains visible from A to N.
    const auto shorted = unitSweep(*unit, "A", "N", "a b c", 20.0, 2e6);
    Impedance::Nameplate plate;
    plate.ratedVoltageKv = 115.0;
    // Solves u_k / 100 * U^2 / S = 2 * pi * 50 * lk for u_k. Since the nameplate is made from the
    // model, the deviation checked below should be close to zero.
    plate.ratedPowerMva = 63.0;
    // The nameplate's u_k is what the model's leakage reactance makes at 50 Hz.
    plate.shortCircuitPercent = 2 * pi * 50 * lk * 63.0 / (115.0 * 115.0) * 100.0;
    const auto k = Impedance::derive(TestType::EndToEndShort, shorted, rm, plate);
    QVERIFY(k);
    QVERIFY2(std::abs(k->inductance - lk) / lk < 0.02,
             qPrintable(QStringLiteral("%1 H against %2 H").arg(k->inductance).arg(lk)));
    QVERIFY2(std::abs(k->deviationPercent()) < 2.0,
             qPrintable(QString::number(k->deviationPercent())));

    const auto capacitive = unitSweep(*unit, "A", "a", QString(), 20.0, 2e6);
    const auto c = Impedance::derive(TestType::CapacitiveInterWinding, capacitive, rm, {});
    QVERIFY(c);
    // The first limb's gap, with a little of the other limbs' reached through the windings.
    QVERIFY2(c->value > 3e-9 && c->value < 3e-9 * 1.25, qPrintable(QString::number(c->value)));
}

void TestImpedance::nameplateNumbersAndWindingVoltage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<double>>("numbers");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("middle");
    QTest::addColumn<double>("low");
    // In the rows 0.0 stands for no value. Of two numbers the second belongs to the low winding,
    // not the middle one, and a single number to the high winding. Comma and point both serve as
    // decimal mark.
    QTest::newRow("two windings") << "110/10,5" << QList<double>{110.0, 10.5} << 110.0 << 0.0
                                  << 10.5;
    QTest::newRow("three windings, lines")
        << "230\n121\n11" << QList<double>{230, 121, 11} << 230.0 << 121.0 << 11.0;
    QTest::newRow("with units") << "115 кВ / 6.3 кВ" << QList<double>{115, 6.3} << 115.0 << 0.0
                                << 6.3;
    QTest::newRow("one") << "35" << QList<double>{35} << 35.0 << 0.0 << 0.0;
    QTest::newRow("empty") << "" << QList<double>{} << 0.0 << 0.0 << 0.0;
}

void TestImpedance::nameplateNumbersAndWindingVoltage()
{
    QFETCH(QString, text);
    QFETCH(QList<double>, numbers);
    QFETCH(double, high);
    QFETCH(double, middle);
    QFETCH(double, low);
    QCOMPARE(Impedance::nameplateNumbers(text), numbers);
    QCOMPARE(Impedance::windingVoltage(text, Winding::High).value_or(0.0), high);
    QCOMPARE(Impedance::windingVoltage(text, Winding::Middle).value_or(0.0), middle);
    QCOMPARE(Impedance::windingVoltage(text, Winding::Low).value_or(0.0), low);
}

void TestImpedance::valuesWithPrefixes_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    QTest::newRow("henry") << 60.0215 << "H"
                           << "60,02 H";
    QTest::newRow("kilo-ohm") << 3140.0 << "Ohm"
                              << "3,14 kOhm";
    QTest::newRow("nanofarad") << 2.45e-9 << "F"
                               << "2,45 nF";
    QTest::newRow("picofarad") << 820e-12 << "F"
                               << "820 pF";
    QTest::newRow("just under a kilo") << 999.9 << "Hz"
                                       << "999,9 Hz";
    // Four significant digits turn 999.96 into 1000, so the prefix has to suit the rounded value;
    // otherwise this would read 1000 Hz. 999.9 above still fits in four digits and stays without a
    // prefix.
    QTest::newRow("rounds up to a kilo") << 999.96 << "Hz"
                                         << "1 kHz";
    QTest::newRow("megahertz") << 2e6 << "Hz"
                               << "2 MHz";
}

void TestImpedance::valuesWithPrefixes()
{
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QCOMPARE(Impedance::formatValue(value, unit), text);
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it; without that the test does not link.
ORVIX_TEST_MAIN(TestImpedance)
#include "tst_impedance.moc"
