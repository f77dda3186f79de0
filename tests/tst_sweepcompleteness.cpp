/*
 * Checks how measured points are judged against the ranges they were meant to cover, how a
 * frequency is written out, and how a sweep that broke off shows up in the program. The helper
 * sweep() builds synthetic points for the two ranges, optionally cut short, and both the judging
 * test and the table test feed on them. The judging and text tests are driven by data rows; the
 * last test runs a whole QTransformer and follows the signals it sends. Expected texts are
 * Russian, so the translator has to be installed before they are compared.
 */
#include "measurement/qmeasurement.h"
#include "measurement/sweepcompleteness.h"
#include "testenv.h"
#include "transformer/qtransformer.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>
#include <cmath>

using State = SweepCompleteness::State;

namespace {

// The points a sweep of the range gives: log-spaced from start to stop, both included, cut off
// above `upTo`.
QList<QAChDataSet> sweep(const MeasurementSettingsSet &range, double upTo = 1e12)
{
    QList<QAChDataSet> points;
    // The count comes from the program's own rule, so the synthetic sweep has as many points as
    // the range asks for: 17 for the low range, 860 for the high one.
    const int n = QMeasurement::pointCount(range);
    const double a = std::log10(range.startFrequency), b = std::log10(range.stopFrequency);
    for (int k = 0; k < n; ++k) {
        // Dividing by n - 1 puts k = 0 on the start and k = n - 1 on the stop frequency, which
        // needs a range of at least two points.
        const double f = std::pow(10.0, a + (b - a) * k / (n - 1));
        if (f <= upTo)
            points.append({f, -10.0, 0.0});
    }
    return points;
}

// The two ranges meet at 100 Hz, so a whole run holds that frequency twice: as the end of the
// first range and the start of the second.
const MeasurementSettingsSet low{25, 20, 100, 1};
const MeasurementSettingsSet high{200, 100, 2e6, 1};

} // namespace

class TestSweepCompleteness : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stateFromPointsAgainstRanges_data();
    void stateFromPointsAgainstRanges();
    void frequencyTexts_data();
    void frequencyTexts();
    void incompleteSweepFlaggedInTableAndLegend();

private:
    // A member, because installTranslator does not take ownership: a translator local to
    // initTestCase would be destroyed, and its texts lost, before the tests run.
    QTranslator translator;
};

void TestSweepCompleteness::initTestCase()
{
    // Qt Test runs initTestCase first and, if it fails, skips the tests, so a missing translation
    // shows here and not as a series of wrong texts.
    QVERIFY(translator.load(QStringLiteral(":/Orvix_ru.qm")));
    QCoreApplication::installTranslator(&translator);
}

void TestSweepCompleteness::stateFromPointsAgainstRanges_data()
{
    QTest::addColumn<QList<QAChDataSet>>("points");
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("stoppedAt");
    const QList<QAChDataSet> whole = sweep(low) + sweep(high);
    QTest::newRow("no points") << QList<QAChDataSet>() << int(State::NotMeasured) << 0.0;
    QTest::newRow("both ranges whole") << whole << int(State::Complete) << 0.0;
    QList<QAChDataSet> lastMissing = whole;
    lastMissing.removeLast();
    // A run one point short still counts as complete; the next row shows that a larger gap does
    // not.
    QTest::newRow("only the last point missing") << lastMissing << int(State::Complete) << 0.0;
    const QList<QAChDataSet> stopped = sweep(low) + sweep(high, 6000);
    // The cut falls between two points, so the expected value is the last point kept, about 5991
    // Hz, and not 6000.
    QTest::newRow("stopped at 6 kHz") << stopped << int(State::Stopped) << stopped.last().frequency;
    QTest::newRow("first range cut, second never begun")
        << sweep(low, 50) << int(State::Stopped) << sweep(low, 50).last().frequency;
    // The first range is whole, yet the run counts as stopped because the second has no points of
    // its own: 100 Hz also being the second range's start does not make it begun.
    QTest::newRow("first range only") << sweep(low) << int(State::Stopped) << 100.0;
    // Three points are far fewer than the 877 expected, but they do not follow the ranges'
    // spacing, so they are not reported as a stopped sweep.
    QTest::newRow("points not from these ranges")
        << QList<QAChDataSet>{{100, 1, 1}, {200, 1, 1}, {300, 1, 1}} << int(State::Complete) << 0.0;
}

