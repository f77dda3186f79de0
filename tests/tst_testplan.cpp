/*
 * Checks which sweeps a test plan holds for each transformer arrangement, by number, by terminals
 * and by order. Settings built with unit() go into TestPlan::sweeps(), and describe() turns the
 * result into short lines that can be compared with plain strings. The planned terminals are also
 * passed to testTypesOf(), which ties the planner to the code that reads a test type back from
 * terminals.
 */
#include "analysis/testplan.h"
#include "testenv.h"

#include <QApplication>
#include <QtTest>

using Arrangement = TestPlan::Arrangement;
using Connection = TestPlan::Connection;

// Lets the settings travel through a QTest data column and QFETCH. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(TestPlan::Settings)

namespace {

// The defaults describe a YNd11 unit: star with neutral, delta, clock number 11. Fields not
// assigned here, such as the types and taps, keep the values TestPlan gives them.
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

// Empty parts are left out and the others come in a fixed order, since the tests compare whole
// strings. A sweep from A to a with N and c grounded becomes "IIW A->a grounded N c".
QString describe(const TestPlan::Sweep &s)
{
    QString text =
        testTypeKey(s.type) + QLatin1Char(' ') + s.input + QStringLiteral("->") + s.output;
    if (!s.linked.isEmpty())
        text += QStringLiteral(" linked ") + s.linked;
    if (!s.grounded.isEmpty())
        text += QStringLiteral(" grounded ") + s.grounded;
    if (!s.tap.isEmpty())
        text += QStringLiteral(" tap ") + s.tap;
    return text;
}

QStringList describe(const QList<TestPlan::Sweep> &plan)
{
    QStringList lines;
    for (const TestPlan::Sweep &s : plan)
        lines << describe(s);
    return lines;
}

} // namespace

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
    void everyTapRepeatsThePlan();
};

void TestTestPlan::sweepCountPerArrangement_data()
{
    QTest::addColumn<TestPlan::Settings>("settings");
    QTest::addColumn<int>("count");
    // The settings come in by value, so narrowing the types changes a copy that goes straight into
    // the row.
    const auto types = [](TestPlan::Settings s, QList<TestType> wanted) {
        s.types = wanted;
        return s;
    };
    const QList<TestType> endToEnd = {TestType::EndToEndOpen, TestType::EndToEndShort};
    QTest::newRow("single-phase") << unit(Arrangement::SinglePhaseTwoWinding) << 5;
    // The 15 are six open sweeps, three on each side, plus three short-circuit, three capacitive
    // and three inductive ones.
    QTest::newRow("YNd11") << unit(Arrangement::ThreePhaseTwoWinding) << 15;
    // With only the end-to-end types the six open and three short-circuit sweeps remain, which
    // makes 9.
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
    // Three phases with four sweeps each make 12: series winding open, common winding open, HV
    // with MV linked, and common winding with HV linked.
    QTest::newRow("autotransformer") << unit(Arrangement::Autotransformer) << 12;
    // The three sweeps by which this exceeds the next row, 21 against 18, are the inter-winding
    // ones.
    QTest::newRow("autotransformer with tertiary")
        << unit(Arrangement::AutotransformerWithTertiary) << 21;
    QTest::newRow("autotransformer with tertiary, without inter-winding")
        << types(unit(Arrangement::AutotransformerWithTertiary), endToEnd) << 18;
    // 36 matches nine open sweeps, three per winding, plus nine for each of the three pairs of
    // windings.
    QTest::newRow("three-winding YNynd11") << unit(Arrangement::ThreeWinding) << 36;
}

void TestTestPlan::sweepCountPerArrangement()
{
    QFETCH(TestPlan::Settings, settings);
    QFETCH(int, count);
    const auto plan = TestPlan::sweeps(settings);
    // On failure the message shows the whole plan, because a wrong count alone would not tell
    // which sweep is missing or extra.
    QVERIFY2(plan.size() == count, qPrintable(describe(plan).join(QLatin1String("; "))));
}

void TestTestPlan::plannedTerminalsReadBackAsTheirType_data()
{
    // Takes over the rows of the count test, so an arrangement added there is covered here too.
    // The count column comes along but is not fetched.
    sweepCountPerArrangement_data();
}

// The column of the measurement table reads the type from the terminals, so every planned sweep
// must read back as the type it was planned as, the object's sweeps taken together.
void TestTestPlan::plannedTerminalsReadBackAsTheirType()
{
    QFETCH(TestPlan::Settings, settings);
    const auto plan = TestPlan::sweeps(settings);
    // All sweeps are collected before any is read, because an autotransformer shows only in the
    // combination: A->Am alone reads as capacitive, but together with Am->N as an open series
    // winding. The tap is left out, as it is no terminal.
    QList<TerminalSet> sets;
    for (const TestPlan::Sweep &s : plan)
        sets.append({s.input, s.output, s.linked, s.grounded});
    const QList<TestType> read = testTypesOf(sets);
    // The types come back in the order of the sets, so index i refers to the same sweep in both
    // lists.
    for (int i = 0; i < plan.size(); ++i)
        QVERIFY2(
            read[i] == plan[i].type,
            qPrintable(describe(plan[i]) + QStringLiteral(" reads as ") + testTypeKey(read[i])));
}

