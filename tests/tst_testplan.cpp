/*
 * Checks the measurement plan that TestPlan::sweeps() builds from a unit's arrangement, winding
 * connections, clock number, terminal marking and tap changers. Settings come from unit(), which
 * sets them directly, or from ofGroup(), which reads them from a vector group name. The resulting
 * sweeps are turned into short text lines by describe() or describeWithLimbs(), so expected plans
 * are written as plain strings and a failure prints readable rows. Some tests compare only the
 * number of rows or look for a few of them; others compare whole plans, where the order counts
 * too. The tests share no state, so they may run in any order.
 */
#include "analysis/testplan.h"
#include "testenv.h"

#include <QApplication>
#include <QtTest>

using Arrangement = TestPlan::Arrangement;
using Connection = TestPlan::Connection;

// QtTest keeps the cells of a data table as QVariants, so both types must be known to the
// meta-type system before addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(TestPlan::Settings)
Q_DECLARE_METATYPE(TerminalNotation)

namespace {

// The defaults describe YNd11, so a three-phase caller that names only the arrangement gets that
// group. Notation, test types and tap changers keep the defaults of TestPlan::Settings.
TestPlan::Settings unit(Arrangement arrangement, Connection high = Connection::StarWithNeutral,
                        Connection low = Connection::Delta, int lowClock = 11)
{
    TestPlan::Settings s;
    s.arrangement = arrangement;
    s.high = high;
    s.low = low;
    s.lowClock = lowClock;
    return s;
}

// The expected strings in the tests depend on this exact format: type, input->output, then linked,
// grounded, OLTC and DETC, in that order. An empty field leaves out its word as well, so a plain
// open-circuit row is just "EEOC A->N".
QString describe(const TestPlan::Sweep &s)
{
    QString text =
        testTypeKey(s.type) + QLatin1Char(' ') + s.input + QStringLiteral("->") + s.output;
    if (!s.linked.isEmpty())
        text += QStringLiteral(" linked ") + s.linked;
    if (!s.grounded.isEmpty())
        text += QStringLiteral(" grounded ") + s.grounded;
    if (!s.positionOLTC.isEmpty())
        text += QStringLiteral(" OLTC ") + s.positionOLTC;
    if (!s.positionDETC.isEmpty())
        text += QStringLiteral(" DETC ") + s.positionDETC;
    return text;
}

// The row with the limb it measures in front: "A: EEOC A->0".
QStringList describeWithLimbs(const QList<TestPlan::Sweep> &plan)
{
    // The limb is kept out of describe() so that tests which don't check it can use shorter
    // strings.
    QStringList lines;
    for (const TestPlan::Sweep &s : plan)
        lines << QLatin1Char(s.limb) + QStringLiteral(": ") + describe(s);
    return lines;
}

// Uses the GOST marking, in which the expected rows write a neutral as 0 and the far end of a
// single-phase winding as X or x. A name that readVectorGroup() can't read raises no failure here:
// the default settings come back, still in GOST marking.
TestPlan::Settings ofGroup(const char *group)
{
    TestPlan::Settings s;
    s.notation = TerminalNotation::Gost;
    const auto read = readVectorGroup(QString::fromUtf8(group));
    return read ? TestPlan::settingsFor(*read, s) : s;
}

// Keeps the order of the plan, one line per sweep, so an index into the lines is also an index
// into the plan.
QStringList describe(const QList<TestPlan::Sweep> &plan)
{
    QStringList lines;
    for (const TestPlan::Sweep &s : plan)
        lines << describe(s);
    return lines;
}

} // namespace

// QtTest runs each private slot as a test and takes its table from the slot of the same name
// ending in _data, so the two must be renamed together.
class TestTestPlan : public QObject
{
    Q_OBJECT
private slots:
    void sweepCountPerArrangement_data();
    void sweepCountPerArrangement();
    void plannedTerminalsReadBackAsTheirType_data();
    void plannedTerminalsReadBackAsTheirType();
    void starDeltaUnitPlansTheFifteenSweeps();
    void sweepsOfOtherArrangements_data();
    void sweepsOfOtherArrangements();
    void rowsOfEachVectorGroup_data();
    void rowsOfEachVectorGroup();
    void tapsAsCommonPractice();
    void reactors();
};

