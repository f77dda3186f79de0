#include "archiveindexer.h"

#include "analysis/testtype.h"
#include "common/regularfile.h"
#include "sha256.h"
#include "transformer/exchangefile.h"
#include "transformer/exchangeobject.h"
#include "transformer/objectfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// Files recorded in one transaction, at most, and the longest a transaction is kept open.
constexpr int batchFiles = 100;
constexpr qint64 batchMs = 500;

// The root element alone decides. Malformed XML ahead of it ends the loop through atEnd(), and the
// answer is then false.
bool isObjectDocument(const QByteArray &bytes)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == QLatin1String("OrvixFile");
    }
    return false;
}

std::optional<ArchivedObject> parse(const QString &path, const QByteArray &bytes,
                                    const QByteArray &sha256, QString *reason)
{
    ArchivedObject object;
    object.filePath = QFileInfo(path).absoluteFilePath();
    object.sha256 = sha256;
    // A test written by another program in the exchange format is archived as an object file is.
    if (ExchangeFile::looksLikeExchangeFile(bytes)) {
        if (!ExchangeObject::readBlocks(bytes, object.record, object.blocks, reason))
            return std::nullopt;
        object.testTypes = ArchiveIndexer::testTypeKeys(object.blocks);
        return object;
    }
    if (!isObjectDocument(bytes)) {
        *reason = QCoreApplication::translate("ArchiveIndexer", "not an object file");
        return std::nullopt;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const FileReadResult result =
        ObjectFile::read(&buffer, object.record, object.blocks, {}, false, false);
    if (!result.isComplete()) {
        *reason = QCoreApplication::translate("ArchiveIndexer", "line %1, column %2: %3")
                      .arg(result.line)
                      .arg(result.column)
                      .arg(result.reason);
        return std::nullopt;
    }
    object.testTypes = ArchiveIndexer::testTypeKeys(object.blocks);
    return object;
}

bool readBytes(const QString &path, QByteArray *bytes, QString *reason)
{
    // A folder may hold a link named *.orx to a pipe or a device: reading it would never end.
    QFile file(path);
    if (!RegularFile::openChosen(file, reason))
        return false;
    *bytes = file.readAll();
    return true;
}

} // namespace

namespace ArchiveIndexer {

std::optional<ArchivedObject> readObjectFile(const QString &path, QString *reason)
{
    QByteArray bytes;
    if (!readBytes(path, &bytes, reason))
        return std::nullopt;
    // Hashing the bytes already in memory ties the hash to the parsed content, even if the file
    // changes on disk meanwhile.
    return parse(path, bytes, Sha256::of(bytes), reason);
}

FileOutcome recordFile(ArchiveStore &store, const QString &path)
{
    FileOutcome outcome;
    QByteArray bytes;
    if (!readBytes(path, &bytes, &outcome.reason)) {
        // The outcome field keeps its default, Failed, for a damaged file, so callers have to look
        // at the damaged flag first.
        outcome.damaged = true;
        return outcome;
    }
    const QByteArray sha256 = Sha256::of(bytes);
    // Set before the lookup, so that the caller gets the hash for a known or damaged file too.
    outcome.sha256 = sha256;
    // Re-indexing a folder mostly meets files it already holds: no need to parse those.
    if (store.contains(sha256)) {
        outcome.outcome = ArchiveStore::Outcome::AlreadyRecorded;
        return outcome;
    }
    std::optional<ArchivedObject> object = parse(path, bytes, sha256, &outcome.reason);
    if (!object) {
        outcome.damaged = true;
        return outcome;
    }
    outcome.outcome = store.record(*object);
    // The store sets the id after a successful commit; with the other outcomes it stays 0.
    outcome.id = object->id;
    if (outcome.outcome == ArchiveStore::Outcome::Failed)
        outcome.reason = store.lastError();
    return outcome;
}

QStringList testTypeKeys(const QList<MeasurementBlock> &blocks)
{
    using F = MeasurementField;
    // The sets are gathered in block order, because the store later pairs key and block by index.
    QList<TerminalSet> sets;
    for (const MeasurementBlock &block : blocks)
        sets.append({block.text(F::InputTerminalName), block.text(F::OutputTerminalName),
                     block.text(F::LinkedTerminalNames), block.text(F::GroundedTerminalNames)});
    QStringList keys;
    for (const TestType type : testTypesOf(sets))
        keys << testTypeKey(type);
    return keys;
}

QStringList objectFilesUnder(const QString &folder, int *otherFiles)
{
    const QStringList names = {QStringLiteral("*.orx"),
                               QLatin1String("*") + ExchangeFile::fileSuffix};
    QStringList files;
    int others = 0;
    // Unreadable files are listed too: reading them says why they are not in the archive.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QDir::match(names, it.fileName()))
            files << path;
        else
            ++others;
    }
    files.sort();
    if (otherFiles)
        *otherFiles = others;
    return files;
}

FolderSummary indexFolder(ArchiveStore &store, const QString &folder,
                          const FolderProgress &progress)
{
    FolderSummary summary;
    const QStringList files = objectFilesUnder(folder, &summary.notObjects);
    const auto count = [&summary](const QString &path, const FileOutcome &outcome) {
        if (outcome.damaged) {
            ++summary.damaged;
            summary.damagedFiles << path;
            summary.damagedReasons << outcome.reason;
            return;
        }
        switch (outcome.outcome) {
        case ArchiveStore::Outcome::Recorded:
            ++summary.read;
            break;
        case ArchiveStore::Outcome::AlreadyRecorded:
            ++summary.skipped;
            break;
        case ArchiveStore::Outcome::Failed:
            ++summary.failed;
            summary.lastError = outcome.reason;
            break;
        }
    };
    // The files go in in batches of one transaction each, a batch kept short so that another
    // writer of the archive waits no longer than its busy timeout allows. A file counts as
    // recorded only once its batch is committed; when a batch cannot be, nothing of it is in
    // the archive and its files are recorded again one by one, each with its own outcome.
    QList<std::pair<QString, FileOutcome>> batch;
    QElapsedTimer batchTime;
    const auto recordAlone = [&] {
        for (const auto &[path, outcome] : std::as_const(batch))
            count(path, outcome.damaged ? outcome : recordFile(store, path));
        batch.clear();
    };
    const auto settle = [&] {
        if (!store.inBatch()) {
            recordAlone();
            return;
        }
        if (!store.commitBatch()) {
            recordAlone();
            return;
        }
        for (const auto &[path, outcome] : std::as_const(batch))
            count(path, outcome);
        batch.clear();
    };
    for (int i = 0; i < files.size(); ++i) {
        if (progress && !progress(i, files.size())) {
            settle();
            summary.cancelled = true;
            return summary;
        }
        if (batch.isEmpty()) {
            batchTime.start();
            if (!store.beginBatch()) {
                count(files[i], recordFile(store, files[i]));
                continue;
            }
        }
        const FileOutcome outcome = recordFile(store, files[i]);
        if (!store.inBatch()) {
            // The failed statement took the batch with it.
            recordAlone();
            count(files[i], outcome.damaged ? outcome : recordFile(store, files[i]));
            continue;
        }
        batch.append({files[i], outcome});
        if (batch.size() >= batchFiles || batchTime.elapsed() >= batchMs)
            settle();
    }
    settle();
    if (progress)
        progress(files.size(), files.size());
    return summary;
}

} // namespace ArchiveIndexer
