/*
 * Runs a whole MainWindow against a DeviceSimulator that plays the instrument. Before each test
 * init starts a simulator and writes its port name and two ranges into the settings; the test then
 * builds its window, so the settings have to be in place before the constructor runs. Dialogs are
 * answered from the queues of a ScriptedPrompts, filled before the command that opens them, and
 * its prompts list tells afterwards what was asked. The waits keep the event loop turning, because
 * the window handles the device's answers there.
 */
#include "devicesimulator.h"
#include "mainwindow/comparisondock.h"
#include "mainwindowharness.h"
#include "measurement/qmeasurement.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTabWidget>
#include <memory>

using namespace Harness;

// The real window against the simulated instrument over a pseudo-terminal: what a user sees from
// the first identification to a stored, drawn and saved measurement.
class TestMainWindowEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installCatalog(); }
    void init();
    void cleanup();
    void sweepOverTwoRangesIsStoredDrawnAndSaved();
    void quittingDuringSweepStopsTheLink();
    void sweepIsDrawnOverComparedBaseline();
    void screenshots();

private:
    // Made anew by init and dropped by cleanup. The windows are locals of the test functions, so
    // they are destroyed before the instrument they talk to goes away.
    std::unique_ptr<DeviceSimulator> simulator;
};

// A failed start ends init, and Qt Test then skips the test function instead of letting it wait
// for a device that is not there.
void TestMainWindowEndToEnd::init()
{
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    // Paced bytes make the answer arrive in pieces, so the live drawing is exercised as well.
    options.lineRate = DeviceSimulator::realLineRate;
    simulator = std::make_unique<DeviceSimulator>(options);
    QString error;
    QVERIFY2(simulator->start(&error), qPrintable(error));
    // The window's constructor gets no port, so the settings are how it finds this simulator.
    QTransformerModuleSettings settings;
    settings.setDevicePortName(simulator->portName());
    // The two ranges meet at 100, so that frequency may turn up at the end of the first and at the
    // start of the second.
    writeRanges({range(25, 20, 100, 0.01), range(20, 100, 1000, 0.01)});
}

void TestMainWindowEndToEnd::cleanup()
{
    simulator.reset();
}

