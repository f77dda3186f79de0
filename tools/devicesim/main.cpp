/*
 * Runs the simulated instrument as a command-line process. The options are parsed and checked into
 * one DeviceSimulator::Options, the simulator is started from it, and the paths a client can open
 * are printed to stdout. From then on the main thread only waits for a stop signal while the
 * simulator serves on its own thread. Bad arguments end the process with status 2 before any
 * pseudo-terminal is opened, a failed start with 1, and a signalled stop with 0.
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
    // Threads inherit the mask of the thread that creates them, so this must stay ahead of
    // start(). With the default action left in place, Ctrl+C would end the process before stop()
    // could remove the link.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Needed for the argument parsing; no event loop is ever run, so nothing here may rely on
    // queued signals or timers.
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
        QStringLiteral("model"),
        QStringLiteral("The unit's condition: %1 (deformed = radial-buckling), a fault with "
                       ":A, :B or :C for its phase (A when left out), e.g. shorted-turn:B.")
            .arg(UnitFault::names().join(QStringLiteral(", "))),
        QStringLiteral("NAME"), QStringLiteral("healthy"));
    const QCommandLineOption unitOption(
        QStringLiteral("unit"),
        QStringLiteral("Vector group of the unit: YNd11 (default), Dyn11, YNyn0, ... for a "
                       "three-phase two-winding unit, YNa0d11 for an autotransformer with a "
                       "tertiary, Ii0 for a single-phase unit."),
        QStringLiteral("GROUP"), QStringLiteral("YNd11"));
    const QCommandLineOption connectionOption(
        QStringLiteral("connection-file"),
        QStringLiteral("File naming the terminals of the sweep to answer, read at each sweep "
                       "(default $ORVIX_DEMO_CONNECTION_FILE; without one, or when it cannot be "
                       "read, a single winding answers)."),
        QStringLiteral("PATH"), qEnvironmentVariable("ORVIX_DEMO_CONNECTION_FILE"));
    const QCommandLineOption modelFileOption(
        QStringLiteral("model-file"),
        QStringLiteral("File read at each sweep with lines model=NAME and unit=GROUP, which "
                       "then stand for --model and --unit."),
        QStringLiteral("PATH"));
    const QCommandLineOption faultOption(QStringLiteral("fault"),
                                         QStringLiteral("A scripted fault (syntax above)."),
                                         QStringLiteral("FAULT"));
    parser.addOptions({linkOption, speedOption, rateOption, modelOption, unitOption,
                       connectionOption, modelFileOption, faultOption});
    // Ends the process itself on --help or an unknown option, so the code below sees only known
    // options.
    parser.process(app);

    DeviceSimulator::Options options;
    options.linkPath = parser.value(linkOption);
    bool ok = false;
    options.speedFactor = parser.value(speedOption).toDouble(&ok);
    // Zero passes on purpose, as it switches the delay off; 0.5 halves the measuring time and text
    // such as "fast" clears ok.
    if (!ok || options.speedFactor < 0.0) {
        std::fprintf(stderr, "orvix-devicesim: bad --speed\n");
        return 2;
    }
    options.lineRate = parser.value(rateOption).toDouble(&ok);
    if (!ok || options.lineRate < 0.0) {
        std::fprintf(stderr, "orvix-devicesim: bad --line-rate\n");
        return 2;
    }
    QString error;
    const std::optional<UnitFault> fault = UnitFault::parse(parser.value(modelOption), &error);
    if (!fault) {
        std::fprintf(stderr, "orvix-devicesim: %s\n", qPrintable(error));
        return 2;
    }
    options.fault = *fault;
    // Both come from the one --model value, so the single winding and the transformer unit show
    // matching conditions whichever answers a sweep.
    options.model = fault->windingKind();
    options.unit = parser.value(unitOption);
    // The built unit is thrown away; the call only checks the vector group, so that a bad one is
    // reported as an argument error.
    if (!TransformerUnit::build(options.unit, &error)) {
        std::fprintf(stderr, "orvix-devicesim: %s\n", qPrintable(error));
        return 2;
    }
    options.connectionFile = parser.value(connectionOption);
    options.modelFile = parser.value(modelFileOption);
    // --fault may be repeated; the faults keep their command-line order, and the first one that
    // does not parse ends the run.
    for (const QString &text : parser.values(faultOption)) {
        DeviceFault scripted;
        if (!DeviceFault::parse(text, &scripted, &error)) {
            std::fprintf(stderr, "orvix-devicesim: %s\n", qPrintable(error));
            return 2;
        }
        options.faults.append(scripted);
    }

    DeviceSimulator simulator(options);
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "orvix-devicesim: %s\n", qPrintable(error));
        return 1;
    }
    // Known only after start(). The slave path comes first and the link, if asked for, on a second
    // line; only the link stays valid when a hang-up brings a new slave.
    std::printf("%s\n", qPrintable(simulator.slavePath()));
    if (!options.linkPath.isEmpty())
        std::printf("%s\n", qPrintable(options.linkPath));
    // Stdout is block-buffered into a pipe, so without the flush a script waiting for the path
    // would get nothing until exit.
    std::fflush(stdout);

    int received = 0;
    // A signal that arrived during start-up is still pending and makes this return at once.
    sigwait(&stopSignals, &received);
    simulator.stop();
    return 0;
}
