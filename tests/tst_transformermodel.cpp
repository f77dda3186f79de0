/*
 * Checks a simulated transformer, built from a vector group and a fault name, against the
 * behaviour expected of real frequency-response sweeps. The helpers turn group, fault and lead
 * names into a unit, a model for one connection and a 400-point curve; the tests then either
 * compare two curves through CurveComparison or read single levels in dB. Healthy units are
 * checked for phase symmetry, leakage level, turns ratio and capacitance, faulty ones for the
 * phase and frequency region where the fault appears. The remaining tests cover the text side:
 * terminal markings, planned sweeps, the connection file and input that must be refused.
 */
#include "analysis/curvecomparison.h"
#include "analysis/testplan.h"
#include "testenv.h"
#include "transformermodel.h"
#include "unitfault.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using Verdict = CurveComparison::Verdict;
using Region = CurveComparison::LevelRegion;

namespace {

const double pi = 3.14159265358979323846;

// Holds bare pointers and owns nothing: strings made at run time have to outlive the Leads that
// point to them. The text is UTF-8.
struct Leads
{
    const char *input;
    const char *output;
    const char *linked;
    const char *grounded;
};

// A group or fault that does not parse stops the program, since a helper returning a value cannot
// use QVERIFY to leave the test. The healthy unit takes the same path, with "healthy" parsed and
// applied as a fault.
TransformerUnit unitOf(const QString &group, const QString &fault = QStringLiteral("healthy"))
{
    QString error;
    std::optional<TransformerUnit> unit = TransformerUnit::build(group, &error);
    if (!unit)
        qFatal("%s", qPrintable(error));
    const std::optional<UnitFault> f = UnitFault::parse(fault, &error);
    if (!f)
        qFatal("%s", qPrintable(error));
    f->applyTo(&*unit);
    return *unit;
}

// Only text that does not parse is fatal here. A terminal that reads well but is not on the unit
// still yields a model, one whose isValid() is false, and the last test depends on that.
TransformerModel modelOf(const TransformerUnit &unit, const Leads &leads)
{
    QString error;
    const auto connection = UnitConnection::fromFields(
        QString::fromUtf8(leads.input), QString::fromUtf8(leads.output),
        QString::fromUtf8(leads.linked), QString::fromUtf8(leads.grounded), &error);
    if (!connection)
        qFatal("%s", qPrintable(error));
    return TransformerModel(unit, *connection);
}

// 400 log-spaced points from 20 Hz to 2 MHz, as a measurement holds them.
QList<QAChDataSet> sweep(const TransformerUnit &unit, const Leads &leads)
{
    const TransformerModel model = modelOf(unit, leads);
    QList<QAChDataSet> points;
    const int count = 400;
    for (int i = 0; i < count; ++i) {
        // The exponent runs from 0 to 1, so i = 0 gives 20 Hz and i = 399 gives 20 * 1e5 = 2 MHz,
        // each point about 2.9 % above the one before. Without the cast to double the integer
        // division would give 0 for all but the last point.
        const double f = 20.0 * std::pow(1e5, double(i) / (count - 1));
        const std::complex<double> h = model.transfer(f);
        // Frequency in Hz, level in dB, phase in degrees.
        points.append({f, 20.0 * std::log10(std::abs(h)), std::arg(h) * 180.0 / pi});
    }
    return points;
}

// Largest level difference in dB between the two curves from `from` to `to`, whatever its sign. A
// band without samples gives 0, which passes an upper limit but fails a lower one.
double largestDifference(const CurveComparison &c, double from, double to)
{
    const CurveComparison::Samples s = c.samples(from, to);
    double largest = 0.0;
    for (int k = 0; k < s.frequency.size(); ++k)
        largest = std::max(largest, std::abs(s.test[k] - s.reference[k]));
    return largest;
}

// The fifteen sweeps of a YNd11 unit, phase by phase within each test type.
const Leads ynd11Plan[15] = {
    {"A", "N", "", ""},      {"B", "N", "", ""},      {"C", "N", "", ""},
    {"a", "c", "", ""},      {"b", "a", "", ""},      {"c", "b", "", ""},
    {"A", "N", "a b c", ""}, {"B", "N", "a b c", ""}, {"C", "N", "a b c", ""},
    {"A", "a", "", ""},      {"B", "b", "", ""},      {"C", "c", "", ""},
    {"A", "a", "", "N c"},   {"B", "b", "", "N a"},   {"C", "c", "", "N b"},
};

} // namespace

