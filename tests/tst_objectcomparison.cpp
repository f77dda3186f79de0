/*
 * Checks how frequency response sweeps of a transformer are paired, with a baseline or phase
 * against phase, and how the pairs are then judged. Small records with two points suffice for the
 * pairing, while V-shaped dips and a winding model supply curves for the indicators, resonances,
 * bands and verdicts. Expected figures are mostly worked out by hand and noted beside the data.
 * The last test ties the short path for table rows to the full comparison of the same curves, so a
 * change in one has to be carried into the other.
 */
#include "analysis/bandcomparison.h"
#include "analysis/bandindicators.h"
#include "analysis/comparisontable.h"
#include "analysis/objectcomparison.h"
#include "analysis/objectcomparisontable.h"
#include "analysis/resonances.h"
#include "testenv.h"
#include "windingmodel.h"

#include <QApplication>
#include <QtTest>
#include <cmath>

namespace {

// Builds a record from its terminals and tap. Linked and grounded terminals are lists in a single
// string, separated by spaces or commas.
SweepRecord sweep(const QString &input, const QString &output, const QString &linked = QString(),
                  const QString &grounded = QString(), bool measured = true,
                  const QString &tap = QString())
{
    SweepRecord s;
    s.name = input + QLatin1Char('-') + output;
    s.terminals = {input, output, linked, grounded};
    s.positionOLTC = tap;
    // A record counts as measured when it has points. The two given here are enough for pairing,
    // which looks at the connection and not at the curve.
    if (measured)
        s.points = {{100.0, -10.0, 0.0}, {1000.0, -20.0, 0.0}};
    return s;
}

// Writes the pairs as "reference:test". With a baseline, the first number is an index into the
// baseline and the second into the object; between phases, both index the same list.
QString pairsText(const QList<ObjectComparison::Pair> &pairs)
{
    QStringList text;
    for (const auto &p : pairs)
        text << QStringLiteral("%1:%2").arg(p.reference).arg(p.test);
    return text.join(QLatin1Char(' '));
}

QList<QAChDataSet> modelSweep(WindingModel::Kind kind)
{
    const WindingModel model(kind);
    QList<QAChDataSet> points;
    // From 20 Hz to 2 MHz is five decades, so 200 points per decade plus the end point make 1001.
    // Rounding keeps a logarithm slightly below 5 from losing a point.
    const int count = int(std::round(std::log10(2e6 / 20.0) * 200)) + 1;
    for (int i = 0; i < count; ++i) {
        // Equal steps in the exponent: the first point is 20 Hz, the last 20 * 10^5 = 2 MHz.
        const double f = 20.0 * std::pow(1e5, double(i) / double(count - 1));
        const WindingModel::Point p = model.response(f);
        points.append({f, p.amplitudeDb, p.phaseDeg});
    }
    return points;
}

// A dip of depth `depth` dB, shaped as a V over log frequency, centred at 10^centre hertz, on a
// 0 dB line sampled every 0.02 decade from 10^2 to 10^5.
QList<QAChDataSet> vDip(double centre, double depth)
{
    QList<QAChDataSet> points;
    // 151 samples cover the three decades. A centre has to fall on this grid, as 2.9 does at k =
    // 45, for the full depth to be sampled.
    for (int k = 0; k <= 150; ++k) {
        const double x = 2.0 + k * 0.02;
        const double distance = std::abs(x - centre);
        // The dip reaches 0.1 decade to either side. With a depth of 10 dB, a sample 0.04 decade
        // from the centre lies at -6 dB.
        points.append({std::pow(10.0, x), -std::max(0.0, depth * (1.0 - distance / 0.1)), 0.0});
    }
    return points;
}

} // namespace

