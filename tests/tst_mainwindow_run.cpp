#include "devicefault.h"
#include "deviceprotocol.h"
#include "devicesimulator.h"
#include "mainwindow/archivecontroller.h"
#include "mainwindow/archivedock.h"
#include "mainwindowharness.h"
#include "measurement/qmeasurement.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>
#include <memory>

using namespace Harness;

// The run as the user controls it, against the simulated instrument at its real line rate: Stop
// in the middle of a sweep, what it keeps, the device finishing the sweep meanwhile, and curves
// that come and go beside a sweep being drawn.
class TestMainWindowRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installCatalog(); }
    void init();
    void cleanup();
    void stopMidSweep_data();
    void stopMidSweep();
    void comparedCurveToggledMidRunLeavesLiveCurveGrowing();
    void startActsOnlyOnMarkedRow();
    void progressBarCountsDownTimeLeft();
    void rangeAskedAgainSaysSo();
    void screenshots();

private:
    std::unique_ptr<DeviceSimulator> simulator;
};

namespace {

// 200 points of 10 ms: about two seconds of sweep.
const MeasurementSettingsSet sweepRange = range(100, 20, 2000, 0.01);

int pointsOfRange()
{
    return QMeasurement::pointCount(sweepRange);
}

QAction *stopAction(MainWindow &window)
{
    auto *bar = window.findChild<QToolBar *>(QStringLiteral("emergencyToolBar"));
    return bar && !bar->actions().isEmpty() ? bar->actions().first() : nullptr;
}

bool isSortedWithin(const QList<QAChDataSet> &measured, const MeasurementSettingsSet &set)
{
    for (int i = 0; i < measured.size(); ++i) {
        const double f = measured.at(i).frequency;
        if (f < set.startFrequency * 0.999 || f > set.stopFrequency * 1.001)
            return false;
        if (i > 0 && f < measured.at(i - 1).frequency)
            return false;
    }
    return true;
}

// The seconds left that the progress bar shows, -1 when it shows none.
int secondsLeftShown(MainWindow &window)
{
    const QProgressBar *bar = window.progressBarWidget();
    const QString left = mainText("%p%, %1 left").section(QLatin1String("%1"), 1);
    static const QRegularExpression figure(QStringLiteral("(\\d+):(\\d\\d)"));
    const QRegularExpressionMatch match = figure.match(bar->text());
    if (!bar->isTextVisible() || !bar->text().contains(left) || !match.hasMatch())
        return -1;
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

bool runFinished(MainWindow &window, int row)
{
    return !points(window.currentObject(), row).isEmpty() &&
           window.deviceLink()->getCurrentCommandIndex() == -1 &&
           measureCommandsEnabled(window) &&
           window.currentStatusText().endsWith(mainText("Gen Off"));
}

} // namespace

void TestMainWindowRun::init()
{
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.lineRate = DeviceSimulator::realLineRate;
    options.speedFactor = 1.0;
    simulator = std::make_unique<DeviceSimulator>(options);
    QString error;
    QVERIFY2(simulator->start(&error), qPrintable(error));
    QTransformerModuleSettings settings;
    settings.setDevicePortName(simulator->portName());
    writeRanges({sweepRange});
}

void TestMainWindowRun::cleanup()
{
    simulator.reset();
}

void TestMainWindowRun::stopMidSweep_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("keep the points measured so far") << true;
    QTest::newRow("discard them") << false;
}

