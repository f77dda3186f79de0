// The worker's side of the line: requests written and their answers assembled by the same code
// the program runs (AnswerExchange), over a scripted line whose bytes, pieces, gaps, drop-outs and
// late arrivals come from the input. Every request must end in one answer or one failure, an
// answer must hold exactly the bytes read for it, short only when the line stayed quiet for the
// whole limit (past the expected length, for the shorter quiet time), and a streamed sweep must
// pass on every complete record once.
//
// Input: byte 0 = number of requests (1-4); then for each request a byte choosing the command
// and, for a sweep, a byte of point count; the rest is the line's script, pieces of
// [gap][length][bytes]: the gap byte's low six bits are the wait before the piece in sixteenths of
// the request's limit, bit 6 makes the line go away instead, bit 7 lengthens the piece to 16 ×
// length bytes, which reaches the length of a sweep's answer.
#include "device/answerexchange.h"
#include "device/commands.h"
#include "fuzzsupport.h"

#include <QList>

using FuzzSupport::require;

namespace {

struct Piece
{
    qint64 at = 0; // virtual ms
    QByteArray bytes;
    bool gone = false;
};

// A line on a virtual clock: waits return at once with the time they would have taken.
class ScriptedPort : public LinkPort
{
public:
    QList<Piece> script;
    qint64 now = 0;
    int limit = 0;
    QByteArray arrived; // arrived and not read
    QByteArray readOut; // everything read for the current request
    bool lastWaitFailed = false;
    bool waitedAfterWhole = false;
    int expected = 0;

    void begin(int limitMs, int expectedLength)
    {
        limit = limitMs;
        expected = expectedLength;
        readOut.clear();
        lastWaitFailed = false;
        waitedAfterWhole = false;
    }

    void clearInput() override
    {
        while (!script.isEmpty() && script.first().at <= now && !script.first().gone)
            script.removeFirst();
        arrived.clear();
    }

    Wait write(const QByteArray &, int limitMs) override
    {
        require(limitMs == limit, "write waited with another limit");
        if (!script.isEmpty() && script.first().gone && script.first().at <= now) {
            script.removeFirst();
            return Wait::Gone;
        }
        return Wait::Done;
    }

    Wait waitForBytes(int limitMs) override
    {
        const bool overrun = readOut.size() > expected;
        require(overrun ? limitMs == qMin(limit, int(AnswerExchange::overrunQuietMs))
                        : limitMs == limit,
                "read waited with another limit");
        if (readOut.size() == expected && expected > 0)
            waitedAfterWhole = true;
        lastWaitFailed = true;
        if (!arrived.isEmpty()) {
            lastWaitFailed = false;
            return Wait::Done;
        }
        if (script.isEmpty() || script.first().at > now + limitMs) {
            now += limitMs;
            return Wait::Timeout;
        }
        const Piece piece = script.takeFirst();
        now = qMax(now, piece.at);
        if (piece.gone)
            return Wait::Gone;
        arrived = piece.bytes;
        lastWaitFailed = false;
        return Wait::Done;
    }

    QByteArray read(qint64 maxSize) override
    {
        const QByteArray bytes = arrived.left(maxSize);
        arrived.remove(0, bytes.size());
        readOut.append(bytes);
        return bytes;
    }

    qint64 bytesAvailable() const override { return arrived.size(); }
};

struct Request
{
    int index;
    int expectedLength;
    int limit;
};

Request requestFor(quint8 selector, quint8 points)
{
    const int indexes[] = {Commands::indIdentify, Commands::indStartStopGen, Commands::indSetGenAmp,
                           Commands::indGetAllParams, Commands::indMGetLPointInArea};
    const int index = indexes[selector % 5];
    const Commands::CommandDescriptor &command = Commands::commandTable.at(index);
    if (index != Commands::indMGetLPointInArea)
        return {index, command.answerLength, command.timeout};
    return {index, int(points) * Commands::pointRecordSize + 1, Commands::streamIdleLimit(0.0)};
}

void checkStream(const QList<QByteArray> &soFar, const QByteArray &answer)
{
    int processed = 0;
    qsizetype passedOn = 0;
    QByteArray previous;
    for (const QByteArray &buffer : soFar) {
        require(buffer.startsWith(previous), "a streamed answer changed what it had");
        previous = buffer;
        passedOn += Commands::streamedBatch(buffer, processed).size();
    }
    require(answer.startsWith(previous), "the answer differs from what was streamed");
    require(passedOn == previous.size() / Commands::pointRecordSize,
            "a streamed record lost or passed on twice");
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
    size_t at = 0;
    const int count = data[at++] % 4 + 1;
    QList<Request> requests;
    for (int i = 0; i < count && at < size; ++i) {
        const quint8 selector = data[at++];
        const quint8 points = at < size ? data[at] : 0;
        if (selector % 5 == 4)
            ++at;
        requests.append(requestFor(selector, points));
    }

    // The pieces' times follow each other; a gap is relative to the first request's limit so
    // that pieces fall on both sides of it.
    ScriptedPort port;
    const int unit = qMax(1, requests.first().limit / 16);
    qint64 clock = 0;
    while (at + 1 < size) {
        const quint8 gap = data[at++];
        int length = data[at++];
        if (gap & 0x80)
            length *= Commands::pointRecordSize;
        length = int(qMin<size_t>(size_t(length), size - at));
        clock += qint64(gap & 0x3F) * unit;
        // A port reports bytes ready only when there are some.
        if (length > 0 || (gap & 0x40))
            port.script.append(
                {clock, FuzzSupport::bytes(data + at, size_t(length)), bool(gap & 0x40)});
        at += size_t(length);
    }

    for (const Request &request : requests) {
        port.begin(request.limit, request.expectedLength);
        QList<QByteArray> soFar;
        AnswerExchange::Streamed streamed;
        if (request.index == Commands::indMGetLPointInArea)
            streamed = [&soFar](const QByteArray &buffer) { soFar.append(buffer); };
        const QByteArray frame = Commands::buildFrame(request.index, QByteArray(1, '\x01'));
        const AnswerExchange::Outcome outcome =
            AnswerExchange::run(port, frame, request.expectedLength, request.limit, streamed);

        require(outcome.end != AnswerExchange::End::Quit, "quit without being asked");
        if (outcome.end != AnswerExchange::End::Answer) {
            require(outcome.answer.isEmpty(), "a failure that carries an answer");
            require(soFar.isEmpty() || outcome.end == AnswerExchange::End::PortGone,
                    "streamed, then failed while the port was still there");
            continue;
        }
        require(!outcome.answer.isEmpty(), "an empty answer");
        require(outcome.answer == port.readOut, "the answer differs from the bytes read for it");
        require(outcome.answer.size() <= request.expectedLength + AnswerExchange::readOverrun,
                "the read went past its bound");
        require(!port.waitedAfterWhole, "waited for more after the whole answer came");
        if (outcome.answer.size() != request.expectedLength)
            require(port.lastWaitFailed || outcome.answer.size() ==
                                               request.expectedLength + AnswerExchange::readOverrun,
                    "an answer of the wrong length ended before the line went quiet");
        if (request.index == Commands::indMGetLPointInArea)
            checkStream(soFar, outcome.answer);
    }
    return 0;
}
