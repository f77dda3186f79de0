/*
 * Checks that an object and its sweeps pass through an exchange file and come back the same to the
 * bit, and that broken files are turned away. The helpers build a record and sweeps full of
 * awkward values and name the first difference between two of them. The main path runs from
 * QTransformer through ExchangeObject::testOf() and ExchangeFile to bytes on disk, then through
 * parse() and ExchangeObject::fill() into a second QTransformer. Other tests feed parse() a
 * fixture or short broken texts, or let ArchiveIndexer read a folder of files. No test leaves
 * anything behind for another one.
 */
#include "archive/archiveindexer.h"
#include "archive/archivestore.h"
#include "measurement/qmeasurement.h"
#include "testenv.h"
#include "transformer/exchangefile.h"
#include "transformer/exchangeobject.h"
#include "transformer/qtransformer.h"

#include <QApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <limits>

// Lets the enum travel in a QVariant, which is how addColumn() and QFETCH hand it from the table
// of rows to the test. It must stand at global scope and before both uses.
Q_DECLARE_METATYPE(ExchangeFile::Failure)

namespace {

// Compares the bytes because == takes -0.0 and 0.0 for equal, and QCOMPARE of two doubles allows a
// small relative difference. Either would let a lost sign or a lost last digit pass.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every field of the record, listed here rather than taken from the unit under test, so that a
// field the file leaves out is caught.
const QList<QString ObjectRecord::*> recordTexts = {
    &ObjectRecord::objectName,
    &ObjectRecord::manufacturingPlantName,
    &ObjectRecord::objectLabel,
    &ObjectRecord::transformerSerialNumber,
    &ObjectRecord::maxRatedPower,
    &ObjectRecord::ratedVoltage,
    &ObjectRecord::shortcutVoltage,
    &ObjectRecord::windingConfiguration,
    &ObjectRecord::typeTransformerName,
    &ObjectRecord::configurationTransformerName,
    &ObjectRecord::structureTransformerName,
    &ObjectRecord::configurationOLTCName,
    &ObjectRecord::configurationDETCName,
    &ObjectRecord::organizationName,
    &ObjectRecord::operationOrganizationName,
    &ObjectRecord::transformerComments,
    &ObjectRecord::objectPlaceName,
    &ObjectRecord::locationName,
    &ObjectRecord::surroundingConditionsName,
    &ObjectRecord::objectComments,
    &ObjectRecord::deviceType,
    &ObjectRecord::deviceName,
    &ObjectRecord::deviceManufacturerName,
    &ObjectRecord::deviceSerialNumber,
    &ObjectRecord::deviceComments,
    &ObjectRecord::measuringOrganisationName,
    &ObjectRecord::customerMeasuringOrganisationName,
    &ObjectRecord::measuringOrganisationComments,
    &ObjectRecord::remanentMagnetization,
    &ObjectRecord::typeMeasure,
    &ObjectRecord::cableGroundingLength,
    &ObjectRecord::reasonMeasure,
    &ObjectRecord::commonComments,
};

// Gives each text field its own number, so two fields swapped by the writer or the reader show up
// as well as a lost one. The text holds quotes, a backslash, a line feed, a tab and the control
// character 0x1F, which JSON has to escape, next to Cyrillic letters.
ObjectRecord sampleRecord()
{
    ObjectRecord r;
    int n = 0;
    // Numbers start at 1: the first field in recordTexts gets "поле 1", the second "поле 2". A
    // field missing from that list stays unfilled and is not compared either, so a new text field
    // of the record has to be added there.
    for (QString ObjectRecord::*field : recordTexts)
        r.*field = QStringLiteral("поле %1: \"кавычки\", \\ обратная черта,\nвторая строка\t%2")
                       .arg(++n)
                       .arg(QChar(0x1F));
    r.manufacturingYear = 1987;
    r.ratedFrequency = 60;
    r.phaseCount = 1;
    r.deviceCalibrationDate = QDate(2026, 2, 28);
    r.tankGrounding = true;
    // Seventeen significant digits, as many as a double may need to be read back exactly. A writer
    // that kept fifteen would give 12.3456789012346, which is another double.
    r.cableLength = 12.345678901234567;
    return r;
}

// Returns an empty string when the records agree, otherwise the first difference found. Comparing
// the result with QString() in QCOMPARE puts that text into the failure message.
QString recordDifference(const ObjectRecord &a, const ObjectRecord &b)
{
    // The index reported here counts from 0 while the sample texts count from 1, so "text field 3"
    // is the one holding "поле 4". The value shown is that of b, the copy.
    for (int i = 0; i < recordTexts.size(); ++i)
        if (a.*recordTexts[i] != b.*recordTexts[i])
            return QStringLiteral("text field %1: %2").arg(i).arg(b.*recordTexts[i]);
    if (a.manufacturingYear != b.manufacturingYear || a.ratedFrequency != b.ratedFrequency ||
        a.phaseCount != b.phaseCount)
        return QStringLiteral("whole numbers");
    if (a.deviceCalibrationDate != b.deviceCalibrationDate)
        return QStringLiteral("calibration date");
    if (a.tankGrounding != b.tankGrounding || !sameBits(a.cableLength, b.cableLength))
        return QStringLiteral("conditions");
    return QString();
}

// Works like recordDifference() for one sweep: texts first, then date and conditions, ranges and
// points. An empty result means that all of these agree.
QString sweepDifference(const QMeasurement &a, const QMeasurement &b)
{
    // Both lists must call the same getters in the same order, since they are compared place by
    // place.
    const QStringList textsA = {a.getInputTerminalName(),   a.getOutputTerminalName(),
                                a.getLinkedTerminalNames(), a.getGroundedTerminalNames(),
                                a.getPositionOLTC(),        a.getPreviousPositionOLTC(),
                                a.getPositionDETC(),        a.getMeasureComments()};
    const QStringList textsB = {b.getInputTerminalName(),   b.getOutputTerminalName(),
                                b.getLinkedTerminalNames(), b.getGroundedTerminalNames(),
                                b.getPositionOLTC(),        b.getPreviousPositionOLTC(),
                                b.getPositionDETC(),        b.getMeasureComments()};
    // The joined text is not empty even if all eight texts of b are, because seven separators
    // remain. So a difference cannot be taken for agreement.
    if (textsA != textsB)
        return textsB.join(QLatin1Char('|'));
    // Two invalid dates or times compare equal, which is what the sweep with nothing filled in
    // relies on.
    if (a.getDateMeasure() != b.getDateMeasure() || a.getTimeMeasure() != b.getTimeMeasure())
        return QStringLiteral("date or time");
    if (!sameBits(a.getGeneratorAmplitude(), b.getGeneratorAmplitude()) ||
        !sameBits(a.getTransformerTemperature(), b.getTransformerTemperature()) ||
        !sameBits(a.getUnshieldedCableLength(), b.getUnshieldedCableLength()) ||
        a.getFilling() != b.getFilling())
        return QStringLiteral("conditions");
    // The counts have to agree first, because the loop below uses the count of a to index b. The
    // same holds for the points further down.
    if (a.countRanges() != b.countRanges())
        return QStringLiteral("range count");
    for (int i = 0; i < a.countRanges(); ++i) {
        const MeasurementSettingsSet x = a.getMeasurementSettingsSet(i);
        const MeasurementSettingsSet y = b.getMeasurementSettingsSet(i);
        if (x.countPointsPerDecade != y.countPointsPerDecade ||
            !sameBits(x.startFrequency, y.startFrequency) ||
            !sameBits(x.stopFrequency, y.stopFrequency) ||
            !sameBits(x.measurementTime, y.measurementTime))
            return QStringLiteral("range %1").arg(i);
    }
    const QList<QAChDataSet> p = a.getAChData(), q = b.getAChData();
    if (p.size() != q.size())
        return QStringLiteral("point count");
    for (int i = 0; i < p.size(); ++i)
        if (!sameBits(p[i].frequency, q[i].frequency) ||
            !sameBits(p[i].amplitude, q[i].amplitude) || !sameBits(p[i].phase, q[i].phase))
            return QStringLiteral("point %1").arg(i);
    return QString();
}

// The seed chooses the notation of the terminals and the random points: an odd seed gives A to N,
// an even one 1U to 1N. The sweep ends up with two ranges and 303 points.
void fillSweep(QMeasurement &m, int seed)
{
    // A generator with a fixed seed gives the same numbers on each run, so a failure can be
    // repeated.
    QRandomGenerator random(seed);
    // Terminals as typed, in any notation, even what names no terminal.
    const bool iec = seed % 2 == 0;
    m.setInputTerminalName(iec ? QStringLiteral("1U") : QStringLiteral("A"));
    m.setOutputTerminalName(iec ? QStringLiteral("1N") : QStringLiteral("N"));
    m.setLinkedTerminalNames(iec ? QStringLiteral("2U 2V,2W") : QStringLiteral("a,b c"));
    m.setGroundedTerminalNames(iec ? QStringLiteral("бак") : QString());
    m.setPositionOLTC(QStringLiteral("9b"));
    m.setPreviousPositionOLTC(QStringLiteral("10"));
    m.setPositionDETC(QStringLiteral("III"));
    m.setDateMeasure(QDate(2026, 12, 21));
    // The milliseconds are there to be lost by a writer that stops at whole seconds.
    m.setTimeMeasure(QTime(23, 59, 58, 999));
    m.setGeneratorAmplitudeString(QStringLiteral("2.7182818284590451"));
    m.setTransformerTemperatureString(QStringLiteral("-12.300000000000001"));
    m.setFillingString(QStringLiteral("yes"));
    m.setUnshieldedCableLengthString(QStringLiteral("0.1"));
    // A carriage return with a line feed has to come back as both characters, not as a single line
    // end.
    m.setMeasureComments(QStringLiteral("после ремонта\r\nвторая строка"));
    // 1000/3 has no finite decimal form, so it returns unchanged only if enough digits are
    // written. The count 65535 must be taken here, while 70000 is refused in the table of bad
    // files.
    m.addMeasurementSettingsSet(20.0, 1000.0 / 3.0, 65535, 0.001);
    m.addMeasurementSettingsSet(1000.0 / 3.0, 2e6, 7, 1e-300);
    QList<QAChDataSet> points;
    // The random share u gives 20 * 1e5^u Hz: 20 Hz for 0, about 6325 Hz for 0.5, and just under 2
    // MHz near 1. Amplitudes lie between -100 and 0, phases from -180 up to 180. The frequencies
    // are in no order, so the file must keep the points as they were appended and not sort them.
    for (int i = 0; i < 300; ++i)
        points.append({20.0 * std::pow(1e5, random.generateDouble()),
                       -100.0 * random.generateDouble(), 360.0 * random.generateDouble() - 180.0});
    // The smallest and the largest positive double with a negative zero between them, whose sign
    // is seen by sameBits() and not by ==.
    points.append(
        {std::numeric_limits<double>::denorm_min(), -0.0, std::numeric_limits<double>::max()});
    points.append({1e21, std::numeric_limits<double>::lowest(), 123456789012345680.0});
    // JSON has no number for infinity, yet both signs must come back. The last literal is 2^53 +
    // 1, which no double can hold, so the value stored is 9007199254740992.
    points.append({std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), 9007199254740993.0});
    m.appendAChDataSet(points);
}

} // namespace

