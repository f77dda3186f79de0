#pragma once

#include "archivestore.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

// Puts object files into the archive: one file after a save, or every object file under a folder.
namespace ArchiveIndexer {

// An object file as the archive keeps it; nullopt with the reason when the file cannot be read,
// is not an object file or is damaged.
std::optional<ArchivedObject> readObjectFile(const QString &path, QString *reason);

struct FileOutcome
{
    ArchiveStore::Outcome outcome = ArchiveStore::Outcome::Failed;
    bool damaged = false; // the file, not the archive, was at fault
    QString reason;
    qint64 id = 0;
    QByteArray sha256; // of the file's bytes; empty when it could not be read
};

FileOutcome recordFile(ArchiveStore &store, const QString &path);

// What became of every file under the folder: each is counted in exactly one of read, skipped,
// damaged, failed and notObjects.
struct FolderSummary
{
    int read = 0;    // recorded now
    int skipped = 0; // already recorded: the same bytes
    int damaged = 0;
    int failed = 0;     // the archive could not record them
    int notObjects = 0; // named as neither an object file nor an exchange file, left unread
    QStringList damagedFiles;
    QStringList damagedReasons; // beside damagedFiles: the first fault found in each
    QString lastError;
    bool cancelled = false;

    int files() const { return read + skipped + damaged + failed + notObjects; }
};

// Every object file and exchange file (*.sfra.json) under folder, its subfolders included; the
// other files are counted as not objects.
// progress gets the files done and the total before each file and may return false to stop.
using FolderProgress = std::function<bool(int done, int total)>;
FolderSummary indexFolder(ArchiveStore &store, const QString &folder,
                          const FolderProgress &progress = {});

// The object and exchange files under folder by name, sorted; otherFiles, when given, gets the
// number of the other files there (hidden files are neither).
QStringList objectFilesUnder(const QString &folder, int *otherFiles = nullptr);

// The test type key of every block, read over the whole object (an autotransformer's sweeps
// are told by all of them together).
QStringList testTypeKeys(const QList<MeasurementBlock> &blocks);

} // namespace ArchiveIndexer
