/*
 * Exercises QMeasurement: the state it starts in, the name it composes, how many points a range
 * asks for, bad indexes, sorting and the text forms of its fields. The tests share no measurement;
 * functions ending in _data supply the rows for the test of the same name. Signals are counted by
 * a QSignalSpy or, where their order matters, written down by recordSignals. Either must be
 * connected after the set-up calls and before the call under test, or the counts come out wrong.
 * The default QLocale is process-wide state that one test changes and puts back.
 */
#include "measurement/qmeasurement.h"
#include "testenv.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <limits>

namespace {

// The point count comes first here, while addMeasurementSettingsSet takes start, stop, count and
// time. range(200, 100, 2000000) is 200 points per decade from 100 to 2000000 Hz with the time
// left at 1.0.
MeasurementSettingsSet range(quint16 perDecade, double start, double stop, double time = 1.0)
{
    MeasurementSettingsSet set;
    set.countPointsPerDecade = perDecade;
    set.startFrequency = start;
    set.stopFrequency = stop;
    set.measurementTime = time;
    return set;
}

// Records the names of the measurement's signals in the order they arrive.
QStringList *recordSignals(QMeasurement *m)
{
    // The list lives as long as the measurement, so callers must not use the pointer after m is
    // gone. QObject sends destroyed from its own destructor, after ~QMeasurement has run, so an
    // isChanged sent while the measurement is being destroyed still finds the list.
    auto *names = new QStringList;
    QObject::connect(m, &QObject::destroyed, [names] { delete names; });
    QObject::connect(m, &QMeasurement::itemAdded, m, [names] { *names << "itemAdded"; });
    QObject::connect(m, &QMeasurement::countChanged, m, [names] { *names << "countChanged"; });
    QObject::connect(m, &QMeasurement::isChanged, m, [names] { *names << "isChanged"; });
    QObject::connect(m, &QMeasurement::measureNameChanged, m,
                     [names] { *names << "measureNameChanged"; });
    QObject::connect(m, &QMeasurement::error, m, [names] { *names << "error"; });
    return names;
}

} // namespace

// Qt Test pairs a test with its _data function by name, so renaming one of the two means renaming
// the other.
class TestQMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void newMeasurementStartsWithDefaults();
    void measurementForLoadingStartsEmpty();
    void nameHasFiveSeparators_data();
    void nameHasFiveSeparators();
    void pointCount_data();
    void pointCount();
    void badPointIndexGivesSentinelAndError_data();
    void badPointIndexGivesSentinelAndError();
    void badRangeIndexGivesZeroWithoutSignal();
    void pointSignalsComeInOrder();
    void sortMergesOverlappingRanges();
    void fillingWords_data();
    void fillingWords();
    void textFormsIgnoreUiLocale();
    void dateAndTimeTextsReadAsQtReadsThem();
    void destructionMarksOwnerModified();
};

// The date and time of a file are read as Qt reads them in "d.M.yyyy" and "hh:mm", the forms
// written and the others alike.
void TestQMeasurement::dateAndTimeTextsReadAsQtReadsThem()
{
    // One measurement takes the whole list of texts, so an unreadable text must also clear what
    // the one before it set: 29.2.2023 has to give an invalid date, not leave 29.2.2024 standing.
    // Qt computes the expected value from the same text, so odd spellings can be listed without
    // writing out the answer.
    QMeasurement m(false, QStringLiteral("T1"), 0, true);
    for (const char *text : {"5.3.2024",  "31.12.1999", "29.2.2024", "29.2.2023",  "31.4.2024",
                             "1.1.1000",  "05.03.2024", "5.03.2024", "0.3.2024",   "5.0.2024",
                             "32.1.2024", "5.13.2024",  "5.3.999",   "5.3.0999",   "5.3.20245",
                             "5.3.202",   "5.3.2024 ",  " 5.3.2024", "5-3-2024",   "5.3",
                             "5..2024",   "",           "a.b.cdef",  "123.3.2024", "5.3.-202"}) {
        m.setDateMeasureString(QString::fromLatin1(text));
        QCOMPARE(m.getDateMeasure(),
                 QDate::fromString(QString::fromLatin1(text), QStringLiteral("d.M.yyyy")));
    }
    // The same holds for times: after 23:59 the impossible 24:00 must leave an invalid time.
    for (const char *text : {"09:05", "00:00", "23:59", "24:00", "12:60", "9:05", "09:5", "09.05",
                             "0905", "09:05 ", "", "ab:cd", "-1:05", "09:-5", "19:45"}) {
        m.setTimeMeasureString(QString::fromLatin1(text));
        QCOMPARE(m.getTimeMeasure(),
                 QTime::fromString(QString::fromLatin1(text), QStringLiteral("hh:mm")));
    }
}

