/*
 * Asks one serial port for the instrument's identification and turns the outcome into a sentence
 * for the user. identify() opens the port, sends a single frame, collects bytes until the expected
 * length or the time limit is reached, and compares them with the identification. What it learned
 * goes into the Result, which describe() words without touching the port, so the two can run on
 * different threads. portText() stands apart and builds the label of a port in a list.
 */
#include "deviceprobe.h"

#include "device/commands.h"
#include "device/portsource.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QStringList>

namespace {

// The instrument's identification, the whole answer to Identify.
const QByteArray identity("\x14\x00\x01", 3);

} // namespace

DeviceProbe::Result DeviceProbe::identify(const QString &portName, int answerWaitMs)
{
    Result result;
    // A name of blanks only counts as no name: the result leaves with its initial outcome, NoPort.
    result.portName = portName.trimmed();
    if (result.portName.isEmpty())
        return result;

    QSerialPort serial;
    setInstrumentLine(serial, result.portName);
    if (!serial.open(QIODevice::ReadWrite)) {
        result.outcome = Outcome::CannotOpen;
        result.detail = serial.errorString();
        result.permissionDenied = serial.error() == QSerialPort::PermissionError;
        return result;
    }
    // Drops bytes left in the port's buffers, which would otherwise be taken for the start of the
    // answer.
    serial.clear();
    const auto random = static_cast<char>(QRandomGenerator::global()->bounded(256));
    const QByteArray request = Commands::buildFrame(Commands::indIdentify, QByteArray(1, random));
    const int length = Commands::commandTable.at(Commands::indIdentify).answerLength;
    serial.write(request);
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    // One clock covers sending and receiving: if writing takes 200 of 1000 ms, 800 ms are left for
    // the answer.
    while (answer.size() < length && clock.elapsed() < answerWaitMs) {
        if (serial.bytesToWrite() > 0)
            serial.waitForBytesWritten(int(answerWaitMs - clock.elapsed()));
        else if (serial.waitForReadyRead(int(qMax<qint64>(1, answerWaitMs - clock.elapsed()))))
            answer += serial.readAll();
    }
    answer += serial.readAll();
    serial.close();
    // A single byte is enough to count as an answer: a lone 14 hex ends as WrongAnswer with the
    // detail "14", not as NoAnswer.
    if (answer.isEmpty()) {
        result.outcome = Outcome::NoAnswer;
        return result;
    }
    result.detail = QString::fromLatin1(answer.toHex(' '));
    result.outcome = answer == identity ? Outcome::Identified : Outcome::WrongAnswer;
    return result;
}

QString DeviceProbe::describe(const Result &result)
{
    switch (result.outcome) {
    case Outcome::Identified:
        return tr("The instrument answered on %1 and identified itself.").arg(result.portName);
    case Outcome::NoPort:
        return tr("No port is chosen: choose the instrument's port in the list or type its name.");
    case Outcome::CannotOpen:
        if (result.permissionDenied)
            return tr("Cannot open %1: no permission. On Linux join the group dialout "
                      "(sudo usermod -aG dialout $USER) and log in again.")
                .arg(result.portName);
        return tr("Cannot open %1: %2.").arg(result.portName, result.detail);
    case Outcome::NoAnswer:
        return tr("No answer on %1. Check that the instrument is switched on and that its cable "
                  "is plugged into this port.")
            .arg(result.portName);
    case Outcome::WrongAnswer:
        return tr("Something answered on %1, but not as the instrument (%2): another device is "
                  "on this port, or the line is damaged.")
            .arg(result.portName, result.detail);
    }
    return QString();
}

QString DeviceProbe::portText(const PortDescription &port)
{
    QStringList about;
    if (!port.description.isEmpty())
        about << port.description;
    if (!port.manufacturer.isEmpty() && port.manufacturer != port.description)
        about << port.manufacturer;
    if (!port.serialNumber.isEmpty())
        about << tr("serial number %1").arg(port.serialNumber);
    // Both identifiers at 0 mean there is nothing to show. Otherwise each is padded to four hex
    // digits: 16 and 255 give "USB 0010:00ff".
    if (port.vendorIdentifier != 0 || port.productIdentifier != 0)
        about << QStringLiteral("USB %1:%2")
                     .arg(port.vendorIdentifier, 4, 16, QLatin1Char('0'))
                     .arg(port.productIdentifier, 4, 16, QLatin1Char('0'));
    const QString name = port.systemLocation.isEmpty() ? port.portName : port.systemLocation;
    return about.isEmpty() ? name : name + QStringLiteral(" — ") + about.join(QStringLiteral(", "));
}