class TestTransformerModel : public QObject
{
    Q_OBJECT

private slots:
    void outerPhasesAgreeMiddleDiffersBelowTwoKilohertz_data();
    void outerPhasesAgreeMiddleDiffersBelowTwoKilohertz();
    void shortCircuitIsFlatAtTheLeakageLevel_data();
    void shortCircuitIsFlatAtTheLeakageLevel();
    void interWindingSweepsFollowTheTurnsRatioAndCapacitance();
    void shortedTurnOnBMarksOnlyPhaseB();
    void faultsShowInTheirRegion_data();
    void faultsShowInTheirRegion();
    void deltaLimbFollowsTheClockNumber_data();
    void deltaLimbFollowsTheClockNumber();
    void terminalsInEveryMarking_data();
    void terminalsInEveryMarking();
    void everyPlannedSweepIsOnTheUnit_data();
    void everyPlannedSweepIsOnTheUnit();
    void connectionFileAndItsErrors();
    void unknownUnitsFaultsAndTerminals();
};

void TestTransformerModel::outerPhasesAgreeMiddleDiffersBelowTwoKilohertz_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("ends"); // input, output for phases A, B, C
    QTest::newRow("YNd11 HV") << "YNd11" << QStringList{"A", "N", "B", "N", "C", "N"};
    // The phases of a delta are measured limb by limb: in YNd11 limb A's LV winding lies between a
    // and c, limb B's between b and a.
    QTest::newRow("YNd11 LV") << "YNd11" << QStringList{"a", "c", "b", "a", "c", "b"};
    QTest::newRow("Dyn11 HV") << "Dyn11" << QStringList{"A", "B", "B", "C", "C", "A"};
    QTest::newRow("Dyn11 LV") << "Dyn11" << QStringList{"a", "n", "b", "n", "c", "n"};
    QTest::newRow("YNa0d11 series") << "YNa0d11" << QStringList{"A", "Am", "B", "Bm", "C", "Cm"};
    QTest::newRow("YNa0d11 common") << "YNa0d11" << QStringList{"Am", "N", "Bm", "N", "Cm", "N"};
}

void TestTransformerModel::outerPhasesAgreeMiddleDiffersBelowTwoKilohertz()
{
    QFETCH(QString, group);
    QFETCH(QStringList, ends);
    const TransformerUnit unit = unitOf(group);
    QList<QAChDataSet> phase[3];
    // Phase p takes entries 2p and 2p + 1 of `ends`, so B (p = 1) uses entries 2 and 3.
    for (int p = 0; p < 3; ++p) {
        // Named arrays keep the bytes alive until sweep() returns, as Leads stores only pointers
        // into them.
        const QByteArray in = ends[2 * p].toUtf8();
        const QByteArray out = ends[2 * p + 1].toUtf8();
        phase[p] = sweep(unit, {in.constData(), out.constData(), "", ""});
    }
    // Phases A and C sit on the outer limbs and see the same magnetic path, so their curves should
    // agree, including in the low band the core shapes.
    const CurveComparison outer(phase[0], phase[2]);
    QVERIFY2(
        *outer.relativeFactor(CurveComparison::LowFactorBand).value >= 2.0,
        qPrintable(QString::number(*outer.relativeFactor(CurveComparison::LowFactorBand).value)));
    QCOMPARE(outer.verdict(), Verdict::Normal);
    QVERIFY(largestDifference(outer, 0.0, 2e3) < 0.5);

    // The middle limb has a different path through the core, so phase B has to stand apart at low
    // frequency. A difference of 2 dB or less would mean the model treats the limbs as equal.
    const CurveComparison middle(phase[0], phase[1]);
    const double below = largestDifference(middle, 0.0, 2e3);
    QVERIFY2(below > 2.0, qPrintable(QString::number(below)));
    // Above the core's region the limbs are alike.
    QVERIFY2(largestDifference(middle, 20e3, 2e6) < 0.5,
             qPrintable(QString::number(largestDifference(middle, 20e3, 2e6))));
}