void TestTestPlan::sweepCountPerArrangement_data()
{
    // The counts are rows per limb times limbs. A two-winding unit has five per limb: open circuit
    // on HV and on LV, one short circuit, one CIW and one IIW. That makes 5 for a single-phase
    // unit and 3 x 5 = 15 for a three-phase one.
    QTest::addColumn<TestPlan::Settings>("settings");
    QTest::addColumn<int>("count");
    // Takes the settings by value, so only the copy for this row is limited to the wanted types.
    const auto types = [](TestPlan::Settings s, QList<TestType> wanted) {
        s.types = wanted;
        return s;
    };
    const QList<TestType> endToEnd = {TestType::EndToEndOpen, TestType::EndToEndShort};
    QTest::newRow("single-phase") << unit(Arrangement::SinglePhaseTwoWinding) << 5;
    QTest::newRow("YNd11") << unit(Arrangement::ThreePhaseTwoWinding) << 15;
    // Six open-circuit rows, three for each winding, and three short-circuit rows.
    QTest::newRow("YNd11, the usual minimum")
        << types(unit(Arrangement::ThreePhaseTwoWinding), endToEnd) << 9;
    QTest::newRow("Dyn11") << unit(Arrangement::ThreePhaseTwoWinding, Connection::Delta,
                                   Connection::StarWithNeutral)
                           << 15;
    QTest::newRow("YNyn0") << unit(Arrangement::ThreePhaseTwoWinding, Connection::StarWithNeutral,
                                   Connection::StarWithNeutral, 0)
                           << 15;
    QTest::newRow("Dd0") << unit(Arrangement::ThreePhaseTwoWinding, Connection::Delta,
                                 Connection::Delta, 0)
                         << 15;
    // Without the HV neutral the far end of an HV phase winding cannot be grounded.
    QTest::newRow("Yd11") << unit(Arrangement::ThreePhaseTwoWinding, Connection::Star) << 12;
    // A vector group that puts no LV winding on the limb of an HV one has no inductive sweep.
    QTest::newRow("YNd0, impossible group")
        << unit(Arrangement::ThreePhaseTwoWinding, Connection::StarWithNeutral, Connection::Delta,
                0)
        << 12;
    // Four rows per limb: open circuit on A->Am and on Am->N, then short circuit from A with the
    // Am side linked and from Am with the A side linked.
    QTest::newRow("autotransformer") << unit(Arrangement::Autotransformer) << 12;
    // Seven rows per limb: three open-circuit, three short-circuit and one CIW. Without the
    // inter-winding type the three CIW rows go, which leaves 18 in the next case.
    QTest::newRow("autotransformer with tertiary")
        << unit(Arrangement::AutotransformerWithTertiary) << 21;
    QTest::newRow("autotransformer with tertiary, without inter-winding")
        << types(unit(Arrangement::AutotransformerWithTertiary), endToEnd) << 18;
    QTest::newRow("three-winding YNynd11") << unit(Arrangement::ThreeWinding) << 36;
}

void TestTestPlan::sweepCountPerArrangement()
{
    QFETCH(TestPlan::Settings, settings);
    QFETCH(int, count);
    const auto plan = TestPlan::sweeps(settings);
    // The message carries the whole plan, so a wrong count shows at once which rows are extra or
    // absent.
    QVERIFY2(plan.size() == count, qPrintable(describe(plan).join(QLatin1String("; "))));
}