void TestQMeasurement::newMeasurementStartsWithDefaults()
{
    // With false as the last argument the measurement gets two default ranges; with true it starts
    // with none, as the next test shows.
    QMeasurement m(false, QStringLiteral("T1"), 0, false);
    QCOMPARE(m.getInputTerminalName(), QStringLiteral("A"));
    QCOMPARE(m.getOutputTerminalName(), QStringLiteral("A"));
    QCOMPARE(m.getGeneratorAmplitude(), 5.0);
    QCOMPARE(m.getDateMeasureString(), QString());
    QCOMPARE(m.getTimeMeasureString(), QString());
    QCOMPARE(m.getMeasureName(), QString()); // composed only once a part changes
    QCOMPARE(m.getFillingString(), QStringLiteral("no"));
    QVERIFY(m.isEmpty());
    // The two ranges meet at 100 Hz: the first stops where the second starts, with 25 points per
    // decade below and 200 above.
    QCOMPARE(m.countRanges(), 2);
    QCOMPARE(m.getCountPointsPerDecade(0), quint16(25));
    QCOMPARE(m.getStartFrequency(0), 20.0);
    QCOMPARE(m.getStopFrequency(0), 100.0);
    QCOMPARE(m.getCountPointsPerDecade(1), quint16(200));
    QCOMPARE(m.getStartFrequency(1), 100.0);
    QCOMPARE(m.getStopFrequency(1), 2000000.0);
    QCOMPARE(m.getMeasurementTime(1), 1.0);
}

void TestQMeasurement::measurementForLoadingStartsEmpty()
{
    QMeasurement m(false, QStringLiteral("T1"), 3, true);
    QCOMPARE(m.countRanges(), 0);
    QCOMPARE(m.count(), 0);
    QCOMPARE(m.getIndex(), 3);
    QSignalSpy changed(&m, &QMeasurement::isChanged);
    // Start, stop, points per decade and time, in that order.
    m.addMeasurementSettingsSet(20, 100, 25, 0.5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m.countRanges(), 1);
    QCOMPARE(m.getMeasurementTime(0), 0.5);
}

void TestQMeasurement::nameHasFiveSeparators_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("oltc");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("name");
    // The parts are input terminal, output terminal, identifier, OLTC position, date and time.
    // With the last three empty their separators still stand, which is why the name ends in three
    // dashes.
    QTest::newRow("empty parts keep their separators") << "A"
                                                       << "" << QDate() << QTime() << "A-A-T1---";
    // The name pads day, month and hour to two digits, so 9:05 becomes 09:05.
    QTest::newRow("all parts") << "B"
                               << "5" << QDate(2023, 3, 3) << QTime(9, 5)
                               << "A-B-T1-5-03.03.2023-09:05";
}

void TestQMeasurement::nameHasFiveSeparators()
{
    QFETCH(QString, output);
    QFETCH(QString, oltc);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, name);

    QMeasurement m(false, QStringLiteral("T1"), 4, true);
    // Four setters must give four signals in both rows, the one with empty OLTC position, date and
    // time included. The last signal carries the complete name and the index 4 given to the
    // constructor.
    QSignalSpy renamed(&m, &QMeasurement::measureNameChanged);
    m.setOutputTerminalName(output);
    m.setPositionOLTC(oltc);
    m.setDateMeasure(date);
    m.setTimeMeasure(time);
    QCOMPARE(m.getMeasureName(), name);
    QCOMPARE(renamed.count(), 4);
    QCOMPARE(renamed.last().at(0).toString(), name);
    QCOMPARE(renamed.last().at(1).toInt(), 4);
}