class TestExchangeFile : public QObject
{
    Q_OBJECT

private slots:
    void objectRoundTripIsExact();
    void readsAFileWrittenByHand();
    // Qt Test calls the slot ending in _data first, then runs badFilesAreRefusedWhole() once for
    // each row it added. The two names have to match.
    void badFilesAreRefusedWhole_data();
    void badFilesAreRefusedWhole();
    void addFolderArchivesExchangeFiles();
};

// Object, file, object: every field and every point the same to the bit, through a real file.
void TestExchangeFile::objectRoundTripIsExact()
{
    QTransformer original(false);
    original.setRecord(sampleRecord());
    original.insertMeasure(0, true);
    fillSweep(*original.getMeasure(0), 1);
    original.insertMeasure(1, true);
    fillSweep(*original.getMeasure(1), 2);
    // An unmeasured sweep with nothing filled in keeps its unknown date and time.
    original.insertMeasure(2, true);
    // A sweep stopped at 6 kHz of its 20 Hz - 2 MHz range.
    original.insertMeasure(3, true);
    original.getMeasure(3)->addMeasurementSettingsSet(20.0, 2e6, 10, 0.01);
    QList<QAChDataSet> stopped;
    // Steps of 10^0.1 give ten points per decade, as in the range above. Starting from 20 Hz the
    // loop ends after 25 points at about 5024 Hz, far below the 2 MHz the range asks for, and that
    // gap makes the sweep a stopped one.
    for (double f = 20.0; f <= 6000.0; f *= std::pow(10.0, 0.1))
        stopped.append({f, -40.0, 0.0});
    original.getMeasure(3)->appendAChDataSet(stopped);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T-1.sfra.json"));
    QString reason;
    QVERIFY2(ExchangeFile::writeFile(path, ExchangeObject::testOf(original), &reason),
             qPrintable(reason));
    // Read back from the disk, so writeFile() is tested together with the text it makes. The same
    // bytes serve for the layout checks and the second writing below.
    const QByteArray bytes = TestEnv::fileBytes(path);
    QVERIFY(ExchangeFile::looksLikeExchangeFile(bytes));
    const ExchangeFile::ReadResult read = ExchangeFile::parse(bytes);
    QVERIFY2(read.ok(), qPrintable(read.where + QLatin1Char(' ') + read.reason));

    // The second object gets its content from the parsed file alone, so what the file leaves out
    // shows as a difference.
    QTransformer copy(false);
    ExchangeObject::fill(copy, read.test);
    QCOMPARE(recordDifference(original.getRecord(), copy.getRecord()), QString());
    // Must hold before the loop, which asks the copy for as many sweeps as the original has.
    QCOMPARE(copy.count(), original.count());
    for (int i = 0; i < original.count(); ++i)
        QCOMPARE(sweepDifference(*original.getMeasure(i), *copy.getMeasure(i)), QString());
    // The comparison above shows that both dates agree; this line makes sure that what they agree
    // on is an unknown date.
    QVERIFY(!copy.getMeasure(2)->getDateMeasure().isValid());
    // The test type is written for readers that do not parse terminals.
    QVERIFY(bytes.contains("\"testType\": \"EESC\""));
    QVERIFY(bytes.contains("\"state\": \"not measured\""));
    // The line feed and the six blanks are part of the expected text, so a change of the writer's
    // indentation or key order fails here too.
    QVERIFY(bytes.contains("\"state\": \"stopped\",\n      \"stoppedAtHz\": "));
    // Writing the copy must give the same bytes again. That rules out anything in the file that
    // differs from one writing to the next, such as the time of writing or an unstable order of
    // keys.
    QCOMPARE(ExchangeFile::write(ExchangeObject::testOf(copy)), bytes);
}

