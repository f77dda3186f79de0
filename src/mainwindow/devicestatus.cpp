/*
 * Puts the state of the device into the words shown to the user. text() and line() share items(),
 * which joins connection, calibration and generator in that order, and shown() adds the note and
 * the last failure to line().
 */
#include "devicestatus.h"

namespace {

// The documented words live in the window's translation context.
QString windowText(const char *source)
{
    return QCoreApplication::translate("MainWindow", source);
}

// NotConnected leaves the switch for the common return, so a value outside the enum reads as
// "Disconnected" too.
QString connectionText(DeviceStatus::Connection connection)
{
    switch (connection) {
    case DeviceStatus::Connection::Connected:
        return windowText("Connected");
    case DeviceStatus::Connection::PowerOff:
        return windowText("Power off");
    case DeviceStatus::Connection::NotConnected:
        break;
    }
    return windowText("Disconnected");
}

} // namespace

// Only 2 and 1 have a meaning of their own; every other number, negative ones included, counts as
// not connected.
DeviceStatus::Connection DeviceStatus::connectionOf(int linkState)
{
    switch (linkState) {
    case 2:
        return Connection::Connected;
    case 1:
        return Connection::PowerOff;
    default:
        return Connection::NotConnected;
    }
}

QString DeviceStatus::items(bool calibrationNamed) const
{
    QString generatorText;
    switch (generator) {
    case Commands::Generator::On:
        generatorText = windowText("Gen On");
        break;
    case Commands::Generator::Off:
        generatorText = windowText("Gen Off");
        break;
    case Commands::Generator::Unknown:
        generatorText = tr("Gen state unknown");
        break;
    }
    // Next to "Connected", "Not verified" alone would read as a connection in doubt; the line
    // names what is verified.
    const char *calibration =
        calibrationNamed
            ? (calibrationVerified ? "Calibration verified" : "Calibration not verified")
            : (calibrationVerified ? "Verified" : "Not verified");
    return connectionText(connection) + QStringLiteral(", ") + windowText(calibration) +
           QStringLiteral(", ") + generatorText;
}

QString DeviceStatus::text() const
{
    return items(false);
}

QString DeviceStatus::line() const
{
    return items(true);
}

QString DeviceStatus::shown() const
{
    QString result = line();
    // The note comes before the failure, and an empty one adds no dash.
    for (const QString &extra : {note, lastFailure})
        if (!extra.isEmpty())
            result += QStringLiteral(" — ") + extra;
    return result;
}

// Covers each field that shown() puts into words, so two equal statuses read the same in the same
// language.
bool DeviceStatus::operator==(const DeviceStatus &other) const
{
    return connection == other.connection && calibrationVerified == other.calibrationVerified &&
           generator == other.generator && note == other.note && lastFailure == other.lastFailure;
}