void TestTestPlan::plannedTerminalsReadBackAsTheirType_data()
{
    QTest::addColumn<TestPlan::Settings>("settings");
    QTest::addColumn<TerminalNotation>("notation");
    const QList<QPair<const char *, TestPlan::Settings>> units = {
        {"single-phase", unit(Arrangement::SinglePhaseTwoWinding)},
        {"YNd11", unit(Arrangement::ThreePhaseTwoWinding)},
        {"Dyn1", unit(Arrangement::ThreePhaseTwoWinding, Connection::Delta,
                      Connection::StarWithNeutral, 1)},
        {"YNyn0", unit(Arrangement::ThreePhaseTwoWinding, Connection::StarWithNeutral,
                       Connection::StarWithNeutral, 0)},
        {"autotransformer", unit(Arrangement::Autotransformer)},
        {"autotransformer with tertiary", unit(Arrangement::AutotransformerWithTertiary)},
        {"three-winding", unit(Arrangement::ThreeWinding)}};
    // Each unit is tried in each marking. The notation's key goes into the row name to keep the
    // names distinct, since the unit names repeat.
    for (const TerminalNotation n : TerminalNotations::all())
        for (const auto &u : units)
            QTest::newRow(qPrintable(TerminalNotations::key(n) + QLatin1Char(' ') + u.first))
                << u.second << n;
}

// The column of the measurement table reads the type from the terminals, so every planned sweep
// must read back as the type it was planned as, the object's sweeps taken together, in every
// marking.
void TestTestPlan::plannedTerminalsReadBackAsTheirType()
{
    QFETCH(TestPlan::Settings, settings);
    QFETCH(TerminalNotation, notation);
    // The table stores the units without regard to marking; the notation is put in here, before
    // planning, because it decides the terminal names.
    settings.notation = notation;
    const auto plan = TestPlan::sweeps(settings);
    // Only the terminals are handed over, not the planned type, so the reading can't lean on the
    // answer.
    QList<TerminalSet> sets;
    for (const TestPlan::Sweep &s : plan)
        sets.append({s.input, s.output, s.linked, s.grounded});
    // The result is matched to the plan by index, so it must hold one type per set in the same
    // order.
    const QList<TestType> read = testTypesOf(sets);
    for (int i = 0; i < plan.size(); ++i)
        QVERIFY2(
            read[i] == plan[i].type,
            qPrintable(describe(plan[i]) + QStringLiteral(" reads as ") + testTypeKey(read[i])));
}

void TestTestPlan::starDeltaUnitPlansTheFifteenSweeps()
{
    // The inductive rows ground the far ends of both windings on the limb. For phase A these are N
    // on the HV side and c on the LV side, the same c at which the open-circuit row a->c ends.
    const QStringList expected = {
        "EEOC A->N",
        "EEOC B->N",
        "EEOC C->N",
        // In d11 the LV winding on the limb of phase A runs from a to c.
        "EEOC a->c",
        "EEOC b->a",
        "EEOC c->b",
        "EESC A->N linked a b c",
        "EESC B->N linked a b c",
        "EESC C->N linked a b c",
        "CIW A->a",
        "CIW B->b",
        "CIW C->c",
        "IIW A->a grounded N c",
        "IIW B->b grounded N a",
        "IIW C->c grounded N b",
    };
    // An exact comparison, so a change in the order of the rows fails as well.
    QCOMPARE(describe(TestPlan::sweeps(unit(Arrangement::ThreePhaseTwoWinding))), expected);
}