class TestObjectComparison : public QObject
{
    Q_OBJECT
private slots:
    void sameConnectionAndTapPairWithTheBaseline();
    void phasesPairWithTheNextPhase();
    void sweepsPairAcrossMarkings_data();
    void sweepsPairAcrossMarkings();
    void threeLimbCoreJudgesTheOuterPhases();
    void comparativeStandardDeviationAndMinMaxRatioByHand_data();
    void comparativeStandardDeviationAndMinMaxRatioByHand();
    void extremaStandOutAndAreRefinedByParabola();
    void resonancesMatchWithinTenPercent();
    void bandResultsFollowThePartition();
    void shortedTurnIsFlaggedAgainstHealthyBaseline();
    void rowFiguresAreThoseOfTheFullComparison_data();
    void rowFiguresAreThoseOfTheFullComparison();
};

void TestObjectComparison::sameConnectionAndTapPairWithTheBaseline()
{
    // The comments in the baseline below give the reason for each outcome. The a-b sweep has a
    // measured counterpart there but no points of its own, so it stays alone as well.
    const QList<SweepRecord> object = {
        sweep("A", "N"),
        sweep("B", "N"),
        sweep("a", "b", "", "", false),
        sweep("A", "N", "a b c"),
        sweep("A", "N", "", "", true, "5"),
        sweep("A", "a", "", "N c"),
        sweep("A", "tank"),
    };
    const QList<SweepRecord> baseline = {
        sweep("A", "N"),
        sweep("A", "N"),                    // the later one of two is taken
        sweep("B", "N", "", "", false),     // not measured
        sweep("A", "N", "c,b,a"),           // linked terminals compare as a set
        sweep("A", "N", "", "", true, "4"), // another tap
        sweep("a", "A", "", "c N"),         // input and output are not interchangeable
        sweep("A", " tank "),               // free text compares as trimmed text
        sweep("a", "b"),
    };
    // Object sweep 0 goes with baseline sweep 1, the later of the two A-N entries. Sweeps 3 and 6
    // find partners although their terminals are written differently.
    QCOMPARE(pairsText(ObjectComparison::pairWithBaseline(object, baseline)), "1:0 3:3 6:6");
}

void TestObjectComparison::phasesPairWithTheNextPhase()
{
    const QList<SweepRecord> object = {
        sweep("A", "N"),
        sweep("B", "N"),
        sweep("C", "N"),
        sweep("a", "b"),
        sweep("b", "c"), // c -> a never measured: b-c has no partner
        sweep("A", "a", "", "N c"),
        sweep("B", "b", "", "a N"),
        sweep("A", "N", "a b c"),
        sweep("B", "N", "a b c", "", false),
        sweep("N", "n"), // turns into itself
    };
    // The last phase closes the circle with 2:0. Grounded terminals turn along with the others:
    // A-a with N c becomes B-b with N a, which matches sweep 6. Sweep 7 would need sweep 8, which
    // was not measured.
    QCOMPARE(pairsText(ObjectComparison::pairPhases(object)), "0:1 1:2 2:0 3:4 5:6");
}

