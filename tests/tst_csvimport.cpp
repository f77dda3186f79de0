/*
 * Checks the CSV reader in two directions. Tables written by hand go through CsvImport::parse and
 * are compared with the points, phase flag, bad line numbers and failure noted beside them; random
 * points go out through CsvExport::format and back through parse, and must return unchanged to the
 * last bit. Another test gives CsvImport::read paths that hold no ordinary file. A function ending
 * in _data fills the rows that Qt Test feeds one by one to the slot named without that ending.
 */
#include "measurement/csvexport.h"
#include "measurement/csvimport.h"
#include "testenv.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QtTest>
#include <cstring>

using Points = QList<QAChDataSet>;
// Test table cells are stored by meta type, so an enum used as a column has to be declared before
// the first addColumn or QFETCH that names it.
Q_DECLARE_METATYPE(CsvImport::Failure)
Q_DECLARE_METATYPE(CsvExport::Style)

namespace {

// Comparing bytes tells -0.0 from 0.0, which == calls equal. The export test needs this for its
// point with phase -0.0.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A tolerance of exactly 0.0 switches from an absolute limit, applied alike to Hz, dB and degrees,
// to comparison bit by bit.
bool samePoints(const Points &a, const Points &b, double tolerance)
{
    // Has to come first, because the loop indexes b by the size of a.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto near = [tolerance](double x, double y) {
            return tolerance == 0.0 ? sameBits(x, y) : std::abs(x - y) <= tolerance;
        };
        if (!near(a[i].frequency, b[i].frequency) || !near(a[i].amplitude, b[i].amplitude) ||
            !near(a[i].phase, b[i].phase))
            return false;
    }
    return true;
}

// 17 significant digits tell any two different doubles apart, so the failure message shows even a
// difference in the last bit.
QByteArray describe(const Points &points)
{
    QByteArray text;
    for (const QAChDataSet &p : points)
        text += QByteArray::number(p.frequency, 'g', 17) + ' ' +
                QByteArray::number(p.amplitude, 'g', 17) + ' ' +
                QByteArray::number(p.phase, 'g', 17) + "; ";
    return text;
}

} // namespace

// Tables as spreadsheets, instrument programs and our own export write them, read into points.
class TestCsvImport : public QObject
{
    Q_OBJECT

private slots:
    void readsTheTable_data();
    void readsTheTable();
    void exportReadsBackToTheSamePoints_data();
    void exportReadsBackToTheSamePoints();
    void refusesWhatIsNotAFile();
};

