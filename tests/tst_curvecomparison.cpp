/*
 * Checks the comparison of two frequency responses on samples worked out by hand, on artificial
 * curves whose relation is known, and on a winding model with faults. Whole comparisons hand two
 * point lists, largely built by curve(), wavyCurve() or modelSweep(), to CurveComparison and read
 * back the relative factors by band, the level indicators by region, the verdict and the
 * difference curve. BandIndicators, ResponseCurve and classify() are also called directly, so a
 * failure there points to the stage that caused it. In the test tables NaN stands for a figure
 * that is not available.
 */
#include "analysis/bandindicators.h"
#include "analysis/curvecomparison.h"
#include "analysis/responsecurve.h"
#include "testenv.h"
#include "windingmodel.h"

#include <QApplication>
#include <QTranslator>
#include <QtTest>
#include <cmath>
#include <functional>
#include <limits>

using Region = CurveComparison::LevelRegion;
using Band = CurveComparison::FactorBand;
using Verdict = CurveComparison::Verdict;

// Lets a Verdict be a column of the test tables, which store their cells by meta type.
Q_DECLARE_METATYPE(Verdict)

namespace {

const double na = std::numeric_limits<double>::quiet_NaN();

// Carries a table's NaN over into the empty optional that classify() takes and show() prints as
// n/a.
std::optional<double> maybe(double value)
{
    return std::isnan(value) ? std::nullopt : std::optional<double>(value);
}

// Expected values use NaN for "not available", so a table row reads like the indicator table.
bool matches(const std::optional<double> &actual, double expected, double tolerance = 1e-9)
{
    // NaN compares unequal even to itself, so the missing case needs a branch of its own. It also
    // makes a figure that is present where none is expected count as a mismatch.
    if (std::isnan(expected))
        return !actual.has_value();
    return actual.has_value() && std::abs(*actual - expected) <= tolerance;
}

// Twelve digits also set how closely describe() compares two results as text: differences in the
// last few bits of a double do not show.
QString show(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'g', 12) : QStringLiteral("n/a");
}