// Follows one measurement through its whole life: connect, sweep, store, draw, save to a file and
// open again. Later steps compare with the points read right after the sweep, so the order of the
// blocks matters.
void TestMainWindowEndToEnd::sweepOverTwoRangesIsStoredDrawnAndSaved()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();

    // Filled inside the slot, so each entry is the status text at the moment of the device's
    // answer. It is connected before the wait for the device, which means an answer signalled
    // while the window connects would count as well.
    QStringList generatorStates;
    connect(window.deviceLink(), &Commands::responseGenOutState, this,
            [&] { generatorStates << window.currentStatusText(); });
    int liveStarts = 0;
    connect(window.deviceLink(), &Commands::startRanges, this, [&] { ++liveStarts; });

    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    QCOMPARE(window.statusLabelWidget()->text(), window.currentStatusLine());

    trigger(window, "newObject");
    addMeasure(window);
    QTransformer *object = window.currentObject();
    QCOMPARE(object->getMeasureTable()->rowCount(), 1);
    // The sweep is expected in row 0, so that row is made current before the start.
    object->getMeasureTable()->setCurrentCell(0, 0);

    trigger(window, "startMeasure");
    // All three conditions are needed. Points can be stored while the output is still on, and the
    // link's index is -1 whenever no command is under way, also before the run begins.
    QTRY_VERIFY_WITH_TIMEOUT(!object->isMeasureEmpty(0) &&
                                 window.deviceLink()->getCurrentCommandIndex() == -1 &&
                                 window.currentStatusText().endsWith(mainText("Gen Off")),
                             20000);
    // A run without trouble asks nothing; the kinds are printed to show which box came up
    // otherwise.
    QVERIFY2(user.prompts.isEmpty(), qPrintable(user.kinds().join(',')));

    // Exactly two answers, on and then off: the output stays on between the two ranges instead of
    // being switched for each.
    QCOMPARE(generatorStates.size(), 2);
    QVERIFY(generatorStates.at(0).endsWith(mainText("Gen On")));
    QVERIFY(generatorStates.at(1).endsWith(mainText("Gen Off")));
    QVERIFY(liveStarts >= 1);

    // The counts are added with nothing taken off for the shared end at 100, so a point both
    // ranges yield has to be stored twice.
    const int expected = QMeasurement::pointCount(range(25, 20, 100, 0.01)) +
                         QMeasurement::pointCount(range(20, 100, 1000, 0.01));
    const QList<QAChDataSet> measured = points(object, 0);
    QCOMPARE(measured.size(), expected);
    // Equal neighbours are allowed because of the shared end of the ranges; a step back in
    // frequency is not.
    for (int i = 1; i < measured.size(); ++i)
        QVERIFY(measured.at(i - 1).frequency <= measured.at(i).frequency);
    for (const QAChDataSet &point : measured)
        QVERIFY(point.phase >= -180 && point.phase <= 180);
    QVERIFY(!object->getMeasure(0)->getDateMeasureString().isEmpty());
    QVERIFY(!object->getMeasure(0)->getTimeMeasureString().isEmpty());

    // Nobody ticked these boxes in the test: the run itself turns on both curves of the
    // measurement it has filled.
    QVERIFY(checkBox(object, 0, 1)->isChecked());
    QVERIFY(checkBox(object, 0, 2)->isChecked());
    QCOMPARE(window.frequencyChart()->getGraphRecords().size(), 2);
    // The plot holds just the two recorded curves, so the graphs used for live drawing have to be
    // gone by now.
    QCOMPARE(window.frequencyChart()->getPlot()->graphCount(), 2);
    QVERIFY(window.menuBar()->isEnabled());
    QVERIFY(menu(window, "&File")->isEnabled());
    QVERIFY(object->isModified());

    const QString fileName = TestEnv::home() + QStringLiteral("/sweep.orx");
    // The chooser opens inside the trigger call, so its answer is queued first. Each chooser takes
    // one path from the queue.
    user.paths << fileName;
    trigger(window, "saveObject");
    QVERIFY(QFile::exists(fileName));
    // The cleared mark also matters for the next step: opening over a modified object would bring
    // up a question for which no answer is queued.
    QVERIFY(!object->isModified());

    user.paths << fileName;
    trigger(window, "openObject");
    QTransformer *opened = window.currentObject();
    // Opening puts another object in place of the first. From here the old pointer is compared but
    // not followed, and the points needed below are in measured.
    QVERIFY(opened != object);
    QCOMPARE(opened->getObjectFilePath(), QFileInfo(fileName).absoluteFilePath());
    QCOMPARE(opened->getMeasureTable()->rowCount(), 1);
    const QList<QAChDataSet> reread = points(opened, 0);
    QCOMPARE(reread.size(), measured.size());
    for (int i = 0; i < measured.size(); ++i) {
        // The file holds numbers as text, so the values come back rounded. The frequency tolerance
        // grows with the value: 0.0002 at 20 and 0.01 at 1000. Amplitude and phase have a fixed
        // one.
        QVERIFY(qAbs(reread.at(i).frequency - measured.at(i).frequency) <=
                1e-5 * measured.at(i).frequency);
        QVERIFY(qAbs(reread.at(i).amplitude - measured.at(i).amplitude) < 1e-3);
        QVERIFY(qAbs(reread.at(i).phase - measured.at(i).phase) < 1e-3);
    }
    // After opening, the box has to be available for ticking; whether it is ticked is not asked.
    QVERIFY(checkBox(opened, 0, 1)->isCheckable());
    QCOMPARE(window.statusLabelWidget()->text(), window.currentStatusLine());
}

