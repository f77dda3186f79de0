/*
 * Holds FastXmlReader to the behaviour of StreamXmlReader. The tests go from single tokens,
 * through the documents the fast reader must decline, up to whole object and measurement files
 * read by ObjectFile and MeasurementFile. In each comparison the same bytes are read twice, once
 * by each way of reading, and the results are set side by side, including errors, progress and
 * logged lines. Many rows are the object fixture with one spot changed, so the fast reader gives
 * up at a chosen place. Lines logged during a read are collected in a list shared by the last two
 * comparisons.
 */
#include "testenv.h"
#include "transformer/fastxmlreader.h"
#include "transformer/measurementfile.h"
#include "transformer/objectfile.h"
#include "transformer/streamxmlreader.h"

#include <QApplication>
#include <QBuffer>
#include <QtTest>

namespace {

// Every token as text: its type, name, attributes and text.
template <class Xml> QStringList tokensOf(Xml &xml)
{
    // Serves both readers because they offer the same calls. One line is made for each token, so a
    // text delivered in two pieces by one reader and in one by the other shows as a different
    // number of lines.
    QStringList tokens;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType type = xml.readNext();
        QString line = QString::number(int(type)) + u' ';
        line.append(xml.name()).append(u'|').append(xml.text());
        for (const QXmlStreamAttribute &attribute : xml.attributes())
            line.append(u' ')
                .append(attribute.qualifiedName())
                .append(u'=')
                .append(attribute.value());
        tokens << line;
    }
    // An error also ends the loop above. It is noted without its message, so here the readers need
    // to agree only that there was one.
    if (xml.hasError())
        tokens << QStringLiteral("error");
    return tokens;
}

// The empty set used when a test names no text elements. It stands outside the function because
// the default argument below is a reference to it.
FastXmlReader::Names noTextElements;

// Takes the bytes by value because QBuffer wants an array it could change, which also lets the
// callers pass temporaries.
bool accepted(QByteArray bytes, const FastXmlReader::Names &names = noTextElements)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool taken = FastXmlReader::accepts(&buffer, names);
    // accepts() has to put the device back to its start, since whichever reader is chosen then
    // reads the document from there. A wrong position is only logged and does not fail the test.
    if (buffer.pos() != 0)
        qWarning("accepts() left the device at %lld", buffer.pos());
    return taken;
}

// Makes about 585,000 bytes, so tags, long texts and references fall across the borders of any
// moderate read buffer.
QByteArray largeDocument()
{
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n";
    for (int i = 0; i < 6000; ++i)
        bytes += "    <Point phase=\"-1.5\" amplitude=\"" + QByteArray::number(i) +
                 "\" frequency=\"2e+06\"/>\n";
    // A reference and a two-byte letter stand between two very long runs of text, so the pieces
    // have to be joined correctly. The second run is nothing but blanks and must be kept.
    bytes += "    <Comments>" + QByteArray(150000, 'x') + " &amp; Ж " + QByteArray(70000, ' ') +
             "</Comments>\n</r>\n";
    return bytes;
}

} // namespace

class TestFastXmlReader : public QObject
{
    Q_OBJECT

private slots:
    void sameTokensAsStreamReader_data();
    void sameTokensAsStreamReader();
    void leavesOtherDocumentsToStreamReader_data();
    void leavesOtherDocumentsToStreamReader();
    void textElementWithChildIsLeftToStreamReader();
    void quietReadEndsAsFullRead_data();
    void quietReadEndsAsFullRead();
    void leftReadingEndsAsStreamReaderAlone_data();
    void leftReadingEndsAsStreamReaderAlone();
    void pointFormsReadAsStreamReaderReadsThem_data();
    void pointFormsReadAsStreamReaderReadsThem();
};

