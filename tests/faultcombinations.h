#pragma once

#include "faultmatrix.h"

#include <random>

// Faults combined on one run, two to four at a time, drawn with a fixed seed, through the whole
// window against the simulator: whatever the mix, the run ends, the window comes back to idle
// with a new identification answered, and neither the measurement stored before nor its saved
// file changes. The sweep's faults that leave the link waiting out its ten-second idle limit
// (silence, stop-after, an answer short, garbage or with fewer points) are left to the fault
// matrix and the simulator's own combinations, so that the combinations take minutes, not an
// hour; they are split over two programs that ctest runs side by side.
namespace FaultCombinations {

using namespace FaultMatrix;

struct FaultKind
{
    const char *text;
    bool stallsSweep; // on the sweep, waits out the idle limit
};

inline const QStringList runCommands = {QStringLiteral("Identify"), QStringLiteral("StartStopGen"),
                                        QStringLiteral("GenOutState"), QStringLiteral("SetGenAmp"),
                                        QStringLiteral("MGetLPointInArea")};

inline const FaultKind faultKinds[] = {
    {"wrong-echo", false},     {"wrong-length=3", false}, {"wrong-length=-1", true},
    {"wrong-identity", false}, {"amp-off-by-one", false}, {"silence", true},
    {"garbage=23", true},      {"state-byte=5", false},   {"inner-checksum", false},
    {"noise=7", false},        {"hang-up=300", false},
};

inline QStringList drawFaults(std::mt19937 &random)
{
    QStringList faults;
    const int count = 2 + int(random() % 3);
    while (faults.size() < count) {
        const FaultKind &kind = faultKinds[random() % std::size(faultKinds)];
        const QString command = runCommands.at(int(random() % runCommands.size()));
        if (kind.stallsSweep && command == QLatin1String("MGetLPointInArea"))
            continue;
        const QString text = QString::fromLatin1(kind.text);
        const QString name = text.section(QLatin1Char('='), 0, 0);
        const QString value = text.contains(QLatin1Char('='))
                                  ? QLatin1Char('=') + text.section(QLatin1Char('='), 1)
                                  : QString();
        const int times = name == QLatin1String("hang-up") ? 1 : 1 + int(random() % 6);
        const int skip = int(random() % 2);
        faults
            << QStringLiteral("%1@%2*%3+%4%5").arg(name, command).arg(times).arg(skip).arg(value);
    }
    return faults;
}

inline void run(const QString &directory, quint32 seed, int combinations)
{
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.linkPath = directory + QStringLiteral("/device");
    DeviceSimulator simulator(options);
    QString error;
    QVERIFY2(simulator.start(&error), qPrintable(error));
    QTransformerModuleSettings().setDevicePortName(simulator.portName());
    writeRanges({sweepRange});

    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    QTransformer *object = window.currentObject();
    addMeasure(window);
    addMeasure(window);
    object->getMeasureTable()->setCurrentCell(0, 0);
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(runFinished(window, 0, 0), 10000);
    const QList<QAChDataSet> stored = points(object, 0);
    const QString saved = directory + QStringLiteral("/saved.orx");
    QVERIFY(object->saveObjectToXml(saved));
    const QByteArray savedBytes = fileBytes(saved);

    std::mt19937 random(seed);
    int failures = 0;
    for (int combination = 0; combination < combinations; ++combination) {
        const QStringList faults = drawFaults(random);
        const QByteArray what =
            QByteArray::number(combination + 1) + ": " + faults.join(QLatin1Char(' ')).toLatin1();
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(window), 5000);
        object->uncheckAllMeasures();
        object->clearAChData(1);
        for (const QString &text : faults) {
            DeviceFault fault;
            QVERIFY2(DeviceFault::parse(text, &fault, &error), qPrintable(error));
            simulator.addFault(fault);
        }
        const int prompts = int(user.prompts.size());
        object->getMeasureTable()->setCurrentCell(1, 0);
        trigger(window, "startMeasure");
        const bool ended = QTest::qWaitFor(
            [&] { return runFinished(window, 1, 0) || user.prompts.size() > prompts; }, 8000);
        QVERIFY2(ended, what.constData());
        failures += user.prompts.size() > prompts ? 1 : 0;
        simulator.clearFaults();

        // Not stuck: the controls come back, the poll identifies the device again.
        const bool idle = QTest::qWaitFor([&] { return isIdle(window); }, 5000);
        QVERIFY2(idle, what.constData());
        const int identifications = simulator.requestCount(DeviceProtocol::Identify);
        const bool asked = QTest::qWaitFor(
            [&] { return simulator.requestCount(DeviceProtocol::Identify) > identifications; },
            5000);
        QVERIFY2(asked, what.constData());
        const bool connected = QTest::qWaitFor(
            [&] { return window.currentStatusText().startsWith(mainText("Connected")); }, 5000);
        QVERIFY2(connected, what.constData());
        QVERIFY2(samePoints(points(object, 0), stored), what.constData());
        QVERIFY2(fileBytes(saved) == savedBytes, what.constData());
    }
    qInfo("%d combinations, %d ended with a message", combinations, failures);
}

} // namespace FaultCombinations
