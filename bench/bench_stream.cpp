#include "bench_rows.h"
#include "benchsupport.h"
#include "device/commands.h"
#include "deviceprotocol.h"
#include "devicesimulator.h"
#include "mainwindow/mainwindow.h"
#include "measurement/qmeasurement.h"
#include "scriptedprompts.h"
#include "settings/qtransformermodulesettings.h"
#include "transformer/qtransformer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace Bench {

namespace {

// 20 Hz to 2 MHz is five decades: 13 107 points per decade give 65 535 points.
const MeasurementSettingsSet longRange{13107, 20.0, 2000000.0, 0.01};
constexpr int streamedPoints = 65535;
// 16 bytes a point and one more make 1 048 561 bytes, about 54.9 s at the 19 090 B/s that the row
// names.
constexpr double wireSeconds = (16.0 * streamedPoints + 1.0) / DeviceSimulator::realLineRate;

// Sleeps in the event loop until done() holds: what it waits for comes as an event (the link's
// bytes, a signal), and a timer wakes the loop for the time limit. A limit given to
// processEvents itself would make it poll instead of sleeping.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    bool late = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&late] { late = true; });
    guard.start(timeoutMs);
    while (!done()) {
        if (late)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The simulator's own pace: the same request read straight from the pseudo-terminal, seconds
// from writing the request to the last byte of the answer.
double simulatorAloneSeconds(const DeviceSimulator &simulator)
{
    const int fd = ::open(QFile::encodeName(simulator.slavePath()).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return 0.0;
    // Raw mode passes the bytes through unchanged. A terminal in its default mode may echo,
    // translate or hold them back by line, and the byte count below would not come out.
    termios raw{};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    const QByteArray request = DeviceProtocol::frame(
        DeviceProtocol::MGetLPointInArea,
        Commands::mGetLPointInAreaPayload(longRange.startFrequency, longRange.stopFrequency,
                                          longRange.measurementTime, 436, streamedPoints, 5.0));
    QElapsedTimer clock;
    clock.start();
    if (::write(fd, request.constData(), size_t(request.size())) != request.size()) {
        ::close(fd);
        return 0.0;
    }
    const qint64 expected = 16LL * streamedPoints + 1;
    qint64 received = 0;
    char buffer[65536];
    // The 5 s limit is for each wait, not for the whole answer, which takes far longer. Silence, a
    // closed line or an error ends the loop short of the expected count, and the result is then
    // 0.0.
    while (received < expected) {
        pollfd line = {fd, POLLIN, 0};
        if (::poll(&line, 1, 5000) <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        received += n;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    ::close(fd);
    return received == expected ? seconds : 0.0;
}

struct StreamRun
{
    // Time until the measurement holds all the points; stays 0.0 if that does not happen before
    // the timeout.
    double seconds = 0.0;
    double longestStallMs = 0.0;
    // Seconds from the start: the amplitude set (the range is requested next), the first and the
    // last byte of the answer read by the link's worker.
    double amplitudeSet = 0.0;
    double firstPoints = 0.0;
    double answerRead = 0.0;
    // Where the longest stall ended, on the same clock, so that it can be matched with the stages
    // above.
    double longestStallEnded = 0.0;
};

// Measures one range in a new row, appended and made current so that each run has a measurement of
// its own. The handlers are connected before the clock starts, so that no early signal is missed.
// They hold references to locals of this function, so those on the link and the measurement are
// disconnected before it returns.
StreamRun streamOnce(MainWindow &window)
{
    QTransformer *object = window.currentObject();
    const int row = object->count();
    object->insertMeasure(row, false);
    object->getMeasureTable()->setCurrentCell(row, 0);
    QMeasurement *measure = object->getMeasure(row);

    StreamRun run;
    QElapsedTimer clock;
    bool stored = false;
    const QMetaObject::Connection storing =
        QObject::connect(measure, &QMeasurement::isChanged, measure, [&] {
            // The signal may come again after the range is complete; the flag keeps the first
            // moment at which all the points were there.
            if (!stored && measure->count() >= streamedPoints) {
                stored = true;
                run.seconds = clock.nsecsElapsed() / 1e9;
            }
        });

    // A timer that should fire every 5 ms: its longest gap, less those 5 ms, is the longest time
    // the GUI thread did not get to its events, until the run has ended.
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(5);
    QElapsedTimer beat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        // A beat that comes 42 ms after the last one counts as a stall of 37 ms.
        const double stall = beat.nsecsElapsed() / 1e6 - 5.0;
        if (stall > run.longestStallMs) {
            run.longestStallMs = stall;
            run.longestStallEnded = clock.nsecsElapsed() / 1e9;
        }
        beat.start();
    });

    Commands *link = window.deviceLink();
    // Atomic because the worker thread writes them and the GUI thread reads them after the run.
    std::atomic<qint64> firstPointsNs{0}, answerNs{0};
    QList<QMetaObject::Connection> timing;
    timing << QObject::connect(link, &Commands::responseSetGenAmp, measure,
                               [&] { run.amplitudeSet = clock.nsecsElapsed() / 1e9; });
    // Direct: these are emitted by the worker as the bytes come in.
    timing << QObject::connect(
        link, &Commands::startRanges, link, [&] { firstPointsNs = clock.nsecsElapsed(); },
        Qt::DirectConnection);
    timing << QObject::connect(
        link, &Commands::response, link,
        [&](const QByteArray &answer) {
            // Only an answer of at least 1 048 561 bytes passes, which is the whole range; the
            // short answers to other commands leave the time alone.
            if (answer.size() > 16 * streamedPoints)
                answerNs = clock.nsecsElapsed();
        },
        Qt::DirectConnection);

    clock.start();
    beat.start();
    heartbeat.start();
    QMetaObject::invokeMethod(&window, "startMeasure", Qt::DirectConnection);
    // The limit is three times the wire time, about 165 s.
    waitFor([&] { return stored; }, int(wireSeconds * 3000));
    // Let the run end (generator off) before the next one starts.
    waitFor([&] { return link->getCurrentCommandIndex() == -1; }, 10000);
    heartbeat.stop();
    QObject::disconnect(storing);
    for (const QMetaObject::Connection &c : std::as_const(timing))
        QObject::disconnect(c);
    run.firstPoints = firstPointsNs / 1e9;
    run.answerRead = answerNs / 1e9;
    std::fprintf(stderr,
                 "stream run: amplitude set %.3f s, first points %.3f s, answer read %.3f s, "
                 "stored %.3f s, longest GUI stall %.1f ms (ended at %.3f s)\n",
                 run.amplitudeSet, run.firstPoints, run.answerRead, run.seconds, run.longestStallMs,
                 run.longestStallEnded);
    return run;
}

} // namespace

QList<Row> streamRows(int runs)
{
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.lineRate = DeviceSimulator::realLineRate;
    options.speedFactor = 0.0;
    DeviceSimulator simulator(options);
    QString error;
    if (!simulator.start(&error)) {
        // With its target left at 0 this row carries the error text into the table without a
        // verdict.
        Row failed;
        failed.what = QStringLiteral("stream: the simulator did not start: ") + error;
        return {failed};
    }
    {
        // Stored before the window is made, so that the window finds the simulator's port and this
        // single range when it starts.
        QTransformerModuleSettings settings;
        settings.setDevicePortName(simulator.portName());
        settings.writeMeasurementSettingsSets({longRange});
    }

    const double alone = simulatorAloneSeconds(simulator);

    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    // Translated in the window's own context, so that the comparison holds in whatever language
    // the status text is shown. Only the beginning is compared, as more text may follow.
    const QString connected = QCoreApplication::translate("MainWindow", "Connected");
    waitFor([&] { return window.currentStatusText().startsWith(connected); }, 10000);

    QList<double> seconds, stalls, answers;
    for (int i = 0; i < runs; ++i) {
        const StreamRun run = streamOnce(window);
        seconds.append(run.seconds);
        stalls.append(run.longestStallMs);
        // From the amplitude being set, when the range is requested, to the last byte read: 0.4 s
        // and 55.4 s would give 55.0 s.
        answers.append(run.answerRead - run.amplitudeSet);
    }
    // The factor 1.05 allows about 57.7 s for the 54.9 s on the wire. The worst stall is read
    // through max_element, which needs at least one run.
    return {Row{QStringLiteral("65 535-point range at the line rate, stored"),
                QStringLiteral("wire time, 16 x 65 535 + 1 bytes at 19 090 B/s"), wireSeconds,
                median(seconds), QStringLiteral("s"), 1.05,
                QStringLiteral("simulator at speed 0 through link, run and live chart; the "
                               "request to the last byte read took %1 s; the simulator "
                               "alone, read straight from the pty, %2 s")
                    .arg(median(answers), 0, 'f', 1)
                    .arg(alone, 0, 'f', 1)},
            Row{QStringLiteral("longest GUI-thread stall in that range"),
                QStringLiteral("the 50 ms allowed"), 50.0, median(stalls), QStringLiteral("ms"),
                1.0,
                QStringLiteral("median over runs of each run's longest stall; worst %1 ms")
                    .arg(*std::max_element(stalls.cbegin(), stalls.cend()), 0, 'f', 0)}};
}

} // namespace Bench
