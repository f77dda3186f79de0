/*
 * Checks the building blocks of the reports on their own, without a QTransformer: axis ranges,
 * filling of placeholders, joining of pages, choice of template, chart images and PDF output. A
 * case passes its own data to ReportBuilder or ComparisonReport and compares the returned value or
 * the file written. Files go into a temporary directory of the case, so the cases can run in any
 * order. Charts are drawn with a plain QWidget as host and judged by reading the PNG back, by its
 * size or by the colours in its legend.
 */
#include "testenv.h"
#include "transformer/comparisonreport.h"
#include "transformer/reportbuilder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>
#include <cmath>
#include <unistd.h>

class TestReportBuilder : public QObject
{
    Q_OBJECT

private slots:
    void valueRangeFloorsAndMargins_data();
    void valueRangeFloorsAndMargins();
    void singleFrequencyGetsTenPercent();
    void fillIsOnePassAndEscaped();
    void assembleBreaksBetweenPages();
    void configuredTemplateWins();
    void chartImageWrittenAndRemoved();
    void pdfWriteFailureKeepsOldFile();
    void chartsCarryLegends();
};

namespace {

// Whether the band of the image's lowest rows, under the axes where the legend sits, holds a
// pixel of the colour, give or take antialiasing.
bool legendShows(const QImage &image, const QColor &colour)
{
    // The lowest sixteenth of the height: rows 750 to 799 of an image 800 high, rows 1050 to 1119
    // of one 1120 high.
    const int from = image.height() - image.height() / 16;
    for (int y = from; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // All three channels must be within 40. That still separates the report's two warm
            // colours: green near 30 has to stay below 70, green near 110 above it, so no pixel
            // matches both.
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

// A sweep of 41 points, eight a decade, from 20 to 2000000. The offset moves the amplitude alone;
// the phase falls in a straight line from 90 to -70.
QList<QAChDataSet> sweep(double offset)
{
    QList<QAChDataSet> points;
    for (int i = 0; i <= 40; ++i) {
        const double f = 20.0 * std::pow(10.0, i / 8.0);
        points.append({f, -40.0 + offset + 10.0 * std::sin(i / 3.0), 90.0 - 4.0 * i});
    }
    return points;
}

} // namespace

// Rows for the test function of the same name: the extremes of the data, the floor, and the axis
// ends expected. The floor is the least distance the axis reaches on both sides of zero before
// margins are added.
void TestReportBuilder::valueRangeFloorsAndMargins_data()
{
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    QTest::addColumn<double>("floor");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    // The data lie within the floor, so the range becomes -2 to 2. The upper end is 2 + 0.03 * 4 =
    // 2.12; the lower margin is taken from the span already enlarged, -2 - 0.03 * 4.12 = -2.1236.
    // Adding the margins in the other order would give other numbers.
    QTest::newRow("amplitude inside floor") << -1.0 << 1.0 << 2.0 << -2.1236 << 2.12;
    QTest::newRow("phase inside floor") << -1.0 << 1.0 << 5.0 << -5.309 << 5.3;
    // hi = 2 + 0.03 * (2 + 60) = 3.86, then lo = -60 - 0.03 * (3.86 + 60)
    QTest::newRow("amplitude below floor") << -60.0 << -10.0 << 2.0 << -61.9158 << 3.86;
}

void TestReportBuilder::valueRangeFloorsAndMargins()
{
    QFETCH(double, lowest);
    QFETCH(double, highest);
    QFETCH(double, floor);
    QFETCH(double, lower);
    QFETCH(double, upper);
    const ReportBuilder::AxisRange r = ReportBuilder::valueRange(lowest, highest, floor);
    // Twelve digits in the message, because the default six would print a small deviation as if it
    // were equal.
    QVERIFY2(qAbs(r.upper - upper) < 1e-9, qPrintable(QString::number(r.upper, 'g', 12)));
    QVERIFY2(qAbs(r.lower - lower) < 1e-9, qPrintable(QString::number(r.lower, 'g', 12)));
}

void TestReportBuilder::singleFrequencyGetsTenPercent()
{
    // Equal ends would give an axis of no width, so a tenth is added on both sides: 1000 becomes
    // 900 to 1100. A real range, as below, is kept without margins.
    const ReportBuilder::AxisRange r = ReportBuilder::frequencyRange(1000.0, 1000.0);
    QCOMPARE(r.lower, 900.0);
    QCOMPARE(r.upper, 1100.0);
    const ReportBuilder::AxisRange wide = ReportBuilder::frequencyRange(20.0, 2e6);
    QCOMPARE(wide.lower, 20.0);
    QCOMPARE(wide.upper, 2e6);
}

void TestReportBuilder::fillIsOnePassAndEscaped()
{
    // Placeholders stand in a cell, in an attribute and in a heading; unknownWord has no value and
    // must stay as it is.
    const QString html = QStringLiteral("<td>measureComments</td><img src=\"dataImage\">"
                                        "<h2>Данные измерения measureName</h2>unknownWord");
    QHash<QString, QString> values;
    // The value itself contains the word dataImage, for which there is a value as well. Replacing
    // one key after another could put the image path into the comment; a single pass leaves
    // inserted text alone.
    values[QStringLiteral("measureComments")] =
        ReportBuilder::escapeValue(QStringLiteral("see dataImage <b>bold</b>\nsecond & last"));
    values[QStringLiteral("dataImage")] = QStringLiteral("/w/~tmpImage0.png");
    values[QStringLiteral("measureName")] = ReportBuilder::escapeValue(QStringLiteral("A-B-T1"));
    QCOMPARE(ReportBuilder::fillPlaceholders(html, values),
             QStringLiteral("<td>see dataImage &lt;b&gt;bold&lt;/b&gt;<br>second &amp; last</td>"
                            "<img src=\"/w/~tmpImage0.png\"><h2>Данные измерения A-B-T1</h2>"
                            "unknownWord"));
    // Placeholders are whole words: a longer word containing one is left alone.
    values.clear();
    values[QStringLiteral("cableLength")] = QStringLiteral("10");
    QCOMPARE(ReportBuilder::fillPlaceholders(QStringLiteral("cableLength unshieldedCableLength"),
                                             values),
             QStringLiteral("10 unshieldedCableLength"));
}

void TestReportBuilder::assembleBreaksBetweenPages()
{
    const QString br = ReportBuilder::pageBreak();
    QCOMPARE(br, QStringLiteral("<p style=\"page-break-after:always\"></p>"));
    QCOMPARE(ReportBuilder::assemble(QStringLiteral("T"), {}), QStringLiteral("T"));
    // The pages bring their own leading break, so the expected string has one break after the
    // title and two between pages.
    const QString page1 = br + "1", page2 = br + "2", page3 = br + "3";
    QCOMPARE(ReportBuilder::assemble(QStringLiteral("T"), {page1, page2, page3}),
             "T" + page1 + br + page2 + br + page3);
}

void TestReportBuilder::configuredTemplateWins()
{
    QTemporaryDir dir;
    const QString edited = dir.filePath(QStringLiteral("title.html"));
    const QString builtIn = QStringLiteral(":/DefaultTransformerSettings/QTransformer/title.html");
    QVERIFY(!ReportBuilder::readTemplate(QString(), builtIn).isEmpty());
    // The edited file does not exist yet: a configured name that cannot be read falls back to the
    // built-in template.
    QCOMPARE(ReportBuilder::readTemplate(edited, builtIn),
             ReportBuilder::readTemplate(QString(), builtIn));
    QFile f(edited);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<p>Мой шаблон</p>");
    // readTemplate() opens the file by name, so the text has to be flushed to disk first.
    f.close();
    QCOMPARE(ReportBuilder::readTemplate(edited, builtIn), QStringLiteral("<p>Мой шаблон</p>"));
}

void TestReportBuilder::chartImageWrittenAndRemoved()
{
    QTemporaryDir work;
    QWidget host;
    QList<QAChDataSet> points;
    for (int i = 0; i <= 40; ++i) {
        const double f = 20.0 * std::pow(10.0, i / 8.0);
        points.append({f, -40.0 + i, 90.0 - 4.0 * i});
    }
    // The index becomes part of the file name, and removeTemporaryImages() later has to recognise
    // such names.
    const QString name = ReportBuilder::temporaryImageName(work.path(), 3);
    QCOMPARE(name, work.path() + QStringLiteral("/~tmpImage3.png"));
    QVERIFY(ReportBuilder::renderChartPng(points, name, &host));
    QCOMPARE(QImage(name).size(), QSize(1300, 800));
    // Rendering must leave no layout behind on the host, so that the same widget can serve for the
    // next chart.
    QVERIFY(host.layout() == nullptr);

    // A measurement without points gets no image.
    QVERIFY(!ReportBuilder::renderChartPng({}, ReportBuilder::temporaryImageName(work.path(), 4),
                                           &host));

    // A file that is not a chart image, to show that the removal goes by name and does not empty
    // the directory.
    QFile keep(work.filePath(QStringLiteral("notes.txt")));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    ReportBuilder::removeTemporaryImages(work.path());
    QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});
}

