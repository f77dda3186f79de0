/*
 * Checks ObjectFile in both directions: the XML it writes from an ObjectRecord and a list of
 * MeasurementBlock, and what it reads back from such XML. sampleRecord and sampleBlocks are the
 * in-memory twin of the golden fixture, so writer, reader, truncation and progress tests all lean
 * on that one pair and must change together with it. Other cases wrap a small XML body with
 * document and pass it to readBytes, which gathers everything one read produces. The message log
 * is the one piece of shared mutable state, and diagnosticLines resets it before use.
 */
#include "testenv.h"
#include "transformer/objectfile.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QtTest>

using F = MeasurementField;

namespace {

// Everything one call of ObjectFile::read hands out, kept together so that a test can look at
// partial data after a failed read as well as at a full result.
struct ReadBack
{
    FileReadResult result;
    ObjectRecord record;
    QList<MeasurementBlock> blocks;
    // Values passed to the progress callback, in call order with repeats kept, so progressSteps
    // can compare the whole sequence.
    QList<int> progress;
};

// Takes the bytes by value because QBuffer works on a non-const QByteArray; golden and cut
// documents can be passed without the caller's copy being touched. The result is returned whether
// or not the read succeeded, so checking it is up to the caller.
ReadBack readBytes(QByteArray bytes, bool debug = false)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadBack back;
    back.result = ObjectFile::read(
        &buffer, back.record, back.blocks, [&](int n) { back.progress << n; }, debug);
    return back;
}

// Global because a Qt message handler is a plain function pointer and cannot carry a capture to
// store its lines in.
QStringList loggedLines;

// Keeps the bare text and drops severity and source position, so the checks on the log depend on
// wording alone.
void collectLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedLines << message;
}

using TestEnv::fileBytes;

QByteArray golden()
{
    return fileBytes(TestEnv::fixture(QStringLiteral("object.orx")));
}

// Puts the body under the root element unescaped, so callers can pass markup and must escape any
// literal special characters themselves. The version goes into the root attribute, which decides
// how some fields are read.
QByteArray document(const QByteArray &version, const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvixFile version=\"" + version + "\">\n" +
           body + "\n</OrvixFile>\n";
}

// Must describe the same content as the golden fixture, since the writer's output is compared with
// it byte for byte. Several texts are picked to be awkward in XML: line breaks, quotes, an
// ampersand and angle brackets. The deviceType, deviceName and deviceManufacturerName fields are
// not set here and keep the values a new ObjectRecord has.
ObjectRecord sampleRecord()
{
    ObjectRecord r;
    r.objectName = QStringLiteral("Т-1");
    r.manufacturingPlantName = QStringLiteral("Запорожтрансформатор");
    r.objectLabel = QStringLiteral("ТДЦ-250000/500");
    r.manufacturingYear = 1987;
    r.transformerSerialNumber = QStringLiteral("48213");
    r.maxRatedPower = QStringLiteral("ВН 250 МВА\nНН 250 МВА");
    r.ratedVoltage = QStringLiteral("ВН 525 кВ\nНН 15,75 кВ");
    r.shortcutVoltage = QStringLiteral("ВН-НН 13 %");
    r.ratedFrequency = 50;
    r.windingConfiguration = QStringLiteral("Yн/Д-11");
    r.phaseCount = 3;
    r.typeTransformerName = QStringLiteral("Генераторный");
    r.configurationTransformerName = QStringLiteral("двухобмоточный");
    r.structureTransformerName = QStringLiteral("стержневой");
    r.configurationOLTCName = QStringLiteral("нет");
    r.configurationDETCName = QStringLiteral("ПБВ ±2×2,5 %");
    r.organizationName = QStringLiteral("ОАО \"Энерго\" & сыновья");
    r.operationOrganizationName = QStringLiteral("Т-1 блока 2");
    r.transformerComments = QStringLiteral("после КЗ <на стороне НН>");
    r.objectPlaceName = QStringLiteral("ГРЭС-5");
    r.locationName = QStringLiteral("ОРУ-500");
    r.surroundingConditionsName = QStringLiteral("ВЛ 500 кВ под напряжением");
    r.objectComments = QStringLiteral("дождь");
    r.deviceSerialNumber = QStringLiteral("0042");
    // Stored in the file as 5.3.2021, day first and without leading zeros.
    r.deviceCalibrationDate = QDate(2021, 3, 5);
    r.deviceComments = QStringLiteral("поверка до 2024");
    r.measuringOrganisationName = QStringLiteral("Лаборатория диагностики");
    r.customerMeasuringOrganisationName = QStringLiteral("Иванов И. И.");
    r.measuringOrganisationComments = QStringLiteral("допуск 3 гр.");
    r.remanentMagnetization = QStringLiteral("размагничен");
    r.tankGrounding = true;
    r.typeMeasure = QStringLiteral("с разомкнутой вторичной обмоткой");
    r.cableGroundingLength = QStringLiteral("0,5 м у крана");
    r.cableLength = 12.5;
    r.reasonMeasure = QStringLiteral("плановые");
    r.commonComments = QStringLiteral("строка 1\nстрока 2");
    return r;
}

