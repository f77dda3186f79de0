#include "savefile.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QString>
#include <cerrno>

namespace SaveFile {

bool commit(QSaveFile &file, bool written, QString *reason)
{
    // A write that the disk cut short part way leaves Qt without the reason ("Unknown error");
    // flushing what is left tries again and fails with it in errno.
    errno = 0;
    const bool flushed = file.flush();
    if (written && flushed && file.commit())
        return true;
    const int systemError = errno;
    QString text;
    if (file.error() != QFileDevice::NoError)
        text = file.errorString();
    if ((text.isEmpty() || text == QIODevice::tr("Unknown error")) && systemError != 0)
        text = qt_error_string(systemError);
    if (text.isEmpty())
        text = QCoreApplication::translate("SaveFile", "the file could not be written whole");
    file.cancelWriting();
    if (reason)
        *reason = text;
    return false;
}

} // namespace SaveFile
