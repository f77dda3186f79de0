#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class QSqlDatabase;
class QSqlRecord;
struct ObjectRecord;

// The archive's tables, the same on SQLite and PostgreSQL but for the key and binary column
// types, and the steps that bring an older archive up to the current version.
namespace ArchiveSchema {

// 1: objects and their measurements.
// 2: the unit key and the search forms of each object, the baselines the users marked.
// 3: unit keys of the normal forms, the serial key, the answers and the journal of moves.
constexpr int currentVersion = 3;

bool isPostgres(const QSqlDatabase &db);

// The version the archive is at; 0 for an empty database, -1 when it cannot be read.
int version(QSqlDatabase &db, QString *error);

// Runs the steps from the archive's version up to target inside the caller's write
// transaction. An archive newer than target is left alone and reported.
bool migrate(QSqlDatabase &db, int target, QString *error);

// The 39 record fields as columns of the objects table, in one fixed order.
QStringList recordColumns();
QVariantList recordValues(const ObjectRecord &record);
void readRecord(const QSqlRecord &row, ObjectRecord &record);

// The unit key and the search forms of the search columns unit_key, search_serial, search_name
// and search_site, in that order.
QVariantList unitValues(const ObjectRecord &record, const QString &sha256);

// The tables of a database that are not the archive's: a database holding any, without the
// archive's own, belongs to another program and is left as it is.
QStringList foreignTables(const QStringList &tables);

// Statements of the write transaction: SQLite takes its write lock at the start, so that two
// writers queue on the busy timeout instead of failing when the first one commits.
QString beginWriteStatement(const QSqlDatabase &db);

} // namespace ArchiveSchema