// Each document here has to be accepted by the fast reader, otherwise the test fails before any
// token is compared.
void TestFastXmlReader::sameTokensAsStreamReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("object fixture")
        << TestEnv::fileBytes(TestEnv::fixture(QStringLiteral("object.orx")));
    QTest::newRow("measurement fixture")
        << TestEnv::fileBytes(TestEnv::fixture(QStringLiteral("measurement.orxd")));
    // The text must come out as x&yAzB<>"' with the named, decimal and hexadecimal references all
    // resolved.
    QTest::newRow("references") << QByteArray("<a>x&amp;y&#65;z&#x42;&lt;&gt;&quot;&apos;</a>");
    // Line feed, tab and carriage return written as references stay what they are in an attribute
    // value. Typed directly they would be changed by XML's rules, and the next table expects such
    // values to be declined.
    QTest::newRow("prolog, epilog, empty forms") << QByteArray(
        "<?xml version=\"1.0\"?>\n<!--c-->\n<r b='1' c=\"&lt;&#10;&#9;&#13;\">\n"
        "  <p x=\"1\"/>\n<q></q><s/><t a = \"2\"  b='\"'  />\n</r>\n<!-- after -->\n");
    QTest::newRow("no declaration") << QByteArray("<r/>");
    // Quotes, > and ]] are allowed in text as long as ]] is not followed by >. The comment splits
    // the text of d into two tokens.
    QTest::newRow("text around comments")
        << QByteArray("<r><d>x<!--c-->y</d> a > b \"c\" 'd' ] ]] </r>");
    // Characters of one to four bytes. The bytes EF BB BF stand inside the text here and are an
    // ordinary character; at the start of a document they are a byte order mark, which the fast
    // reader leaves to the other one.
    QTest::newRow("UTF-8 of every length")
        << QByteArray("<r a=\"Ж€\xF0\x9F\x94\x8C\">\tÑ\n\xEF\xBB\xBF\xE2\x80\xA8</r>");
    QTest::newRow("chunk boundaries") << largeDocument();
    // The point tag our files hold, which is read in one go, and forms near it, which are not.
    QTest::newRow("point forms") << QByteArray(
        "<r>\n<Point phase=\"-88.125\" amplitude=\"-40.5\" frequency=\"1.23457e+06\"/>"
        "<Point amplitude=\"1\" phase=\"2\" frequency=\"3\"/>"
        "<Point phase=\"&#45;1\" amplitude=\"2\" frequency=\"3\"/>"
        "<Point phase=\" 1\" amplitude=\"2 \" frequency=\"3\"/>"
        "<Point phase=\"1\" amplitude=\"2\"/>"
        "<Point phase=\"1\" amplitude=\"2\" frequency=\"3\"></Point>"
        "<Point phase=\"1\" amplitude=\"2\" frequency=\"3\">x<y/></Point>"
        "<Point phase='1' amplitude='2' frequency='3'/>"
        "<Point phase=\"1\"  amplitude=\"2\" frequency=\"3\" />"
        "<Point phase=\"1\" amplitude=\"2\" frequency=\"3\" unit=\"Hz\"/>"
        "<Point phase=\"\" amplitude=\"\" frequency=\"\"/>"
        "<Point phase=\"nan\" amplitude=\"inf\" frequency=\"1\"/>"
        "<Point phase=\"1\" amplitude=\"2\" frequency=\"" +
        QByteArray(40, '7') +
        "\"/>"
        "<Points phase=\"1\" amplitude=\"2\" frequency=\"3\"/>"
        "<Point phase=\"1\" amplitude=\"2\" frequency=\"3\"/></r>");
}

// For a document it takes, the reader gives the tokens StreamXmlReader gives, one for one, so
// both readers' callers see the same file.
void TestFastXmlReader::sameTokensAsStreamReader()
{
    QFETCH(QByteArray, bytes);
    // Checked first, because equal tokens are promised only for documents the fast reader takes.
    QVERIFY(accepted(bytes));
    QBuffer fastInput(&bytes);
    fastInput.open(QIODevice::ReadOnly);
    FastXmlReader fast(&fastInput);
    // A second buffer over the same bytes, so each reader has a position of its own.
    QBuffer streamInput(&bytes);
    streamInput.open(QIODevice::ReadOnly);
    StreamXmlReader stream(&streamInput);
    const QStringList fastTokens = tokensOf(fast);
    const QStringList streamTokens = tokensOf(stream);
    // With equal lengths the loop can index both lists and stop at the first token that differs.
    QCOMPARE(fastTokens.size(), streamTokens.size());
    for (int i = 0; i < fastTokens.size(); ++i)
        QCOMPARE(fastTokens[i], streamTokens[i]);
}

