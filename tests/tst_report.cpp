/*
 * Checks the report of a transformer's measurements at two levels: the HTML assembled from
 * templates, and the finished PDF read back with external tools. The HTML tests go through html(),
 * which fills the built-in title and page templates and joins them, while the PDF tests call
 * pdfReport() and inspect its text, its images or the files left behind. Measurements come from
 * addMeasured(), whose synthetic curves differ by an offset. State shared between tests is the
 * installed translator and the work directory named in the settings, which is emptied before a
 * test starts. Expected strings are Russian, so the translation has to be installed first.
 */
#include "measurement/qmeasurement.h"
#include "scriptedprompts.h"
#include "settings/qtransformermodulesettings.h"
#include "testenv.h"
#include "transformer/qtransformer.h"
#include "transformer/reportbuilder.h"
#include "transformer/reportpages.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTranslator>
#include <QtTest>
#include <cmath>

// QtTest runs the private slots in declaration order as separate tests, except initTestCase(),
// which runs once before them, and init(), which runs before each test. The helpers sit under
// plain private so that they are not taken for tests.
class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void titleOnlyWithoutMeasurements();
    void pagesBetweenBreaks();
    void everyPlaceholderReplaced();
    void valuesShownAsTyped();
    void pdfLeavesNoTemporaryImages();
    void pdfImagesAreTheCharts();
    void cancelledPrintBuildsNothing();
    void editedTemplateUsed();
    void pagesNumberedDatedAndSigned();
    void unmeasuredPageHasNoImage();
    void unitsBesideValues();

private:
    // A member, because installTranslator() keeps only the pointer: the translator has to outlive
    // all the tests that expect Russian text.
    QTranslator translator;
    void addMeasured(QTransformer &t, const QString &id, double offset);
    // Asks the settings at each call instead of keeping the path, because one test changes the
    // directory and puts it back.
    QString workDir() { return QTransformerModuleSettings().getCurrentDirName(); }
    static QString html(QTransformer &t);
    static QStringList placeholderWords();
    static QStringList pdfPages(const QString &pdf);
    static QStringList writtenPages(QTransformer &t);
};

