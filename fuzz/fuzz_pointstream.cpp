// Point records as the worker sees them while a sweep streams in, and as the final answer.
// Input: byte 0 = n, then n bytes of read sizes (the pieces the serial port delivers, used in
// turn), then the stream itself.
#include "device/commands.h"
#include "fuzzsupport.h"

#include <cmath>
#include <cstring>

using FuzzSupport::require;

namespace {

bool withinOrNaN(double value, double limit)
{
    return std::isnan(value) || (value >= -limit && value <= limit);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t pieces = qMin<size_t>(data[0] % 16, size - 1);
    const uint8_t *pieceSizes = data + 1;
    const QByteArray stream = FuzzSupport::bytes(data + 1 + pieces, size - 1 - pieces);

    // The same bookkeeping as the worker: complete records only, each batch starting where the
    // last one ended.
    QByteArray buffer;
    int processed = 0;
    int streamed = 0;
    int at = 0;
    for (size_t turn = 0; at < stream.size(); ++turn) {
        const int piece = pieces ? qMax(1, int(pieceSizes[turn % pieces])) : int(stream.size());
        buffer.append(stream.mid(at, piece));
        at += piece;
        const int complete = int(buffer.size() / Commands::pointRecordSize);
        const QList<QAChDataSet> batch =
            Commands::decodePointRecords(buffer, processed, complete * Commands::pointRecordSize,
                                         Commands::PointRule::LiveStream);
        for (const QAChDataSet &p : batch) {
            require(withinOrNaN(p.amplitude, 160.0), "live amplitude beyond 160 dB");
            require(withinOrNaN(p.phase, 180.0), "live phase outside -180..180");
        }
        streamed += int(batch.size());
        processed = complete * Commands::pointRecordSize;
    }
    require(streamed == stream.size() / Commands::pointRecordSize, "records lost or repeated");

    const QList<QAChDataSet> final = Commands::decodePointRecords(stream, 0, int(stream.size()) - 1,
                                                                  Commands::PointRule::FinalAnswer);
    for (const QAChDataSet &p : final) {
        require(withinOrNaN(p.amplitude, 160.0), "final amplitude beyond 160 dB");
        require(withinOrNaN(p.phase, 360.0), "final phase beyond 360 degrees");
    }

    if (stream.size() >= 8) {
        double seconds;
        std::memcpy(&seconds, stream.constData(), sizeof seconds);
        require(Commands::streamIdleLimit(seconds) >= 10000, "idle limit below 10 s");
    }
    return 0;
}
