/*
 * Drives the measurement editor dialog through its own widgets and compares the ranges and fields
 * that end up in the QMeasurement. Each test builds a measurement, hands a callback to whenModal,
 * and then calls edit(), which returns only after the dialog has closed. The callback therefore
 * has to be registered before edit() and has to end by pressing a button or key that closes the
 * dialog. Checks inside the callback see the dialog while it is open, and checks after edit() see
 * what was kept. Ranges are compared as short strings, so a mismatch prints the whole list at
 * once.
 */
#include "measurement/qmeasurement.h"
#include "measurement/rangestable.h"
#include "modaldialog.h"
#include "scriptedprompts.h"
#include "settings/qtransformermodulesettings.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <memory>

using ModalDialog::button;
using ModalDialog::whenModal;

namespace {

// A plain copy of one range, filled by position in rangesOf(), so the field order must match the
// initialiser there: density, start, stop, time. addMeasurementSettingsSet() takes its arguments
// in a different order.
struct Range
{
    int perDecade;
    double start;
    double stop;
    double time;
};

// Reads the ranges back through the measurement's getters, so the result is what the measurement
// holds at that moment, not what an open dialog shows.
QList<Range> rangesOf(const QMeasurement &m)
{
    QList<Range> list;
    for (int i = 0; i < m.countRanges(); ++i)
        list.append({m.getCountPointsPerDecade(i), m.getStartFrequency(i), m.getStopFrequency(i),
                     m.getMeasurementTime(i)});
    return list;
}

// Writes each range as density:start-stop@time, joined by spaces, for example "25:20-100@1
// 200:100-2000000@1". Frequencies are rounded to whole hertz, so a difference below that does not
// show up in a comparison; the time keeps its fraction, as in "@0.5".
QString describe(const QList<Range> &ranges)
{
    QStringList parts;
    for (const Range &r : ranges)
        parts << QStringLiteral("%1:%2-%3@%4")
                     .arg(r.perDecade)
                     .arg(r.start, 0, 'f', 0)
                     .arg(r.stop, 0, 'f', 0)
                     .arg(r.time);
    return parts.join(QLatin1Char(' '));
}

QTableWidget *table(QDialog *d)
{
    return d->findChild<QTableWidget *>(QStringLiteral("rangesTable"));
}

// The cell's button is looked up anew on each call, so earlier clicks that changed the rows leave
// no stale pointer here. When the cell has no button, QVERIFY2 records the failure and returns
// from this helper only; the calling callback carries on.
void clickCell(QDialog *d, int row, int column)
{
    auto *b = qobject_cast<QPushButton *>(table(d)->cellWidget(row, column));
    QVERIFY2(b, "no button in that cell");
    b->click();
}

// The lookup matches both object name and type, so a wrong W gives null just as a wrong name does.
// QWidget as W finds the field whatever its concrete class is.
template <typename W> W *field(QDialog *d, const char *name)
{
    return d->findChild<W *>(QString::fromLatin1(name));
}

} // namespace

class TestMeasurementEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void splitCutsAtArithmeticMiddle();
    void deleteJoinsNeighbour_data();
    void deleteJoinsNeighbour();
    void rangeCountStaysWithinLimits();
    void cellEditsReachRangesOnlyOnApply();
    void enterInCellStoresValueAndCloses();
    void okAppliesEveryFieldAndRenames();
    void loadDefaultTakesEffectBeforeApply();
    void measuredMeasurementKeepsItsDescriptionLocked();
    void typingInNameFieldMarksModified();
    void estimateFollowsEditedRanges();
    void cleanup() { agreeing.reset(); }

private:
    // The editors ask before Cancel or Esc drop changes; these tests agree unless they say
    // otherwise.
    std::unique_ptr<ScriptedPrompts> agreeing;
};

// The defaults have to be stored before a test builds its measurement, because a QMeasurement made
// with false as its last argument takes its ranges from the settings. The default set is two
// ranges, 25:20-100@1 and 200:100-2000000@1, and many expected strings below follow from it.
void TestMeasurementEditor::init()
{
    QTransformerModuleSettings store;
    store.loadDefaultSettings();
    agreeing = std::make_unique<ScriptedPrompts>();
    agreeing->unscripted = QMessageBox::Yes;
}