// The two blocks complement each other: linked terminals, both OLTC positions, grounded terminals,
// the DETC position and comments are each filled in one block and empty in the other, so both
// forms pass through writer and reader.
QList<MeasurementBlock> sampleBlocks()
{
    MeasurementBlock first;
    first.setText(F::Date, QStringLiteral("3.3.2023"));
    first.setText(F::Time, QStringLiteral("09:05"));
    first.setText(F::GeneratorAmplitude, QStringLiteral("5.00"));
    first.setText(F::InputTerminalName, QStringLiteral("A"));
    first.setText(F::OutputTerminalName, QStringLiteral("a"));
    first.setText(F::LinkedTerminalNames, QString());
    first.setText(F::GroundedTerminalNames, QStringLiteral("N"));
    first.setText(F::PreviousPositionOLTC, QString());
    first.setText(F::PositionOLTC, QString());
    first.setText(F::PositionDETC, QStringLiteral("3"));
    first.setText(F::TransformerTemperature, QStringLiteral("23"));
    first.setText(F::Filling, QStringLiteral("yes"));
    first.setText(F::UnshieldedCableLength, QStringLiteral("150"));
    first.setText(F::MeasureComments, QStringLiteral("фаза A"));
    // Each point is frequency, amplitude, phase. The frequency 1234567.8 has more digits than the
    // file keeps and reads back as 1234570, which goldenFileReadsBack relies on.
    first.points = {{20, -3.25, 12.5}, {1234567.8, -41.0625, -88.125}, {2000000, -60.5, 0.5}};
    // The last number of a range is its measurementTime; the 0.1 in the second block is checked
    // after reading.
    first.ranges = {{25, 20, 100, 1}, {200, 100, 2000000, 0.5}};

    MeasurementBlock second;
    second.setText(F::Date, QStringLiteral("4.3.2023"));
    second.setText(F::Time, QStringLiteral("10:40"));
    second.setText(F::GeneratorAmplitude, QStringLiteral("10.00"));
    second.setText(F::InputTerminalName, QStringLiteral("B"));
    second.setText(F::OutputTerminalName, QStringLiteral("b"));
    second.setText(F::LinkedTerminalNames, QStringLiteral("a c"));
    second.setText(F::GroundedTerminalNames, QString());
    second.setText(F::PreviousPositionOLTC, QStringLiteral("4"));
    second.setText(F::PositionOLTC, QStringLiteral("5"));
    second.setText(F::PositionDETC, QString());
    second.setText(F::TransformerTemperature, QStringLiteral("-5"));
    second.setText(F::Filling, QStringLiteral("no"));
    second.setText(F::UnshieldedCableLength, QStringLiteral("0"));
    second.setText(F::MeasureComments, QString());
    second.points = {{100, -10, 80}, {1000, -20.125, -45.5}};
    second.ranges = {{10, 100, 1000, 0.1}};
    return {first, second};
}

