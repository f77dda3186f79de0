#pragma once

#include "archivedobject.h"
#include "archivelocation.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

// Stored times ("yyyy-MM-ddTHH:mm:ss", local time) read without asking the C library for each:
// the offset from UTC of every hour met is asked once.
class LocalTimes
{
public:
    QDateTime of(const QString &text);

private:
    QHash<qint64, int> offsets; // julian day * 24 + hour: seconds east of UTC
};

// The archive of every saved object version, over Qt SQL: one schema for SQLite and PostgreSQL,
// created and migrated by version number, every write in one transaction. A store is a
// connection of its own and is used on the thread that opened it; several stores (or programs)
// may write the same archive at once. Every wait is bounded: a server gets a few seconds to
// connect and each statement a limit of its own, an SQLite file held by another writer a few
// seconds.
class ArchiveStore
{
public:
    enum class Outcome { Recorded, AlreadyRecorded, Failed };
    // Why the last thing failed, as far as the driver's words tell.
    enum class Failure {
        None,
        Unreachable,    // no server there, refused, or the connection dropped
        Timeout,        // the server did not answer in time
        Authentication, // the server wants a (another) password
        Busy,           // another program holds the SQLite file's write lock
        DiskFull,
        Damaged, // the file fails its integrity check or is no database at all
        Foreign, // a database of another program: left unchanged
        Other
    };

    static constexpr int connectTimeoutSeconds = 3;
    static constexpr int statementTimeoutMs = 15000;
    static constexpr int busyTimeoutMs = 5000;

    ArchiveStore();
    ~ArchiveStore();
    ArchiveStore(const ArchiveStore &) = delete;
    ArchiveStore &operator=(const ArchiveStore &) = delete;

    // Connects and brings the schema to the current version; false with lastError() otherwise.
    // Opening takes no write lock unless the schema must be made or migrated. A damaged SQLite
    // file opens for reading only: isDamaged() says so and every write is refused.
    bool open(const ArchiveLocation &location);
    void close();
    bool isOpen() const;
    bool isDamaged() const { return damaged; }
    QString lastError() const { return error; }
    Failure lastFailure() const { return failure; }
    static Failure classify(const QString &driverText);
    int schemaVersion();
    // The socket of a server connection, for ending a wait from another thread; -1 otherwise.
    int socketDescriptor() const;

    // Records one version; a version whose file bytes are already recorded is left as it is.
    // The object's id is set to the version's row. The object's unitKey, when set, names the
    // unit it goes into instead of the one its record names.
    Outcome record(ArchivedObject &object);
    bool contains(const QByteArray &sha256);
    // Several versions in one transaction: beginBatch(), record() each, commitBatch(). Nothing
    // of a batch is in the archive until commitBatch() succeeds; a record() that fails inside a
    // batch rolls the whole batch back and ends it. false with lastError() otherwise.
    bool beginBatch();
    bool commitBatch();
    void rollbackBatch();
    bool inBatch() const { return batchOpen; }

    QList<ArchivedUnit> findUnits(const ArchiveQuery &query);
    // The unit's tests by test date, the earliest first.
    QList<ArchivedTest> unitTests(const QString &unitKey);
    std::optional<ArchivedTest> baselineOf(const QString &unitKey);
    bool markBaseline(qint64 testId);
    // The whole version, as recorded.
    std::optional<ArchivedObject> load(qint64 testId);
    // The ids of every version, the earliest recorded first.
    QList<qint64> testIds();
    // The files of every version, as far as they can still be read.
    QStringList filePaths();
    // Forgets a version entirely (the queue of versions waiting for a server uses it).
    bool erase(qint64 testId);

    // Units of another maker's spelling with the same serial number, that no answer ties to or
    // parts from the unit key.
    QStringList sameSerialUnits(const QString &unitKey, const QString &serialKey);
    // "Is this the same unit?" answered for the pair; the answer is kept.
    bool rememberAnswer(const QString &newKey, const QString &knownKey, bool same);
    // The unit a version belongs to: that of the recorded version with these bytes, else the one
    // a remembered "the same" answer sends the record's key to, else the record's own.
    QString unitOf(const ObjectRecord &record, const QByteArray &sha256);
    // The unit a remembered "the same" answer sends new versions of the key to; empty otherwise.
    QString sameUnitAs(const QString &unitKey);

    // Changes of which unit tests belong to, each journalled with who made it and when, and
    // each undone by undoLastChange(): a test moved to another unit, every test of one unit
    // moved to another, a test taken out of the archive (its file stays where it is).
    bool moveTest(qint64 testId, const QString &unitKey, const QString &who);
    bool mergeUnits(const QString &fromKey, const QString &intoKey, const QString &who);
    bool removeTest(qint64 testId, const QString &who);
    struct Change
    {
        qint64 id = 0;
        QString kind; // "move", "merge" or "remove"
        QString who;
        QDateTime at;
        int tests = 0;
    };
    std::optional<Change> lastChange();
    bool undoLastChange();

private:
    QSqlDatabase database() const;
    bool fail(const QSqlQuery &query);
    bool fail(const QString &text, Failure kind = Failure::Other);
    bool refuseDamaged();
    bool inspect(int *version);
    bool beginWrite();
    bool migrate();
    bool commit();
    void rollback();
    bool insertMeasurements(qint64 objectId, const ArchivedObject &object);
    Outcome insertVersion(ArchivedObject &object, qint64 *id);
    bool isPostgres() const;
    bool moveTests(const QString &kind, const QList<qint64> &tests, const QString &unitKey,
                   const QString &who);
    QSqlQuery &prepared(std::unique_ptr<QSqlQuery> &slot, const QString &statement);

    QString connectionName;
    QString error;
    Failure failure = Failure::None;
    bool damaged = false;
    // Statements of the history, prepared once per connection.
    std::unique_ptr<QSqlQuery> testsQuery;
    std::unique_ptr<QSqlQuery> markedQuery;
    std::unique_ptr<QSqlQuery> earliestQuery;
    // Statements of recording, prepared once per connection.
    std::unique_ptr<QSqlQuery> containsQuery;
    std::unique_ptr<QSqlQuery> objectInsert;
    std::unique_ptr<QSqlQuery> measurementInsert;
    bool batchOpen = false;
    LocalTimes times;
};
