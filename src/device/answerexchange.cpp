/*
 * Sends one request through a port and gathers the answer until it has the expected length or a
 * wait fails. Quit and a vanished port discard bytes already read. A timeout after the first bytes
 * still returns End::Answer with what came, so callers have to check the length.
 */
#include "answerexchange.h"

#include <QDebug>
#include <QElapsedTimer>

AnswerExchange::Outcome AnswerExchange::run(LinkPort &port, const QByteArray &request,
                                            int expectedLength, int limitMs,
                                            const Streamed &streamed, bool debug)
{
    // Feeds only the debug lines. The write and each wait get limitMs afresh, so a whole run can
    // take longer than that.
    QElapsedTimer timer;
    timer.start();

    // Whatever an answer given up earlier left behind would be taken for the start of this one.
    port.clearInput();

    LinkPort::Wait wait = port.write(request, limitMs);
    if (wait == LinkPort::Wait::Quit)
        return {End::Quit, {}};
    if (wait != LinkPort::Wait::Done)
        return {wait == LinkPort::Wait::Gone ? End::PortGone : End::WriteTimeout, {}, false};
    if (debug) {
        qDebug().noquote() << QStringLiteral("Запись в порт прошла за - ") +
                                  QString::number(timer.elapsed());
        qDebug().noquote() << QStringLiteral("ReadWaitTimeout - ") + QString::number(limitMs);
        qDebug().noquote() << QStringLiteral("Bytes Available to Read - ") +
                                  QString::number(port.bytesAvailable());
    }

    wait = port.waitForBytes(limitMs);
    if (wait == LinkPort::Wait::Quit)
        return {End::Quit, {}};
    if (wait != LinkPort::Wait::Done) {
        if (debug)
            qDebug().noquote() << QStringLiteral("T2 - ") + QString::number(timer.elapsed());
        return {wait == LinkPort::Wait::Gone ? End::PortGone : End::NoAnswer, {}};
    }

    // Reading may go past the expected length, so that an answer that is too long shows as such
    // instead of being cut to fit. The sum is made in qint64 so that it can't overflow int.
    const qint64 cap = qint64(expectedLength) + readOverrun;
    Outcome outcome{End::Answer, port.read(cap)};
    QByteArray &buffer = outcome.answer;
    if (buffer.size() != expectedLength) {
        QElapsedTimer more;
        more.start();
        while (buffer.size() < cap) {
            const bool overrun = buffer.size() > expectedLength;
            // With 10 bytes expected, 4 received ones wait up to limitMs for more, while 12 wait
            // at most overrunQuietMs for the line to fall quiet.
            wait = port.waitForBytes(overrun ? qMin(limitMs, int(overrunQuietMs)) : limitMs);
            if (wait != LinkPort::Wait::Done)
                break;
            buffer.append(port.read(cap - buffer.size()));
            // Gets everything received so far, not just the new piece; the first read is not
            // reported.
            if (streamed)
                streamed(buffer);
            // Without this stop a complete answer would sit through one more wait.
            if (buffer.size() == expectedLength)
                break;
        }
        if (wait == LinkPort::Wait::Quit)
            return {End::Quit, {}};
        if (debug)
            qDebug().noquote() << QStringLiteral("Last T4 - ") + QString::number(more.elapsed());
    }
    // What came before the port went away is no answer: the rest of it never will.
    if (wait == LinkPort::Wait::Gone)
        return {End::PortGone, {}};
    return outcome;
}