// The device cannot be interrupted: after Stop its sweep runs on, the rest of the answer is
// dropped, and only then is the output switched off. A start meanwhile waits for it and then
// gets a clean sweep of its own, with none of the stale bytes in it.
void TestMainWindowRun::stopMidSweep()
{
    QFETCH(bool, keep);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    addMeasure(window);
    addMeasure(window);
    QTransformer *object = window.currentObject();
    QAction *stop = stopAction(window);
    QVERIFY(stop && stop->isVisible());
    QVERIFY(!stop->isEnabled());
    QCOMPARE(stop->shortcut(), QKeySequence(Qt::Key_Escape));

    object->getMeasureTable()->setCurrentCell(0, 0);
    trigger(window, "startMeasure");
    QVERIFY(stop->isEnabled());
    // Nothing may replace the object the run writes into, the archive's commands included.
    ArchiveController *archive = window.archiveController();
    QVERIFY(!archive->menu()->isEnabled() && !archive->dock()->isEnabled() &&
            !archive->baselineOfferButton()->isEnabled());
    // About a third of the sweep.
    QTRY_VERIFY_WITH_TIMEOUT(window.progressBarWidget()->value() >= pointsOfRange() / 3, 10000);
    const int switchOffsBefore = simulator->requestCount(DeviceProtocol::GenOutState, 0);

    user.buttons << (keep ? QMessageBox::Yes : QMessageBox::No);
    stop->trigger();
    QVERIFY(measureCommandsEnabled(window));
    QVERIFY(archive->menu()->isEnabled() && archive->dock()->isEnabled());
    QVERIFY(!stop->isEnabled());
    QCOMPARE(user.prompts.size(), 1);
    QCOMPARE(user.prompts.last().kind, QStringLiteral("question"));
    QCOMPARE(user.prompts.last().title, mainText("Stop Measure"));
    const QList<QAChDataSet> kept = points(object, 0);
    if (keep) {
        QVERIFY2(kept.size() >= pointsOfRange() / 3 && kept.size() < pointsOfRange(),
                 qPrintable(QString::number(kept.size())));
        QVERIFY(isSortedWithin(kept, sweepRange));
        QVERIFY(!object->getMeasure(0)->getDateMeasureString().isEmpty());
        QVERIFY(checkBox(object, 0, 1)->isChecked());
        QCOMPARE(window.frequencyChart()->getGraphRecords().size(), 2);
    } else {
        QVERIFY(kept.isEmpty());
        QVERIFY(window.frequencyChart()->getGraphRecords().isEmpty());
    }
    QVERIFY(!window.frequencyChart()->getLiveAmplitudeGraph());
    QCOMPARE(secondsLeftShown(window), -1);

    // The device is still sweeping; the status says so, and the output stays on until it is done.
    QVERIFY(window.deviceLink()->isDraining());
    const QString finishing =
        mainText("The device is finishing its sweep, %1 left").section(QLatin1Char('%'), 0, 0);
    QVERIFY2(window.statusLabelWidget()->text().contains(finishing),
             qPrintable(window.statusLabelWidget()->text()));
    object->getMeasureTable()->setCurrentCell(1, 0);
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(
        simulator->requestCount(DeviceProtocol::GenOutState, 0) > switchOffsBefore, 5000);
    QVERIFY(!window.statusLabelWidget()->text().contains(finishing));

    QTRY_VERIFY_WITH_TIMEOUT(runFinished(window, 1), 10000);
    QCOMPARE(points(object, 1).size(), pointsOfRange());
    QVERIFY(isSortedWithin(points(object, 1), sweepRange));
    QCOMPARE(points(object, 0).size(), kept.size());
    QCOMPARE(user.prompts.size(), 1);
    QVERIFY(!simulator->state().outputOn);
}

// The compared object's boxes stay usable during a run; a curve ticked and cleared there must not
// take a live graph with it.
void TestMainWindowRun::comparedCurveToggledMidRunLeavesLiveCurveGrowing()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    user.paths << QStringLiteral(ORVIX_FIXTURES_DIR "/object.orx");
    trigger(window, "compareObject");
    QTransformer *compared = window.comparedObject();
    QVERIFY(compared);
    QVERIFY(checkBox(compared, 0, 1)->isCheckable());
    addMeasure(window);
    window.currentObject()->getMeasureTable()->setCurrentCell(0, 0);

    QAFRChart *chart = window.frequencyChart();
    int streamed = 0;
    int drawn = 0;
    connect(window.deviceLink(), &Commands::midwayResponse, this,
            [&](const QList<QAChDataSet> &batch) {
                streamed += batch.size();
                QCPGraph *live = chart->getLiveAmplitudeGraph();
                drawn = live ? live->dataCount() : -1;
            });
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(streamed >= pointsOfRange() / 3, 10000);
    checkBox(compared, 0, 1)->setChecked(true);
    QVERIFY(chart->getPlot()->graphCount() == 3);
    checkBox(compared, 0, 1)->setChecked(false);
    QTRY_VERIFY_WITH_TIMEOUT(runFinished(window, 0), 10000);
    QCOMPARE(streamed, pointsOfRange());
    QCOMPARE(drawn, streamed);
    QCOMPARE(points(window.currentObject(), 0).size(), pointsOfRange());
}