void TestObjectComparison::sweepsPairAcrossMarkings_data()
{
    QTest::addColumn<QStringList>("measured"); // input, output, linked, grounded
    QTest::addColumn<QStringList>("baseline");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("match"); // "same", "reversed" or "none"
    const auto row = [](const char *name, QStringList measured, QStringList baseline,
                        const char *group, const char *match) {
        // The group and the match go through fromUtf8 because the vector group may contain
        // Cyrillic letters.
        QTest::newRow(name) << measured << baseline << QString::fromUtf8(group)
                            << QString::fromUtf8(match);
    };
    // Markings are translated before they are compared: 0 beside a high-voltage terminal means N,
    // beside a low-voltage one it means n.
    row("GOST against Latin", {"A", "0", "", ""}, {"A", "N", "", ""}, "", "same");
    row("LV neutral in GOST", {"a", "0", "", ""}, {"a", "n", "", ""}, "", "same");
    row("HV 0 is not the LV neutral", {"a", "0", "", ""}, {"a", "N", "", ""}, "", "none");
    row("IEC against GOST", {"1U", "1N", "2U 2V 2W", ""}, {"A", "0", "a b c", ""}, "", "same");
    // H0 X1 names two grounded terminals, while the baseline has a third one, n. The next row,
    // without it, pairs.
    row("IEEE against Latin, Cyrillic", {"H2", "X2", "", "H0 X1"},
        {QString::fromUtf8("В"), "b", "", "n N a"}, "", "none");
    row("IEEE inductive against Latin", {"H2", "X2", "", "H0 X1"}, {"B", "b", "", "a N"}, "",
        "same");
    // Two zeros in one list stand for the two neutrals, one of each winding, and do not merge into
    // a single terminal.
    row("GOST inductive star-star", {"A", "a", "", "0 0"}, {"A", "a", "", "N n"}, "", "same");
    // Exchanging input and output is accepted for the open circuit and reported as reversed. With
    // linked terminals, as in the next row, the same exchange makes it a different sweep.
    row("reversed open circuit", {"N", "A", "", ""}, {"A", "0", "", ""}, "", "reversed");
    row("reversed short circuit is another sweep", {"N", "A", "a b c", ""}, {"A", "N", "a b c", ""},
        "", "none");
    // In a star winding the end X lies on the neutral, so A-X equals A-N, but this is known only
    // from the vector group. The next row leaves the group out and finds no partner.
    row("winding end on a star, by the vector group", {"A", "X", "", ""}, {"A", "N", "", ""},
        "YNd11", "same");
    row("winding end without a vector group", {"A", "X", "", ""}, {"A", "N", "", ""}, "", "none");
    // In a d11 delta the winding end x is joined to c, in d1 it is not. The same two sweeps
    // therefore pair under one group and not under the other.
    row("delta winding end, d11", {"a", "x", "", ""}, {"a", "c", "", ""}, "Yн/Д-11", "same");
    row("delta winding end, d1", {"a", "x", "", ""}, {"a", "c", "", ""}, "YNd1", "none");
    row("single-phase IEEE", {"H1", "H2", "", ""}, {"A", "X", "", ""}, "Ii0", "same");
}

void TestObjectComparison::sweepsPairAcrossMarkings()
{
    QFETCH(QStringList, measured);
    QFETCH(QStringList, baseline);
    QFETCH(QString, group);
    QFETCH(QString, match);
    const QList<SweepRecord> object = {sweep(measured[0], measured[1], measured[2], measured[3])};
    const QList<SweepRecord> earlier = {sweep(baseline[0], baseline[1], baseline[2], baseline[3])};
    // One sweep on each side means that there is at most one pair, so looking at the first is
    // enough. An empty group text stands for an unknown vector group.
    const auto pairs = ObjectComparison::pairWithBaseline(object, earlier, readVectorGroup(group));
    const QString found = pairs.isEmpty()     ? QStringLiteral("none")
                          : pairs[0].reversed ? QStringLiteral("reversed")
                                              : QStringLiteral("same");
    QCOMPARE(found, match);
    // The flag has to travel from the pair to the finished row, since the row is what gets
    // displayed.
    if (match == QLatin1String("reversed")) {
        const auto rows = ObjectComparison::compareWithBaseline(object, earlier);
        QVERIFY(rows[0].reversed);
    }
}