// Compares field by field so that a failure names the field. A field added to ObjectRecord stays
// unchecked until it gets a line here. A failing QCOMPARE returns from this helper, not from the
// calling test, which goes on to its next checks with the failure already recorded.
void compareRecords(const ObjectRecord &a, const ObjectRecord &b)
{
    QCOMPARE(a.objectName, b.objectName);
    QCOMPARE(a.manufacturingPlantName, b.manufacturingPlantName);
    QCOMPARE(a.objectLabel, b.objectLabel);
    QCOMPARE(a.manufacturingYear, b.manufacturingYear);
    QCOMPARE(a.transformerSerialNumber, b.transformerSerialNumber);
    QCOMPARE(a.maxRatedPower, b.maxRatedPower);
    QCOMPARE(a.ratedVoltage, b.ratedVoltage);
    QCOMPARE(a.shortcutVoltage, b.shortcutVoltage);
    QCOMPARE(a.ratedFrequency, b.ratedFrequency);
    QCOMPARE(a.windingConfiguration, b.windingConfiguration);
    QCOMPARE(a.phaseCount, b.phaseCount);
    QCOMPARE(a.typeTransformerName, b.typeTransformerName);
    QCOMPARE(a.configurationTransformerName, b.configurationTransformerName);
    QCOMPARE(a.structureTransformerName, b.structureTransformerName);
    QCOMPARE(a.configurationOLTCName, b.configurationOLTCName);
    QCOMPARE(a.configurationDETCName, b.configurationDETCName);
    QCOMPARE(a.organizationName, b.organizationName);
    QCOMPARE(a.operationOrganizationName, b.operationOrganizationName);
    QCOMPARE(a.transformerComments, b.transformerComments);
    QCOMPARE(a.objectPlaceName, b.objectPlaceName);
    QCOMPARE(a.locationName, b.locationName);
    QCOMPARE(a.surroundingConditionsName, b.surroundingConditionsName);
    QCOMPARE(a.objectComments, b.objectComments);
    // sampleRecord leaves these three alone, so here the file must give back the values of a new
    // ObjectRecord.
    QCOMPARE(a.deviceType, b.deviceType);
    QCOMPARE(a.deviceName, b.deviceName);
    QCOMPARE(a.deviceManufacturerName, b.deviceManufacturerName);
    QCOMPARE(a.deviceSerialNumber, b.deviceSerialNumber);
    QCOMPARE(a.deviceCalibrationDate, b.deviceCalibrationDate);
    QCOMPARE(a.deviceComments, b.deviceComments);
    QCOMPARE(a.measuringOrganisationName, b.measuringOrganisationName);
    QCOMPARE(a.customerMeasuringOrganisationName, b.customerMeasuringOrganisationName);
    QCOMPARE(a.measuringOrganisationComments, b.measuringOrganisationComments);
    QCOMPARE(a.remanentMagnetization, b.remanentMagnetization);
    QCOMPARE(a.tankGrounding, b.tankGrounding);
    QCOMPARE(a.typeMeasure, b.typeMeasure);
    QCOMPARE(a.cableGroundingLength, b.cableGroundingLength);
    QCOMPARE(a.cableLength, b.cableLength);
    QCOMPARE(a.reasonMeasure, b.reasonMeasure);
    QCOMPARE(a.commonComments, b.commonComments);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it
// supplies the rows for the slot of the same name without the suffix, so the two must be renamed
// together.
class TestObjectFile : public QObject
{
    Q_OBJECT

private slots:
    void writerMatchesGoldenFile();
    void goldenFileReadsBack();
    void noMeasurementsGivesEmptyElement();
    void version10JoinsPointAttributes();
    void unknownVersionKeepsNameplateFields();
    void tankGroundingWords_data();
    void tankGroundingWords();
    void calibrationDateRoundTrip();
    void blockElementsBeforeTransformerPassedOver();
    void truncatedFileKeepsWhatWasRead_data();
    void truncatedFileKeepsWhatWasRead();
    void childElementInTextIsParseError();
    void progressSteps();
    void diagnosticLines_data();
    void diagnosticLines();
};

// An exact byte comparison, so indentation, attribute order, escaping and number format all count
// as part of the file format.
void TestObjectFile::writerMatchesGoldenFile()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(ObjectFile::write(&buffer, sampleRecord(), sampleBlocks()));
    // Compared by hand instead of with QCOMPARE so that the whole output can be saved for a diff
    // against the fixture. If the temporary file can't be opened, the test still fails with the
    // same message.
    if (buffer.data() != golden()) {
        QFile actual(QDir::temp().filePath(QStringLiteral("object-actual.orx")));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(buffer.data());
        QFAIL(qPrintable("writer output differs from the golden file; see " + actual.fileName()));
    }
}

