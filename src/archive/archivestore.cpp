/*
 * Keeps saved object versions and their measurements in an SQLite or PostgreSQL database and
 * answers searches, histories and baselines from it. open() registers a connection under the
 * store's own name, sets it up and migrates the schema; the other methods fetch that connection by
 * name through database(). Writes run between beginWrite() and commit() or rollback(), and a
 * failure leaves its text in the shared error member. An object's file hash identifies its
 * version, so recording the same bytes twice adds nothing. Times are stored as text of fixed
 * width, which lets the SQL compare and sort them directly.
 */
#include "archivestore.h"

#include "archivecodec.h"
#include "archiveschema.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Gives each store its own connection name. Relaxed ordering is enough, since nothing but the
// uniqueness of the number matters.
QAtomicInt connectionCounter;

// Largest unit first and padded with zeros, so text order is time order: "09:05" sorts before
// "10:00", where "9:05" would not. MIN, MAX, ORDER BY and the range conditions in findUnits()
// depend on this.
const char *const timeFormat = "yyyy-MM-ddTHH:mm:ss";

// insertMeasurements() and load() walk the same table, so a field is read from the column it was
// written to.
struct FieldColumn
{
    MeasurementField field;
    const char *name;
};

// In the order of the enumeration, which is the order a block's elements are written in.
const FieldColumn fieldColumns[] = {
    {MeasurementField::Date, "date_text"},
    {MeasurementField::Time, "time_text"},
    {MeasurementField::GeneratorAmplitude, "generator_amplitude"},
    {MeasurementField::InputTerminalName, "input_terminal"},
    {MeasurementField::OutputTerminalName, "output_terminal"},
    {MeasurementField::LinkedTerminalNames, "linked_terminals"},
    {MeasurementField::GroundedTerminalNames, "grounded_terminals"},
    {MeasurementField::PreviousPositionOLTC, "previous_position_oltc"},
    {MeasurementField::PositionOLTC, "position_oltc"},
    {MeasurementField::PositionDETC, "position_detc"},
    {MeasurementField::TransformerTemperature, "transformer_temperature"},
    {MeasurementField::Filling, "filling"},
    {MeasurementField::UnshieldedCableLength, "unshielded_cable_length"},
    {MeasurementField::MeasureComments, "comments"},
};

// A count of 3 gives "?, ?, ?".
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1String(", "));
}

// Milliseconds are dropped, so a recording time comes back in whole seconds.
QString timeText(const QDateTime &time)
{
    return time.toString(QLatin1String(timeFormat));
}