void TestMeasurementEditor::splitCutsAtArithmeticMiddle()
{
    // With true as the last argument the measurement starts without ranges, so the one added next
    // is the only one.
    QMeasurement m(false, QStringLiteral("T1"), 0, true);
    m.addMeasurementSettingsSet(100, 2000000, 200, 0.5);
    whenModal([](QDialog *d) {
        clickCell(d, 0, RangesTable::InsertColumn);
        QCOMPARE(table(d)->rowCount(), 2);
        button(d, QStringLiteral("OK"))->click();
    });
    QCOMPARE(m.edit(QStringLiteral("Edit measurement: x")), int(QDialog::Accepted));
    // The cut is (100 + 2000000) / 2 = 1000050; a logarithmic middle would be near 14142. Both
    // halves keep the density and the time of the range they came from.
    QCOMPARE(describe(rangesOf(m)), QStringLiteral("200:100-1000050@0.5 200:1000050-2000000@0.5"));
}

// The surviving neighbour stretches over the deleted range and keeps its own density. Without row
// 0 the 200-point range reaches down to 20 Hz; without row 1 the 25-point range reaches up to 2
// MHz.
void TestMeasurementEditor::deleteJoinsNeighbour_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("ranges");
    QTest::newRow("first default range") << 0 << "200:20-2000000@1";
    QTest::newRow("second default range") << 1 << "25:20-2000000@1";
}

void TestMeasurementEditor::deleteJoinsNeighbour()
{
    QFETCH(int, row);
    QFETCH(QString, ranges);
    QMeasurement m(false, QStringLiteral("T1"), 0, false);
    whenModal([row](QDialog *d) {
        clickCell(d, row, RangesTable::DeleteColumn);
        button(d, QStringLiteral("OK"))->click();
    });
    m.edit(QString());
    QCOMPARE(describe(rangesOf(m)), ranges);
}

void TestMeasurementEditor::rangeCountStaysWithinLimits()
{
    // Filled to the limit with adjoining ranges, 100-200, 200-300 and so on, so that the first
    // insert below has no room.
    QMeasurement full(false, QStringLiteral("T1"), 0, true);
    for (int i = 0; i < RangesTable::maximumRanges; ++i)
        full.addMeasurementSettingsSet(100 * (i + 1), 100 * (i + 2), 10, 1);
    whenModal([](QDialog *d) {
        // At the limit the insert leaves the row count alone. Deleting one row makes room, and the
        // same click then adds a row again. The literal 15 also ties the test to the present value
        // of maximumRanges.
        clickCell(d, 3, RangesTable::InsertColumn);
        QCOMPARE(table(d)->rowCount(), 15);
        clickCell(d, 3, RangesTable::DeleteColumn);
        QCOMPARE(table(d)->rowCount(), 14);
        clickCell(d, 3, RangesTable::InsertColumn);
        QCOMPARE(table(d)->rowCount(), 15);
        button(d, QStringLiteral("OK"))->click();
    });
    full.edit(QString());
    QCOMPARE(full.countRanges(), 15);

    QMeasurement single(false, QStringLiteral("T1"), 0, true);
    single.addMeasurementSettingsSet(20, 2000000, 100, 1);
    whenModal([](QDialog *d) {
        // The last remaining range cannot be deleted: the click changes neither the row count nor
        // the range's values.
        clickCell(d, 0, RangesTable::DeleteColumn);
        QCOMPARE(table(d)->rowCount(), 1);
        button(d, QStringLiteral("OK"))->click();
    });
    single.edit(QString());
    QCOMPARE(describe(rangesOf(single)), QStringLiteral("100:20-2000000@1"));
}

