/*
 * Checks that a QTransformer keeps its measurements, its table and the measurement editor in step
 * while rows are added, copied, planned, edited, moved and removed. Each test builds its own
 * object, changes it, and reads terminals, settings and table cells back as strings through the
 * helpers at the top, so one comparison covers a whole row or column. Dialogs run modally, so a
 * handler is registered with ModalDialog::whenModal before the call that opens one, and it has to
 * accept or reject the dialog for that call to return. The Russian catalogue installed in
 * initTestCase stays in force afterwards, which is why the expected type names are Russian.
 */
#include "analysis/testplan.h"
#include "measurement/qmeasurement.h"
#include "modaldialog.h"
#include "testenv.h"
#include "transformer/objectsweeps.h"
#include "transformer/qtransformer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// A measured measurement at the end of the object, with conditions of its own.
QMeasurement *addMeasured(QTransformer &object, const QString &input, const QString &output)
{
    // Inserting at count() appends, so the new measurement is the last one and its index is read
    // only after the insertion.
    object.insertMeasure(object.count(), true);
    const int index = object.count() - 1;
    QMeasurement *m = object.getMeasure(index);
    // Three points make the measurement non-empty; without them the isEmpty() checks on copies
    // would prove nothing.
    for (int i = 1; i <= 3; ++i)
        m->addAChDataSet(100.0 * i, -1.0 * i, 0.0);
    // Two ranges, the same number as the stored defaults, but with other values: a test that
    // looked at the count alone could not tell copied ranges from default ones.
    m->addMeasurementSettingsSet(100, 300, 40, 0.25);
    m->addMeasurementSettingsSet(300, 9000, 80, 0.5);
    m->setInputTerminalName(input);
    m->setOutputTerminalName(output);
    m->setLinkedTerminalNames(QStringLiteral("a b c"));
    m->setGeneratorAmplitudeString(QStringLiteral("2.50"));
    m->setPositionOLTC(QStringLiteral("9"));
    m->setPreviousPositionOLTC(QStringLiteral("8"));
    m->setPositionDETC(QStringLiteral("3"));
    m->setTransformerTemperatureString(QStringLiteral("31"));
    m->setFillingString(QStringLiteral("yes"));
    m->setUnshieldedCableLengthString(QStringLiteral("120"));
    m->setMeasureComments(QStringLiteral("after transport"));
    // The row gets a date and time as well, so that a copy without them shows they were left
    // behind on purpose.
    object.setMeasurementDateTime(index, QDate(2024, 5, 6), QTime(10, 30));
    // Lets the row's boxes be ticked; the removal test needs that, and the duplicate test expects
    // the copy not to inherit it.
    object.setMeasureCheckable(index);
    return m;
}

// Writes each range as start-stop/points/time, joined by spaces, so a single QCOMPARE covers all
// ranges and prints both sides when it fails. A range from 100 to 300 with 40 points a decade and
// time 0.25 reads "100-300/40/0.25".
QString ranges(const QMeasurement *m)
{
    QStringList text;
    for (int i = 0; i < m->countRanges(); ++i)
        text << QStringLiteral("%1-%2/%3/%4")
                    .arg(m->getStartFrequency(i))
                    .arg(m->getStopFrequency(i))
                    .arg(m->getCountPointsPerDecade(i))
                    .arg(m->getMeasurementTime(i));
    return text.join(QLatin1Char(' '));
}

// Joins the conditions a new measurement takes over from the previous one. Terminals, comments and
// date are left out because a new row and a duplicate treat them differently, so the tests check
// those one by one.
QString conditions(const QMeasurement *m)
{
    return QStringList{m->getGeneratorAmplitudeString('f', 2), m->getPositionOLTC(),
                       m->getPreviousPositionOLTC(),           m->getPositionDETC(),
                       m->getTransformerTemperatureString(),   m->getFillingString(),
                       m->getUnshieldedCableLengthString()}
        .join(QLatin1Char('|'));
}

// Reads the tool tips, not the cell texts, because a cell shows a shortened type name and its tip
// the full one. Every row must already have an item in this column, since item() gives null for an
// empty cell.
QString typeColumn(QTransformer &object)
{
    QStringList cells;
    for (int r = 0; r < object.getMeasureTable()->rowCount(); ++r)
        cells << object.getMeasureTable()->item(r, QTransformer::testTypeColumn)->toolTip();
    return cells.join(QLatin1Char(','));
}

