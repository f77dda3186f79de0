#pragma once

#include "archivedobject.h"
#include "archivelocation.h"

#include <QString>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

// The archive of every saved object version, over Qt SQL: one schema for SQLite and PostgreSQL,
// created and migrated by version number, every write in one transaction. A store is a
// connection of its own and is used on the thread that opened it; several stores (or programs)
// may write the same archive at once.
class ArchiveStore
{
public:
    enum class Outcome { Recorded, AlreadyRecorded, Failed };

    ArchiveStore();
    ~ArchiveStore();
    ArchiveStore(const ArchiveStore &) = delete;
    ArchiveStore &operator=(const ArchiveStore &) = delete;

    // Connects and brings the schema to the current version; false with lastError() otherwise.
    bool open(const ArchiveLocation &location);
    void close();
    bool isOpen() const;
    QString lastError() const { return error; }
    int schemaVersion();

    // Records one version; a version whose file bytes are already recorded is left as it is.
    // The object's id is set to the version's row.
    Outcome record(ArchivedObject &object);
    bool contains(const QByteArray &sha256);

    QList<ArchivedUnit> findUnits(const ArchiveQuery &query);
    // The unit's tests by test date, the earliest first.
    QList<ArchivedTest> unitTests(const QString &unitKey);
    std::optional<ArchivedTest> baselineOf(const QString &unitKey);
    bool markBaseline(qint64 testId);
    // The whole version, as recorded.
    std::optional<ArchivedObject> load(qint64 testId);

private:
    QSqlDatabase database() const;
    bool fail(const QSqlQuery &query);
    bool fail(const QString &text);
    bool beginWrite();
    bool migrate();
    bool commit();
    void rollback();
    bool insertMeasurements(qint64 objectId, const ArchivedObject &object);
    bool isPostgres() const;

    QString connectionName;
    QString error;
};
