/*
 * Checks the HTML templates built into the program's resources against the placeholder words the
 * report relies on. A data function supplies a template name with its list of words, and
 * placeholders() loads that template and tests it in both directions: each listed word stands in
 * it once, and each Latin word a reader would see is on the list. A last test pins the exact
 * markup of the page break and the section headings. When a placeholder is added to or removed
 * from a template, its list here has to change with it.
 */
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtTest>

namespace {

// Gives an empty string when the resource cannot be opened, so a caller must check for that before
// it draws conclusions from the text.
QString builtIn(const QString &name)
{
    QFile file(QStringLiteral(":/DefaultTransformerSettings/QTransformer/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Counts whole words, because \b needs a word boundary on both sides: looking for "deviceName" in
// "deviceNames deviceName" gives 1. The word goes into the pattern unescaped, so it must hold no
// characters special to regular expressions.
int occurrences(const QString &text, const QString &word)
{
    const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(word));
    int count = 0;
    // The match itself is not needed, but next() must still be called to move the iterator on, or
    // the loop would not end.
    for (auto it = re.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace

// The report fills the built-in templates by replacing placeholder words; a word missing from a
// template, or standing in it twice, silently drops or repeats a value in every report.
class TestReportTemplates : public QObject
{
    Q_OBJECT

private slots:
    void placeholders_data();
    void placeholders();
    void pageStartsWithPageBreak();
};

// A row's name shows up in the test output, so a failure tells which template is at fault. Some
// words, such as deviceName, belong to both templates and are listed in both rows.
void TestReportTemplates::placeholders_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("title") << "title.html"
                           << QStringList{"objectName",
                                          "manufacturingPlantName",
                                          "objectLabel",
                                          "manufacturingYear",
                                          "transformerSerialNumber",
                                          "maxRatedPower",
                                          "ratedVoltage",
                                          "shortcutVoltage",
                                          "ratedFrequency",
                                          "windingConfiguration",
                                          "phaseCount",
                                          "typeTransformerName",
                                          "configurationTransformerName",
                                          "structureTransformerName",
                                          "configurationOLTCName",
                                          "configurationDETCName",
                                          "organizationName",
                                          "operationOrganizationName",
                                          "transformerComments",
                                          "objectPlaceName",
                                          "locationName",
                                          "surroundingConditionsName",
                                          "objectComments",
                                          "deviceType",
                                          "deviceName",
                                          "deviceManufacturerName",
                                          "deviceSerialNumber",
                                          "deviceCalibrationDate",
                                          "deviceComments",
                                          "measuringOrganisationName",
                                          "customerMeasuringOrganisationName",
                                          "measuringOrganisationComments",
                                          "remanentMagnetization",
                                          "tankGrounding",
                                          "typeMeasure",
                                          "cableGroundingLength",
                                          "cableLength",
                                          "reasonMeasure",
                                          "commonComments"};
    QTest::newRow("page") << "page.html"
                          << QStringList{"measureName",
                                         "measureID",
                                         "dateMeasure",
                                         "timeMeasure",
                                         "manufacturingPlantName",
                                         "transformerSerialNumber",
                                         "deviceName",
                                         "generatorAmplitude",
                                         "inputTerminalName",
                                         "outputTerminalName",
                                         "linkedTerminalNames",
                                         "groundedTerminalNames",
                                         "testType",
                                         "positionOLTC",
                                         "previousPositionOLTC",
                                         "positionDETC",
                                         "transformerTemperature",
                                         "filling",
                                         "measureComments",
                                         "unshieldedCableLength",
                                         "dataImage"};
}

void TestReportTemplates::placeholders()
{
    QFETCH(QString, templateName);
    QFETCH(QStringList, words);
    const QString html = builtIn(templateName);
    // Stops at a missing or empty template here; otherwise the loop below would blame the first
    // word of the list.
    QVERIFY(!html.isEmpty());
    // Exactly one is required: 0 means the value has nowhere to go, 2 means it would be printed
    // twice. The message names the word that failed.
    for (const QString &word : words)
        QVERIFY2(occurrences(html, word) == 1, qPrintable(word));

    // Every word of the visible text other than a placeholder is Russian, so no stray Latin word
    // can be mistaken for a value that was never filled in.
    QTextDocument document;
    // The plain text leaves out tags and attributes, so Latin letters in the markup, such as those
    // of a style, are not taken for visible words.
    document.setHtml(html);
    // Matches runs of Latin letters alone, so a placeholder containing a digit or an underscore
    // would be cut into pieces that are not on the list. Placeholder names therefore have to
    // consist of letters.
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]+"));
    // Here next() is called in the body because the matched word is used; calling it in the loop
    // header as well would skip every second word.
    for (auto it = latinWord.globalMatch(document.toPlainText()); it.hasNext();) {
        const QString word = it.next().captured();
        QVERIFY2(words.contains(word), qPrintable(word));
    }
}

void TestReportTemplates::pageStartsWithPageBreak()
{
    // The empty paragraph ends the page before it, so whatever follows in the template starts on a
    // fresh page. It must come first: any text placed before it would land on the previous page.
    QVERIFY(builtIn(QStringLiteral("page.html"))
                .startsWith(QStringLiteral("<p style=\"page-break-after:always\"></p>")));
    const QString title = builtIn(QStringLiteral("title.html"));
    // The headings are kept as UTF-8 bytes and converted with fromUtf8 for the search. The whole
    // tag is compared, so a change to the style or the spacing inside it fails the test just as a
    // changed title does.
    for (const char *section :
         {"Данные объекта измерений", "Данные о месте проведения измерений",
          "Параметры измерительного оборудования", "Сведения об организации, проводившей измерения",
          "Настройки измерений"})
        QVERIFY2(title.contains(QStringLiteral("<h3 style=\"margin-left: 30px;\">") +
                                QString::fromUtf8(section) + QStringLiteral("</h3>")),
                 section);
}

ORVIX_TEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
