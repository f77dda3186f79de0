/*
 * Checks that measurements written as XML have the exact bytes and number forms that are expected,
 * and that reading gives them back, also from cut, malformed or foreign input. Two helpers carry
 * the data: one writes an identity and a block into memory, the other reads bytes back and gathers
 * result, data and progress calls together. A sample identity and block stand in code for the
 * content of a stored fixture, so the three have to change together. Where Qt offers the same
 * service, its output at run time is the reference. Random inputs come from fixed seeds, so a
 * failing run can be repeated.
 */
#include "testenv.h"
#include "transformer/measurementfile.h"
#include "transformer/xmlfilewriter.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QXmlStreamWriter>
#include <QtTest>
#include <limits>
#include <random>

using F = MeasurementField;

namespace {

// Gathers what one read produces, so that a test can check the outcome, the data kept despite an
// error and the progress calls side by side. The progress list holds the reported values in the
// order in which they were called.
struct ReadBack
{
    FileReadResult result;
    MeasurementIdentity identity;
    MeasurementBlock block;
    QList<int> progress;
};

// Takes the bytes by value because QBuffer works on a non-const array that has to outlive the
// read. The identity passed in is the state before the read, which lets a test see which of its
// fields a file leaves alone.
ReadBack readBytes(QByteArray bytes, MeasurementIdentity identity = MeasurementIdentity())
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadBack back;
    back.identity = identity;
    back.result = MeasurementFile::read(
        &buffer, back.identity, back.block, [&](int n) { back.progress << n; }, false);
    return back;
}

// A failed write gives an empty array, so it shows up in the callers as missing or different
// content.
QByteArray writeBytes(const MeasurementIdentity &identity, const MeasurementBlock &block)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!MeasurementFile::write(&buffer, identity, block))
        return QByteArray();
    return buffer.data();
}

using TestEnv::fileBytes;

// A measurement file around the given body of "IECFraFile".
QByteArray document(const QByteArray &body)
{
    // The declaration and the root's start tag take the first two lines, so the body begins on the
    // third. The body is inserted as it stands, without escaping, which lets a test pass in markup
    // that is wrong on purpose.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IECFraFile version=\"1.0\">\n" + body +
           "\n</IECFraFile>\n";
}

// These values have to agree with the fixture, which is compared both with the bytes written from
// them and with the fields read back. The angle brackets, the ampersand and the quotes are there
// because they meet the escaping rules of XML; the Cyrillic letters need more than one byte in
// UTF-8.
MeasurementIdentity sampleIdentity()
{
    MeasurementIdentity id;
    id.objectName = QStringLiteral("Т-1 <блок 2>");
    id.manufacturingPlantName = QStringLiteral("Завод & Ко");
    id.objectLabel = QStringLiteral("ТДЦ-250000/500");
    id.transformerSerialNumber = QStringLiteral("48213");
    id.deviceManufacturerName = QStringLiteral("ООО \"Зелтакс\"");
    id.deviceName = QStringLiteral("Орвикс-5");
    id.deviceSerialNumber = QStringLiteral("0042");
    return id;
}

