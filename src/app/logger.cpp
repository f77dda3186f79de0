#include "logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <cstdlib>

namespace {

// Serialises whole lines: the handler is called from the GUI thread and the device worker.
QMutex logMutex;

QString patternFor(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("%1 Debug - %2");
    case QtInfoMsg:
        return QStringLiteral("%1 Info - %2");
    case QtWarningMsg:
        return QStringLiteral("%1 Warning - %2");
    case QtCriticalMsg:
        return QStringLiteral("%1 Critical - %2");
    case QtFatalMsg:
        return QStringLiteral("%1 Fatal - %2");
    }
    return QStringLiteral("%1 Debug - %2");
}

} // namespace

QString logFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/log.txt");
}

QString formatLogLine(QtMsgType type, const QDateTime &when, const QString &msg)
{
    const QString stamp = QLatin1Char('[') +
                          when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz")) +
                          QLatin1Char(']');
    // Both placeholders are filled in one pass, so a "%1" inside the message stays as written.
    return patternFor(type).arg(stamp, msg);
}

void orvixMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    QMutexLocker locker(&logMutex);
    QFile file(logFilePath());
    const auto mode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text;
    if (!file.open(mode)) {
        // On a first start the data directory does not exist yet; without it the start-up lines
        // would be lost.
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (!file.open(mode))
            return;
    }
    const QByteArray line = formatLogLine(type, QDateTime::currentDateTime(), msg).toUtf8() + '\n';
    file.write(line);
    file.flush();
    if (type == QtFatalMsg) {
        file.close();
        std::abort();
    }
    file.close();
}