// The text of each page of the PDF, as pdftotext separates them by form feeds.
QStringList TestReport::pdfPages(const QString &pdf)
{
    QProcess text;
    // The -layout option keeps columns in place, so a value stays on the same text line as its
    // caption. The final "-" sends the text to standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also false when the tool cannot be started; the caller then gets an empty list and fails on
    // its page count or on the text it looks for.
    if (!text.waitForFinished())
        return {};
    // A form feed ends a page instead of separating two, so "a\fb\f" splits into "a", "b" and "".
    // The blank tail is dropped to make the list size equal the page count; empty output gives an
    // empty list.
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The text of each page of the object's PDF report, a copy of which is kept in ORVIX_REPORT_PDF
// when that is set, for looking at.
QStringList TestReport::writtenPages(QTransformer &t)
{
    // The directory and the PDF in it vanish when this function returns, so the text has to be
    // read and any copy made before that.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    if (!t.pdfReport(pdf))
        return {};
    const QString keep = qEnvironmentVariable("ORVIX_REPORT_PDF");
    if (!keep.isEmpty()) {
        // QFile::copy() does not overwrite, so the copy from an earlier run or an earlier test has
        // to go first. The last test to write a report this way is the one whose PDF remains.
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }
    return pdfPages(pdf);
}

// The placeholder words of the two built-in templates: their visible text holds no other Latin
// words, and the chart image's source is the one placeholder inside a tag.
QStringList TestReport::placeholderWords()
{
    // Listed by hand because toPlainText() drops tags with their attributes, and this word occurs
    // only in an attribute.
    QStringList words{QStringLiteral("dataImage")};
    const QString builtIn = QTransformerModuleSettings::builtInDir();
    for (const char *name : {"title.html", "page.html"}) {
        QTextDocument document;
        // The directory and file name are joined without a separator, so builtInDir() has to end
        // with one.
        document.setHtml(ReportBuilder::readTemplate(QString(), builtIn + name));
        auto it =
            QRegularExpression(QStringLiteral("[A-Za-z]+")).globalMatch(document.toPlainText());
        // Repeated words are kept, so a caller that checks the size counts occurrences, not
        // distinct words.
        while (it.hasNext())
            words << it.next().captured();
    }
    return words;
}

void TestReport::initTestCase()
{
    QVERIFY(translator.load(QStringLiteral(":/Orvix_ru.qm")));
    QCoreApplication::installTranslator(&translator);
}

void TestReport::init()
{
    // Files left by a test that failed halfway would upset the checks that look for leftover
    // images or an empty directory. Subdirectories are not touched.
    QDir work(workDir());
    for (const QString &name : work.entryList(QDir::Files))
        work.remove(name);
}

// Appends a measurement with the given ID and a synthetic curve. The offset shifts the whole
// amplitude curve, so measurements with different offsets give visibly different charts; the phase
// is the same for all.
void TestReport::addMeasured(QTransformer &t, const QString &id, double offset)
{
    // The count before the insertion is the index of the new last entry, so calls can be mixed
    // with insertMeasure() as long as that also appends.
    const int i = t.count();
    t.insertMeasure(i, true);
    t.getMeasure(i)->setMeasureID(id);
    QList<QAChDataSet> points;
    for (int k = 0; k <= 50; ++k) {
        // Ten points per decade: k = 0 gives 20, k = 10 gives 200 and k = 50 gives 2,000,000,
        // which makes 51 points over five decades. With offset 0 the amplitude stays between -60
        // and -20, and the phase between -80 and 80.
        const double f = 20.0 * std::pow(10.0, k / 10.0);
        points.append({f, -40.0 + offset + 20.0 * std::sin(k / 4.0), 80.0 * std::cos(k / 5.0)});
    }
    t.appendAChDataSet(i, points);
}

// Builds the report's HTML from the built-in templates without making a PDF. Plotting the charts
// can leave image files in the work directory, so tests that add measurements call
// removeTemporaryImages() when they are done.
QString TestReport::html(QTransformer &t)
{
    const QString builtIn = QTransformerModuleSettings::builtInDir();
    QString title = ReportBuilder::readTemplate(QString(), builtIn + "title.html");
    t.parseTitle(title);
    const QString page = ReportBuilder::readTemplate(QString(), builtIn + "page.html");
    QStringList pages;
    for (int i = 0; i < t.count(); ++i) {
        // parsePage() fills the text in place, so each measurement starts from a fresh copy;
        // reusing one string would leave no placeholders for the second page.
        QString copy = page;
        t.parsePage(i, copy, t.plotMeasureToPng(i));
        pages << copy;
    }
    return ReportBuilder::assemble(title, pages);
}

void TestReport::titleOnlyWithoutMeasurements()
{
    QTransformer t(false);
    const QString document = html(t);
    QVERIFY(document.contains(QStringLiteral("Результаты анализа частотных характеристик")));
    // With no measurements the title stands alone, so a break here would add a blank page.
    QCOMPARE(document.count(ReportBuilder::pageBreak()), 0);
}

void TestReport::pagesBetweenBreaks()
{
    QTransformer t(false);
    for (int i = 0; i < 3; ++i)
        addMeasured(t, QStringLiteral("M%1").arg(i), i);
    const QString document = html(t);
    // One break follows the title and two stand between neighbouring pages: 1 + 2 + 2 = 5 breaks,
    // hence six parts. The empty parts 2 and 4 are the gaps between the double breaks.
    const QStringList parts = document.split(ReportBuilder::pageBreak());
    // title | page 1 | (empty) | page 2 | (empty) | page 3
    QCOMPARE(parts.size(), 6);
    QVERIFY(parts[0].contains(QStringLiteral("Данные объекта измерений")));
    QVERIFY(parts[1].contains(QStringLiteral("Данные измерения")));
    QVERIFY(parts[2].trimmed().isEmpty());
    QVERIFY(parts[3].contains(QStringLiteral("M1")));
    QVERIFY(parts[4].trimmed().isEmpty());
    QVERIFY(parts[5].contains(QStringLiteral("M2")));
    for (int i = 0; i < 3; ++i)
        QVERIFY(document.contains(QStringLiteral("~tmpImage%1.png").arg(i)));
    t.removeTemporaryImages();
}

void TestReport::everyPlaceholderReplaced()
{
    QTransformer t(false);
    addMeasured(t, QStringLiteral("X-1"), 0);
    const QString document = html(t);
    const QStringList words = placeholderWords();
    // A guard on the word list itself: were it empty or short, the loop below would pass without
    // checking much. A placeholder added to or removed from a built-in template changes this sum.
    QCOMPARE(words.size(), 39 + 21); // the page shows the test type besides its twenty
    for (const QString &word : words)
        QVERIFY2(!QRegularExpression("\\b" + word + "\\b").match(document).hasMatch(),
                 qPrintable(word));
    t.removeTemporaryImages();
}

void TestReport::valuesShownAsTyped()
{
    QTransformer t(false);
    ObjectRecord r = t.getRecord();
    // Markup characters in a typed value have to come out escaped, or they would be read as tags.
    r.objectName = QStringLiteral("T-1 <b>110</b> & co");
    // The value contains a placeholder's name on purpose: inserted text must not be searched
    // again, or "objectName" here would turn into the object's name. The measurement comment with
    // "dataImage" tests the same for pages. The line feed has to become a br tag.
    r.objectComments = QStringLiteral("first line\nsecond objectName");
    r.tankGrounding = true;
    r.cableLength = 12.3456789;
    r.deviceCalibrationDate = QDate(2021, 3, 5);
    // The record is edited as a local copy, so nothing reaches the transformer until it is set
    // back.
    t.setRecord(r);
    addMeasured(t, QStringLiteral("A-B"), 0);
    t.getMeasure(0)->setMeasureComments(QStringLiteral("see dataImage"));
    const QString document = html(t);
    QVERIFY(document.contains(QStringLiteral("T-1 &lt;b&gt;110&lt;/b&gt; &amp; co")));
    QVERIFY(document.contains(QStringLiteral("first line<br>second objectName")));
    QVERIFY(document.contains(QStringLiteral(">see dataImage<")));
    QVERIFY(document.contains(QStringLiteral("Да")));
    // 12.3456789 is cut to six significant digits, gets a decimal comma and is tied to its unit by
    // a no-break space, so the two cannot be parted at a line end.
    QVERIFY(document.contains(QStringLiteral(">12,3457\u00a0м<")));
    QVERIFY(document.contains(QStringLiteral(">05.03.2021<")));
    QVERIFY(document.contains(QStringLiteral("Данные измерения ") + t.getMeasureName(0)));
    QVERIFY(document.contains(QStringLiteral(">A-B<")));
    t.removeTemporaryImages();
}

void TestReport::pdfLeavesNoTemporaryImages()
{
    QTransformer t(false);
    for (int i = 0; i < 3; ++i)
        addMeasured(t, QStringLiteral("M%1").arg(i), 3.0 * i);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    // Records the prompts raised while it exists, so it is created before the first export to
    // prove that a successful one asks and reports nothing.
    ScriptedPrompts user;
    QVERIFY(t.pdfReport(pdf));
    QVERIFY(user.prompts.isEmpty());
    // A rough lower bound that tells a report with charts from an empty or broken file.
    QVERIFY(QFileInfo(pdf).size() > 10000);
    QVERIFY(QDir(workDir()).entryList({"~tmpImage*"}, QDir::Files).isEmpty());

    const QString keep = qEnvironmentVariable("ORVIX_REPORT_PDF");
    if (!keep.isEmpty())
        QFile::copy(pdf, keep);

    // A file that cannot be written is reported, not passed over.
    QVERIFY(!t.pdfReport(out.filePath(QStringLiteral("missing/report.pdf"))));
    QCOMPARE(user.kinds(), QStringList{QStringLiteral("warning")});
    QVERIFY(user.prompts[0].text.contains(QStringLiteral("report.pdf")));
}

// Each measured measurement's page shows its own chart: an image of the chart's size with the
// blue amplitude and the red phase curve, a different one on each page; the unmeasured page has
// none. The charts reach the document from memory: here their files cannot be written, in a work
// directory that is missing and whose name a URL would take apart.
void TestReport::pdfImagesAreTheCharts()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        QSKIP("pdfimages not installed");
    QTemporaryDir home;
    // In a URL "#" would start a fragment and "%20" would decode to a space, so a path pasted
    // unescaped into the image source would point elsewhere.
    const QString work = home.filePath(QStringLiteral("Отчёты #1 %20"));
    QTransformerModuleSettings settings;
    const QString previous = settings.getCurrentDirName();
    settings.setCurrentDirName(work);
    QTransformer t(false);
    addMeasured(t, QStringLiteral("M0"), 0);
    // Inserted without data points, so it gets a page but no chart: three measurements, two
    // images.
    t.insertMeasure(1, true);
    addMeasured(t, QStringLiteral("M2"), 12);
    const QString pdf = home.filePath(QStringLiteral("report.pdf"));
    const bool written = t.pdfReport(pdf);
    // Restored before any check, because a failing QVERIFY returns at once and would leave later
    // tests with a directory that does not exist.
    settings.setCurrentDirName(previous);
    QVERIFY(written);
    // Confirms that the export did not create the directory, so the charts cannot have passed
    // through files there.
    QVERIFY(!QFileInfo::exists(work));

    QProcess extract;
    extract.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, home.filePath("img")});
    QVERIFY(extract.waitForFinished());
    const QStringList files = QDir(home.path()).entryList({QStringLiteral("img-*.png")});
    QCOMPARE(files.size(), 2);
    QList<QImage> charts;
    for (const QString &file : files) {
        const QImage image(home.filePath(file));
        QCOMPARE(image.size(), ReportBuilder::chartImageSize);
        int blue = 0, red = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Each comparison adds 0 or 1. The wide margins also accept pixels blended
                // slightly by antialiasing, while white, grey and black fail because their
                // channels are equal.
                blue += c.blue() > 180 && c.red() < 90 && c.green() < 90;
                red += c.red() > 180 && c.blue() < 90 && c.green() < 90;
            }
        }
        // A blank chart or one with a single curve fails here; the message gives both counts to
        // help adjust the threshold.
        QVERIFY2(blue > 2000 && red > 2000,
                 qPrintable(QStringLiteral("%1: %2 blue, %3 red").arg(file).arg(blue).arg(red)));
        charts << image;
    }
    // The offsets 0 and 12 must show; equal images would mean one chart was used for both pages.
    QVERIFY(charts[0] != charts[1]);
}