// Like the identity, this has to agree with the fixture. The comment text spans two lines, so the
// line feed has to survive both writing and reading.
MeasurementBlock sampleBlock()
{
    MeasurementBlock b;
    b.setText(F::Date, QStringLiteral("3.3.2023"));
    b.setText(F::Time, QStringLiteral("09:05"));
    b.setText(F::GeneratorAmplitude, QStringLiteral("5.00"));
    b.setText(F::InputTerminalName, QStringLiteral("A"));
    b.setText(F::OutputTerminalName, QStringLiteral("B"));
    b.setText(F::LinkedTerminalNames, QStringLiteral("b c"));
    b.setText(F::GroundedTerminalNames, QStringLiteral("N"));
    b.setText(F::PreviousPositionOLTC, QStringLiteral("4"));
    b.setText(F::PositionOLTC, QStringLiteral("5"));
    b.setText(F::PositionDETC, QStringLiteral("III"));
    b.setText(F::TransformerTemperature, QStringLiteral("23"));
    b.setText(F::Filling, QStringLiteral("yes"));
    b.setText(F::UnshieldedCableLength, QStringLiteral("150"));
    b.setText(F::MeasureComments, QStringLiteral("первая строка\nвторая строка"));
    // Points are frequency, amplitude and phase. 1234567.8 has more than six significant digits
    // and loses the rest in the file, while -41.0625 has exactly six and survives.
    b.points = {{20, -3.25, 12.5}, {1234567.8, -41.0625, -88.125}, {2000000, -60.5, 0.5}};
    // The order is points per decade, start frequency, stop frequency, measurement time. The
    // second range therefore runs from 100 to 2000000 Hz with 200 points per decade.
    b.ranges = {{25, 20, 100, 1}, {200, 100, 2000000, 0.5}};
    return b;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once per row, so the two names have to be
// changed together.
class TestMeasurementFile : public QObject
{
    Q_OBJECT

private slots:
    void writerMatchesFixture();
    void writerEscapesAsQtDoes_data();
    void writerEscapesAsQtDoes();
    void roundTripKeepsSixDigits();
    void numberTextAsQtWritesIt();
    void numbersReadAsQtReadsThem();
    void formattedNumberTextStandsForItsValue();
    void numberAndFormReadInOneLook();
    void emptyMeasurementWritesEmptyElements();
    void progressCountsEveryPointTag();
    void readerEdgeCases();
    void truncatedFileKeepsPointsBeforeCut_data();
    void truncatedFileKeepsPointsBeforeCut();
    void pointsAcrossChunkBoundaries();
    void declaredEncodingIgnored();
    void hostileInputEndsWithError_data();
    void hostileInputEndsWithError();
};

// Every byte of the layout (indentation, both comments, empty-element forms, escaping, %g numbers)
// is pinned down by the fixture.
void TestMeasurementFile::writerMatchesFixture()
{
    const QByteArray written = writeBytes(sampleIdentity(), sampleBlock());
    const QByteArray expected = fileBytes(TestEnv::fixture(QStringLiteral("measurement.orxd")));
    // Compared by hand instead of with QCOMPARE, so that the differing output can be saved first
    // and set against the fixture with a diff tool.
    if (written != expected) {
        // The name is fixed, so a later mismatch overwrites the file. The test fails even if the
        // file cannot be opened.
        QFile actual(QDir::temp().filePath(QStringLiteral("measurement-actual.orxd")));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(written);
        QFAIL(qPrintable("writer output differs from the fixture; see " + actual.fileName()));
    }
}

void TestMeasurementFile::roundTripKeepsSixDigits()
{
    // Reads the stored fixture and not freshly written bytes, so that an error made alike by
    // writer and reader cannot cancel itself out.
    const ReadBack back =
        readBytes(fileBytes(TestEnv::fixture(QStringLiteral("measurement.orxd"))));
    QVERIFY(back.result.isComplete());

    const MeasurementIdentity id = sampleIdentity();
    QCOMPARE(back.identity.objectName, id.objectName);
    QCOMPARE(back.identity.manufacturingPlantName, id.manufacturingPlantName);
    QCOMPARE(back.identity.objectLabel, id.objectLabel);
    QCOMPARE(back.identity.transformerSerialNumber, id.transformerSerialNumber);
    QCOMPARE(back.identity.deviceManufacturerName, id.deviceManufacturerName);
    QCOMPARE(back.identity.deviceName, id.deviceName);
    QCOMPARE(back.identity.deviceSerialNumber, id.deviceSerialNumber);

    const MeasurementBlock sample = sampleBlock();
    // Goes through the fields of the sample, so a field added to the sample is checked without
    // another line here. A field that the reader delivers beyond those of the sample goes
    // unnoticed by this loop.
    for (const auto &field : sample.fields)
        QCOMPARE(back.block.text(field.first), field.second);
    // The previous tap position comes before the position, as the measurement's setters expect.
    const int from = back.block.fields.indexOf({F::PreviousPositionOLTC, QStringLiteral("4")});
    QVERIFY(from >= 0);
    // QList::value gives a default pair when the index is past the end, so a missing position
    // fails the comparison instead of reading outside the list.
    QCOMPARE(back.block.fields.value(from + 1).first, F::PositionOLTC);

    QCOMPARE(back.block.points.size(), 3);
    // 1234567.8 is written as 1.23457e+06, which reads back as 1234570. The loss belongs to the
    // file format and not to the reader.
    QCOMPARE(back.block.points[1].frequency, 1234570.0);
    QCOMPARE(back.block.points[1].amplitude, -41.0625);
    QCOMPARE(back.block.points[1].phase, -88.125);
    QCOMPARE(back.block.points[2].frequency, 2000000.0);
    QCOMPARE(back.block.ranges.size(), 2);
    QCOMPARE(back.block.ranges[1].countPointsPerDecade, uint16_t(200));
    QCOMPARE(back.block.ranges[1].stopFrequency, 2000000.0);
    QCOMPARE(back.block.ranges[1].measurementTime, 0.5);
}

void TestMeasurementFile::emptyMeasurementWritesEmptyElements()
{
    const QByteArray written = writeBytes(MeasurementIdentity(), MeasurementBlock());
    // Groups without children collapse into a single self-closed tag, whereas text elements
    // without a value keep a start and an end tag, as the next two checks show. Programs that
    // compare files byte by byte would see a change from one form to the other.
    QVERIFY(written.contains("\n    <MeasurementResult/>\n    <MeasurementSettings/>\n"));
    QVERIFY(written.contains("        <Date></Date>\n"));
    QVERIFY(written.contains("        <PeakVoltage unit=\"V\"></PeakVoltage>\n"));
    const ReadBack back = readBytes(written);
    QVERIFY(back.result.isComplete());
    QVERIFY(back.block.points.isEmpty());
    QVERIFY(back.block.ranges.isEmpty());
}

// The announced maximum counts "Point" texts (ranges too, through "CountPointsPerDecade"), while
// the counter advances on start and end tags alike.
void TestMeasurementFile::progressCountsEveryPointTag()
{
    QByteArray bytes = fileBytes(TestEnv::fixture(QStringLiteral("measurement.orxd")));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Three points plus two ranges, since the text "Point" also occurs inside the attribute name
    // CountPointsPerDecade.
    QCOMPARE(MeasurementFile::progressMaximum(&buffer), 3 + 2);
    // Counting reads through the device and has to put it back at the start, otherwise a read that
    // follows on the same device would find nothing.
    QCOMPARE(buffer.pos(), qint64(0));
    const ReadBack back = readBytes(bytes);
    // Three points have six tags, and reporting begins at 0, so the six values end at 5, which
    // here equals the announced maximum.
    QCOMPARE(back.progress, QList<int>({0, 1, 2, 3, 4, 5}));
}

void TestMeasurementFile::readerEdgeCases()
{
    // A field set before the read whose element is absent from the file; it has to come through
    // unchanged, because the reader fills in what it finds and does not clear the rest.
    MeasurementIdentity before;
    before.objectLabel = QStringLiteral("kept");
    const ReadBack back = readBytes(
        document("<Transformer identifier=\"X\">"
                 "<Manufacturer>first</Manufacturer><Manufacturer>second</Manufacturer>"
                 "</Transformer>"
                 "<MeasurementResult>"
                 "<Point phase=\"1\" amplitude=\"2\"/>"
                 "<Point phase=\"x\" amplitude=\"\" frequency=\"50\"/>"
                 "</MeasurementResult>"
                 "<MeasurementSettings>"
                 "<Range StartFrequency=\"20\" StopFrequency=\"100\" CountPointsPerDecade=\"70000\""
                 " MeasurementTime=\"1\"/>"
                 "<Range StopFrequency=\"100\" CountPointsPerDecade=\"10\"/>"
                 "</MeasurementSettings>"
                 "<FluidFilled>да</FluidFilled><FluidFilled>maybe</FluidFilled>"),
        before);
    QVERIFY(back.result.isComplete());
    QCOMPARE(back.identity.objectName, QStringLiteral("X"));
    // When an element is repeated, the later value replaces the earlier one.
    QCOMPARE(back.identity.manufacturingPlantName, QStringLiteral("second"));
    QCOMPARE(back.identity.objectLabel, QStringLiteral("kept"));

    // The point without frequency is skipped but still counted.
    QCOMPARE(back.block.points.size(), 1);
    QCOMPARE(back.block.points[0].frequency, 50.0);
    // The empty amplitude and the phase "x" are no numbers and read as 0 without costing the
    // point. A missing frequency, by contrast, drops the point as a whole.
    QCOMPARE(back.block.points[0].amplitude, 0.0);
    QCOMPARE(back.block.points[0].phase, 0.0);
    // Two points have four tags, which gives the values 0 to 3; the skipped point contributes its
    // two like the other one.
    QCOMPARE(back.progress, QList<int>({0, 1, 2, 3}));

    // Points per decade beyond 16 bits read as 0; a range without start frequency is skipped.
    QCOMPARE(back.block.ranges.size(), 1);
    // 70000 is above 65535, the largest 16-bit value. Cut down to 16 bits it would give 4464, so
    // the 0 shows that the value is turned down and not wrapped.
    QCOMPARE(back.block.ranges[0].countPointsPerDecade, uint16_t(0));
    QCOMPARE(back.block.ranges[0].startFrequency, 20.0);

    // Both filling words are handed on in order; the measurement decides which one it accepts.
    QCOMPARE(back.block.fields.size(), 2);
    QCOMPARE(back.block.fields[0].second, QStringLiteral("да"));
    QCOMPARE(back.block.fields[1].second, QStringLiteral("maybe"));
}

void TestMeasurementFile::truncatedFileKeepsPointsBeforeCut_data()
{
    // The file ends just before the first occurrence of this text. The other two columns give how
    // many points and ranges are complete by then.
    QTest::addColumn<QByteArray>("cutBefore");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("ranges");
    // This is the start of the second point, so the first is complete and has to be kept.
    QTest::newRow("inside MeasurementResult") << QByteArray("<Point phase=\"-88.125\"") << 1 << 0;
    // The cut falls after the phase of the second point, inside its tag. A tag that is not closed
    // must not yield a point with the remaining figures at 0.
    QTest::newRow("inside a Point tag") << QByteArray("amplitude=\"-41.0625\"") << 1 << 0;
    // The second range starts here: the three points and the first range lie before the cut.
    QTest::newRow("inside MeasurementSettings")
        << QByteArray("<Range StartFrequency=\"100\"") << 3 << 1;
    // The comment stands before the results in the file, so neither points nor ranges have been
    // reached.
    QTest::newRow("inside Comments") << QByteArray("вторая") << 0 << 0;
}

void TestMeasurementFile::truncatedFileKeepsPointsBeforeCut()
{
    QFETCH(QByteArray, cutBefore);
    QFETCH(int, points);
    QFETCH(int, ranges);
    const QByteArray whole = fileBytes(TestEnv::fixture(QStringLiteral("measurement.orxd")));
    const qsizetype cut = whole.indexOf(cutBefore);
    // indexOf gives -1 for a text that the fixture does not hold. Without this check, a changed
    // fixture would have the test cut at some other place than its row says.
    QVERIFY(cut > 0);
    const ReadBack back = readBytes(whole.left(cut));
    QVERIFY(back.result.opened);
    // The error and the partial data exist side by side: a caller has to look at the result and
    // may not take a filled block as proof of a complete file.
    QVERIFY(back.result.parseError);
    QVERIFY(!back.result.reason.isEmpty());
    // The cuts lie below the first line, so a line number of 0 or 1 would mean that the position
    // of the error was not passed on.
    QVERIFY(back.result.line > 1);
    QCOMPARE(back.block.points.size(), points);
    QCOMPARE(back.block.ranges.size(), ranges);
    // The identity precedes the places cut here, so it is complete in each row.
    QCOMPARE(back.identity.objectName, sampleIdentity().objectName);
}

// Input arrives in chunks; elements, attribute values and the counted "Point" texts that straddle
// a chunk border must come out whole.
void TestMeasurementFile::pointsAcrossChunkBoundaries()
{
    // Generated points differ from one another, so one that is lost, doubled or glued together at
    // a border shifts the values checked at the end.
    MeasurementBlock block;
    for (int i = 0; i < 5000; ++i)
        block.points.append({20.0 + i, -0.001 * i, 0.5 * i});
    const QByteArray bytes = writeBytes(MeasurementIdentity(), block);
    // This is 262144 bytes, or about 52 per point. It guards the purpose of the test: if the
    // layout became shorter, the data might no longer spread over enough chunks.
    QVERIFY(bytes.size() > 4 * 64 * 1024);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(MeasurementFile::progressMaximum(&buffer), 5000);
    const ReadBack back = readBytes(bytes);
    QVERIFY(back.result.isComplete());
    QCOMPARE(back.block.points.size(), 5000);
    // Point 4999 has the frequency 20 + 4999 and, below, the phase 0.5 * 4999. Both have at most
    // six digits, so they come back without rounding.
    QCOMPARE(back.block.points[4999].frequency, 5019.0);
    QCOMPARE(back.block.points[4999].phase, 2499.5);
    // The bar spans the 5000 "Point" texts: it is moved at each thousandth of them and at its
    // end, and not by the 5000 end tags past it.
    QList<int> shown;
    // A thousandth of 5000 is 5, so the values expected are 0, 5, 10 and so on up to 5000, which
    // makes 1001 calls for 10000 tags.
    for (int value = 0; value <= 5000; value += 5)
        shown << value;
    QCOMPARE(back.progress, shown);
}

void TestMeasurementFile::declaredEncodingIgnored()
{
    // The declaration names ISO-8859-5, but the bytes are UTF-8. A reader that followed the
    // declaration would turn the two bytes of the Cyrillic letter into two other characters and
    // the name would differ.
    const ReadBack back = readBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?>\n"
                                    "<IECFraFile><Transformer identifier=\"Т-1\"/></IECFraFile>");
    QVERIFY(back.result.isComplete());
    QCOMPARE(back.identity.objectName, QStringLiteral("Т-1"));
}

