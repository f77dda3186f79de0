/*
 * Keeps saved objects and their measurements in an SQLite file or on a PostgreSQL server through
 * Qt SQL. open() comes first: it connects, inspects what is there and brings an older schema up to
 * date. Writes run in a transaction of their own, or for record() in a batch the caller began, and
 * a hash already present is not stored twice. Tests are grouped into units by a key; moving,
 * merging and removing only change that key and are journalled, so that they can be undone. A
 * failure generally leaves its text and kind in error and failure.
 */
#include "archivestore.h"

#include "archivecodec.h"
#include "archiveschema.h"

#include <QAtomicInt>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace {

// Qt's connection names are shared by the whole process, and a session holds two stores at once,
// the archive and the queue. A number drawn atomically keeps their names apart even when stores
// are made on different threads.
QAtomicInt connectionCounter;

// The width is fixed at 19 characters with the largest unit first, so the order of the texts is
// the order in time. LocalTimes::of() relies on these exact positions.
const char *const timeFormat = "yyyy-MM-ddTHH:mm:ss";

// insertMeasurements() and load() both walk this table, so a field added to it is written and read
// alike; the measurements table must have the column as well.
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

// One mark per column: placeholders(3) gives "?, ?, ?".
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1String(", "));
}

QString timeText(const QDateTime &time)
{
    // Writes the clock time as it stands and drops milliseconds and offset. The readers take the
    // text as local time, so local times have to go in.
    return time.toString(QLatin1String(timeFormat));
}

