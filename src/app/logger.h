#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Appends every message of the Qt message log to log.txt in the application-local data directory.
// Lines reach the file within a few milliseconds, at once for a fatal message or a crash, and all
// of them when the process exits.
void orvixMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);

// Writes every line handed to the handler so far before returning.
void flushLog();

// The line written for one message: "[time stamp] Level - message".
QString formatLogLine(QtMsgType type, const QDateTime &when, const QString &msg);

// Full path of the log file.
QString logFilePath();

// The log is kept to a size: a line that would take it past the size starts a new file, and the
// full one is kept beside it under this name (log.1.txt), replacing the one kept before. Lines
// are never split between the two.
QString olderLogFilePath();
// The size in bytes, 4 MiB unless set.
void setLogSizeLimit(qint64 bytes);