void TestMeasurementFile::hostileInputEndsWithError_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    // The length is given explicitly because the data begins with a zero byte, at which a plain C
    // string would end. The block is repeated to make 8000 bytes.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe<\x01\x02>", 8).repeated(1000);
    QTest::newRow("unclosed result")
        << QByteArray("<IECFraFile><MeasurementResult><Point frequency=\"1\"/>");
    // Text elements hold plain text, so a child element within one counts as an error.
    QTest::newRow("element inside text") << document("<Comments>a<b/>c</Comments>");
    // The end tag names a different element from the one that is open, so the error has to come
    // from the pairing of tags and not from the end of the data.
    QTest::newRow("mismatched tags")
        << QByteArray("<IECFraFile><MeasurementSettings></MeasurementResult></IECFraFile>");
    // The entity a has 10 characters and each further one repeats the previous ten times, so g
    // would grow to 10 million characters from a few hundred bytes.
    QTest::newRow("entity expansion")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
                      "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
                      "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g "
                      "\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
                      "<IECFraFile><Comments>&g;</Comments></IECFraFile>");
}

// Malformed input of any kind stops at a parse error instead of crashing or stalling the loops.
void TestMeasurementFile::hostileInputEndsWithError()
{
    QFETCH(QByteArray, bytes);
    const ReadBack back = readBytes(bytes);
    // Opening concerns the device and not the content, so it succeeds even for the row without
    // bytes; the failure has to appear as a parse error.
    QVERIFY(back.result.opened);
    QVERIFY(back.result.parseError);
    // Matters for the entity row, where a full expansion would give 10 million characters. A parse
    // error alone would not show that the growth had been stopped early.
    QVERIFY(back.block.text(F::MeasureComments).size() < 1000000);
}

