#pragma once

#include <QByteArray>

// The line as the link's worker uses it for one request: the serial port in the program, a
// scripted line in the link's fuzz target. Everything between a written request and a whole
// answer (AnswerExchange) sits above it, so that the same code is exercised in both.
class LinkPort
{
public:
    // What the end of a write or read wait means.
    enum class Wait { Done, Timeout, Gone, Quit };

    virtual ~LinkPort() = default;

    // Drops whatever arrived and was not read.
    virtual void clearInput() = 0;
    virtual Wait write(const QByteArray &bytes, int limitMs) = 0;
    // Waits up to limitMs for bytes to read (Done: there are some).
    virtual Wait waitForBytes(int limitMs) = 0;
    virtual QByteArray read(qint64 maxSize) = 0;
    virtual qint64 bytesAvailable() const = 0;
};