void TestTestPlan::sweepsOfOtherArrangements_data()
{
    QTest::addColumn<TestPlan::Settings>("settings");
    QTest::addColumn<QStringList>("some"); // sweeps that must be in the plan
    QTest::newRow("single-phase") << unit(Arrangement::SinglePhaseTwoWinding)
                                  << QStringList{"EEOC A->N", "EEOC a->n", "EESC A->N linked a n",
                                                 "CIW A->a", "IIW A->a grounded N n"};
    // The clock number stays at the default 11. Phase A's HV winding runs from A to B, so B is its
    // grounded end in the inductive row, next to the LV neutral n.
    QTest::newRow("Dyn11: HV delta, its phase A winding ends at B")
        << unit(Arrangement::ThreePhaseTwoWinding, Connection::Delta, Connection::StarWithNeutral)
        << QStringList{"EEOC A->B", "EEOC C->A", "EEOC a->n", "EESC A->B linked a b c",
                       "IIW A->a grounded B n"};
    // The HV star has no neutral terminal, so its end-to-end sweeps run between two line
    // terminals, A->B, instead of A->N.
    QTest::newRow("Yd1: the LV winding of phase A runs from a to b")
        << unit(Arrangement::ThreePhaseTwoWinding, Connection::Star, Connection::Delta, 1)
        << QStringList{"EEOC A->B", "EESC A->B linked a b c", "CIW C->c"};
    // With clock 1 the LV winding of phase A ends at b, so b is grounded here where d11 grounds c.
    QTest::newRow("YNd1") << unit(Arrangement::ThreePhaseTwoWinding, Connection::StarWithNeutral,
                                  Connection::Delta, 1)
                          << QStringList{"IIW A->a grounded N b"};
    QTest::newRow("autotransformer")
        << unit(Arrangement::Autotransformer)
        << QStringList{"EEOC A->Am", "EEOC Am->N", "EESC A->N linked Am Bm Cm",
                       "EESC Cm->N linked A B C"};
    QTest::newRow("autotransformer with tertiary")
        << unit(Arrangement::AutotransformerWithTertiary)
        << QStringList{"EEOC b->a", "EESC B->N linked a b c", "EESC Bm->N linked a b c",
                       "CIW A->a"};
    // The middle winding has a neutral of its own, Nm. It is grounded whether that winding is the
    // output side, as in A->Am, or the input side, as in Am->a.
    QTest::newRow("three-winding")
        << unit(Arrangement::ThreeWinding)
        << QStringList{"EEOC Am->Nm", "EESC A->N linked Am Bm Cm", "EESC Am->Nm linked a b c",
                       "CIW A->Am",   "IIW A->Am grounded N Nm",   "IIW Am->a grounded Nm c"};
}

void TestTestPlan::sweepsOfOtherArrangements()
{
    QFETCH(TestPlan::Settings, settings);
    QFETCH(QStringList, some);
    const QStringList plan = describe(TestPlan::sweeps(settings));
    // Looks for the exact line but ignores order and further rows; sweepCountPerArrangement()
    // guards the totals.
    for (const QString &sweep : some)
        QVERIFY2(plan.contains(sweep),
                 qPrintable(sweep + QStringLiteral(" not in ") + plan.join(QLatin1String("; "))));
}