// On a three-limb core the outer phases are judged against each other and the middle one is
// shown against both for information; a five-limb core compares each phase with the next.
void TestObjectComparison::threeLimbCoreJudgesTheOuterPhases()
{
    using ObjectComparison::PhaseRule;
    // Sweeps 0 to 2 are the three high-voltage phases; 3 to 5 are the delta sides a-c, b-a and
    // c-b, which belong to the limbs of a, b and c in turn.
    const QList<SweepRecord> object = {
        sweep("A", "0"),          sweep("B", "N"),
        sweep("C", "0"), // the same sweeps in two markings
        sweep("a", "c"),          sweep("b", "a"),
        sweep("c", "b"),          // d11 limbs
        sweep("0", "B", "a b c"), // not an open circuit: no partner
    };
    const auto pairs = ObjectComparison::pairPhases(object, PhaseRule::ThreeLimb);
    QStringList text;
    for (const auto &p : pairs)
        text << QStringLiteral("%1:%2%3")
                    .arg(p.reference)
                    .arg(p.test)
                    .arg(p.informational ? QStringLiteral(" info") : QString());
    // For both windings the judged pair of outer phases comes first, then each outer phase against
    // the middle one. Sweep 1 is the middle phase above, sweep 4 the middle limb below.
    QCOMPARE(text, QStringList({"0:2", "0:1 info", "2:1 info", "3:5", "3:4 info", "5:4 info"}));
    const auto rows = ObjectComparison::comparePhases(object, PhaseRule::ThreeLimb);
    // Rows keep the order of the pairs, so row 0 is A against C and row 1 is A against B.
    QVERIFY(!rows[0].informational && rows[1].informational);
    // An informational row must not read like a judgement, so its text in the table differs from
    // the plain verdict text.
    QVERIFY(ObjectComparisonTable::verdict(rows[1]) !=
            CurveComparison::verdictText(rows[1].verdict));
    QCOMPARE(ObjectComparisonTable::verdict(rows[0]),
             CurveComparison::verdictText(rows[0].verdict));

    // The same sweeps under the other rule form two closed circles, and none is merely
    // informational. Sweep 6 has linked terminals and again stays out.
    QCOMPARE(pairsText(ObjectComparison::pairPhases(object, PhaseRule::EachWithNext)),
             QStringLiteral("0:1 1:2 2:0 3:4 4:5 5:3"));
    // A core that is not described counts as three-limb, while a description that is not
    // recognised as three-limb leads to the comparison of each phase with the next.
    QCOMPARE(ObjectComparison::phaseRuleOf(QString()), PhaseRule::ThreeLimb);
    QCOMPARE(ObjectComparison::phaseRuleOf(QStringLiteral("Трехстержневой")), PhaseRule::ThreeLimb);
    QCOMPARE(ObjectComparison::phaseRuleOf(QStringLiteral("Пятистержневой магнитопровод")),
             PhaseRule::EachWithNext);
    QCOMPARE(ObjectComparison::phaseRuleOf(QStringLiteral("shell type")), PhaseRule::EachWithNext);
}

void TestObjectComparison::comparativeStandardDeviationAndMinMaxRatioByHand_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<double>("csd");
    QTest::addColumn<double>("mm");
    // In this table NaN stands for "no value expected", because the functions return an optional.
    const double na = std::nan("");
    // Centred x: -1 0 1, centred y: -2 0 2; differences 1 0 -1 give sqrt(2 / 2).
    QTest::newRow("doubled scale")
        << QVector<double>{1, 2, 3} << QVector<double>{2, 4, 6} << 1.0
        << (std::pow(10, 0.05) + std::pow(10, 0.1) + std::pow(10, 0.15)) /
               (std::pow(10, 0.1) + std::pow(10, 0.2) + std::pow(10, 0.3));
    // 6.0206 dB is a factor of 2, hence the ratio 0.5. Subtracting the mean of each curve removes
    // the offset, so the deviation is 0.
    QTest::newRow("constant offset: no spread, magnitudes apart")
        << QVector<double>{-10, -20, -30} << QVector<double>{-16.0206, -26.0206, -36.0206} << 0.0
        << 0.5;
    // Magnitudes 1 and 0.1 against 0.1 and 1: the minima sum to 0.2, the maxima to 2.
    QTest::newRow("crossed") << QVector<double>{0, -20} << QVector<double>{-20, 0}
                             << std::sqrt(800.0) << 0.1;
    // The deviation divides by the number of samples less one, which would be zero here, so it has
    // no value. The ratio of two equal magnitudes is still 1.
    QTest::newRow("one sample") << QVector<double>{-3} << QVector<double>{-3} << na << 1.0;
    QTest::newRow("lengths differ") << QVector<double>{1, 2} << QVector<double>{1} << na << na;
}

// In the crossed row the centred values are 10, -10 and -10, 10. Their differences 20 and -20 give
// sqrt(800 / 1), as the divisor is one less than the two samples.
void TestObjectComparison::comparativeStandardDeviationAndMinMaxRatioByHand()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(double, csd);
    QFETCH(double, mm);
    const auto check = [](const std::optional<double> &actual, double expected) {
        // NaN is unequal to itself, so the case without a value has to be decided before the
        // numeric comparison. The tolerance below allows for rounded inputs such as 16.0206.
        if (std::isnan(expected))
            return !actual.has_value();
        return actual.has_value() && std::abs(*actual - expected) < 1e-4;
    };
    QVERIFY(check(BandIndicators::comparativeStandardDeviation(x, y), csd));
    QVERIFY(check(BandIndicators::minMaxRatio(x, y), mm));
}

