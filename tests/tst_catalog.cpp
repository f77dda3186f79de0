/*
 * Checks the Russian translation catalog at two levels: the XML source file on disk and the
 * compiled .qm loaded from the resources. The compiled side is queried directly through one shared
 * translator, which must be loaded before the other tests run. The source side is parsed into a
 * hash of contexts, each holding a hash from source text to translation, and is then compared with
 * two hand-kept tables: the texts that must exist and the number of entries per context. A last
 * test joins both sides by looking up every parsed entry in the compiled catalog. A new text or
 * context therefore needs the tables, the source file and the compiled catalog to change together.
 */
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>
#include <vector>

namespace {

// The path is built by joining adjacent literals, so ORVIX_SOURCE_DIR has to expand to a string
// literal. The tests read the file from the source tree, which must be present at that place when
// they run.
const char *const tsPath = ORVIX_SOURCE_DIR "/src/resources/translations/Orvix_ru.ts";

// One context with the source texts that must have a finished, non-empty translation. The strings
// are literals, so nothing here owns or frees them.
struct ContextTexts
{
    // Has to match the name element in the catalog source exactly, since it is used as a hash key.
    const char *context;
    // May be empty: such a context still needs its row here, because the count check looks every
    // context up in this table.
    std::vector<const char *> sources;
};

// The texts every context must translate; the code of each class relies on these exact sources.
const std::vector<ContextTexts> &documentedTexts()
{
    // Built once, on the first call. Order does not matter, but spelling does: case, trailing
    // blanks, ampersands and line breaks are all part of the lookup key. Where a long text is
    // split over several literals they form one entry, and a comma between them would turn it into
    // several.
    static const std::vector<ContextTexts> texts = {
        {"Commands",
         {"AutoSignalCorrect CRC Error",
          "Can't open",
          "Can't open %1, error code %2",
          "Connected",
          "Error AutoSignalCorrect: invalid number of bytes received",
          "Error GenOutState: invalid number of bytes received",
          "Error GetAllParams: invalid number of bytes received",
          "Error MGetLPointInArea: invalid number of bytes received",
          "Error MGetPeriod: invalid number of bytes received",
          "Error: invalid response from device, the status of the generator %1",
          "GenOutState CRC Error",
          "GetAllParams CRC Error",
          "MGetLPointInArea CRC Error",
          "MGetPeriod CRC Error",
          "No port name specified",
          "Not Connected",
          "Power Off",
          "Power Off or Connection Error",
          "Wait read",
          "Wait read response timeout %1",
          "Wait write",
          "Wait write request timeout %1"}},
        {"ComparisonDock", {}},
        {"ComparisonReport", {}},
        {"ComparisonTable", {}},
        {"CurveComparison", {}},
        {"MainWindow",
         {"&About",
          "&Close Compared Object",
          "&Compare Objects",
          "&Down Measure",
          "&Edit Measure",
          "&Edit Object Data",
          "&File",
          "&Help",
          "&Load Measure",
          "&Measure",
          "&New Measure",
          "&New Object",
          "&Open Object",
          "&Print Object Report",
          "&Save Measure",
          "&Save Object",
          "&Start Measure",
          "&Stop Measure",
          "&Up Measure",
          "&View",
          "Orvix 1.0.1",
          "Orvix data files (*.orxd)",
          "Orvix files (*.orx)",
          "Orvix files (*.orx);;Text's files (*.txt)",
          "About &Qt",
          "About Orvix",
          "Attention",
          "Attention!",
          "AutoSignalCorrect is not successful",
          "AutoSignalCorrection was Sucsessful",
          "Compare objects",
          "Comparing Object",
          "Connected",
          "Create a new measure",
          "Create a new object",
          "Create new measure",
          "Data error #1 in MGetLPointInArea",
          "Disconnected",
          "Disconnected, Not verified, Gen Off",
          "E&xit",
          "Edit measure",
          "Edit measurement: %1",
          "Edit object data",
          "Emergency Stop",
          "Error",
          "Error!",
          "Error: %1.",
          "Exit the application",
          "File",
          "Gen Off",
          "Gen On",
          "Invalid command indexes stack",
          "Load an existing measure",
          "Load measure .orxd file",
          "Main Object",
          "MainWindow",
          "Measure",
          "Measure %1 is not empty! You would like to append data?",
          "Measurement failed to start",
          "Measurement points quantity is invalid.",
          "Move Measure Down",
          "Move Measure Up",
          "Not verified",
          "Object Data",
          "Open an existing object",
          "Open object .orx file to compare",
          "Open object from .orx file",
          "PDF files (*.pdf)",
          "Power off",
          "Print object report",
          "Procedure MGetPeriod is not successful",
          "Save &As...",
          "Save Object Report To .pdf file",
          "Save Object Report To P&df",
          "Save measure to .orxd file",
          "Save object report to PDF",
          "Save object to .orx file",
          "Save the measure to disk",
          "Save the object to disk",
          "Save the object under a new name",
          "Show the Qt library's About box",
          "Show the application's About box",
          "Start Measure",
          "Stop Measure",
          "Sucsess",
          "The device needs to be calibrated.",
          "The document has been modified.\nDo you want to save your changes?",
          "The measurement will be overwritten.\nDo you want to proceed?",
          "The object being compared is already open.",
          "The program <b>Orvix</b> is designed to obtain frequency-amplitude <cr> characteristics "
          "of transformers, with the ability to store and display the information. Developed in "
          "the environment Qt Creator",
          "Verified",
          "Warning!"}},
        {"QAFRChart",
         {"Frequency : ", "Hz", "MHz", "Move to bottom left", "Move to bottom right",
          "Move to top center", "Move to top left", "Move to top right", "dB", "grad", "kHz"}},
        {"QMeasurement",
         {"Apply",
          "Cancel",
          "Comments: ",
          "DETC position: ",
          "Generator amplitude: ",
          "Generator connected to: ",
          "Grounded object terminals: ",
          "Input 2 connected to: ",
          "Linked object terminals: ",
          "Load\nDefault",
          "Measurement date: ",
          "Measurement time: ",
          "OK",
          "OLTC position: ",
          "Object filling: ",
          "Object tempereture: ",
          "Previous OLTC position: ",
          "Unshielded cable length: ",
          "no",
          "yes"}},
        {"QTransformer",
         {" Loading", "Orvix", "Apply", "Cancel", "Cannot write file %1:\n%2.", "Edit Object Data",
          "Edit measurement: %1", "Fill in the transformer information", "Measure ", "OK",
          "Transformer Data Loading"}},
        {"ReportPages", {}},
        {"ReportConclusionDialog", {}},
        {"DiscardGuard", {}},
        {"SaveFile", {}},
        {"RegularFile", {}},
        {"RecentFilesMenu", {}},
        {"SweepPresets", {}},
        {"Impedance", {}},
        {"QTransformerModuleSettings",
         {"Browse...", "HTML files (*.html)", "Measurement parameters", "Page template : ", "Paths",
          "Select measure page .html template file", "Select title page .html template file",
          "Select work directory", "Title template : ", "Work directory : "}},
        {"TestType", {}},
        {"TestPlan", {}},
        {"BandComparison", {}},
        {"TestPlanDialog", {}},
        {"TerminalNotations", {}},
        {"ObjectComparisonDock", {}},
        {"ObjectComparisonTable", {}},
        {"ObjectComparisonReport", {}},
        {"ArchiveController", {}},
        {"ArchiveIndexer", {}},
        {"ArchiveDock", {}},
        {"ArchiveTrend", {}},
        {"ArchiveTrendDialog", {}},
        {"TestReport", {}},
        {"SweepCompleteness", {}},
        {"ExchangeCommands", {}},
        {"CsvImportDialog", {}},
        {"DeviceStatus", {}},
        {"RunMessages", {}},
        {"DeviceProbe", {}},
    };
    // Returned by reference to the one static vector, so that begin() and end() taken from
    // separate calls belong to the same container, as the std::find_if search in
    // sourceFileHoldsEveryDocumentedText needs.
    return texts;
}

// Entries a context holds beyond its documented texts. A change that adds new user texts to a
// context raises the figure of that context here in the same commit.
struct ContextCount
{
    // Must also occur in documentedTexts(), otherwise the count check fails before it compares any
    // figure.
    const char *context;
    // Has to equal the length of the context's list in documentedTexts(), so a text added to or
    // removed from that list changes this figure too.
    int documented;
    // These entries are only counted, not named, so a failing total tells which context changed
    // but not which text.
    int addedLater;
};
// One row per context in the catalog source, in any order. The sum of both figures is the exact
// number of entries: QAFRChart has 11 + 30 = 41. A surplus entry fails the test just as a lost one
// does.
const ContextCount contextCounts[] = {
    {"Commands", 22, 0},
    {"MainWindow", 92, 63},
    {"QAFRChart", 11, 30},
    {"QMeasurement", 20, 8},
    {"QTransformer", 11, 8},
    {"QTransformerModuleSettings", 10, 19},
    {"CurveComparison", 0, 5},
    {"ComparisonDock", 0, 10},
    {"ComparisonReport", 0, 14},
    {"ComparisonTable", 0, 15},
    {"TestType", 0, 13},
    {"TestPlan", 0, 14},
    {"BandComparison", 0, 18},
    {"ReportPages", 0, 4},
    {"ReportConclusionDialog", 0, 11},
    {"DiscardGuard", 0, 2},
    {"SaveFile", 0, 1},
    {"RegularFile", 0, 1},
    {"RecentFilesMenu", 0, 5},
    {"SweepPresets", 0, 3},
    {"TestPlanDialog", 0, 33},
    {"ObjectComparisonDock", 0, 2},
    {"ObjectComparisonTable", 0, 15},
    {"TerminalNotations", 0, 4},
    {"ObjectComparisonReport", 0, 1},
    {"ArchiveController", 0, 46},
    {"ArchiveIndexer", 0, 2},
    {"ArchiveDock", 0, 27},
    {"ArchiveTrend", 0, 4},
    {"ArchiveTrendDialog", 0, 8},
    {"SweepCompleteness", 0, 6},
    {"ExchangeCommands", 0, 44},
    {"CsvImportDialog", 0, 51},
    {"DeviceStatus", 0, 1},
    {"RunMessages", 0, 9},
    {"Impedance", 0, 15},
    {"DeviceProbe", 0, 7},
    {"TestReport", 0, 70},
};

// The value stored for one source text. It sits in the inner hash of TsContexts, whose outer key
// is the context name, so equal source texts in different contexts, such as "OK", stay apart.
struct TsMessage
{
    QString translation;
    // False when the translation element has a non-empty type attribute, which the format uses for
    // states such as "unfinished". A documented text in that state is reported as missing.
    bool finished = true;
};
using TsContexts = QHash<QString, QHash<QString, TsMessage>>;

// Reads the catalog source the way lrelease does: per context, source text to translation.
// Duplicate sources within a context are reported, because lrelease would keep only one.
bool readTs(TsContexts &contexts, QStringList &duplicates, QString &error)
{
    QFile file(QString::fromUtf8(tsPath));
    // An unreadable file leaves contexts empty and hands the reason back in error, which the
    // callers print as their failure message.
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QXmlStreamReader xml(&file);
    // These three variables carry state from one element to the next. That works because the
    // format puts the context name before its messages and the source before its translation.
    QString context;
    QString source;
    TsMessage message;
    // atEnd() also turns true after a parse error, so malformed XML ends the loop instead of
    // spinning. The hasError() check below then tells a broken file from one read to its end.
    while (!xml.atEnd()) {
        xml.readNext();
        // Closing tags, whitespace and text between elements are passed over, since
        // readElementText() already consumes the content of the elements that matter.
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            // The reader resolves XML entities, so "&amp;File" in the file becomes "&File" here
            // and can be compared with the plain literals of the tables. An unexpected child
            // element inside raises a parse error, which makes the whole read fail.
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // Both fields of message are overwritten for each translation, so nothing from the
            // previous entry leaks into this one.
            message.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            message.translation = xml.readElementText();
            // The subscript creates the context on its first translation, so a context without
            // messages never appears in the hash or in its size. Only context and source form the
            // key: two entries that differ merely in their disambiguating comment count as
            // duplicates too.
            if (contexts[context].contains(source))
                duplicates << context + QLatin1Char('/') + source;
            // A repeated source replaces the earlier translation, which would go unnoticed in the
            // counts if it were not recorded in duplicates first.
            contexts[context].insert(source, message);
        }
    }
    // Entries read before the error are still in contexts, so callers must look at the return
    // value before using them.
    if (xml.hasError()) {
        error = xml.errorString();
        return false;
    }
    return true;
}

} // namespace