void TestTransformerModel::shortCircuitIsFlatAtTheLeakageLevel_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("linked");
    QTest::newRow("YNd11, LV linked") << "YNd11"
                                      << "a b c";
    QTest::newRow("single phase") << "Ii0"
                                  << "a n";
}

void TestTransformerModel::shortCircuitIsFlatAtTheLeakageLevel()
{
    QFETCH(QString, group);
    QFETCH(QString, linked);
    const TransformerUnit unit = unitOf(group);
    const QByteArray l = linked.toUtf8();
    // Leakage between the HV and LV coils of the first limb, the pair that the sweep on phase A
    // with LV shorted involves.
    const double leakage = unit.leakageInductance(unit.coilOf(UnitTerminal::Winding::High, 0),
                                                  unit.coilOf(UnitTerminal::Winding::Low, 0));
    const TransformerModel sc = modelOf(unit, {"A", "N", l.constData(), ""});
    const TransformerModel oc = modelOf(unit, {"A", "N", "", ""});
    for (double f : {20.0, 30.0, 40.0}) {
        // With LV shorted, the winding is its leakage reactance in series with the 50 ohm input,
        // so the level is that of the divider 50 / |50 + jωL|. If ωL were 50 ohm, the ratio would
        // be 1/√2, or about -3 dB.
        const double expected =
            20.0 *
            std::log10(50.0 / std::abs(50.0 + 2.0 * pi * f * leakage * std::complex(0.0, 1.0)));
        QVERIFY2(std::abs(sc.amplitudeDb(f) - expected) < 0.5,
                 qPrintable(QStringLiteral("%1 Hz: %2 dB, leakage gives %3 dB")
                                .arg(f)
                                .arg(sc.amplitudeDb(f))
                                .arg(expected)));
        // The open-circuit sweep is the magnetising inductance's, tens of dB lower.
        QVERIFY(oc.amplitudeDb(f) < sc.amplitudeDb(f) - 20.0);
    }
    // Flat means the 50 ohm dominates. A sweep ruled by the inductance would fall 6 dB from 20 to
    // 40 Hz; for the plain divider, 1.5 dB allows a reactance of about 20 ohm at 20 Hz.
    QVERIFY(std::abs(sc.amplitudeDb(20.0) - sc.amplitudeDb(40.0)) < 1.5);
    // The single-phase unit is left out, having no phase B to measure.
    if (unit.limbs == 3) {
        // The core has no part in it: the middle phase gives the same level.
        const TransformerModel middle = modelOf(unit, {"B", "N", l.constData(), ""});
        QVERIFY(std::abs(middle.amplitudeDb(20.0) - sc.amplitudeDb(20.0)) < 0.2);
    }
}

void TestTransformerModel::interWindingSweepsFollowTheTurnsRatioAndCapacitance()
{
    const TransformerUnit unit = unitOf(QStringLiteral("YNd11"));
    // The LV coil's turns serve directly as the ratio to HV, so they count relative to an HV
    // winding of one. A value of 0.1 would put the expected level at -20 dB.
    const double ratio = unit.coils[unit.coilOf(UnitTerminal::Winding::Low, 0)].turns;
    // Inductive: both windings of the limb grounded at their far ends, the LV winding's EMF on
    // the 50 ohm, loaded a little by the other two limbs of the delta.
    const TransformerModel iiw = modelOf(unit, {"A", "a", "", "N c"});
    QVERIFY2(std::abs(iiw.amplitudeDb(200.0) - 20.0 * std::log10(ratio)) < 0.5,
             qPrintable(QString::number(iiw.amplitudeDb(200.0))));
    // Capacitive: rising with frequency, 20 dB per decade at the bottom.
    const TransformerModel ciw = modelOf(unit, {"A", "a", "", ""});
    QVERIFY(ciw.amplitudeDb(20.0) < -70.0);
    // From 20 to 40 Hz is one octave, and 20 dB per decade makes that 20 * log10(2), about 6 dB.
    QVERIFY(std::abs(ciw.amplitudeDb(40.0) - ciw.amplitudeDb(20.0) - 6.0) < 1.0);
    QVERIFY(ciw.amplitudeDb(1e6) > -40.0);
}