void TestReportBuilder::pdfWriteFailureKeepsOldFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("report.pdf"));
    QTextDocument document;
    document.setHtml(QStringLiteral("<h1>Результаты</h1>"));
    QString error;
    QVERIFY(ReportBuilder::writePdf(document, name, &error));
    QFile pdf(name);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The bytes of the good report are kept, to be compared after the failed write.
    const QByteArray first = pdf.readAll();
    pdf.close();
    QVERIFY(first.startsWith("%PDF"));

    QVERIFY(
        !ReportBuilder::writePdf(document, dir.filePath(QStringLiteral("missing/r.pdf")), &error));
    QVERIFY(!error.isEmpty());

    // Permission bits do not stop root, so the write expected to fail below would succeed.
    if (geteuid() == 0)
        QSKIP("root writes into read-only directories");
    // Without write permission on the directory no file can be created in it, though an existing
    // one could still be written into. The failure expected here therefore also shows that
    // writePdf() does not write straight into the old report.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // The content is changed so that an overwritten file would differ from the first one.
    document.setHtml(QStringLiteral("<h1>Другой</h1>"));
    QVERIFY(!ReportBuilder::writePdf(document, name, &error));
    QVERIFY(!error.isEmpty());
    // Write permission is needed again for QTemporaryDir to delete the files inside.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.readAll(), first);
}

