/*
 * Checks the CSV text made from measured points and the file it is written to. The text from
 * CsvExport::format() goes through readBack(), a strict parser of its own, and the doubles that
 * come out are compared with the originals by sameBits(). A file from CsvExport::write() must then
 * hold exactly the same bytes. The other tests switch the process locale, pass no points at all,
 * and make a write fail over an existing file, which has to survive.
 */
#include "filesizelimit.h"
#include "measurement/csvexport.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>
#include <charconv>
#include <clocale>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/resource.h>

namespace {

// Compares representations, not values: -0.0 == 0.0 is true, yet the sign bits differ and this
// returns false.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads a table back the way a script would, with a locale-free parser.
bool readBack(const QByteArray &table, QList<QAChDataSet> &points, QString &error)
{
    QList<QByteArray> lines = table.split('\n');
    if (lines.isEmpty() || lines.takeFirst() != "frequency_hz,amplitude_db,phase_deg") {
        error = QStringLiteral("header");
        return false;
    }
    // Splitting a text that ends with a newline leaves an empty piece at the end. An empty list
    // here means not even the header line was ended; a last piece with text means the final row
    // was cut off.
    if (lines.isEmpty() || !lines.last().isEmpty()) {
        error = QStringLiteral("last line not ended");
        return false;
    }
    lines.removeLast();
    for (const QByteArray &line : std::as_const(lines)) {
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() != 3) {
            error = QString::fromLatin1(line);
            return false;
        }
        double v[3];
        for (int i = 0; i < 3; ++i) {
            const char *end = fields[i].constData() + fields[i].size();
            const auto result = std::from_chars(fields[i].constData(), end, v[i]);
            // from_chars stops quietly at the first character it can't use, so "1.5x" parses as
            // 1.5 with ptr on the x. Comparing ptr with end rejects such leftovers; an empty field
            // fails through ec.
            if (result.ec != std::errc() || result.ptr != end) {
                error = QString::fromLatin1(fields[i]);
                return false;
            }
        }
        points.append({v[0], v[1], v[2]});
    }
    return true;
}

} // namespace

class TestCsvExport : public QObject
{
    Q_OBJECT

private slots:
    void valuesReadBackBitExact();
    void decimalPointWhateverTheLocale();
    void emptyMeasurementGivesHeaderOnly();
    void failedWriteKeepsOldFile();
};

void TestCsvExport::valuesReadBackBitExact()
{
    const double inf = std::numeric_limits<double>::infinity();
    // Values at the edges of double: negative zero, the smallest subnormal, both finite extremes,
    // both infinities, and neighbours of 100 and -60 that differ from them in the last bit alone.
    const QList<QAChDataSet> points = {
        {20.0, -43.81234567890123, -78.0},
        {0.1, 1.0 / 3.0, -179.99999999999997},
        {1234567.8901234567, -0.0, 2.0 / 3.0},
        {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
         std::numeric_limits<double>::lowest()},
        {1e-300, 5e22, 123456789012345680.0},
        {std::nextafter(100.0, 200.0), std::nextafter(-60.0, 0.0), inf},
        {2e6, -inf, 1e21},
    };
    const QByteArray table = CsvExport::format(points);
    QList<QAChDataSet> back;
    QString error;
    QVERIFY2(readBack(table, back, error), qPrintable(error));
    QCOMPARE(back.size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
        QVERIFY2(sameBits(back[i].frequency, points[i].frequency), qPrintable(QString::number(i)));
        QVERIFY2(sameBits(back[i].amplitude, points[i].amplitude), qPrintable(QString::number(i)));
        QVERIFY2(sameBits(back[i].phase, points[i].phase), qPrintable(QString::number(i)));
    }
    // Shortest round-trip forms, not 17 padded digits.
    QVERIFY(table.contains("\n20,-43.81234567890123,-78\n"));
    QVERIFY(table.contains("\n0.1,0.3333333333333333,"));

    // Through the file as well: what lands on disk is the same table.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("m.csv"));
    QString reason;
    QVERIFY2(CsvExport::write(fileName, points, &reason), qPrintable(reason));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), table);
}

void TestCsvExport::decimalPointWhateverTheLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // setlocale() returns null and changes nothing when a locale isn't installed, hence the second
    // attempt. Both locales write a decimal comma.
    const char *cLocale = std::setlocale(LC_ALL, "ru_RU.UTF-8");
    if (!cLocale)
        cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    const QByteArray table = CsvExport::format({{1500.25, -12.5, 3.75}});
    // Both locales are put back before the comparison, because a failing QCOMPARE returns at once
    // and would leave later tests running under the changed ones.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(previous);
    QCOMPARE(table, QByteArray("frequency_hz,amplitude_db,phase_deg\n1500.25,-12.5,3.75\n"));
}

void TestCsvExport::emptyMeasurementGivesHeaderOnly()
{
    QCOMPARE(CsvExport::format({}), QByteArray("frequency_hz,amplitude_db,phase_deg\n"));
}

void TestCsvExport::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("m.csv"));
    QFile old(fileName);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old table\n");
    old.close();

    // A row takes at least six bytes (three digits, two commas, a newline), so 20000 rows exceed
    // 120000 bytes, far above the 4096 limit below.
    QList<QAChDataSet> many;
    for (int i = 0; i < 20000; ++i)
        many.append({20.0 + i * 0.123456789, -40.0 - i * 1e-7, 1.0 / (i + 3)});
    QString reason;
    // Declared outside the block so that the result outlives limit, which is destroyed before the
    // files are examined.
    bool written = true;
    {
        // The new table does not fit under the limit: neither a truncated table nor a lost old
        // one may be the result.
        const FileSizeLimit limit(4096);
        written = CsvExport::write(fileName, many, &reason);
    }
    QVERIFY(!written);
    QVERIFY(!reason.isEmpty());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old table\n"));
    old.close();
    // A temporary file left behind by the failed write would show up here as a second entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("m.csv")});

    QVERIFY(!CsvExport::write(dir.filePath(QStringLiteral("missing/m.csv")), many, &reason));
    QVERIFY(!reason.isEmpty());
}

ORVIX_TEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