// What the demo shows: the fifteen sweeps of a unit with a shorted turn on B compared with the
// same unit healthy. B's sweeps, and only they, get a verdict worse than normal, though the
// shorted limb pulls the others' low band too (the delta and the core join the limbs).
void TestTransformerModel::shortedTurnOnBMarksOnlyPhaseB()
{
    const TransformerUnit healthy = unitOf(QStringLiteral("YNd11"));
    const TransformerUnit faulty =
        unitOf(QStringLiteral("YNd11"), QStringLiteral("shorted-turn:B"));
    for (int row = 0; row < 15; ++row) {
        const CurveComparison c(sweep(healthy, ynd11Plan[row]), sweep(faulty, ynd11Plan[row]));
        // The plan holds three phases per test type, so phase B is at rows 1, 4, 7, 10 and 13.
        const bool phaseB = row % 3 == 1;
        const QString what =
            QStringLiteral("sweep %1 %2→%3: %4, below 2 kHz %5 dB")
                .arg(row + 1)
                .arg(QLatin1String(ynd11Plan[row].input), QLatin1String(ynd11Plan[row].output),
                     CurveComparison::verdictText(c.verdict()))
                .arg(largestDifference(c, 0.0, 2e3), 0, 'f', 1);
        // Passes when exactly one side is true: a normal verdict on A or C, or a worse one on B.
        // It therefore catches a missed fault as well as a false alarm.
        QVERIFY2((c.verdict() == Verdict::Normal) != phaseB, qPrintable(what));
        // The open-circuit sweeps of B change most where the core shapes them.
        if (row == 1 || row == 4)
            QVERIFY2(largestDifference(c, 0.0, 2e3) > 20.0, qPrintable(what));
    }
}

void TestTransformerModel::faultsShowInTheirRegion_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("row");     // of the YNd11 plan, a sweep of phase B
    QTest::addColumn<int>("regions"); // bits of the regions the largest difference may lie in
    // Each region is one bit, so a row can accept more than one, as the axial displacement on the
    // HV winding does.
    const int core = 1 << Region::BelowTwoKilohertz;
    const int interaction = 1 << Region::TwoToTwentyKilohertz;
    const int winding = 1 << Region::TwentyKilohertzToOneMegahertz;
    const int leads = 1 << Region::AboveOneMegahertz;
    QTest::newRow("shorted turn") << "shorted-turn:B" << 1 << core;
    QTest::newRow("residual magnetism") << "residual-magnetism:B" << 1 << core;
    QTest::newRow("axial displacement, HV")
        << "axial-displacement:B" << 1 << (interaction | winding);
    // Row 10 is the capacitive sweep from B to b. Moving one winding along the other changes the
    // capacitance between them, hence a narrower expectation than for the HV sweep.
    QTest::newRow("axial displacement, inter-winding")
        << "axial-displacement:B" << 10 << interaction;
    QTest::newRow("radial buckling") << "radial-buckling:B" << 1 << winding;
    QTest::newRow("loose clamping") << "loose-clamping:B" << 1 << winding;
    QTest::newRow("bad ground lead") << "bad-ground-lead:B" << 1 << leads;
}

// The largest difference from the healthy unit lies in the fault's own region, the region the
// core shapes is left alone by faults of the windings and leads, and phase A's open-circuit sweep
// keeps a normal verdict.
void TestTransformerModel::faultsShowInTheirRegion()
{
    QFETCH(QString, fault);
    QFETCH(int, row);
    QFETCH(int, regions);
    const TransformerUnit healthy = unitOf(QStringLiteral("YNd11"));
    const TransformerUnit faulty = unitOf(QStringLiteral("YNd11"), fault);
    const CurveComparison b(sweep(healthy, ynd11Plan[row]), sweep(faulty, ynd11Plan[row]));
    QString differences;
    // Starts from the first region and moves only on a strictly larger difference, so a tie stays
    // with the lower region. The differences of all regions are gathered for the failure message.
    int largest = 0;
    for (int r = 0; r < CurveComparison::levelRegionCount; ++r) {
        const double d = *b.levelIndicators(Region(r)).largestDifference;
        differences += QStringLiteral(" %1").arg(d, 0, 'f', 2);
        if (d > *b.levelIndicators(Region(largest)).largestDifference)
            largest = r;
    }
    QVERIFY2(regions & (1 << largest), qPrintable(differences));
    // Without this floor a fault that changed nothing would pass for the first region: with every
    // difference 0, `largest` stays 0.
    QVERIFY2(*b.levelIndicators(Region(largest)).largestDifference > 1.0, qPrintable(differences));
    // Skipped for the shorted turn and residual magnetism, whose difference is meant to lie below
    // 2 kHz.
    if (!(regions & (1 << Region::BelowTwoKilohertz)))
        QVERIFY2(*b.levelIndicators(Region::BelowTwoKilohertz).largestDifference < 0.5,
                 qPrintable(differences));
    const CurveComparison a(sweep(healthy, ynd11Plan[0]), sweep(faulty, ynd11Plan[0]));
    QCOMPARE(a.verdict(), Verdict::Normal);
}