// Qt Test calls the private slots by name: initTestCase() first, then the tests in order of
// declaration. A slot with a partner ending in _data runs once for each row that the partner adds.
class TestCatalog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void specialEntries_data();
    void specialEntries();
    void prefixEntriesMatchFullMessages_data();
    void prefixEntriesMatchFullMessages();
    void sourceFileHoldsEveryDocumentedText();
    void compiledCatalogMatchesSource();

private:
    // Loaded once in initTestCase() and only read afterwards. It is asked directly and not
    // installed in the application, so the lookups do not depend on other translators.
    QTranslator translator;
    // Gives an empty string when the catalog has no such entry. Unlike tr(), it does not fall back
    // to the source text, so a missing translation cannot pass as a present one.
    QString lookUp(const char *context, const char *source) const
    {
        return translator.translate(context, source);
    }
};

void TestCatalog::initTestCase()
{
    // A failure here keeps the other tests from running, since Qt Test stops when initTestCase()
    // fails.
    QVERIFY(translator.load(QStringLiteral(":/Orvix_ru.qm")));
}

// Picks entries whose exact form is easy to spoil while editing: doubled blanks, cut words, line
// breaks, placeholders and markup. The expected texts are compared character by character and must
// not be tidied up here alone.
void TestCatalog::specialEntries_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    // Decodes the literals as UTF-8, which the Cyrillic texts depend on. The name labels the row
    // in the test output.
    const auto row = [](const char *name, const char *context, const char *source,
                        const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(context) << QString::fromUtf8(source)
                            << QString::fromUtf8(expected);
    };
    row("window title", "MainWindow", "Orvix 1.0.1", "Орвикс 1.0.1");
    row("initial status", "MainWindow", "Disconnected, Not verified, Gen Off",
        "Прибор не подключен, Соединение не проверено, Генератор отключен");
    row("form title", "MainWindow", "MainWindow", "Главное окно");
    row("not connected, two blanks", "Commands", "Not Connected", "Прибор не  подключен");
    // This translation and the next two stop in the middle of a word because they are leading
    // parts of longer messages. They are 10, 9 and 10 characters long, the same lengths that
    // prefixEntriesMatchFullMessages() checks.
    row("can't open prefix", "Commands", "Can't open", "Не возможн");
    row("wait read prefix", "Commands", "Wait read", "Закончило");
    row("wait write prefix", "Commands", "Wait write", "Закончилос");
    row("measurement OK", "QMeasurement", "OK", "Применить и закрыть");
    row("object OK", "QTransformer", "OK", "Применить и закрыть");
    // The line break belongs to the source key although the translation has none, so the lookup
    // fails if it is left out.
    row("load default on one line", "QMeasurement", "Load\nDefault",
        "Загрузить значения по умолчанию");
    row("message box title", "QTransformer", "Orvix", "Орвикс");
    row("file menu", "MainWindow", "&File", "&Файл");
    row("help menu", "MainWindow", "&Help", "&Помощь");
    // The translation has a blank before its line break, and the comparison includes it.
    row("save question keeps line break", "MainWindow",
        "The document has been modified.\nDo you want to save your changes?",
        "Данные объекта были изменены. \nВы хотите сохранить изменения?");
    // Both placeholders have to survive in the translation, or the file name and the reason could
    // not be filled in.
    row("write error keeps line break", "QTransformer", "Cannot write file %1:\n%2.",
        "Невозможно записать файл %1:\n%2.");
    // The translation carries three <cr> marks against one in the source, so the markup is not
    // expected to match one to one.
    row("about text keeps markup", "MainWindow",
        "The program <b>Orvix</b> is designed to obtain frequency-amplitude <cr> characteristics "
        "of transformers, with the ability to store and display the information. Developed in "
        "the environment Qt Creator",
        "Программа <b>Орвикс</b> предназначена для получения амплитудно-частотных <cr> и "
        "фазо-частотных характеристик трансформаторов, реакторов и подобных объектов <cr> с "
        "возможностью сохранения и обображения полученной информации.<cr> Разработано в среде "
        "Qt Creator");
    row("filling yes", "QMeasurement", "yes", "да");
    row("filling no", "QMeasurement", "no", "нет");
}