void TestObjectFile::goldenFileReadsBack()
{
    const ReadBack back = readBytes(golden());
    QVERIFY(back.result.isComplete());
    compareRecords(back.record, sampleRecord());

    const QList<MeasurementBlock> expected = sampleBlocks();
    // Stops the test on a wrong count, which keeps the indexing in the loop below within the list.
    QCOMPARE(back.blocks.size(), 2);
    for (int m = 0; m < 2; ++m) {
        // Walks the fields set in the sample, not those read. A null sample text matches an empty
        // one from the file, because QString treats the two as equal.
        for (const auto &field : expected[m].fields)
            QCOMPARE(back.blocks[m].text(field.first), field.second);
        // Points and ranges are compared by count here, since rounding in the file means not all
        // numbers equal the sample; chosen values follow below.
        QCOMPARE(back.blocks[m].points.size(), expected[m].points.size());
        QCOMPARE(back.blocks[m].ranges.size(), expected[m].ranges.size());
    }
    // 1234567.8 is written with six significant digits, as 1.23457e+06, and so comes back as
    // 1234570. The -20.125 below has five digits and survives unchanged.
    QCOMPARE(back.blocks[0].points[1].frequency, 1234570.0);
    QCOMPARE(back.blocks[1].points[1].amplitude, -20.125);
    QCOMPARE(back.blocks[1].ranges[0].measurementTime, 0.1);
}

// With no blocks the writer still emits the Measurements element, self-closed, as the last child
// of the root. Reading that back counts as complete with an empty list, not as an error.
void TestObjectFile::noMeasurementsGivesEmptyElement()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(ObjectFile::write(&buffer, ObjectRecord(), {}));
    QVERIFY(buffer.data().contains("\n    <Measurements/>\n</OrvixFile>\n"));
    const ReadBack back = readBytes(buffer.data());
    QVERIFY(back.result.isComplete());
    QVERIFY(back.blocks.isEmpty());
}

// In version 1.0 the power and voltage fields hold Point children with the value in an attribute.
// The values are joined with nothing between them, so 6 and 40 give 640, and text placed directly
// in the element, here "lost", is dropped. ObjectLabel follows to show that the reader carries on
// correctly after the nested elements.
void TestObjectFile::version10JoinsPointAttributes()
{
    const ReadBack back = readBytes(
        document("1.0", "<ObjectData ObjectName=\"old\">"
                        "<MaxRatedPower><Point maxRatedPower=\"6\"/><Point maxRatedPower=\"40\"/>"
                        "</MaxRatedPower>"
                        "<RatedVoltage>lost<Point ratedVoltage=\"110\"/></RatedVoltage>"
                        "<ObjectLabel>after</ObjectLabel>"
                        "</ObjectData>"));
    QVERIFY(back.result.isComplete());
    QCOMPARE(back.record.maxRatedPower, QStringLiteral("640"));
    QCOMPARE(back.record.ratedVoltage, QStringLiteral("110"));
    QCOMPARE(back.record.shortcutVoltage, QString());
    QCOMPARE(back.record.objectLabel, QStringLiteral("after"));
}