void TestMeasurementEditor::cellEditsReachRangesOnlyOnApply()
{
    QMeasurement m(false, QStringLiteral("T1"), 0, false);
    const QString defaults = describe(rangesOf(m));
    const auto editCells = [](QDialog *d) {
        qobject_cast<QSpinBox *>(table(d)->cellWidget(0, RangesTable::PointsPerDecadeColumn))
            ->setValue(40);
        // A start above the stop is taken as typed.
        auto *start = qobject_cast<QDoubleSpinBox *>(
            table(d)->cellWidget(1, RangesTable::StartFrequencyColumn));
        start->setValue(5000000); // clamps to the editor's 2 MHz
        // setValue() does not emit editingFinished, so the signal is emitted by hand to end the
        // edit as leaving the box would.
        emit start->editingFinished();
        // Fetched only after the start edit has ended, since ending an edit redraws the table and
        // may replace the cell widgets.
        auto *time = qobject_cast<QDoubleSpinBox *>(
            table(d)->cellWidget(1, RangesTable::MeasurementTimeColumn));
        time->setValue(0.25);
        emit time->editingFinished();
        // The insert comes last because it moves the second range from row 1 to row 2. It cuts
        // 20-100 at (20 + 100) / 2 = 60, and both halves carry the density of 40 set above.
        clickCell(d, 0, RangesTable::InsertColumn);
    };

    whenModal([&](QDialog *d) {
        editCells(d);
        button(d, QStringLiteral("Cancel"))->click();
    });
    QCOMPARE(m.edit(QString()), int(QDialog::Rejected));
    QCOMPARE(describe(rangesOf(m)), defaults);

    // The working copy is made afresh at each opening.
    whenModal([&](QDialog *d) {
        QCOMPARE(table(d)->rowCount(), 2);
        editCells(d);
        button(d, QStringLiteral("Apply"))->click();
        // Checked while the dialog is still open, which shows that Apply itself writes to the
        // measurement. The Cancel that follows does not take the applied ranges back.
        QCOMPARE(describe(rangesOf(m)),
                 QStringLiteral("40:20-60@1 40:60-100@1 200:2000000-2000000@0.25"));
        button(d, QStringLiteral("Cancel"))->click();
    });
    m.edit(QString());
    QCOMPARE(describe(rangesOf(m)),
             QStringLiteral("40:20-60@1 40:60-100@1 200:2000000-2000000@0.25"));
}

void TestMeasurementEditor::enterInCellStoresValueAndCloses()
{
    QMeasurement m(false, QStringLiteral("T1"), 0, false);
    whenModal([](QDialog *d) {
        // Key events and focus need an active window, so the test waits for activation before it
        // touches the box.
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        auto *start = qobject_cast<QDoubleSpinBox *>(
            table(d)->cellWidget(0, RangesTable::StartFrequencyColumn));
        start->setFocus();
        // With the old value selected, the typed 30 replaces it instead of being inserted into it.
        start->selectAll();
        QTest::keyClicks(start, QStringLiteral("30"));
        // Enter ends the edit, which redraws the table under the focused box, and then presses
        // the dialog's default button, OK.
        QTest::keyClick(start, Qt::Key_Return);
    });
    QCOMPARE(m.edit(QString()), int(QDialog::Accepted));
    QCOMPARE(m.getStartFrequency(0), 30.0);
    // Still two ranges, so Enter did not also set off an insert or delete button in the table.
    QCOMPARE(m.countRanges(), 2);
}