void TestTestPlan::rowsOfEachVectorGroup_data()
{
    QTest::addColumn<TestPlan::Settings>("settings");
    QTest::addColumn<QStringList>("rows");
    // The group name serves both as the row's name and as the source of its settings.
    const auto rows = [](const char *group, QStringList expected) {
        QTest::newRow(group) << ofGroup(group) << expected;
    };
    // Each delta limb's winding lies where the vector group puts it, and the open-circuit,
    // short-circuit and inductive rows of a limb name the same winding.
    rows("YNd11",
         {"A: EEOC A->0", "B: EEOC B->0", "C: EEOC C->0", "A: EEOC a->c", "B: EEOC b->a",
          "C: EEOC c->b", "A: EESC A->0 linked a b c", "B: EESC B->0 linked a b c",
          "C: EESC C->0 linked a b c", "A: CIW A->a", "B: CIW B->b", "C: CIW C->c",
          "A: IIW A->a grounded 0 c", "B: IIW B->b grounded 0 a", "C: IIW C->c grounded 0 b"});
    rows("YNd1",
         {"A: EEOC A->0", "B: EEOC B->0", "C: EEOC C->0", "A: EEOC a->b", "B: EEOC b->c",
          "C: EEOC c->a", "A: EESC A->0 linked a b c", "B: EESC B->0 linked a b c",
          "C: EESC C->0 linked a b c", "A: CIW A->a", "B: CIW B->b", "C: CIW C->c",
          "A: IIW A->a grounded 0 b", "B: IIW B->b grounded 0 c", "C: IIW C->c grounded 0 a"});
    // The HV delta is the winding that turns with the clock number here: limb A carries A->C, and
    // the inductive row grounds C. In Dyn11 below the same limb carries A->B and grounds B.
    rows("Dyn1",
         {"A: EEOC A->C", "B: EEOC B->A", "C: EEOC C->B", "A: EEOC a->0", "B: EEOC b->0",
          "C: EEOC c->0", "A: EESC A->C linked a b c", "B: EESC B->A linked a b c",
          "C: EESC C->B linked a b c", "A: CIW A->a", "B: CIW B->b", "C: CIW C->c",
          "A: IIW A->a grounded C 0", "B: IIW B->b grounded A 0", "C: IIW C->c grounded B 0"});
    rows("Dyn11",
         {"A: EEOC A->B", "B: EEOC B->C", "C: EEOC C->A", "A: EEOC a->0", "B: EEOC b->0",
          "C: EEOC c->0", "A: EESC A->B linked a b c", "B: EESC B->C linked a b c",
          "C: EESC C->A linked a b c", "A: CIW A->a", "B: CIW B->b", "C: CIW C->c",
          "A: IIW A->a grounded B 0", "B: IIW B->b grounded C 0", "C: IIW C->c grounded A 0"});
    // In "grounded 0 0" the first 0 is the HV neutral and the second the LV one; GOST marking
    // writes both alike.
    rows("YNyn0",
         {"A: EEOC A->0", "B: EEOC B->0", "C: EEOC C->0", "A: EEOC a->0", "B: EEOC b->0",
          "C: EEOC c->0", "A: EESC A->0 linked a b c", "B: EESC B->0 linked a b c",
          "C: EESC C->0 linked a b c", "A: CIW A->a", "B: CIW B->b", "C: CIW C->c",
          "A: IIW A->a grounded 0 0", "B: IIW B->b grounded 0 0", "C: IIW C->c grounded 0 0"});
    // The м in these terminals is the Cyrillic letter; a Latin m would look the same but not
    // match. There are no inductive rows, so a limb has seven rows and the plan 21.
    rows("YNa0d11", {"A: EEOC A->Aм",
                     "B: EEOC B->Bм",
                     "C: EEOC C->Cм",
                     "A: EEOC Aм->0",
                     "B: EEOC Bм->0",
                     "C: EEOC Cм->0",
                     "A: EEOC a->c",
                     "B: EEOC b->a",
                     "C: EEOC c->b",
                     "A: EESC A->0 linked Aм Bм Cм",
                     "B: EESC B->0 linked Aм Bм Cм",
                     "C: EESC C->0 linked Aм Bм Cм",
                     "A: EESC A->0 linked a b c",
                     "B: EESC B->0 linked a b c",
                     "C: EESC C->0 linked a b c",
                     "A: EESC Aм->0 linked a b c",
                     "B: EESC Bм->0 linked a b c",
                     "C: EESC Cм->0 linked a b c",
                     "A: CIW A->a",
                     "B: CIW B->b",
                     "C: CIW C->c"});
    // A single-phase unit has one limb, reported as A in each row.
    rows("Ii0", {"A: EEOC A->X", "A: EEOC a->x", "A: EESC A->X linked a x", "A: CIW A->a",
                 "A: IIW A->a grounded X x"});
}

void TestTestPlan::rowsOfEachVectorGroup()
{
    QFETCH(TestPlan::Settings, settings);
    QFETCH(QStringList, rows);
    QCOMPARE(describeWithLimbs(TestPlan::sweeps(settings)), rows);
}

