/*
 * Turns the command line into DeviceSimulator::Options, runs one simulator until a stop signal
 * arrives, then shuts it down. Option values are checked before the simulator is built, so a bad
 * one exits with 2 before any port is opened, while a failed start exits with 1. After start() the
 * main thread only waits, and no Qt event loop runs.
 */
#include "devicesimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <pthread.h>

int main(int argc, char *argv[])
{
    // Blocked before the serving thread exists, so only sigwait below ever sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Threads created later inherit this mask. A signal left unblocked would by default end the
    // process before stop() could remove the link.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvix-devicesim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulates the sweep measuring instrument on a pseudo-terminal.\n\n") +
        DeviceFault::syntaxHelp());
    parser.addHelpOption();
    const QCommandLineOption linkOption(
        QStringLiteral("link"), QStringLiteral("Symbolic link to the slave side, kept current."),
        QStringLiteral("PATH"));
    const QCommandLineOption speedOption(
        QStringLiteral("speed"),
        QStringLiteral(
            "Factor on the measuring time of each point (default 1; 0 = line rate only)."),
        QStringLiteral("X"), QStringLiteral("1"));
    const QCommandLineOption rateOption(
        QStringLiteral("line-rate"),
        QStringLiteral("Bytes per second on the line (default 19090; 0 = unpaced)."),
        QStringLiteral("BYTES"), QString::number(DeviceSimulator::realLineRate));
    const QCommandLineOption modelOption(
        QStringLiteral("model"), QStringLiteral("Winding: healthy, deformed or shorted-turn."),
        QStringLiteral("NAME"), QStringLiteral("healthy"));
    const QCommandLineOption faultOption(QStringLiteral("fault"),
                                         QStringLiteral("A scripted fault (syntax above)."),
                                         QStringLiteral("FAULT"));
    parser.addOptions({linkOption, speedOption, rateOption, modelOption, faultOption});
    // Exits by itself on --help or an unknown option.
    parser.process(app);

    DeviceSimulator::Options options;
    options.linkPath = parser.value(linkOption);
    bool ok = false;
    options.speedFactor = parser.value(speedOption).toDouble(&ok);
    if (!ok || options.speedFactor < 0.0) {
        std::fprintf(stderr, "orvix-devicesim: bad --speed\n");
        return 2;
    }
    options.lineRate = parser.value(rateOption).toDouble(&ok);
    if (!ok || options.lineRate < 0.0) {
        std::fprintf(stderr, "orvix-devicesim: bad --line-rate\n");
        return 2;
    }
    if (!WindingModel::kindFromName(parser.value(modelOption), &options.model)) {
        std::fprintf(stderr, "orvix-devicesim: unknown model %s\n",
                     qPrintable(parser.value(modelOption)));
        return 2;
    }
    // --fault may be repeated; the faults keep their command-line order.
    for (const QString &text : parser.values(faultOption)) {
        DeviceFault fault;
        QString error;
        if (!DeviceFault::parse(text, &fault, &error)) {
            std::fprintf(stderr, "orvix-devicesim: %s\n", qPrintable(error));
            return 2;
        }
        options.faults.append(fault);
    }

    DeviceSimulator simulator(options);
    QString error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "orvix-devicesim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(simulator.slavePath()));
    if (!options.linkPath.isEmpty())
        std::printf("%s\n", qPrintable(options.linkPath));
    // Stdout to a pipe is fully buffered, so without the flush a script waiting for the path would
    // see nothing while sigwait blocks.
    std::fflush(stdout);

    int received = 0;
    // A signal that came during startup is still pending and ends this wait at once.
    sigwait(&stopSignals, &received);
    simulator.stop();
    return 0;
}
