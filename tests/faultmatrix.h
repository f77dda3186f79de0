#pragma once

#include "devicefault.h"
#include "deviceprotocol.h"
#include "devicesimulator.h"
#include "mainwindowharness.h"
#include "measurement/qmeasurement.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>

// Every misbehaviour the instrument simulator can script, one row each, run through the whole
// program: what the user is shown, that the window comes back to idle (controls enabled, the
// identification poll running again), that a clean run then works, and that no measurement other
// than the one being measured changed, nor the object file saved before the run. The rows are
// split over two programs so that ctest runs them side by side: the sweep's faults wait out the
// link's idle limit of ten seconds each.
namespace FaultMatrix {

using namespace Harness;

enum Outcome {
    Completes, // the run ends normally, perhaps after repeats
    Prompt,    // the run ends with one message box that says why
};

inline const MeasurementSettingsSet sweepRange = range(25, 20, 100, 0.01);

inline int pointsOfOneRun()
{
    return QMeasurement::pointCount(sweepRange);
}

inline QString commandsText(const char *source)
{
    return QCoreApplication::translate("Commands", source);
}

// What the user is told when a run ends early, in the catalog's language; a text the catalog does
// not hold would stay English and is refused here.
inline QString told(const char *source)
{
    const QString text = mainText(source);
    if (text == QString::fromUtf8(source))
        qWarning("untranslated: %s", source);
    return text;
}

inline QString noAnswerText()
{
    return told("The measurement was stopped: the device stopped answering.\nCheck that the device "
                "is switched on and that its USB cable is plugged in, then start the measurement "
                "again.");
}

inline QString disconnectedText()
{
    return told("The measurement was stopped: the device was disconnected from the computer.\n"
                "Check the USB cable and the device's power, wait until the status bar shows the "
                "device connected, then start the measurement again.");
}

inline QString damagedText()
{
    return told("The measurement was stopped: the device's answers kept arriving damaged.\nCheck "
                "the USB cable and its plugs, keep it away from power cables, then start the "
                "measurement again.");
}

inline QString rejectedText()
{
    return told("The measurement was stopped: the device gave an answer it never gives.\nSwitch "
                "the device off and on again, then start the measurement again.");
}

inline QString notIdentifiedText()
{
    return told("The measurement was not started: the device did not identify itself.\nCheck "
                "that the device is switched on and connected, wait until the status bar shows "
                "the device connected, then start the measurement again.");
}

inline QString notSwitchedOffText()
{
    return told("The measurement is complete, but the device did not confirm that its generator "
                "output is off.\nCheck the device and switch its generator output off there if it "
                "is on.");
}

inline QString wrongAmplitudeText()
{
    return QStringLiteral("Измерение остановлено: не удалось установить напряжение генератора.\n"
                          "Ожидалось: 5,00 В, прибор сообщает: 4,99 В.\n") +
           told("Check the load on the generator output, then start the measurement again.");
}

inline bool isIdle(MainWindow &window)
{
    return measureCommandsEnabled(window) &&
           window.deviceLink()->getCurrentCommandIndex() == -1;
}

inline bool runFinished(MainWindow &window, int row, int pointsBefore)
{
    return points(window.currentObject(), row).size() > pointsBefore && isIdle(window) &&
           window.currentStatusText().endsWith(mainText("Gen Off"));
}

inline bool samePoints(const QList<QAChDataSet> &a, const QList<QAChDataSet> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].frequency != b[i].frequency || a[i].amplitude != b[i].amplitude ||
            a[i].phase != b[i].phase)
            return false;
    }
    return true;
}

using TestEnv::fileBytes;

inline void addColumns()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("shown"); // start of the status or message box text the user sees
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("deviceGone"); // the device does not come back within the row
    QTest::addColumn<QString>("knownFault");
}

// The sweep's answer is read until the line stays quiet for the idle limit when it is cut short,
// so those rows take ten seconds and more.
constexpr int afterIdleLimit = 10000 + 5000;

class Bench
{
public:
    void start(const QString &dir)
    {
        directory = dir;
        DeviceSimulator::Options options = DeviceSimulator::fastOptions();
        // The link keeps its name across a hang-up, as a USB serial port that comes back does.
        options.linkPath = directory + QStringLiteral("/device");
        simulator = std::make_unique<DeviceSimulator>(options);
        QString error;
        QVERIFY2(simulator->start(&error), qPrintable(error));
        QTransformerModuleSettings settings;
        settings.setDevicePortName(simulator->portName());
        writeRanges({sweepRange});
    }

    void stop() { simulator.reset(); }

    void run();

private:
    QString directory;
    std::unique_ptr<DeviceSimulator> simulator;
};

inline int switchOffs(const DeviceSimulator &device)
{
    return device.requestCount(DeviceProtocol::GenOutState, 0);
}

inline int switchOns(const DeviceSimulator &device)
{
    return device.requestCount(DeviceProtocol::GenOutState, 1);
}

