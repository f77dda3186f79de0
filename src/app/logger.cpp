#include "logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Serialises whole lines: the handler is called from the GUI thread and the device worker. Also
// guards the cached path below.
QMutex logMutex;

const char *levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug";
    case QtInfoMsg:
        return "Info";
    case QtWarningMsg:
        return "Warning";
    case QtCriticalMsg:
        return "Critical";
    case QtFatalMsg:
        return "Fatal";
    }
    return "Debug";
}

// The standard-paths lookup is costly next to writing one line, and with the debug lines on the
// program logs hundreds of thousands of lines while it reads a large object file. The location
// depends only on the application's identity, so the path is looked up again only when that
// changes (the handler is installed before the application object names the program).
QString cachedLogFilePath()
{
    static QString path;
    static QString identity;
    const QString now = QCoreApplication::organizationName() + QLatin1Char('/') +
                        QCoreApplication::applicationName();
    if (path.isEmpty() || now != identity) {
        identity = now;
        path = logFilePath();
    }
    return path;
}

// Opened for appending, written and closed again for every line, so that the file always holds
// every line written so far, whatever happens to the process next.
bool appendLine(const QString &path, const QByteArray &line)
{
#ifdef Q_OS_WIN
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    file.write(line);
    file.flush();
    file.close();
    return true;
#else
    // The plain system calls: QFile adds a buffer, status queries and an engine lookup on every
    // open, which for one line cost more than the line itself.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.constData() + done, size_t(line.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return true;
#endif
}

} // namespace

QString logFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/log.txt");
}

namespace {

struct Stamp
{
    int day, month, year, hour, minute, second, msec;
};

// Formatted by hand: the stamp's layout is fixed ("dd.MM.yyyy hh:mm:ss.zzz" in brackets), and
// QDateTime::toString parses its format anew for every line.
QString formatLine(QtMsgType type, const Stamp &t, const QString &msg)
{
    char head[64];
    std::snprintf(head, sizeof head, "[%02d.%02d.%04d %02d:%02d:%02d.%03d] %s - ", t.day, t.month,
                  t.year, t.hour, t.minute, t.second, t.msec, levelWord(type));
    // The message is appended as it is, so a "%1" inside it stays as written.
    return QLatin1String(head) + msg;
}

// The local time of the call. QDateTime::currentDateTime() asks the system for its time zone
// again on every call, a file status query that costs as much as writing the line.
Stamp now()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm local{};
#ifdef Q_OS_WIN
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour,
            local.tm_min,  local.tm_sec,     int(ms % 1000)};
}

} // namespace

QString formatLogLine(QtMsgType type, const QDateTime &when, const QString &msg)
{
    const QDate date = when.date();
    const QTime time = when.time();
    return formatLine(type,
                      {date.day(), date.month(), date.year(), time.hour(), time.minute(),
                       time.second(), time.msec()},
                      msg);
}

void orvixMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    const QByteArray line = formatLine(type, now(), msg).toUtf8() + '\n';
    QMutexLocker locker(&logMutex);
    const QString path = cachedLogFilePath();
    if (!appendLine(path, line)) {
        // On a first start the data directory does not exist yet; without it the start-up lines
        // would be lost.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!appendLine(path, line))
            return;
    }
    if (type == QtFatalMsg)
        std::abort();
}