// A third party's file as the format's document allows it: only what it knows, other key
// order, whole numbers, a time without seconds, a byte order mark, unknown keys.
void TestExchangeFile::readsAFileWrittenByHand()
{
    const ExchangeFile::ReadResult read = ExchangeFile::parse(
        TestEnv::fileBytes(TestEnv::fixture(QStringLiteral("handwritten.sfra.json"))));
    QVERIFY2(read.ok(), qPrintable(read.where + QLatin1Char(' ') + read.reason));
    const ExchangeFile::Test &test = read.test;
    QCOMPARE(test.record.objectName, QStringLiteral("Т-2"));
    QCOMPARE(test.record.deviceName, QStringLiteral("Другой прибор"));
    QCOMPARE(test.record.deviceCalibrationDate, QDate(2025, 11, 3));
    // Not in the file: not known, rather than this program's own instrument.
    QCOMPARE(test.record.deviceManufacturerName, QString());
    QCOMPARE(test.record.manufacturingYear, 0);
    QCOMPARE(test.record.ratedFrequency, 50);
    QCOMPARE(test.sweeps.size(), 2);
    const ExchangeFile::Sweep &a = test.sweeps[0];
    QCOMPARE(a.input, QStringLiteral("A"));
    QCOMPARE(a.output, QStringLiteral("N"));
    QCOMPARE(a.positionOLTC, QStringLiteral("1"));
    QCOMPARE(a.date, QDate(2019, 6, 14));
    QCOMPARE(a.time, QTime(9, 5));
    QCOMPARE(a.points.size(), 3);
    QCOMPARE(a.points[1].frequency, 1000.0);
    QCOMPARE(a.points[1].amplitude, -55.5);
    QCOMPARE(a.points[1].phase, -3.0);
    // A sweep that names no ranges must keep an empty list, rather than one worked out from its
    // points.
    QVERIFY(a.ranges.isEmpty());
    QCOMPARE(test.sweeps[1].linked, QStringLiteral("a b c"));
    QCOMPARE(test.sweeps[1].generatorAmplitude, 10.0);
}