// The number text of the files follows QString::number(value, 'g', 6), on which every file written
// so far relies: the edges of the notation switch and of rounding, signs, and random bit patterns.
void TestMeasurementFile::numberTextAsQtWritesIt()
{
    // With six digits, 'g' uses the exponent form below 0.0001 and from 1000000 up, judged after
    // rounding. So 999999.5 becomes 1e+06 while 999999.4 stays 999999, and 1e-4 gives 0.0001 but
    // 1e-5 gives 1e-05.
    QList<double> values = {0.0,
                            -0.0,
                            1e6,
                            999999.5,
                            999999.4,
                            123456,
                            1234567,
                            1e-4,
                            9.999995e-5,
                            1e-5,
                            0.1234565,
                            -179.99999,
                            2e6,
                            5e-324,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = random();
        double value;
        // Random bits taken as a double reach the whole exponent range, including subnormals,
        // infinities and NaN. memcpy is the defined way to reinterpret them.
        std::memcpy(&value, &bits, sizeof value);
        values.append(value);
        // The upper 53 bits over 2^53 give a fraction from 0 to below 1, scaled by 2^-60 to 2^59.
        // This puts many samples near ordinary magnitudes, which raw bit patterns seldom hit.
        values.append(std::ldexp(double(bits >> 11) / double(1ULL << 53), int(bits % 120) - 60));
    }
    for (double value : std::as_const(values))
        QCOMPARE(MeasurementFile::formatNumber(value), QString::number(value, 'g', 6));
    // The three numbers keep their order and six-digit form, and a negative zero is shown without
    // its sign.
    QCOMPARE(MeasurementFile::pointLine({20.5, -0.0, 1234567}),
             QStringLiteral("20.5 - 0 - 1.23457e+06"));
}