void TestQMeasurement::pointCount_data()
{
    QTest::addColumn<MeasurementSettingsSet>("set");
    QTest::addColumn<int>("count");
    // The count is points per decade times the decades covered, without the fraction: 200 *
    // log10(2000000 / 100) = 860.2 gives 860, and 25 * log10(100 / 20) = 17.47 gives 17.
    QTest::newRow("second default range") << range(200, 100, 2000000) << 860;
    QTest::newRow("first default range") << range(25, 20, 100) << 17;
    // 10 * log10(21 / 20) is about 0.21; a rising range that comes out above zero but below one
    // point is raised to 10.
    QTest::newRow("less than one point gives 10") << range(10, 20, 21) << 10;
    // Equal ends cover no decades. That is an invalid range with 0 points, not a short one to be
    // raised to 10.
    QTest::newRow("equal frequencies") << range(200, 1000, 1000) << 0;
    QTest::newRow("stop below start") << range(200, 1000, 100) << 0;
    QTest::newRow("largest count") << range(65535, 100, 1000) << 65535;
    // Five decades give 327675 points. Cut to 16 bits that would be 65531, a believable but wrong
    // count, so 0 is expected.
    QTest::newRow("above 16 bits is invalid, not wrapped") << range(65535, 20, 2000000) << 0;
    QTest::newRow("zero start frequency") << range(200, 0, 1000) << 0;
    QTest::newRow("zero points per decade") << range(0, 20, 1000) << 0;
}

void TestQMeasurement::pointCount()
{
    QFETCH(MeasurementSettingsSet, set);
    QFETCH(int, count);
    QCOMPARE(int(QMeasurement::pointCount(set)), count);
}

void TestQMeasurement::badPointIndexGivesSentinelAndError_data()
{
    QTest::addColumn<QString>("accessor");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("sentinel");
    // Two points are stored, so index 2 is the first past the end. The neutral value depends on
    // the accessor: 1e9 for amplitude and phase, -1 for a single frequency, but 0 for the
    // frequency inside a whole point.
    QTest::newRow("amplitude past the end") << "getAmplitude" << 2 << 1e9;
    QTest::newRow("phase past the end") << "getPhase" << 2 << 1e9;
    QTest::newRow("frequency before the start") << "getFrequency" << -1 << -1.0;
    QTest::newRow("point past the end") << "getAChDataSet" << 5 << 0.0;
}

void TestQMeasurement::badPointIndexGivesSentinelAndError()
{
    QFETCH(QString, accessor);
    QFETCH(int, index);
    QFETCH(double, sentinel);

    // The first argument turns the debug lines on. ignoreMessage has to be set up before the call
    // it covers, and Qt Test fails the test if the line does not come, so the text is checked too.
    QMeasurement m(true, QStringLiteral("T1"), 0, true);
    m.addAChDataSet(100, -3, 45);
    m.addAChDataSet(200, -4, 40);
    QSignalSpy errors(&m, &QMeasurement::error);
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(accessor + " index ERROR: " + QString::number(index)));

    double value = 0;
    if (accessor == "getAmplitude") {
        value = m.getAmplitude(index);
    } else if (accessor == "getPhase") {
        value = m.getPhase(index);
    } else if (accessor == "getFrequency") {
        value = m.getFrequency(index);
    } else {
        // Amplitude and phase are checked here; the frequency goes on to the comparison shared
        // with the other accessors.
        const QAChDataSet point = m.getAChDataSet(index);
        QCOMPARE(point.amplitude, 1e9);
        QCOMPARE(point.phase, 1e9);
        value = point.frequency;
    }
    QCOMPARE(value, sentinel);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(),
             QStringLiteral("Error: QMeasurement::%1 index invalid").arg(accessor));

    // Valid indexes give the data and no error.
    QCOMPARE(m.getAmplitude(1), -4.0);
    QCOMPARE(m.getFrequency(0), 100.0);
    QCOMPARE(errors.count(), 1);
}