void TestSweepCompleteness::stateFromPointsAgainstRanges()
{
    QFETCH(QList<QAChDataSet>, points);
    QFETCH(int, state);
    QFETCH(double, stoppedAt);
    const SweepCompleteness c = SweepCompleteness::of({low, high}, points);
    QCOMPARE(int(c.state), state);
    // The tolerance is relative above 1 Hz and absolute below it, so rows that expect 0 can be
    // compared too: at 100 Hz it allows 0.0001 Hz.
    QVERIFY2(std::abs(c.stoppedAt - stoppedAt) <= 1e-6 * std::max(1.0, stoppedAt),
             qPrintable(QString::number(c.stoppedAt)));
}

void TestSweepCompleteness::frequencyTexts_data()
{
    QTest::addColumn<double>("hertz");
    QTest::addColumn<QString>("text");
    // The decimals shown depend on the size of the number: 20,0 and 6,0 keep one, 450 and 123
    // none, 1,25 two.
    QTest::newRow("below 100 Hz") << 20.0 << QStringLiteral("20,0 Гц");
    QTest::newRow("hertz") << 450.0 << QStringLiteral("450 Гц");
    QTest::newRow("kilohertz") << 6012.0 << QStringLiteral("6,0 кГц");
    QTest::newRow("hundreds of kilohertz") << 123456.0 << QStringLiteral("123 кГц");
    QTest::newRow("megahertz") << 1.25e6 << QStringLiteral("1,25 МГц");
}

void TestSweepCompleteness::frequencyTexts()
{
    QFETCH(double, hertz);
    QFETCH(QString, text);
    QCOMPARE(SweepCompleteness::frequencyText(hertz), text);
}

// The table marks the stopped sweep by its date, the legend says where it stopped, and the
// curve is taken off the chart under the name it was drawn with.
void TestSweepCompleteness::incompleteSweepFlaggedInTableAndLegend()
{
    QTransformer object(false);
    for (int i = 0; i < 2; ++i) {
        object.insertMeasure(i, true);
        QMeasurement *m = object.getMeasure(i);
        m->addMeasurementSettingsSet(low.startFrequency, low.stopFrequency,
                                     low.countPointsPerDecade, 1);
        m->addMeasurementSettingsSet(high.startFrequency, high.stopFrequency,
                                     high.countPointsPerDecade, 1);
        // The limit of 1e9 lies above both ranges, so measurement 0 is whole, while measurement 1
        // ends near 5991 Hz, which is written as 6,0 кГц.
        m->appendAChDataSet(sweep(low) + sweep(high, i == 0 ? 1e9 : 6000));
        object.setMeasurementDateTime(i, QDate(2026, 5, 4), QTime(10, i));
    }
    object.fillTable();
    QTableWidget *table = object.getMeasureTable();
    QCOMPARE(table->item(0, 3)->toolTip(), QString());
    QCOMPARE(table->item(1, 3)->toolTip(),
             QStringLiteral("Развертка не завершена: остановлено на 6,0 кГц"));
    QVERIFY(!table->item(1, 3)->icon().isNull());

    // The spies must exist before the boxes are checked, since a spy records just the signals sent
    // after it was made.
    QSignalSpy sent(&object, &QTransformer::checkBoxSendData);
    QSignalSpy removed(&object, &QTransformer::uncheckBoxSendData);
    // Measurement 1 is checked first, so sent[0] belongs to the stopped sweep and sent[1] to the
    // whole one.
    object.setMeasureChecked(1, true, false);
    object.setMeasureChecked(0, true, false);
    QCOMPARE(sent.size(), 2);
    const QString drawn = sent[0][2].value<QTransformer::TransformerCheckBoxName>().measureName;
    QCOMPARE(drawn, object.getMeasureName(1) + QStringLiteral(" (остановлено на 6,0 кГц)"));
    QCOMPARE(sent[1][2].value<QTransformer::TransformerCheckBoxName>().measureName,
             object.getMeasureName(0));

    // Completed while drawn: the icon goes, and the old curve still leaves by its own name.
    object.getMeasure(1)->clearAChData();
    object.getMeasure(1)->appendAChDataSet(sweep(low) + sweep(high));
    // fillTable is not called again: the existing row has to follow the change of the
    // measurement's data by itself.
    QCOMPARE(table->item(1, 3)->toolTip(), QString());
    QVERIFY(table->item(1, 3)->icon().isNull());
    object.setMeasureUnchecked(1, 0, true);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][0].value<QTransformer::TransformerCheckBoxName>().measureName, drawn);
}

ORVIX_TEST_MAIN(TestSweepCompleteness)
#include "tst_sweepcompleteness.moc"