void TestTransformerModel::deltaLimbFollowsTheClockNumber_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("limbA"); // the two terminals limb A's delta winding lies between
    // Two pairs of terminals, one for each of the other limbs.
    QTest::addColumn<QStringList>("others");
    QTest::newRow("YNd11") << "YNd11" << QStringList{"a", "c"} << QStringList{"b", "a", "c", "b"};
    QTest::newRow("YNd1") << "YNd1" << QStringList{"a", "b"} << QStringList{"b", "c", "c", "a"};
    // The same pairs as YNd11: clock numbers 5 and 11 are six hours, or 180 degrees, apart, so the
    // windings are reversed but lie between the same terminals.
    QTest::newRow("YNd5") << "YNd5" << QStringList{"a", "c"} << QStringList{"b", "a", "c", "b"};
    QTest::newRow("Dyn11") << "Dyn11" << QStringList{"A", "B"} << QStringList{"B", "C", "C", "A"};
    // Going from clock number 11 to 1 closes the delta the other way round, so limb A lies between
    // A and C instead of A and B.
    QTest::newRow("Dyn1") << "Dyn1" << QStringList{"A", "C"} << QStringList{"B", "A", "C", "B"};
}

// A shorted turn on limb A changes the open-circuit sweep across limb A's delta winding far more
// than the sweeps across the other two.
void TestTransformerModel::deltaLimbFollowsTheClockNumber()
{
    QFETCH(QString, group);
    QFETCH(QStringList, limbA);
    QFETCH(QStringList, others);
    const TransformerUnit healthy = unitOf(group);
    const TransformerUnit faulty = unitOf(group, QStringLiteral("shorted-turn:A"));
    // Change in level at 100 Hz that the fault causes across one pair of terminals. That frequency
    // lies in the core's region, where a shorted turn has its strongest effect. Both byte arrays
    // must stay named, as `leads` points into them.
    const auto change = [&](const QString &from, const QString &to) {
        const QByteArray f = from.toUtf8();
        const QByteArray t = to.toUtf8();
        const Leads leads{f.constData(), t.constData(), "", ""};
        return std::abs(modelOf(faulty, leads).amplitudeDb(100.0) -
                        modelOf(healthy, leads).amplitudeDb(100.0));
    };
    const double own = change(limbA[0], limbA[1]);
    // Steps by two because `others` lists pairs. The limb's own change has to exceed each of the
    // others by 3 dB; were the delta closed the wrong way for its clock number, the fault would
    // appear across another pair.
    for (int k = 0; k < 4; k += 2) {
        const double other = change(others[k], others[k + 1]);
        QVERIFY2(own > other + 3.0,
                 qPrintable(QStringLiteral("%1 against %2").arg(own).arg(other)));
    }
}

