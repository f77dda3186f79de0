/*
 * Drives the main window against a simulated device to check that sweeps planned in a dialog are
 * added, measured, compared with a saved baseline, and deleted only after consent. init() starts a
 * simulator and stores its port in the settings, so a window built afterwards can connect, and the
 * tests wait for that status first. Answers must be in place before the action that needs them:
 * whenModalOpens() takes the callback for a dialog, and ScriptedPrompts holds queued file paths
 * and buttons. The settings outlive the windows, so a value changed in one test is still there in
 * the next.
 */
#include "analysis/comparisontable.h"
#include "analysis/objectcomparisontable.h"
#include "devicesimulator.h"
#include "mainwindow/comparisondock.h"
#include "mainwindow/objectcomparisondock.h"
#include "mainwindow/testplandialog.h"
#include "mainwindowharness.h"
#include "measurement/sweepestimate.h"
#include "testenv.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <memory>

using namespace Harness;

namespace {

// The context has to be the dialog's class name and the source its exact English text. Buttons and
// labels are then matched as displayed, whatever translation is loaded.
QString planText(const char *source)
{
    return QCoreApplication::translate("TestPlanDialog", source);
}

// New Test Plan for a single-phase unit with the two open-circuit sweeps only.
void planOpenCircuitSweeps(MainWindow &window, int *listed)
{
    // The callback is registered before the action is triggered because it must act while the
    // dialog is open. A failed QVERIFY in it leaves only the lambda, so the first caller checks
    // the listed rows and the object's count itself.
    whenModalOpens([listed](QDialog *d) {
        auto *dialog = qobject_cast<TestPlanDialog *>(d);
        QVERIFY(dialog);
        QComboBox *arrangement = dialog->arrangementBox();
        arrangement->setCurrentIndex(
            arrangement->findData(int(TestPlan::Arrangement::SinglePhaseTwoWinding)));
        // With these three types cleared only the end-to-end open sweeps stay, one per winding:
        // two windings on one phase give two rows.
        for (TestType type : {TestType::EndToEndShort, TestType::CapacitiveInterWinding,
                              TestType::InductiveInterWinding})
            dialog->typeBox(type)->setChecked(false);
        *listed = dialog->sweepTable()->rowCount();
        QVERIFY(clickButton(dialog, planText("Add measurements")));
    });
    trigger(window, "newTestPlan");
}

} // namespace

class TestMainWindowPlans : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { installCatalog(); }
    void init();
    // Runs after a test function has returned, so the windows it held as locals are destroyed
    // before the simulator they talk to.
    void cleanup() { simulator.reset(); }
    void plannedSweepsComparedWithTheirBaseline();
    void planFollowsTheObjectsVectorGroup();
    void deleteAsksAndSaysWhatIsLost();
    void screenshots();

private:
    void measureAll(MainWindow &window, const QList<WindingModel::Kind> &models);
    std::unique_ptr<DeviceSimulator> simulator;
    // One directory serves the whole run and is removed with the test object; the baseline written
    // here needs no clean-up of its own.
    QTemporaryDir dir;
};

void TestMainWindowPlans::init()
{
    // The port name is known only once the simulator has started, so the settings are written
    // after start() and before a test builds its window.
    simulator = std::make_unique<DeviceSimulator>(DeviceSimulator::fastOptions());
    QString error;
    QVERIFY2(simulator->start(&error), qPrintable(error));
    QTransformerModuleSettings settings;
    settings.setDevicePortName(simulator->portName());
    writeRanges({range(25, 20, 100, 0.01), range(40, 100, 2000000, 0.01)});
}

