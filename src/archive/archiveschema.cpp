/*
 * Brings an archive database, SQLite or PostgreSQL, up to the tables this program expects, and
 * maps an object's record to and from a row. migrate reads the stored version and runs the missing
 * steps in order, storing the new version after each. It opens no transaction of its own: the
 * caller has to hold one, so that a failed step can be rolled back whole. The column lists drive
 * the table definition, the column names, the values and the reading alike.
 */
#include "archiveschema.h"

#include "archivecodec.h"
#include "transformer/objectrecord.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Ties a column to the record member it holds, so that one loop can write or read them all. The
// name goes into SQL text as it stands and has to be a plain identifier.
struct TextColumn
{
    const char *name;
    QString ObjectRecord::*field;
};

// The first migration step builds its table from this list. An entry added here reaches new
// archives only: one already past version 1 keeps its columns, while recordColumns names the new
// one for both.
const TextColumn textColumns[] = {
    {"object_name", &ObjectRecord::objectName},
    {"manufacturing_plant_name", &ObjectRecord::manufacturingPlantName},
    {"object_label", &ObjectRecord::objectLabel},
    {"transformer_serial_number", &ObjectRecord::transformerSerialNumber},
    {"max_rated_power", &ObjectRecord::maxRatedPower},
    {"rated_voltage", &ObjectRecord::ratedVoltage},
    {"shortcut_voltage", &ObjectRecord::shortcutVoltage},
    {"winding_configuration", &ObjectRecord::windingConfiguration},
    {"type_transformer_name", &ObjectRecord::typeTransformerName},
    {"configuration_transformer_name", &ObjectRecord::configurationTransformerName},
    {"structure_transformer_name", &ObjectRecord::structureTransformerName},
    {"configuration_oltc_name", &ObjectRecord::configurationOLTCName},
    {"configuration_detc_name", &ObjectRecord::configurationDETCName},
    {"organization_name", &ObjectRecord::organizationName},
    {"operation_organization_name", &ObjectRecord::operationOrganizationName},
    {"transformer_comments", &ObjectRecord::transformerComments},
    {"object_place_name", &ObjectRecord::objectPlaceName},
    {"location_name", &ObjectRecord::locationName},
    {"surrounding_conditions_name", &ObjectRecord::surroundingConditionsName},
    {"object_comments", &ObjectRecord::objectComments},
    {"device_type", &ObjectRecord::deviceType},
    {"device_name", &ObjectRecord::deviceName},
    {"device_manufacturer_name", &ObjectRecord::deviceManufacturerName},
    {"device_serial_number", &ObjectRecord::deviceSerialNumber},
    {"device_comments", &ObjectRecord::deviceComments},
    {"measuring_organisation_name", &ObjectRecord::measuringOrganisationName},
    {"customer_measuring_organisation_name", &ObjectRecord::customerMeasuringOrganisationName},
    {"measuring_organisation_comments", &ObjectRecord::measuringOrganisationComments},
    {"remanent_magnetization", &ObjectRecord::remanentMagnetization},
    {"type_measure", &ObjectRecord::typeMeasure},
    {"cable_grounding_length", &ObjectRecord::cableGroundingLength},
    {"reason_measure", &ObjectRecord::reasonMeasure},
    {"common_comments", &ObjectRecord::commonComments},
};

struct IntColumn
{
    const char *name;
    int ObjectRecord::*field;
};

const IntColumn intColumns[] = {
    {"manufacturing_year", &ObjectRecord::manufacturingYear},
    {"rated_frequency", &ObjectRecord::ratedFrequency},
    {"phase_count", &ObjectRecord::phaseCount},
};

// Kept out of the lists because each is converted in its own way: a date to ISO text, a flag to an
// integer, a length to a floating-point number. They come last, in this order.
const char *const calibrationColumn = "device_calibration_date";
const char *const groundingColumn = "tank_grounding";
const char *const cableLengthColumn = "cable_length";