void TestReport::cancelledPrintBuildsNothing()
{
    QTransformer t(false);
    addMeasured(t, QStringLiteral("M"), 0);
    ScriptedPrompts user;
    // Makes the print dialog answer as if the user had cancelled it.
    user.printAccepted = false;
    t.printReport();
    QCOMPARE(user.kinds(), QStringList{QStringLiteral("printDialog")});
    // init() emptied the directory, so any file here would come from charts plotted before the
    // dialog was answered.
    QVERIFY(QDir(workDir()).entryList(QDir::Files).isEmpty());
}

void TestReport::editedTemplateUsed()
{
    QTransformerModuleSettings settings;
    QFile title(settings.getTransformerPrintTemplateFileName());
    QVERIFY(title.open(QIODevice::WriteOnly | QIODevice::Truncate));
    title.write("<h1>Протокол objectName</h1>");
    // Closing flushes the buffered text to disk before pdfReport() reads the template.
    title.close();
    QTransformer t(false);
    ObjectRecord r = t.getRecord();
    r.objectName = QStringLiteral("T-7");
    t.setRecord(r);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("r.pdf"));
    QVERIFY(t.pdfReport(pdf));
    // Removed before the skip below, which returns from the function, so that the edited title
    // does not carry over into other tests. Up to here no external tool is needed, so the export
    // is checked even where pdftotext is absent.
    QFile::remove(settings.getTransformerPrintTemplateFileName());
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext not installed");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    QVERIFY(
        QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Протокол T-7")));
}

