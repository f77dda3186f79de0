/*
 * Turns a measurement's four terminal names into key=value lines and writes them to the file an
 * environment variable names. announce() gets the content from text(), which passes each value
 * through field().
 */
#include "democonnection.h"

#include "measurement/qmeasurement.h"

#include <QSaveFile>

namespace DemoConnection {

namespace {

QByteArray field(const char *key, const QString &value)
{
    // Each value has to stay on one line, as the line end closes the field.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QByteArray(key) + '=' + flat.trimmed().toUtf8() + '\n';
}

} // namespace

QByteArray text(const QString &input, const QString &output, const QString &linked,
                const QString &grounded)
{
    return field("input", input) + field("output", output) + field("linked", linked) +
           field("grounded", grounded);
}

bool announce(const QMeasurement &measure)
{
    const QString path = qEnvironmentVariable(environmentVariable);
    if (path.isEmpty())
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text(measure.getInputTerminalName(), measure.getOutputTerminalName(),
                    measure.getLinkedTerminalNames(), measure.getGroundedTerminalNames()));
    // QSaveFile remembers a failed write, so commit() also reports an error from write() above.
    return file.commit();
}

} // namespace DemoConnection
