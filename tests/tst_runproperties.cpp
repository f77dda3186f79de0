#include "devicefault.h"
#include "deviceprotocol.h"
#include "devicesimulator.h"
#include "mainwindow/runmessages.h"
#include "mainwindowharness.h"
#include "measurement/qmeasurement.h"
#include "testenv.h"

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

using namespace Harness;

// Runs of the real window against the simulator, each with faults and a user action drawn at
// random from a printed seed (ORVIX_RUN_SEED), as many as ORVIX_RUNS asks (200 by default).
// After every run: the generator output ends off whenever the device answers, and the status
// never calls it off unless the device said so; no run starts without Start; the stored points
// are exactly those measured (completed, kept, discarded, appended); the controls come back; and
// every failure is told in exactly one box.
class TestRunProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void randomRunsKeepTheirPromises();

private:
    enum class Action { None, StopKeep, StopDiscard, SecondStart, Close, Append };
    struct Run
    {
        int number = 0;
        QStringList faults;
        Action action = Action::None;
        int trigger = 0; // the step or point count at which the action is taken
    };

    void openWindow();
    bool idle() const;
    bool settle(int timeoutMs);
    void referenceRuns();
    void runOnce(const Run &run);
    QString describe(const Run &run) const;

    QTemporaryDir dir;
    std::unique_ptr<DeviceSimulator> simulator;
    std::unique_ptr<ScriptedPrompts> user;
    std::unique_ptr<MainWindow> window;
    QList<QAChDataSet> reference; // a whole sweep of the measurement's range
    QList<QAChDataSet> appended;  // a whole sweep with the appended range after it
    int switchOnsSettled = 0;
    int startsSettled = 0;
};

namespace {

// About fifty points of 3 ms: a run takes a fifth of a second, long enough to be stopped or
// closed in its middle.
const MeasurementSettingsSet sweepRange = range(50, 20, 200, 0.01);
const MeasurementSettingsSet appendedRange = range(10, 1000, 10000, 0.01);
constexpr double speedFactor = 0.3;

// Faults that end or disturb a run within a second or two. Those that make a sweep wait out the
// link's idle limit of ten seconds are the fault matrix's business, and so is noise inside a
// sweep's answer: the points drawn after it are misaligned, and Stop would offer them.
const QStringList quickFaults = {
    QStringLiteral("wrong-echo@StartStopGen"),     QStringLiteral("wrong-echo@GenOutState*6"),
    QStringLiteral("wrong-echo@SetGenAmp*2"),      QStringLiteral("wrong-echo@MGetLPointInArea"),
    QStringLiteral("wrong-echo@GenOutState*6+1"),  QStringLiteral("wrong-identity@Identify"),
    QStringLiteral("wrong-identity@Identify*6"),   QStringLiteral("amp-off-by-one@SetGenAmp*2"),
    QStringLiteral("amp-off-by-one@SetGenAmp*4"),  QStringLiteral("silence@StartStopGen"),
    QStringLiteral("silence@SetGenAmp"),           QStringLiteral("silence@GenOutState"),
    QStringLiteral("silence@GenOutState+1"),       QStringLiteral("silence@Identify"),
    QStringLiteral("garbage@GenOutState=23"),      QStringLiteral("garbage@Identify=5"),
    QStringLiteral("state-byte@StartStopGen=5"),   QStringLiteral("state-byte@GenOutState=5"),
    QStringLiteral("inner-checksum@SetGenAmp"),    QStringLiteral("inner-checksum@SetGenAmp*6"),
    QStringLiteral("wrong-length@StartStopGen=3"), QStringLiteral("wrong-length@SetGenAmp=-1"),
    QStringLiteral("hang-up@StartStopGen=300"),    QStringLiteral("hang-up@MGetLPointInArea=300"),
    QStringLiteral("hang-up@GenOutState+1=300"),   QStringLiteral("slow"),
};

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

bool samePoints(const QList<QAChDataSet> &a, const QList<QAChDataSet> &b)
{
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const QAChDataSet &x, const QAChDataSet &y) {
            return x.frequency == y.frequency && x.amplitude == y.amplitude && x.phase == y.phase;
        });
}