// Three measurements, the middle one never measured: the title page, a page per measurement and
// the conclusion page, each with the date and its number among all pages.
void TestReport::pagesNumberedDatedAndSigned()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext not installed");
    QTransformer t(false);
    ObjectRecord r = t.getRecord();
    r.customerMeasuringOrganisationName = QStringLiteral("Иванов И. И.");
    t.setRecord(r);
    addMeasured(t, QStringLiteral("M0"), 0);
    t.insertMeasure(1, true);
    t.getMeasure(1)->setMeasureID(QStringLiteral("M1"));
    addMeasured(t, QStringLiteral("M2"), 6);
    t.setReportConclusion(QStringLiteral("Деформаций обмоток не выявлено."));
    const QStringList pages = writtenPages(t);
    // The title spreads over two pages: 2 + 3 measurements + 1 conclusion = 6. The indices below
    // rest on this, with measurement i on page 2 + i.
    QCOMPARE(pages.size(), 6);
    const QString date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    for (int i = 0; i < pages.size(); ++i) {
        // Both numbers matter: the total has to be known on the first page already, as in "1 из
        // 6".
        QVERIFY2(pages[i].contains(QStringLiteral("Страница %1 из %2").arg(i + 1).arg(6)),
                 qPrintable(QString::number(i)));
        QVERIFY(pages[i].contains(QStringLiteral("Дата отчета: ") + date));
    }
    // Each section of the title stays whole on its page.
    QVERIFY(pages[0].contains(QStringLiteral("Данные объекта измерений")));
    QVERIFY(pages[1].contains(QStringLiteral("Настройки измерений")));
    QVERIFY(pages[1].contains(QStringLiteral("Остаточная намагниченность")));
    for (int i = 0; i < 3; ++i)
        QVERIFY(pages[2 + i].contains(QStringLiteral("M%1").arg(i)));
    const QString last = pages.last();
    QVERIFY(last.contains(QStringLiteral("Заключение")));
    QVERIFY(last.contains(QStringLiteral("Деформаций обмоток не выявлено.")));
    QVERIFY(last.contains(QStringLiteral("Измерения провел")));
    QVERIFY(last.contains(QStringLiteral("Иванов И. И.")));
    QVERIFY(last.contains(QStringLiteral("Проверил")));
}