void TestQMeasurement::badRangeIndexGivesZeroWithoutSignal()
{
    QMeasurement m(true, QStringLiteral("T1"), 0, false);
    QSignalSpy errors(&m, &QMeasurement::error);
    QSignalSpy changed(&m, &QMeasurement::isChanged);
    // The two default ranges make n equal 2, the first invalid index, which the later calls write
    // as a plain 2.
    const int n = m.countRanges();
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable("getCountPointsPerDecade index ERROR: " + QString::number(n)));
    QCOMPARE(m.getCountPointsPerDecade(n), quint16(0));
    QTest::ignoreMessage(QtDebugMsg, "getStartFrequency index ERROR: -1");
    QCOMPARE(m.getStartFrequency(-1), 0.0);
    QTest::ignoreMessage(QtDebugMsg, "getStopFrequency index ERROR: 2");
    QCOMPARE(m.getStopFrequency(2), 0.0);
    QTest::ignoreMessage(QtDebugMsg, "getMeasurementTime index ERROR: 2");
    QCOMPARE(m.getMeasurementTime(2), 0.0);
    QTest::ignoreMessage(QtDebugMsg, "getMeasurementSettingsSet index ERROR: 7");
    const MeasurementSettingsSet zero = m.getMeasurementSettingsSet(7);
    QCOMPARE(zero.countPointsPerDecade, quint16(0));
    QCOMPARE(zero.startFrequency + zero.stopFrequency + zero.measurementTime, 0.0);
    // Range accessors answer a bad index with zeros and a debug line, unlike the point accessors,
    // which also send error.
    QCOMPARE(errors.count(), 0);
    QCOMPARE(changed.count(), 0);

    // Without the debug flag nothing is logged.
    QMeasurement quiet(false, QStringLiteral("T1"), 0, true);
    QTest::failOnWarning(QRegularExpression(".*"));
    QCOMPARE(quiet.getStartFrequency(0), 0.0);
}

void TestQMeasurement::pointSignalsComeInOrder()
{
    QMeasurement m(false, QStringLiteral("T1"), 0, true);
    QStringList *names = recordSignals(&m);

    m.addAChDataSet(100, 1, 2);
    QCOMPARE(*names, QStringList({"itemAdded", "countChanged", "isChanged"}));

    names->clear();
    // A batch sends one isChanged for both points and neither itemAdded nor countChanged, so a
    // listener to those two does not hear of it.
    m.appendAChDataSet({{200, 3, 4}, {300, 5, 6}});
    QCOMPARE(*names, QStringList({"isChanged"}));
    QCOMPARE(m.count(), 3);
    // The three lists run in parallel: index 1 of each belongs to the point (200, 3, 4).
    QCOMPARE(m.getFrequencies(), QList<double>({100, 200, 300}));
    QCOMPARE(m.getAmplitudes(), QList<double>({1, 3, 5}));
    QCOMPARE(m.getPhases(), QList<double>({2, 4, 6}));

    names->clear();
    // Clearing is silent, so whoever clears the points has to refresh what depends on them.
    m.clearAChData();
    QVERIFY(m.isEmpty());
    QVERIFY(names->isEmpty());

    // The name label, wired first, reports before this recorder sees the new name.
    m.setPositionOLTC(QStringLiteral("5"));
    QCOMPARE(*names, QStringList({"isChanged", "measureNameChanged", // label, name recomposed
                                  "isChanged",                       // after composing
                                  "isChanged"}));                    // the setter itself
}

void TestQMeasurement::sortMergesOverlappingRanges()
{
    QMeasurement m(false, QStringLiteral("T1"), 0, true);
    // The batches overlap from 30 to 100 Hz and both hold a point at 100; the two must survive,
    // since sorting drops no duplicates.
    m.appendAChDataSet({{20, 1, 0}, {50, 2, 0}, {100, 3, 0}});
    m.appendAChDataSet({{30, 4, 0}, {100, 5, 0}, {1000, 6, 0}});
    // NaN answers false to less-than in both directions, so a plain comparison would give the sort
    // no consistent order. It is expected at the end, behind 1000.
    m.addAChDataSet(std::numeric_limits<double>::quiet_NaN(), 7, 0);
    m.addAChDataSet(10, 8, 0);
    QSignalSpy changed(&m, &QMeasurement::isChanged);
    m.sortAChData();
    QCOMPARE(changed.count(), 1);
    const QList<double> f = m.getFrequencies();
    QCOMPARE(f.mid(0, 7), QList<double>({10, 20, 30, 50, 100, 100, 1000}));
    QVERIFY(std::isnan(f.last()));
}

void TestQMeasurement::fillingWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result"); // "" = rejected
    // Lower case, capitals and a leading capital are accepted in either language, and the getter
    // gives the English word for both.
    for (const char *w : {"yes", "YES", "Yes"})
        QTest::newRow(w) << w << "yes";
    for (const char *w : {"да", "ДА", "Да"})
        QTest::newRow(w) << QString::fromUtf8(w) << "yes";
    for (const char *w : {"no", "NO", "No"})
        QTest::newRow(w) << w << "no";
    for (const char *w : {"нет", "НЕТ", "Нет"})
        QTest::newRow(w) << QString::fromUtf8(w) << "no";
    QTest::newRow("true") << "true"
                          << "";
    // Mixed case is refused, so matching is not simply case-insensitive; the padded row shows that
    // spaces are not trimmed.
    QTest::newRow("yEs") << "yEs"
                         << "";
    QTest::newRow("padded") << " yes"
                            << "";
}