void TestMeasurementFile::writerEscapesAsQtDoes_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << QString();
    // The text already contains an escaped ampersand, which has to be escaped once more, since the
    // writer gets plain text and not markup.
    QTest::newRow("markup") << u"<a href=\"x\">&amp; 'b' ]]>"_qs;
    // Line feeds, tabs and carriage returns matter in attributes, because an XML parser turns them
    // into spaces unless they are written as character references.
    QTest::newRow("white space") << u"\tone\ntwo\r\nthree \r"_qs;
    QTest::newRow("Cyrillic and signs") << u"ТДЦ ±2×2,5 % °C №5 — «ВН»"_qs;
    // These characters take two UTF-16 units in a QString but one four-byte sequence in UTF-8, so
    // a writer that encoded the units singly would produce invalid bytes.
    QTest::newRow("beyond the BMP") << u"\U0001F50C \U00010348 end"_qs;
    // U+07FF is the last code with two bytes and U+0800 the first with three; U+D7FF and U+E000
    // lie on either side of the surrogates.
    QTest::newRow("edges of three bytes") << u"\u0080\u07FF\u0800\uD7FF\uE000\uFFFD"_qs;
}

// The same calls on our writer and on QXmlStreamWriter with automatic formatting give the same
// bytes: text and attribute escaping, nesting, empty elements, the line feed at the end.
void TestMeasurementFile::writerEscapesAsQtDoes()
{
    QFETCH(QString, value);
    QBuffer ours;
    ours.open(QIODevice::WriteOnly);
    // This sequence and the one on the Qt writer below have to be kept call for call alike; a call
    // added to one side alone makes the comparison fail.
    XmlFileWriter writer(&ours);
    writer.writeStartDocument();
    writer.writeComment("Here can be your advertising");
    writer.writeStartElement("Root");
    writer.writeAttribute("value", value);
    writer.writeTextElement("Text", value);
    writer.writeStartElement("Group");
    writer.writeEmptyElement("Point");
    // Attributes may follow writeEmptyElement directly, as the tag stays open until the next item
    // is written. The comment after them is what closes it.
    writer.writeNumberAttribute("phase", -88.125);
    writer.writeIntegerAttribute("count", 65535);
    writer.writeComment("комментарий");
    writer.writeEndElement();
    writer.writeStartElement("Nothing");
    writer.writeEndElement();
    writer.writeStartElement("Open");
    writer.writeEmptyElement("Last");
    // Open and Root have not been ended at this point; ending the document has to close both, in
    // that order.
    writer.writeEndDocument();
    QVERIFY(!writer.hasError());

    QBuffer qt;
    qt.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&qt);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument();
    w.writeComment(u"Here can be your advertising"_qs);
    w.writeStartElement(u"Root"_qs);
    w.writeAttribute(u"value"_qs, value);
    // The three calls together correspond to the single writeTextElement above. With an empty
    // value, writing the characters still closes the start tag, so a start and an end tag result.
    w.writeStartElement(u"Text"_qs);
    w.writeCharacters(value);
    w.writeEndElement();
    w.writeStartElement(u"Group"_qs);
    w.writeEmptyElement(u"Point"_qs);
    // The Qt writer takes attribute values as strings, so the two numbers are spelled out here in
    // the form that our writer has to produce.
    w.writeAttribute(u"phase"_qs, u"-88.125"_qs);
    w.writeAttribute(u"count"_qs, u"65535"_qs);
    w.writeComment(u"комментарий"_qs);
    w.writeEndElement();
    w.writeStartElement(u"Nothing"_qs);
    w.writeEndElement();
    w.writeStartElement(u"Open"_qs);
    w.writeEmptyElement(u"Last"_qs);
    w.writeEndDocument();

    QCOMPARE(ours.data(), qt.data());
}