// The stored form is ISO 8601 without an offset, which Qt's own ISO reader takes as local time
// many times faster than a format string: a search lists hundreds of units with two times each.
QDateTime timeFrom(const QVariant &value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

// The stored form read digit by digit: a history reads two times per test.
int digits(QStringView text, int from, int count)
{
    // The caller makes sure that text reaches from + count. "2024" builds up as 2, 20, 202, 2024;
    // a character that is no digit gives -1, which no run of digits can produce.
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The test took place when its earliest measurement was taken.
QDateTime testTime(const ArchivedObject &object)
{
    QDateTime earliest;
    for (const MeasurementBlock &block : object.blocks) {
        const QDate date =
            QDate::fromString(block.text(MeasurementField::Date), QStringLiteral("d.M.yyyy"));
        // A block without a readable date says nothing about when the test took place.
        if (!date.isValid())
            continue;
        const QTime time =
            QTime::fromString(block.text(MeasurementField::Time), QStringLiteral("hh:mm"));
        // A date without a readable time counts as midnight. With blocks at 5.3.2024 14:20 and
        // 5.3.2024 without a time, the test is dated 5.3.2024 00:00.
        const QDateTime taken(date, time.isValid() ? time : QTime(0, 0));
        if (!earliest.isValid() || taken < earliest)
            earliest = taken;
    }
    // The fallback needs recordedAt to be set, which record() sees to before the rows are built.
    return earliest.isValid() ? earliest : object.recordedAt;
}

// A search part as a LIKE pattern: contained anywhere, its own % and _ taken literally.
QString containsPattern(const QString &text)
{
    // Cut to the limit before escaping, so that the cut cannot split a backslash from the
    // character it protects.
    QString escaped =
        ArchiveCodec::searchForm(text).remove(QChar(0)).left(ArchiveCodec::searchLimit);
    // The backslash goes first; done later, it would double the ones just put before % and _. A
    // search form of 5%_a becomes %5\%\_a% in the end. The queries name the backslash in their
    // ESCAPE clause.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString likeEscaped(QString text)
{
    // Same order as in containsPattern(), for the same reason: backslashes first, then the two
    // wildcards.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return text;
}

// The serial number's normal form as a LIKE pattern over the serial keys.
QString serialPattern(const QString &text)
{
    const QString form =
        ArchiveCodec::serialForm(QString(text).remove(QChar(0)).left(ArchiveCodec::searchLimit));
    // An empty form would give "%%", which matches every row that has a serial key, and as
    // findUnits() joins it with OR the whole search would lose its effect. "-" has no wildcard and
    // matches that text alone.
    return form.isEmpty() ? QStringLiteral("-")
                          : QLatin1Char('%') + likeEscaped(form) + QLatin1Char('%');
}

// The positions 0 to 7 are those of testColumns. Column 8 differs between the statements and is
// left to the caller. times is passed in so that its cache of offsets serves all rows.
ArchivedTest testFrom(const QSqlQuery &query, LocalTimes &times)
{
    ArchivedTest test;
    test.id = query.value(0).toLongLong();
    test.unitKey = query.value(1).toString();
    test.testedAt = times.of(query.value(2).toString());
    test.recordedAt = times.of(query.value(3).toString());
    test.objectName = query.value(4).toString();
    test.filePath = query.value(5).toString();
    test.measurementCount = query.value(6).toInt();
    test.sha256 = QByteArray::fromHex(query.value(7).toByteArray());
    return test;
}

// Ends without a FROM clause: markedColumn or typesColumn has to follow, which adds column 8 and
// names the table. A change of order here needs the same change in testFrom().
const char *const testColumns =
    "SELECT o.id, o.unit_key, o.tested_at, o.recorded_at, o.object_name, o.file_path, "
    "(SELECT COUNT(*) FROM measurements m WHERE m.object_id = o.id), o.sha256";
// Whether the user marked the test as its unit's baseline.
const char *const markedColumn = ", EXISTS (SELECT 1 FROM baselines b WHERE b.unit_key = "
                                 "o.unit_key AND b.object_id = o.id) FROM objects o ";
// The test types the test's measurements were taken as, which the baseline offer names.
const char *const typesColumn = ", (SELECT COUNT(DISTINCT m.test_type) FROM measurements m "
                                "WHERE m.object_id = o.id AND m.test_type <> '') FROM objects o ";

// Tests taken out of the archive keep their rows under a key of this prefix, so that taking
// one out can be undone; no search lists them.
const char *const removedPrefix = "r:";

// Text a server's column can hold: PostgreSQL refuses NUL in text, which no object file holds
// either.
QVariant storable(const QVariant &value)
{
    // Other types pass through untouched, and so does a null string: its text holds no NUL, so the
    // value itself is returned and still binds as NULL.
    if (value.typeId() != QMetaType::QString)
        return value;
    QString text = value.toString();
    if (!text.contains(QChar(0)))
        return value;
    return text.remove(QChar(0));
}

// Cuts the name to the key limit before it enters the journal. The parameter of moveTests() is
// called changedBy because one called who would hide this function there.
QString who(const QString &name)
{
    return name.left(ArchiveCodec::keyLimit);
}

} // namespace

QDateTime LocalTimes::of(const QString &text)
{
    const QStringView view(text);
    // The length check keeps digits() inside the text. Each later part is read only if the one
    // before succeeded, so a -1 is handed on to second and one test below covers all six.
    const int year = view.size() == 19 ? digits(view, 0, 4) : -1;
    const int month = year < 0 ? -1 : digits(view, 5, 2);
    const int day = month < 0 ? -1 : digits(view, 8, 2);
    const int hour = day < 0 ? -1 : digits(view, 11, 2);
    const int minute = hour < 0 ? -1 : digits(view, 14, 2);
    const int second = minute < 0 ? -1 : digits(view, 17, 2);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (second < 0 || !date.isValid() || !time.isValid())
        return timeFrom(text);
    // Days times 24 plus the hour gives each local hour a number of its own, since hour is 0 to 23
    // here. Times within the same hour, such as 14:05 and 14:50 of one day, share one entry.
    const qint64 key = date.toJulianDay() * 24 + hour;
    auto found = offsets.constFind(key);
    if (found == offsets.constEnd()) {
        // Keeps the cache bounded; entries dropped are simply worked out again. found is taken
        // anew from insert(), as clearing makes older iterators invalid.
        if (offsets.size() > 100000)
            offsets.clear();
        // Finding the offset through the time zone rules is the costly step, done once per hour of
        // a day and then taken from the cache.
        found = offsets.insert(key, QDateTime(date, QTime(hour, 0), Qt::LocalTime).offsetFromUtc());
    }
    // The result carries a fixed offset instead of the local time zone, so Qt need not consult the
    // zone rules again when it is compared or converted.
    return QDateTime(date, time, Qt::OffsetFromUTC, *found);
}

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
    // The false stops Qt from opening a closed connection just because it is looked up; isOpen()
    // would otherwise bring about what it asks for.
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

bool ArchiveStore::fail(const QSqlQuery &query)
{
    // The text has to be fetched before the query is used again. The result is false throughout,
    // so that callers can write return fail(...).
    error = query.lastError().text();
    failure = classify(error);
    return false;
}

bool ArchiveStore::fail(const QString &text, Failure kind)
{
    error = text;
    failure = kind;
    return false;
}

bool ArchiveStore::refuseDamaged()
{
    return fail(QStringLiteral("the archive file is damaged (it fails its integrity check) and "
                               "is not written to"),
                Failure::Damaged);
}

ArchiveStore::Failure ArchiveStore::classify(const QString &driverText)
{
    const QString text = driverText.toLower();
    // The text was put in lower case above, so the words looked for must be lower case too. The
    // first match wins, which makes the order of the tests matter.
    const auto has = [&text](const char *words) { return text.contains(QLatin1String(words)); };
    // Ahead of the connection errors, because libpq reports a wrong password as "connection to
    // server ... failed: ... password authentication failed", which would also match Unreachable.
    // The same goes for a timeout while connecting.
    if (has("password") || has("authentication") || has("fe_sendauth"))
        return Failure::Authentication;
    if (has("timeout") || has("timed out"))
        return Failure::Timeout;
    if (has("disk is full") || has("no space left") || has("disk full"))
        return Failure::DiskFull;
    if (has("database is locked") || has("database is busy") || has("database table is locked"))
        return Failure::Busy;
    if (has("malformed") || has("not a database") || has("corrupt"))
        return Failure::Damaged;
    if (has("refused") || has("no such file") || has("could not connect") ||
        has("could not translate host") || has("closed the connection") ||
        has("no connection to the server") || has("connection reset") || has("broken pipe") ||
        has("network is unreachable") || has("no route to host") || has("server closed") ||
        has("connection to server") || has("unable to connect"))
        return Failure::Unreachable;
    return Failure::Other;
}

int ArchiveStore::socketDescriptor() const
{
    if (!isOpen() || !isPostgres())
        return -1;
#ifdef Q_OS_UNIX
    // libpq is in the process already, loaded by Qt's PostgreSQL driver.
    using SocketOf = int (*)(const void *);
    // Looked up by name, so the program need not link to libpq itself; the static does this once
    // per process. If the symbol is not found, the result below is -1.
    static const auto socketOf = reinterpret_cast<SocketOf>(dlsym(RTLD_DEFAULT, "PQsocket"));
    const QVariant handle = database().driver()->handle();
    // The variant holds a pointer to libpq's connection, and constData() points to that pointer,
    // hence the one dereference.
    void *connection = handle.isValid() ? *static_cast<void *const *>(handle.constData()) : nullptr;
    return socketOf && connection ? socketOf(connection) : -1;
#else
    return -1;
#endif
}

bool ArchiveStore::open(const ArchiveLocation &location)
{
    // Makes the name free again, so one store can be opened several times. The damaged flag of the
    // former file must not outlive it either.
    close();
    error.clear();
    failure = Failure::None;
    damaged = false;
    const bool server = location.kind == ArchiveLocation::Kind::Server;
    const QString driver = server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return fail(QStringLiteral("the Qt SQL driver %1 is not installed").arg(driver));
    {
        // The inner block ends the life of this handle before a later close() removes the
        // connection: Qt requires that no handle or query still uses a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
        if (server) {
            db.setHostName(location.host);
            db.setPort(location.port);
            db.setDatabaseName(location.databaseName);
            db.setUserName(location.userName);
            // Empty: libpq looks in its own password file.
            db.setPassword(location.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(connectTimeoutSeconds));
        } else {
            db.setDatabaseName(location.filePath);
            // A second writer waits for the first one's transaction instead of failing, for a
            // while.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        }
        if (!db.open()) {
            error = db.lastError().text();
            failure = classify(error);
            // This close() comes while db is still in scope, so the handle is emptied first. The
            // error text was copied before that.
            db = QSqlDatabase();
            close();
            return false;
        }
        if (server) {
            // The limit belongs to the connection, so it is set anew on every open. The server
            // itself then ends a longer statement, well before the session's stall limit cuts the
            // socket.
            QSqlQuery limit(db);
            limit.exec(QStringLiteral("SET statement_timeout = %1").arg(statementTimeoutMs));
        }
    }
    int version = 0;
    // Comes before the journal mode and the migration, since both of them write to the database.
    if (!inspect(&version)) {
        close();
        return false;
    }
    if (!server && !damaged) {
        // The journal mode cannot be changed inside a transaction, so this precedes beginWrite().
        QSqlQuery pragma(database());
        // Readers go on reading while a writer writes. Only an archive of ours is switched.
        pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    // A damaged archive gets here only at the current version, as inspect() refuses an older one;
    // it is open for reading, and the writing methods refuse it.
    if (version == ArchiveSchema::currentVersion || damaged)
        return true;
    // All steps share one transaction, so a failing one leaves the archive at its old version.
    // migrate() and commit() roll back by themselves, and close() keeps the error for the caller.
    if (!beginWrite() || !migrate() || !commit()) {
        close();
        return false;
    }
    return true;
}

// What the database holds, read before anything in it is changed: a database of another program
// is refused as it is, an SQLite file failing its integrity check opens for reading only.
bool ArchiveStore::inspect(int *version)
{
    QSqlDatabase db = database();
    const bool server = isPostgres();
    if (!server) {
        QSqlQuery check(db);
        // Returns a single row "ok" for a sound file, else one row per problem, here 20 at most.
        if (!check.exec(QStringLiteral("PRAGMA integrity_check(20)"))) {
            // Sets failure, which the next line tests. A busy database keeps its own kind and can
            // be tried again later; damage and unclassified errors are reported as Damaged, with
            // the driver's text inside the message.
            fail(check);
            if (failure == Failure::Damaged || failure == Failure::Other)
                return fail(QStringLiteral("the archive file is not a database or is damaged: %1")
                                .arg(error),
                            Failure::Damaged);
            return false;
        }
        QStringList problems;
        while (check.next()) {
            const QString line = check.value(0).toString();
            if (line != QLatin1String("ok"))
                problems << line;
        }
        if (!problems.isEmpty()) {
            damaged = true;
            qWarning().noquote() << "Archive: integrity check failed:" << problems.mid(0, 5);
        }
        QSqlQuery foreignKeys(db);
        // SQLite keeps this setting per connection and not in the file, so it is needed on every
        // open.
        foreignKeys.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    const QStringList tables = db.tables();
    // A database without any tables passes: it is a new archive, version 0, which open() fills by
    // migrating.
    if (!tables.contains(QStringLiteral("archive_schema")) && !tables.isEmpty()) {
        const QStringList foreign = ArchiveSchema::foreignTables(tables);
        return fail(QStringLiteral("the database is not an archive of this program (it holds "
                                   "the tables %1); it was left unchanged")
                        .arg(foreign.mid(0, 5).join(QLatin1String(", "))),
                    Failure::Foreign);
    }
    QString versionError;
    *version = ArchiveSchema::version(db, &versionError);
    if (*version < 0)
        return fail(versionError, damaged ? Failure::Damaged : Failure::Other);
    // The steps only lead upwards, so a newer archive can be neither used nor brought back.
    if (*version > ArchiveSchema::currentVersion)
        return fail(QStringLiteral("archive schema version %1 is newer than this program's %2")
                        .arg(*version)
                        .arg(ArchiveSchema::currentVersion));
    // Using an older schema would need the migration, which writes, and a damaged file is not
    // written to.
    if (damaged && *version < ArchiveSchema::currentVersion)
        return refuseDamaged();
    return true;
}

bool ArchiveStore::migrate()
{
    QSqlDatabase db = database();
    QString migrationError;
    if (ArchiveSchema::migrate(db, ArchiveSchema::currentVersion, &migrationError))
        return true;
    // Ends the transaction open() began, so that the connection is not left inside a half-done
    // migration.
    rollback();
    return fail(migrationError);
}

void ArchiveStore::close()
{
    // The cached statements hold on to the connection and have to go before it is removed.
    testsQuery.reset();
    markedQuery.reset();
    earliestQuery.reset();
    containsQuery.reset();
    objectInsert.reset();
    measurementInsert.reset();
    // A batch not committed is lost with its connection, so the flag must not survive into the
    // next one. error and failure stay, because open() closes before it reports.
    batchOpen = false;
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // The block drops this handle before removeDatabase(), which needs the connection to be
        // out of use.
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

int ArchiveStore::schemaVersion()
{
    QSqlDatabase db = database();
    return ArchiveSchema::version(db, &error);
}

bool ArchiveStore::beginWrite()
{
    QSqlQuery query(database());
    // fail() returns false, so the expression is false exactly when the statement failed. No
    // transaction is open then and none has to be rolled back.
    return query.exec(ArchiveSchema::beginWriteStatement(database())) || fail(query);
}

bool ArchiveStore::commit()
{
    QSqlQuery query(database());
    if (query.exec(QStringLiteral("COMMIT")))
        return true;
    // A failed COMMIT can leave SQLite's transaction open, and the next BEGIN would then fail. The
    // error is read before the rollback.
    fail(query);
    rollback();
    return false;
}

void ArchiveStore::rollback()
{
    QSqlQuery query(database());
    // The result is ignored so that the error the caller noted, the real cause, is not replaced by
    // one from here.
    query.exec(QStringLiteral("ROLLBACK"));
}

bool ArchiveStore::contains(const QByteArray &sha256)
{
    QSqlQuery &query =
        prepared(containsQuery, QStringLiteral("SELECT 1 FROM objects WHERE sha256 = ?"));
    query.bindValue(0, QString::fromLatin1(sha256.toHex()));
    if (!query.exec()) {
        // A failed lookup also answers false. That cannot lead to a duplicate, as the insert
        // checks the hash again. The statement is dropped and prepared afresh next time.
        containsQuery.reset();
        return false;
    }
    const bool found = query.next();
    // An unfinished SELECT would keep SQLite's read lock after the answer is known.
    query.finish();
    return found;
}

bool ArchiveStore::beginBatch()
{
    if (!isOpen())
        return fail(QStringLiteral("the archive is not open"));
    if (damaged)
        return refuseDamaged();
    // Beginning twice is harmless: the batch goes on, and one commitBatch() ends it.
    if (batchOpen)
        return true;
    batchOpen = beginWrite();
    return batchOpen;
}

bool ArchiveStore::commitBatch()
{
    if (!batchOpen)
        return true;
    // Cleared before the attempt, because a failing commit() rolls back and the batch is over
    // either way.
    batchOpen = false;
    return commit();
}

void ArchiveStore::rollbackBatch()
{
    if (!batchOpen)
        return;
    batchOpen = false;
    rollback();
}

ArchiveStore::Outcome ArchiveStore::record(ArchivedObject &object)
{
    if (!isOpen()) {
        fail(QStringLiteral("the archive is not open"));
        return Outcome::Failed;
    }
    if (damaged) {
        refuseDamaged();
        return Outcome::Failed;
    }
    // Set in the caller's object and before the insert, since it is stored itself and testTime()
    // may fall back on it.
    if (!object.recordedAt.isValid())
        object.recordedAt = QDateTime::currentDateTime();
    qint64 id = 0;
    if (batchOpen) {
        const Outcome outcome = insertVersion(object, &id);
        // One failure ends the whole batch, and the versions recorded earlier in it are undone
        // too. A later record() then runs in a transaction of its own unless beginBatch() is
        // called again. AlreadyRecorded leaves the batch going.
        if (outcome == Outcome::Failed)
            rollbackBatch();
        else if (outcome == Outcome::Recorded)
            object.id = id;
        return outcome;
    }
    if (!beginWrite())
        return Outcome::Failed;
    const Outcome outcome = insertVersion(object, &id);
    // AlreadyRecorded wrote nothing, so rolling back is enough to end the transaction in that case
    // too.
    if (outcome != Outcome::Recorded) {
        rollback();
        return outcome;
    }
    if (!commit())
        return Outcome::Failed;
    // Set only after the commit, so that a version that failed does not carry the id of a row that
    // was rolled back.
    object.id = id;
    return Outcome::Recorded;
}

// The version's rows, inside the transaction the caller began.
ArchiveStore::Outcome ArchiveStore::insertVersion(ArchivedObject &object, qint64 *id)
{
    const QString hash = QString::fromLatin1(object.sha256.toHex());
    const QString serialKey = ArchiveCodec::serialKey(object.record);
    QVariantList unit = ArchiveSchema::unitValues(object.record, hash);
    // A unit chosen by the caller, for example from a stored answer, replaces the key derived from
    // the record. The three search forms after it stay.
    if (!object.unitKey.isEmpty())
        unit[0] = object.unitKey;
    // The values stand in the order of the columns listed in statement below: 5 here, 4 from the
    // unit and 39 record fields make 48. Binding goes by position, so a change in one list needs
    // the same change in the other. A missing serial key is stored as NULL, which equals nothing
    // in SQL, so versions without a number are not matched by it.
    const QVariantList values =
        QVariantList{hash, object.filePath, timeText(object.recordedAt), timeText(testTime(object)),
                     serialKey.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                         : QVariant(serialKey)} +
        unit + ArchiveSchema::recordValues(object.record);

    // A function and not a string, so that the long text is built only while no statement is
    // cached.
    const auto statement = [] {
        const QStringList columns =
            QStringList{QStringLiteral("sha256"),        QStringLiteral("file_path"),
                        QStringLiteral("recorded_at"),   QStringLiteral("tested_at"),
                        QStringLiteral("serial_key"),    QStringLiteral("unit_key"),
                        QStringLiteral("search_serial"), QStringLiteral("search_name"),
                        QStringLiteral("search_site")} +
            ArchiveSchema::recordColumns();
        // A version another writer recorded a moment ago is no conflict, only nothing to do.
        return QStringLiteral("INSERT INTO objects (%1) VALUES (%2) "
                              "ON CONFLICT (sha256) DO NOTHING RETURNING id")
            .arg(columns.join(QLatin1String(", ")), placeholders(columns.size()));
    };
    QSqlQuery &insert = objectInsert ? *objectInsert : prepared(objectInsert, statement());
    for (int i = 0; i < values.size(); ++i)
        insert.bindValue(i, storable(values[i]));
    if (!insert.exec()) {
        fail(insert);
        // Dropped so that the next version prepares it afresh. The transaction stays open here;
        // record() rolls it back.
        objectInsert.reset();
        return Outcome::Failed;
    }
    // RETURNING gives a row only for an insert that took place, so no row means the hash was there
    // already.
    if (!insert.next()) {
        insert.finish();
        return Outcome::AlreadyRecorded;
    }
    *id = insert.value(0).toLongLong();
    // Ends the statement, which would otherwise still be in progress when the transaction commits.
    insert.finish();
    // When the measurements fail, the object's row is written already; the Failed makes record()
    // roll it back as well.
    return insertMeasurements(*id, object) ? Outcome::Recorded : Outcome::Failed;
}

bool ArchiveStore::insertMeasurements(qint64 objectId, const ArchivedObject &object)
{
    if (!measurementInsert) {
        QStringList columns{QStringLiteral("object_id"), QStringLiteral("position"),
                            QStringLiteral("test_type"), QStringLiteral("ranges"),
                            QStringLiteral("points")};
        for (const FieldColumn &column : fieldColumns)
            columns << QLatin1String(column.name);
        prepared(measurementInsert,
                 QStringLiteral("INSERT INTO measurements (%1) VALUES (%2)")
                     .arg(columns.join(QLatin1String(", ")), placeholders(columns.size())));
    }
    // prepared() fills the slot even if preparing failed, so this is not null; the failure then
    // shows at exec().
    QSqlQuery &insert = *measurementInsert;
    for (int position = 0; position < object.blocks.size(); ++position) {
        const MeasurementBlock &block = object.blocks[position];
        // Counts through 5 fixed columns and the 14 of fieldColumns, 19 marks in the order the
        // columns were listed above.
        int i = 0;
        insert.bindValue(i++, objectId);
        // load() sorts by the position, which brings the blocks back in their order.
        insert.bindValue(i++, position);
        // value() gives an empty text where testTypes is shorter than the blocks, and typesColumn
        // does not count that as a type.
        insert.bindValue(i++, object.testTypes.value(position));
        insert.bindValue(i++, ArchiveCodec::encodeRanges(block.ranges));
        insert.bindValue(i++, ArchiveCodec::encodePoints(block.points));
        // A field the block does not have is stored as NULL, and load() leaves it unset again, so
        // absent and present fields stay apart.
        for (const FieldColumn &column : fieldColumns)
            insert.bindValue(i++, block.has(column.field)
                                      ? storable(block.text(column.field))
                                      : QVariant(QMetaType(QMetaType::QString)));
        if (!insert.exec()) {
            fail(insert);
            measurementInsert.reset();
            return false;
        }
    }
    insert.finish();
    return true;
}

QList<ArchivedUnit> ArchiveStore::findUnits(const ArchiveQuery &query)
{
    // Leaves out the removed tests and also keeps the list from being empty, so the WHERE below
    // always has a condition. Conditions and values grow together, as the marks are filled by
    // position.
    QStringList conditions{QStringLiteral("unit_key NOT LIKE 'r:%'")};
    QVariantList values;
    if (!query.anyText.trimmed().isEmpty()) {
        conditions << QStringLiteral("(search_serial LIKE ? ESCAPE '\\' OR serial_key LIKE ? "
                                     "ESCAPE '\\' OR search_name LIKE ? ESCAPE '\\' OR "
                                     "search_site LIKE ? ESCAPE '\\')");
        const QString pattern = containsPattern(query.anyText);
        // Four values for the four marks above, in their order: the second is matched against the
        // serial key and takes that key's own pattern.
        values << pattern << serialPattern(query.anyText) << pattern << pattern;
    }
    if (!query.serialNumber.trimmed().isEmpty()) {
        // A serial number is found however its blanks and dashes were typed.
        conditions << QStringLiteral(
            "(search_serial LIKE ? ESCAPE '\\' OR serial_key LIKE ? ESCAPE '\\')");
        values << containsPattern(query.serialNumber) << serialPattern(query.serialNumber);
    }
    const std::pair<const QString *, const char *> parts[] = {{&query.objectName, "search_name"},
                                                              {&query.site, "search_site"}};
    for (const auto &[text, column] : parts) {
        if (text->trimmed().isEmpty())
            continue;
        // The column name comes from the fixed table above and may go into the statement; what the
        // user typed is only ever bound.
        conditions << QLatin1String(column) + QLatin1String(" LIKE ? ESCAPE '\\'");
        values << containsPattern(*text);
    }
    if (query.from.isValid()) {
        conditions << QStringLiteral("tested_at >= ?");
        values << timeText(query.from.startOfDay());
    }
    if (query.to.isValid()) {
        conditions << QStringLiteral("tested_at < ?");
        // The end day is included by asking for less than the start of the next one: with 5.3.2024
        // as the last day, a test at 23:59 is still found and one on the 6th is not.
        values << timeText(query.to.addDays(1).startOfDay());
    }
    const QString where = QStringLiteral("WHERE ") + conditions.join(QLatin1String(" AND "));

    QSqlQuery select(database());
    select.setForwardOnly(true);
    // The conditions select tests before they are grouped, so count, first and last time cover the
    // matching tests and not always the whole unit. Each MAX is taken by itself, so the names
    // shown may come from different tests. The key as second order keeps units with equal times in
    // a steady order.
    select.prepare(QStringLiteral("SELECT unit_key, MAX(transformer_serial_number), "
                                  "MAX(manufacturing_plant_name), MAX(object_name), "
                                  "MAX(object_place_name), COUNT(*), MIN(tested_at), "
                                  "MAX(tested_at) FROM objects %1 GROUP BY unit_key "
                                  "ORDER BY MAX(tested_at) DESC, unit_key LIMIT ?")
                       .arg(where));
    for (const QVariant &value : values)
        select.addBindValue(value);
    // Last, because the LIMIT mark follows those of the conditions.
    select.addBindValue(query.limit);
    QList<ArchivedUnit> units;
    if (!select.exec()) {
        // The list is empty after a failure as well as when nothing matches; error and failure
        // tell the reason.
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

// Once the slot is filled the statement text is ignored, so a slot must be used with one text
// only. If preparing fails the slot is filled all the same; the caller's exec() then fails and the
// caller empties the slot, so that the next call tries again.
QSqlQuery &ArchiveStore::prepared(std::unique_ptr<QSqlQuery> &slot, const QString &statement)
{
    if (!slot) {
        slot = std::make_unique<QSqlQuery>(database());
        slot->setForwardOnly(true);
        if (!slot->prepare(statement))
            fail(*slot);
    }
    return *slot;
}

// One statement: the tests with their mark; the baseline is the marked one, else the earliest.
QList<ArchivedTest> ArchiveStore::unitTests(const QString &unitKey)
{
    QList<ArchivedTest> tests;
    QSqlQuery &select =
        prepared(testsQuery, QLatin1String(testColumns) + QLatin1String(markedColumn) +
                                 QLatin1String("WHERE o.unit_key = ? ORDER BY o.tested_at, o.id"));
    select.bindValue(0, unitKey);
    if (!select.exec()) {
        fail(select);
        testsQuery.reset();
        return tests;
    }
    qsizetype marked = -1;
    while (select.next()) {
        tests.append(testFrom(select, times));
        // Column 8 is the mark from markedColumn. The first marked test is kept, by its index.
        if (marked < 0 && select.value(8).toBool())
            marked = tests.size() - 1;
    }
    select.finish();
    // Sorted by time and then by id, the first entry is the earliest. Of three tests with the last
    // one marked, marked is 2 and that test is the baseline; without a mark it is entry 0.
    if (!tests.isEmpty())
        tests[marked < 0 ? 0 : marked].baseline = true;
    return tests;
}

std::optional<ArchivedTest> ArchiveStore::baselineOf(const QString &unitKey)
{
    // The same rule as in unitTests(), without reading the unit's whole history: the marked test
    // if there is one, else the earliest.
    const std::pair<std::unique_ptr<QSqlQuery> *, const char *> steps[] = {
        // A marked test moved to another unit since is no longer this unit's baseline.
        {&markedQuery, "WHERE o.unit_key = ? AND o.id IN (SELECT b.object_id FROM baselines b "
                       "WHERE b.unit_key = o.unit_key)"},
        {&earliestQuery, "WHERE o.unit_key = ? ORDER BY o.tested_at, o.id LIMIT 1"}};
    for (const auto &[slot, condition] : steps) {
        QSqlQuery &select =
            prepared(*slot, QLatin1String(testColumns) + QLatin1String(typesColumn) +
                                QLatin1String(condition));
        select.bindValue(0, unitKey);
        // Gives up instead of going on to the second step: the earliest test must not pass for the
        // baseline when the mark could not be read.
        if (!select.exec()) {
            fail(select);
            slot->reset();
            return std::nullopt;
        }
        if (select.next()) {
            ArchivedTest test = testFrom(select, times);
            // Here column 8 is the number of test types, from typesColumn.
            test.testTypeCount = select.value(8).toInt();
            select.finish();
            test.baseline = true;
            return test;
        }
        select.finish();
    }
    return std::nullopt;
}

QList<qint64> ArchiveStore::testIds()
{
    QList<qint64> ids;
    QSqlQuery select(database());
    select.setForwardOnly(true);
    // The session's queue is delivered in this order of ids. Removed tests are listed too, as they
    // keep their rows.
    if (!select.exec(QStringLiteral("SELECT id FROM objects ORDER BY id"))) {
        fail(select);
        return ids;
    }
    while (select.next())
        ids << select.value(0).toLongLong();
    return ids;
}

QStringList ArchiveStore::filePaths()
{
    QStringList paths;
    QSqlQuery select(database());
    select.setForwardOnly(true);
    // Tests taken out by removeTest() still have their rows, so their paths are among these.
    if (!select.exec(QStringLiteral("SELECT DISTINCT file_path FROM objects"))) {
        fail(select);
        return paths;
    }
    while (select.next())
        paths << select.value(0).toString();
    return paths;
}

bool ArchiveStore::erase(qint64 testId)
{
    // Deletes the rows for good, unlike removeTest(), and leaves nothing to undo.
    if (damaged)
        return refuseDamaged();
    if (!beginWrite())
        return false;
    QSqlQuery query(database());
    // The rows that carry the test's id go first and the object's row last, so that none refers to
    // a test already gone. An id that is not there deletes nothing and still counts as success.
    for (const char *statement :
         {"DELETE FROM measurements WHERE object_id = ?",
          "DELETE FROM baselines WHERE object_id = ?", "DELETE FROM unit_moves WHERE object_id = ?",
          "DELETE FROM objects WHERE id = ?"}) {
        query.prepare(QLatin1String(statement));
        query.addBindValue(testId);
        if (!query.exec()) {
            fail(query);
            rollback();
            return false;
        }
    }
    return commit();
}

QStringList ArchiveStore::sameSerialUnits(const QString &unitKey, const QString &serialKey)
{
    QStringList units;
    // Without a serial number there is nothing to compare, and no unit is reported.
    if (serialKey.isEmpty())
        return units;
    QSqlQuery select(database());
    select.setForwardOnly(true);
    // An answer of either kind, same or not, takes a unit off the list, so the user is not asked
    // about it again. It counts in the one direction it was stored in, from the new key to the
    // known one.
    select.prepare(QStringLiteral(
        "SELECT DISTINCT o.unit_key FROM objects o WHERE o.serial_key = ? AND o.unit_key <> ? "
        "AND o.unit_key NOT LIKE 'r:%' AND NOT EXISTS (SELECT 1 FROM unit_answers a WHERE "
        "a.new_key = ? AND a.known_key = o.unit_key) ORDER BY o.unit_key"));
    select.addBindValue(serialKey);
    select.addBindValue(unitKey);
    select.addBindValue(unitKey);
    if (!select.exec()) {
        fail(select);
        return units;
    }
    while (select.next())
        units << select.value(0).toString();
    return units;
}

bool ArchiveStore::rememberAnswer(const QString &newKey, const QString &knownKey, bool same)
{
    if (damaged)
        return refuseDamaged();
    if (!beginWrite())
        return false;
    QSqlQuery query(database());
    // Deleting and then inserting replaces an earlier answer for the pair. Both happen in one
    // transaction, so a failure keeps the old answer. Tests already recorded are not moved by
    // this; sameUnitAs() uses the answer for later ones.
    query.prepare(QStringLiteral("DELETE FROM unit_answers WHERE new_key = ? AND known_key = ?"));
    query.addBindValue(newKey);
    query.addBindValue(knownKey);
    bool done = query.exec();
    if (done) {
        query.prepare(
            QStringLiteral("INSERT INTO unit_answers (new_key, known_key, same) VALUES (?, ?, ?)"));
        query.addBindValue(newKey);
        query.addBindValue(knownKey);
        query.addBindValue(same ? 1 : 0);
        done = query.exec();
    }
    if (!done) {
        fail(query);
        rollback();
        return false;
    }
    return commit();
}

QString ArchiveStore::unitOf(const ObjectRecord &record, const QByteArray &sha256)
{
    // A version already recorded belongs to the unit it is in now, even if it was moved there by
    // hand, so the stored key goes before the one derived from the record.
    if (!sha256.isEmpty()) {
        QSqlQuery select(database());
        select.setForwardOnly(true);
        select.prepare(QStringLiteral("SELECT unit_key FROM objects WHERE sha256 = ?"));
        select.addBindValue(QString::fromLatin1(sha256.toHex()));
        if (select.exec() && select.next())
            return select.value(0).toString();
    }
    const QString key = ArchiveCodec::unitKey(record);
    const QString answered = key.isEmpty() ? QString() : sameUnitAs(key);
    return answered.isEmpty() ? key : answered;
}

QString ArchiveStore::sameUnitAs(const QString &unitKey)
{
    QSqlQuery select(database());
    select.setForwardOnly(true);
    // One step only: the known key found is not looked up in turn. If several units were answered
    // as the same, the first in key order is taken, so that repeated calls agree.
    select.prepare(QStringLiteral("SELECT known_key FROM unit_answers WHERE new_key = ? AND "
                                  "same = 1 ORDER BY known_key LIMIT 1"));
    select.addBindValue(unitKey);
    // A failed query looks like no answer, and the callers then keep the key they had.
    if (!select.exec() || !select.next())
        return {};
    return select.value(0).toString();
}

bool ArchiveStore::moveTest(qint64 testId, const QString &unitKey, const QString &who)
{
    return moveTests(QStringLiteral("move"), {testId}, unitKey, who);
}

bool ArchiveStore::removeTest(qint64 testId, const QString &who)
{
    // Test 42 goes to the key "r:42", a unit of its own that findUnits() leaves out. The journal
    // holds its former key, so undoLastChange() brings it back.
    return moveTests(QStringLiteral("remove"), {testId},
                     QLatin1String(removedPrefix) + QString::number(testId), who);
}

bool ArchiveStore::mergeUnits(const QString &fromKey, const QString &intoKey, const QString &who)
{
    QList<qint64> tests;
    for (const ArchivedTest &test : unitTests(fromKey))
        tests << test.id;
    if (tests.isEmpty())
        return fail(QStringLiteral("the archive holds no tests of the unit"));
    // All tests go under one change, so a single undo brings the whole unit back.
    return moveTests(QStringLiteral("merge"), tests, intoKey, who);
}

bool ArchiveStore::moveTests(const QString &kind, const QList<qint64> &tests,
                             const QString &unitKey, const QString &changedBy)
{
    if (damaged)
        return refuseDamaged();
    if (unitKey.isEmpty())
        return fail(QStringLiteral("no unit to move the tests to"));
    if (!beginWrite())
        return false;
    QSqlQuery query(database());
    // The journal entry comes first, as its id is needed for the moves below, and in the same
    // transaction, so that neither stays without the other.
    query.prepare(QStringLiteral("INSERT INTO archive_changes (kind, changed_by, changed_at) "
                                 "VALUES (?, ?, ?) RETURNING id"));
    query.addBindValue(kind);
    query.addBindValue(who(changedBy));
    query.addBindValue(timeText(QDateTime::currentDateTime()));
    if (!query.exec() || !query.next()) {
        fail(query);
        rollback();
        return false;
    }
    const qint64 change = query.value(0).toLongLong();
    // The same query object is prepared again for each test, so its returned row is let go first.
    query.finish();
    for (const qint64 test : tests) {
        // Copies the old key straight from the object's row and therefore has to run before the
        // UPDATE; after it, old and new key would be the same and nothing could be undone.
        query.prepare(QStringLiteral("INSERT INTO unit_moves (change_id, object_id, "
                                     "old_unit_key, new_unit_key) SELECT ?, id, unit_key, ? "
                                     "FROM objects WHERE id = ?"));
        query.addBindValue(change);
        query.addBindValue(unitKey);
        query.addBindValue(test);
        bool done = query.exec();
        // No row was copied, so there is no such test. The tests moved before it in this loop are
        // rolled back too.
        if (done && query.numRowsAffected() != 1) {
            rollback();
            return fail(QStringLiteral("no archived test %1").arg(test));
        }
        if (done) {
            query.prepare(QStringLiteral("UPDATE objects SET unit_key = ? WHERE id = ?"));
            query.addBindValue(unitKey);
            query.addBindValue(test);
            done = query.exec();
        }
        if (!done) {
            fail(query);
            rollback();
            return false;
        }
    }
    return commit();
}

std::optional<ArchiveStore::Change> ArchiveStore::lastChange()
{
    QSqlQuery select(database());
    select.setForwardOnly(true);
    // Changes already undone are skipped, so undoing again and again goes back through the journal
    // one change at a time. nullopt stands for an empty journal as well as for a failed query.
    if (!select.exec(QStringLiteral(
            "SELECT c.id, c.kind, c.changed_by, c.changed_at, (SELECT COUNT(*) FROM unit_moves m "
            "WHERE m.change_id = c.id) FROM archive_changes c WHERE c.undone = 0 "
            "ORDER BY c.id DESC LIMIT 1"))) {
        fail(select);
        return std::nullopt;
    }
    if (!select.next())
        return std::nullopt;
    Change change;
    change.id = select.value(0).toLongLong();
    change.kind = select.value(1).toString();
    change.who = select.value(2).toString();
    change.at = timeFrom(select.value(3));
    change.tests = select.value(4).toInt();
    return change;
}

bool ArchiveStore::undoLastChange()
{
    if (damaged)
        return refuseDamaged();
    const std::optional<Change> change = lastChange();
    if (!change)
        return fail(QStringLiteral("there is no change to undo"));
    if (!beginWrite())
        return false;
    QSqlQuery query(database());
    // Only where the test still is where the change put it: a later change stays.
    query.prepare(QStringLiteral(
        "UPDATE objects SET unit_key = (SELECT m.old_unit_key FROM unit_moves m WHERE "
        "m.change_id = ? AND m.object_id = objects.id) WHERE id IN (SELECT m.object_id FROM "
        "unit_moves m WHERE m.change_id = ? AND m.new_unit_key = objects.unit_key)"));
    // Both marks take the same change. If it moved test 7 from A to B and the test is still in B,
    // it goes back to A; if the test is in C by now, the condition leaves it there. The change is
    // marked undone in either case, so the next undo takes the one before it.
    query.addBindValue(change->id);
    query.addBindValue(change->id);
    bool done = query.exec();
    if (done) {
        query.prepare(QStringLiteral("UPDATE archive_changes SET undone = 1 WHERE id = ?"));
        query.addBindValue(change->id);
        done = query.exec();
    }
    if (!done) {
        fail(query);
        rollback();
        return false;
    }
    return commit();
}

bool ArchiveStore::markBaseline(qint64 testId)
{
    if (damaged)
        return refuseDamaged();
    if (!beginWrite())
        return false;
    QSqlQuery query(database());
    // The mark is stored for the unit the test is in at this moment, read inside the transaction
    // so that no other writer moves the test in between on SQLite.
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
    const QString unitKey = query.value(0).toString();
    query.finish();
    // Removes the former mark, so a unit has one at most. In one transaction with the insert, a
    // failure leaves the old baseline as it was.
    query.prepare(QStringLiteral("DELETE FROM baselines WHERE unit_key = ?"));
    query.addBindValue(unitKey);
    bool done = query.exec();
    if (done) {
        query.prepare(QStringLiteral("INSERT INTO baselines (unit_key, object_id) VALUES (?, ?)"));
        query.addBindValue(unitKey);
        query.addBindValue(testId);
        done = query.exec();
    }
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
    // Columns are read by name below, so their order in the table does not matter.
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
    // unitKey is not filled in: the session's queue counts on that and has the unit looked up on
    // delivery.
    object.id = testId;
    ArchiveSchema::readRecord(select.record(), object.record);
    object.filePath = select.value(QStringLiteral("file_path")).toString();
    object.sha256 = QByteArray::fromHex(select.value(QStringLiteral("sha256")).toByteArray());
    object.recordedAt = timeFrom(select.value(QStringLiteral("recorded_at")));
    // Frees the query, which is then used again for the measurements.
    select.finish();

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
            // NULL stands for a field the block never had; setting it to an empty text would make
            // it present.
            if (!text.isNull())
                block.setText(column.field, text.toString());
        }
        const auto points =
            ArchiveCodec::decodePoints(row.value(QStringLiteral("points")).toByteArray());
        const auto ranges =
            ArchiveCodec::decodeRanges(row.value(QStringLiteral("ranges")).toByteArray());
        // One unreadable block fails the whole load, so that a caller never takes part of a test
        // for all of it. The session drops a queued version that ends here.
        if (!points || !ranges) {
            fail(QStringLiteral("archived test %1 holds damaged points or ranges").arg(testId));
            return std::nullopt;
        }
        block.points = *points;
        block.ranges = *ranges;
        // Blocks and types are appended in pairs, so the same index fits both lists, as
        // insertMeasurements() expects.
        object.blocks.append(block);
        object.testTypes.append(row.value(QStringLiteral("test_type")).toString());
    }
    return object;
}
