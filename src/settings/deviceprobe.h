#pragma once

#include <QCoreApplication>
#include <QString>

struct PortDescription;

// "Check connection" on the device page of the settings: opens one port as the link does, asks
// the instrument to identify itself and says in words what came of it. Blocking for up to the
// answer's wait: call it off the GUI thread.
class DeviceProbe
{
    Q_DECLARE_TR_FUNCTIONS(DeviceProbe)

public:
    enum class Outcome {
        Identified,  // the instrument answered as itself
        NoPort,      // no port was named
        CannotOpen,  // the port could not be opened (missing, busy, no permission)
        NoAnswer,    // not a byte came back in time
        WrongAnswer, // bytes came back, but not the instrument's identification
    };

    struct Result
    {
        Outcome outcome = Outcome::NoPort;
        QString portName;
        QString detail; // the port's error text, or the answer's bytes in hex
        bool permissionDenied = false;
    };

    static Result identify(const QString &portName, int answerWaitMs = 1000);
    // What the settings page shows for a result.
    static QString describe(const Result &result);
    // A port as the list of the device page shows it: its name, then what the system knows of it
    // (description, maker, serial number, USB identifiers).
    static QString portText(const PortDescription &port);
};