// badLines counts from 1 and includes the header and empty lines.
void TestCsvImport::readsTheTable_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<Points>("points");
    QTest::addColumn<bool>("hasPhase");
    QTest::addColumn<QList<int>>("badLines");
    QTest::addColumn<CsvImport::Failure>("failure");
    const auto ok = CsvImport::Failure::None;
    const Points twoPoints = {{20.0, -40.5, -80.25}, {2000.0, -60.0, 10.0}};

    QTest::newRow("our own export")
        << QByteArray("# Object: T-1\n# Measurement: BN\nfrequency_hz,amplitude_db,phase_deg\n"
                      "20,-40.5,-80.25\n2000,-60,10\n")
        << twoPoints << true << QList<int>() << ok;
    QTest::newRow("spreadsheet: semicolons, decimal comma, Russian header in kHz")
        << QByteArray("Частота, кГц;Амплитуда, дБ;Фаза, град\n0,02;-40,5;-80,25\n2;-60;10\n")
        << twoPoints << true << QList<int>() << ok;
    // Taken as gradians, -80.25 would turn into -72.225 degrees, so the unchanged value shows
    // which unit was used.
    QTest::newRow("phase in grad is degrees")
        << QByteArray("Hz,dB,grad\n20,-40.5,-80.25\n2000,-60,10\n") << twoPoints << true
        << QList<int>() << ok;
    // 0.00002 MHz is 20 Hz, a ratio of 0.01 is 20 lg 0.01 = -40 dB, and -3.14159265358979 rad is
    // -180 degrees.
    QTest::newRow("tabs, MHz, linear ratio, radians")
        << QByteArray("Frequency (MHz)\tRatio\tPhase (rad)\n0.00002\t0.01\t-3.14159265358979\n"
                      "0.002\t0.001\t1.5707963267949\n")
        << Points{{20.0, -40.0, -180.0}, {2000.0, -60.0, 90.0}} << true << QList<int>() << ok;
    QTest::newRow("columns found by their names, in another order")
        << QByteArray("phase_deg,amplitude_db,frequency_hz\n-80.25,-40.5,20\n10,-60,2000\n")
        << twoPoints << true << QList<int>() << ok;
    // Without a phase column the points carry phase 0, and hasPhase is what tells this from a
    // measured zero.
    QTest::newRow("no header, frequency and amplitude only")
        << QByteArray("20,-40.5\n2000,-60\n") << Points{{20.0, -40.5, 0.0}, {2000.0, -60.0, 0.0}}
        << false << QList<int>() << ok;
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: the f of "frequency" would become part of \xBF.
    QTest::newRow("byte order mark and CRLF line ends")
        << QByteArray("\xEF\xBB\xBF"
                      "frequency_hz;amplitude_db;phase_deg\r\n20;-40,5;-80,25\r\n2000;-60;10\r\n")
        << twoPoints << true << QList<int>() << ok;
    QTest::newRow("blanks between the fields, quoted header")
        << QByteArray("\"Hz\"  \"dB\"  \"deg\"\n  20   -40.5  -80.25\n2000 -60 10\n\n") << twoPoints
        << true << QList<int>() << ok;
    QTest::newRow("rows that are not numbers, by line number")
        << QByteArray("frequency_hz,amplitude_db,phase_deg\n20,-40.5,-80.25\nabc,1,2\n"
                      "\n2000,-60,10\n30,-50\n-5,-50,0\n1e3,1.5.2,0\n")
        << twoPoints << true << QList<int>({3, 6, 7, 8}) << ok;
    QTest::newRow("linear amplitude that is not positive")
        << QByteArray("Hz;ratio\n20;0,01\n30;0\n2000;0,001\n")
        << Points{{20.0, -40.0, 0.0}, {2000.0, -60.0, 0.0}} << false << QList<int>({3}) << ok;
    // "Частота, кГц;Амплитуда, дБ;Фаза, град" as a Russian Windows spreadsheet saves it.
    const QByteArray cp1251Frequency("\xD7\xE0\xF1\xF2\xEE\xF2\xE0, \xEA\xC3\xF6");
    const QByteArray cp1251Amplitude("\xC0\xEC\xEF\xEB\xE8\xF2\xF3\xE4\xE0, \xE4\xC1");
    const QByteArray cp1251Phase("\xD4\xE0\xE7\xE0, \xE3\xF0\xE0\xE4");
    QTest::newRow("Windows-1251 header in kHz")
        << cp1251Frequency + ';' + cp1251Amplitude + ';' + cp1251Phase +
               "\r\n0,02;-40,5;-80,25\r\n2;-60;10\r\n"
        << twoPoints << true << QList<int>() << ok;
    QTest::newRow("Windows-1251 header, columns in another order")
        << cp1251Phase + ';' + cp1251Frequency + ';' + cp1251Amplitude +
               "\n-80,25;0,02;-40,5\n10;2;-60\n"
        << twoPoints << true << QList<int>() << ok;
    // The array ends in a zero character, which the size below leaves out so that it does not
    // become part of the table.
    static const char16_t utf16[] = u"Hz\tdB\tdeg\n20\t-40.5\t-80.25\n2000\t-60\t10\n";
    QTest::newRow("UTF-16 with a byte order mark")
        << QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char *>(utf16), sizeof utf16 - sizeof(char16_t))
        << twoPoints << true << QList<int>() << ok;
    QTest::newRow("a header that names no column is refused, not guessed at")
        << QByteArray("X;Y;Z\n20;-40,5;-80,25\n2000;-60;10\n") << Points() << false << QList<int>()
        << CsvImport::Failure::UnknownHeader;
    // 1e308 MHz times 1e6, and 1e308 rad times 57.3, both exceed the largest double, about
    // 1.8e308. The check therefore has to follow the conversion to Hz and degrees.
    QTest::newRow("values that overflow once scaled")
        << QByteArray("Frequency, MHz;dB;Phase, rad\n0,00002;-40;-3,14159265358979\n1e308;-50;0\n"
                      "0,001;-55;1e308\n0,002;-60;1,5707963267949\n")
        << Points{{20.0, -40.0, -180.0}, {2000.0, -60.0, 90.0}} << true << QList<int>({3, 4}) << ok;
    // One good row is left and is not handed out, yet hasPhase stays true because the header names
    // a phase.
    QTest::newRow("fewer than two points")
        << QByteArray("frequency_hz,amplitude_db,phase_deg\n20,-40.5,-80.25\n2000,x,10\n")
        << Points() << true << QList<int>({3}) << CsvImport::Failure::TooFewPoints;
    QTest::newRow("empty file") << QByteArray() << Points() << false << QList<int>()
                                << CsvImport::Failure::TooFewPoints;
}