void TestTransformerModel::terminalsInEveryMarking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name"); // empty: not a terminal
    // Blanks around the name are ignored.
    QTest::newRow("HV line") << " B "
                             << "B";
    QTest::newRow("LV line") << "c"
                             << "c";
    QTest::newRow("MV line") << "Cm"
                             << "Cm";
    QTest::newRow("HV neutral") << "N"
                                << "N";
    QTest::newRow("LV neutral") << "n"
                                << "n";
    QTest::newRow("Cyrillic HV") << "С"
                                 << "C";
    QTest::newRow("Cyrillic LV b") << "в"
                                   << "b";
    QTest::newRow("Cyrillic MV") << "Ам"
                                 << "Am";
    QTest::newRow("GOST neutral") << "0"
                                  << "N";
    QTest::newRow("GOST MV neutral") << "0м"
                                     << "Nm";
    // A bare X is the far end of an HV winding in GOST, which in a star is the neutral. X with a
    // digit is the IEEE marking of LV instead, so X3 reads as c.
    QTest::newRow("GOST winding end") << "X"
                                      << "N";
    QTest::newRow("GOST LV winding end") << "x"
                                         << "n";
    QTest::newRow("IEC HV") << "1V"
                            << "B";
    QTest::newRow("IEC LV neutral") << "2N"
                                    << "n";
    QTest::newRow("IEC MV") << "3W"
                            << "Cm";
    QTest::newRow("IEEE HV neutral") << "H0"
                                     << "N";
    QTest::newRow("IEEE LV") << "X3"
                             << "c";
    QTest::newRow("IEEE tertiary") << "Y1"
                                   << "Am";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("unknown letter") << "Q"
                                    << "";
    QTest::newRow("IEC bad phase") << "1Q"
                                   << "";
    QTest::newRow("IEEE bad number") << "H7"
                                     << "";
    // One field names one terminal here, so a list is refused rather than cut down to its first
    // entry.
    QTest::newRow("two terminals") << "A B"
                                   << "";
}

void TestTransformerModel::terminalsInEveryMarking()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    const std::optional<UnitTerminal> t = UnitTerminal::parse(text);
    // Text that is not a terminal gives a null QString, which compares equal to the empty name in
    // the table.
    QCOMPARE(t ? t->name() : QString(), name);
}

void TestTransformerModel::everyPlannedSweepIsOnTheUnit_data()
{
    QTest::addColumn<QString>("group");
    // The enums travel as int, which needs no meta-type registration, and are cast back when the
    // settings are filled.
    QTest::addColumn<int>("arrangement");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("clock");
    using A = TestPlan::Arrangement;
    using C = TestPlan::Connection;
    QTest::newRow("YNd11") << "YNd11" << int(A::ThreePhaseTwoWinding) << int(C::StarWithNeutral)
                           << int(C::Delta) << 11;
    QTest::newRow("Dyn11") << "Dyn11" << int(A::ThreePhaseTwoWinding) << int(C::Delta)
                           << int(C::StarWithNeutral) << 11;
    QTest::newRow("YNyn0") << "YNyn0" << int(A::ThreePhaseTwoWinding) << int(C::StarWithNeutral)
                           << int(C::StarWithNeutral) << 0;
    QTest::newRow("YNa0d11") << "YNa0d11" << int(A::AutotransformerWithTertiary)
                             << int(C::StarWithNeutral) << int(C::Delta) << 11;
    QTest::newRow("single phase") << "Ii0" << int(A::SinglePhaseTwoWinding)
                                  << int(C::StarWithNeutral) << int(C::StarWithNeutral) << 0;
}

// The program's test plans name only terminals the simulated unit of the same kind has, so each
// of their sweeps gets a curve rather than the floor of leads on nothing.
void TestTransformerModel::everyPlannedSweepIsOnTheUnit()
{
    QFETCH(QString, group);
    QFETCH(int, arrangement);
    QFETCH(int, high);
    QFETCH(int, low);
    QFETCH(int, clock);
    TestPlan::Settings settings;
    settings.arrangement = TestPlan::Arrangement(arrangement);
    settings.high = TestPlan::Connection(high);
    settings.low = TestPlan::Connection(low);
    settings.lowClock = clock;
    const QList<TestPlan::Sweep> plan = TestPlan::sweeps(settings);
    // Guards the loop below, which would pass without checking anything if the plan came back
    // empty.
    QVERIFY(plan.size() >= 5);
    const TransformerUnit unit = unitOf(group);
    for (const TestPlan::Sweep &s : plan) {
        QString error;
        const auto connection =
            UnitConnection::fromFields(s.input, s.output, s.linked, s.grounded, &error);
        // Two separate failures are told apart: fields that do not parse, here, and terminals the
        // unit lacks, by isValid() below.
        QVERIFY2(connection, qPrintable(error));
        const TransformerModel model(unit, *connection);
        QVERIFY2(model.isValid(), qPrintable(model.error()));
        QVERIFY2(model.amplitudeDb(1e4) > -90.0,
                 qPrintable(s.input + QStringLiteral(" → ") + s.output));
    }
}

