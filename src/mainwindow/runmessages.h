#pragma once

#include <QCoreApplication>
#include <QString>

// What the window tells the user about a run and about closing with the generator output
// perhaps on, in the user's words and units.
class RunMessages
{
    Q_DECLARE_TR_FUNCTIONS(RunMessages)

public:
    static QString switchingOff();
    static QString closingTitle();
    // Closing: the device did not confirm its output off within the wait.
    static QString notSwitchedOffAtClose();
    // Closing: the device is still making a sweep it cannot be stopped in; secondsLeft < 0 when
    // not known.
    static QString stillSweepingAtClose(double secondsLeft);
    // The sweep's answer held fewer points than were asked for.
    static QString shortSweep(int received, int asked);
    // The device kept reporting another amplitude than the one set, both in hundredths of a volt.
    static QString amplitudeNotSet(int expectedHundredths, int reportedHundredths);
    // A run that failed after some points had come in.
    static QString keepPointsTitle();
    static QString keepPointsAfterFailure(qsizetype points);
    // A number of volts as the user reads it: "5,00 В".
    static QString volts(int hundredths);
};