void TestCatalog::specialEntries()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    // The byte arrays made by toUtf8() live until the end of the full expression, long enough for
    // translate() to read their pointers.
    QCOMPARE(translator.translate(context.toUtf8().constData(), source.toUtf8().constData()),
             expected);
}

// The length column counts characters of the Russian prefix, not of the English source, although
// the two happen to be equal: "Закончило" and "Wait read" both have 9. A new translation of a full
// message may need a new length here.
void TestCatalog::prefixEntriesMatchFullMessages_data()
{
    QTest::addColumn<QString>("prefixSource");
    QTest::addColumn<QString>("fullSource");
    QTest::addColumn<int>("length");
    QTest::newRow("can't open") << "Can't open"
                                << "Can't open %1, error code %2" << 10;
    QTest::newRow("wait read") << "Wait read"
                               << "Wait read response timeout %1" << 9;
    QTest::newRow("wait write") << "Wait write"
                                << "Wait write request timeout %1" << 10;
}

// The device link recognises its own error texts by these prefixes, so they must follow the
// translations of the full messages whenever those change.
void TestCatalog::prefixEntriesMatchFullMessages()
{
    QFETCH(QString, prefixSource);
    QFETCH(QString, fullSource);
    QFETCH(int, length);
    const QString prefix = lookUp("Commands", prefixSource.toUtf8().constData());
    const QString full = lookUp("Commands", fullSource.toUtf8().constData());
    // Reports a missing full message as such, before the comparison below would fail with a less
    // clear cause.
    QVERIFY(!full.isEmpty());
    // Pins the length separately, since a prefix that was shortened or extended could otherwise be
    // put down to a changed full message.
    QCOMPARE(prefix.size(), length);
    // left() returns the whole text if it is shorter than length, so a full message that has
    // become too short fails here as well.
    QCOMPARE(prefix, full.left(length));
}

