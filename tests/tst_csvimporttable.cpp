/*
 * Feeds whole text exports to analyse(), which works out a mapping (encoding, separator, units,
 * header length, column groups), and passes the analysis to read(), whose sweeps and problems are
 * compared with values written by hand. The mapping may be changed between the two calls, and
 * read() has to follow the change. Two further tests need no table: identityFrom() gathers
 * terminals, tap position and date from a file name, header lines and a column label, and a
 * mapping is turned into JSON and back.
 */
#include "measurement/csvimporttable.h"
#include "testenv.h"

#include <QApplication>
#include <QtTest>

using namespace CsvImportTable;
using Points = QList<QAChDataSet>;
using Sweeps = QList<Points>;
Q_DECLARE_METATYPE(ProblemKind)

namespace {

// Braces around each sweep show in a failure message where one ends, so points put into the wrong
// sweep can be seen.
QByteArray describe(const Sweeps &sweeps)
{
    QByteArray text;
    for (const Points &points : sweeps) {
        text += '{';
        for (const QAChDataSet &p : points)
            text += QByteArray::number(p.frequency, 'g', 12) + ' ' +
                    QByteArray::number(p.amplitude, 'g', 12) + ' ' +
                    QByteArray::number(p.phase, 'g', 12) + "; ";
        text += "} ";
    }
    return text;
}

// The frequency limit is relative to the expected value, 2e-6 Hz at 2000 Hz, because frequencies
// span decades; dB and degrees have a fixed limit. The expected sweeps belong in b, and their
// frequencies must be above zero for the limit to make sense.
bool near(const Sweeps &a, const Sweeps &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype s = 0; s < a.size(); ++s) {
        if (a[s].size() != b[s].size())
            return false;
        for (qsizetype i = 0; i < a[s].size(); ++i) {
            const QAChDataSet &x = a[s][i], &y = b[s][i];
            if (std::abs(x.frequency - y.frequency) > 1e-9 * y.frequency ||
                std::abs(x.amplitude - y.amplitude) > 1e-9 || std::abs(x.phase - y.phase) > 1e-9)
                return false;
        }
    }
    return true;
}

// Puts the low byte first whatever the machine's own byte order, to agree with the FF FE mark: Ч,
// U+0427, becomes 27 04. The text ends at its zero character, which is not written.
QByteArray utf16(const char16_t *text)
{
    QByteArray bytes("\xFF\xFE");
    for (; *text; ++text) {
        bytes += char(*text & 0xFF);
        bytes += char(*text >> 8);
    }
    return bytes;
}

} // namespace

// Other instruments' text exports, each read with the mapping analyse() finds in it.
class TestCsvImportTable : public QObject
{
    Q_OBJECT

private slots:
    void readsOtherInstrumentsExports_data();
    void readsOtherInstrumentsExports();
    void reportsBadInputBeforeImport();
    void identityFromNameAndHeader_data();
    void identityFromNameAndHeader();
    void profileKeepsTheMapping();
};