// Holds both damaged documents and sound ones, such as those with CDATA, a DTD or another
// encoding. For the test they are alike: the fast reader must say no before anybody relies on it.
void TestFastXmlReader::leavesOtherDocumentsToStreamReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << QByteArray(" \n");
    QTest::newRow("truncated") << QByteArray("<r><p x=\"1\"/>");
    QTest::newRow("cut in a tag") << QByteArray("<r><p x=\"1");
    QTest::newRow("mismatched") << QByteArray("<r><a></b></r>");
    QTest::newRow("two roots") << QByteArray("<r/><r/>");
    QTest::newRow("text after the root") << QByteArray("<r/>x");
    QTest::newRow("text before the root") << QByteArray("x<r/>");
    QTest::newRow("DTD") << QByteArray("<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>");
    QTest::newRow("undeclared entity") << QByteArray("<r>&e;</r>");
    QTest::newRow("CDATA") << QByteArray("<r><![CDATA[x]]></r>");
    QTest::newRow("processing instruction") << QByteArray("<r><?p x?></r>");
    QTest::newRow("other encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r/>");
    // An XML declaration may stand only at the very beginning, so the single blank before it makes
    // the document malformed.
    QTest::newRow("declaration late") << QByteArray(" <?xml version=\"1.0\"?><r/>");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF<r/>");
    // XML turns a carriage return with a line feed into a line feed alone, so the text is no
    // longer the bytes of the file.
    QTest::newRow("carriage return") << QByteArray("<r>a\r\nb</r>");
    // XML replaces a tab or line feed typed in an attribute value by a blank, so here too the
    // value differs from the bytes.
    QTest::newRow("tab in a value") << QByteArray("<r a=\"x\ty\"/>");
    QTest::newRow("line feed in a value") << QByteArray("<r a=\"x\ny\"/>");
    QTest::newRow("less-than in a value") << QByteArray("<r a=\"<\"/>");
    QTest::newRow("duplicate attribute") << QByteArray("<r a=\"1\" a=\"2\"/>");
    // The first three attributes look just like the usual point tag. Reading that tag in one go
    // must not end the check before the second frequency is seen.
    QTest::newRow("duplicate in a point") << QByteArray(
        "<r><Point phase=\"1\" amplitude=\"2\" frequency=\"3\" frequency=\"4\"/></r>");
    // The shortcut for point tags must also respect that the root element is already closed.
    QTest::newRow("point as a second root")
        << QByteArray("<r/><Point phase=\"1\" amplitude=\"2\" frequency=\"3\"/>");
    QTest::newRow("attributes without a blank") << QByteArray("<r a=\"1\"b=\"2\"/>");
    QTest::newRow("namespace prefix") << QByteArray("<x:r/>");
    QTest::newRow("namespace declaration") << QByteArray("<r xmlns=\"u\"/>");
    QTest::newRow("non-ASCII name") << QByteArray("<Ж/>");
    QTest::newRow("]]> in text") << QByteArray("<r>]]></r>");
    QTest::newRow("-- in a comment") << QByteArray("<r><!-- a--b --></r>");
    QTest::newRow("control character") << QByteArray("<r>\x01</r>");
    // Written correctly, but character 1 is not allowed in XML 1.0 even as a reference.
    QTest::newRow("bad character reference") << QByteArray("<r>&#1;</r>");
    QTest::newRow("unterminated reference") << QByteArray("<r>&amp</r>");
    // C3 announces a two-byte character and 28 does not continue it.
    QTest::newRow("invalid UTF-8") << QByteArray("<r>\xC3\x28</r>");
    // These three bytes would encode U+D800, half of a surrogate pair, which UTF-8 does not
    // permit.
    QTest::newRow("encoded surrogate") << QByteArray("<r>\xED\xA0\x80</r>");
    QTest::newRow("U+FFFE") << QByteArray("<r>\xEF\xBF\xBE</r>");
    // One hundred elements nested in each other and properly closed. The document is sound, so the
    // refusal means that the fast reader stops at a smaller depth.
    QTest::newRow("deep") << QByteArray(100, '<').replace("<", "<a>") +
                                 QByteArray("</a>").repeated(100);
}