// Numbers are read as QStringView::toDouble reads them, 0 where it fails: the forms the files
// hold, what other programs may write, text that is not a number, the edges of the range, and
// random values in the files' form and at full precision.
void TestMeasurementFile::numbersReadAsQtReadsThem()
{
    // No expected values stand beside the texts, because Qt is asked for them below. A new form
    // can therefore be added as text alone, whether it is a number or not.
    QStringList texts = {u"0"_qs,
                         u"-0"_qs,
                         u"0.0"_qs,
                         u"1"_qs,
                         u"20"_qs,
                         u"-179.99"_qs,
                         u"2e+06"_qs,
                         u"1.23457e+06"_qs,
                         u"9.99999e-05"_qs,
                         u"1E5"_qs,
                         u"1e05"_qs,
                         u"007"_qs,
                         u".5"_qs,
                         u"5."_qs,
                         u"-.5"_qs,
                         u"1.e5"_qs,
                         u" 12.5 "_qs,
                         u"\t-3\n"_qs,
                         u"+1.5"_qs,
                         u"+-1"_qs,
                         u"--1"_qs,
                         u"-"_qs,
                         u"."_qs,
                         u"e5"_qs,
                         u"1e"_qs,
                         u"1e+"_qs,
                         u"1-2"_qs,
                         u"1.5.2"_qs,
                         u"1,5"_qs,
                         u"0x10"_qs,
                         u"1.5abc"_qs,
                         u"abc"_qs,
                         u""_qs,
                         u" "_qs,
                         u"nan"_qs,
                         u"-nan"_qs,
                         u"NaN"_qs,
                         u"inf"_qs,
                         u"-inf"_qs,
                         u"infinity"_qs,
                         u"1e308"_qs,
                         u"1.7976931348623157e308"_qs,
                         u"1e309"_qs,
                         u"-1e400"_qs,
                         u"2.2250738585072014e-308"_qs,
                         u"2.2250738585072011e-308"_qs,
                         u"4.9e-324"_qs,
                         u"1e-400"_qs,
                         u"\u0661"_qs,
                         u"1\u00a0"_qs,
                         QString(45, u'1')};
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Seventeen digits are enough to restore a double exactly, while the second text has the
        // six digits used in the files.
        texts << QString::number(value, 'g', 17) << MeasurementFile::formatNumber(value);
    }
    // Mantissas of up to 17 digits and powers of ten on both sides of 1e22, in both notations.
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = random();
        const QString sign = bits & 1 ? QStringLiteral("-") : QString();
        // The remainder has up to 17 digits, and the shift by 0 to 49 bits shortens it, so
        // mantissas of many lengths occur.
        const QString digits = QString::number(bits % 100000000000000000ULL >> int(bits % 50));
        // The top six bits give exponents from -32 to 31. The plain form puts the point after up
        // to six digits: 12345 split at 2 gives 12.345, split at 0 it gives .12345.
        texts << sign + digits + u'e' + QString::number(int(bits >> 58) - 32)
              << sign + digits.left(int(bits % 7)) + u'.' + digits.mid(int(bits % 7));
    }
    for (const QString &text : std::as_const(texts)) {
        bool ok = false;
        double expected = QStringView(text).toDouble(&ok);
        // For an overflow such as 1e309, Qt returns an infinity and clears ok. The rule here is 0
        // for whatever fails, so the infinity is replaced.
        if (!ok)
            expected = 0.0;
        const double read = MeasurementFile::parseNumber(text);
        // Comparing bytes tells -0 from 0 and allows no rounding difference. NaN needs its own
        // branch, because its bit patterns may differ.
        QVERIFY2(std::memcmp(&read, &expected, sizeof read) == 0 ||
                     (std::isnan(read) && std::isnan(expected)),
                 qPrintable(QStringLiteral("%1: %2, Qt %3")
                                .arg(text)
                                .arg(read, 0, 'g', 17)
                                .arg(expected, 0, 'g', 17)));
    }
}