void TestQMeasurement::fillingWords()
{
    QFETCH(QString, text);
    QFETCH(QString, result);

    // Both starting values are tried: a rejected word must keep whichever was set, and an accepted
    // word sends isChanged even when it repeats the current value, as yes after yes.
    for (const bool start : {false, true}) {
        QMeasurement m(false, QStringLiteral("T1"), 0, true);
        m.setFillingString(start ? QStringLiteral("yes") : QStringLiteral("no"));
        QSignalSpy changed(&m, &QMeasurement::isChanged);
        QSignalSpy errors(&m, &QMeasurement::error);
        m.setFillingString(text);
        if (result.isEmpty()) {
            QCOMPARE(m.getFillingString(), start ? QStringLiteral("yes") : QStringLiteral("no"));
            QCOMPARE(changed.count(), 0);
            QCOMPARE(errors.count(), 1);
            QCOMPARE(errors.at(0).at(0).toString(),
                     QStringLiteral("Error in setFillingString: invalid parameter"));
        } else {
            QCOMPARE(m.getFillingString(), result);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(errors.count(), 0);
        }
    }
}

void TestQMeasurement::textFormsIgnoreUiLocale()
{
    const QLocale saved;
    // Russian writes the decimal sign as a comma. With it as the default, a conversion that
    // followed the locale would read 2,5 and print 2,50, and the checks below would fail.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QMeasurement m(false, QStringLiteral("T1"), 0, true);

    m.setGeneratorAmplitudeString(QStringLiteral("2.5"));
    QCOMPARE(m.getGeneratorAmplitude(), 2.5);
    QCOMPARE(m.getGeneratorAmplitudeString('f', 2), QStringLiteral("2.50"));
    m.setGeneratorAmplitudeString(QStringLiteral("2,5"));
    QCOMPARE(m.getGeneratorAmplitude(), 0.0);

    m.setTransformerTemperatureString(QStringLiteral("23.4"));
    // Shown without decimals: 23.4 becomes 23. A comma between thousands is refused, so 1,000
    // gives 0 and not 1000.
    QCOMPARE(m.getTransformerTemperatureString(), QStringLiteral("23"));
    m.setTransformerTemperatureString(QStringLiteral("1,000"));
    QCOMPARE(m.getTransformerTemperatureString(), QStringLiteral("0"));
    m.setUnshieldedCableLengthString(QStringLiteral("1500.6"));
    // Rounded, not cut off: 1500.6 gives 1501.
    QCOMPARE(m.getUnshieldedCableLengthString(), QStringLiteral("1501"));
    m.setUnshieldedCableLengthString(QStringLiteral("abc"));
    QCOMPARE(m.getUnshieldedCableLengthString(), QStringLiteral("0"));

    m.setDateMeasureString(QStringLiteral("3.3.2023"));
    // This getter leaves day and month unpadded, unlike the composed measurement name.
    QCOMPARE(m.getDateMeasureString(), QStringLiteral("3.3.2023"));
    m.setTimeMeasureString(QStringLiteral("09:05"));
    QCOMPARE(m.getTimeMeasureString(), QStringLiteral("09:05"));
    m.setDateMeasureString(QStringLiteral("2023-03-03"));
    QCOMPARE(m.getDateMeasureString(), QString());
    m.setTimeMeasureString(QStringLiteral("9.05"));
    QCOMPARE(m.getTimeMeasureString(), QString());
    QLocale::setDefault(saved);
}

void TestQMeasurement::destructionMarksOwnerModified()
{
    // Made with new so that it can be deleted while the spy is still there to count. The signal
    // has to leave before the QObject part is destroyed, since that drops the connections.
    auto *m = new QMeasurement(false, QStringLiteral("T1"), 0, true);
    QSignalSpy changed(m, &QMeasurement::isChanged);
    delete m;
    QCOMPARE(changed.count(), 1);
}

// The include that follows brings in moc's code, needed here because the Q_OBJECT class is
// declared in a .cpp file and not in a header.
ORVIX_TEST_MAIN(TestQMeasurement)
#include "tst_qmeasurement.moc"
