/*
 * Opens a path once stat() has shown an ordinary file, checks the opened descriptor again with
 * fstat() and hands it to the QFile. Qt resource paths skip both checks. openChosen() turns the
 * three outcomes of open() into a yes or no.
 */
#include "regularfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

Outcome unreadable(QString *reason, int error)
{
    if (reason)
        *reason = qt_error_string(error);
    return Outcome::Unreadable;
}

} // namespace

Outcome open(QFile &file, QString *reason)
{
    // Qt's resources are compiled in: never a pipe or a device.
    if (file.fileName().startsWith(QLatin1Char(':'))) {
        if (file.open(QIODevice::ReadOnly))
            return Outcome::Opened;
        if (reason)
            *reason = file.errorString();
        return Outcome::Unreadable;
    }
    const QByteArray path = QFile::encodeName(file.fileName());
    // Looked at before the open: opening some devices (a serial line) already does something.
    struct stat status
    {
    };
    if (::stat(path.constData(), &status) != 0)
        return unreadable(reason, errno);
    if (!S_ISREG(status.st_mode))
        return Outcome::NotOrdinary;
    // O_NONBLOCK keeps this call from waiting for a writer if the path has become a pipe since
    // stat(), and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return unreadable(reason, errno);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return Outcome::NotOrdinary;
    }
    // Non-blocking mode was wanted for the open alone.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // close() may overwrite errno, so it is saved first.
        const int error = errno;
        ::close(fd);
        return unreadable(reason, error);
    }
    return Outcome::Opened;
}

bool openChosen(QFile &file, QString *reason)
{
    switch (open(file, reason)) {
    case Outcome::Opened:
        return true;
    // open() sets no reason for this outcome, so it is written here; reason must not be null.
    case Outcome::NotOrdinary:
        *reason = QCoreApplication::translate(
            "RegularFile", "this is not an ordinary file (a folder, a device or a pipe)");
        return false;
    case Outcome::Unreadable:
        return false;
    }
    return false;
}

} // namespace RegularFile