void TestObjectComparison::extremaStandOutAndAreRefinedByParabola()
{
    // p(x) = 3x^2 - 7x through (0, 0), (1, -4), (2, -2): its vertex at 7/6, -49/12.
    auto found = Resonances::find({0.0, 1.0, 2.0}, {0.0, -4.0, -2.0});
    QCOMPARE(found.size(), 1);
    QVERIFY(!found[0].peak);
    QVERIFY(std::abs(std::log10(found[0].frequency) - 7.0 / 6.0) < 1e-12);
    QVERIFY(std::abs(found[0].amplitude + 49.0 / 12.0) < 1e-12);

    // A 0.4 dB ripple before a 6 dB peak: only the peak stands out by a decibel; its flat top
    // counts once, refined to the middle of the top.
    const QVector<double> x = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const QVector<double> y = {0, -0.4, 0, 3, 6, 6, 3, 0, 0};
    found = Resonances::find(x, y);
    QCOMPARE(found.size(), 1);
    QVERIFY(found[0].peak);
    // The top lies at 4 and 5 with equal height, so its middle is 4.5.
    QVERIFY(std::abs(std::log10(found[0].frequency) - 4.5) < 1e-12);
    // The third argument is the height in decibels by which an extremum has to stand out. At 0.3
    // the ripple of 0.4 dB counts too, which makes a dip and a peak.
    QCOMPARE(Resonances::find(x, y, 0.3).size(), 2);
}

void TestObjectComparison::resonancesMatchWithinTenPercent()
{
    using Resonances::Extremum;
    const QList<Extremum> reference = {
        {1000.0, -20.0, false}, {5000.0, -5.0, true}, {20000.0, -30.0, false}};
    const QList<Extremum> test = {
        {1090.0, -22.5, false},  // +9 %
        {5000.0, -4.0, false},   // a dip where the reference has a peak
        {23000.0, -30.0, false}, // +15 %: too far
        {910.0, -20.0, false},   // -9 %, but further than 1090 Hz on a log axis
    };
    // Both 910 and 1090 lie 90 Hz from 1000, but as ratios they are 1.099 and 1.09, so 1090 is
    // nearer. A dip pairs with a dip and a peak with a peak, which leaves 5000 Hz unmatched.
    const auto shifts = Resonances::match(reference, test);
    QCOMPARE(shifts.size(), 1);
    QCOMPARE(shifts[0].test.frequency, 1090.0);
    QVERIFY(std::abs(shifts[0].percent() - 9.0) < 1e-9);
    // Test minus reference: -22.5 less -20 gives -2.5, so a deeper dip counts as negative.
    QCOMPARE(shifts[0].decibels(), -2.5);
    QCOMPARE(Resonances::strongest(shifts)->test.frequency, 1090.0);
    // Without matches there is no strongest shift, and callers have to check for that before using
    // it.
    QVERIFY(!Resonances::strongest({}));
}

