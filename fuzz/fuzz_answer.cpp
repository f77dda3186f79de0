// One device answer for one awaited command. Input: byte 0 picks the command index, byte 1 is the
// one payload byte of the request (so the fuzzer chooses the checksum the echo must match), the
// rest is the answer as the worker would hand it to the parser.
#include "device/commands.h"
#include "fuzzsupport.h"

#include <QMetaObject>
#include <cmath>

using FuzzSupport::require;

namespace {

// The indexes the parser decodes. From 0xE0 on, byte 0 selects any table index instead, so that
// answers arriving for a command without a decoder are fed as well.
const int decodedIndexes[] = {
    Commands::indIdentify,   Commands::indStartStopGen,     Commands::indGenOutState,
    Commands::indSetGenAmp,  Commands::indSetGenFreq,       Commands::indAutoSignalCorrect,
    Commands::indMGetPeriod, Commands::indMGetLPointInArea, Commands::indGetAllParams};
constexpr int decodedCount = sizeof decodedIndexes / sizeof decodedIndexes[0];

bool withinOrNaN(double value, double limit)
{
    return std::isnan(value) || (value >= -limit && value <= limit);
}

void watch(Commands &commands, const QByteArray &answer)
{
    // The window re-enables its controls on extError, so the link must be idle by then.
    QObject::connect(&commands, &Commands::extError, [&commands](const QString &text) {
        require(commands.getCurrentCommandIndex() == -1, "extError while a command is awaited");
        require(!text.isEmpty(), "empty extError text");
    });
    QObject::connect(&commands, &Commands::responseMGetLPointInArea,
                     [&answer](bool rollback, const QList<QAChDataSet> &points) {
                         if (rollback) {
                             require(points.isEmpty(), "points with a repeat request");
                             return;
                         }
                         require(points.size() == (answer.size() - 1) / Commands::pointRecordSize,
                                 "point count differs from the answer's records");
                         for (const QAChDataSet &p : points) {
                             require(withinOrNaN(p.amplitude, 160.0), "amplitude beyond 160 dB");
                             require(withinOrNaN(p.phase, 360.0), "phase beyond 360 degrees");
                         }
                     });
    QObject::connect(&commands, &Commands::responseMGetPeriod,
                     [](bool rollback, const QList<QList<ushort>> &samples, ulong, ulong) {
                         if (rollback)
                             return;
                         require(samples.size() == 2 && samples[0].size() == 512 &&
                                     samples[1].size() == 512,
                                 "MGetPeriod sample lists");
                     });
    QObject::connect(&commands, &Commands::responseGetAllParams,
                     [](bool rollback, const Commands::QAllParameters &p) {
                         if (rollback)
                             return;
                         require(p.coefficientsA.size() == 4 && p.coefficientsB.size() == 4 &&
                                     p.parameterRecords.size() == 2,
                                 "GetAllParams block incomplete");
                     });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const bool decoded = data[0] < 0xE0;
    const int index = decoded ? decodedIndexes[data[0] % decodedCount] : data[0] % 32;
    const QByteArray answer = FuzzSupport::bytes(data + 2, size - 2);

    Commands commands(true);
    watch(commands, answer);
    commands.makeFrame(index, QByteArray(1, static_cast<char>(data[1])));
    commands.setCurrentCommandIndex(index);

    // The window repeats a request on rollback; a device stuck on one reply sends the same bytes
    // again, and the repeat limit has to end that.
    for (int round = 0; round < 8 && commands.getCurrentCommandIndex() == index; ++round)
        QMetaObject::invokeMethod(&commands, "parser", Qt::DirectConnection,
                                  Q_ARG(QByteArray, answer));
    if (decoded)
        require(commands.getCurrentCommandIndex() == -1, "still awaiting after repeated answers");
    return 0;
}