// The baseline ticked in the compared object stays on the chart while the new sweep comes in and
// after it; the main object's curves make way as documented, the difference drawn for an earlier
// comparison goes, and every batch reaches the live curve.
void TestMainWindowEndToEnd::sweepIsDrawnOverComparedBaseline()
{
    const QString baselineFile = TestEnv::home() + QStringLiteral("/baseline.orx");
    {
        // The block ends the baseline object's life before the window is built, so the comparison
        // can draw on nothing but the file.
        QTransformer baseline(false, nullptr, 0);
        setName(&baseline, QStringLiteral("T-1 2019"));
        baseline.insertMeasure(0, true);
        // Each triple is frequency, amplitude and phase. The points span 20 to 1000, the same as
        // the two ranges of the sweep.
        baseline.appendAChDataSet(0, {{20, -40, -80}, {500, -45, -20}, {1000, -50, 10}});
        QVERIFY(baseline.saveObjectToXml(baselineFile));
    }
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    QTransformer *object = window.currentObject();
    // Row 0 stays empty for the sweep. Row 1 gets points by hand, so that the main object has a
    // curve to compare before anything is measured.
    addMeasure(window);
    addMeasure(window);
    object->appendAChDataSet(1, {{20, -41, -81}, {1000, -52, 12}});
    // The points were put in directly and not by a run, so the box is made checkable before it is
    // ticked.
    object->setMeasureCheckable(1);
    checkBox(object, 1, 1)->setChecked(true);
    user.paths << baselineFile;
    trigger(window, "compareObject");
    QTransformer *compared = window.comparedObject();
    QVERIFY(compared);
    checkBox(compared, 0, 1)->setChecked(true);
    checkBox(compared, 0, 2)->setChecked(true);
    trigger(window, "compareCurves");
    window.curveComparisonDock()->differenceBox()->setChecked(true);
    QAFRChart *chart = window.frequencyChart();
    // The difference has to exist here, or its absence during the sweep would prove nothing.
    QVERIFY(chart->getDifferenceCurve());
    // A curve is looked up by object, row and kind; object 1 is the compared one. The key is used
    // again during and after the sweep.
    TransformerCheckBoxName baselineCurve;
    baselineCurve.transformerIndex = 1;
    baselineCurve.measureIndex = 0;
    baselineCurve.ampOrPhase = 1;
    QCPGraph *baselineAmplitude = chart->graphOf(baselineCurve);
    QVERIFY(baselineAmplitude);

    // The slot collects its findings in these variables. A QVERIFY in there would leave the lambda
    // alone and let the test run on.
    int delivered = 0;
    bool everyBatchDrawn = true;
    bool baselineKept = true;
    // Queued after the window's own connection, so the window has drawn the batch by then.
    connect(window.deviceLink(), &Commands::midwayResponse, this,
            [&](const QList<QAChDataSet> &batch) {
                // The batch is counted before the comparison because the live graph already
                // contains it. With batches of 3 and 4 points the graph must hold 3 and then 7,
                // and the count goes on through both ranges.
                delivered += int(batch.size());
                QCPGraph *live = chart->getLiveAmplitudeGraph();
                everyBatchDrawn = everyBatchDrawn && live && live->data()->size() == delivered;
                // Asked at every batch, because a baseline that vanished and came back before the
                // end would pass the checks made after the run.
                baselineKept = baselineKept && chart->graphOf(baselineCurve) &&
                               checkBox(compared, 0, 2)->isChecked() &&
                               !checkBox(object, 1, 1)->isChecked() && !chart->getDifferenceCurve();
            });
    object->getMeasureTable()->setCurrentCell(0, 0);
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(
        !object->isMeasureEmpty(0) && window.deviceLink()->getCurrentCommandIndex() == -1, 20000);
    // Both flags start as true and would stay so if no batch ever came.
    QVERIFY(delivered > 0);
    // What was delivered live is as many points as were stored, so no batch was lost or stored
    // twice.
    QCOMPARE(delivered, int(points(object, 0).size()));
    QVERIFY(everyBatchDrawn);
    QVERIFY(baselineKept);
    QVERIFY(!window.curveComparisonDock()->differenceBox()->isChecked());

    // The same graph object as before the sweep: the baseline was left in place, not removed and
    // drawn again.
    QCOMPARE(chart->graphOf(baselineCurve), baselineAmplitude);
    QVERIFY(checkBox(compared, 0, 1)->isChecked());
    QVERIFY(checkBox(object, 0, 1)->isChecked());
    // Two curves of the new measurement and two of the baseline. The curve of row 1 does not come
    // back, and no live graph is left over.
    QCOMPARE(chart->getGraphRecords().size(), 4);
    QCOMPARE(chart->getPlot()->graphCount(), 4);
}