// The column as it would be written afresh from every measurement of the object.
QString typesReadAfresh(const QTransformer &object)
{
    // All measurements are passed together because the type of one row can depend on the terminals
    // of another. Where this differs from typeColumn(), a kept type was not renewed.
    QList<QMeasurement *> measures;
    for (int i = 0; i < object.count(); ++i)
        measures << object.getMeasure(i);
    QStringList names;
    for (const TestType type : ObjectSweeps::testTypes(measures))
        names << testTypeName(type);
    return names.join(QLatin1Char(','));
}

void setTerminals(QMeasurement *m, const QString &input, const QString &output)
{
    m->setInputTerminalName(input);
    m->setOutputTerminalName(output);
}

// The "№" column, top to bottom.
QStringList rowNumbers(QTransformer &object)
{
    QStringList numbers;
    const QTableWidget *table = object.getMeasureTable();
    for (int row = 0; row < table->rowCount(); ++row)
        numbers << table->item(row, 0)->text();
    return numbers;
}

} // namespace

// Qt Test runs initTestCase first and then the other private slots in the order declared. The
// tests hand nothing on to each other except the installed translator.
class TestObjectMeasures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newMeasureStartsFromThePreviousOne();
    void duplicateCopiesAllButWhatWasMeasured();
    void removeTakesTheCurvesOffFirst();
    void plannedMeasuresGetTheirTerminalsAndTypes();
    void editorShowsTheTypeOfTheTerminalsTyped();
    void editorWarnsOfAnImplausibleConnectionButApplies();
    void typeColumnFollowsEveryChange();

private:
    // A member and not a local, because installTranslator() does not take ownership and the
    // catalogue has to outlive initTestCase.
    QTranslator translator;
};

// The metatype is registered so that the signal spy in the removal test can carry the box name in
// a QVariant. If the catalogue does not load, QVERIFY fails here and Qt Test skips the remaining
// tests, whose expected texts depend on it.
void TestObjectMeasures::initTestCase()
{
    registerTransformerCheckBoxNameMetaType();
    QVERIFY(translator.load(QStringLiteral(":/Orvix_ru.qm")));
    QCoreApplication::installTranslator(&translator);
}

// Covers both sources of a new measurement's settings: the stored defaults in an empty object, and
// the last measurement once there is one.
void TestObjectMeasures::newMeasureStartsFromThePreviousOne()
{
    QTransformer object(false, nullptr, 0);
    // Registered first, because appendNewMeasure() does not return until its dialog is closed.
    ModalDialog::whenModal([](QDialog *d) { d->accept(); });
    object.appendNewMeasure(QStringLiteral("New"));
    // Taken while the object has no earlier measurement to copy from, so these are the stored
    // defaults.
    const QString defaults = ranges(object.getMeasure(0));
    QCOMPARE(object.getMeasure(0)->countRanges(), 2);

    QMeasurement *previous = addMeasured(object, QStringLiteral("B"), QStringLiteral("N"));
    ModalDialog::whenModal([](QDialog *d) { d->accept(); });
    object.appendNewMeasure(QStringLiteral("New"));
    QCOMPARE(object.count(), 3);
    const QMeasurement *next = object.getMeasure(2);
    QCOMPARE(ranges(next), ranges(previous));
    // Guards the comparison above: if the previous ranges happened to equal the defaults, a new
    // row that copied nothing would pass too.
    QVERIFY(ranges(next) != defaults);
    QCOMPARE(conditions(next), conditions(previous));
    // The connection, the comments and the measured data are the new measurement's own: the
    // connection is the standard set's next row (A → 0 is there, and B → N with the LV winding
    // shorted is another row).
    QCOMPARE(object.getMeasure(0)->getInputTerminalName(), QStringLiteral("A"));
    QCOMPARE(object.getMeasure(0)->getOutputTerminalName(), QStringLiteral("0"));
    QCOMPARE(next->getInputTerminalName(), QStringLiteral("B"));
    QCOMPARE(next->getOutputTerminalName(), QStringLiteral("0"));
    QVERIFY(next->getLinkedTerminalNames().isEmpty());
    QVERIFY(next->getMeasureComments().isEmpty());
    QVERIFY(next->isEmpty());
    QVERIFY(next->getTimeMeasureString().isEmpty());

    // Cancelled, the copy goes without a trace.
    ModalDialog::whenModal([](QDialog *d) { d->reject(); });
    object.appendNewMeasure(QStringLiteral("New"));
    QCOMPARE(object.count(), 3);
}