void TestObjectComparison::bandResultsFollowThePartition()
{
    // The dip moves from 10^2.9 (794 Hz) to 10^2.94 Hz, +9.65 %, and deepens by 2 dB; the curves
    // differ from 10^2.8 to 10^3.04 Hz, span 100 Hz to 100 kHz and agree above 1.1 kHz.
    const CurveComparison comparison(vDip(2.9, 10.0), vDip(2.94, 12.0));
    const auto iec = BandComparison::compute(comparison, BandComparison::Partition::IecRegions);
    QCOMPARE(iec.size(), 4);
    QVERIFY(iec[0].isAvailable());
    QCOMPARE(iec[0].matchedResonances, 1);
    // The ratio of the two centres is 10^(2.94 - 2.9), or about 1.0965.
    QVERIFY(std::abs(iec[0].strongestShift->percent() - (std::pow(10.0, 0.04) - 1) * 100) < 1e-6);
    QVERIFY(std::abs(iec[0].strongestShift->decibels() + 2.0) < 1e-9);
    // Both curves run through this band, so it is available, but they are flat there and offer no
    // resonance to match.
    QVERIFY(iec[1].isAvailable() && !iec[1].strongestShift);
    QVERIFY(std::abs(*iec[1].comparativeStandardDeviation) < 1e-12);
    QCOMPARE(*iec[1].minMaxRatio, 1.0);
    // The curves end at 100 kHz, so the two upper regions have no data. That is reported as not
    // available and not as agreement.
    QVERIFY(!iec[2].isAvailable() && !iec[3].isAvailable());

    const auto guide =
        BandComparison::compute(comparison, BandComparison::Partition::DeformationGuide);
    QCOMPARE(guide.size(), 3);
    // 1-100 kHz sees the flank of the moved dip but not the dip itself.
    QVERIFY(guide[0].isAvailable() && !guide[0].strongestShift);
    // The dips lie at 794 and 871 Hz, below the band, but the flank of the moved one reaches
    // 10^3.04, about 1096 Hz. The differences between 1000 and 1096 Hz are enough to move both
    // indicators.
    QVERIFY(*guide[0].comparativeStandardDeviation > 0.01 && *guide[0].minMaxRatio < 1.0);
    QVERIFY(!guide[1].isAvailable());
    const auto rows = BandComparison::rows(guide);
    // The first cell names the band; the four figures after it carry the text for a missing value.
    QCOMPARE(rows[1].mid(1), QStringList(4, ComparisonTable::notAvailable()));
    QCOMPARE(BandComparison::bands(BandComparison::Partition::ThreeRegions).size(), 3);
    // Identical curves show no shift of "-0.0".
    QCOMPARE(ComparisonTable::formatted(-0.04, 1), QStringLiteral("0,0"));
    // -0.06 rounds to a tenth that is not zero, so it keeps its sign, written as the typographic
    // minus U+2212 and not as a hyphen.
    QCOMPARE(ComparisonTable::formatted(-0.06, 1), QStringLiteral("\u22120,1"));
}

void TestObjectComparison::shortedTurnIsFlaggedAgainstHealthyBaseline()
{
    SweepRecord healthy = sweep("A", "N");
    healthy.points = modelSweep(WindingModel::Kind::Healthy);
    SweepRecord shorted = sweep("A", "N");
    shorted.points = modelSweep(WindingModel::Kind::ShortedTurn);
    // A second connection with the same curve on both sides, to show beside the faulty sweep that
    // an unchanged one stays normal in the same run.
    SweepRecord again = sweep("A", "a");
    again.points = healthy.points;
    SweepRecord baselineAgain = again;

    const auto rows =
        ObjectComparison::compareWithBaseline({shorted, again}, {healthy, baselineAgain});
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].type, TestType::EndToEndOpen);
    // The comparison relies on the enumerators being ordered by severity, so that a graver verdict
    // passes as well.
    QVERIFY(rows[0].verdict >= CurveComparison::Verdict::Obvious);
    QVERIFY(*rows[0].largestDifference > 3.0);
    QVERIFY(rows[0].strongestShift);
    QVERIFY(std::abs(rows[0].strongestShift->percent()) > 1.0);
    // Every figure the table shows has the decimal comma, the shift's frequency as well.
    const QStringList cells = ObjectComparisonTable::cells(rows[0]);
    // The columns before this one hold text, in which a point between digits may be legitimate, so
    // the loop begins at the first column with figures.
    for (int c = ObjectComparisonTable::LowFactorColumn; c < cells.size(); ++c)
        QVERIFY2(!cells[c].contains(QRegularExpression(QStringLiteral("\\d\\.\\d"))),
                 qPrintable(cells[c]));
    QVERIFY2(cells.last().count(QLatin1Char(',')) >= 4, qPrintable(cells.last()));

    QCOMPARE(rows[1].type, TestType::CapacitiveInterWinding);
    QCOMPARE(rows[1].verdict, CurveComparison::Verdict::Normal);
    QCOMPARE(*rows[1].largestDifference, 0.0);
    // Identical curves may well have resonances that match each other, so a shift is allowed,
    // provided that it is exactly zero.
    QVERIFY(!rows[1].strongestShift || rows[1].strongestShift->percent() == 0.0);
}