// Sweeps every row of the main object in turn, each on the winding model given for it.
void TestMainWindowPlans::measureAll(MainWindow &window, const QList<WindingModel::Kind> &models)
{
    QTransformer *object = window.currentObject();
    // Row n is measured on models[n], so the object must already have at least as many rows as
    // there are models, and those rows must still be empty.
    for (int row = 0; row < models.size(); ++row) {
        simulator->setModel(models[row]);
        object->getMeasureTable()->setCurrentCell(row, 0);
        trigger(window, "startMeasure");
        // The idle command index and the "Gen Off" status can both be left over from the previous
        // row; the row no longer being empty ties the wait to this sweep. Those two in turn show
        // that the device has finished before the next model is set. A timeout ends measureAll()
        // only, not the calling test.
        QTRY_VERIFY_WITH_TIMEOUT(!object->isMeasureEmpty(row) &&
                                     window.deviceLink()->getCurrentCommandIndex() == -1 &&
                                     window.currentStatusText().endsWith(mainText("Gen Off")),
                                 30000);
    }
}

void TestMainWindowPlans::plannedSweepsComparedWithTheirBaseline()
{
    ScriptedPrompts user;
    const QString baselineFile = dir.filePath(QStringLiteral("baseline.orx"));
    int listed = 0;
    {
        // The inner scope destroys the first window before the second is built, since both connect
        // to the same simulator port. The second one can therefore get the baseline only from the
        // saved file.
        MainWindow window(QStringList(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")),
                                 5000);
        setName(window.currentObject(), QStringLiteral("T-1 2019"));
        planOpenCircuitSweeps(window, &listed);
        QCOMPARE(listed, 2);
        QCOMPARE(window.currentObject()->count(), 2);
        measureAll(window, {WindingModel::Kind::Healthy, WindingModel::Kind::Healthy});
        user.paths << baselineFile;
        QVERIFY(QMetaObject::invokeMethod(&window, "saveObject"));
    }

    MainWindow window(QStringList(), nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    setName(window.currentObject(), QStringLiteral("T-1"));
    planOpenCircuitSweeps(window, &listed);
    QTransformer *object = window.currentObject();
    // Written in GOST marking, the program's default: a single-phase winding runs from A to X.
    QCOMPARE(object->getMeasure(0)->getOutputTerminalName(), QStringLiteral("X"));
    QCOMPARE(object->getMeasure(1)->getInputTerminalName(), QStringLiteral("a"));
    // The HV winding has a shorted turn now; the LV winding is as it was.
    measureAll(window, {WindingModel::Kind::ShortedTurn, WindingModel::Kind::Healthy});

    // Without a baseline the phases of a single-phase unit have nothing to pair with.
    trigger(window, "compareAll");
    // The dock already opens at this point, under its phases title and with an empty pair table,
    // which gives a known state to compare with after the baseline is opened.
    ObjectComparisonDock *dock = window.wholeObjectComparisonDock();
    QVERIFY(dock && dock->isVisible());
    QCOMPARE(dock->titleLabel()->text(), ObjectComparisonTable::phasesTitle());
    QCOMPARE(dock->pairTable()->rowCount(), 0);

    user.paths << baselineFile;
    trigger(window, "compareObject");
    QVERIFY(window.comparedObject());
    // Opening the baseline pairs afresh.
    QCOMPARE(dock->titleLabel()->text(), ObjectComparisonTable::baselineTitle("T-1 2019"));
    QCOMPARE(dock->pairTable()->rowCount(), 2);
    // The rows are kept in a local list so that the colour and the curve verdict checked further
    // down are compared with this same pairing.
    const QList<ObjectComparison::Row> rows = dock->rows();
    QCOMPARE(rows[0].type, TestType::EndToEndOpen);
    // The comparison relies on the verdicts being declared in order of severity, so a result worse
    // than Obvious passes too.
    QVERIFY2(rows[0].verdict >= CurveComparison::Verdict::Obvious,
             qPrintable(CurveComparison::verdictText(rows[0].verdict)));
    QVERIFY(*rows[0].largestDifference > 3.0);
    QCOMPARE(rows[1].verdict, CurveComparison::Verdict::Normal);
    QVERIFY(*rows[1].largestDifference < 0.01);
    // The whole-object table must take its colours from ComparisonTable, so that a verdict looks
    // the same in both docks.
    QCOMPARE(dock->pairTable()->item(0, ObjectComparisonTable::VerdictColumn)->background().color(),
             ComparisonTable::verdictColor(rows[0].verdict));

    // Choosing a row shows the pair in the curve comparison and on the chart.
    dock->pairTable()->setCurrentCell(0, 0);
    ComparisonDock *curves = window.curveComparisonDock();
    QVERIFY(curves->isVisible());
    // The baseline is the reference and the current object the tested curve. Only the end of each
    // name is compared, leaving room for text in front of the measurement's name.
    QVERIFY(
        curves->referenceName().endsWith(window.comparedObject()->getMeasure(0)->getMeasureName()));
    QVERIFY(curves->testName().endsWith(object->getMeasure(0)->getMeasureName()));
    QCOMPARE(curves->comparison()->verdict(), rows[0].verdict);
    QVERIFY(checkBox(object, 0, 1)->isChecked());
    QVERIFY(checkBox(window.comparedObject(), 0, 1)->isChecked());
    QCOMPARE(dock->bandTable()->rowCount(), 3);

    // The report page depends on the dock being visible: it carries the baseline title while shown
    // and is empty once hidden.
    QVERIFY(dock->reportPage().contains(ObjectComparisonTable::baselineTitle("T-1 2019")));
    dock->hide();
    QVERIFY(dock->reportPage().isEmpty());
}

// The dialog reads the vector group from the object's description, lists each limb's winding in
// GOST marking, counts the ticked sweeps with their time, and keeps the marking chosen for the
// next plan; where the group cannot be read it says so.
void TestMainWindowPlans::planFollowsTheObjectsVectorGroup()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    // This copy of the record is changed and written back twice, here with a readable group and
    // later with an unreadable one, leaving its other fields as they were.
    ObjectRecord record = window.currentObject()->getRecord();
    // The Cyrillic spelling must be read as YNd11, and the words after the comma must not get in
    // the way.
    record.windingConfiguration = QString::fromUtf8("Ун/Д-11, обмотка НН внутренняя");
    window.currentObject()->setRecord(record);

    QStringList rows;
    QString summary;
    QString uncheckedSummary;
    whenModalOpens([&](QDialog *d) {
        auto *dialog = qobject_cast<TestPlanDialog *>(d);
        QVERIFY(dialog);
        QCOMPARE(TerminalNotation(dialog->notationBox()->currentData().toInt()),
                 TerminalNotation::Gost);
        QCOMPARE(dialog->vectorGroupNote()->text(), planText("Read as %1.").arg("YNd11"));
        const QTableWidget *table = dialog->sweepTable();
        // Column 0 holds the check box, so the text starts at column 1. Blank cells keep their
        // separators: the first row, phase A from A to 0 with three blanks, becomes the type name
        // followed by "|A|A|0|||".
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            rows << cells.join(QLatin1Char('|'));
        }
        summary = dialog->summaryLabel()->text();
        // Row 0 is cleared before the marking is changed, which also checks that the choice
        // survives the rewriting of the terminals: 14 sweeps are added, not 15.
        dialog->sweepTable()->item(0, 0)->setCheckState(Qt::Unchecked);
        uncheckedSummary = dialog->summaryLabel()->text();
        dialog->notationBox()->setCurrentIndex(
            dialog->notationBox()->findData(int(TerminalNotation::Iec)));
        QVERIFY(clickButton(dialog, planText("Add measurements")));
    });
    trigger(window, "newTestPlan");
    const QString open = testTypeName(TestType::EndToEndOpen);
    // Fifteen rows are six open sweeps, three for each winding, followed by three for each of the
    // other types, so the inductive ones start at row 12. The star winding runs to the neutral 0,
    // while in the delta a ends on c and b on a.
    QCOMPARE(rows.size(), 15);
    QCOMPARE(rows[0], open + QStringLiteral("|A|A|0|||"));
    QCOMPARE(rows[3], open + QStringLiteral("|A|a|c|||"));
    QCOMPARE(rows[4], open + QStringLiteral("|B|b|a|||"));
    QCOMPARE(rows[12],
             testTypeName(TestType::InductiveInterWinding) + QStringLiteral("|A|A|a||0 c|"));
    // The expected time is derived from the ranges in the settings, so changing those in init()
    // does not break the summary checks.
    const double perSweep =
        SweepEstimate::runSeconds(QTransformerModuleSettings().getMeasurementSettingsSets());
    QCOMPARE(summary, TestPlanDialog::summaryText(15, 15 * perSweep));
    QCOMPARE(uncheckedSummary, TestPlanDialog::summaryText(14, 14 * perSweep));
    QVERIFY(summary.contains(SweepEstimate::durationText(15 * perSweep)));

    // The sweeps were added in the marking chosen last, which the next plan starts with.
    QTransformer *object = window.currentObject();
    QCOMPARE(object->count(), 14);
    // With phase A's first row cleared, phase B's becomes measurement 0: B to 0 in GOST marking is
    // 1V to 1N in IEC.
    QCOMPARE(object->getMeasure(0)->getInputTerminalName(), QStringLiteral("1V"));
    QCOMPARE(object->getMeasure(0)->getOutputTerminalName(), QStringLiteral("1N"));
    QCOMPARE(QTransformerModuleSettings().getPlanNotation(), TerminalNotation::Iec);

    record.windingConfiguration = QStringLiteral("звезда");
    object->setRecord(record);
    QString note;
    whenModalOpens([&](QDialog *d) {
        auto *dialog = qobject_cast<TestPlanDialog *>(d);
        QCOMPARE(TerminalNotation(dialog->notationBox()->currentData().toInt()),
                 TerminalNotation::Iec);
        // The note is read before a group is typed, while it still refers to the text taken from
        // the description.
        note = dialog->vectorGroupNote()->text();
        dialog->vectorGroupEdit()->setText(QStringLiteral("Dyn1"));
        // Typing a readable group refills the table at once. In Dyn1 the HV side is the delta, so
        // its first sweep runs between two line terminals, 1U and 1W, with no neutral.
        QCOMPARE(dialog->sweepTable()->item(0, 3)->text(), QStringLiteral("1U"));
        QCOMPARE(dialog->sweepTable()->item(0, 4)->text(), QStringLiteral("1W"));
        dialog->reject();
    });
    trigger(window, "newTestPlan");
    QCOMPARE(note, planText("The vector group \"%1\" could not be read: enter it as YNd11 or "
                            "Yн/Д-11, or choose the windings below.")
                       .arg(QStringLiteral("звезда")));
    // The marking is a stored setting that init() does not reset, and the other tests expect
    // terminals in GOST marking.
    QTransformerModuleSettings().setPlanNotation(TerminalNotation::Gost);
}

