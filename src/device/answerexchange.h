#pragma once

#include "device/linkport.h"

#include <QByteArray>
#include <functional>

// One request on the line: written, then its answer collected until it has the expected length,
// a read wait fails or the bounded read is full. Streaming receivers see the answer after every
// read that followed the first.
class AnswerExchange
{
public:
    enum class End {
        Answer,       // bytes came; whole or not, the decoder judges them
        WriteTimeout, // the request could not be written
        NoAnswer,     // not a byte within the limit
        PortGone,     // the port went away under the request
        Quit,         // the link is shutting down; nothing is reported
    };

    struct Outcome
    {
        End end = End::NoAnswer;
        QByteArray answer;
        bool written = true; // false when the write was what failed
    };

    // A device that keeps talking past the expected answer is cut off this many bytes later; the
    // decoder then reports the answer like any other of the wrong length.
    static constexpr int readOverrun = 4096;

    // Past the expected length an answer is damaged whatever follows, and the device is sending
    // only the tail of it: once the line is quiet this long the answer is handed over, instead of
    // after the whole wait limit, and what is still to come is dropped before the next request.
    static constexpr int overrunQuietMs = 250;

    using Streamed = std::function<void(const QByteArray &soFar)>;

    // limitMs bounds the write and every read wait.
    static Outcome run(LinkPort &port, const QByteArray &request, int expectedLength, int limitMs,
                       const Streamed &streamed = {}, bool debug = false);
};