void TestTransformerModel::connectionFileAndItsErrors()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("connection"));
    // Opening with WriteOnly empties the file first, so each call replaces the earlier content.
    // The QFile is closed on leaving the lambda, which puts the bytes on disk before readFile()
    // looks at them.
    const auto write = [&](const QByteArray &text) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // One file for several freedoms of the format: a comment line, CRLF endings, blanks around the
    // equals sign, 0 for the neutral, Cyrillic letters with mixed separators, an empty field and a
    // key that is not known.
    write("# written by hand\r\ninput = A\r\noutput=0\r\nlinked=а, в;с\r\ngrounded=\r\nnote=x\r\n");
    QString error;
    std::optional<UnitConnection> c = UnitConnection::readFile(path, &error);
    QVERIFY2(c, qPrintable(error));
    QCOMPARE(c->input.name(), QStringLiteral("A"));
    QCOMPARE(c->output.name(), QStringLiteral("N"));
    QCOMPARE(c->linked.size(), 3);
    // The letter in the file is the Cyrillic one; the name comes back in Latin.
    QCOMPARE(c->linked[1].name(), QStringLiteral("b"));
    QVERIFY(c->grounded.isEmpty());

    // N is readable but q is not, and that one word fails the whole file. The message has to name
    // the field so the user can find it.
    write("input=A\noutput=N\ngrounded=N q\n");
    QVERIFY(!UnitConnection::readFile(path, &error));
    QVERIFY2(error.contains(QStringLiteral("grounded")), qPrintable(error));
    // The input field is required; leaving out linked and grounded is not what is complained of.
    write("output=N\n");
    QVERIFY(!UnitConnection::readFile(path, &error));
    QVERIFY2(error.contains(QStringLiteral("input")), qPrintable(error));
    QVERIFY(!UnitConnection::readFile(dir.filePath(QStringLiteral("missing")), &error));
}

void TestTransformerModel::unknownUnitsFaultsAndTerminals()
{
    QString error;
    // Some of these are well formed but impossible: clock numbers end at 11, star-delta groups
    // have odd ones and star-star groups even ones, which rules out YNd12, YNd2 and Yy1.
    for (const char *group : {"YNz11", "YNd12", "YNd2", "Yy1", "Da0d11", "", "YNd"})
        QVERIFY2(!TransformerUnit::build(QString::fromLatin1(group), &error), group);
    // Fails on an unknown kind, a phase that does not exist, a phase given for the healthy unit,
    // and a colon with no phase after it.
    for (const char *fault : {"melted", "shorted-turn:D", "healthy:B", "shorted-turn:"})
        QVERIFY2(!UnitFault::parse(QString::fromLatin1(fault), &error), fault);
    // "deformed" is accepted as another word for radial buckling, and needs no phase.
    QCOMPARE(UnitFault::parse(QStringLiteral("deformed"))->kind, UnitFault::Kind::RadialBuckling);
    // The phase is read in either case, while name() returns it as a capital.
    QCOMPARE(UnitFault::parse(QStringLiteral("shorted-turn:b"))->name(),
             QStringLiteral("shorted-turn:B"));

    // A terminal the unit does not have gives no answer rather than another sweep's.
    const TransformerUnit unit = unitOf(QStringLiteral("YNd11"));
    const TransformerModel mv = modelOf(unit, {"Am", "N", "", ""});
    QVERIFY(!mv.isValid());
    QVERIFY2(mv.error().contains(QStringLiteral("Am")), qPrintable(mv.error()));
    // The LV winding of this unit is a delta, so it has no neutral n.
    QVERIFY(!modelOf(unit, {"a", "n", "", ""}).isValid());
    // A grounded input would leave nothing to drive, so the connection is refused although each
    // terminal exists.
    QVERIFY(!modelOf(unit, {"A", "N", "", "A"}).isValid());
    // Leads on one terminal: the two channels see the same voltage.
    QVERIFY(std::abs(modelOf(unit, {"A", "A", "", ""}).amplitudeDb(1e3)) < 1e-9);
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
ORVIX_TEST_MAIN(TestTransformerModel)
#include "tst_transformermodel.moc"