void TestMainWindowPlans::deleteAsksAndSaysWhatIsLost()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    addMeasure(window);
    measureAll(window, {WindingModel::Kind::Healthy});
    QTransformer *object = window.currentObject();
    trigger(window, "duplicateMeasure");
    QCOMPARE(object->count(), 2);
    QCOMPARE(object->getMeasureTable()->currentRow(), 1);

    // The buttons are used up in order: the first deletion is refused and the second confirmed.
    user.buttons << QMessageBox::No << QMessageBox::Yes;
    object->getMeasureTable()->setCurrentCell(0, 0);
    trigger(window, "deleteMeasure");
    QCOMPARE(object->count(), 2);
    QCOMPARE(user.prompts.size(), 1);
    // The question about a measured row has to state how much it holds, using the measurement's
    // own count.
    QVERIFY2(user.prompts[0].text.contains(QString::number(object->getMeasure(0)->count())),
             qPrintable(user.prompts[0].text));
    // The name is taken now because the row is gone by the time the prompt is checked.
    const QString copyName = object->getMeasure(1)->getMeasureName();
    object->getMeasureTable()->setCurrentCell(1, 0);
    trigger(window, "deleteMeasure");
    QCOMPARE(object->count(), 1);
    QVERIFY(!object->getMeasure(0)->isEmpty());
    // An exact match, unlike the check on the first prompt: for the copy the question is asked
    // without any count.
    QCOMPARE(user.prompts[1].text, mainText("Delete the measurement %1?").arg(copyName));
}

