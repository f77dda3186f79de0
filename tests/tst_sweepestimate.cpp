#include "measurement/qmeasurement.h"
#include "measurement/sweepestimate.h"
#include "testenv.h"

#include <QtTest>

// The time left of a run, from the pace a simulated device keeps: it takes `pace` times each
// point's nominal time, needs `startDelay` seconds before the first point of each range, and
// reports its counts in pieces of a few points, as the link does.
class TestSweepEstimate : public QObject
{
    Q_OBJECT

private slots:
    void estimateFollowsDevicePace_data();
    void estimateFollowsDevicePace();
    void nominalUntilPaceIsKnown();
    void shownTimeRisesOnlyForARealSlowdown();
};

namespace {

// The two ranges of the default settings: 17 and 860 points of 1 s, 14:38 in all.
const QList<MeasurementSettingsSet> defaultRanges = {{25, 20, 100, 1.0}, {200, 100, 2e6, 1.0}};

struct Report
{
    int range;
    int pointsDone;
    double elapsed; // since the range's sweep request
    double truth;   // what the simulated run really has left
};

// Every report a simulated run makes, each with the seconds that run really has left.
QList<Report> simulatedRun(const QList<MeasurementSettingsSet> &ranges, double pace,
                           double startDelay, int piece)
{
    QList<QList<double>> arrival; // per range, the time of each point since its request
    double total = 0;
    for (const MeasurementSettingsSet &range : ranges) {
        QList<double> times;
        const int count = QMeasurement::pointCount(range);
        for (int i = 1; i <= count; ++i)
            times.append(startDelay +
                         i * pace * SweepEstimate::pointSeconds(range.measurementTime));
        total += times.last();
        arrival.append(times);
    }
    QList<Report> reports;
    double before = 0;
    for (int r = 0; r < ranges.size(); ++r) {
        const QList<double> &times = arrival.at(r);
        for (int done = piece; done <= times.size(); done += piece)
            reports.append({r, done, times.at(done - 1), total - before - times.at(done - 1)});
        before += times.last();
    }
    return reports;
}

} // namespace

void TestSweepEstimate::estimateFollowsDevicePace_data()
{
    QTest::addColumn<QList<MeasurementSettingsSet>>("ranges");
    QTest::addColumn<double>("pace");
    QTest::addColumn<double>("startDelay");
    QTest::addColumn<int>("piece");
    // The demo's simulator: the whole default sweep in about nine seconds, not 14:38.
    QTest::newRow("hundred times faster") << defaultRanges << 0.01 << 0.05 << 3;
    QTest::newRow("at the nominal pace") << defaultRanges << 1.0 << 0.05 << 1;
    QTest::newRow("slower than nominal") << defaultRanges << 1.6 << 0.5 << 4;
    // A later range of another measuring time is estimated at the pace the first one showed.
    QTest::newRow("ranges of different measuring times")
        << QList<MeasurementSettingsSet>{{50, 20, 2000, 0.5}, {50, 2000, 2e6, 0.05}} << 0.2 << 0.02
        << 2;
}

// Once a few points have come, the estimate is within a tenth of what is really left (and of a
// second near the end, where the nominal short commands are all that is left).
void TestSweepEstimate::estimateFollowsDevicePace()
{
    QFETCH(QList<MeasurementSettingsSet>, ranges);
    QFETCH(double, pace);
    QFETCH(double, startDelay);
    QFETCH(int, piece);

    SweepEstimate::Pace measured;
    int range = -1;
    int checked = 0;
    for (const Report &report : simulatedRun(ranges, pace, startDelay, piece)) {
        if (report.range != range) {
            range = report.range;
            measured.startRange(ranges.at(range).measurementTime);
        }
        measured.pointsCame(report.pointsDone, report.elapsed);
        if (report.range == 0 && report.pointsDone <= piece + SweepEstimate::Pace::minimumPoints)
            continue;
        const double left =
            SweepEstimate::secondsLeft(ranges, report.range, report.pointsDone, measured.ratio());
        QVERIFY2(qAbs(left - report.truth) <= 0.1 * report.truth + 0.5,
                 qPrintable(QStringLiteral("range %1, %2 points: %3 s shown, %4 s left")
                                .arg(report.range)
                                .arg(report.pointsDone)
                                .arg(left)
                                .arg(report.truth)));
        ++checked;
    }
    QVERIFY(checked > 10);
}

// The first report of a range carries the device's start; until minimumPoints more points have
// come the nominal estimate stands, and a pace that cannot be measured (no time passed, counts
// that went back) leaves it so.
void TestSweepEstimate::nominalUntilPaceIsKnown()
{
    SweepEstimate::Pace pace;
    const double nominal = SweepEstimate::secondsLeft(defaultRanges, 0, 8);
    QCOMPARE(SweepEstimate::secondsLeft(defaultRanges, 0, 8, pace.ratio()), nominal);
    pace.startRange(1.0);
    pace.pointsCame(0, 0.5);
    pace.pointsCame(3, 2.0);
    pace.pointsCame(3 + SweepEstimate::Pace::minimumPoints - 1, 2.1);
    QCOMPARE(pace.ratio(), 0.0);
    QCOMPARE(SweepEstimate::secondsLeft(defaultRanges, 0, 8, pace.ratio()), nominal);
    pace.pointsCame(3 + SweepEstimate::Pace::minimumPoints, 2.0);
    QCOMPARE(pace.ratio(), 0.0);
    pace.pointsCame(3 + SweepEstimate::Pace::minimumPoints, 2.0 + 0.1);
    QVERIFY(pace.ratio() > 0);
    QVERIFY(SweepEstimate::secondsLeft(defaultRanges, 0, 8, pace.ratio()) < nominal / 10);
    // The estimate of the default sweep before any pace: the nominal 14:38.
    QCOMPARE(SweepEstimate::durationText(SweepEstimate::secondsLeft(defaultRanges, 0, 0, 0)),
             QStringLiteral("14:38"));
}

// Estimates one after another and the times shown for them: a report a little late moves the
// estimate up by a little and the time shown stays; a device that has slowed down shows.
void TestSweepEstimate::shownTimeRisesOnlyForARealSlowdown()
{
    SweepEstimate::Pace pace;
    const QList<QPair<double, double>> steps = {
        {736, 736},   {10, 10}, {9.2, 9.2}, {9.6, 9.2}, {8.1, 8.1}, {9.0, 8.1}, {9.5, 8.1},
        {10.2, 10.2}, {4, 4},   {30, 30},   {2, 2},     {2.9, 2},   {3.3, 3.3}};
    for (const auto &[estimate, expected] : steps)
        QCOMPARE(pace.shown(estimate), expected);
}

ORVIX_TEST_MAIN(TestSweepEstimate)
#include "tst_sweepestimate.moc"
