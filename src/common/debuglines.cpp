/*
 * Hands finished text straight to Qt's message handler while debug output is on.
 */
#include "debuglines.h"

#include <QLoggingCategory>

void debugLine(const QString &text)
{
    if (QLoggingCategory::defaultCategory()->isDebugEnabled())
        qt_message_output(QtDebugMsg, QMessageLogContext(), text);
}