// Renders the plan dialog, the table with its test types, the whole-object comparison and the
// report with its summary page into ORVIX_SCREENSHOT_DIR (scripts/screenshots does, under
// xvfb-run). A three-phase unit is planned with its open- and short-circuit sweeps; the object
// measured later has a shorted turn on phase A.
void TestMainWindowPlans::screenshots()
{
    const QString directory = qEnvironmentVariable("ORVIX_SCREENSHOT_DIR");
    if (directory.isEmpty())
        QSKIP("ORVIX_SCREENSHOT_DIR not set");
    QDir().mkpath(directory);
    // Replaces the ranges written by init(), before either window is built.
    writeRanges({range(25, 20, 100, 0.01), range(100, 100, 2000000, 0.01)});
    const auto plan = [&](MainWindow &window, bool grab) {
        whenModalOpens([&, grab](QDialog *d) {
            auto *dialog = qobject_cast<TestPlanDialog *>(d);
            dialog->typeBox(TestType::CapacitiveInterWinding)->setChecked(false);
            dialog->typeBox(TestType::InductiveInterWinding)->setChecked(false);
            dialog->onLoadExtremeEdit()->setText(QStringLiteral("1"));
            dialog->onLoadBox()->setChecked(true);
            if (grab) {
                // The inductive rows are shown for the picture only. Open and short-circuit sweeps
                // fill rows 0 to 8, so row 11 is the last inductive one; clearing the type again
                // leaves the nine sweeps both objects must share to be paired.
                dialog->typeBox(TestType::InductiveInterWinding)->setChecked(true);
                dialog->sweepTable()->item(11, 0)->setCheckState(Qt::Unchecked);
                // Keeps the event loop running so that the dialog is laid out and painted before
                // it is grabbed.
                QTest::qWait(200);
                QVERIFY(dialog->grab().save(directory + QStringLiteral("/plan-dialog.png")));
                dialog->typeBox(TestType::InductiveInterWinding)->setChecked(false);
            }
            QVERIFY(clickButton(dialog, planText("Add measurements")));
        });
        trigger(window, "newTestPlan");
        QCOMPARE(window.currentObject()->count(), 9);
    };
    const QList<WindingModel::Kind> healthy(9, WindingModel::Kind::Healthy);

    ScriptedPrompts user;
    const QString baselineFile = directory + QStringLiteral("/T-1-2019.orx");
    {
        MainWindow window(QStringList(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")),
                                 5000);
        setName(window.currentObject(), QStringLiteral("T-1 (2019)"));
        plan(window, false);
        measureAll(window, healthy);
        user.paths << baselineFile;
        QVERIFY(QMetaObject::invokeMethod(&window, "saveObject"));
    }

    MainWindow window(QStringList(), nullptr);
    window.resize(1500, 980);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    setName(window.currentObject(), QStringLiteral("T-1"));
    plan(window, true);
    QList<WindingModel::Kind> models = healthy;
    // Row 0 is phase A's HV open sweep and row 6, after the six open ones, its short-circuit
    // sweep; the LV open sweep in row 3 stays healthy.
    models[0] = models[6] = WindingModel::Kind::ShortedTurn;
    measureAll(window, models);
    QVERIFY(window.grab().save(directory + QStringLiteral("/plan-table.png")));

    user.paths << baselineFile;
    // The baseline is opened first so that the whole-object comparison pairs with it instead of
    // pairing the phases.
    trigger(window, "compareObject");
    trigger(window, "compareAll");
    window.wholeObjectComparisonDock()->pairTable()->setCurrentCell(0, 0);
    QTest::qWait(300);
    QVERIFY(window.grab().save(directory + QStringLiteral("/compare-all.png")));
    // Only the curve dock is hidden; the whole-object dock has to stay visible, or its summary
    // page would be missing from the report.
    window.curveComparisonDock()->hide();
    QVERIFY(window.currentObject()->pdfReport(directory + QStringLiteral("/compare-all.pdf")));
}

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it.
ORVIX_TEST_MAIN(TestMainWindowPlans)
#include "tst_mainwindow_plans.moc"