// A text taken for what formatNumber writes is exactly that: read and written again it comes back
// the same, so a debug line may show it as it stands. Every number the writer writes is taken
// (within the normal doubles), and random texts that are taken come back unchanged.
void TestMeasurementFile::formattedNumberTextStandsForItsValue()
{
    const auto taken = [](const QByteArray &text) {
        return MeasurementFile::isFormattedNumber(text.constData(), text.size());
    };
    // Texts on the near side of each limit: 100000 and 0.0001 are the last powers of ten in plain
    // notation, and exponents have at least two digits.
    for (const char *text : {"0", "20", "-179.99", "2e+06", "1.23457e+06", "9.99999e-05", "0.5",
                             "100000", "0.0001", "-0.000123457", "1e+100", "-3.5e-300"})
        QVERIFY2(taken(text), text);
    // Mostly proper numbers in a form the writer does not use: 1e6 is written 1e+06, 1e+05 is
    // written 100000, and 1.234567 has one digit too many. 1e-320 lies below the normal doubles
    // and 1e+400 above them.
    for (const char *text :
         {"",     "-",      "-0",     "1.0",     "1.",      ".5",    "01",       "+1",     "1e6",
          "1e+6", "1E+06",  "1e+006", "1000000", "0.00001", "1e+05", "1.234567", "1.e+06", "nan",
          "inf",  "1e-320", "1e+400", "12e+06",  "0e+00",   " 1",    "1 "})
        QVERIFY2(!taken(text), text);

    std::mt19937_64 random(5);
    for (int i = 0; i < 50000; ++i) {
        const quint64 bits = random();
        // Scaling by 2^-200 to 2^199 keeps nonzero values well within the normal doubles, to which
        // the promise is limited.
        const double value =
            std::ldexp(double(bits >> 11) / double(1ULL << 53), int(bits % 400) - 200) *
            (bits & 1 ? -1 : 1);
        const QByteArray text = MeasurementFile::formatNumber(value).toLatin1();
        // The comparison holds for both signs of zero, so neither has to be taken; "-0" is refused
        // in the list above.
        QVERIFY2(value == 0.0 || taken(text), text.constData());
    }
    const char alphabet[] = "0123456789.-+e";
    int takenCount = 0;
    for (int i = 0; i < 300000; ++i) {
        QByteArray text;
        const int length = 1 + int(random() % 12);
        // The size of the array includes its terminating zero, hence the 1 subtracted.
        for (int j = 0; j < length; ++j)
            text += alphabet[random() % (sizeof alphabet - 1)];
        if (!taken(text))
            continue;
        ++takenCount;
        // The opposite direction to the loop above: what is taken, however it was made up, has to
        // come back character for character.
        QCOMPARE(
            MeasurementFile::formatNumber(MeasurementFile::parseNumber(QString::fromLatin1(text)))
                .toLatin1(),
            text);
    }
    // Without a minimum, a check that refused nearly everything would pass, since refused texts
    // are skipped.
    QVERIFY(takenCount > 1000);
}