void TestReport::unmeasuredPageHasNoImage()
{
    QTransformer t(false);
    addMeasured(t, QStringLiteral("M0"), 0);
    t.insertMeasure(1, true);
    QTemporaryDir out;
    QVERIFY(t.pdfReport(out.filePath(QStringLiteral("r.pdf"))));
    QString page = ReportBuilder::readTemplate(QString(), QTransformerModuleSettings::builtInDir() +
                                                              QStringLiteral("page.html"));
    // The placeholder checked below shows that only the image goes and the rest of the page
    // template stays.
    page = ReportPages::withoutImage(page);
    QVERIFY(!page.contains(QStringLiteral("<img")));
    QVERIFY(page.contains(QStringLiteral("measureComments")));
}

// Every value that has a unit shows it in the PDF as the editors do; free-text winding values get
// it on each line that ends in a number, and an empty value gets none. Figures the program formats
// have the decimal comma; free text keeps the separator it was typed with.
void TestReport::unitsBesideValues()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext not installed");
    QTransformer t(false);
    ObjectRecord r = t.getRecord();
    r.ratedFrequency = 60;
    r.cableLength = 12.5;
    // Three cases in one value: a line ending in a number gets the unit, a line with its own unit
    // must not get a second one, and a line of words gets none.
    r.maxRatedPower = QStringLiteral("ВН 250\nНН 40 МВА\nпо паспорту");
    // The first line ends in a space and a carriage return, which must not hide the number before
    // them. The other two differ in decimal separator, and both must stay as typed.
    r.ratedVoltage = QStringLiteral("ВН 110 \r\nНН 10,5\nСН 38.5");
    r.shortcutVoltage = QString();
    t.setRecord(r);
    addMeasured(t, QStringLiteral("M0"), 0);
    QMeasurement *m = t.getMeasure(0);
    m->setGeneratorAmplitudeString(QStringLiteral("2"));
    m->setTransformerTemperatureString(QStringLiteral("25"));
    m->setUnshieldedCableLengthString(QStringLiteral("300"));
    // Values are joined to units by no-break spaces; turning those into plain ones lets the
    // expected strings below be written normally.
    const QString text =
        writtenPages(t).join(QLatin1Char('\n')).replace(QChar::Nbsp, QLatin1Char(' '));

    const QList<QPair<const char *, QString>> shown = {
        {"ratedFrequency", QStringLiteral("60 Гц")},
        {"cableLength", QStringLiteral("12,5 м")},
        {"maxRatedPower", QStringLiteral("ВН 250 МВА")},
        {"maxRatedPower, own unit", QStringLiteral("НН 40 МВА\n")},
        {"maxRatedPower, a word", QStringLiteral("по паспорту\n")},
        {"ratedVoltage", QStringLiteral("ВН 110 кВ")},
        {"ratedVoltage, decimal comma", QStringLiteral("НН 10,5 кВ")},
        {"ratedVoltage, as typed", QStringLiteral("СН 38.5 кВ")},
        {"generatorAmplitude", QStringLiteral("2,00 В")},
        {"transformerTemperature", QStringLiteral("25 °C")},
        {"unshieldedCableLength", QStringLiteral("300 мм")},
    };
    for (const auto &[field, expected] : shown)
        QVERIFY2(text.contains(expected), field);
    // The caption wraps onto a second line: nothing stands beside it up to the next row.
    static const QRegularExpression emptyRow(QStringLiteral(
        "Напряжения короткого замыкания каждой\\s+пары обмоток\\s+Номинальная частота"));
    QVERIFY2(emptyRow.match(text).hasMatch(), "an empty value without its unit");
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here,
// after the declaration.
ORVIX_TEST_MAIN(TestReport)
#include "tst_report.moc"