QString recordColumnDefinitions()
{
    QStringList columns;
    for (const TextColumn &column : textColumns)
        columns << QLatin1String(column.name) + QLatin1String(" TEXT");
    for (const IntColumn &column : intColumns)
        columns << QLatin1String(column.name) + QLatin1String(" INTEGER");
    columns << QLatin1String(calibrationColumn) + QLatin1String(" TEXT")
            << QLatin1String(groundingColumn) + QLatin1String(" INTEGER")
            << QLatin1String(cableLengthColumn) + QLatin1String(" DOUBLE PRECISION");
    return columns.join(QLatin1String(", "));
}

// The few words the two databases spell differently.
QString dialect(const QSqlDatabase &db, QString statement)
{
    const bool postgres = ArchiveSchema::isPostgres(db);
    // Both number new rows by themselves: SQLite because a column of exactly this type stands for
    // the row id, PostgreSQL through a sequence.
    statement.replace(QLatin1String("%KEY%"), postgres ? QLatin1String("BIGSERIAL PRIMARY KEY")
                                                       : QLatin1String("INTEGER PRIMARY KEY"));
    statement.replace(QLatin1String("%BLOB%"),
                      postgres ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
    return statement;
}

// The words in percent signs are replaced here, so a statement given straight to QSqlQuery must
// not contain them. error is written on failure only.
bool run(QSqlDatabase &db, const QString &statement, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(dialect(db, statement)))
        return true;
    *error = query.lastError().text();
    return false;
}

bool runAll(QSqlDatabase &db, const QStringList &statements, QString *error)
{
    for (const QString &statement : statements) {
        if (!run(db, statement, error))
            return false;
    }
    return true;
}

bool createVersion1(QSqlDatabase &db, QString *error)
{
    // The order counts: a table has to exist before another refers to it. The version row starts
    // at 0 because migrate only updates it, and an UPDATE on an empty table would change nothing.
    // The UNIQUE digest lets the same file bytes in once. SQLite follows ON DELETE CASCADE only on
    // a connection with foreign keys switched on.
    return runAll(
        db,
        {QStringLiteral("CREATE TABLE archive_schema (version INTEGER NOT NULL)"),
         QStringLiteral("INSERT INTO archive_schema (version) VALUES (0)"),
         QStringLiteral("CREATE TABLE objects (id %KEY%, sha256 TEXT NOT NULL UNIQUE, "
                        "file_path TEXT, recorded_at TEXT NOT NULL, tested_at TEXT, ") +
             recordColumnDefinitions() + QLatin1Char(')'),
         QStringLiteral(
             "CREATE TABLE measurements (id %KEY%, "
             "object_id BIGINT NOT NULL REFERENCES objects (id) ON DELETE CASCADE, "
             "position INTEGER NOT NULL, test_type TEXT, date_text TEXT, time_text TEXT, "
             "generator_amplitude TEXT, input_terminal TEXT, output_terminal TEXT, "
             "linked_terminals TEXT, grounded_terminals TEXT, previous_position_oltc TEXT, "
             "position_oltc TEXT, position_detc TEXT, transformer_temperature TEXT, "
             "filling TEXT, unshielded_cable_length TEXT, comments TEXT, "
             "ranges %BLOB% NOT NULL, points %BLOB% NOT NULL)"),
         QStringLiteral("CREATE INDEX measurements_object ON measurements (object_id, position)"),
         QStringLiteral("CREATE INDEX objects_serial ON objects (transformer_serial_number)")},
        error);
}