void TestMeasurementEditor::okAppliesEveryFieldAndRenames()
{
    QMeasurement m(false, QStringLiteral("T1"), 2, false);
    // A date without padding or time: the dialog shows it as 03.03.2023 and leaves the time label
    // empty.
    m.setDateMeasureString(QStringLiteral("3.3.2023"));
    QSignalSpy renamed(&m, &QMeasurement::measureNameChanged);
    whenModal([](QDialog *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Create new measure"));
        QCOMPARE(field<QLabel>(d, "dateLabel")->text(), QStringLiteral("03.03.2023"));
        QCOMPARE(field<QLabel>(d, "timeLabel")->text(), QString());
        QCOMPARE(field<QComboBox>(d, "generatorComboBox")->currentText(), QStringLiteral("A"));
        QCOMPARE(field<QComboBox>(d, "generatorComboBox")->count(), 12);
        field<QComboBox>(d, "generatorComboBox")->setCurrentText(QStringLiteral("B"));
        field<QComboBox>(d, "input2ComboBox")->setCurrentText(QStringLiteral("c"));
        field<QLineEdit>(d, "linkedTerminalsLineEdit")->setText(QStringLiteral("b-c"));
        field<QLineEdit>(d, "groundedTerminalsLineEdit")->setText(QStringLiteral("N"));
        field<QLineEdit>(d, "positionOLTCLineEdit")->setText(QStringLiteral("7"));
        field<QLineEdit>(d, "previousPositionOLTCLineEdit")->setText(QStringLiteral("6"));
        field<QLineEdit>(d, "positionDETCLineEdit")->setText(QStringLiteral("3"));
        field<QDoubleSpinBox>(d, "temperatureSpinBox")->setValue(23.4);
        field<QDoubleSpinBox>(d, "cableLengthSpinBox")->setValue(12.6);
        field<QDoubleSpinBox>(d, "generatorAmplitudeSpinBox")->setValue(2.5);
        field<QCheckBox>(d, "fillingCheckBox")->setChecked(true);
        field<QPlainTextEdit>(d, "commentsTextEdit")->setPlainText(QStringLiteral("one\ntwo"));
        button(d, QStringLiteral("OK"))->click();
        // The name joins generator terminal, input terminal, T1, OLTC position, date and time. The
        // time is empty here, hence the trailing dash. The label can still be read after OK
        // because the callback runs inside edit().
        QCOMPARE(field<QLabel>(d, "nameLabel")->text(), QStringLiteral("B-c-T1-7-03.03.2023-"));
    });
    QCOMPARE(m.edit(QStringLiteral("Create new measure")), int(QDialog::Accepted));
    QCOMPARE(m.getMeasureName(), QStringLiteral("B-c-T1-7-03.03.2023-"));
    // The signal's second argument is the index given to the constructor, 2 here.
    QCOMPARE(renamed.last().at(1).toInt(), 2);
    QCOMPARE(m.getInputTerminalName(), QStringLiteral("B"));
    QCOMPARE(m.getOutputTerminalName(), QStringLiteral("c"));
    QCOMPARE(m.getLinkedTerminalNames(), QStringLiteral("b-c"));
    QCOMPARE(m.getGroundedTerminalNames(), QStringLiteral("N"));
    QCOMPARE(m.getPositionOLTC(), QStringLiteral("7"));
    QCOMPARE(m.getPreviousPositionOLTC(), QStringLiteral("6"));
    QCOMPARE(m.getPositionDETC(), QStringLiteral("3"));
    // The string getters round to whole numbers, 23.4 to 23 and 12.6 to 13, so these two lines do
    // not show the exact stored value.
    QCOMPARE(m.getTransformerTemperatureString(), QStringLiteral("23"));
    QCOMPARE(m.getUnshieldedCableLengthString(), QStringLiteral("13"));
    QCOMPARE(m.getGeneratorAmplitudeString('f', 2), QStringLiteral("2.50"));
    QCOMPARE(m.getFillingString(), QStringLiteral("yes"));
    QCOMPARE(m.getMeasureComments(), QStringLiteral("one\ntwo"));

    // Cancel after typing keeps the stored fields.
    whenModal([](QDialog *d) {
        QCOMPARE(field<QPlainTextEdit>(d, "commentsTextEdit")->toPlainText(),
                 QStringLiteral("one\ntwo"));
        field<QLineEdit>(d, "groundedTerminalsLineEdit")->setText(QStringLiteral("A"));
        button(d, QStringLiteral("Cancel"))->click();
    });
    m.edit(QString());
    QCOMPARE(m.getGroundedTerminalNames(), QStringLiteral("N"));
}

void TestMeasurementEditor::loadDefaultTakesEffectBeforeApply()
{
    {
        QTransformerModuleSettings store;
        // A single range that differs from the defaults, so the later count of two can only come
        // from the button. The initialiser's order is density, start, stop, time.
        store.writeMeasurementSettingsSets({MeasurementSettingsSet{50, 1000, 2000, 2}});
        store.setCurrentDirName(QStringLiteral("/elsewhere"));
    }
    QMeasurement m(false, QStringLiteral("T1"), 0, false);
    QCOMPARE(describe(rangesOf(m)), QStringLiteral("50:1000-2000@2"));
    whenModal([&](QDialog *d) {
        button(d, QStringLiteral("Load\nDefault"))->click();
        QCOMPARE(table(d)->rowCount(), 2);
        // Unlike cell edits, loading the defaults changes the measurement at once, without Apply,
        // and Cancel does not undo it.
        QCOMPARE(m.countRanges(), 2);
        button(d, QStringLiteral("Cancel"))->click();
    });
    m.edit(QString());
    QCOMPARE(describe(rangesOf(m)), QStringLiteral("25:20-100@1 200:100-2000000@1"));
    QTransformerModuleSettings store;
    // The button resets the stored settings as well, not just the ranges: the directory set to
    // /elsewhere is back at its default.
    QCOMPARE(store.getCurrentDirName(), TestEnv::documentsDir() + QStringLiteral("/OrvixData"));
}