// A macro, so that the message quotes the checked expression and a failure returns from the
// calling test. The actual expression is evaluated twice and must have no side effects.
#define CHECK_VALUE(actual, expected)                                                              \
    QVERIFY2(                                                                                      \
        matches((actual), (expected)),                                                             \
        qPrintable(                                                                                \
            QStringLiteral(#actual ": %1, expected %2").arg(show(actual), show(maybe(expected)))))

// The frequencies of one sweep range as the instrument steps them: log-spaced from start to stop
// inclusive, the count rounded from the decade span.
QList<double> sweepFrequencies(double start, double stop, int pointsPerDecade)
{
    QList<double> f;
    // From 20 Hz to 2 MHz is 5 decades, so 100 points per decade give 501 points. From 20 to 100
    // Hz at 25 per decade, 17.47 rounds to 17 and gives 18. The span must be wide enough for two
    // points, since the loop divides by count - 1.
    const int count = int(std::round(std::log10(stop / start) * pointsPerDecade)) + 1;
    for (int i = 0; i < count; ++i)
        f.append(start * std::pow(stop / start, double(i) / double(count - 1)));
    return f;
}

using Shape = std::function<double(double)>;

// The phase stays 0, because the figures expected from these curves are worked out from the
// amplitude alone.
QList<QAChDataSet> curve(const QList<double> &frequencies, const Shape &amplitude)
{
    QList<QAChDataSet> points;
    for (double f : frequencies)
        points.append({f, amplitude(f), 0.0});
    return points;
}

// Resonances and a slope, without any flat stretch, so every band has a shape to correlate.
double wavy(double f)
{
    // The two waves add up to at most 11 dB either way, so the amplitude stays between -41 and -19
    // dB.
    const double x = std::log10(f);
    return -30.0 + 8.0 * std::sin(3.1 * x) + 3.0 * std::cos(11.0 * x);
}

// Curves over different ranges are sampled at different frequencies but follow the same function,
// so their comparison has to interpolate. The offset moves the level and leaves the shape alone.
QList<QAChDataSet> wavyCurve(double from, double to, double offset = 0.0)
{
    return curve(sweepFrequencies(from, to, 100), [offset](double f) { return wavy(f) + offset; });
}

// The two ranges the program measures by default; they share the point at 100 Hz.
QList<QAChDataSet> modelSweep(WindingModel::Kind kind)
{
    const WindingModel model(kind);
    QList<QAChDataSet> points;
    // Gives 18 points from 20 to 100 Hz and 861 from 100 Hz to 2 MHz. 100 Hz therefore occurs
    // twice, which the comparison has to cope with.
    for (const auto &range : {std::make_pair(20.0, 25), std::make_pair(100.0, 200)}) {
        const double stop = range.first == 20.0 ? 100.0 : 2e6;
        for (double f : sweepFrequencies(range.first, stop, range.second)) {
            const WindingModel::Point p = model.response(f);
            points.append({f, p.amplitudeDb, p.phaseDeg});
        }
    }
    return points;
}

// One letter for each factor band, a blank, then one for each level region. "RR- LL--" means that
// the highest factor band and the two upper regions have no figures.
QString availability(const CurveComparison &c)
{
    QString bands;
    for (int b = 0; b < CurveComparison::factorBandCount; ++b)
        bands += c.relativeFactor(Band(b)).value ? QLatin1Char('R') : QLatin1Char('-');
    bands += QLatin1Char(' ');
    for (int r = 0; r < CurveComparison::levelRegionCount; ++r)
        bands += c.levelIndicators(Region(r)).isAvailable() ? QLatin1Char('L') : QLatin1Char('-');
    return bands;
}

// Serves as failure message and, in the test with messy input, as the text by which two
// comparisons are held equal. Standard deviation and point counts are not part of it.
QString describe(const CurveComparison &c)
{
    QStringList parts;
    for (int b = 0; b < CurveComparison::factorBandCount; ++b)
        parts << QStringLiteral("R%1=%2").arg(b).arg(show(c.relativeFactor(Band(b)).value));
    for (int r = 0; r < CurveComparison::levelRegionCount; ++r) {
        const CurveComparison::LevelIndicators &l = c.levelIndicators(Region(r));
        parts << QStringLiteral("region%1 corr=%2 asle=%3 max=%4")
                     .arg(r)
                     .arg(show(l.correlation), show(l.absoluteSumOfLogError),
                          show(l.largestDifference));
    }
    parts << QString::fromLatin1(CurveComparison::verdictKey(c.verdict()));
    return parts.join(QLatin1String(", "));
}

} // namespace

class TestCurveComparison : public QObject
{
    Q_OBJECT
private slots:
    void indicatorsByHand_data();
    void indicatorsByHand();
    void shapeTwinsHaveFullFactorsButLevelErrors_data();
    void shapeTwinsHaveFullFactorsButLevelErrors();
    void mirroredCurveIsAntiCorrelated();
    void bandsOutsideTheDataAreNotAvailable_data();
    void bandsOutsideTheDataAreNotAvailable();
    void flatCurveGivesNoShapeFigures();
    void interpolatesInDbOverLogFrequency_data();
    void interpolatesInDbOverLogFrequency();
    void walkedLookupIsTheSearchedOne();
    void messyInputComparesLikeTheCleanCurve_data();
    void messyInputComparesLikeTheCleanCurve();
    void differenceCurveLiesOnTheCommonLogGrid();
    void verdictFollowsTheGuideTable_data();
    void verdictFollowsTheGuideTable();
    void verdictKeysAreTranslated();
    void modelFaultsAreFlaggedInTheirBand_data();
    void modelFaultsAreFlaggedInTheirBand();
};

// The factor is R = -lg(1 - LR), with LR the correlation. The three level figures come from the
// differences y - x: mean of the absolute values, root of the sum of squares over n - 1, and
// largest absolute value. Swapping two samples gives differences 0, 1, -1 and so 2/3, 1 and 1.
void TestCurveComparison::indicatorsByHand_data()
{
    QTest::addColumn<QVector<double>>("x");
    QTest::addColumn<QVector<double>>("y");
    QTest::addColumn<double>("correlation");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("asle");
    QTest::addColumn<double>("deviation");
    QTest::addColumn<double>("largest");

    // x - mean = (-1, 0, 1), y - mean = (-1, 1, 0): C = 1/3, D = 2/3, LR = 1/2, R = lg 2.
    QTest::newRow("two samples swapped") << QVector<double>{1, 2, 3} << QVector<double>{1, 3, 2}
                                         << 0.5 << std::log10(2.0) << 2.0 / 3.0 << 1.0 << 1.0;
    // LR is 1, where the logarithm has no finite value, and R is given as 10. The differences 1,
    // 2, 3 have mean 2 and squares adding up to 14, so the deviation is the root of 14/2; their
    // own mean is not subtracted.
    QTest::newRow("scaled") << QVector<double>{1, 2, 3} << QVector<double>{2, 4, 6} << 1.0 << 10.0
                            << 2.0 << std::sqrt(7.0) << 3.0;
    // LR = -1 makes R = -lg 2, about -0.301. The differences 2, 0, -2 give 4/3, the root of 8/2,
    // and 2.
    QTest::newRow("mirrored") << QVector<double>{1, 2, 3} << QVector<double>{3, 2, 1} << -1.0
                              << -std::log10(2.0) << 4.0 / 3.0 << 2.0 << 2.0;
    // The products of the deviations from the means cancel out, so LR is 0 and R = -lg 1 = 0,
    // which is a valid figure and not a missing one.
    QTest::newRow("uncorrelated") << QVector<double>{1, 2, 1, 2} << QVector<double>{1, 1, 2, 2}
                                  << 0.0 << 0.0 << 0.5 << std::sqrt(2.0 / 3.0) << 1.0;
    // A curve without variance would make the correlation 0/0. The level figures need no variance
    // and remain: differences 4, 3, 2 give 3, the root of 29/2, and 4.
    QTest::newRow("flat test curve") << QVector<double>{1, 2, 3} << QVector<double>{5, 5, 5} << na
                                     << na << 3.0 << std::sqrt(14.5) << 4.0;
    // 0.1 * 3 and 0.3 are different doubles, so the second curve has a tiny variance made of
    // rounding alone. It must count as flat, or the correlation would be computed from noise.
    QTest::newRow("flat up to rounding")
        << QVector<double>{0.1, 0.2, 0.3} << QVector<double>{0.1 * 3, 0.3, 0.9 / 3} << na << na
        << 0.1 << std::sqrt(0.05 / 2) << 0.2;
    // With one sample n - 1 is 0, so there is no deviation; the mean and the largest difference
    // still exist.
    QTest::newRow("one sample") << QVector<double>{1} << QVector<double>{2} << na << na << 1.0 << na
                                << 1.0;
    QTest::newRow("no samples") << QVector<double>{} << QVector<double>{} << na << na << na << na
                                << na;
    // Samples are compared in pairs, so unequal lengths void every figure and the shorter length
    // is not used instead.
    QTest::newRow("lengths differ")
        << QVector<double>{1, 2, 3} << QVector<double>{1, 2} << na << na << na << na << na;
    // One NaN voids all the figures; the pair is not skipped.
    QTest::newRow("not finite") << QVector<double>{1, na, 3} << QVector<double>{1, 2, 3} << na << na
                                << na << na << na;
}

void TestCurveComparison::indicatorsByHand()
{
    QFETCH(QVector<double>, x);
    QFETCH(QVector<double>, y);
    QFETCH(double, correlation);
    QFETCH(double, factor);
    QFETCH(double, asle);
    QFETCH(double, deviation);
    QFETCH(double, largest);

    CHECK_VALUE(BandIndicators::correlation(x, y), correlation);
    CHECK_VALUE(BandIndicators::relativeFactor(x, y), factor);
    const BandIndicators::Levels levels = BandIndicators::levels(x, y);
    // levels() has its own correlation, which must agree with the one from the separate function.
    CHECK_VALUE(levels.correlation, correlation);
    CHECK_VALUE(levels.absoluteSumOfLogError, asle);
    CHECK_VALUE(levels.standardDeviation, deviation);
    CHECK_VALUE(levels.largestDifference, largest);
}

void TestCurveComparison::shapeTwinsHaveFullFactorsButLevelErrors_data()
{
    QTest::addColumn<double>("offset");
    QTest::newRow("identical") << 0.0;
    QTest::newRow("3 dB higher") << 3.0;
    QTest::newRow("3 dB lower") << -3.0;
}

void TestCurveComparison::shapeTwinsHaveFullFactorsButLevelErrors()
{
    QFETCH(double, offset);
    const CurveComparison c(wavyCurve(20, 2e6), wavyCurve(20, 2e6, offset));

    // A constant offset drops out with the mean, so the shapes match fully and R is at its upper
    // value 10 in each band, even 3 dB apart. The verdict rests on these factors alone and stays
    // Normal.
    for (int b = 0; b < CurveComparison::factorBandCount; ++b)
        CHECK_VALUE(c.relativeFactor(Band(b)).value, 10.0);
    QCOMPARE(c.verdict(), Verdict::Normal);
    // The counts fit steps of 1 kHz with both ends included: 1 to 100 kHz, 100 to 600 kHz and 600
    // to 1000 kHz.
    QCOMPARE(c.relativeFactor(CurveComparison::LowFactorBand).points, 100);
    QCOMPARE(c.relativeFactor(CurveComparison::MidFactorBand).points, 501);
    QCOMPARE(c.relativeFactor(CurveComparison::HighFactorBand).points, 401);

    for (int r = 0; r < CurveComparison::levelRegionCount; ++r) {
        const CurveComparison::LevelIndicators &l = c.levelIndicators(Region(r));
        // Guards the division by n - 1 below.
        QVERIFY(l.points > 1);
        const double n = l.points;
        CHECK_VALUE(l.correlation, 1.0);
        CHECK_VALUE(l.absoluteSumOfLogError, std::abs(offset));
        // With the same offset at all n points the squares add up to n times its square, and
        // dividing by n - 1 leaves the offset times the root of n/(n - 1), slightly more than the
        // offset itself.
        CHECK_VALUE(l.standardDeviation, std::abs(offset) * std::sqrt(n / (n - 1)));
        CHECK_VALUE(l.largestDifference, std::abs(offset));
    }
}

void TestCurveComparison::mirroredCurveIsAntiCorrelated()
{
    const QList<double> f = sweepFrequencies(20, 2e6, 100);
    // -60 - wavy(x) mirrors the curve about -30 dB. The correlation is then -1 and R = -lg 2,
    // about -0.3, which in the low band is below 0.6 and therefore Severe.
    const CurveComparison c(curve(f, wavy), curve(f, [](double x) { return -60.0 - wavy(x); }));

    for (int b = 0; b < CurveComparison::factorBandCount; ++b)
        CHECK_VALUE(c.relativeFactor(Band(b)).value, -std::log10(2.0));
    for (int r = 0; r < CurveComparison::levelRegionCount; ++r)
        CHECK_VALUE(c.levelIndicators(Region(r)).correlation, -1.0);
    QCOMPARE(c.verdict(), Verdict::Severe);
}

void TestCurveComparison::bandsOutsideTheDataAreNotAvailable_data()
{
    QTest::addColumn<QList<QAChDataSet>>("reference");
    QTest::addColumn<QList<QAChDataSet>>("test");
    // R for 1-100 kHz, 100-600 kHz, 600-1000 kHz; levels below 2 kHz, to 20 kHz, to 1 MHz, above.
    QTest::addColumn<QString>("available");
    QTest::addColumn<Verdict>("verdict");

    const QList<QAChDataSet> full = wavyCurve(20, 2e6);
    QTest::newRow("both full") << full << full << "RRR LLLL" << Verdict::Normal;
    QTest::newRow("test stops at 1 MHz")
        << full << wavyCurve(20, 1e6) << "RRR LLL-" << Verdict::Normal;
    // A stop 100 Hz short of the band's edge still counts as reaching it, so rounding in a sweep's
    // last frequency costs no band. The next row, 10 kHz short, is too far off.
    QTest::newRow("stop a hair short of 1 MHz")
        << full << wavyCurve(20, 999.9e3) << "RRR LLL-" << Verdict::Normal;
    // Without the highest factor band the verdict cannot be Normal, and the two other factors show
    // no fault, so none is given. The region from 20 kHz to 1 MHz is lost as well.
    QTest::newRow("stop at 990 kHz")
        << full << wavyCurve(20, 990e3) << "RR- LL--" << Verdict::NotAvailable;
    // The region above 1 MHz needs a certain stretch of data: up to 1.2 MHz is too little, up to
    // 1.3 MHz is enough.
    QTest::newRow("stop at 1.2 MHz")
        << full << wavyCurve(20, 1.2e6) << "RRR LLL-" << Verdict::Normal;
    QTest::newRow("stop at 1.3 MHz")
        << full << wavyCurve(20, 1.3e6) << "RRR LLLL" << Verdict::Normal;
    // The same allowance at the lower end: a start 4 Hz above 1 kHz is accepted, and 6 Hz above,
    // in the next row, is not.
    QTest::newRow("start at 1.004 kHz")
        << full << wavyCurve(1.004e3, 2e6) << "RRR LLLL" << Verdict::Normal;
    QTest::newRow("start at 1.006 kHz")
        << full << wavyCurve(1.006e3, 2e6) << "-RR LLLL" << Verdict::NotAvailable;
    // Between 1.9 and 2 kHz there is too little left for the lowest region, while a start at 1.5
    // kHz, in the next row, leaves enough. This region may thus be covered in part, unlike the one
    // from 20 kHz to 1 MHz.
    QTest::newRow("start at 1.9 kHz")
        << full << wavyCurve(1.9e3, 2e6) << "-RR -LLL" << Verdict::NotAvailable;
    QTest::newRow("start at 1.5 kHz")
        << full << wavyCurve(1.5e3, 2e6) << "-RR LLLL" << Verdict::NotAvailable;
    // What counts is the range both curves share, although each of them reaches further on one
    // side.
    QTest::newRow("overlap 1 kHz to 50 kHz")
        << wavyCurve(20, 50e3) << wavyCurve(1e3, 2e6) << "--- LL--" << Verdict::NotAvailable;
    QTest::newRow("no overlap") << wavyCurve(20, 1e3) << wavyCurve(2e3, 2e6) << "--- ----"
                                << Verdict::NotAvailable;
    QTest::newRow("test empty") << full << QList<QAChDataSet>() << "--- ----"
                                << Verdict::NotAvailable;
    QTest::newRow("reference a single point")
        << QList<QAChDataSet>{{1e4, -20.0, 0.0}} << full << "--- ----" << Verdict::NotAvailable;
    // Zero, negative and NaN frequencies have no place on a logarithmic axis. Once they are
    // dropped the reference is empty.
    QTest::newRow("nothing usable")
        << QList<QAChDataSet>{{0.0, -20.0, 0.0}, {-5.0, -20.0, 0.0}, {na, 1.0, 0.0}} << full
        << "--- ----" << Verdict::NotAvailable;
}

void TestCurveComparison::bandsOutsideTheDataAreNotAvailable()
{
    QFETCH(QList<QAChDataSet>, reference);
    QFETCH(QList<QAChDataSet>, test);
    QFETCH(QString, available);
    QFETCH(Verdict, verdict);

    const CurveComparison c(reference, test);
    QCOMPARE(availability(c), available);
    QCOMPARE(c.verdict(), verdict);
    for (int b = 0; b < CurveComparison::factorBandCount; ++b) {
        const CurveComparison::RelativeFactor &factor = c.relativeFactor(Band(b));
        // Holds here because the wavy curves have a shape in every band. A flat curve gives points
        // without a factor, as the next test shows.
        QCOMPARE(factor.points == 0, !factor.value.has_value());
    }
    for (int r = 0; r < CurveComparison::levelRegionCount; ++r) {
        const CurveComparison::LevelIndicators &l = c.levelIndicators(Region(r));
        if (l.isAvailable()) {
            // Figures may rest only on data inside both the region and the range the two curves
            // share.
            QVERIFY(l.coveredFrom >= std::max(l.from, c.commonRangeFrom()));
            QVERIFY(l.coveredTo <= std::min(l.to, c.commonRangeTo()));
            QVERIFY(l.absoluteSumOfLogError && l.largestDifference && l.standardDeviation);
        } else {
            QVERIFY(!l.correlation && !l.absoluteSumOfLogError && !l.standardDeviation &&
                    !l.largestDifference);
        }
    }
}

void TestCurveComparison::flatCurveGivesNoShapeFigures()
{
    const QList<double> f = sweepFrequencies(20, 2e6, 100);
    // A constant reference has no variance, so no factor exists although there are points in the
    // band, and with no factor there is no verdict. The level errors are plain differences and
    // must stay finite.
    const CurveComparison c(curve(f, [](double) { return -20.0; }), curve(f, wavy));

    for (int b = 0; b < CurveComparison::factorBandCount; ++b) {
        QVERIFY(!c.relativeFactor(Band(b)).value);
        QVERIFY(c.relativeFactor(Band(b)).points > 0);
    }
    QCOMPARE(c.verdict(), Verdict::NotAvailable);
    for (int r = 0; r < CurveComparison::levelRegionCount; ++r) {
        const CurveComparison::LevelIndicators &l = c.levelIndicators(Region(r));
        QVERIFY(!l.correlation);
        QVERIFY(l.absoluteSumOfLogError && std::isfinite(*l.absoluteSumOfLogError));
        QVERIFY(l.largestDifference && *l.largestDifference > 1.0);
    }
}

void TestCurveComparison::interpolatesInDbOverLogFrequency_data()
{
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("amplitude");

    // Points at 1 kHz (0 dB), 10 kHz (-10 dB), 1 MHz (10 dB).
    QTest::newRow("on a point") << 1e4 << -10.0;
    // The middle in log frequency, about 3162 Hz, gets the middle value. Interpolating over plain
    // frequency would give about -2.4 dB here.
    QTest::newRow("geometric middle") << std::sqrt(1e3 * 1e4) << -5.0;
    // 5.5 kHz lies lg 5.5 = 0.74 of the way through its decade, so the value is -7.4 dB and not
    // the -5 dB of a line over plain frequency.
    QTest::newRow("arithmetic middle") << 5.5e3 << -10.0 * std::log10(5.5);
    // 31.6 kHz is a quarter of the way from 10 kHz to 1 MHz, and the amplitude a quarter of the
    // way from -10 to 10 dB.
    QTest::newRow("a quarter of two decades") << std::pow(10.0, 4.5) << -5.0;
    // Outside the points the nearest end's value is held and no line is drawn further. Zero, which
    // has no logarithm, counts as below the first point.
    QTest::newRow("below the first") << 100.0 << 0.0;
    QTest::newRow("above the last") << 1e7 << 10.0;
    QTest::newRow("zero frequency") << 0.0 << 0.0;
}

void TestCurveComparison::interpolatesInDbOverLogFrequency()
{
    QFETCH(double, frequency);
    QFETCH(double, amplitude);
    // The points are given out of order on purpose: the lookups hold only if the curve sorts them
    // by frequency.
    const ResponseCurve c({{1e6, 10.0, 0.0}, {1e3, 0.0, 0.0}, {1e4, -10.0, 0.0}});
    QCOMPARE(c.size(), 3);
    QVERIFY(std::abs(c.amplitudeAt(frequency) - amplitude) < 1e-12);
}

// Samples taken in increasing order walk the curve from where the last one ended; whatever the
// order they come in, each must be the value a search of the whole curve gives, bit for bit.
void TestCurveComparison::walkedLookupIsTheSearchedOne()
{
    const ResponseCurve curve(wavyCurve(20, 2e6));
    QList<double> frequencies;
    // Runs from 10 Hz to 10 MHz in rising order, past both ends of the curve.
    for (int k = 0; k <= 1200; ++k)
        frequencies << 10.0 *
                           std::pow(10.0, k / 200.0); // from below the first point to past the last
    for (double f : {1e3, 1e3, 999.0, 50.0, 5e5, 20.0, 2e6, 0.0, -1.0, 1.5e6, 1.5e6 + 1e-7})
        frequencies << f; // repeated, backwards, on the ends, not a frequency
    int hint = 0;
    // One hint is carried through all the frequencies, so each lookup starts where the last one
    // left it. The results are compared with == because the way to the interval must not change
    // the arithmetic.
    for (double f : std::as_const(frequencies))
        QVERIFY2(curve.amplitudeAt(f, hint) == curve.amplitudeAt(f),
                 qPrintable(QString::number(f)));
    // A hint may be negative or beyond the last point, for instance one kept from a longer curve,
    // and must still lead to the right interval.
    for (int start : {-5, 0, 1, curve.size() - 1, curve.size() + 3}) {
        int from = start;
        QVERIFY(curve.amplitudeAt(1234.5, from) == curve.amplitudeAt(1234.5));
    }
    int none = 0;
    // An empty curve has no end value to hold and answers 0, whatever the hint.
    QCOMPARE(ResponseCurve().amplitudeAt(1e3, none), 0.0);
}

void TestCurveComparison::messyInputComparesLikeTheCleanCurve_data()
{
    QTest::addColumn<QList<QAChDataSet>>("messy");

    const QList<QAChDataSet> clean = wavyCurve(20, 2e6);
    QList<QAChDataSet> reversed = clean;
    std::reverse(reversed.begin(), reversed.end());
    QTest::newRow("reversed") << reversed;

    QList<QAChDataSet> shuffled;
    // Steps of 37 modulo the size reach every point exactly once as long as the size is no
    // multiple of the prime 37. Here 501 leaves a remainder of 20, and the check below keeps this
    // true if the curve changes.
    for (int i = 0; i < clean.size(); ++i)
        shuffled.append(clean[(i * 37) % clean.size()]);
    QVERIFY(clean.size() % 37 != 0);
    QTest::newRow("shuffled") << shuffled;

    QList<QAChDataSet> repeated = clean + clean;
    QTest::newRow("every point twice") << repeated;

    // Two readings of one frequency count as their mean.
    QList<QAChDataSet> split = clean;
    // Every seventh point is raised by 0.5 dB and gets a twin lowered by 0.5 dB, so only their
    // mean gives back the clean value.
    for (int i = 0; i < clean.size(); i += 7) {
        split[i].amplitude += 0.5;
        split.append({clean[i].frequency, clean[i].amplitude - 0.5, 0.0});
    }
    QTest::newRow("repeated readings averaged") << split;

    QList<QAChDataSet> junk = clean;
    const double inf = std::numeric_limits<double>::infinity();
    // The points with an unusable frequency carry 100 dB, far from the curve, so that one slipping
    // through would change the figures. The last two have a good frequency and an unusable
    // amplitude.
    junk.insert(5, {0.0, 100.0, 0.0});
    junk.insert(50, {-1e4, 100.0, 0.0});
    junk.insert(70, {na, 100.0, 0.0});
    junk.insert(90, {inf, 100.0, 0.0});
    junk.insert(120, {5e4, na, 0.0});
    junk.insert(150, {5e5, -inf, 0.0});
    QTest::newRow("unusable points among them") << junk;
}

void TestCurveComparison::messyInputComparesLikeTheCleanCurve()
{
    QFETCH(QList<QAChDataSet>, messy);
    // Range and level differ from the tested curve, so both curves are interpolated and the
    // figures do not all sit at their upper values.
    const QList<QAChDataSet> reference = wavyCurve(30, 1.5e6, 1.0);
    const CurveComparison expected(reference, wavyCurve(20, 2e6));
    const CurveComparison actual(reference, messy);
    QCOMPARE(describe(actual), describe(expected));
    // The grid follows from the range both curves share, which an unusable point must not widen or
    // narrow.
    QCOMPARE(actual.difference().frequency, expected.difference().frequency);
    const CurveComparison swapped(messy, reference);
    // Correlation is symmetric, so swapping reference and test must leave the factor as it was.
    QCOMPARE(swapped.relativeFactor(CurveComparison::LowFactorBand).value.value_or(na),
             expected.relativeFactor(CurveComparison::LowFactorBand).value.value_or(na));
}

void TestCurveComparison::differenceCurveLiesOnTheCommonLogGrid()
{
    // A straight line over log frequency interpolates exactly whatever the two sweeps' points.
    const Shape line = [](double f) { return -20.0 + 5.0 * std::log10(f); };
    // The shared range is 50 Hz to 1 MHz, at 50 grid points per decade. The grid stands at fixed
    // powers of ten and does not start at the range's edge: 10^(84/50) = 47.9 Hz lies below 50 Hz,
    // so k begins at 85.
    const CurveComparison c(
        curve(sweepFrequencies(20, 2e6, 100), line),
        curve(sweepFrequencies(50, 1e6, 30), [&line](double f) { return line(f) + 3.0; }), 50);
    const CurveComparison::Difference &d = c.difference();
    QCOMPARE(d.frequency.size(), d.difference.size());
    // 10^(k/50) from 10^(85/50) = 50.1 Hz to 10^(300/50) = 1 MHz.
    QCOMPARE(d.frequency.size(), 300 - 85 + 1);
    QVERIFY(std::abs(d.frequency.first() - std::pow(10.0, 85.0 / 50.0)) < 1e-9);
    QCOMPARE(d.frequency.last(), 1e6);
    // The difference is test minus reference: the second curve lies 3 dB higher and the sign must
    // be plus.
    for (int i = 0; i < d.difference.size(); ++i)
        QVERIFY(std::abs(d.difference[i] - 3.0) < 1e-9);

    QVERIFY(
        CurveComparison(wavyCurve(20, 1e3), wavyCurve(2e3, 1e4)).difference().frequency.isEmpty());
    // A grid without points would be of no use, so 0 is replaced by the default.
    QCOMPARE(CurveComparison(wavyCurve(20, 2e6), wavyCurve(20, 2e6), 0).pointsPerDecade(),
             CurveComparison::defaultPointsPerDecade);
}

void TestCurveComparison::verdictFollowsTheGuideTable_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("mid");
    QTest::addColumn<double>("high");
    QTest::addColumn<Verdict>("verdict");

    QTest::newRow("all high") << 10.0 << 10.0 << 10.0 << Verdict::Normal;
    // A value on a limit belongs to the milder verdict. Low band: 2 and up is Normal, from 1
    // Slight, from 0.6 Obvious, below that Severe. Mid band: 1, then 0.6, with Obvious as its
    // worst. High band: 0.6, with Slight as its worst.
    QTest::newRow("at the normal limits") << 2.0 << 1.0 << 0.6 << Verdict::Normal;
    QTest::newRow("low just slight") << 1.99 << 10.0 << 10.0 << Verdict::Slight;
    QTest::newRow("low at the slight limit") << 1.0 << 10.0 << 10.0 << Verdict::Slight;
    QTest::newRow("low just obvious") << 0.99 << 10.0 << 10.0 << Verdict::Obvious;
    QTest::newRow("low at the obvious limit") << 0.6 << 10.0 << 10.0 << Verdict::Obvious;
    QTest::newRow("low severe") << 0.59 << 10.0 << 10.0 << Verdict::Severe;
    QTest::newRow("low negative") << -0.3 << 10.0 << 10.0 << Verdict::Severe;
    QTest::newRow("mid just slight") << 10.0 << 0.99 << 10.0 << Verdict::Slight;
    QTest::newRow("mid at the slight limit") << 10.0 << 0.6 << 10.0 << Verdict::Slight;
    QTest::newRow("mid obvious") << 10.0 << 0.59 << 10.0 << Verdict::Obvious;
    // 1.5 in the low band alone means Slight, 0.3 in the mid band Obvious; the worse of the two is
    // the verdict.
    QTest::newRow("worst band decides") << 1.5 << 0.3 << 10.0 << Verdict::Obvious;
    QTest::newRow("only high low") << 10.0 << 10.0 << 0.59 << Verdict::Slight;
    // Nothing is worse than Severe, so the low band can settle this without the others.
    QTest::newRow("severe without the rest") << 0.5 << na << na << Verdict::Severe;
    QTest::newRow("obvious without high") << 5.0 << 0.5 << na << Verdict::Obvious;
    QTest::newRow("slight without high") << 5.0 << 0.8 << na << Verdict::Slight;
    // A missing high band could still turn Normal into Slight, so Normal has to wait for it. In
    // the two rows above the verdict is already Slight or worse, and the high band cannot change
    // it.
    QTest::newRow("normal needs high") << 5.0 << 5.0 << na << Verdict::NotAvailable;
    QTest::newRow("low missing") << na << 5.0 << 5.0 << Verdict::NotAvailable;
    // The missing low band might be Severe, so even an Obvious mid band gives no verdict.
    QTest::newRow("low missing, mid obvious") << na << 0.5 << 5.0 << Verdict::NotAvailable;
    QTest::newRow("none") << na << na << na << Verdict::NotAvailable;
}

void TestCurveComparison::verdictFollowsTheGuideTable()
{
    QFETCH(double, low);
    QFETCH(double, mid);
    QFETCH(double, high);
    QFETCH(Verdict, verdict);
    QCOMPARE(CurveComparison::classify(maybe(low), maybe(mid), maybe(high)), verdict);
}

void TestCurveComparison::verdictKeysAreTranslated()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/Orvix_ru.qm")));
    QCoreApplication::installTranslator(&translator);
    QStringList texts;
    // Each text must differ from its untranslated key and from the texts before it. A missing
    // translation or one entered twice is thus caught.
    for (Verdict v : {Verdict::NotAvailable, Verdict::Normal, Verdict::Slight, Verdict::Obvious,
                      Verdict::Severe}) {
        const QString text = CurveComparison::verdictText(v);
        QVERIFY2(text != QString::fromLatin1(CurveComparison::verdictKey(v)),
                 CurveComparison::verdictKey(v));
        QVERIFY(!texts.contains(text));
        texts << text;
    }
    // The translator has to go before the last check, which expects the English source text.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(CurveComparison::verdictText(Verdict::Severe), QStringLiteral("Severe deformation"));
}