// The golden file under a version the reader doesn't know: the three fields whose layout depends
// on the version keep their initial values, while the other fields checked here and both blocks
// are read as usual.
void TestObjectFile::unknownVersionKeepsNameplateFields()
{
    QByteArray bytes = golden();
    bytes.replace("<OrvixFile version=\"1.1\">", "<OrvixFile version=\"2.0\">");
    const ReadBack back = readBytes(bytes);
    QVERIFY(back.result.isComplete());
    // The expectation is taken from a new record, so it follows ObjectRecord if its initial values
    // change.
    const ObjectRecord fresh;
    QCOMPARE(back.record.maxRatedPower, fresh.maxRatedPower);
    QCOMPARE(back.record.ratedVoltage, fresh.ratedVoltage);
    QCOMPARE(back.record.shortcutVoltage, fresh.shortcutVoltage);
    QCOMPARE(back.record.windingConfiguration, sampleRecord().windingConfiguration);
    QCOMPARE(back.record.commonComments, sampleRecord().commonComments);
    QCOMPARE(back.blocks.size(), 2);
}

// The match is on exact words: three case forms each of yes, true and the Russian word are
// accepted, but mixed case such as yEs and a leading space are not. Anything else listed,
// including an empty element, means not grounded.
void TestObjectFile::tankGroundingWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("grounded");
    for (const char *word : {"1", "y", "yes", "Yes", "YES", "true", "True", "TRUE"})
        QTest::newRow(word) << QString::fromLatin1(word) << true;
    QTest::newRow("Да") << QStringLiteral("Да") << true;
    QTest::newRow("да") << QStringLiteral("да") << true;
    QTest::newRow("ДА") << QStringLiteral("ДА") << true;
    QTest::newRow("нет") << QStringLiteral("нет") << false;
    QTest::newRow("false") << QStringLiteral("false") << false;
    QTest::newRow("0") << QStringLiteral("0") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("padded") << QStringLiteral(" yes") << false;
    QTest::newRow("yEs") << QStringLiteral("yEs") << false;
}

void TestObjectFile::tankGroundingWords()
{
    QFETCH(QString, text);
    QFETCH(bool, grounded);
    // The text is encoded as UTF-8 to agree with the XML declaration that document writes; the
    // Cyrillic rows depend on it.
    const ReadBack back =
        readBytes(document("1.1", "<MeasureSetup><TankGrounding>" + text.toUtf8() +
                                      "</TankGrounding></MeasureSetup>"));
    QVERIFY(back.result.isComplete());
    QCOMPARE(back.record.tankGrounding, grounded);
}

// The date is day.month.year without padding, so 5.3.2021 is 5 March, and writing it again gives
// the same text. An invalid date becomes an element with empty content, and the element itself is
// still written.
void TestObjectFile::calibrationDateRoundTrip()
{
    const ReadBack back = readBytes(document(
        "1.1", "<DeviceData><DeviceCalibrationDate>5.3.2021</DeviceCalibrationDate></DeviceData>"));
    QCOMPARE(back.record.deviceCalibrationDate, QDate(2021, 3, 5));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(ObjectFile::write(&buffer, back.record, {}));
    QVERIFY(buffer.data().contains("<DeviceCalibrationDate>5.3.2021</DeviceCalibrationDate>"));

    ObjectRecord invalid;
    // Set explicitly so that the case doesn't depend on the date a new ObjectRecord starts with.
    invalid.deviceCalibrationDate = QDate();
    // The open buffer is used a second time. Clearing removes the first document, and seeking to 0
    // is needed as well because the write position would otherwise stay at the old end.
    buffer.buffer().clear();
    buffer.seek(0);
    QVERIFY(ObjectFile::write(&buffer, invalid, {}));
    QVERIFY(buffer.data().contains("<DeviceCalibrationDate></DeviceCalibrationDate>"));
}