namespace {

// Keeps the points between two frequencies, both ends included, to imitate sweeps that cover part
// of the range.
QList<QAChDataSet> within(const QList<QAChDataSet> &points, double from, double to)
{
    QList<QAChDataSet> kept;
    for (const QAChDataSet &point : points)
        if (point.frequency >= from && point.frequency <= to)
            kept.append(point);
    return kept;
}

} // namespace

void TestObjectComparison::rowFiguresAreThoseOfTheFullComparison_data()
{
    QTest::addColumn<QList<QAChDataSet>>("reference");
    QTest::addColumn<QList<QAChDataSet>>("test");
    const QList<QAChDataSet> healthy = modelSweep(WindingModel::Kind::Healthy);
    const QList<QAChDataSet> deformed = modelSweep(WindingModel::Kind::Deformed);
    const QList<QAChDataSet> shorted = modelSweep(WindingModel::Kind::ShortedTurn);
    QTest::newRow("deformed") << healthy << deformed;
    QTest::newRow("shorted turn") << healthy << shorted;
    QTest::newRow("the same curve") << healthy << healthy;
    // From here on the ranges of the two curves differ, so the figures have to come from the
    // overlap alone, which in the next rows is small or empty.
    QTest::newRow("test stops at 300 kHz") << healthy << within(deformed, 20.0, 3e5);
    QTest::newRow("reference starts at 700 kHz") << within(healthy, 7e5, 2e6) << shorted;
    QTest::newRow("no common range") << within(healthy, 20.0, 1e3) << within(shorted, 1e4, 2e6);
    // Without points on one side there is nothing to compare, and the row has to lack the same
    // figures as the full comparison.
    QTest::newRow("test not measured") << healthy << QList<QAChDataSet>();
    QTest::newRow("one dip moved") << vDip(3.0, 12.0) << vDip(3.04, 10.0);
}

// A whole-object row computes only what it shows; its figures must be exactly those of the
// comparison the Comparison dock makes of the same two curves.
void TestObjectComparison::rowFiguresAreThoseOfTheFullComparison()
{
    QFETCH(QList<QAChDataSet>, reference);
    QFETCH(QList<QAChDataSet>, test);
    SweepRecord x = sweep("A", "N");
    x.points = reference;
    SweepRecord y = sweep("A", "N");
    y.points = test;
    const ObjectComparison::Row row = ObjectComparison::compare({0, 0, true}, x, y);
    const CurveComparison full(reference, test);

    for (int b = 0; b < CurveComparison::factorBandCount; ++b)
        QCOMPARE(row.factors[b], full.relativeFactor(CurveComparison::FactorBand(b)).value);
    QCOMPARE(row.verdict, full.verdict());
    // Stays empty when there are no differences to go through. A row that reported 0 for curves
    // without a common range would claim agreement and fail here.
    std::optional<double> largest;
    for (double d : full.difference().difference)
        largest = std::max(largest.value_or(0.0), std::abs(d));
    QCOMPARE(row.largestDifference, largest);
    // The full comparison offers this figure itself as well, so it is checked against the same
    // loop.
    QCOMPARE(full.largestDifference(), largest);
    const auto shift = Resonances::strongest(BandComparison::shifts(full));
    // Whether there is a shift at all is settled first, since the optional may be read only when
    // it holds a value.
    QCOMPARE(row.strongestShift.has_value(), shift.has_value());
    if (shift) {
        // Exactly: the figures are those of the same arithmetic.
        QVERIFY(row.strongestShift->reference.frequency == shift->reference.frequency);
        QVERIFY(row.strongestShift->test.frequency == shift->test.frequency);
        QVERIFY(row.strongestShift->decibels() == shift->decibels());
    }
}

ORVIX_TEST_MAIN(TestObjectComparison)
#include "tst_objectcomparison.moc"