QList<QAChDataSet> sortedUnion(QList<QAChDataSet> a, const QList<QAChDataSet> &b)
{
    a.append(b);
    std::stable_sort(a.begin(), a.end(), [](const QAChDataSet &x, const QAChDataSet &y) {
        return x.frequency < y.frequency;
    });
    return a;
}

// A box that tells of a failure: not a question, not the save question, not the closing box.
bool isFailureBox(const ScriptedPrompts::Prompt &prompt)
{
    return (prompt.kind == QLatin1String("warning") ||
            prompt.kind == QLatin1String("information")) &&
           prompt.title != RunMessages::closingTitle() &&
           !prompt.text.startsWith(
               mainText("The document has been modified.\nDo you want to save your changes?"));
}

} // namespace

void TestRunProperties::initTestCase()
{
    installCatalog();
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.lineRate = DeviceSimulator::realLineRate;
    options.speedFactor = speedFactor;
    // The link keeps its name across a hang-up, as a USB serial port that comes back does.
    options.linkPath = dir.filePath(QStringLiteral("device"));
    simulator = std::make_unique<DeviceSimulator>(options);
    QString error;
    QVERIFY2(simulator->start(&error), qPrintable(error));
    QTransformerModuleSettings().setDevicePortName(simulator->portName());
    user = std::make_unique<ScriptedPrompts>();
    // Every question not scripted for the action is declined, the save question included.
    user->unscripted = QMessageBox::Discard;
}

void TestRunProperties::cleanupTestCase()
{
    window.reset();
    user.reset();
    simulator.reset();
}

// Started as the program starts: a new window on a new object, with the measurement of row 0 and
// the row appended to in row 1.
void TestRunProperties::openWindow()
{
    window = std::make_unique<MainWindow>(QStringList(), nullptr);
    window->show();
    writeRanges({sweepRange});
    addMeasure(*window);
    addMeasure(*window);
}

bool TestRunProperties::idle() const
{
    Commands *link = window->deviceLink();
    const auto *bar = window->findChild<QToolBar *>(QStringLiteral("emergencyToolBar"));
    const bool startPending =
        bar && !bar->actions().isEmpty() && bar->actions().first()->isEnabled();
    return measureCommandsEnabled(*window) && link->getCurrentCommandIndex() == -1 &&
           !link->isDraining() && !link->isSwitchingOff() && !startPending;
}

bool TestRunProperties::settle(int timeoutMs)
{
    return QTest::qWaitFor([this] { return idle(); }, timeoutMs);
}