void TestMeasurementEditor::measuredMeasurementKeepsItsDescriptionLocked()
{
    const char *descriptive[] = {
        "generatorComboBox",         "input2ComboBox",       "linkedTerminalsLineEdit",
        "groundedTerminalsLineEdit", "positionOLTCLineEdit", "previousPositionOLTCLineEdit",
        "positionDETCLineEdit",      "temperatureSpinBox",   "cableLengthSpinBox",
        "fillingCheckBox",           "commentsTextEdit"};
    for (const bool measured : {true, false}) {
        QMeasurement m(false, QStringLiteral("T1"), 0, false);
        // One data point is enough to make the measurement count as measured and lock its
        // descriptive fields.
        if (measured)
            m.addAChDataSet(100, -3, 10);
        whenModal([&](QDialog *d) {
            for (const char *name : descriptive)
                QVERIFY2(field<QWidget>(d, name)->isEnabled() != measured, name);
            // Amplitude and ranges stay editable in both passes, measured or not.
            QVERIFY(field<QWidget>(d, "generatorAmplitudeSpinBox")->isEnabled());
            QVERIFY(table(d)->isEnabled());
            QVERIFY(table(d)->cellWidget(0, RangesTable::InsertColumn)->isEnabled());
            button(d, QStringLiteral("Cancel"))->click();
        });
        m.edit(QString());
    }
}

void TestMeasurementEditor::typingInNameFieldMarksModified()
{
    QMeasurement m(false, QStringLiteral("T1"), 0, false);
    QSignalSpy changed(&m, &QMeasurement::isChanged);
    whenModal([&](QDialog *d) {
        // Counted with the dialog already open, so signals emitted while it was being set up do
        // not satisfy the check.
        const int before = changed.count();
        field<QLineEdit>(d, "linkedTerminalsLineEdit")->setText(QStringLiteral("a-b"));
        QVERIFY(changed.count() > before);
        // Typing announces a change but does not write it: the measurement's own field stays
        // empty, and Cancel leaves it so.
        QCOMPARE(m.getLinkedTerminalNames(), QString());
        button(d, QStringLiteral("Cancel"))->click();
    });
    m.edit(QString());
    QCOMPARE(m.getLinkedTerminalNames(), QString());
}

// The estimate follows what the table shows, before an edit is finished and before Apply: each
// point's time plus its 16 bytes at 19090 B/s, over every range, plus about 0.12 s of short
// commands and 0.02 s per further range.
void TestMeasurementEditor::estimateFollowsEditedRanges()
{
    QMeasurement m(false, QStringLiteral("T1"), 0, true);
    // Four decades at 100 points each: 400 points of 1 s.
    m.addMeasurementSettingsSet(100, 1000000, 100, 1);
    whenModal([](QDialog *d) {
        QLabel *estimate = field<QLabel>(d, "estimateLabel");
        // 400 × (1 + 16 / 19090) + 0.12 is about 400.46 s, shown as 6:41, so the duration is
        // rounded up to a whole second.
        QCOMPARE(estimate->text(), QStringLiteral("Estimated sweep duration: 6:41 (400 points)"));
        auto *time = qobject_cast<QDoubleSpinBox *>(
            table(d)->cellWidget(0, RangesTable::MeasurementTimeColumn));
        time->setValue(0.5);
        // Read before editingFinished, so the estimate must follow each change of value. 400
        // points of 0.5 s come to about 200.46 s, or 3:21.
        QCOMPARE(estimate->text(), QStringLiteral("Estimated sweep duration: 3:21 (400 points)"));
        emit time->editingFinished();
        qobject_cast<QSpinBox *>(table(d)->cellWidget(0, RangesTable::PointsPerDecadeColumn))
            ->setValue(50);
        QCOMPARE(estimate->text(), QStringLiteral("Estimated sweep duration: 1:41 (200 points)"));
        // Split at 500050 Hz: 185 and 15 points; the upper range then starts above its stop.
        clickCell(d, 0, RangesTable::InsertColumn);
        qobject_cast<QDoubleSpinBox *>(table(d)->cellWidget(1, RangesTable::StartFrequencyColumn))
            ->setValue(2000000);
        // The upper range now starts at 2 MHz and stops at 1 MHz, so it adds no points, and 185 ×
        // 0.5 s plus overhead is just under 93 s, or 1:33. The warning numbers ranges from 1, so
        // row 1 is Range 2.
        QCOMPARE(estimate->text(),
                 QStringLiteral("Estimated sweep duration: 1:33 (185 points)\n"
                                "Range 2 has no points to measure: a run with it fails."));
        button(d, QStringLiteral("Cancel"))->click();
    });
    m.edit(QString());
    whenModal([](QDialog *d) {
        // The figure is back at its first value because Cancel dropped the edits and the estimate
        // is worked out again from the measurement's own range.
        QCOMPARE(field<QLabel>(d, "estimateLabel")->text(),
                 QStringLiteral("Estimated sweep duration: 6:41 (400 points)"));
        button(d, QStringLiteral("Cancel"))->click();
    });
    m.edit(QString());
}

ORVIX_TEST_MAIN(TestMeasurementEditor)
#include "tst_measurementeditor.moc"