void TestTestPlan::starDeltaUnitPlansTheFifteenSweeps()
{
    // The comparison is exact, so this fixes the order as well: grouped by type, and within a type
    // by winding and phase. Inserting or moving a sweep in the planner breaks this test.
    const QStringList expected = {
        "EEOC A->N",
        "EEOC B->N",
        "EEOC C->N",
        "EEOC a->b",
        "EEOC b->c",
        "EEOC c->a",
        "EESC A->N linked a b c",
        "EESC B->N linked a b c",
        "EESC C->N linked a b c",
        "CIW A->a",
        "CIW B->b",
        "CIW C->c",
        // In d11 the LV winding on the limb of phase A runs from a to c.
        "IIW A->a grounded N c",
        "IIW B->b grounded N a",
        "IIW C->c grounded N b",
    };
    QCOMPARE(describe(TestPlan::sweeps(unit(Arrangement::ThreePhaseTwoWinding))), expected);
}

void TestTestPlan::sweepsOfOtherArrangements_data()
{
    QTest::addColumn<TestPlan::Settings>("settings");
    // Only membership is tested for these rows, so they may stay incomplete. The single-phase row
    // happens to list all five of its sweeps.
    QTest::addColumn<QStringList>("some"); // sweeps that must be in the plan
    QTest::newRow("single-phase") << unit(Arrangement::SinglePhaseTwoWinding)
                                  << QStringList{"EEOC A->N", "EEOC a->n", "EESC A->N linked a n",
                                                 "CIW A->a", "IIW A->a grounded N n"};
    // In a delta the far end of a phase winding is the next line terminal, so phase C wraps round
    // to A. The inductive sweep grounds that end, B, where a star would ground N.
    QTest::newRow("Dyn11: HV delta, its phase A winding ends at B")
        << unit(Arrangement::ThreePhaseTwoWinding, Connection::Delta, Connection::StarWithNeutral)
        << QStringList{"EEOC A->B", "EEOC C->A", "EEOC a->n", "EESC A->B linked a b c",
                       "IIW A->a grounded B n"};
    // A star without neutral can only be measured from line to line, hence A->B in place of A->N.
    QTest::newRow("Yd1: the LV winding of phase A runs from a to b")
        << unit(Arrangement::ThreePhaseTwoWinding, Connection::Star, Connection::Delta, 1)
        << QStringList{"EEOC A->B", "EESC A->B linked a b c", "CIW C->c"};
    // The clock number moves the grounded LV terminal: b at 1, where the d11 plan above has c.
    QTest::newRow("YNd1") << unit(Arrangement::ThreePhaseTwoWinding, Connection::StarWithNeutral,
                                  Connection::Delta, 1)
                          << QStringList{"IIW A->a grounded N b"};
    // The open sweeps measure the series part A->Am and the common part Am->N separately, while
    // the HV short-circuit sweep spans both, from A to N.
    QTest::newRow("autotransformer")
        << unit(Arrangement::Autotransformer)
        << QStringList{"EEOC A->Am", "EEOC Am->N", "EESC A->N linked Am Bm Cm",
                       "EESC Cm->N linked A B C"};
    QTest::newRow("autotransformer with tertiary")
        << unit(Arrangement::AutotransformerWithTertiary)
        << QStringList{"EEOC b->c", "EESC B->N linked a b c", "EESC Bm->N linked a b c",
                       "CIW A->a"};
    // Here the MV winding has a neutral of its own, so its sweeps end at Nm and not at the N
    // shared in an autotransformer.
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
    for (const QString &sweep : some)
        QVERIFY2(plan.contains(sweep),
                 qPrintable(sweep + QStringLiteral(" not in ") + plan.join(QLatin1String("; "))));
}

void TestTestPlan::everyTapRepeatsThePlan()
{
    TestPlan::Settings s = unit(Arrangement::SinglePhaseTwoWinding);
    // The blanks around 17 must be gone in the planned sweeps.
    s.taps = QStringList{"1", " 17 "};
    s.types = {TestType::EndToEndOpen};
    // Two sweeps at two taps give four, with the tap as the outer order: the plan is finished at
    // tap 1 before tap 17 begins, so the tap is changed only once.
    QCOMPARE(describe(TestPlan::sweeps(s)), QStringList({"EEOC A->N tap 1", "EEOC a->n tap 1",
                                                         "EEOC A->N tap 17", "EEOC a->n tap 17"}));
}

ORVIX_TEST_MAIN(TestTestPlan)
#include "tst_testplan.moc"