void TestCurveComparison::modelFaultsAreFlaggedInTheirBand_data()
{
    // Kind and band travel as plain integers, so their enums need no meta type and -1 can say that
    // no band is affected.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("band");
    // The verdict must lie between leastExpected and worstAllowed, both included: a deformation
    // may be anything from Slight to Severe, while the other two rows allow one verdict each.
    QTest::addColumn<Verdict>("worstAllowed");
    QTest::addColumn<Verdict>("leastExpected");

    // The deformed model shifts the resonances between about 20 and 80 kHz, inside the low band.
    QTest::newRow("deformed") << int(WindingModel::Kind::Deformed) << int(Band::LowFactorBand)
                              << Verdict::Severe << Verdict::Slight;
    QTest::newRow("shorted turn") << int(WindingModel::Kind::ShortedTurn)
                                  << int(Band::LowFactorBand) << Verdict::Severe << Verdict::Severe;
    QTest::newRow("healthy") << int(WindingModel::Kind::Healthy) << -1 << Verdict::Normal
                             << Verdict::Normal;
}

void TestCurveComparison::modelFaultsAreFlaggedInTheirBand()
{
    QFETCH(int, kind);
    QFETCH(int, band);
    QFETCH(Verdict, worstAllowed);
    QFETCH(Verdict, leastExpected);

    // The healthy sweep is the reference for every row, so it is computed once and kept.
    static const QList<QAChDataSet> healthy = modelSweep(WindingModel::Kind::Healthy);
    const CurveComparison c(healthy, modelSweep(WindingModel::Kind(kind)));
    const QString figures = describe(c);
    // Relies on the Verdict values being ordered from mild to severe.
    QVERIFY2(c.verdict() >= leastExpected && c.verdict() <= worstAllowed, qPrintable(figures));

    // Only the band holding the change falls below its normal limit.
    const double normalLimit[CurveComparison::factorBandCount] = {2.0, 1.0, 0.6};
    for (int b = 0; b < CurveComparison::factorBandCount; ++b) {
        const std::optional<double> r = c.relativeFactor(Band(b)).value;
        QVERIFY2(r, qPrintable(figures));
        // Works in both directions: the named band must be below its limit and each other band
        // must not be. With -1 no band matches, so a healthy winding needs all three at or above
        // their limits.
        QVERIFY2((*r < normalLimit[b]) == (b == band), qPrintable(figures));
    }
    // 0.6 is the low band's limit for Severe, so the shorted turn must be recognised by this band
    // alone.
    if (kind == int(WindingModel::Kind::ShortedTurn))
        QVERIFY2(*c.relativeFactor(CurveComparison::LowFactorBand).value < 0.6,
                 qPrintable(figures));
}

ORVIX_TEST_MAIN(TestCurveComparison)
#include "tst_curvecomparison.moc"
