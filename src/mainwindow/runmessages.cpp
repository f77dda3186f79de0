/*
 * Composes the translated texts about stopping a run and closing the window. The functions keep no
 * state; amplitudes are formatted by volts() and remaining times by SweepEstimate, so callers pass
 * plain numbers.
 */
#include "runmessages.h"

#include "measurement/sweepestimate.h"

#include <QLocale>

QString RunMessages::switchingOff()
{
    return tr("Switching the generator off…");
}

QString RunMessages::closingTitle()
{
    return tr("Generator output");
}

QString RunMessages::notSwitchedOffAtClose()
{
    return tr("The device did not confirm that its generator output is off.\nBefore touching the "
              "test leads, switch the generator output off at the device, or switch the device "
              "off.");
}

// A negative time never reaches durationText(). An unknown time and an empty duration text both
// appear as "?", so the brackets are not left without a value.
QString RunMessages::stillSweepingAtClose(double secondsLeft)
{
    const QString left = secondsLeft < 0 ? QString() : SweepEstimate::durationText(secondsLeft);
    return tr("The device is still finishing its sweep (%1 left) and has been told to switch its "
              "generator output off after it.\nBefore touching the test leads, wait until the "
              "device shows its generator output off, or switch the device off.")
        .arg(left.isEmpty() ? QStringLiteral("?") : left);
}

QString RunMessages::shortSweep(int received, int asked)
{
    return tr("The measurement was stopped: the device sent %1 of the %2 points it was asked "
              "for.\nCheck the USB cable and its plugs, then start the measurement again.")
        .arg(received)
        .arg(asked);
}

QString RunMessages::amplitudeNotSet(int expectedHundredths, int reportedHundredths)
{
    return tr("The measurement was stopped: the generator voltage could not be set.\nExpected: "
              "%1, the device reports: %2.")
        .arg(volts(expectedHundredths), volts(reportedHundredths));
}

QString RunMessages::keepPointsTitle()
{
    return tr("Measurement stopped");
}

QString RunMessages::keepPointsAfterFailure(qsizetype points)
{
    return tr("%1 points were measured before the measurement stopped.\nKeep them, marked as an "
              "incomplete sweep?")
        .arg(points);
}

// Dividing by 100.0 rather than 100 keeps the fraction: 525 becomes 5.25, where integer division
// would give 5. Two decimals are always written, so 500 reads 5.00, with the decimal sign of the
// default locale.
QString RunMessages::volts(int hundredths)
{
    return tr("%1 V").arg(QLocale().toString(hundredths / 100.0, 'f', 2));
}