void TestRunProperties::referenceRuns()
{
    QTransformer *object = window->currentObject();
    object->selectMeasureRow(0);
    trigger(*window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(!points(object, 0).isEmpty() && settle(0), 10000);
    reference = points(object, 0);
    QCOMPARE(reference.size(), QMeasurement::pointCount(sweepRange));
    // A whole sweep with the appended range after the measurement's own: what an append to a
    // whole sweep stores.
    addMeasure(*window);
    object->addMeasurementSettingsSet(2, appendedRange.startFrequency, appendedRange.stopFrequency,
                                      appendedRange.countPointsPerDecade,
                                      appendedRange.measurementTime);
    object->selectMeasureRow(2);
    trigger(*window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(!points(object, 2).isEmpty() && settle(0), 10000);
    appended = points(object, 2);
    QCOMPARE(appended.size(), reference.size() + QMeasurement::pointCount(appendedRange));
    QVERIFY(user->prompts.isEmpty());
}

QString TestRunProperties::describe(const Run &run) const
{
    static const char *const names[] = {"none",         "stop, keep", "stop, discard",
                                        "second start", "close",      "append"};
    return QStringLiteral("run %1, faults [%2], action %3 at %4")
        .arg(run.number)
        .arg(run.faults.join(QStringLiteral(", ")))
        .arg(QLatin1String(names[int(run.action)]))
        .arg(run.trigger);
}

void TestRunProperties::randomRunsKeepTheirPromises()
{
    const int runs = environmentNumber("ORVIX_RUNS", 200);
    const quint32 seed = quint32(environmentNumber("ORVIX_RUN_SEED", 20270103));
    std::printf("ORVIX_RUN_SEED=%u ORVIX_RUNS=%d\n", seed, runs);
    std::fflush(stdout);
    std::mt19937 random(seed);

    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window->currentStatusText().startsWith(mainText("Connected")), 5000);
    referenceRuns();
    if (QTest::currentTestFailed())
        return;
    switchOnsSettled = simulator->requestCount(DeviceProtocol::GenOutState, 1);
    startsSettled = simulator->requestCount(DeviceProtocol::StartStopGen);

    for (int i = 0; i < runs; ++i) {
        Run run;
        run.number = i + 1;
        const int faultCount = std::discrete_distribution<int>({45, 40, 15})(random);
        for (int f = 0; f < faultCount; ++f)
            run.faults << quickFaults.at(int(random() % quickFaults.size()));
        run.action = Action(std::discrete_distribution<int>({30, 15, 15, 12, 13, 15})(random));
        run.trigger = int(random() % 48) + 1;
        runOnce(run);
        if (QTest::currentTestFailed()) {
            qWarning("%s (seed %u)", qPrintable(describe(run)), seed);
            return;
        }
    }
}

void TestRunProperties::runOnce(const Run &run)
{
    const QString what = describe(run);
    QTransformer *object = window->currentObject();
    const int row = run.action == Action::Append ? 1 : 0;
    // The row measured: empty, or, for an append, holding one whole sweep.
    object->uncheckAllMeasures();
    object->clearAChData(row);
    if (row == 1)
        object->appendAChDataSet(1, reference);
    object->selectMeasureRow(row);
    const QList<QAChDataSet> before = points(object, row);

    // Nothing was started between runs.
    QVERIFY2(simulator->requestCount(DeviceProtocol::GenOutState, 1) == switchOnsSettled,
             qPrintable(what));
    QVERIFY2(simulator->requestCount(DeviceProtocol::StartStopGen) == startsSettled,
             qPrintable(what));

    simulator->clearFaults();
    simulator->setPacing(DeviceSimulator::realLineRate, speedFactor);
    for (const QString &text : run.faults) {
        if (text == QLatin1String("slow")) {
            simulator->setPacing(DeviceSimulator::realLineRate / 4, speedFactor * 2);
            continue;
        }
        DeviceFault fault;
        QString error;
        QVERIFY2(DeviceFault::parse(text, &fault, &error), qPrintable(error));
        simulator->addFault(fault);
    }

    Commands *link = window->deviceLink();
    MainWindow *w = window.get();
    bool acted = false;
    bool closed = false;
    QList<QMetaObject::Connection> hooks;
    const auto act = [&] {
        if (acted)
            return;
        acted = true;
        for (const QMetaObject::Connection &hook : hooks)
            QObject::disconnect(hook);
        switch (run.action) {
        case Action::StopKeep:
            user->buttons << QMessageBox::Yes;
            QMetaObject::invokeMethod(w, "stopMeasure");
            break;
        case Action::StopDiscard:
            user->buttons << QMessageBox::No;
            QMetaObject::invokeMethod(w, "stopMeasure");
            break;
        case Action::SecondStart:
            QMetaObject::invokeMethod(w, "startMeasure");
            break;
        case Action::Close:
            closed = true;
            w->close();
            break;
        case Action::None:
        case Action::Append:
            break;
        }
    };
    // The action is taken at one of the run's steps (1 to 4) or at a point count of the sweep.
    switch (run.trigger) {
    case 1:
        hooks << connect(link, &Commands::responseIdentify, this, act);
        break;
    case 2:
        hooks << connect(link, &Commands::responseStartStopGen, this, act);
        break;
    case 3:
        hooks << connect(link, &Commands::responseGenOutState, this, act);
        break;
    case 4:
        hooks << connect(link, &Commands::responseSetGenAmp, this, act);
        break;
    default:
        hooks << connect(link, &Commands::pointsRecieved, this, [&run, act](int points) {
            if (points >= run.trigger)
                act();
        });
        break;
    }

    const int promptsBefore = int(user->prompts.size());
    if (run.action == Action::Append) {
        user->buttons << QMessageBox::Yes;
        whenModalOpens([](QDialog *dialog) {
            const QList<QDoubleSpinBox *> boxes = dialog->findChildren<QDoubleSpinBox *>();
            boxes.at(0)->setValue(appendedRange.startFrequency);
            boxes.at(1)->setValue(appendedRange.stopFrequency);
            boxes.at(2)->setValue(appendedRange.measurementTime);
            dialog->findChild<QSpinBox *>()->setValue(appendedRange.countPointsPerDecade);
            dialog->accept();
        });
    }
    trigger(*window, "startMeasure");

    bool ended = false;
    if (run.action == Action::Close) {
        ended = QTest::qWaitFor([&] { return (closed && !w->isVisible()) || (!closed && idle()); },
                                15000);
    } else {
        ended = settle(15000);
    }
    for (const QMetaObject::Connection &hook : hooks)
        QObject::disconnect(hook);
    // An answer scripted for a question that did not come must not answer a later one.
    user->buttons.clear();
    QVERIFY2(ended, qPrintable(what + QStringLiteral(": the run did not end; status ") +
                               w->statusLabelWidget()->text()));
    const QList<ScriptedPrompts::Prompt> told = user->prompts.mid(promptsBefore);
    const int failures = int(std::count_if(told.begin(), told.end(), isFailureBox));
    const QList<QAChDataSet> after = closed ? QList<QAChDataSet>() : points(object, row);
    simulator->clearFaults();
    simulator->setPacing(DeviceSimulator::realLineRate, speedFactor);

    if (closed) {
        // The program ends and is started again.
        window.reset();
        openWindow();
        object = window->currentObject();
        // Only a switch-off that went unanswered at the end of the run may have been told.
        QVERIFY2(failures <= 1, qPrintable(what));
    } else {
        const bool completed =
            samePoints(after, row == 1 ? appended : sortedUnion(before, reference));
        const bool unchanged = samePoints(after, before);
        const bool stopped =
            acted && (run.action == Action::StopKeep || run.action == Action::StopDiscard);
        const bool kept = run.action == Action::StopKeep && acted && after.size() > 0 &&
                          after.size() < reference.size() &&
                          samePoints(after, reference.mid(0, after.size()));
        QVERIFY2(completed || unchanged || kept,
                 qPrintable(what + QStringLiteral(": %1 points stored").arg(after.size())));
        // A second Start waits for the first run and then measures the row again, or is
        // declined at the question about appending.
        const int runsStarted = run.action == Action::SecondStart && acted ? 2 : 1;
        QVERIFY2(failures <= runsStarted, qPrintable(what));
        if (!completed && !stopped && !(kept))
            QVERIFY2(failures >= 1, qPrintable(what + QStringLiteral(": no box")));
        // A whole sweep is told of only when the device did not confirm its output off after it.
        if (completed && runsStarted == 1 && failures == 1)
            QVERIFY2(told.last().text ==
                         mainText("The measurement is complete, but the device did not confirm "
                                  "that its generator output is off.\nCheck the device and "
                                  "switch its generator output off there if it is on."),
                     qPrintable(what + QStringLiteral(": ") + told.last().text));
        QVERIFY2(measureCommandsEnabled(*window), qPrintable(what));
    }

    // With the device answering again, its output ends off, and the status says so only once the
    // device has.
    const bool off = QTest::qWaitFor(
        [&] {
            return idle() && !simulator->state().outputOn &&
                   window->deviceLink()->generatorState() == Commands::Generator::Off;
        },
        5000);
    QVERIFY2(off, qPrintable(what + QStringLiteral(": output ") +
                             (simulator->state().outputOn ? "on" : "off") +
                             QStringLiteral("; status ") + window->statusLabelWidget()->text()));
    QVERIFY2(window->currentStatusText().endsWith(mainText("Gen Off")),
             qPrintable(window->currentStatusText()));
    QVERIFY2(!window->deviceLink()->isSwitchOffOwed(), qPrintable(what));
    switchOnsSettled = simulator->requestCount(DeviceProtocol::GenOutState, 1);
    startsSettled = simulator->requestCount(DeviceProtocol::StartStopGen);
}

ORVIX_TEST_MAIN(TestRunProperties)
#include "tst_runproperties.moc"