// Whatever the reader does not take is read by StreamXmlReader: damaged documents, so that the
// user learns what and where, and forms that reader treats in ways of its own.
void TestFastXmlReader::leavesOtherDocumentsToStreamReader()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!accepted(bytes));
}

void TestFastXmlReader::textElementWithChildIsLeftToStreamReader()
{
    // Names the elements that the caller reads as plain text. For these a child element is an
    // error, so the fast reader has to decline the document; Other is not named and may have
    // children.
    FastXmlReader::Names names;
    names.add("Date");
    QVERIFY(accepted("<r><Date>1.1.2020</Date><Other><x/></Other></r>", names));
    QVERIFY(!accepted("<r><Date>1<x/></Date></r>", names));
    // What the object and measurement readers read as text is refused there too.
    QByteArray bytes = TestEnv::fileBytes(TestEnv::fixture(QStringLiteral("object.orx")));
    // Depends on this exact time being in the fixture. If it is changed there, nothing is replaced
    // and the check for a parse error fails.
    bytes.replace("<Time>09:05</Time>", "<Time>09<b/>05</Time>");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ObjectRecord record;
    QList<MeasurementBlock> blocks;
    const FileReadResult result = ObjectFile::read(&buffer, record, blocks, {}, false);
    QVERIFY(result.parseError);
    // This is the message of QXmlStreamReader for an element inside a text. It shows that the user
    // gets the usual explanation, with a line number from the real file.
    QCOMPARE(result.reason, QStringLiteral("Expected character data."));
    QVERIFY(result.line > 1);
}

void TestFastXmlReader::quietReadEndsAsFullRead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray golden = TestEnv::fileBytes(TestEnv::fixture(QStringLiteral("object.orx")));
    QTest::newRow("whole") << golden;
    // Finds the first point tag after byte 4000 and cuts 20 bytes into it, so the file ends inside
    // a tag after much has been read.
    QTest::newRow("cut in the points") << golden.left(golden.indexOf("<Point", 4000) + 20);
    // The blank in the search text keeps longer element names that begin with Transformer from
    // matching. The cut falls between two elements and leaves the root open.
    QTest::newRow("cut after the first measurement")
        << golden.left(golden.lastIndexOf("<Transformer "));
    QTest::newRow("element in a text")
        << QByteArray(golden).replace("<Time>10:40</Time>", "<Time>10<b/>40</Time>");
    // Changes just the end tag, so it no longer matches its start tag.
    QTest::newRow("mismatched tag")
        << QByteArray(golden).replace("</MeasurementSettings>", "</MeasurementSetings>");
    QTest::newRow("entity declared") << QByteArray(golden).replace(
        "<OrvixFile", "<!DOCTYPE OrvixFile [<!ENTITY e \"x\">]>\n<OrvixFile");
}

