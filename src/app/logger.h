#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Appends every message of the Qt message log to log.txt in the application-local data directory.
void orvixMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg);

// The line written for one message: "[time stamp] Level - message".
QString formatLogLine(QtMsgType type, const QDateTime &when, const QString &msg);

// Full path of the log file.
QString logFilePath();