// A duplicate keeps the settings, conditions, terminals and comments but not the data, the date or
// the time, and it lands directly below its source.
void TestObjectMeasures::duplicateCopiesAllButWhatWasMeasured()
{
    QTransformer object(false, nullptr, 0);
    const QMeasurement *source = addMeasured(object, QStringLiteral("A"), QStringLiteral("N"));
    addMeasured(object, QStringLiteral("C"), QStringLiteral("N"));
    // addMeasured() has changed the object, so the flag is cleared to make the later isModified()
    // check speak for the duplication alone.
    object.setUnmodified();

    QVERIFY(object.duplicateMeasure(0));
    QCOMPARE(object.count(), 3);
    // With A in row 0 and C in row 1, the copy takes index 1 and pushes C to index 2, which is
    // checked below.
    const QMeasurement *copy = object.getMeasure(1);
    QCOMPARE(ranges(copy), ranges(source));
    QCOMPARE(conditions(copy), conditions(source));
    QCOMPARE(copy->getInputTerminalName(), QStringLiteral("A"));
    QCOMPARE(copy->getLinkedTerminalNames(), QStringLiteral("a b c"));
    QCOMPARE(copy->getMeasureComments(), QStringLiteral("after transport"));
    QVERIFY(copy->isEmpty());
    QVERIFY(copy->getDateMeasureString().isEmpty() && copy->getTimeMeasureString().isEmpty());
    QCOMPARE(object.getMeasure(2)->getInputTerminalName(), QStringLiteral("C"));
    // The source was made checkable in addMeasured(), but the copy has no points to draw, so its
    // box must not accept a tick.
    QVERIFY(!object.getMeasureTable()->cellWidget(1, 1)->findChild<QCheckBox *>()->isCheckable());
    QCOMPARE(rowNumbers(object), QStringList({"1", "2", "3"}));
    QVERIFY(object.isModified());
    // With three measurements, index 3 is one past the end: the call must return false and add
    // nothing.
    QVERIFY(!object.duplicateMeasure(3));
    QCOMPARE(object.count(), 3);
}

// Removing a row has to send an uncheck for each of its ticked boxes, so that whoever draws the
// curves can take them off.
void TestObjectMeasures::removeTakesTheCurvesOffFirst()
{
    QTransformer object(false, nullptr, 0);
    addMeasured(object, QStringLiteral("A"), QStringLiteral("N"));
    addMeasured(object, QStringLiteral("B"), QStringLiteral("N"));
    // Row 0 gets two ticks and row 1 one, so removing row 0 must send two signals, and clearing
    // the remaining row one more, three in all.
    object.setMeasureChecked(0, true, true);
    object.setMeasureChecked(1, true, false);
    QSignalSpy removed(&object, &QTransformer::uncheckBoxSendData);

    object.removeMeasure(0);
    QCOMPARE(removed.size(), 2);
    // The signal must name the index under which the curve was ticked, not one from after the
    // removal.
    QCOMPARE(removed[0][0].value<QTransformer::TransformerCheckBoxName>().measureIndex, 0);
    QCOMPARE(object.count(), 1);
    QCOMPARE(object.getMeasure(0)->getInputTerminalName(), QStringLiteral("B"));
    QCOMPARE(rowNumbers(object), QStringList({"1"}));
    // The remaining row's box answers under its new row number.
    object.setMeasureChecked(0, false, false);
    // This box was ticked as row 1, yet it now has to report index 0, the row it moved up to.
    QCOMPARE(removed.size(), 3);
    QCOMPARE(removed[2][0].value<QTransformer::TransformerCheckBoxName>().measureIndex, 0);
}