void TestCsvImportTable::readsOtherInstrumentsExports_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Sweeps>("sweeps");
    // Counts all lines before the first row of data: notes, empty lines and the column names.
    QTest::addColumn<int>("headerLines");
    const Points two = {{20.0, -40.5, -80.25}, {2000.0, -60.0, 10.0}};

    QTest::newRow("Hz, dB, degrees; commas")
        << QByteArray("Frequency (Hz),Magnitude (dB),Phase (deg)\n20,-40.5,-80.25\n2000,-60,10\n")
        << Sweeps{two} << 1;
    QTest::newRow("kHz; semicolons and decimal comma")
        << QByteArray("f, kHz;A, dB;phi, deg\n0,02;-40,5;-80,25\n2;-60;10\n") << Sweeps{two} << 1;
    QTest::newRow("MHz, linear ratio, radians; tabs")
        << QByteArray("Freq [MHz]\tRatio\tPhase [rad]\n0.00002\t0.01\t-3.14159265358979\n"
                      "0.002\t0.001\t1.5707963267949\n")
        << Sweeps{{{20.0, -40.0, -180.0}, {2000.0, -60.0, 90.0}}} << 1;
    // 1 % is a ratio of 0.01 and so -40 dB; 0.1 % is -60 dB.
    QTest::newRow("linear in percent; blanks")
        << QByteArray("Hz   Response(%)   Phase(deg)\n20   1   -80.25\n2000   0.1   10\n")
        << Sweeps{{{20.0, -40.0, -80.25}, {2000.0, -60.0, 10.0}}} << 1;
    // "Частота, кГц;Амплитуда, дБ;Фаза, град" under two lines of notes, in Windows-1251.
    QTest::newRow("Windows-1251 with a header block")
        << QByteArray("\xCF\xF0\xE8\xE1\xEE\xF0: \xD4\xD0\xC0-2\r\n"
                      "\xC4\xE0\xF2\xE0: 14.06.2019\r\n"
                      "\xD7\xE0\xF1\xF2\xEE\xF2\xE0, \xEA\xC3\xF6;"
                      "\xC0\xEC\xEF\xEB\xE8\xF2\xF3\xE4\xE0, \xE4\xC1;"
                      "\xD4\xE0\xE7\xE0, \xE3\xF0\xE0\xE4\r\n0,02;-40,5;-80,25\r\n2;-60;10\r\n")
        << Sweeps{two} << 3;
    QTest::newRow("UTF-16 with a byte order mark")
        << utf16(u"Частота, Гц\tАмплитуда, дБ\tФаза, град\n20\t-40.5\t-80.25\n2000\t-60\t10\n")
        << Sweeps{two} << 1;
    // Both sweeps take their frequencies from the first column, so five columns make two sweeps of
    // three values.
    QTest::newRow("two sweeps side by side, one frequency column")
        << QByteArray("Hz;A-N dB;A-N deg;B-N dB;B-N deg\n20;-40,5;-80,25;-41;-81\n"
                      "2000;-60;10;-61;11\n")
        << Sweeps{two, {{20.0, -41.0, -81.0}, {2000.0, -61.0, 11.0}}} << 1;
    // With no names to go by, six columns split into two groups of three, each with its own
    // frequency: the second sweep runs from 30 to 3000 Hz.
    QTest::newRow("two sweeps in groups of three, no names")
        << QByteArray("20,-40.5,-80.25,30,-41,-81\n2000,-60,10,3000,-61,11\n")
        << Sweeps{two, {{30.0, -41.0, -81.0}, {3000.0, -61.0, 11.0}}} << 0;
    // The x keeps "1;2;x" from being a row of data. It counts as a header line, must not appear
    // among the problems, and must not hide the names above it, which carry the kHz.
    QTest::newRow("a stray line between the names and the table")
        << QByteArray(
               "Frequency, kHz;Magnitude, dB;Phase, deg\n1;2;x\n0,02;-40,5;-80,25\n2;-60;10\n")
        << Sweeps{two} << 2;
    // Three notes, the empty line and the names make 5.
    QTest::newRow("a header block of notes, an empty line, then the names")
        << QByteArray("Instrument: other\nSerial: 123\nTest: HV-EEOC-A\n\n"
                      "Frequency/Hz\tGain/dB\tPhase/deg\n20\t-40.5\t-80.25\n2000\t-60\t10\n")
        << Sweeps{two} << 5;
}

void TestCsvImportTable::readsOtherInstrumentsExports()
{
    QFETCH(QByteArray, file);
    QFETCH(Sweeps, sweeps);
    QFETCH(int, headerLines);
    const Analysis analysis = analyse(file);
    QCOMPARE(analysis.mapping.headerLines, headerLines);
    const ReadResult result = read(analysis);
    // value(0) stays valid on an empty list, which is the case when this check passes; indexing
    // with [0] would not.
    QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.value(0).text));
    // From here on the local name hides the function read(), so the call has to stand above this
    // line.
    Sweeps read;
    for (const ImportedSweep &sweep : result.sweeps)
        read.append(sweep.points);
    QVERIFY2(near(read, sweeps), describe(read));
}

