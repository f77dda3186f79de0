// Asks the instrument simulator over its pseudo-terminal for one real answer to every command the
// parser decodes, healthy and with each answer-changing fault, and writes them as seeds of the
// answer targets: fuzz_seedgen <seeds dir>.
#include "device/commands.h"
#include "devicefault.h"
#include "deviceprotocol.h"
#include "devicesimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Same order as the selector of fuzz_answer.
const int decodedIndexes[] = {
    Commands::indIdentify,   Commands::indStartStopGen,     Commands::indGenOutState,
    Commands::indSetGenAmp,  Commands::indSetGenFreq,       Commands::indAutoSignalCorrect,
    Commands::indMGetPeriod, Commands::indMGetLPointInArea, Commands::indGetAllParams};

// One command to send. The name becomes the first part of the seed's file name, so it must differ
// between requests or one seed would overwrite another.
struct Request
{
    const char *name;
    int index;
    QByteArray payload;
};

int openRaw(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return -1;
    // Raw mode switches off echo, line buffering and newline translation. Otherwise binary bytes
    // such as 0x0D could be altered, and an answer without a newline would be held back. O_NOCTTY
    // above keeps the terminal from becoming the process's controlling one.
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Everything the device sends until it stays quiet for a while.
QByteArray exchange(int fd, const QByteArray &frame)
{
    // A partial or failed write counts as no answer, and main skips the request.
    if (::write(fd, frame.constData(), size_t(frame.size())) != frame.size())
        return {};
    QByteArray answer;
    pollfd p{fd, POLLIN, 0};
    // The first bytes may take up to 1000 ms; after that a pause of 200 ms ends the answer. The
    // wait restarts with each chunk, so a long sweep is not cut off by its total duration.
    while (::poll(&p, 1, answer.isEmpty() ? 1000 : 200) > 0) {
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        answer.append(chunk, int(n));
    }
    return answer;
}

// Gives the position that fuzz_answer turns back into the command with its modulo by the table
// size: indSetGenAmp gives 3, and 3 % 9 selects it again. An index outside the table gives -1, so
// a command added to the requests in main must also be in decodedIndexes, in both files.
int selectorOf(int index)
{
    for (int i = 0; i < int(sizeof decodedIndexes / sizeof decodedIndexes[0]); ++i) {
        if (decodedIndexes[i] == index)
            return i;
    }
    return -1;
}

// The payload byte whose one-byte request has the checksum the device echoed.
char payloadByteFor(int index, quint8 checksum)
{
    // Needed because fuzz_answer builds its request from a single payload byte, while real
    // requests such as a sweep carry longer payloads. Trying all 256 values finds a short request
    // ending in the same checksum, so the recorded echo still matches there. Without a match the
    // byte is 0.
    for (int b = 0; b < 256; ++b) {
        if (quint8(Commands::buildFrame(index, QByteArray(1, char(b))).back()) == checksum)
            return char(b);
    }
    return 0;
}

void writeSeed(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_seedgen <seeds dir>\n");
        return 2;
    }
    const QString seeds = QString::fromLocal8Bit(argv[1]);
    using F = DeviceFault::Kind;
    const QList<Request> requests = {
        {"identify", Commands::indIdentify, QByteArray(1, '\x5a')},
        {"startstopgen-on", Commands::indStartStopGen, QByteArray(1, '\x01')},
        {"startstopgen-off", Commands::indStartStopGen, QByteArray(1, '\x00')},
        {"genoutstate-on", Commands::indGenOutState, QByteArray(1, '\x01')},
        {"setgenamp", Commands::indSetGenAmp, Commands::setGenAmpPayload(5.0)},
        {"setgenfreq", Commands::indSetGenFreq, Commands::setGenFreqPayload(1000.0)},
        {"autosignalcorrect", Commands::indAutoSignalCorrect,
         Commands::autoSignalCorrectPayload(1000.0, 1, 0.5, 1)},
        {"mgetperiod", Commands::indMGetPeriod, Commands::mGetPeriodPayload(1000.0, 0.01, 1)},
        {"mgetlpointinarea-5", Commands::indMGetLPointInArea,
         Commands::mGetLPointInAreaPayload(20.0, 2e6, 0.001, 1, 5, 5.0)},
        {"mgetlpointinarea-40", Commands::indMGetLPointInArea,
         Commands::mGetLPointInAreaPayload(1e3, 1e6, 0.001, 1, 40, 5.0)},
        {"getallparams", Commands::indGetAllParams, QByteArray(1, '\x33')},
    };
    // The healthy entry comes first on purpose: duplicates are dropped later, so an answer that a
    // fault leaves unchanged is kept under its plain name. The suffix ends the file name, and an
    // empty one means no fault.
    const QList<std::pair<const char *, DeviceFault>> faults = {
        {"", DeviceFault()},
        {"-wrong-echo", DeviceFault::make(F::WrongEcho)},
        {"-long", DeviceFault::make(F::WrongLength, -1, 1, 3)},
        {"-short", DeviceFault::make(F::WrongLength, -1, 1, -1)},
        {"-wrong-identity", DeviceFault::make(F::WrongIdentity)},
        {"-amp-off", DeviceFault::make(F::AmpOffByOne)},
        {"-garbage", DeviceFault::make(F::Garbage, -1, 1, 23)},
        {"-state-5", DeviceFault::make(F::StateByte, -1, 1, 5)},
        {"-inner-checksum", DeviceFault::make(F::InnerChecksum)},
        {"-stop-after-2", DeviceFault::make(F::StopAfter, -1, 1, 2)},
    };

    DeviceSimulator simulator(DeviceSimulator::fastOptions());
    QString error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    const int fd = openRaw(simulator.slavePath());
    if (fd < 0)
        return 1;

    // Compares answers by their bytes across all requests and faults, so two commands with
    // identical answers yield one seed, named after the first.
    QSet<QByteArray> seen;
    int written = 0;
    for (const auto &[suffix, fault] : faults) {
        for (const Request &request : requests) {
            // Cleared before each request so that a fault from the previous round cannot add to
            // this one.
            simulator.clearFaults();
            if (*suffix)
                simulator.addFault(fault);
            const QByteArray frame = Commands::buildFrame(request.index, request.payload);
            const QByteArray answer = exchange(fd, frame);
            if (answer.isEmpty() || seen.contains(answer))
                continue;
            seen.insert(answer);
            QByteArray seed;
            // The layout fuzz_answer reads: selector, payload byte, answer. The checksum comes
            // from the last byte of the frame really sent, which is what the device echoed.
            seed.append(char(selectorOf(request.index)));
            seed.append(payloadByteFor(request.index, quint8(frame.back())));
            seed.append(answer);
            writeSeed(seeds + QStringLiteral("/answer"),
                      QString::fromLatin1(request.name) + QString::fromLatin1(suffix), seed);
            // Sweep answers also feed fuzz_pointstream, whose first byte is the number of piece
            // sizes that follow. With 16-byte records, an 81-byte answer arrives as 7, 16 and 58
            // bytes, completing 0, 1 and then 5 records, so records split across reads are
            // covered.
            if (request.index == Commands::indMGetLPointInArea) {
                // Read in pieces of 7, 16 and 100 bytes, as a slow line would deliver them.
                writeSeed(seeds + QStringLiteral("/pointstream"),
                          QString::fromLatin1(request.name) + QString::fromLatin1(suffix),
                          QByteArray("\x03\x07\x10\x64", 4) + answer);
            }
            // Counts answer seeds only; the extra pointstream file of a sweep is not added. A run
            // that gets no answer at all leaves this at 0 and exits with 1.
            ++written;
        }
    }
    ::close(fd);
    simulator.stop();
    std::printf("%d seeds\n", written);
    return written > 0 ? 0 : 1;
}