// Read quietly, as the archive reads a folder, an object file is read in one pass and only a
// file the fast reader leaves is read again by StreamXmlReader: the record, the measurements and
// the outcome are those of a read that reports its progress.
void TestFastXmlReader::quietReadEndsAsFullRead()
{
    QFETCH(QByteArray, bytes);
    // Both calls are the same but for the progress function: none at all, or one that does
    // nothing. Whether there is one decides between the quiet read and the full read.
    const auto readWith = [&bytes](bool quiet, ObjectRecord &record,
                                   QList<MeasurementBlock> &blocks) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // A name set beforehand shows what a failed read does to the record. Kept or cleared, both
        // ways must do the same.
        record.objectName = QStringLiteral("before");
        return quiet ? ObjectFile::read(&buffer, record, blocks, {}, false, false)
                     : ObjectFile::read(
                           &buffer, record, blocks, [](int) {}, false, false);
    };
    ObjectRecord quietRecord, fullRecord;
    QList<MeasurementBlock> quietBlocks, fullBlocks;
    const FileReadResult quiet = readWith(true, quietRecord, quietBlocks);
    const FileReadResult full = readWith(false, fullRecord, fullBlocks);
    // Every row but "whole" has to end in a parse error, the one with the declared entity
    // included. This also guards against a replacement in the table that found nothing to replace.
    QCOMPARE(full.parseError, QByteArray(QTest::currentDataTag()) != "whole");
    QCOMPARE(quiet.parseError, full.parseError);
    QCOMPARE(quiet.reason, full.reason);
    QCOMPARE(quiet.line, full.line);
    QCOMPARE(quiet.column, full.column);
    QVERIFY(quietRecord == fullRecord);
    QCOMPARE(quietBlocks.size(), fullBlocks.size());
    for (int i = 0; i < quietBlocks.size(); ++i) {
        QCOMPARE(quietBlocks[i].fields, fullBlocks[i].fields);
        QCOMPARE(quietBlocks[i].points.size(), fullBlocks[i].points.size());
        for (int p = 0; p < quietBlocks[i].points.size(); ++p) {
            // QCOMPARE tolerates a tiny relative difference between doubles. The comparison to the
            // bit is made in leftReadingEndsAsStreamReaderAlone().
            QCOMPARE(quietBlocks[i].points[p].frequency, fullBlocks[i].points[p].frequency);
            QCOMPARE(quietBlocks[i].points[p].amplitude, fullBlocks[i].points[p].amplitude);
            QCOMPARE(quietBlocks[i].points[p].phase, fullBlocks[i].points[p].phase);
        }
        QCOMPARE(quietBlocks[i].ranges.size(), fullBlocks[i].ranges.size());
    }
}

namespace {

// Global because a Qt message handler is a plain function and has no other place for its results.
// Each read clears the list before it starts.
QStringList loggedLines;

// The type of a message is dropped, so a line logged at another level counts as the same.
void collectLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    loggedLines << message;
}

} // namespace

void TestFastXmlReader::leftReadingEndsAsStreamReaderAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray golden = TestEnv::fileBytes(TestEnv::fixture(QStringLiteral("object.orx")));
    // The place in the points where some rows cut the file or insert something, far enough in that
    // the fast reader has already delivered part of it.
    const qsizetype points = golden.indexOf("<Point", 4000);
    QTest::newRow("whole") << golden;
    QTest::newRow("cut in the points") << golden.left(points + 20);
    QTest::newRow("cut after the first measurement")
        << golden.left(golden.lastIndexOf("<Transformer "));
    QTest::newRow("element in a record text")
        << QByteArray(golden).replace("<ObjectLabel>", "<ObjectLabel><b/>");
    QTest::newRow("element in a measurement text")
        << QByteArray(golden).replace("<Time>10:40</Time>", "<Time>10<b/>40</Time>");
    QTest::newRow("mismatched tag")
        << QByteArray(golden).replace("</MeasurementSettings>", "</MeasurementSetings>");
    // The error comes after the root is closed, when the measurements have been handed over
    // already. They must not be handed over a second time when the other reader takes over.
    QTest::newRow("garbage after the root") << golden + "x";
    // Forms that StreamXmlReader reads whole, met after the fast reader has read much.
    QTest::newRow("processing instruction in the points")
        << QByteArray(golden).insert(points, "<?note x?>");
    QTest::newRow("CDATA in the second measurement")
        << QByteArray(golden).replace("<Time>10:40</Time>", "<Time><![CDATA[10:40]]></Time>");
    // Carriage returns occur from the first line end on, so this file is left early although
    // nothing in it is damaged.
    QTest::newRow("line ends of another system") << QByteArray(golden).replace("\n", "\r\n");
    QTest::newRow("processing instruction after the root") << golden + "<?note x?>\n";
    // Forms the fast reader leaves before the root starts.
    QTest::newRow("entity declared") << QByteArray(golden).replace(
        "<OrvixFile", "<!DOCTYPE OrvixFile [<!ENTITY e \"x\">]>\n<OrvixFile");
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + golden;
    QTest::newRow("declaration late") << " " + golden;
}