inline void Bench::run()
{
    QFETCH(QStringList, faults);
    QFETCH(int, outcome);
    QFETCH(QString, shown);
    QFETCH(int, boundMs);
    QFETCH(bool, deviceGone);
    QFETCH(QString, knownFault);

    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    QTransformer *object = window.currentObject();

    // Row 0 is measured and saved; row 1 gets the faulty run, row 2 the clean one after it.
    for (int i = 0; i < 3; ++i)
        addMeasure(window);
    object->getMeasureTable()->setCurrentCell(0, 0);
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(runFinished(window, 0, 0), 10000);
    const QList<QAChDataSet> stored = points(object, 0);
    const QString saved = directory + QStringLiteral("/saved.orx");
    QVERIFY(object->saveObjectToXml(saved));
    const QByteArray savedBytes = fileBytes(saved);

    // With the link idle the first request after the faults is the run's, not the poll's.
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 3000);
    const int promptsBefore = user.prompts.size();
    const int switchOffsBefore = switchOffs(*simulator);
    const int switchOnsBefore = switchOns(*simulator);
    for (const QString &text : faults) {
        DeviceFault fault;
        QString error;
        QVERIFY2(DeviceFault::parse(text, &fault, &error), qPrintable(error));
        simulator->addFault(fault);
    }
    object->getMeasureTable()->setCurrentCell(1, 0);
    QElapsedTimer clock;
    clock.start();
    trigger(window, "startMeasure");
    const auto ended = [&] {
        return runFinished(window, 1, 0) || user.prompts.size() > promptsBefore;
    };
    if (!knownFault.isEmpty())
        QEXPECT_FAIL("", qPrintable(knownFault), Abort);
    // Waited for once: a row that does not end must not wait again for Qt's timeout hint.
    const bool endedInTime = QTest::qWaitFor(ended, boundMs);
    QVERIFY(endedInTime);
    qInfo("ended after %lld ms: %d points; status \"%s\"; prompts \"%s\"", clock.elapsed(),
          int(points(object, 1).size()), qPrintable(window.statusLabelWidget()->text()),
          qPrintable(user.prompts.size() > promptsBefore ? user.prompts.last().text : QString()));

    const bool pointsKept = QByteArray(QTest::currentDataTag()).contains("points are kept");
    QString failure;
    switch (outcome) {
    case Completes:
        QTRY_VERIFY_WITH_TIMEOUT(runFinished(window, 1, 0), boundMs);
        QCOMPARE(points(object, 1).size(), pointsOfOneRun());
        QCOMPARE(user.prompts.size(), promptsBefore);
        QCOMPARE(window.statusLabelWidget()->text(), window.currentStatusLine());
        break;
    case Prompt:
        QCOMPARE(user.prompts.size(), promptsBefore + 1);
        QCOMPARE(user.prompts.last().text, shown);
        QCOMPARE(points(object, 1).size(), pointsKept ? pointsOfOneRun() : 0);
        // The status line keeps what went wrong beside the device's own status.
        failure = shown.section(QLatin1Char('\n'), 0, 0).trimmed();
        QVERIFY2(window.statusLabelWidget()->text().endsWith(failure),
                 qPrintable(window.statusLabelWidget()->text()));
        // The output is switched off after a run that did not end normally, once the run had
        // switched it on; without the device the status does not claim to know it.
        if (deviceGone)
            QVERIFY(window.currentStatusText().endsWith(
                QCoreApplication::translate("DeviceStatus", "Gen state unknown")));
        else if (switchOns(*simulator) > switchOnsBefore)
            QTRY_VERIFY_WITH_TIMEOUT(switchOffs(*simulator) > switchOffsBefore, 5000);
        break;
    }

    // Back to idle, with the identification poll asking again.
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 5000);
    QCOMPARE(points(object, 0).size(), stored.size());
    QVERIFY(samePoints(points(object, 0), stored));
    QCOMPARE(fileBytes(saved), savedBytes);
    if (deviceGone) {
        // The port is gone: the device is not connected, whatever it did before.
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Disconnected")),
                                 5000);
        QVERIFY(isIdle(window));
        QVERIFY(window.statusLabelWidget()->text().endsWith(failure));
        return;
    }
    simulator->clearFaults();
    const int identifications = simulator->requestCount(DeviceProtocol::Identify);
    QTRY_VERIFY_WITH_TIMEOUT(simulator->requestCount(DeviceProtocol::Identify) > identifications,
                             5000);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!simulator->state().outputOn, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().endsWith(mainText("Gen Off")), 5000);
    if (!failure.isEmpty())
        QVERIFY(window.statusLabelWidget()->text().endsWith(failure));
    // A refused run leaves nothing behind that the device's next answers could start; the
    // device identified again only has its output switched off.
    if (shown == notIdentifiedText()) {
        const int starts = simulator->requestCount(DeviceProtocol::StartStopGen);
        const int outputs = switchOns(*simulator);
        QTest::qWait(5000);
        QCOMPARE(simulator->requestCount(DeviceProtocol::StartStopGen), starts);
        QCOMPARE(switchOns(*simulator), outputs);
    }

    object->getMeasureTable()->setCurrentCell(2, 0);
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(runFinished(window, 2, 0), 10000);
    QCOMPARE(points(object, 2).size(), pointsOfOneRun());
    QCOMPARE(window.statusLabelWidget()->text(), window.currentStatusLine());
    QVERIFY(samePoints(points(object, 0), stored));
    QCOMPARE(fileBytes(saved), savedBytes);
}

} // namespace FaultMatrix