// Version 2 finds units without scanning every record: a key per unit and lower-case forms of
// what a search looks at, filled in for the versions already recorded.
bool createVersion2(QSqlDatabase &db, QString *error)
{
    // The new columns are NULL in existing rows until the loop at the end fills them. With
    // unit_key as its primary key, baselines holds at most one test per unit.
    if (!runAll(db,
                {QStringLiteral("ALTER TABLE objects ADD COLUMN unit_key TEXT"),
                 QStringLiteral("ALTER TABLE objects ADD COLUMN search_serial TEXT"),
                 QStringLiteral("ALTER TABLE objects ADD COLUMN search_name TEXT"),
                 QStringLiteral("ALTER TABLE objects ADD COLUMN search_site TEXT"),
                 QStringLiteral("CREATE INDEX objects_unit ON objects (unit_key, tested_at)"),
                 QStringLiteral("CREATE TABLE baselines (unit_key TEXT PRIMARY KEY, "
                                "object_id BIGINT NOT NULL REFERENCES objects (id) "
                                "ON DELETE CASCADE)")},
                error))
        return false;

    // Read first, then written: a server connection cannot interleave the two.
    struct Keys
    {
        QVariant id;
        // In the order unitValues returns them, which is that of the first four placeholders in
        // the UPDATE below.
        QVariantList values;
    };
    QList<Keys> keys;
    {
        QSqlQuery rows(db);
        if (!rows.exec(QStringLiteral("SELECT * FROM objects"))) {
            *error = rows.lastError().text();
            return false;
        }
        while (rows.next()) {
            ObjectRecord record;
            ArchiveSchema::readRecord(rows.record(), record);
            keys.append({rows.value(QStringLiteral("id")),
                         ArchiveSchema::unitValues(
                             record, rows.value(QStringLiteral("sha256")).toString())});
        }
    }
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE objects SET unit_key = ?, search_serial = ?, "
                                  "search_name = ?, search_site = ? WHERE id = ?"));
    for (const Keys &row : keys) {
        // Values are bound by position, four keys and then the id. exec starts the count afresh,
        // so each row binds all five again.
        for (const QVariant &value : row.values)
            update.addBindValue(value);
        update.addBindValue(row.id);
        if (!update.exec()) {
            *error = update.lastError().text();
            return false;
        }
    }
    return true;
}

// Version 3 knows a unit however its maker is spelled: keys of the normal forms, recomputed for
// the versions already recorded, a key of the serial number alone, the answers users gave to
// "the same unit?", and a journal of the tests moved between units so that a move can be undone.
// The index on the raw serial number goes: no search used it, and a long one overflowed a
// server's index row.
bool createVersion3(QSqlDatabase &db, QString *error)
{
    // archive_changes comes before unit_moves, which refers to it. The primary key of unit_answers
    // allows one answer for a pair of keys.
    if (!runAll(db,
                {QStringLiteral("ALTER TABLE objects ADD COLUMN serial_key TEXT"),
                 QStringLiteral("DROP INDEX objects_serial"),
                 QStringLiteral("CREATE INDEX objects_serial_key ON objects (serial_key)"),
                 QStringLiteral("CREATE TABLE archive_changes (id %KEY%, kind TEXT NOT NULL, "
                                "changed_by TEXT, changed_at TEXT NOT NULL, "
                                "undone INTEGER NOT NULL DEFAULT 0)"),
                 QStringLiteral("CREATE TABLE unit_moves (change_id BIGINT NOT NULL REFERENCES "
                                "archive_changes (id) ON DELETE CASCADE, object_id BIGINT NOT "
                                "NULL REFERENCES objects (id) ON DELETE CASCADE, "
                                "old_unit_key TEXT NOT NULL, new_unit_key TEXT NOT NULL)"),
                 QStringLiteral("CREATE INDEX unit_moves_change ON unit_moves (change_id)"),
                 QStringLiteral("CREATE TABLE unit_answers (new_key TEXT NOT NULL, "
                                "known_key TEXT NOT NULL, same INTEGER NOT NULL, "
                                "PRIMARY KEY (new_key, known_key))")},
                error))
        return false;

    struct Keys
    {
        QVariant id;
        QString unitKey;
        QString serialKey;
    };
    QList<Keys> keys;
    {
        QSqlQuery rows(db);
        // The rows are walked once from first to last, so the driver need not keep those already
        // passed.
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("SELECT * FROM objects"))) {
            *error = rows.lastError().text();
            return false;
        }
        while (rows.next()) {
            ObjectRecord record;
            ArchiveSchema::readRecord(rows.record(), record);
            // A record with neither serial number nor identifier gives no key. Its row keeps the
            // one it has, such as the one version 2 made from the file's digest.
            QString key = ArchiveCodec::unitKey(record);
            if (key.isEmpty())
                key = rows.value(QStringLiteral("unit_key")).toString();
            keys.append({rows.value(QStringLiteral("id")), key, ArchiveCodec::serialKey(record)});
        }
    }
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE objects SET unit_key = ?, serial_key = ? WHERE id = ?"));
    for (const Keys &row : keys) {
        update.addBindValue(row.unitKey);
        // NULL rather than an empty text: NULL equals nothing in SQL, so objects without a serial
        // number do not match each other.
        update.addBindValue(row.serialKey.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                    : QVariant(row.serialKey));
        update.addBindValue(row.id);
        if (!update.exec()) {
            *error = update.lastError().text();
            return false;
        }
    }
    // A baseline follows its test into the unit's new key; where two old keys became one, the
    // earlier marked test stays the baseline.
    QList<std::pair<QVariant, QString>> marked;
    {
        // Runs after the updates above, so that the join gives each marked test its new key. If
        // objects 3 and 8 were marked under two keys that are now one, 3 comes first and is kept,
        // and 8 is skipped below.
        QSqlQuery rows(db);
        if (!rows.exec(QStringLiteral("SELECT b.object_id, o.unit_key FROM baselines b JOIN "
                                      "objects o ON o.id = b.object_id ORDER BY b.object_id"))) {
            *error = rows.lastError().text();
            return false;
        }
        while (rows.next())
            marked.append({rows.value(0), rows.value(1).toString()});
    }
    // Emptied before anything is inserted, as a new key may equal an old one still in the table
    // and break its primary key.
    if (!run(db, QStringLiteral("DELETE FROM baselines"), error))
        return false;
    QStringList done;
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO baselines (unit_key, object_id) VALUES (?, ?)"));
    for (const auto &[objectId, unitKey] : marked) {
        if (done.contains(unitKey))
            continue;
        done << unitKey;
        insert.addBindValue(unitKey);
        insert.addBindValue(objectId);
        if (!insert.exec()) {
            *error = insert.lastError().text();
            return false;
        }
    }
    return true;
}