// Where the fast reader leaves a file, however far into it, the reading goes on as if
// StreamXmlReader alone had read it: the same lines logged in the same order, the same progress,
// the same measurements handed over once, the same record and outcome.
void TestFastXmlReader::leftReadingEndsAsStreamReaderAlone()
{
    QFETCH(QByteArray, bytes);
    struct Read
    {
        FileReadResult result;
        ObjectRecord record;
        QStringList events; // lines, progress and blocks as they came
        QList<MeasurementBlock> blocks;
    };
    // Reads the bytes once with the given choice of readers and returns all that could be
    // observed. Everything else is the same for both calls.
    const auto read = [&bytes](XmlReaders readers) {
        Read back;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        back.record.objectName = QStringLiteral("before");
        loggedLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectLine);
        back.result = ObjectFile::read(
            &buffer, back.record,
            [&back](MeasurementBlock &&block) {
                // Blocks, progress and log messages go into one list, so their order relative to
                // each other is compared too. The points are counted before the block is moved
                // away.
                loggedLines << QStringLiteral("block of %1").arg(block.points.size());
                back.blocks.append(std::move(block));
            },
            [](int n) { loggedLines << QStringLiteral("progress %1").arg(n); }, true, true,
            readers);
        // Put back straight after the read, so that later messages reach the test's own log and
        // are not collected here.
        qInstallMessageHandler(previous);
        back.events = loggedLines;
        return back;
    };
    const Read fast = read(XmlReaders::Fast);
    const Read stream = read(XmlReaders::StreamOnly);
    QCOMPARE(fast.result.parseError, stream.result.parseError);
    QCOMPARE(fast.result.reason, stream.result.reason);
    QCOMPARE(fast.result.line, stream.result.line);
    QCOMPARE(fast.result.column, stream.result.column);
    QVERIFY(fast.record == stream.record);
    // The sizes are compared first, then line by line, so that a failure shows the first event
    // that differs.
    QCOMPARE(fast.events.size(), stream.events.size());
    for (qsizetype i = 0; i < fast.events.size(); ++i)
        QCOMPARE(fast.events[i], stream.events[i]);
    QCOMPARE(fast.blocks.size(), stream.blocks.size());
    for (qsizetype i = 0; i < fast.blocks.size(); ++i) {
        QCOMPARE(fast.blocks[i].fields, stream.blocks[i].fields);
        QCOMPARE(fast.blocks[i].ranges.size(), stream.blocks[i].ranges.size());
        // With both ends given, std::equal also returns false when the numbers of points differ.
        QVERIFY(std::equal(fast.blocks[i].points.cbegin(), fast.blocks[i].points.cend(),
                           stream.blocks[i].points.cbegin(), stream.blocks[i].points.cend(),
                           [](const QAChDataSet &a, const QAChDataSet &b) {
                               // Comparing the memory tells -0.0 from 0.0 and accepts equal NaNs.
                               // It requires that QAChDataSet has no padding between or after its
                               // members.
                               return std::memcmp(&a, &b, sizeof a) == 0;
                           }));
    }
}