void TestMainWindowEndToEnd::quittingDuringSweepStopsTheLink()
{
    // A slow sweep: a second per point would take minutes to finish on its own.
    simulator->setPacing(DeviceSimulator::realLineRate, 1.0);
    // Five decades at 200 points each make about 1000 points, near 17 minutes at a second per
    // point. The ranges of init are overwritten before the window is built.
    writeRanges({range(200, 20, 2000000, 1)});
    ScriptedPrompts user;
    // Held by pointer so that the test can destroy the window itself, inside the measured time.
    auto window = std::make_unique<MainWindow>(QStringList(), nullptr);
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(window->currentStatusText().startsWith(mainText("Connected")), 5000);
    addMeasure(*window);
    window->currentObject()->getMeasureTable()->setCurrentCell(0, 0);
    trigger(*window, "startMeasure");
    QTRY_COMPARE_WITH_TIMEOUT(window->deviceLink()->getCurrentCommandIndex(),
                              int(Commands::indMGetLPointInArea), 5000);
    // The sweep command being under way is not enough. Progress above zero shows that points have
    // come in, which gives the exit something to ask about.
    QTRY_VERIFY_WITH_TIMEOUT(window->progressBarWidget()->value() > 0, 10000);

    // Exit stops the run first (the points are not kept), then asks about saving as usual. The
    // device will not finish its sweep within the wait: the window says so and closes, leaving
    // the device its switch-off.
    const int switchOffs = simulator->requestCount(0x22, 0);
    // No declines keeping the points and Discard answers the question about saving. The third box,
    // about the device still sweeping, has no answer queued.
    user.buttons << QMessageBox::No << QMessageBox::Discard;
    QElapsedTimer clock;
    clock.start();
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 3000);
    window.reset();
    // The limit covers closing and destruction together: neither may wait for the sweep to end.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(user.kinds(), QStringList({QStringLiteral("question"), QStringLiteral("warning"),
                                        QStringLiteral("warning")}));
    QVERIFY2(user.prompts.last().text.contains(QStringLiteral("заканчивает развертку")),
             qPrintable(user.prompts.last().text));
    // The device finishes its sweep on its own; the program left it the switch-off for after it.
    simulator->setPacing(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(simulator->requestCount(0x22, 0) > switchOffs, 20000);
    QTRY_VERIFY(!simulator->state().outputOn);
}