void TestObjectMeasures::plannedMeasuresGetTheirTerminalsAndTypes()
{
    QTransformer object(false, nullptr, 0);
    // A -> Q fits none of the known connections, so this row reads "Другая" (other) and stands
    // apart from the six planned rows in the type column.
    const QMeasurement *previous = addMeasured(object, QStringLiteral("A"), QStringLiteral("Q"));
    TestPlan::Settings settings;
    settings.arrangement = TestPlan::Arrangement::Autotransformer;
    settings.types = {TestType::EndToEndOpen};
    settings.onLoad.present = true;
    settings.onLoad.extreme = QStringLiteral("1");
    const QList<TestPlan::Sweep> plan = TestPlan::sweeps(settings);
    QCOMPARE(plan.size(), 6);

    // The return value is the index of the first row added: 1 here, after the one existing
    // measurement. An empty plan gives -1, as the end of this test checks.
    QCOMPARE(object.appendPlannedMeasures(plan), 1);
    QCOMPARE(object.count(), 7);
    const QMeasurement *series = object.getMeasure(1);
    QCOMPARE(series->getInputTerminalName(), QStringLiteral("A"));
    QCOMPARE(series->getOutputTerminalName(), QStringLiteral("Am"));
    // The tap position comes from the plan's extreme position, while the temperature below is
    // taken over from the previous measurement.
    QCOMPARE(series->getPositionOLTC(), QStringLiteral("1"));
    QCOMPARE(series->getTransformerTemperatureString(),
             previous->getTransformerTemperatureString());
    QCOMPARE(series->countRanges(), 2); // the stored defaults, not the previous ranges
    // A -> Am reads as the series winding because the common winding Am -> N is in the object.
    // The cell shows the short name, its tip the whole one.
    QCOMPARE(object.getMeasureTable()->item(1, QTransformer::testTypeColumn)->text(),
             QStringLiteral("ХХ"));
    QCOMPARE(typeColumn(object),
             QStringLiteral("Другая,") +
                 QStringList(6, QStringLiteral("Сквозная, холостой ход")).join(QLatin1Char(',')));
    QCOMPARE(object.getTestType(4), TestType::EndToEndOpen);
    // parsePage() replaces the testType placeholder in the template with the full type name of the
    // measurement at the given index.
    QString page = QStringLiteral("<td>testType</td>");
    object.parsePage(1, page, QString());
    QCOMPARE(page, QStringLiteral("<td>Сквозная, холостой ход</td>"));

    // The column follows an edit of the terminals.
    object.getMeasure(0)->setOutputTerminalName(QStringLiteral("N"));
    // addMeasured() linked a, b and c, so A -> N reads as the short-circuit sweep. The terminal
    // was set on the measurement itself, not through the object, and the table still has to
    // follow.
    QVERIFY(typeColumn(object).startsWith(QStringLiteral("Сквозная, короткое замыкание,")));
    QCOMPARE(object.appendPlannedMeasures({}), -1);
}

void TestObjectMeasures::editorShowsTheTypeOfTheTerminalsTyped()
{
    QTransformer object(false, nullptr, 0);
    TestPlan::Settings settings;
    settings.arrangement = TestPlan::Arrangement::Autotransformer;
    settings.types = {TestType::EndToEndOpen};
    object.appendPlannedMeasures(TestPlan::sweeps(settings));

    // The texts are collected while the dialog is open and compared once it has closed, when the
    // whole sequence can be checked at once.
    QStringList shown;
    ModalDialog::whenModal([&shown](QDialog *d) {
        auto *type = d->findChild<QLineEdit *>(QStringLiteral("testTypeLineEdit"));
        auto *output = d->findChild<QComboBox *>(QStringLiteral("input2ComboBox"));
        auto *grounded = d->findChild<QLineEdit *>(QStringLiteral("groundedTerminalsLineEdit"));
        QVERIFY(type && type->isReadOnly() && output && grounded);
        QCOMPARE(output->findText(QStringLiteral("Nm")), 11);
        shown << type->text(); // A -> Am in an autotransformer: its series winding
        // With output a the sweep runs from one winding to another and reads as capacitive;
        // grounding N and b below turns the same A -> a into the inductive type.
        output->setCurrentText(QStringLiteral("a"));
        shown << type->text();
        grounded->setText(QStringLiteral("N b"));
        shown << type->text();
        d->reject();
    });
    object.editMeausre(QStringLiteral("Edit"), 0);
    QCOMPARE(shown, QStringList({QStringLiteral("Сквозная, холостой ход"),
                                 QStringLiteral("Межобмоточная емкостная"),
                                 QStringLiteral("Межобмоточная индуктивная")}));
    // The dialog was rejected, so the terminals typed into it must not have reached the
    // measurement.
    QCOMPARE(object.getMeasure(0)->getOutputTerminalName(), QStringLiteral("Am"));
}