// Every fault by line before anything is imported; values that are not numbers or not finite
// are left out, the others kept and shown.
void TestCsvImportTable::reportsBadInputBeforeImport()
{
    const QByteArray file = "Hz;dB;deg\n"
                            "20;-40;1\n"
                            "30;-41;x\n"
                            "40;NaN;1\n"
                            "1e308;-41;1\n"
                            "40;-42;1\n"
                            "40;-43;1\n"
                            "35;-44;1\n"
                            "3e6;-45;1\n";
    Analysis analysis = analyse(file);
    analysis.mapping.frequencyUnit = FrequencyUnit::kHz; // 1e308 kHz overflows
    const ReadResult kilohertz = read(analysis);
    const auto atLine5 = std::find_if(kilohertz.problems.cbegin(), kilohertz.problems.cend(),
                                      [](const Problem &p) { return p.line == 5; });
    QVERIFY(atLine5 != kilohertz.problems.cend());
    QCOMPARE(atLine5->kind, ProblemKind::NotFinite);

    const ReadResult result = read(analyse(file));
    QList<QPair<ProblemKind, int>> found;
    for (const Problem &p : result.problems)
        found.append({p.kind, p.line});
    const QList<QPair<ProblemKind, int>> expected = {
        {ProblemKind::UnreadableLine, 3}, {ProblemKind::NotFinite, 4},
        {ProblemKind::OutsideRange, 5},   {ProblemKind::NotRising, 6},
        {ProblemKind::Duplicated, 7},     {ProblemKind::NotRising, 8},
        {ProblemKind::OutsideRange, 9}};
    QCOMPARE(found, expected);
    QCOMPARE(result.problems[0].text, QStringLiteral("30;-41;x"));
    QCOMPARE(result.sweeps.size(), 1);
    QCOMPARE(result.sweeps[0].points.size(), 6);
    QVERIFY(!result.hasBlockingProblems());
    // Only one row holds numbers here, and the problems do block the import, unlike in the file
    // above with its six points.
    QVERIFY(read(analyse("Hz;dB\n20;-40\nx;y\n")).hasBlockingProblems());
}

// An empty string in the expected list means that nothing was found for that place.
void TestCsvImportTable::identityFromNameAndHeader_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("expected"); // input, output, linked, grounded, OLTC, date

    QTest::newRow("terminals in the file name")
        << "/data/T1_A-N_tap 9b_2019-06-14.csv" << QStringList() << QString()
        << QStringList{"A", "N", "", "", "9b", "2019-06-14"};
    // The name gives just the phase A; the neutral N as output follows from the kind of test.
    QTest::newRow("test type, winding and phase")
        << "HV-EEOC-A.txt" << QStringList() << QString() << QStringList{"A", "N", "", "", "", ""};
    QTest::newRow("short circuit on the LV side") << "EESC HV B.txt" << QStringList() << QString()
                                                  << QStringList{"B", "N", "a b c", "", "", ""};
    // The date is written day first, so 05.03.2021 is 5 March and not 3 May.
    QTest::newRow("IEC names and a Russian date in the header")
        << "sweep.csv" << QStringList{"Connection: 1U-1N", "Дата: 05.03.2021", "РПН 5"} << QString()
        << QStringList{"1U", "1N", "", "", "5", "2021-03-05"};
    // The file name says A-N and the column label B-N. The label wins, since one file can hold
    // several sweeps.
    QTest::newRow("the column group's names come first")
        << "T1 A-N.csv" << QStringList() << "B-N dB" << QStringList{"B", "N", "", "", "", ""};
}

void TestCsvImportTable::identityFromNameAndHeader()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, header);
    QFETCH(QString, label);
    QFETCH(QStringList, expected);
    const SweepIdentity id = identityFrom(fileName, header, label);
    // A date that was not found is an invalid QDate, whose text is empty. The extra parentheses
    // keep the macro from splitting its argument at the commas inside the braces.
    QCOMPARE((QStringList{id.input, id.output, id.linked, id.grounded, id.positionOLTC,
                          id.date.toString(Qt::ISODate)}),
             expected);
}

void TestCsvImportTable::profileKeepsTheMapping()
{
    Mapping mapping;
    mapping.encoding = CsvImportEncoding::Encoding::Windows1251;
    mapping.encodingFound = false;
    mapping.separator = Separator::Tab;
    mapping.decimalComma = true;
    mapping.headerLines = 7;
    mapping.frequencyUnit = FrequencyUnit::MHz;
    mapping.amplitudeUnit = AmplitudeUnit::Percent;
    mapping.phaseUnit = PhaseUnit::Radians;
    // Two groups with the same first index, one of them holding -1: repeated and negative indexes
    // must both survive the JSON.
    mapping.groups = {{0, 1, -1}, {0, 2, 3}};
    Mapping back;
    QVERIFY(profileFromJson(profileToJson(mapping), back));
    QVERIFY(back == mapping);
    // Checked separately, so the test holds whether or not operator== looks at this flag.
    QVERIFY(!back.encodingFound);
    // A refused profile must leave the output untouched: after two failed calls, back still equals
    // the mapping from the good one.
    QVERIFY(!profileFromJson("{\"separator\": 9}", back));
    QVERIFY(!profileFromJson("not json", back));
    QVERIFY(back == mapping);
}

ORVIX_TEST_MAIN(TestCsvImportTable)
#include "tst_csvimporttable.moc"
