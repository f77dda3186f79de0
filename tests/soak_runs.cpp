// Many runs in a row through the whole window against the simulator, each with faults drawn at
// random (fixed seed), the way a long day at a test set goes. Every run must end; the process's
// memory and open descriptors must not grow from the first runs to the last. Not part of the
// test suite: `make soak` runs it (SOAK_RUNS, SOAK_SEED).
#include "devicefault.h"
#include "devicesimulator.h"
#include "mainwindowharness.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cstdio>
#include <memory>
#include <random>

using namespace Harness;

namespace {

// Faults that end or disturb a run within seconds; a sweep that stalls waits out the link's
// idle limit and would make the soak a matter of hours.
const QStringList quickFaults = {
    QStringLiteral("wrong-echo@StartStopGen"),       QStringLiteral("wrong-echo@GenOutState*6"),
    QStringLiteral("wrong-echo@SetGenAmp*2"),        QStringLiteral("wrong-echo@MGetLPointInArea"),
    QStringLiteral("wrong-identity@Identify"),       QStringLiteral("wrong-identity@Identify*6"),
    QStringLiteral("amp-off-by-one@SetGenAmp*2"),    QStringLiteral("amp-off-by-one@SetGenAmp*4"),
    QStringLiteral("silence@StartStopGen"),          QStringLiteral("silence@SetGenAmp"),
    QStringLiteral("silence@GenOutState+1"),         QStringLiteral("garbage@GenOutState=23"),
    QStringLiteral("state-byte@StartStopGen=5"),     QStringLiteral("inner-checksum@SetGenAmp"),
    QStringLiteral("wrong-length@StartStopGen=3"),   QStringLiteral("wrong-length@SetGenAmp=-1"),
    QStringLiteral("fewer-points@MGetLPointInArea"), QStringLiteral("hang-up@StartStopGen=300"),
};

struct Usage
{
    qint64 residentKb = 0;
    int descriptors = 0;
};

Usage sample()
{
    Usage u;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                u.residentKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    u.descriptors =
        int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size());
    return u;
}

// Threads hold a descriptor each (their event dispatcher's), and Qt's pool keeps idle ones for
// half a minute: they are ended first, and the link's worker, which comes and goes with failed
// runs, is allowed for by taking the fewest seen over a second and a half.
Usage usage()
{
    QThreadPool::globalInstance()->waitForDone(5000);
    Usage least = sample();
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(300);
        const Usage u = sample();
        least.descriptors = qMin(least.descriptors, u.descriptors);
        least.residentKb = u.residentKb;
    }
    return least;
}

bool idle(MainWindow &window)
{
    return measureCommandsEnabled(window) &&
           window.deviceLink()->getCurrentCommandIndex() == -1;
}

void print(const char *when, int runs, int failures, const Usage &u)
{
    std::printf("%-6s runs %4d  failures %4d  memory %7lld kB  descriptors %3d\n", when, runs,
                failures, static_cast<long long>(u.residentKb), u.descriptors);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolateHome();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvix"));
    orvixInitResources();
    installCatalog();
    const int runs =
        qEnvironmentVariableIsSet("SOAK_RUNS") ? qEnvironmentVariableIntValue("SOAK_RUNS") : 200;
    std::mt19937 random(qEnvironmentVariableIsSet("SOAK_SEED")
                            ? quint32(qEnvironmentVariableIntValue("SOAK_SEED"))
                            : 20261221u);

    QTemporaryDir dir;
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.linkPath = dir.filePath(QStringLiteral("device"));
    DeviceSimulator simulator(options);
    QString error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 2;
    }
    QTransformerModuleSettings().setDevicePortName(simulator.portName());
    writeRanges({range(25, 20, 100, 0.01)});

    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    if (!QTest::qWaitFor(
            [&] { return window.currentStatusText().startsWith(mainText("Connected")); }, 10000)) {
        std::fprintf(stderr, "the device was never connected\n");
        return 2;
    }
    addMeasure(window);
    QTransformer *object = window.currentObject();

    // The first runs load what a run needs once (fonts, the chart's buffers); they are the start.
    const int warmUp = qMin(10, runs);
    Usage start;
    int failures = 0;
    int hung = 0;
    for (int run = 0; run < runs; ++run) {
        if (run == warmUp) {
            start = usage();
            print("start", run, failures, start);
        }
        simulator.clearFaults();
        const int faultCount = int(random() % 3);
        QStringList faults;
        for (int i = 0; i < faultCount; ++i) {
            faults << quickFaults.at(int(random() % quickFaults.size()));
            DeviceFault fault;
            DeviceFault::parse(faults.last(), &fault, &error);
            simulator.addFault(fault);
        }
        object->uncheckAllMeasures();
        object->clearAChData(0);
        object->getMeasureTable()->setCurrentCell(0, 0);
        const int prompts = int(user.prompts.size());
        trigger(window, "startMeasure");
        const bool ended = QTest::qWaitFor(
            [&] {
                return (!points(object, 0).isEmpty() && idle(window)) ||
                       user.prompts.size() > prompts;
            },
            30000);
        if (user.prompts.size() > prompts)
            ++failures;
        if (!ended || !QTest::qWaitFor([&] { return idle(window); }, 10000)) {
            ++hung;
            std::printf("run %d did not end; faults: %s\n", run + 1,
                        qPrintable(faults.join(QLatin1Char(' '))));
            break;
        }
        simulator.clearFaults();
        // Back to a connected device before the next run, as a user would wait for.
        if (!QTest::qWaitFor(
                [&] { return window.currentStatusText().startsWith(mainText("Connected")); },
                10000))
            std::printf("run %d: the device did not come back\n", run + 1);
    }
    const Usage end = usage();
    print("end", runs, failures, end);

    // Memory is allowed the allocator's slack; a descriptor per run would show at once.
    const bool memoryGrew = end.residentKb > start.residentKb + 16 * 1024;
    const bool descriptorsGrew = end.descriptors > start.descriptors;
    if (memoryGrew)
        std::printf("memory grew by %lld kB\n",
                    static_cast<long long>(end.residentKb - start.residentKb));
    if (descriptorsGrew)
        std::printf("descriptors grew by %d\n", end.descriptors - start.descriptors);
    return hung || memoryGrew || descriptorsGrew ? 1 : 0;
}