void TestCsvImport::readsTheTable()
{
    QFETCH(QByteArray, table);
    QFETCH(Points, points);
    QFETCH(bool, hasPhase);
    QFETCH(QList<int>, badLines);
    QFETCH(CsvImport::Failure, failure);

    const CsvImport::Result result = CsvImport::parse(table);
    // Compared first, since a failed QCOMPARE leaves the function: a refused table is then
    // reported by its cause and not by its missing points.
    QCOMPARE(result.failure, failure);
    QVERIFY2(samePoints(result.points, points, 1e-9), describe(result.points));
    QCOMPARE(result.hasPhase, hasPhase);
    QList<int> lines;
    for (const CsvImport::BadRow &row : result.badRows)
        lines << row.line;
    QCOMPARE(lines, badLines);
    if (failure == CsvImport::Failure::UnknownHeader)
        QCOMPARE(result.header.line, 1);
}

void TestCsvImport::exportReadsBackToTheSamePoints_data()
{
    QTest::addColumn<CsvExport::Style>("style");
    QTest::newRow("round-trip form") << CsvExport::Style::RoundTrip;
    QTest::newRow("spreadsheet form") << CsvExport::Style::DecimalComma;
}

// Every double, to the last bit, in either form, with the header block in front.
void TestCsvImport::exportReadsBackToTheSamePoints()
{
    QFETCH(CsvExport::Style, style);
    // A fixed seed gives the same points on each run, so a failure can be repeated.
    QRandomGenerator random(20261221);
    Points points;
    // Frequencies spread evenly over the logarithm from 20 Hz to 2 MHz; a draw of 0.5 gives about
    // 6325 Hz.
    for (int i = 0; i < 500; ++i)
        points.append({20.0 * std::pow(1e5, random.generateDouble()),
                       -100.0 * random.generateDouble(), 360.0 * random.generateDouble() - 180.0});
    // Cases that random draws would hardly hit: a negative zero, an amplitude next to nothing and
    // the last double below 180.
    points.append({2e6, 0.0, -0.0});
    points.append({1234567.8, -1e-300, 179.99999999999997});

    CsvExport::Options options;
    options.style = style;
    // The line break inside the comment must come out as a blank, or "блок 2" would start a line
    // without the # mark.
    options.comments = {QStringLiteral("Объект: Т-1; ПС \"Северная\",\nблок 2"),
                        QStringLiteral("Измерение: BN")};
    const QByteArray table = CsvExport::format(points, options);
    QVERIFY(table.startsWith("# Объект: Т-1; ПС \"Северная\", блок 2\n# Измерение: BN\n"));

    const CsvImport::Result result = CsvImport::parse(table);
    QVERIFY(result.ok());
    QVERIFY(result.badRows.isEmpty());
    QVERIFY(result.hasPhase);
    QVERIFY(samePoints(result.points, points, 0.0));
}

void TestCsvImport::refusesWhatIsNotAFile()
{
    // /dev/zero never comes to an end, so it has to be refused for what it is and not read to its
    // end first.
    QCOMPARE(CsvImport::read(QStringLiteral("/dev/zero")).failure,
             CsvImport::Failure::NotOrdinaryFile);
    QCOMPARE(CsvImport::read(TestEnv::home()).failure, CsvImport::Failure::NotOrdinaryFile);
    const CsvImport::Result missing = CsvImport::read(TestEnv::home() + "/missing.csv");
    QCOMPARE(missing.failure, CsvImport::Failure::Unreadable);
    QVERIFY(!missing.reason.isEmpty());
}

ORVIX_TEST_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