// Each chart of the report names its curves in a legend under the axes: amplitude and phase
// of a measurement, X, Y and their difference on the comparison page.
void TestReportBuilder::chartsCarryLegends()
{
    QTemporaryDir work;
    QWidget host;
    const QString measure = work.filePath(QStringLiteral("m.png"));
    QVERIFY(ReportBuilder::renderChartPng(sweep(0), measure, &host));
    const QImage measureImage(measure);
    QVERIFY(legendShows(measureImage, Qt::blue));
    QVERIFY(legendShows(measureImage, Qt::red));

    const QString compared = work.filePath(QStringLiteral("c.png"));
    // The second sweep lies 2 above the first in amplitude at every frequency, so there is a
    // difference to draw.
    ComparisonReport::Curves curves{QStringLiteral("X"), sweep(0), QStringLiteral("Y"), sweep(2)};
    const CurveComparison comparison(curves.reference, curves.test);
    QVERIFY(
        ComparisonReport::renderComparisonPng(curves, comparison.difference(), compared, &host));
    const QImage comparedImage(compared);
    // Taller than the 1300 by 800 chart of a single measurement.
    QCOMPARE(comparedImage.size(), QSize(1300, 1120));
    // One colour for each of the three curves; a curve missing from the legend leaves its colour
    // out of the lowest rows.
    QVERIFY(legendShows(comparedImage, QColor(0, 70, 170)));
    QVERIFY(legendShows(comparedImage, QColor(200, 30, 30)));
    QVERIFY(legendShows(comparedImage, QColor(214, 110, 0)));
    QVERIFY(host.layout() == nullptr);
}

ORVIX_TEST_MAIN(TestReportBuilder)
#include "tst_reportbuilder.moc"