// A connection that looks wrong is pointed out under its type as the user types, and goes away
// once the connection is mended; OK still applies a warned connection as typed.
void TestObjectMeasures::editorWarnsOfAnImplausibleConnectionButApplies()
{
    QTransformer object(false, nullptr, 0);
    object.insertMeasure(0, true);
    setTerminals(object.getMeasure(0), QStringLiteral("A"), QStringLiteral("0"));

    QStringList shown;
    ModalDialog::whenModal([&shown](QDialog *d) {
        auto *warning = d->findChild<QLabel *>(QStringLiteral("connectionWarningLabel"));
        auto *output = d->findChild<QComboBox *>(QStringLiteral("input2ComboBox"));
        auto *linked = d->findChild<QLineEdit *>(QStringLiteral("linkedTerminalsLineEdit"));
        QPushButton *ok = nullptr;
        // The button is found by its translated text, using the same translation context as the
        // editor, so the search works with the Russian catalogue installed.
        for (QPushButton *button : d->findChildren<QPushButton *>())
            if (button->text() == QMeasurement::tr("OK"))
                ok = button;
        QVERIFY(warning && output && linked && ok);
        QVERIFY(warning->isHidden());
        // 0 is a neutral, and joining it to a, b and c draws the first warning; taking it out
        // again must hide the label.
        linked->setText(QStringLiteral("a b c 0"));
        shown << (warning->isHidden() ? QString() : warning->text());
        linked->setText(QStringLiteral("a b c"));
        shown << (warning->isHidden() ? QString() : warning->text());
        output->setCurrentText(QStringLiteral("А")); // Cyrillic A: the input itself
        // Two things are wrong now, output equal to input and an incomplete set of linked
        // terminals, and the label has to show both, one on each line.
        linked->setText(QStringLiteral("a b"));
        shown << (warning->isHidden() ? QString() : warning->text());
        output->setCurrentText(QStringLiteral("0"));
        // The output is mended but "a b" still lacks c, so OK is pressed on a connection that is
        // still warned about.
        ok->click();
    });
    object.editMeausre(QStringLiteral("Edit"), 0);
    QCOMPARE(shown,
             QStringList({QStringLiteral("Среди соединённых выводов есть нейтраль закорачиваемой "
                                         "обмотки: при опыте короткого замыкания соединяют "
                                         "только её линейные выводы."),
                          QString(),
                          QStringLiteral("Измерение идёт с вывода на тот же вывод.\nСоединённые "
                                         "выводы — не линейные выводы одной обмотки (например, "
                                         "a\u00a0b\u00a0c).")}));
    QCOMPARE(object.getMeasure(0)->getLinkedTerminalNames(), QStringLiteral("a b"));
}