// A row added through the window is the one marked, and Start measures only a marked row: the
// current row alone, as the first row becomes when the table takes the focus, is not the user's
// choice, and the device is sent nothing for it.
void TestMainWindowRun::startActsOnlyOnMarkedRow()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    QTransformer *object = window.currentObject();
    QTableWidget *table = object->getMeasureTable();
    addMeasure(window);
    addMeasure(window);
    QCOMPARE(object->selectedRow(true), 1);
    user.paths << QStringLiteral(ORVIX_FIXTURES_DIR "/measurement.orxd");
    table->clearSelection();
    trigger(window, "openMeasure");
    QCOMPARE(object->count(), 3);
    QCOMPARE(object->selectedRow(true), 2);
    QVERIFY(!user.kinds().contains(QStringLiteral("warning")));

    table->clearSelection();
    table->selectionModel()->setCurrentIndex(table->model()->index(0, 0),
                                             QItemSelectionModel::NoUpdate);
    QCOMPARE(table->currentRow(), 0);
    const int asked = user.prompts.size();
    trigger(window, "startMeasure");
    QCOMPARE(user.prompts.size(), asked + 1);
    QCOMPARE(user.prompts.last().kind, QStringLiteral("information"));
    QCOMPARE(user.prompts.last().title, QStringLiteral("Таблица измерений"));
    QVERIFY(!stopAction(window)->isEnabled());
    // Longer than the window waits before trying a start again.
    QTest::qWait(1500);
    QCOMPARE(simulator->requestCount(DeviceProtocol::StartStopGen), 0);
    QVERIFY(!user.kinds().contains(QStringLiteral("question")));

    object->selectMeasureRow(1);
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(runFinished(window, 1), 10000);
    QVERIFY(points(object, 0).isEmpty());
}

// The bar counts down the whole run, not only the range under way: with two ranges of about 2.2 s
// it starts near 4.4 s and never goes up when the second range begins. It shows nothing once the
// run has ended.
void TestMainWindowRun::progressBarCountsDownTimeLeft()
{
    writeRanges({sweepRange, sweepRange});
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    addMeasure(window);
    QList<int> shown;
    // A count queued behind the end of the run finds the bar cleared already.
    connect(window.deviceLink(), &Commands::pointsRecieved, this, [&] {
        if (secondsLeftShown(window) >= 0)
            shown.append(secondsLeftShown(window));
    });
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(runFinished(window, 0), 15000);
    QCOMPARE(points(window.currentObject(), 0).size(), 2 * pointsOfRange());

    QVERIFY(shown.size() > 10);
    QVERIFY2(shown.first() >= 4, qPrintable(QString::number(shown.first())));
    QVERIFY2(std::is_sorted(shown.rbegin(), shown.rend()), "the time left went up");
    QVERIFY(shown.last() <= 1);
    QCOMPARE(secondsLeftShown(window), -1);
    QVERIFY(!window.progressBarWidget()->isTextVisible());
}