// Each Transformer element starts a block. The Date and Point ahead of the first one have no block
// to go to and are skipped, so the first block has the date 2.2.2002 and no points.
void TestObjectFile::blockElementsBeforeTransformerPassedOver()
{
    const ReadBack back = readBytes(
        document("1.1", "<ObjectData ObjectName=\"record name\"/><Measurements>"
                        "<Date>1.1.2000</Date>"
                        "<MeasurementResult><Point frequency=\"5\"/></MeasurementResult>"
                        "<Transformer identifier=\"block name\"><Date>2.2.2002</Date></Transformer>"
                        "<Transformer identifier=\"second\"><Date>3.3.2003</Date>"
                        "<Manufacturer>ignored</Manufacturer></Transformer>"
                        "</Measurements>"));
    QVERIFY(back.result.isComplete());
    QCOMPARE(back.blocks.size(), 2);
    QCOMPARE(back.blocks[0].text(F::Date), QStringLiteral("2.2.2002"));
    QVERIFY(back.blocks[0].points.isEmpty());
    QCOMPARE(back.blocks[1].text(F::Date), QStringLiteral("3.3.2003"));
    // The identifier of a Transformer also lands in the record's objectName, and the last one
    // wins: "record name", then "block name", then "second".
    QCOMPARE(back.record.objectName, QStringLiteral("second"));
    QCOMPARE(back.record.manufacturingPlantName, QString());
}

void TestObjectFile::diagnosticLines_data()
{
    QTest::addColumn<bool>("debug");
    QTest::newRow("debug on") << true;
    QTest::newRow("debug off") << false;
}

// The token lines of the measurement list are written whatever the flag; the point and range
// lines only with it.
void TestObjectFile::diagnosticLines()
{
    QFETCH(bool, debug);
    // The slot runs once per data row; lines left over from the "debug on" row would make the
    // "debug off" row fail.
    loggedLines.clear();
    // Installed just around the read. No check may stand between this call and the one that
    // restores the previous handler, because a failing check returns from the test and would leave
    // collectLine in place.
    const QtMessageHandler previous = qInstallMessageHandler(collectLine);
    readBytes(document("1.1", "<Measurements><Transformer identifier=\"T\"/><MeasurementResult>"
                              "<Point phase=\"-88.125\" amplitude=\"-40.5\" frequency=\"1234567\"/>"
                              "<Point phase=\"1.5\" amplitude=\"-2\" frequency=\"20\"/>"
                              "<Point phase=\"3\" amplitude=\"-4.25\" frequency=\"30\"/>"
                              "</MeasurementResult><MeasurementSettings>"
                              "<Range StartFrequency=\"20\" StopFrequency=\"100\" "
                              "CountPointsPerDecade=\"25\" MeasurementTime=\"1\"/>"
                              "</MeasurementSettings></Measurements>"),
              debug);
    qInstallMessageHandler(previous);

    // contains on a string list matches entire lines, not parts of them, so the exact wording
    // counts.
    QVERIFY(loggedLines.contains(QStringLiteral("XML token Transformer")));
    QVERIFY(loggedLines.contains(QStringLiteral("XML token MeasurementResult")));
    QVERIFY(loggedLines.contains(QStringLiteral("XML token Measurements")));
    // One comparison serves both rows: the line must be present with the flag and absent without
    // it. The log order is frequency, amplitude, phase, the reverse of the attributes in the
    // document above, and 1234567 is printed with six significant digits.
    QCOMPARE(loggedLines.contains(QStringLiteral("1.23457e+06 - -40.5 - -88.125")), debug);
    if (debug) {
        // Each point its own line, in file order, the ones in the writer's form as they stand.
        const qsizetype first =
            loggedLines.indexOf(QStringLiteral("1.23457e+06 - -40.5 - -88.125"));
        // Taking three entries from the first match also proves that no other message comes
        // between the point lines.
        QCOMPARE(loggedLines.mid(first, 3),
                 QStringList({"1.23457e+06 - -40.5 - -88.125", "20 - -2 - 1.5", "30 - -4.25 - 3"}));
    }
    // Start, stop, points per decade and time, in that order.
    QCOMPARE(loggedLines.contains(QStringLiteral("20 - 100 - 25 - 1")), debug);
}

// The file is cut just before the given text; the other columns are the blocks expected and the
// points in the last of them. In the first row the second Transformer has already been opened, so
// it counts as a block with 0 points. In the second row the cut falls before the first block's
// second point, which leaves 1 block with 1 point.
void TestObjectFile::truncatedFileKeepsWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("cutBefore");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("pointsInLast");
    QTest::newRow("inside Measurements, second block") << QByteArray("<Date>4.3.2023") << 2 << 0;
    QTest::newRow("inside MeasurementResult") << QByteArray("<Point phase=\"-88.125\"") << 1 << 1;
    QTest::newRow("before Measurements") << QByteArray("<CommonComments>") << 0 << 0;
}