// Each row gives a text and the failure expected for it. The place is told in one of two ways: a
// line number when the text is not JSON, otherwise the path of the offending value, with indices
// from 0 and the line left at 0.
void TestExchangeFile::badFilesAreRefusedWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ExchangeFile::Failure>("failure");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("line");
    const QByteArray head = "{\"format\": \"orvix-sfra-exchange\", \"version\": \"1.0\",\n";
    using F = ExchangeFile::Failure;
    QTest::newRow("cut short") << head + "\"sweeps\": [\n{\"points\": [[20, 1, 2]" << F::NotJson
                               << QString() << 3;
    QTest::newRow("other JSON") << QByteArray("{\"points\": []}") << F::NotExchangeFile << QString()
                                << 0;
    QTest::newRow("a newer major version")
        << QByteArray("{\"format\": \"orvix-sfra-exchange\", \"version\": \"2.0\"}")
        << F::NewerVersion << QStringLiteral("version") << 0;
    // The first sweep is good and has been passed by the time the second point of the second one
    // fails. It must not be handed over all the same.
    QTest::newRow("a point of two numbers, after a good sweep")
        << head + "\"sweeps\": [{\"points\": [[20, 1, 2]]},\n{\"points\": [[20, 1, 2], [30, 1]]}]}"
        << F::BadValue << QStringLiteral("sweeps[1].points[1]") << 0;
    QTest::newRow("a frequency as text")
        << head + "\"sweeps\": [{\"points\": [[\"20 Hz\", 1, 2]]}]}" << F::BadValue
        << QStringLiteral("sweeps[0].points[0]") << 0;
    QTest::newRow("a date in another form") << head + "\"sweeps\": [{\"date\": \"14.06.2019\"}]}"
                                            << F::BadValue << QStringLiteral("sweeps[0].date") << 0;
    // Must be refused instead of being rounded or cut to 1987.
    QTest::newRow("a year that is not whole")
        << head + "\"object\": {\"nameplate\": {\"manufacturingYear\": 1987.5}}}" << F::BadValue
        << QStringLiteral("object.nameplate.manufacturingYear") << 0;
    // An unsigned sixteen-bit count would turn 70000 into 4464, which looks like a proper value.
    // The range has to be checked before any such conversion.
    QTest::newRow("points per decade beyond the instrument's count")
        << head + "\"sweeps\": [{\"ranges\": [{\"pointsPerDecade\": 70000}]}]}" << F::BadValue
        << QStringLiteral("sweeps[0].ranges[0].pointsPerDecade") << 0;
}

