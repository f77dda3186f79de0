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