void TestObjectFile::truncatedFileKeepsWhatWasRead()
{
    QFETCH(QByteArray, cutBefore);
    QFETCH(int, blocks);
    QFETCH(int, pointsInLast);
    const QByteArray whole = golden();
    const qsizetype cut = whole.indexOf(cutBefore);
    // indexOf returns -1 if the fixture no longer contains the marker, and the row must then fail
    // here instead of testing some other cut.
    QVERIFY(cut > 0);
    const ReadBack back = readBytes(whole.left(cut));
    QVERIFY(back.result.opened);
    QVERIFY(back.result.parseError);
    QVERIFY(back.result.line > 1);
    // This field stands ahead of the cut in all three rows, so it shows that data read before the
    // error is kept.
    QCOMPARE(back.record.reasonMeasure, sampleRecord().reasonMeasure);
    QCOMPARE(back.blocks.size(), blocks);
    // The last row expects no blocks, and last() must not be called on an empty list.
    if (blocks > 0)
        QCOMPARE(back.blocks.last().points.size(), pointsInLast);
}

// An element inside plain text content ends the read with a parse error. What came earlier stays,
// here the name from the attribute, and what follows is not read, so the year keeps its initial
// value instead of 1990.
void TestObjectFile::childElementInTextIsParseError()
{
    const ReadBack back =
        readBytes(document("1.1", "<ObjectData ObjectName=\"n\"><ObjectLabel>a<b/></ObjectLabel>"
                                  "<ManufacturingYear>1990</ManufacturingYear></ObjectData>"));
    QVERIFY(back.result.parseError);
    QCOMPARE(back.record.objectName, QStringLiteral("n"));
    QCOMPARE(back.record.manufacturingYear, ObjectRecord().manufacturingYear);
}

// One step per record field, then the point counter of each measurement from 0 again.
void TestObjectFile::progressSteps()
{
    const ReadBack back = readBytes(golden());
    QList<int> expected;
    for (int step = 0; step <= 37; ++step) {
        expected << step;
        if (step == 1)
            expected << 1; // "ObjectLabel" shares the step of the plant name
    }
    // The counter doesn't advance once per point: the sample's three points give 0 to 5 and its
    // two points give 0 to 3.
    expected << 0 << 1 << 2 << 3 << 4 << 5 << 0 << 1 << 2 << 3;
    QCOMPARE(back.progress, expected);

    // A measurement's point counter moves the bar of the record's steps up to its end, and no
    // further: a bar takes no value past its maximum.
    MeasurementBlock block;
    // Thirty points are enough to drive the counter to progressMaximum, where the cap takes
    // effect.
    for (int i = 0; i < 30; ++i)
        block.points.append({20.0 + i, -1.0, 0.5});
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The same block twice shows that the counter starts from 0 again after it has been held at
    // the maximum.
    QVERIFY(ObjectFile::write(&buffer, sampleRecord(), {block, block}));
    const ReadBack large = readBytes(bytes);
    QVERIFY(large.result.isComplete());
    QCOMPARE(large.blocks.size(), 2);
    QCOMPARE(large.blocks[1].points.size(), 30);
    // Keeps the record's part of the sequence: 38 steps from 0 to 37 plus the repeated 1 make 39
    // values. The counts of the two sample blocks are left off.
    QList<int> capped = expected.mid(0, 39);
    // Each value appears once per measurement, the maximum included, so the callback isn't called
    // again after the cap is reached.
    for (int measurement = 0; measurement < 2; ++measurement)
        for (int value = 0; value <= ObjectFile::progressMaximum; ++value)
            capped << value;
    QCOMPARE(large.progress, capped);
}

// The moc output is included below because a class with Q_OBJECT that is defined in a .cpp file
// needs its generated code compiled in the same unit, after the class.
ORVIX_TEST_MAIN(TestObjectFile)
#include "tst_objectfile.moc"