// Read in one look, a text of number characters gives the number parseNumber reads and the
// verdict isFormattedNumber gives: for the writer's forms, the edges of both, and random texts.
void TestMeasurementFile::numberAndFormReadInOneLook()
{
    // The runs of nines lie around limits of integer arithmetic: 15 digits fit exactly in a
    // double, 16 nines exceed 2^53, and 19 nines exceed a signed but not an unsigned 64-bit
    // integer.
    QList<QByteArray> texts = {"0",
                               "-0",
                               "20",
                               "-179.99",
                               "2e+06",
                               "1.23457e+06",
                               "0.0001",
                               "0.00001",
                               "100000",
                               "1000000",
                               "1e+100",
                               "-3.5e-300",
                               "1e-320",
                               "1e+400",
                               "1.0",
                               "1.",
                               ".5",
                               "01",
                               "1e6",
                               "1E+06",
                               "1e+006",
                               "1e+0006",
                               "1e+00006",
                               "-",
                               ".",
                               "e5",
                               "1e",
                               "1e+",
                               "+1",
                               "--1",
                               "1-2",
                               "1.5.2",
                               "1.e+06",
                               "0e+00",
                               "9.99999e-05",
                               QByteArray(15, '9'),
                               QByteArray(16, '9'),
                               QByteArray(19, '9'),
                               "0." + QByteArray(20, '0') + "1",
                               "123456789012345678e-3"};
    std::mt19937_64 random(17);
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = random();
        const double value =
            std::ldexp(double(bits >> 11) / double(1ULL << 53), int(bits % 600) - 300) *
            (bits & 1 ? -1 : 1);
        // The same value in two forms: six digits, which the writer would produce, and 17 digits,
        // which as a rule it would not.
        texts << MeasurementFile::formatNumber(value).toLatin1()
              << QByteArray::number(value, 'g', 17);
    }
    const char alphabet[] = "0123456789.-+eE";
    for (int i = 0; i < 200000; ++i) {
        QByteArray text;
        const int length = 1 + int(random() % 14);
        for (int j = 0; j < length; ++j)
            text += alphabet[random() % (sizeof alphabet - 1)];
        texts << text;
    }
    for (const QByteArray &text : std::as_const(texts)) {
        // The flag starts as the opposite of the right verdict, so a readNumber that forgot to set
        // it would be caught.
        bool formatted = !MeasurementFile::isFormattedNumber(text.constData(), text.size());
        const double read = MeasurementFile::readNumber(text.constData(), text.size(), &formatted);
        const double expected = MeasurementFile::parseNumber(QString::fromLatin1(text));
        // Unlike the comparison with Qt above, this needs no branch for NaN, as texts made of
        // number characters cannot spell it.
        QVERIFY2(std::memcmp(&read, &expected, sizeof read) == 0, text.constData());
        QVERIFY2(formatted == MeasurementFile::isFormattedNumber(text.constData(), text.size()),
                 text.constData());
    }
}

ORVIX_TEST_MAIN(TestMeasurementFile)
#include "tst_measurementfile.moc"