// Pictures of the window for people to look at, not a check: run with ORVIX_SCREENSHOT_DIR set
// (scripts/screenshots does, under xvfb-run). A healthy winding is swept over the default ranges,
// then an object measured on a winding with a shorted turn is opened for comparison.
void TestMainWindowEndToEnd::screenshots()
{
    const QString directory = qEnvironmentVariable("ORVIX_SCREENSHOT_DIR");
    if (directory.isEmpty())
        QSKIP("ORVIX_SCREENSHOT_DIR not set");
    QDir().mkpath(directory);
    // About 880 points in all. With the pacing taken off below, the first sweeps pass quickly.
    writeRanges({range(25, 20, 100, 1), range(200, 100, 2000000, 1)});
    simulator->setPacing(0, 0);

    ScriptedPrompts user;
    // Fills row 0, so it needs a window whose object has no measurement yet.
    const auto sweep = [&](MainWindow &window, const QString &name) {
        setName(window.currentObject(), name);
        addMeasure(window);
        window.currentObject()->getMeasureTable()->setCurrentCell(0, 0);
        trigger(window, "startMeasure");
        QTRY_VERIFY_WITH_TIMEOUT(!window.currentObject()->isMeasureEmpty(0) &&
                                     window.currentStatusText().endsWith(mainText("Gen Off")),
                                 30000);
    };

    const QString faulty = directory + QStringLiteral("/T-2.orx");
    {
        // The model is chosen before the window connects. The block closes this window before the
        // next one needs the same port.
        simulator->setModel(WindingModel::Kind::ShortedTurn);
        MainWindow window(QStringList(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")),
                                 5000);
        sweep(window, QStringLiteral("T-2"));
        user.paths << faulty;
        trigger(window, "saveObject");
    }

    simulator->setModel(WindingModel::Kind::Healthy);
    MainWindow window(QStringList(), nullptr);
    window.resize(1400, 860);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    sweep(window, QStringLiteral("T-1"));
    // Lets queued redraws happen before the picture is taken.
    QTest::qWait(300);
    QVERIFY(window.grab().save(directory + QStringLiteral("/mainwindow-sweep.png")));

    // A second measurement, caught halfway through its sweep.
    simulator->setPacing(DeviceSimulator::realLineRate, 0.004);
    // At 0.004 s a point the sweep lasts about 3.5 s, long enough to catch it under way.
    addMeasure(window);
    window.currentObject()->getMeasureTable()->setCurrentCell(1, 0);
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(window.progressBarWidget()->value() > 500, 20000);
    QVERIFY(window.grab().save(directory + QStringLiteral("/mainwindow-live.png")));
    QTRY_VERIFY_WITH_TIMEOUT(!window.currentObject()->isMeasureEmpty(1) &&
                                 window.currentStatusText().endsWith(mainText("Gen Off")),
                             30000);
    // Leaves the curves of the first healthy sweep to be set against the faulty winding.
    window.currentObject()->setMeasureChecked(1, false, false);
    window.currentObject()->setMeasureChecked(0, true, true);

    user.paths << faulty;
    trigger(window, "compareObject");
    checkBox(window.comparedObject(), 0, 1)->setChecked(true);
    checkBox(window.comparedObject(), 0, 2)->setChecked(true);
    QTest::qWait(300);
    QVERIFY(window.grab().save(directory + QStringLiteral("/mainwindow-compare.png")));

    // A third sweep drawn over the baseline of the compared object.
    addMeasure(window);
    window.currentObject()->getMeasureTable()->setCurrentCell(2, 0);
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(window.progressBarWidget()->value() > 500, 20000);
    QVERIFY(window.grab().save(directory + QStringLiteral("/mainwindow-live-over-baseline.png")));
    QTRY_VERIFY_WITH_TIMEOUT(!window.currentObject()->isMeasureEmpty(2) &&
                                 window.currentStatusText().endsWith(mainText("Gen Off")),
                             30000);

    // Room for six curves of each kind: every measurement of both objects at once, and the
    // settings page that gives the room.
    QTransformerModuleSettings settings;
    // The value is stored and then also handed to the open chart, so the chart and the settings
    // page pictured at the end both show six. Three rows of this object and one of the compared
    // make four curves of each kind.
    settings.setChartCurvesPerKind(6);
    window.frequencyChart()->setCurvesPerKind(settings.getChartCurvesPerKind());
    for (int row = 0; row < 3; ++row)
        window.currentObject()->setMeasureChecked(row, true, true);
    // QCustomPlot keeps its legend in the first inset of the axis rect; at the lower left it is
    // moved from its default corner at the top right.
    window.frequencyChart()->getPlot()->axisRect()->insetLayout()->setInsetAlignment(
        0, Qt::AlignLeft | Qt::AlignBottom);
    QTest::qWait(300);
    QVERIFY(window.grab().save(directory + QStringLiteral("/mainwindow-six-curves.png")));
    // Armed before the command, because the trigger does not return while the modal dialog is
    // open. The timer fires inside the dialog's own event loop, takes the picture and closes it.
    QTimer::singleShot(200, [directory] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *tabs = dialog->findChild<QTabWidget *>();
        tabs->setCurrentIndex(tabs->count() - 1);
        QTest::qWait(100);
        dialog->grab().save(directory + QStringLiteral("/settings-chart.png"));
        dialog->reject();
    });
    trigger(window, "settings");
}

// The moc output is included below because the class with Q_OBJECT is defined in this source file.
ORVIX_TEST_MAIN(TestMainWindowEndToEnd)
#include "tst_mainwindow_e2e.moc"