void TestCatalog::sourceFileHoldsEveryDocumentedText()
{
    TsContexts contexts;
    QStringList duplicates;
    QString error;
    QVERIFY2(readTs(contexts, duplicates, error), qPrintable(error));
    // Comes before the counting, because the hash keeps one entry per source: with a duplicate its
    // size would be lower than the number of entries in the file.
    QVERIFY2(duplicates.isEmpty(), qPrintable(duplicates.join(QLatin1String(", "))));

    // Gathers all gaps before failing, so that one run names every missing text as context/source.
    QStringList missing;
    for (const ContextTexts &texts : documentedTexts()) {
        // An unknown context gives an empty hash, so each of its documented texts is listed as
        // missing. The const reference keeps the returned temporary alive for the inner loop.
        const auto &messages = contexts.value(QString::fromUtf8(texts.context));
        for (const char *source : texts.sources) {
            const auto it = messages.constFind(QString::fromUtf8(source));
            if (it == messages.constEnd() || it->translation.isEmpty() || !it->finished)
                missing << QString::fromUtf8(texts.context) + QLatin1Char('/') +
                               QString::fromUtf8(source);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));

    // Catches a context that was added to the source file without a row in contextCounts. The loop
    // below covers the other direction, since each row expects at least one entry.
    QCOMPARE(contexts.size(), int(std::size(contextCounts)));
    for (const ContextCount &count : contextCounts) {
        // Compares the characters, because the two tables hold separate literals whose addresses
        // need not be equal.
        const auto it = std::find_if(
            documentedTexts().begin(), documentedTexts().end(),
            [&](const ContextTexts &t) { return qstrcmp(t.context, count.context) == 0; });
        QVERIFY(it != documentedTexts().end());
        // Checks the hand-written figure against the list itself, so the total below cannot be
        // made to fit by shifting entries between the two figures.
        QCOMPARE(int(it->sources.size()), count.documented);
        QVERIFY2(contexts.value(QString::fromUtf8(count.context)).size() ==
                     count.documented + count.addedLater,
                 count.context);
    }
}

// Every entry of the source file reaches the compiled catalog unchanged, including line breaks
// and markup, so nothing is lost between the catalog source and the program.
void TestCatalog::compiledCatalogMatchesSource()
{
    TsContexts contexts;
    QStringList duplicates;
    QString error;
    QVERIFY2(readTs(contexts, duplicates, error), qPrintable(error));
    for (auto c = contexts.constBegin(); c != contexts.constEnd(); ++c) {
        // Kept in a variable so that the pointer from constData() stays valid through the whole
        // inner loop.
        const QByteArray context = c.key().toUtf8();
        for (auto m = c->constBegin(); m != c->constEnd(); ++m) {
            // Asks with the parsed source text, so an entry that the compiled catalog lacks comes
            // back empty and differs from its translation. The failure message names the first
            // such entry, and the test stops there.
            const QString compiled = lookUp(context.constData(), m.key().toUtf8().constData());
            QVERIFY2(compiled == m->translation, qPrintable(c.key() + QLatin1Char('/') + m.key()));
        }
    }
}

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file,
// and it must follow the class definition.
ORVIX_TEST_MAIN(TestCatalog)
#include "tst_catalog.moc"