// Every sweep at the extreme tap of each tap changer; the further positions only for the
// open- and short-circuit sweeps of the winding that carries the tap changer.
void TestTestPlan::tapsAsCommonPractice()
{
    // Only the connections are taken from the group; the marking is switched to Latin, so the
    // neutrals read N and n below.
    TestPlan::Settings s = ofGroup("YNyn0");
    s.notation = TerminalNotation::Latin;
    // The position lists are deliberately untidy. The spaces are trimmed, the empty entry is
    // dropped, and "1" is dropped because it repeats the main position, which leaves 9 and 17 as
    // further positions.
    s.onLoad = {true, Winding::High, QStringLiteral(" 1 "), {"9", " 17", "1", ""}};
    const auto plan = TestPlan::sweeps(s);
    // 15 rows at position 1, then for each of the two further positions the three open-circuit and
    // three short-circuit sweeps of the HV winding.
    QCOMPARE(plan.size(), 15 + 2 * 6);
    const QStringList lines = describe(plan);
    for (int i = 0; i < 15; ++i)
        QVERIFY2(lines[i].endsWith(QLatin1String(" OLTC 1")), qPrintable(lines[i]));
    // The further rows are grouped by position: rows 15 to 20 are at 9 and rows 21 to 26 at 17.
    QCOMPARE(lines.mid(15, 6),
             QStringList({"EEOC A->N OLTC 9", "EEOC B->N OLTC 9", "EEOC C->N OLTC 9",
                          "EESC A->N linked a b c OLTC 9", "EESC B->N linked a b c OLTC 9",
                          "EESC C->N linked a b c OLTC 9"}));
    QVERIFY(lines.last() == QLatin1String("EESC C->N linked a b c OLTC 17"));
    // The expected text goes through the same tr() call, so the check doesn't depend on the
    // language in use.
    QCOMPARE(TestPlan::tapText(plan.first()), TestPlan::tr("OLTC %1").arg(QLatin1String("1")));

    // A de-energised tap changer on the LV winding beside it: every row names both positions,
    // the further DETC positions repeat the LV end-to-end sweeps only.
    s.onLoad.others.clear();
    s.deEnergised = {true, Winding::Low, QStringLiteral("3"), {"1"}};
    s.types = {TestType::EndToEndOpen, TestType::EndToEndShort};
    const QStringList both = describe(TestPlan::sweeps(s));
    // Nine end-to-end rows at the main positions, then three for DETC position 1. The
    // short-circuit rows are fed from the HV side, so they aren't repeated for a tap changer on
    // LV.
    QCOMPARE(both.size(), 9 + 3);
    QCOMPARE(both.first(), QStringLiteral("EEOC A->N OLTC 1 DETC 3"));
    // While the DETC moves to 1, the OLTC stays at its main position.
    QCOMPARE(both.mid(9), QStringList({"EEOC a->n OLTC 1 DETC 1", "EEOC b->n OLTC 1 DETC 1",
                                       "EEOC c->n OLTC 1 DETC 1"}));

    // Without a tap changer the rows name no tap.
    QVERIFY(TestPlan::tapText(TestPlan::sweeps(ofGroup("YNd11")).first()).isEmpty());
}

void TestTestPlan::reactors()
{
    // unit() also fills in an LV connection and clock number, but a reactor's plan has no LV rows,
    // only one open-circuit sweep per limb.
    TestPlan::Settings threePhase = unit(Arrangement::ThreePhaseReactor);
    QCOMPARE(describeWithLimbs(TestPlan::sweeps(threePhase)),
             QStringList({"A: EEOC A->N", "B: EEOC B->N", "C: EEOC C->N"}));
    // With no neutral to end at, the sweeps go round the line terminals: A->B, B->C, C->A.
    threePhase.high = Connection::Star;
    QCOMPARE(describe(TestPlan::sweeps(threePhase)),
             QStringList({"EEOC A->B", "EEOC B->C", "EEOC C->A"}));
    // A group that names a single winding is read as a three-phase reactor. The GOST marking set
    // by ofGroup() is why the single-phase sweep below ends at X.
    TestPlan::Settings single = ofGroup("YN");
    QCOMPARE(single.arrangement, Arrangement::ThreePhaseReactor);
    single.arrangement = Arrangement::SinglePhaseReactor;
    QCOMPARE(describe(TestPlan::sweeps(single)), QStringList({"EEOC A->X"}));
}

ORVIX_TEST_MAIN(TestTestPlan)
#include "tst_testplan.moc"