// Pictures for people to look at, not a check: run with ORVIX_SCREENSHOT_DIR set. The editor's
// estimate, the window during a sweep and right after Stop, and the box of each way a run can fail.
void TestMainWindowRun::screenshots()
{
    const QString directory = qEnvironmentVariable("ORVIX_SCREENSHOT_DIR");
    if (directory.isEmpty())
        QSKIP("ORVIX_SCREENSHOT_DIR not set");
    QDir().mkpath(directory);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.resize(1400, 860);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    // The editor with the shipped default ranges; the measurement is not kept.
    writeRanges({range(25, 20, 100, 1), range(200, 100, 2000000, 1)});
    whenModalOpens([directory](QDialog *dialog) {
        dialog->findChild<QTabWidget *>()->setCurrentIndex(1);
        QTest::qWait(50);
        dialog->grab().save(directory + QStringLiteral("/run-editor-estimate.png"));
        dialog->reject();
    });
    trigger(window, "newMeasure");
    writeRanges({sweepRange});
    for (int i = 0; i < 6; ++i)
        addMeasure(window);
    QTransformer *object = window.currentObject();
    object->getMeasureTable()->setCurrentCell(0, 0);
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(window.progressBarWidget()->value() >= pointsOfRange() / 3, 10000);
    QVERIFY(window.grab().save(directory + QStringLiteral("/run-sweeping.png")));
    user.buttons << QMessageBox::Yes;
    trigger(window, "stopMeasure");
    QTest::qWait(200);
    QVERIFY(window.grab().save(directory + QStringLiteral("/run-stopped.png")));
    QTRY_VERIFY_WITH_TIMEOUT(!window.deviceLink()->isDraining() &&
                                 window.deviceLink()->getCurrentCommandIndex() == -1,
                             10000);

    simulator->setPacing(0, 0);
    const QStringList faults = {
        QStringLiteral("silence@StartStopGen"), QStringLiteral("wrong-echo@GenOutState*6"),
        QStringLiteral("state-byte@StartStopGen=5"), QStringLiteral("wrong-identity@Identify*6"),
        QStringLiteral("hang-up@MGetLPointInArea=1000")};
    for (int i = 0; i < faults.size(); ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(window.deviceLink()->getCurrentCommandIndex() == -1 &&
                                     window.currentStatusText().startsWith(mainText("Connected")),
                                 10000);
        simulator->clearFaults();
        DeviceFault fault;
        QString error;
        QVERIFY2(DeviceFault::parse(faults.at(i), &fault, &error), qPrintable(error));
        simulator->addFault(fault);
        const int before = user.prompts.size();
        object->getMeasureTable()->setCurrentCell(i + 1, 0);
        trigger(window, "startMeasure");
        QTRY_VERIFY_WITH_TIMEOUT(user.prompts.size() > before, 10000);
        const ScriptedPrompts::Prompt &prompt = user.prompts.last();
        QMessageBox box(QMessageBox::Warning, prompt.title, prompt.text, QMessageBox::Ok, &window);
        box.show();
        QTest::qWait(50);
        QVERIFY(box.grab().save(directory + QStringLiteral("/run-failure-%1.png").arg(i)));
        if (i + 1 == faults.size())
            QVERIFY(window.grab().save(directory + QStringLiteral("/run-failed.png")));
    }
}

// A range whose answer came back damaged is asked for again and its bar starts over: the bar says
// so rather than jump back without a word, and the run still ends with every point.
void TestMainWindowRun::rangeAskedAgainSaysSo()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    addMeasure(window);
    DeviceFault fault;
    QString error;
    QVERIFY2(DeviceFault::parse(QStringLiteral("wrong-echo@MGetLPointInArea*1"), &fault, &error),
             qPrintable(error));
    simulator->addFault(fault);
    window.currentObject()->getMeasureTable()->setCurrentCell(0, 0);
    trigger(window, "startMeasure");
    const QString note = QStringLiteral("Диапазон 1: повторный запрос 1 из 5");
    QTRY_VERIFY_WITH_TIMEOUT(window.progressBarWidget()->format().startsWith(note), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(points(window.currentObject(), 0).size(), pointsOfRange(), 20000);
    QVERIFY(user.prompts.isEmpty());
}

ORVIX_TEST_MAIN(TestMainWindowRun)
#include "tst_mainwindow_run.moc"