// Whether the object reads as an autotransformer (a sweep Am -> N, and none that names Nm) decides
// the type of A -> Am: the series winding end to end there, an inter-winding sweep otherwise. A
// row's type is kept until its measurement changes, so every change that can turn the reading
// must reach every row.
void TestObjectMeasures::typeColumnFollowsEveryChange()
{
    const QString endToEnd = QStringLiteral("Сквозная, холостой ход");
    const QString interWinding = QStringLiteral("Межобмоточная емкостная");
    QTemporaryDir dir;
    const QString commonWindingFile = dir.filePath(QStringLiteral("common.orxd"));
    {
        // This object lives only in the inner block, so the common winding can reach the object
        // under test only through the saved file.
        QTransformer source(false, nullptr, 0);
        source.insertMeasure(0, true);
        setTerminals(source.getMeasure(0), QStringLiteral("Am"), QStringLiteral("N"));
        QVERIFY(source.saveMeasureToXml(0, commonWindingFile));
    }

    QTransformer object(false, nullptr, 0);
    QTableWidget *table = object.getMeasureTable();
    const auto typeOfRow = [table](int row) {
        return table->item(row, QTransformer::testTypeColumn)->toolTip();
    };
    object.insertMeasure(0, true);
    QMeasurement *series = object.getMeasure(0);
    setTerminals(series, QStringLiteral("A"), QStringLiteral("Am"));
    // Two blank rows at indexes 1 and 2; each later names Nm in a different way.
    object.insertMeasure(1, true);
    object.insertMeasure(1, true);
    QCOMPARE(typeOfRow(0), interWinding);
    QCOMPARE(table->item(0, QTransformer::testTypeColumn)->text(), QStringLiteral("Ёмк."));
    QCOMPARE(typeColumn(object), typesReadAfresh(object));

    // Load Measure adds the common winding: the row above is read again.
    object.insertMeasure(3, true);
    QVERIFY(object.replaceMeasureFromXml(3, commonWindingFile));
    QCOMPARE(typeOfRow(0), endToEnd);
    QCOMPARE(table->item(0, QTransformer::testTypeColumn)->text(), QStringLiteral("ХХ"));
    QCOMPARE(typeColumn(object), typesReadAfresh(object));

    // Another row naming Nm, typed in its editor or set by a program, ends the reading; the
    // grounded terminals are no part of the row's name.
    ModalDialog::whenModal([](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("groundedTerminalsLineEdit"))
            ->setText(QStringLiteral("Nm"));
        // Accepting the editor must renew the types of other rows too: row 1 is edited and row 0
        // is checked.
        ModalDialog::button(d, QCoreApplication::translate("QMeasurement", "OK"))->click();
    });
    object.editMeausre(QStringLiteral("Edit"), 1);
    QCOMPARE(object.getMeasure(1)->getGroundedTerminalNames(), QStringLiteral("Nm"));
    QCOMPARE(typeOfRow(0), interWinding);
    object.getMeasure(1)->setGroundedTerminalNames(QString());
    QCOMPARE(typeOfRow(0), endToEnd);
    // This time Nm stands among the linked terminals instead of the grounded ones, and it has to
    // end the reading just the same.
    object.getMeasure(2)->setLinkedTerminalNames(QStringLiteral("Nm"));
    QCOMPARE(typeOfRow(0), interWinding);
    QCOMPARE(typeColumn(object), typesReadAfresh(object));
    object.getMeasure(2)->setLinkedTerminalNames(QString());
    QCOMPARE(typeOfRow(0), endToEnd);

    // Moved, a type goes with its measurement.
    table->setCurrentCell(0, 0);
    // Two steps down take the series winding from row 0 to row 2. The common winding stays in row
    // 3, so the reading itself does not change.
    object.moveMeasureDown(0);
    object.moveMeasureDown(1);
    QCOMPARE(object.getMeasure(2), series);
    QCOMPARE(typeOfRow(2), endToEnd);
    QCOMPARE(typeColumn(object), typesReadAfresh(object));
    object.moveMeasureUp(2);
    QCOMPARE(typeOfRow(1), endToEnd);

    // Without the common winding the series winding is an inter-winding sweep again, in the
    // table and in its editor.
    object.deleteMeasure(3);
    QCOMPARE(typeOfRow(1), interWinding);
    QCOMPARE(typeColumn(object), typesReadAfresh(object));
    QString edited;
    ModalDialog::whenModal([&edited](QDialog *d) {
        edited = d->findChild<QLineEdit *>(QStringLiteral("testTypeLineEdit"))->text();
        d->reject();
    });
    object.editMeausre(QStringLiteral("Edit"), 1);
    QCOMPARE(edited, interWinding);
    // A measurement put where the deleted one was is read as what it is.
    object.insertMeasure(3, true);
    QCOMPARE(typeOfRow(1), interWinding);
    QCOMPARE(typeColumn(object), typesReadAfresh(object));
}

// The test class is declared in a source file, so its generated meta-object code is included right
// below instead of being compiled separately.
ORVIX_TEST_MAIN(TestObjectMeasures)
#include "tst_objectmeasures.moc"
