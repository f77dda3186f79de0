#pragma once

#include <QString>

// Writes text as one debug message of the default category, as qDebug().noquote() << text does,
// without the text stream that qDebug() builds for each message: for loops that log every point.
void debugLine(const QString &text);
