#pragma once

#include "device/commands.h"

#include <QCoreApplication>
#include <QString>

// What the status line says of the device, held as values and turned into words in one place:
// the connection, whether the device's calibration data were read and found complete, the
// generator output as the device last reported it, and what went wrong last.
class DeviceStatus
{
    Q_DECLARE_TR_FUNCTIONS(DeviceStatus)

public:
    enum class Connection {
        NotConnected, // no port, or the port went away
        PowerOff,     // the port is there but the device does not answer
        Connected,
    };

    Connection connection = Connection::NotConnected;
    // The calibration data were read from the device (GetAllParams) and hold both coefficient
    // sets. Ordinary runs do not read them.
    bool calibrationVerified = false;
    Commands::Generator generator = Commands::Generator::Unknown;
    // What the window is doing meanwhile (a stopped sweep finishing, the switch-off at closing).
    QString note;
    // The failure that ended the last run, until the next run starts.
    QString lastFailure;

    static Connection connectionOf(int linkState);

    // The three items in the documented words, e.g. "Connected, Not verified, Gen Off".
    QString text() const;
    // The items as the status line words them, the calibration named as such.
    QString line() const;
    // What the status bar shows: the line, then the note and the last failure.
    QString shown() const;

    bool operator==(const DeviceStatus &other) const;
    bool operator!=(const DeviceStatus &other) const { return !(*this == other); }

private:
    QString items(bool calibrationNamed) const;
};