// The stored form is ISO 8601 without an offset, which Qt's own ISO reader takes as local time
// many times faster than a format string: a search lists hundreds of units with two times each.
QDateTime timeFrom(const QVariant &value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

// The test took place when its earliest measurement was taken.
QDateTime testTime(const ArchivedObject &object)
{
    // Blocks without a readable date are passed over, and a date without a readable time counts as
    // midnight. Measurements at 14:30 and 09:15 on one day give 09:15; a third on that day without
    // a time gives 00:00. With no dated block the recording time is used, so it has to be set
    // before this call.
    QDateTime earliest;
    for (const MeasurementBlock &block : object.blocks) {
        const QDate date =
            QDate::fromString(block.text(MeasurementField::Date), QStringLiteral("d.M.yyyy"));
        if (!date.isValid())
            continue;
        const QTime time =
            QTime::fromString(block.text(MeasurementField::Time), QStringLiteral("hh:mm"));
        const QDateTime taken(date, time.isValid() ? time : QTime(0, 0));
        if (!earliest.isValid() || taken < earliest)
            earliest = taken;
    }
    return earliest.isValid() ? earliest : object.recordedAt;
}

// A search part as a LIKE pattern: contained anywhere, its own % and _ taken literally.
QString containsPattern(const QString &text)
{
    QString escaped = ArchiveCodec::searchForm(text);
    // The backslash goes first; done later, it would double the backslashes added for % and _. The
    // text "50%_a" ends up as "%50\%\_a%", which the queries read with ESCAPE '\'.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The positions 0 to 7 follow the select list of testColumns. The baseline flag stays false here
// and is set by the callers, which know the unit.
ArchivedTest testFrom(const QSqlQuery &query)
{
    ArchivedTest test;
    test.id = query.value(0).toLongLong();
    test.unitKey = query.value(1).toString();
    test.testedAt = timeFrom(query.value(2));
    test.recordedAt = timeFrom(query.value(3));
    test.objectName = query.value(4).toString();
    test.filePath = query.value(5).toString();
    test.measurementCount = query.value(6).toInt();
    test.sha256 = QByteArray::fromHex(query.value(7).toByteArray());
    return test;
}

// Ends after the table name and a blank, so that a WHERE clause can be appended. Counting in a
// subquery keeps objects without measurements in the result, with a count of 0.
const char *const testColumns =
    "SELECT o.id, o.unit_key, o.tested_at, o.recorded_at, o.object_name, o.file_path, "
    "(SELECT COUNT(*) FROM measurements m WHERE m.object_id = o.id), o.sha256 FROM objects o ";

} // namespace

// Only picks the name; the connection itself is made in open().
ArchiveStore::ArchiveStore()
    : connectionName(
          QStringLiteral("orvix-archive-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{}

ArchiveStore::~ArchiveStore()
{
    close();
}

QSqlDatabase ArchiveStore::database() const
{
    // The false keeps Qt from opening a closed connection on its own as a side effect of the
    // lookup.
    return QSqlDatabase::database(connectionName, false);
}

bool ArchiveStore::isOpen() const
{
    return QSqlDatabase::contains(connectionName) && database().isOpen();
}

bool ArchiveStore::isPostgres() const
{
    return ArchiveSchema::isPostgres(database());
}

// Both overloads return false, so a caller can store the message and leave in one expression.
bool ArchiveStore::fail(const QSqlQuery &query)
{
    error = query.lastError().text();
    return false;
}

bool ArchiveStore::fail(const QString &text)
{
    error = text;
    return false;
}

bool ArchiveStore::open(const ArchiveLocation &location)
{
    // A store can be opened again with another location; the old connection has to go first
    // because the new one takes the same name.
    close();
    error.clear();
    const bool server = location.kind == ArchiveLocation::Kind::Server;
    const QString driver = server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return fail(QStringLiteral("the Qt SQL driver %1 is not installed").arg(driver));
    {
        // The handle lives in this inner scope because removeDatabase(), reached through close(),
        // expects that no handle to the connection is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
        if (server) {
            db.setHostName(location.host);
            db.setPort(location.port);
            db.setDatabaseName(location.databaseName);
            db.setUserName(location.userName);
            // Empty: libpq looks in its own password file.
            db.setPassword(location.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        } else {
            db.setDatabaseName(location.filePath);
            // A second writer waits for the first one's transaction instead of failing.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        }
        if (!db.open()) {
            error = db.lastError().text();
            // The error text is copied first, then the handle is let go, so that close() can
            // remove the connection while nothing refers to it.
            db = QSqlDatabase();
            close();
            return false;
        }
        if (!server) {
            QSqlQuery pragma(db);
            pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            // Readers go on reading while a writer writes.
            pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        }
    }
    // Runs on each open, also for an archive that is up to date, where no step is left. A failed
    // migrate() or commit() has already rolled back, and close() leaves the error text in place
    // for the caller.
    if (!beginWrite() || !migrate() || !commit()) {
        close();
        return false;
    }
    return true;
}

bool ArchiveStore::migrate()
{
    QSqlDatabase db = database();
    QString migrationError;
    if (ArchiveSchema::migrate(db, ArchiveSchema::currentVersion, &migrationError))
        return true;
    // Undoes the steps that did succeed as well, so the archive stays at the version it had
    // before.
    rollback();
    return fail(migrationError);
}

void ArchiveStore::close()
{
    // Makes repeated calls harmless, such as the destructor's after a failed open().
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // Scoped so that the handle is destroyed before removeDatabase() runs.
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

int ArchiveStore::schemaVersion()
{
    QSqlDatabase db = database();
    // Passes the store's own error member, so a result of -1 comes with its text.
    return ArchiveSchema::version(db, &error);
}

// After a true the caller has to end the transaction through commit() or rollback(). The statement
// is sent as SQL because QSqlDatabase::transaction() would not ask SQLite for BEGIN IMMEDIATE.
bool ArchiveStore::beginWrite()
{
    QSqlQuery query(database());
    return query.exec(ArchiveSchema::beginWriteStatement(database())) || fail(query);
}

bool ArchiveStore::commit()
{
    QSqlQuery query(database());
    if (query.exec(QStringLiteral("COMMIT")))
        return true;
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail, hence
    // the rollback. The message is taken first.
    fail(query);
    rollback();
    return false;
}

// Its own result is ignored, so the error that led to the rollback stays the one reported.
void ArchiveStore::rollback()
{
    QSqlQuery query(database());
    query.exec(QStringLiteral("ROLLBACK"));
}

// A failing query also answers false. The caller then goes on to record(), where the unique hash
// still prevents a second copy and a lasting fault is reported.
bool ArchiveStore::contains(const QByteArray &sha256)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT 1 FROM objects WHERE sha256 = ?"));
    query.addBindValue(QString::fromLatin1(sha256.toHex()));
    return query.exec() && query.next();
}

ArchiveStore::Outcome ArchiveStore::record(ArchivedObject &object)
{
    if (!isOpen()) {
        fail(QStringLiteral("the archive is not open"));
        return Outcome::Failed;
    }
    // Has to be settled before the values are built, because testTime() falls back on it. The
    // caller's object keeps this time even when recording fails.
    if (!object.recordedAt.isValid())
        object.recordedAt = QDateTime::currentDateTime();
    // The column holds lower-case hex, 64 characters for a SHA-256. contains() searches for the
    // same form.
    const QString hash = QString::fromLatin1(object.sha256.toHex());
    const QStringList columns =
        QStringList{QStringLiteral("sha256"),      QStringLiteral("file_path"),
                    QStringLiteral("recorded_at"), QStringLiteral("tested_at"),
                    QStringLiteral("unit_key"),    QStringLiteral("search_serial"),
                    QStringLiteral("search_name"), QStringLiteral("search_site")} +
        ArchiveSchema::recordColumns();
    // Bound by position, so the order has to match the columns above: 4 values of the file, 4 from
    // unitValues() and 39 record fields make 47 for 47 placeholders.
    const QVariantList values = QVariantList{hash, object.filePath, timeText(object.recordedAt),
                                             timeText(testTime(object))} +
                                ArchiveSchema::unitValues(object.record, hash) +
                                ArchiveSchema::recordValues(object.record);

    if (!beginWrite())
        return Outcome::Failed;
    QSqlQuery insert(database());
    // A version another writer recorded a moment ago is no conflict, only nothing to do.
    insert.prepare(QStringLiteral("INSERT INTO objects (%1) VALUES (%2) "
                                  "ON CONFLICT (sha256) DO NOTHING RETURNING id")
                       .arg(columns.join(QLatin1String(", ")), placeholders(columns.size())));
    for (const QVariant &value : values)
        insert.addBindValue(value);
    if (!insert.exec()) {
        fail(insert);
        rollback();
        return Outcome::Failed;
    }
    // With DO NOTHING a known hash returns no row, so a missing row after a successful exec()
    // means the version is already there. The transaction has changed nothing and is simply
    // dropped.
    if (!insert.next()) {
        insert.finish();
        rollback();
        return Outcome::AlreadyRecorded;
    }
    const qint64 id = insert.value(0).toLongLong();
    // SQLite refuses to commit while a writing statement is still active, and an INSERT with
    // RETURNING stays active until it is finished.
    insert.finish();
    // The object and its measurements share one transaction, so a failure in one block leaves no
    // object without its blocks.
    if (!insertMeasurements(id, object)) {
        rollback();
        return Outcome::Failed;
    }
    if (!commit())
        return Outcome::Failed;
    // Set after the commit, so that the caller does not hold the id of a row that was rolled back.
    object.id = id;
    return Outcome::Recorded;
}

// Runs inside the transaction of record() and leaves the rollback to it.
bool ArchiveStore::insertMeasurements(qint64 objectId, const ArchivedObject &object)
{
    QStringList columns{QStringLiteral("object_id"), QStringLiteral("position"),
                        QStringLiteral("test_type"), QStringLiteral("ranges"),
                        QStringLiteral("points")};
    for (const FieldColumn &column : fieldColumns)
        columns << QLatin1String(column.name);
    QSqlQuery insert(database());
    // Prepared once for the 5 fixed columns and the 14 text fields, then run for each block.
    // Binding starts again at the first placeholder after each exec().
    insert.prepare(QStringLiteral("INSERT INTO measurements (%1) VALUES (%2)")
                       .arg(columns.join(QLatin1String(", ")), placeholders(columns.size())));
    for (int position = 0; position < object.blocks.size(); ++position) {
        const MeasurementBlock &block = object.blocks[position];
        insert.addBindValue(objectId);
        insert.addBindValue(position);
        // value() gives an empty string when testTypes is shorter than blocks, where an index
        // would run past the end.
        insert.addBindValue(object.testTypes.value(position));
        insert.addBindValue(ArchiveCodec::encodeRanges(block.ranges));
        insert.addBindValue(ArchiveCodec::encodePoints(block.points));
        // A field the block does not have is stored as NULL, which load() skips, so it is absent
        // again in the loaded block.
        for (const FieldColumn &column : fieldColumns)
            insert.addBindValue(block.has(column.field) ? QVariant(block.text(column.field))
                                                        : QVariant(QMetaType(QMetaType::QString)));
        if (!insert.exec())
            return fail(insert);
    }
    return true;
}

QList<ArchivedUnit> ArchiveStore::findUnits(const ArchiveQuery &query)
{
    // The two lists grow together, a value for each question mark and in the same order. What the
    // user typed reaches the database as bound values and not as part of the statement.
    QStringList conditions;
    QVariantList values;
    if (!query.anyText.trimmed().isEmpty()) {
        conditions << QStringLiteral("(search_serial LIKE ? ESCAPE '\\' OR search_name LIKE ? "
                                     "ESCAPE '\\' OR search_site LIKE ? ESCAPE '\\')");
        const QString pattern = containsPattern(query.anyText);
        values << pattern << pattern << pattern;
    }
    const std::pair<const QString *, const char *> parts[] = {
        {&query.serialNumber, "search_serial"},
        {&query.objectName, "search_name"},
        {&query.site, "search_site"}};
    for (const auto &[text, column] : parts) {
        // A blank part would turn into the pattern "%%", which narrows nothing down to a given
        // text, so it adds no condition.
        if (text->trimmed().isEmpty())
            continue;
        conditions << QLatin1String(column) + QLatin1String(" LIKE ? ESCAPE '\\'");
        values << containsPattern(*text);
    }
    if (query.from.isValid()) {
        conditions << QStringLiteral("tested_at >= ?");
        values << timeText(query.from.startOfDay());
    }
    // The last day is included: the bound is the start of the following day, itself excluded, so a
    // test at 23:59:30 still counts.
    if (query.to.isValid()) {
        conditions << QStringLiteral("tested_at < ?");
        values << timeText(query.to.addDays(1).startOfDay());
    }
    const QString where = conditions.isEmpty()
                              ? QString()
                              : QStringLiteral("WHERE ") + conditions.join(QLatin1String(" AND "));

    QSqlQuery select(database());
    select.setForwardOnly(true);
    // The conditions apply to single objects before grouping, so the count and the first and last
    // test cover the matching tests, not the unit's whole history. MAX picks one text per column
    // where versions differ, and the shown name and site may come from different versions. The
    // unit key settles ties, so that LIMIT cuts at a stable place.
    select.prepare(QStringLiteral("SELECT unit_key, MAX(transformer_serial_number), "
                                  "MAX(manufacturing_plant_name), MAX(object_name), "
                                  "MAX(object_place_name), COUNT(*), MIN(tested_at), "
                                  "MAX(tested_at) FROM objects %1 GROUP BY unit_key "
                                  "ORDER BY MAX(tested_at) DESC, unit_key LIMIT ?")
                       .arg(where));
    for (const QVariant &value : values)
        select.addBindValue(value);
    select.addBindValue(query.limit);
    QList<ArchivedUnit> units;
    // A failure looks like a search without hits; the difference is the text in the error member.
    if (!select.exec()) {
        fail(select);
        return units;
    }
    while (select.next()) {
        ArchivedUnit unit;
        unit.unitKey = select.value(0).toString();
        unit.serialNumber = select.value(1).toString();
        unit.manufacturer = select.value(2).toString();
        unit.objectName = select.value(3).toString();
        unit.site = select.value(4).toString();
        unit.testCount = select.value(5).toInt();
        unit.firstTest = timeFrom(select.value(6));
        unit.lastTest = timeFrom(select.value(7));
        units.append(unit);
    }
    return units;
}

QList<ArchivedTest> ArchiveStore::unitTests(const QString &unitKey)
{
    QList<ArchivedTest> tests;
    QSqlQuery select(database());
    select.setForwardOnly(true);
    // The id settles equal times. baselineOf() sorts the same way, so for a unit without a mark
    // its answer is the first test in this list.
    select.prepare(QLatin1String(testColumns) +
                   QLatin1String("WHERE o.unit_key = ? ORDER BY o.tested_at, o.id"));
    select.addBindValue(unitKey);
    if (!select.exec()) {
        fail(select);
        return tests;
    }
    while (select.next())
        tests.append(testFrom(select));
    // Lets go of the forward-only result before baselineOf() runs its own queries on the same
    // connection.
    select.finish();
    if (tests.isEmpty())
        return tests;
    const std::optional<ArchivedTest> baseline = baselineOf(unitKey);
    // At most one test matches, since ids are unique. If the baseline could not be read, the tests
    // are returned with no flag set.
    for (ArchivedTest &test : tests)
        test.baseline = baseline && baseline->id == test.id;
    return tests;
}

// Looks for the user's mark first and falls back on the earliest test. An empty result stands for
// an unknown unit as well as for a failed query.
std::optional<ArchivedTest> ArchiveStore::baselineOf(const QString &unitKey)
{
    QSqlQuery select(database());
    select.setForwardOnly(true);
    select.prepare(QLatin1String(testColumns) +
                   QLatin1String("WHERE o.id = (SELECT b.object_id FROM baselines b "
                                 "WHERE b.unit_key = ?)"));
    select.addBindValue(unitKey);
    if (!select.exec()) {
        fail(select);
        return std::nullopt;
    }
    if (!select.next()) {
        // Reached when the unit has no mark, which is also the case after the marked object was
        // deleted and the cascade took the mark with it.
        select.prepare(QLatin1String(testColumns) +
                       QLatin1String("WHERE o.unit_key = ? ORDER BY o.tested_at, o.id LIMIT 1"));
        select.addBindValue(unitKey);
        if (!select.exec()) {
            fail(select);
            return std::nullopt;
        }
        if (!select.next())
            return std::nullopt;
    }
    ArchivedTest test = testFrom(select);
    test.baseline = true;
    return test;
}

// Replaces the unit's mark in one transaction, so other connections see either the old baseline or
// the new one.
bool ArchiveStore::markBaseline(qint64 testId)
{
    if (!beginWrite())
        return false;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("SELECT unit_key FROM objects WHERE id = ?"));
    query.addBindValue(testId);
    if (!query.exec()) {
        fail(query);
        rollback();
        return false;
    }
    if (!query.next()) {
        rollback();
        return fail(QStringLiteral("no archived test %1").arg(testId));
    }
    // The key comes from the object's own row, so the mark is filed under the unit that the test
    // belongs to.
    const QString unitKey = query.value(0).toString();
    query.finish();
    // The unit key is the primary key of baselines, so the old row has to go before the new one
    // fits. For a unit without a mark this deletes nothing and still succeeds.
    query.prepare(QStringLiteral("DELETE FROM baselines WHERE unit_key = ?"));
    query.addBindValue(unitKey);
    bool done = query.exec();
    if (done) {
        query.prepare(QStringLiteral("INSERT INTO baselines (unit_key, object_id) VALUES (?, ?)"));
        query.addBindValue(unitKey);
        query.addBindValue(testId);
        done = query.exec();
    }
    // The query still holds the error of whichever statement failed, since the INSERT is not
    // prepared after a failed DELETE.
    if (!done) {
        fail(query);
        rollback();
        return false;
    }
    return commit();
}

std::optional<ArchivedObject> ArchiveStore::load(qint64 testId)
{
    QSqlQuery select(database());
    select.setForwardOnly(true);
    select.prepare(QStringLiteral("SELECT * FROM objects WHERE id = ?"));
    select.addBindValue(testId);
    if (!select.exec()) {
        fail(select);
        return std::nullopt;
    }
    if (!select.next()) {
        fail(QStringLiteral("no archived test %1").arg(testId));
        return std::nullopt;
    }
    ArchivedObject object;
    object.id = testId;
    // The row of SELECT * also carries the unit and search columns; they are derived from the
    // record and are not read back.
    ArchiveSchema::readRecord(select.record(), object.record);
    object.filePath = select.value(QStringLiteral("file_path")).toString();
    object.sha256 = QByteArray::fromHex(select.value(QStringLiteral("sha256")).toByteArray());
    object.recordedAt = timeFrom(select.value(QStringLiteral("recorded_at")));
    // The same query object is prepared again for the measurements, so the first result is closed
    // here.
    select.finish();

    // The order by position brings the blocks back as they stood in the recorded object.
    select.prepare(QStringLiteral("SELECT * FROM measurements WHERE object_id = ? "
                                  "ORDER BY position"));
    select.addBindValue(testId);
    if (!select.exec()) {
        fail(select);
        return std::nullopt;
    }
    while (select.next()) {
        const QSqlRecord row = select.record();
        MeasurementBlock block;
        for (const FieldColumn &column : fieldColumns) {
            const QVariant text = row.value(QLatin1String(column.name));
            if (!text.isNull())
                block.setText(column.field, text.toString());
        }
        const auto points =
            ArchiveCodec::decodePoints(row.value(QStringLiteral("points")).toByteArray());
        const auto ranges =
            ArchiveCodec::decodeRanges(row.value(QStringLiteral("ranges")).toByteArray());
        // One undecodable block fails the whole load, so that the caller does not take a partial
        // object for a complete one. A block without points is no such case: its column holds the
        // format byte alone and decodes to an empty list.
        if (!points || !ranges) {
            fail(QStringLiteral("archived test %1 holds damaged points or ranges").arg(testId));
            return std::nullopt;
        }
        block.points = *points;
        block.ranges = *ranges;
        // Block and test type are appended together, which keeps both lists the same length and
        // matched by index.
        object.blocks.append(block);
        object.testTypes.append(row.value(QStringLiteral("test_type")).toString());
    }
    return object;
}