// Each row is placed between the tags of a MeasurementResult by the test, so it has to leave the
// document well-formed.
void TestFastXmlReader::pointFormsReadAsStreamReaderReadsThem_data()
{
    QTest::addColumn<QByteArray>("points");
    const QByteArray plain =
        "<Point phase=\"-88.125\" amplitude=\"-40.5\" frequency=\"1.23457e+06\"/>";
    QTest::newRow("as written") << plain + "\n" + plain;
    QTest::newRow("other order") << QByteArray(
        "<Point frequency=\"20\" phase=\"1.5\" amplitude=\"-2\"/>");
    // The references stand for a minus sign and a zero, so the values are -1.5 and 20. Copying the
    // raw bytes of the attribute would give something else.
    QTest::newRow("references") << QByteArray(
        "<Point phase=\"&#45;1.5\" amplitude=\"-2\" frequency=\"2&#48;\"/>");
    QTest::newRow("blanks in values")
        << QByteArray("<Point phase=\" 1.5\" amplitude=\"-2 \" frequency=\"20\"/>");
    QTest::newRow("no frequency") << QByteArray("<Point phase=\"1\" amplitude=\"2\"/>");
    QTest::newRow("no phase") << QByteArray("<Point amplitude=\"2\" frequency=\"20\"/>");
    QTest::newRow("empty frequency")
        << QByteArray("<Point phase=\"1\" amplitude=\"2\" frequency=\"\"/>");
    QTest::newRow("start and end tag")
        << QByteArray("<Point phase=\"1\" amplitude=\"2\" frequency=\"20\"></Point>");
    QTest::newRow("single quotes") << QByteArray("<Point phase='1' amplitude='2' frequency='20'/>");
    QTest::newRow("other attribute")
        << QByteArray("<Point phase=\"1\" amplitude=\"2\" frequency=\"20\" unit=\"Hz\"/>");
    // Numbers a writer would hardly produce: a leading plus, a capital E, leading zeros, nan,
    // infinity, 1e400 beyond the range of a double, and 35 nines in a row. Whatever value
    // StreamXmlReader's path gives for them, the fast path has to give too.
    QTest::newRow("forms other than the writer's")
        << QByteArray("<Point phase=\"+1.0\" amplitude=\"1E5\" frequency=\"007\"/>"
                      "<Point phase=\"nan\" amplitude=\"-inf\" frequency=\"1e400\"/>"
                      "<Point phase=\"0.1\" amplitude=\"-0\" frequency=\"" +
                      QByteArray(35, '9') + "\"/>");
    // Closes the result and opens it again, so that the tags around the row still match. The point
    // between the two is outside any result and has to be treated alike by both readers.
    QTest::newRow("outside the result")
        << QByteArray("</MeasurementResult><Point phase=\"1\" amplitude=\"2\" frequency=\"20\"/>"
                      "<MeasurementResult>" +
                      plain);
}

// The points, progress and debug lines of a measurement file are those StreamXmlReader gives,
// whatever the form of its point tags.
void TestFastXmlReader::pointFormsReadAsStreamReaderReadsThem()
{
    QFETCH(QByteArray, points);
    const QByteArray bytes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IECFraFile version=\"1.0\">\n"
        "<Transformer identifier=\"T\"/><MeasurementResult>\n" +
        points + "\n</MeasurementResult></IECFraFile>\n";
    struct Read
    {
        MeasurementBlock block;
        QList<int> progress;
        QStringList lines;
    };
    // Takes a copy of the file for QBuffer, like accepted(), and collects points, progress and log
    // lines of one read.
    const auto read = [](QByteArray file, XmlReaders readers) {
        Read back;
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        MeasurementIdentity identity;
        loggedLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectLine);
        const FileReadResult result = MeasurementFile::read(
            &buffer, identity, back.block, [&back](int n) { back.progress << n; }, true,
            std::nullopt, readers);
        qInstallMessageHandler(previous);
        back.lines = loggedLines;
        // Logged after the handler is put back and the lines are copied, so the message does not
        // become part of the comparison.
        if (!result.isComplete())
            qWarning("not read: %s", qPrintable(result.reason));
        return back;
    };
    // Without this the fast run could have left the file to StreamXmlReader, and the test would
    // compare that reader with itself.
    QVERIFY(accepted(bytes));
    const Read fast = read(bytes, XmlReaders::Fast);
    const Read stream = read(bytes, XmlReaders::StreamOnly);
    QCOMPARE(fast.block.points.size(), stream.block.points.size());
    for (qsizetype i = 0; i < fast.block.points.size(); ++i) {
        const QAChDataSet &a = fast.block.points[i];
        const QAChDataSet &b = stream.block.points[i];
        // Compared by bits, so the sign of a zero counts. Two NaNs may differ in their bits and
        // are taken as equal, which the row with "nan" needs.
        for (const auto value :
             {&QAChDataSet::frequency, &QAChDataSet::amplitude, &QAChDataSet::phase})
            QVERIFY2(std::memcmp(&(a.*value), &(b.*value), sizeof(double)) == 0 ||
                         (std::isnan(a.*value) && std::isnan(b.*value)),
                     qPrintable(QStringLiteral("point %1").arg(i)));
    }
    // The same values in the same order, so the progress shown to the user does not depend on
    // which reader was at work.
    QCOMPARE(fast.progress, stream.progress);
    QCOMPARE(fast.lines, stream.lines);
}

ORVIX_TEST_MAIN(TestFastXmlReader)
#include "tst_fastxmlreader.moc"
