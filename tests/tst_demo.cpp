#include "analysis/objectcomparisontable.h"
#include "devicesimulator.h"
#include "mainwindow/comparisondock.h"
#include "mainwindow/objectcomparisondock.h"
#include "mainwindow/testplandialog.h"
#include "mainwindowharness.h"
#include "measurement/democonnection.h"
#include "testenv.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

using namespace Harness;

namespace {

// New Test Plan with the dialog's own choice: a three-phase YNd11 unit, all four test types.
void planAllSweeps(MainWindow &window, int *listed)
{
    whenModalOpens([listed](QDialog *d) {
        auto *dialog = qobject_cast<TestPlanDialog *>(d);
        QVERIFY(dialog);
        const TestPlan::Settings s = dialog->settings();
        QCOMPARE(s.arrangement, TestPlan::Arrangement::ThreePhaseTwoWinding);
        QCOMPARE(s.low, TestPlan::Connection::Delta);
        QCOMPARE(s.lowClock, 11);
        // The simulator names the terminals it answered for in Latin marking.
        dialog->notationBox()->setCurrentIndex(
            dialog->notationBox()->findData(int(TerminalNotation::Latin)));
        *listed = dialog->sweepTable()->rowCount();
        QVERIFY(
            clickButton(dialog, QCoreApplication::translate("TestPlanDialog", "Add measurements")));
    });
    trigger(window, "newTestPlan");
}

// The limb (phase) a sweep measures on the YNd11 unit: a sweep between two line terminals of the
// delta spans the limb whose winding lies between them, any other the limb of its HV terminal.
char limbOf(const TerminalSet &terminals)
{
    const std::optional<UnitTerminal> in = UnitTerminal::parse(terminals.input);
    const std::optional<UnitTerminal> out = UnitTerminal::parse(terminals.output);
    if (!in || !out)
        return 0;
    if (in->winding == UnitTerminal::Winding::Low && out->winding == UnitTerminal::Winding::Low) {
        const TransformerUnit unit = *TransformerUnit::build(QStringLiteral("YNd11"), nullptr);
        const int a = unit.terminalNode(*in);
        const int b = unit.terminalNode(*out);
        for (const TransformerUnit::Coil &coil : unit.coils) {
            if ((coil.start == a && coil.end == b) || (coil.start == b && coil.end == a))
                return char('A' + coil.limb);
        }
        return 0;
    }
    return in->phase;
}

} // namespace

// The demo as a user walks through it: the program announces each run's terminals to the
// simulator through the side-channel file, a whole test plan is measured on the healthy unit and
// saved, the same plan on the unit with a shorted turn on phase B, and "Compare all" against the
// saved object marks B's sweeps and no others.
class TestDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void wholePlanOnHealthyAndFaultyUnitMarksOnlyTheFaultyPhase();

private:
    void measureAll(MainWindow &window);
    std::unique_ptr<DeviceSimulator> simulator;
    QTemporaryDir dir;
};

void TestDemo::initTestCase()
{
    installCatalog();
    const QString connection = dir.filePath(QStringLiteral("connection"));
    qputenv(DemoConnection::environmentVariable, QFile::encodeName(connection));
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.connectionFile = connection;
    simulator = std::make_unique<DeviceSimulator>(options);
    QString error;
    QVERIFY2(simulator->start(&error), qPrintable(error));
    QTransformerModuleSettings settings;
    settings.setDevicePortName(simulator->portName());
    // Dense enough above 100 Hz for the guide's 1 kHz grid to see the resonances.
    writeRanges({range(25, 20, 100, 0.01), range(400, 100, 2000000, 0.01)});
}

void TestDemo::measureAll(MainWindow &window)
{
    QTransformer *object = window.currentObject();
    for (int row = 0; row < object->count(); ++row) {
        object->getMeasureTable()->setCurrentCell(row, 0);
        trigger(window, "startMeasure");
        QTRY_VERIFY_WITH_TIMEOUT(!object->isMeasureEmpty(row) &&
                                     window.deviceLink()->getCurrentCommandIndex() == -1 &&
                                     window.currentStatusText().endsWith(mainText("Gen Off")),
                                 30000);
        // Every sweep was answered for the terminals of its own row.
        const QMeasurement *measure = object->getMeasure(row);
        const std::optional<UnitConnection> answered = simulator->lastConnection();
        QVERIFY2(answered, qPrintable(measure->getMeasureName()));
        QCOMPARE(answered->input.name(), measure->getInputTerminalName());
        QCOMPARE(answered->output.name(), measure->getOutputTerminalName());
    }
}

void TestDemo::wholePlanOnHealthyAndFaultyUnitMarksOnlyTheFaultyPhase()
{
    ScriptedPrompts user;
    const QString shots = qEnvironmentVariable("ORVIX_SCREENSHOT_DIR");
    const QString baselineFile = dir.filePath(QStringLiteral("T-1-healthy.orx"));
    int listed = 0;
    {
        simulator->setFault(*UnitFault::parse(QStringLiteral("healthy")));
        MainWindow window(QStringList(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")),
                                 5000);
        setName(window.currentObject(), QStringLiteral("T-1 (исправный)"));
        planAllSweeps(window, &listed);
        QCOMPARE(listed, 15);
        measureAll(window);
        user.paths << baselineFile;
        QVERIFY(QMetaObject::invokeMethod(&window, "saveObject"));
    }

    simulator->setFault(*UnitFault::parse(QStringLiteral("shorted-turn:B")));
    MainWindow window(QStringList(), nullptr);
    window.resize(1560, 1160);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    setName(window.currentObject(), QStringLiteral("T-1 (виток B)"));
    planAllSweeps(window, &listed);
    measureAll(window);

    user.paths << baselineFile;
    trigger(window, "compareObject");
    QVERIFY(window.comparedObject());
    trigger(window, "compareAll");
    ObjectComparisonDock *dock = window.wholeObjectComparisonDock();
    QVERIFY(dock && dock->isVisible());
    const QList<ObjectComparison::Row> rows = dock->rows();
    QCOMPARE(rows.size(), 15);
    QSet<TestType> markedTypes;
    int firstOfB = -1;
    for (int i = 0; i < rows.size(); ++i) {
        const ObjectComparison::Row &row = rows[i];
        const bool phaseB = limbOf(row.terminals) == 'B';
        const QString what = ObjectComparisonTable::connection(row) + QStringLiteral(": ") +
                             CurveComparison::verdictText(row.verdict);
        QVERIFY2((row.verdict > CurveComparison::Verdict::Normal) == phaseB, qPrintable(what));
        QVERIFY2(row.verdict != CurveComparison::Verdict::NotAvailable, qPrintable(what));
        if (phaseB) {
            markedTypes.insert(row.type);
            if (firstOfB < 0)
                firstOfB = i;
        }
    }
    // Each of the four test types has its phase-B sweep marked.
    QCOMPARE(markedTypes.size(), 4);

    // The open-circuit sweep of B, chosen in the table, overlays both objects' curves.
    QTransformer *object = window.currentObject();
    object->uncheckAllMeasures();
    dock->pairTable()->setCurrentCell(firstOfB, 0);
    QVERIFY(window.curveComparisonDock()->isVisible());
    QCOMPARE(window.curveComparisonDock()->comparison()->verdict(), rows[firstOfB].verdict);
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        // Room for all fifteen rows of the comparison.
        window.resizeDocks({dock}, {530}, Qt::Vertical);
        QTest::qWait(300);
        QVERIFY(window.grab().save(shots + QStringLiteral("/demo-compare-all.png")));
    }
}

ORVIX_TEST_MAIN(TestDemo)
#include "tst_demo.moc"
