#pragma once

#include "devicefault.h"
#include "deviceprotocol.h"
#include "devicesimulator.h"
#include "mainwindowharness.h"
#include "measurement/qmeasurement.h"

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
    Completes,   // the run ends normally, perhaps after repeats
    StatusError, // the run ends with an error in the status bar
    Prompt,      // the run ends with a message box
    NoDevice,    // the run never starts; the status bar says the device is not there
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

inline QString statusError(const char *commandsSource)
{
    return mainText("Error: %1.").arg(commandsText(commandsSource));
}

inline bool isIdle(MainWindow &window)
{
    return menu(window, "&Measure")->isEnabled() &&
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

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void addColumns()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("shown"); // start of the status or message box text the user sees
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("deviceGone"); // the device does not come back within the row
    QTest::addColumn<QString>("knownFault");
}

inline QString lostDataText()
{
    return QStringLiteral("Произошла ошибка получения данных");
}

inline QString readTimeoutText()
{
    return mainText("Error: %1.")
        .arg(commandsText("Wait read response timeout %1"))
        .section('%', 0, 0);
}

// The sweep's answer is read until the line stays quiet for the idle limit when it is cut short
// or too long, so those rows take ten seconds and more.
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

    // Every text the status bar shows; an error stays there only until the next status answer.
    QStringList statusTexts;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, &watcher, [&] {
        const QString text = window.statusLabelWidget()->text();
        if (statusTexts.isEmpty() || statusTexts.last() != text)
            statusTexts << text;
    });
    watcher.start(2);
    const auto shownError = [&] {
        for (const QString &text : statusTexts) {
            if (text.startsWith(mainText("Error: %1.").section('%', 0, 0)))
                return text;
        }
        return QString();
    };

    const int promptsBefore = user.prompts.size();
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
    const auto noDevice = [&] {
        return isIdle(window) && window.currentStatusText().startsWith(mainText("Power off"));
    };
    const auto ended = [&] {
        return runFinished(window, 1, 0) || !shownError().isEmpty() ||
               user.prompts.size() > promptsBefore || (outcome == NoDevice && noDevice());
    };
    if (!knownFault.isEmpty())
        QEXPECT_FAIL("", qPrintable(knownFault), Abort);
    // Waited for once: a row that does not end must not wait again for Qt's timeout hint.
    const bool endedInTime = QTest::qWaitFor(ended, boundMs);
    QVERIFY(endedInTime);
    qInfo("ended after %lld ms: %d points; status \"%s\"; prompts \"%s\"", clock.elapsed(),
          int(points(object, 1).size()), qPrintable(shownError()),
          qPrintable(user.prompts.size() > promptsBefore ? user.prompts.last().text : QString()));

    switch (outcome) {
    case Completes:
        QTRY_VERIFY_WITH_TIMEOUT(runFinished(window, 1, 0), boundMs);
        QCOMPARE(points(object, 1).size(), pointsOfOneRun());
        QCOMPARE(user.prompts.size(), promptsBefore);
        QVERIFY(shownError().isEmpty());
        break;
    case StatusError:
        QVERIFY2(shownError().startsWith(shown), qPrintable(shownError()));
        QCOMPARE(user.prompts.size(), promptsBefore);
        QCOMPARE(points(object, 1).size(),
                 QByteArray(QTest::currentDataTag()).contains("points are kept") ? pointsOfOneRun()
                                                                                 : 0);
        break;
    case Prompt:
        QCOMPARE(user.prompts.size(), promptsBefore + 1);
        QVERIFY2(user.prompts.last().text.startsWith(shown), qPrintable(user.prompts.last().text));
        QCOMPARE(points(object, 1).size(), 0);
        break;
    case NoDevice:
        QVERIFY(noDevice());
        QCOMPARE(points(object, 1).size(), 0);
        break;
    }

    // Back to idle, with the identification poll asking again.
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 5000);
    QCOMPARE(points(object, 0).size(), stored.size());
    QVERIFY(samePoints(points(object, 0), stored));
    QCOMPARE(fileBytes(saved), savedBytes);
    if (deviceGone) {
        QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Power off")),
                                 5000);
        QVERIFY(isIdle(window));
        return;
    }
    simulator->clearFaults();
    const int identifications = simulator->requestCount(DeviceProtocol::Identify);
    QTRY_VERIFY_WITH_TIMEOUT(simulator->requestCount(DeviceProtocol::Identify) > identifications,
                             5000);
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);

    object->getMeasureTable()->setCurrentCell(2, 0);
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(runFinished(window, 2, 0), 10000);
    QCOMPARE(points(object, 2).size(), pointsOfOneRun());
    QVERIFY(samePoints(points(object, 0), stored));
    QCOMPARE(fileBytes(saved), savedBytes);
}

} // namespace FaultMatrix