using Step = bool (*)(QSqlDatabase &, QString *);
// steps[n] takes an archive from version n to n + 1. Archives store how many steps they have
// passed, so a new one goes at the end and the others keep their places.
const Step steps[] = {createVersion1, createVersion2, createVersion3};
static_assert(sizeof steps / sizeof steps[0] == ArchiveSchema::currentVersion);

} // namespace

namespace ArchiveSchema {

bool isPostgres(const QSqlDatabase &db)
{
    // Whatever is not PostgreSQL, a connection without a driver included, gets the SQLite
    // spelling.
    return db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

int version(QSqlDatabase &db, QString *error)
{
    if (!db.tables().contains(QStringLiteral("archive_schema")))
        return 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT version FROM archive_schema"))) {
        *error = query.lastError().text();
        return -1;
    }
    // Version 1 puts a row in, so an empty table is an error. Answering 0 would make migrate
    // create tables that already exist.
    if (!query.next()) {
        *error = QStringLiteral("the archive_schema table holds no version: the archive was left "
                                "half made or was emptied by hand");
        return -1;
    }
    return query.value(0).toInt();
}

bool migrate(QSqlDatabase &db, int target, QString *error)
{
    // Two programs opening a new server archive at once must not both create it.
    if (isPostgres(db) && !run(db, QStringLiteral("SELECT pg_advisory_xact_lock(47110022)"), error))
        return false;
    // Read once the lock is held: a second program waits until the first one's transaction ends,
    // then finds the finished version and has nothing to do. The lock lasts only as long as the
    // transaction, so one has to be open before migrate is called.
    const int from = version(db, error);
    if (from < 0)
        return false;
    if (from > target) {
        *error = QStringLiteral("archive schema version %1 is newer than this program's %2")
                     .arg(from)
                     .arg(target);
        return false;
    }
    // From version 1 to target 3 this runs steps[1] and steps[2] and stores 2, then 3. When from
    // equals target nothing runs. target must not exceed currentVersion, or the index leaves the
    // array.
    for (int next = from + 1; next <= target; ++next) {
        if (!steps[next - 1](db, error))
            return false;
        QSqlQuery query(db);
        // No WHERE is needed, as version 1 puts in a single row. The update shares the step's
        // transaction, so number and tables change together.
        query.prepare(QStringLiteral("UPDATE archive_schema SET version = ?"));
        query.addBindValue(next);
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

// The order is that of recordValues: texts, integers, then the three single columns. A statement
// that pairs the two lists by position depends on it.
QStringList recordColumns()
{
    QStringList names;
    for (const TextColumn &column : textColumns)
        names << QLatin1String(column.name);
    for (const IntColumn &column : intColumns)
        names << QLatin1String(column.name);
    names << QLatin1String(calibrationColumn) << QLatin1String(groundingColumn)
          << QLatin1String(cableLengthColumn);
    return names;
}

QVariantList recordValues(const ObjectRecord &record)
{
    QVariantList values;
    for (const TextColumn &column : textColumns)
        values << record.*column.field;
    for (const IntColumn &column : intColumns)
        values << record.*column.field;
    // An invalid date is stored as NULL, a valid one as yyyy-MM-dd text. The flag becomes an
    // integer because PostgreSQL does not take a boolean for an INTEGER column.
    values << (record.deviceCalibrationDate.isValid()
                   ? QVariant(record.deviceCalibrationDate.toString(Qt::ISODate))
                   : QVariant(QMetaType(QMetaType::QString)))
           << int(record.tankGrounding) << record.cableLength;
    return values;
}

// Columns are found by name, so their order and any further columns in the row do not matter. A
// NULL reads as an empty text, 0 or false, and a NULL date as an invalid one, which is how
// recordValues stored it.
void readRecord(const QSqlRecord &row, ObjectRecord &record)
{
    for (const TextColumn &column : textColumns)
        record.*column.field = row.value(QLatin1String(column.name)).toString();
    for (const IntColumn &column : intColumns)
        record.*column.field = row.value(QLatin1String(column.name)).toInt();
    record.deviceCalibrationDate =
        QDate::fromString(row.value(QLatin1String(calibrationColumn)).toString(), Qt::ISODate);
    record.tankGrounding = row.value(QLatin1String(groundingColumn)).toInt() != 0;
    record.cableLength = row.value(QLatin1String(cableLengthColumn)).toDouble();
}

QVariantList unitValues(const ObjectRecord &record, const QString &sha256)
{
    QString key = ArchiveCodec::unitKey(record);
    // Neither serial number nor identifier: a unit of its own.
    if (key.isEmpty())
        key = QStringLiteral("h:") + sha256;
    // The order is unit_key, search_serial, search_name, search_site, and createVersion2 binds by
    // it. searchForm trims, so a record with only a place or only a location gets no stray blank
    // from the joining.
    return {
        key, ArchiveCodec::searchForm(record.transformerSerialNumber),
        ArchiveCodec::searchForm(record.objectName),
        ArchiveCodec::searchForm(record.objectPlaceName + QLatin1Char(' ') + record.locationName)};
}

QStringList foreignTables(const QStringList &tables)
{
    // A table created by a later step has to be added here, or the archive's own table would be
    // reported as foreign. Names starting with sqlite_ are reserved for SQLite's internal tables.
    QStringList ours{QStringLiteral("archive_schema"),  QStringLiteral("objects"),
                     QStringLiteral("measurements"),    QStringLiteral("baselines"),
                     QStringLiteral("archive_changes"), QStringLiteral("unit_moves"),
                     QStringLiteral("unit_answers")};
    QStringList foreign;
    for (const QString &table : tables) {
        if (!ours.contains(table) && !table.startsWith(QLatin1String("sqlite_")))
            foreign << table;
    }
    return foreign;
}

QString beginWriteStatement(const QSqlDatabase &db)
{
    // After a plain BEGIN, SQLite takes no lock until the first access, and a transaction that has
    // already read may be refused the write lock. IMMEDIATE asks for it at the start, so a busy
    // archive shows before any work is done. PostgreSQL has no such word and takes locks as
    // statements need them.
    return isPostgres(db) ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

} // namespace ArchiveSchema
