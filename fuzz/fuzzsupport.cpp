/*
 * Prepares Qt for a fuzz process and turns a failed check into an abort. Initialisation has to run
 * once, before the first input, because it creates the single application object that the Qt code
 * under test relies on.
 */
#include "fuzzsupport.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

namespace FuzzSupport {

void initialise(int *argc, char ***argv, Application kind)
{
    // Installed first, so messages from the application object's own construction are filtered
    // too.
    qInstallMessageHandler(dropMessage);
    // The application object must outlive every input; it is never deleted.
    if (kind == Widgets)
        new QApplication(*argc, *argv);
    else
        new QCoreApplication(*argc, *argv);
}

void require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace FuzzSupport