void TestExchangeFile::badFilesAreRefusedWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ExchangeFile::Failure, failure);
    QFETCH(QString, where);
    QFETCH(int, line);
    const ExchangeFile::ReadResult read = ExchangeFile::parse(bytes);
    QCOMPARE(read.failure, failure);
    QCOMPARE(read.where, where);
    QCOMPARE(read.line, line);
    QVERIFY(read.test.sweeps.isEmpty());
}

// The archive's Add Folder takes exchange files beside object files, and a bad one is listed as
// damaged rather than half recorded.
void TestExchangeFile::addFolderArchivesExchangeFiles()
{
    QTemporaryDir dir;
    QTransformer object(false);
    ObjectRecord record = sampleRecord();
    record.objectName = QStringLiteral("Т-3");
    object.setRecord(record);
    object.insertMeasure(0, true);
    fillSweep(*object.getMeasure(0), 1);
    // One level deeper than the folder that is indexed, so the test also shows that subfolders are
    // searched.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("tests/sub"))));
    const QString good = dir.filePath(QStringLiteral("tests/sub/Т-3.sfra.json"));
    QVERIFY(ExchangeFile::writeFile(good, ExchangeObject::testOf(object)));
    // The whole file holds 303 points and is far longer than 2000 bytes, so the cut one stops in
    // the middle of its JSON.
    QVERIFY(TestEnv::writeBytes(dir.filePath(QStringLiteral("tests/cut.sfra.json")),
                                TestEnv::fileBytes(good).left(2000)));
    // The same object once more as an ordinary object file, so the folder holds both kinds.
    QVERIFY(object.saveObjectToXml(dir.filePath(QStringLiteral("tests/Т-3.orx"))));

    QString reason;
    const std::optional<ArchivedObject> read = ArchiveIndexer::readObjectFile(good, &reason);
    QVERIFY2(read, qPrintable(reason));
    QCOMPARE(read->record.objectName, QStringLiteral("Т-3"));
    QCOMPARE(read->blocks.size(), 1);
    QCOMPARE(read->blocks[0].text(MeasurementField::InputTerminalName), QStringLiteral("A"));
    QCOMPARE(read->blocks[0].text(MeasurementField::Date), QStringLiteral("21.12.2026"));
    QCOMPARE(read->blocks[0].points.size(), object.getMeasure(0)->count());
    // A to N with a, b and c linked gives EESC. The type comes from the terminals, which
    // fillSweep() sets as plain text.
    QCOMPARE(read->testTypes, QStringList{QStringLiteral("EESC")});

    ArchiveStore store;
    // The database lies beside the tests folder and not in it, so the indexing does not come
    // across it.
    QVERIFY2(store.open(ArchiveLocation::local(dir.filePath(QStringLiteral("archive.sqlite")))),
             qPrintable(store.lastError()));
    const ArchiveIndexer::FolderSummary summary =
        ArchiveIndexer::indexFolder(store, dir.filePath(QStringLiteral("tests")));
    // The good exchange file and the .orx file. They are counted as files, although both hold the
    // same object, and the cut one is left to the next check.
    QCOMPARE(summary.read, 2);
    QCOMPARE(summary.damagedFiles,
             QStringList{dir.filePath(QStringLiteral("tests/cut.sfra.json"))});
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header. It has to come after the class.
ORVIX_TEST_MAIN(TestExchangeFile)
#include "tst_exchangefile.moc"
