/*
 * Drives the archive from outside: object files are built in memory, written to a temporary
 * directory, recorded through ArchiveIndexer or the store itself, then read back, searched,
 * marked, moved or damaged. A test whose _data slot calls backends() runs once for SQLite and once
 * for PostgreSQL; it starts with freshArchive(), which reads the current row, and must return if
 * that call failed. The remaining tests pick a location of their own or need no database. The
 * directory, the server and the archive counter are shared by the tests, so separation between
 * rows comes from a new archive name each time. RawConnection prepares states the store would not
 * produce, and is closed before the store opens the same archive.
 */
#include "archive/archivecodec.h"
#include "archive/archiveindexer.h"
#include "archive/archiveschema.h"
#include "archive/archivestore.h"
#include "archive/archivetrend.h"
#include "archive/sha256.h"
#include "pgtestserver.h"
#include "testenv.h"
#include "transformer/objectfile.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

using F = MeasurementField;
using FileOutcome = ArchiveIndexer::FileOutcome;

namespace {

using TestEnv::fileBytes;

// True only when the file opened and took the full byte count. WriteOnly truncates, so a file of
// the same name left by an earlier row is replaced rather than partly overwritten.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Serialises through the program's own writer into memory. The tests use it both to make input
// files and to turn a loaded object back into bytes, so equal bytes mean that nothing was lost on
// the way through the archive.
QByteArray objectBytes(const ObjectRecord &record, const QList<MeasurementBlock> &blocks)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ObjectFile::write(&buffer, record, blocks);
    return buffer.data();
}

// An aggregate filled by position: the order of the fields matters to the braces in the tests, and
// the maker stands last so that it can be left out and take its default.
struct Unit
{
    QString serial;
    QString name;
    QString site;
    QString date; // d.M.yyyy of its one measurement
    // Part of what tells units apart: two records with one serial number but different makers are
    // different units, so tests set this field when they want a second unit.
    QString manufacturer = QStringLiteral("Запорожтрансформатор");
};

// One object with one measurement. The points follow a simple rule: for 3 points they are {20, 0,
// 0}, {40, -1.5, 0.25}, {60, -3, 0.5}. Another point count changes the bytes, and so the file's
// identity, while the unit stays the same.
QByteArray unitFile(const Unit &unit, int points = 3)
{
    ObjectRecord record;
    record.objectName = unit.name;
    record.transformerSerialNumber = unit.serial;
    record.objectPlaceName = unit.site;
    record.manufacturingPlantName = unit.manufacturer;
    MeasurementBlock block;
    block.setText(F::Date, unit.date);
    // The fixed hour is expected again by findsUnitsAndTheirHistory(), which compares first and
    // last test with 10:00.
    block.setText(F::Time, QStringLiteral("10:00"));
    block.setText(F::InputTerminalName, QStringLiteral("A"));
    block.setText(F::OutputTerminalName, QStringLiteral("N"));
    for (int i = 0; i < points; ++i)
        block.points.append({20.0 * (i + 1), -1.5 * i, 0.25 * i});
    block.ranges = {{100, 20, 2000000, 0.1}};
    return objectBytes(record, {block});
}

// A sweep with resonances over the whole range; shift moves them, as a winding deformation does.
QByteArray sweepFile(const QString &date, const QString &input, double shift)
{
    ObjectRecord record;
    record.objectName = QStringLiteral("Т-9");
    record.transformerSerialNumber = QStringLiteral("999");
    MeasurementBlock block;
    block.setText(F::Date, date);
    block.setText(F::InputTerminalName, input);
    block.setText(F::OutputTerminalName, QStringLiteral("N"));
    // The letter is there for trendAgainstTheBaseline(), which looks the same position up as "9B".
    block.setText(F::PositionOLTC, QStringLiteral("9b"));
    // 501 points evenly spaced on a logarithmic scale, 100 to a decade: i = 0 gives 20, i = 100
    // gives 200 and i = 500 gives 2000000.
    for (int i = 0; i <= 500; ++i) {
        const double f = 20.0 * std::pow(10.0, 5.0 * i / 500.0);
        // The curve depends on f * shift only, so a shift moves it sideways without changing its
        // shape. With 1.08, x grows by about 0.033, which turns the sine by about 0.23 rad and the
        // faster cosine by about 0.64 rad.
        const double x = std::log10(f * shift);
        block.points.append(
            {f, -20.0 * x + 8.0 * std::sin(7.0 * x) + 3.0 * std::cos(19.0 * x), 0.0});
    }
    return objectBytes(record, {block});
}

// A connection of the test's own, beside the store, to set up what an older program left.
struct RawConnection
{
    // Only configures the connection; the test opens it and checks the result. For SQLite the
    // database name is the file's path, for the server it is the name of the database.
    explicit RawConnection(const ArchiveLocation &location)
    {
        const bool server = location.kind == ArchiveLocation::Kind::Server;
        db = QSqlDatabase::addDatabase(server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                       name);
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setUserName(location.userName);
        db.setDatabaseName(server ? location.databaseName : location.filePath);
    }
    // Qt wants no QSqlDatabase object left on a connection when it is removed, hence the empty one
    // assigned first. Queries on it have to be gone as well: the tests declare them after the
    // RawConnection in the same scope, so they are destroyed before it.
    ~RawConnection()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    // One fixed name for the connection means that only one RawConnection may live at a time; a
    // second one would replace the first in Qt's list of connections.
    const QString name = QStringLiteral("raw");
    QSqlDatabase db;
};

// Runs on a thread of its own with a connection of its own, as a second program would.
class Writer : public QThread
{
public:
    Writer(const ArchiveLocation &location, QStringList files)
        : location(location), files(std::move(files))
    {}
    // Filled by the thread without a lock, so it and the error may be read only after wait() has
    // returned true.
    QList<ArchiveStore::Outcome> outcomes;
    QString error;

protected:
    void run() override
    {
        // Created inside run() because a Qt database connection may be used only from the thread
        // that made it; as a member it would be constructed in the test's thread.
        ArchiveStore store;
        if (!store.open(location)) {
            error = store.lastError();
            return;
        }
        for (const QString &file : files) {
            const ArchiveIndexer::FileOutcome outcome = ArchiveIndexer::recordFile(store, file);
            outcomes << outcome.outcome;
            // The loop goes on after a failure, so error ends up holding the reason of the last
            // one, while outcomes has an entry for each file tried.
            if (outcome.outcome == ArchiveStore::Outcome::Failed)
                error = outcome.reason;
        }
    }

private:
    ArchiveLocation location;
    QStringList files;
};

} // namespace

// Every test runs once against an SQLite file and once against a PostgreSQL server of its own.
class TestArchiveStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // The _data slots that call backends() give the "postgres" column. freshArchive() fetches that
    // column, so a test without it cannot use the helper and has to name its location itself.
    void recordsAndRebuildsTheSavedFile_data() { backends(); }
    void recordsAndRebuildsTheSavedFile();
    void findsUnitsAndTheirHistory_data() { backends(); }
    void findsUnitsAndTheirHistory();
    void baselineIsEarliestUnlessMarked_data() { backends(); }
    void baselineIsEarliestUnlessMarked();
    void migratesFromVersion1_data() { backends(); }
    void migratesFromVersion1();
    void refusesANewerSchema_data() { backends(); }
    void refusesANewerSchema();
    void twoWritersKeepBothVersions_data() { backends(); }
    void twoWritersKeepBothVersions();
    void trendAgainstTheBaseline_data() { backends(); }
    void trendAgainstTheBaseline();
    void indexesAFolderSkippingDamagedFiles_data() { backends(); }
    void indexesAFolderSkippingDamagedFiles();
    void aFileTheArchiveRefusesLeavesTheOthersOfItsFolderRecorded();
    void aServerStoppingMidFolderCountsOnlyCommittedFiles();
    void fileIdentityIsItsSha256();
    void unitKeysReadTheMakerInItsNormalForm_data();
    void unitKeysReadTheMakerInItsNormalForm();
    void driverTextsTellTheFailure_data();
    void driverTextsTellTheFailure();
    void onlyTheSerialMatchingIsAskedOnce_data() { backends(); }
    void onlyTheSerialMatchingIsAskedOnce();
    void unitChangesAreJournalledAndUndone_data() { backends(); }
    void unitChangesAreJournalledAndUndone();
    void longAndOddValuesAreStoredAndFound_data() { backends(); }
    void longAndOddValuesAreStoredAndFound();
    void aForeignDatabaseIsLeftUnchanged();
    void anEmptySchemaTableGivesAReason();
    void aDamagedFileIsReadButNeverWritten();

private:
    void backends();
    // A fresh, empty archive on the row's backend.
    ArchiveLocation freshArchive();
    QString write(const QString &name, const QByteArray &bytes);

    QTemporaryDir dir;
    PgTestServer server;
    bool serverStarted = false;
    // Not reset between tests or rows, which keeps archive names apart for the whole run.
    int archiveCount = 0;
};

// A failure here keeps the test functions from running, which is right for the missing SQLite
// driver. A server that did not start is only noted, so that the SQLite rows still run and
// freshArchive() fails the PostgreSQL ones with the reason.
void TestArchiveStore::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")),
             "the Qt SQLite driver (libqt6sql6-sqlite) is not installed");
    serverStarted = server.start();
}

void TestArchiveStore::cleanupTestCase()
{
    server.stop();
}

void TestArchiveStore::backends()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("SQLite") << false;
    QTest::newRow("PostgreSQL") << true;
}

// Must be called from a test function with a "postgres" row. On failure it marks the test as
// failed and returns an empty location, but it cannot end the caller: each caller asks
// currentTestFailed() straight afterwards and returns.
ArchiveLocation TestArchiveStore::freshArchive()
{
    QFETCH(bool, postgres);
    // Counted before use: the first call gives "archive1", a file archive1.sqlite or a database
    // archive1 on the server.
    const QString name = QStringLiteral("archive%1").arg(++archiveCount);
    if (!postgres)
        return ArchiveLocation::local(dir.filePath(name + QStringLiteral(".sqlite")));
    // Never silently skipped: a server that cannot start fails every PostgreSQL row.
    if (!serverStarted) {
        // QFAIL holds a bare return, which does not compile in a function with a result, so the
        // failure is reported through the function beneath that macro.
        QTest::qFail(qPrintable(QStringLiteral("the PostgreSQL test server did not start: ") +
                                server.failureReason()),
                     __FILE__, __LINE__);
        return {};
    }
    return server.createDatabase(name);
}

// The name may contain folders, which are created first. An empty path is returned when writing
// fails, and the recording that follows then fails the test.
QString TestArchiveStore::write(const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFile(path, bytes) ? path : QString();
}

void TestArchiveStore::recordsAndRebuildsTheSavedFile()
{
    const ArchiveLocation location = freshArchive();
    // The failure was recorded inside the helper, which does not stop this function; going on
    // would open an archive at an empty location.
    if (QTest::currentTestFailed())
        return;
    ArchiveStore store;
    QVERIFY2(store.open(location), qPrintable(store.lastError()));
    // Opening an empty location creates the tables, and at the newest version directly from the
    // store's point of view.
    QCOMPARE(store.schemaVersion(), ArchiveSchema::currentVersion);

    // The golden file holds Cyrillic, markup characters, multi-line texts and two measurements;
    // the second object has no measurements and no calibration date.
    ObjectRecord bare;
    bare.objectName = QStringLiteral("Р-3");
    bare.deviceCalibrationDate = QDate();
    const QStringList files{write(QStringLiteral("golden.orx"),
                                  fileBytes(TestEnv::fixture(QStringLiteral("object.orx")))),
                            write(QStringLiteral("bare.orx"), objectBytes(bare, {}))};
    for (const QString &file : files) {
        const ArchiveIndexer::FileOutcome outcome = ArchiveIndexer::recordFile(store, file);
        QCOMPARE(outcome.outcome, ArchiveStore::Outcome::Recorded);
        const std::optional<ArchivedObject> rebuilt = store.load(outcome.id);
        QVERIFY2(rebuilt, qPrintable(store.lastError()));
        // Compares whole files rather than fields, so a field that is added to the format but not
        // to the archive shows up here as a difference, provided that the golden file uses it.
        QCOMPARE(objectBytes(rebuilt->record, rebuilt->blocks), fileBytes(file));
        QCOMPARE(rebuilt->filePath, QFileInfo(file).absoluteFilePath());
        QCOMPARE(rebuilt->sha256,
                 QCryptographicHash::hash(fileBytes(file), QCryptographicHash::Sha256));
        // The same bytes a second time are recognised and not stored again; that is an outcome of
        // its own and no failure.
        QCOMPARE(ArchiveIndexer::recordFile(store, file).outcome,
                 ArchiveStore::Outcome::AlreadyRecorded);
    }
    // An id that does not exist gives an empty optional instead of an empty object.
    QVERIFY(!store.load(987654));
}

void TestArchiveStore::findsUnitsAndTheirHistory()
{
    const ArchiveLocation location = freshArchive();
    if (QTest::currentTestFailed())
        return;
    ArchiveStore store;
    QVERIFY2(store.open(location), qPrintable(store.lastError()));
    // Five files that make four units: the first two share serial number and maker, the third has
    // the same serial number but another maker, and the last has no serial number at all.
    const Unit units[] = {
        {QStringLiteral("48213"), QStringLiteral("Т-1"), QStringLiteral("ГРЭС-5"),
         QStringLiteral("3.3.2023")},
        // The same unit again: case and blanks of the serial number do not matter.
        {QStringLiteral(" 48213 "), QStringLiteral("Т-1"), QStringLiteral("ГРЭС-5"),
         QStringLiteral("5.6.2019")},
        {QStringLiteral("48213"), QStringLiteral("АТ-2"), QStringLiteral("ПС Южная"),
         QStringLiteral("1.2.2024"), QStringLiteral("Тольятти")},
        {QStringLiteral("AB-100%"), QStringLiteral("Блок 7"), QStringLiteral("ТЭЦ_2"),
         QStringLiteral("9.9.2022")},
        {QString(), QStringLiteral("Реактор Р-1"), QStringLiteral("ПС Южная"),
         QStringLiteral("1.1.2021")},
    };
    int n = 0;
    for (const Unit &unit : units) {
        const QString file = write(QStringLiteral("u%1.orx").arg(n++), unitFile(unit));
        QCOMPARE(ArchiveIndexer::recordFile(store, file).outcome, ArchiveStore::Outcome::Recorded);
    }

    // Turns a search result into one comparable text of name/number of tests, such as "АТ-2/1
    // Т-1/2". Sorting it makes the comparisons independent of the order in which findUnits()
    // returns units.
    auto found = [&](const ArchiveQuery &query) {
        QStringList names;
        for (const ArchivedUnit &unit : store.findUnits(query))
            names << unit.objectName + QLatin1Char('/') + QString::number(unit.testCount);
        names.sort();
        return names.join(QLatin1Char(' '));
    };
    ArchiveQuery bySerial;
    bySerial.serialNumber = QStringLiteral("48213");
    // Another maker's unit with the same serial number is another unit.
    QCOMPARE(found(bySerial), QStringLiteral("АТ-2/1 Т-1/2"));
    ArchiveQuery byName;
    byName.objectName = QStringLiteral("р-1"); // Cyrillic, another case
    QCOMPARE(found(byName), QStringLiteral("Реактор Р-1/1"));
    ArchiveQuery bySite;
    bySite.site = QStringLiteral("южная");
    QCOMPARE(found(bySite), QStringLiteral("АТ-2/1 Реактор Р-1/1"));
    ArchiveQuery byAny;
    // The match is in the serial number "AB-100%", although the result shows the object's name:
    // the free text is looked for in more than the name.
    byAny.anyText = QStringLiteral("100%");
    QCOMPARE(found(byAny), QStringLiteral("Блок 7/1"));
    // Wildcards in the search text are taken literally.
    byAny.anyText = QStringLiteral("%");
    QCOMPARE(found(byAny), QStringLiteral("Блок 7/1"));
    // Only the place "ТЭЦ_2" contains an underscore. Taken as a LIKE wildcard it would match any
    // character and so return the other units too.
    byAny.anyText = QStringLiteral("_");
    QCOMPARE(found(byAny), QStringLiteral("Блок 7/1"));
    // The quote has to stay part of the search text. No field contains this text, so the right
    // answer is nothing, whereas text pasted into the statement would turn the condition true for
    // each unit.
    byAny.anyText = QStringLiteral("' OR 1=1 --");
    QCOMPARE(found(byAny), QString());
    ArchiveQuery byDates;
    // Both limits are days on which a test took place, so this also checks that the range includes
    // its ends; the test on the last day was at 10:00, after that day's midnight.
    byDates.from = QDate(2021, 1, 1);
    byDates.to = QDate(2022, 9, 9);
    QCOMPARE(found(byDates), QStringLiteral("Блок 7/1 Реактор Р-1/1"));
    // An empty query does not filter. The slashes are counted because names contain blanks, so
    // splitting the text at blanks would give too many parts.
    QCOMPARE(found(ArchiveQuery()).count(QLatin1Char('/')), 4);

    const QList<ArchivedUnit> t1 = store.findUnits(bySerial);
    const auto unit = std::find_if(t1.begin(), t1.end(), [](const ArchivedUnit &u) {
        return u.objectName == QStringLiteral("Т-1");
    });
    QVERIFY(unit != t1.end());
    // The 2019 file was recorded after the 2023 one: first and last follow the date of the test
    // and not the order of recording.
    QCOMPARE(unit->firstTest, QDateTime(QDate(2019, 6, 5), QTime(10, 0)));
    QCOMPARE(unit->lastTest, QDateTime(QDate(2023, 3, 3), QTime(10, 0)));
    const QList<ArchivedTest> history = store.unitTests(unit->unitKey);
    QCOMPARE(history.size(), 2);
    QCOMPARE(history[0].testedAt.date(), QDate(2019, 6, 5));
    QCOMPARE(history[1].testedAt.date(), QDate(2023, 3, 3));
    QCOMPARE(history[1].measurementCount, 1);
    QVERIFY(store.unitTests(QStringLiteral("no such unit")).isEmpty());
}

void TestArchiveStore::baselineIsEarliestUnlessMarked()
{
    const ArchiveLocation location = freshArchive();
    if (QTest::currentTestFailed())
        return;
    ArchiveStore store;
    QVERIFY2(store.open(location), qPrintable(store.lastError()));
    // Deliberately out of order: the earliest test is neither recorded first nor last. Sorted by
    // date, history[0] is 2015, history[1] is 2020 and history[2] is 2023.
    const QString dates[] = {QStringLiteral("4.4.2020"), QStringLiteral("1.1.2015"),
                             QStringLiteral("7.7.2023")};
    for (const QString &date : dates) {
        const Unit unit{QStringLiteral("777"), QStringLiteral("Т-2"), QString(), date};
        QCOMPARE(
            ArchiveIndexer::recordFile(store, write(date + QStringLiteral(".orx"), unitFile(unit)))
                .outcome,
            ArchiveStore::Outcome::Recorded);
    }
    const QString key = store.findUnits({}).value(0).unitKey;
    QList<ArchivedTest> history = store.unitTests(key);
    QCOMPARE(history.size(), 3);
    QCOMPARE(store.baselineOf(key)->testedAt.date(), QDate(2015, 1, 1));
    // Without a mark the flag is worked out from the dates, and exactly one test of the unit
    // carries it.
    QVERIFY(history[0].baseline && !history[1].baseline && !history[2].baseline);

    QVERIFY2(store.markBaseline(history[1].id), qPrintable(store.lastError()));
    QCOMPARE(store.baselineOf(key)->id, history[1].id);
    // Marking another replaces the mark.
    QVERIFY(store.markBaseline(history[2].id));
    history = store.unitTests(key);
    QVERIFY(!history[0].baseline && !history[1].baseline && history[2].baseline);
    // Marking a test that does not exist fails and must leave the earlier mark alone, which the
    // next line checks.
    QVERIFY(!store.markBaseline(424242));
    QCOMPARE(store.baselineOf(key)->id, history[2].id);
    QVERIFY(!store.baselineOf(QStringLiteral("no such unit")));
}

void TestArchiveStore::migratesFromVersion1()
{
    const ArchiveLocation location = freshArchive();
    if (QTest::currentTestFailed())
        return;
    {
        // An archive as the previous version of the program left it, with two objects.
        RawConnection raw(location);
        QVERIFY(raw.db.open());
        QSqlQuery query(raw.db);
        QString error;
        // The transaction is opened and committed here, around the migration. The raw scope then
        // ends, so the connection is closed before the store opens the archive.
        QVERIFY(query.exec(QStringLiteral("BEGIN")));
        // The second argument is the version to stop at, which makes an old archive with the
        // program's own migration steps instead of a stored sample.
        QVERIFY2(ArchiveSchema::migrate(raw.db, 1, &error), qPrintable(error));
        QVERIFY(query.exec(QStringLiteral("COMMIT")));
        QCOMPARE(ArchiveSchema::version(raw.db, &error), 1);
        // These rows were not written by the store. Whatever else the searches below depend on has
        // to be filled in from these columns when the store opens and migrates the archive.
        QVERIFY(query.exec(QStringLiteral(
            "INSERT INTO objects (sha256, file_path, recorded_at, tested_at, object_name, "
            "transformer_serial_number, manufacturing_plant_name, object_place_name, "
            "location_name, manufacturing_year) VALUES ('00ff', '/old/t1.orx', "
            "'2020-01-01T00:00:00', '2019-05-05T09:30:00', 'Т-1', 'СН 48213', 'Завод', "
            "'ГРЭС', 'ОРУ-220', 1979), ('01ff', '/old/t2.orx', '2020-01-01T00:00:00', "
            "'2019-05-06T09:30:00', 'Т-2', '5', 'Завод', 'ГРЭС', 'ОРУ-220', 1980)")));
    }

    ArchiveStore store;
    QVERIFY2(store.open(location), qPrintable(store.lastError()));
    QCOMPARE(store.schemaVersion(), ArchiveSchema::currentVersion);
    ArchiveQuery query;
    query.serialNumber = QStringLiteral("сн 48213");
    // Found in the location "ОРУ-220" and not in the place "ГРЭС", so the site search has to cover
    // both columns, and Cyrillic letters in either case.
    query.site = QStringLiteral("оРУ");
    const QList<ArchivedUnit> units = store.findUnits(query);
    QCOMPARE(units.size(), 1);
    // With only the site left in the query both old objects match; before, the serial number had
    // narrowed the result to one.
    query.serialNumber.clear();
    QCOMPARE(store.findUnits(query).size(), 2);
    const QList<ArchivedTest> history = store.unitTests(units[0].unitKey);
    QCOMPARE(history.size(), 1);
    QVERIFY(history[0].baseline);
    const std::optional<ArchivedObject> object = store.load(history[0].id);
    QVERIFY(object);
    QCOMPARE(object->record.manufacturingYear, 1979);
    QCOMPARE(object->filePath, QStringLiteral("/old/t1.orx"));
    // Baselines can be marked on a migrated archive.
    QVERIFY2(store.markBaseline(history[0].id), qPrintable(store.lastError()));
}

void TestArchiveStore::refusesANewerSchema()
{
    const ArchiveLocation location = freshArchive();
    if (QTest::currentTestFailed())
        return;
    {
        ArchiveStore store;
        QVERIFY(store.open(location));
    }
    {
        RawConnection raw(location);
        QVERIFY(raw.db.open());
        QSqlQuery query(raw.db);
        // One above the newest known version is enough, and it stays right when currentVersion is
        // raised later.
        QVERIFY(query.exec(QStringLiteral("UPDATE archive_schema SET version = %1")
                               .arg(ArchiveSchema::currentVersion + 1)));
    }
    ArchiveStore store;
    QVERIFY(!store.open(location));
    QVERIFY2(store.lastError().contains(QStringLiteral("newer")), qPrintable(store.lastError()));
    // A refused archive must not stay half open, or later calls would work on tables this program
    // does not know.
    QVERIFY(!store.isOpen());
}

void TestArchiveStore::twoWritersKeepBothVersions()
{
    const ArchiveLocation location = freshArchive();
    if (QTest::currentTestFailed())
        return;
    // Each writer records its own versions of one unit, and both record one shared file.
    const int perWriter = 25;
    QStringList first, second;
    for (int i = 0; i < perWriter; ++i) {
        // The serial numbers are the same for both writers, so each i is one unit. The month runs
        // through 1 to 12: i = 11 gives 12 and i = 12 gives 1 again.
        const Unit unit{QStringLiteral("2024-%1").arg(i), QStringLiteral("Т-%1").arg(i), QString(),
                        QStringLiteral("1.%1.2020").arg(i % 12 + 1)};
        // Three points against four: the unit is the same but the bytes differ, so both files
        // count as separate tests of it and neither may replace the other.
        first << write(QStringLiteral("w1/%1.orx").arg(i), unitFile(unit, 3));
        second << write(QStringLiteral("w2/%1.orx").arg(i), unitFile(unit, 4));
    }
    const QString shared =
        write(QStringLiteral("shared.orx"), unitFile({QStringLiteral("S"), QStringLiteral("S"),
                                                      QString(), QStringLiteral("1.1.2001")}));
    // At index 12 in both lists, so the two writers reach the shared file at about the same stage
    // of their work.
    first.insert(perWriter / 2, shared);
    second.insert(perWriter / 2, shared);

    Writer one(location, first), two(location, second);
    one.start();
    two.start();
    QVERIFY(one.wait(120000) && two.wait(120000));
    QVERIFY2(one.error.isEmpty(), qPrintable(one.error));
    QVERIFY2(two.error.isEmpty(), qPrintable(two.error));
    const QList<ArchiveStore::Outcome> all = one.outcomes + two.outcomes;
    // 25 files from each writer and the shared one once make 51. Whichever writer comes second to
    // the shared file has to get AlreadyRecorded, not a failure from a duplicate row.
    QCOMPARE(all.count(ArchiveStore::Outcome::Recorded), 2 * perWriter + 1);
    QCOMPARE(all.count(ArchiveStore::Outcome::AlreadyRecorded), 1);

    ArchiveStore store;
    QVERIFY(store.open(location));
    const QList<ArchivedUnit> units = store.findUnits({});
    // 25 units with two tests each, and the unit "S" with the single shared test.
    QCOMPARE(units.size(), perWriter + 1);
    for (const ArchivedUnit &unit : units)
        QCOMPARE(unit.testCount, unit.objectName == QStringLiteral("S") ? 1 : 2);
}

void TestArchiveStore::trendAgainstTheBaseline()
{
    const ArchiveLocation location = freshArchive();
    if (QTest::currentTestFailed())
        return;
    ArchiveStore store;
    QVERIFY2(store.open(location), qPrintable(store.lastError()));
    // ids follows this table: ids[0] is the baseline, ids[1] the same curve later, ids[2] the
    // other terminal and ids[3] the curve moved by 1.08.
    const struct
    {
        const char *date;
        const char *input;
        double shift;
    } tests[] = {{"1.1.2015", "A", 1.0},
                 {"1.1.2018", "A", 1.0},
                 {"1.1.2020", "B", 1.0}, // another connection: not on the trend
                 {"1.1.2022", "A", 1.08}};
    QList<qint64> ids;
    for (const auto &test : tests) {
        const ArchiveIndexer::FileOutcome outcome = ArchiveIndexer::recordFile(
            store,
            write(QStringLiteral("trend/%1.orx").arg(QLatin1String(test.date)),
                  sweepFile(QLatin1String(test.date), QLatin1String(test.input), test.shift)));
        QCOMPARE(outcome.outcome, ArchiveStore::Outcome::Recorded);
        ids << outcome.id;
    }
    const QString unit = store.findUnits({}).value(0).unitKey;
    const std::optional<ArchivedObject> first = store.load(ids[0]);
    QVERIFY(first);
    // A line terminal to its neutral, the rest open: the type is kept with the sweep.
    QCOMPARE(first->testTypes, QStringList{QStringLiteral("EEOC")});
    const QList<ArchiveTrend::Connection> connections = ArchiveTrend::connectionsOf(*first);
    QCOMPARE(connections.size(), 1);
    // Another spelling of the same connection finds the same sweeps.
    ArchiveTrend::Connection spelled = connections[0];
    spelled.input = QStringLiteral(" a ");
    spelled.positionOLTC = QStringLiteral("9B");

    // The baseline itself is not a point of the series and the sweep from terminal B is left out,
    // so of four tests two remain.
    ArchiveTrend::Series series = ArchiveTrend::trend(store, unit, spelled);
    QVERIFY(series.error.isEmpty());
    QCOMPARE(series.baseline->id, ids[0]);
    QCOMPARE(series.points.size(), 2);
    QCOMPARE(series.points[0].testId, ids[1]);
    QCOMPARE(series.points[1].testId, ids[3]);
    // The same curve agrees completely; moved resonances lower every factor.
    QCOMPARE(series.points[0].low, std::optional<double>(10.0));
    QCOMPARE(series.points[0].high, std::optional<double>(10.0));
    // Low, mid and high are checked one by one, since a shift seen in only one band would
    // otherwise go unnoticed. QVERIFY comes first because an empty optional must not be
    // dereferenced.
    for (const auto &factor : {series.points[1].low, series.points[1].mid, series.points[1].high}) {
        QVERIFY(factor);
        QVERIFY2(*factor < 3.0, qPrintable(QString::number(*factor)));
    }

    // From a later baseline only the tests after it count.
    QVERIFY(store.markBaseline(ids[1]));
    // With the 2018 test as baseline the 2015 one is earlier and drops out, which leaves only the
    // 2022 sweep.
    series = ArchiveTrend::trend(store, unit, connections[0]);
    QCOMPARE(series.points.size(), 1);
    QCOMPARE(series.points[0].testId, ids[3]);
}

void TestArchiveStore::indexesAFolderSkippingDamagedFiles()
{
    const ArchiveLocation location = freshArchive();
    if (QTest::currentTestFailed())
        return;
    ArchiveStore store;
    QVERIFY2(store.open(location), qPrintable(store.lastError()));
    // freshArchive() has just raised the counter, so each backend's row reads a folder of its own.
    const QString folder = QStringLiteral("folder%1/").arg(archiveCount);
    const QByteArray good =
        unitFile({QStringLiteral("1"), QStringLiteral("А"), QString(), QStringLiteral("1.1.2020")});
    write(folder + QStringLiteral("a.orx"), good);
    // The same bytes under another name, with the extension in capitals: it has to be picked up as
    // an object file and then skipped as already recorded.
    write(folder + QStringLiteral("copy of a.ORX"), good);
    write(folder + QStringLiteral("sub/b.orx"), unitFile({QStringLiteral("2"), QStringLiteral("Б"),
                                                          QString(), QStringLiteral("1.1.2020")}));
    write(folder + QStringLiteral("sub/cut.orx"), good.left(good.size() / 2));
    // Well-formed XML with a different root element, so it is refused for what it contains, while
    // the cut file above is refused by the parser with a line number.
    write(folder + QStringLiteral("other.orx"), "<?xml version=\"1.0\"?><Report/>");
    // Good content under another extension: the name decides what is read, so this file is counted
    // under notObjects and never opened as an object.
    write(folder + QStringLiteral("notes.txt"), good);

    QList<std::pair<int, int>> steps;
    const ArchiveIndexer::FolderSummary summary =
        ArchiveIndexer::indexFolder(store, dir.filePath(folder), [&](int done, int total) {
            steps.append({done, total});
            return true;
        });
    // Read are a.orx and b.orx, skipped is the copy, damaged are cut.orx and other.orx, and
    // notes.txt is no object file: 2 + 1 + 2 + 1 = 6 files.
    QCOMPARE(summary.read, 2);
    QCOMPARE(summary.skipped, 1);
    QCOMPARE(summary.damaged, 2);
    QCOMPARE(summary.failed, 0);
    QCOMPARE(summary.notObjects, 1);
    QCOMPARE(summary.files(), 6);
    QCOMPARE(summary.damagedFiles,
             QStringList({dir.filePath(folder + QStringLiteral("other.orx")),
                          dir.filePath(folder + QStringLiteral("sub/cut.orx"))}));
    QCOMPARE(summary.damagedReasons.value(0), QStringLiteral("not an object file"));
    QVERIFY2(summary.damagedReasons.value(1).startsWith(QStringLiteral("line ")),
             qPrintable(summary.damagedReasons.value(1)));
    // Progress starts with a call before the first file and ends with one after the last. The
    // total is 5 and not 6, because notes.txt is not among the files to read.
    QCOMPARE(steps.first(), std::make_pair(0, 5));
    QCOMPARE(steps.last(), std::make_pair(5, 5));
    QCOMPARE(store.findUnits({}).size(), 2);

    const ArchiveIndexer::FolderSummary again =
        ArchiveIndexer::indexFolder(store, dir.filePath(folder));
    QCOMPARE(again.read, 0);
    // All three good files are known by now, the copy included. Damaged files leave nothing in the
    // archive, so they are tried and counted again on each pass.
    QCOMPARE(again.skipped, 3);
    QCOMPARE(again.damaged, 2);

    // Stopping early leaves the rest unread.
    const ArchiveIndexer::FolderSummary stopped = ArchiveIndexer::indexFolder(
        store, dir.filePath(folder), [](int done, int) { return done < 1; });
    QVERIFY(stopped.cancelled);
    // The callback agrees at 0 and refuses at 1, so one file is handled. It must be a skipped or a
    // damaged one, as the earlier passes have recorded the good ones.
    QCOMPARE(stopped.skipped + stopped.damaged, 1);
}

// Files go in several to a transaction: one the archive refuses takes none of the others with it.
void TestArchiveStore::aFileTheArchiveRefusesLeavesTheOthersOfItsFolderRecorded()
{
    // SQLite only, since the trigger below is written in its dialect. The store is opened and
    // closed once beforehand so that the objects table exists when the trigger is created.
    const ArchiveLocation location =
        ArchiveLocation::local(dir.filePath(QStringLiteral("refusing.sqlite")));
    {
        ArchiveStore store;
        QVERIFY2(store.open(location), qPrintable(store.lastError()));
    }
    {
        RawConnection raw(location);
        QVERIFY(raw.db.open());
        QSqlQuery trigger(raw.db);
        // Refuses just the row with this name, so the failure happens in the database in the
        // middle of a batch and not while the file is being read.
        QVERIFY2(trigger.exec(QStringLiteral(
                     "CREATE TRIGGER refuse BEFORE INSERT ON objects WHEN NEW.object_name = "
                     "'refused' BEGIN SELECT RAISE(ABORT, 'refused by the archive'); END")),
                 qPrintable(trigger.lastError().text()));
    }
    const QString folder = QStringLiteral("refusing/");
    const auto file = [](const char *serial, const char *name) {
        return unitFile({QLatin1String(serial), QString::fromUtf8(name), QString(),
                         QStringLiteral("1.1.2020")});
    };
    write(folder + QStringLiteral("a.orx"), file("1", "А"));
    write(folder + QStringLiteral("b.orx"), file("2", "Б"));
    write(folder + QStringLiteral("bad.orx"), file("3", "refused"));
    write(folder + QStringLiteral("c.orx"), file("4", "В"));
    write(folder + QStringLiteral("copy of a.orx"), file("1", "А"));

    ArchiveStore store;
    QVERIFY2(store.open(location), qPrintable(store.lastError()));
    const ArchiveIndexer::FolderSummary summary =
        ArchiveIndexer::indexFolder(store, dir.filePath(folder));
    // А, Б and В are read, the copy of a.orx is skipped and bad.orx fails. The skipped copy also
    // shows that a.orx is still recorded after the refusal.
    QCOMPARE(summary.read, 3);
    QCOMPARE(summary.skipped, 1);
    QCOMPARE(summary.failed, 1);
    QCOMPARE(summary.damaged, 0);
    QVERIFY2(summary.lastError.contains(QStringLiteral("refused by the archive")),
             qPrintable(summary.lastError));
    store.close();

    // A second store on a new connection sees only what was committed, so the summary is checked
    // against the archive and not against the writer's own view of it.
    ArchiveStore reader;
    QVERIFY2(reader.open(location), qPrintable(reader.lastError()));
    QCOMPARE(reader.testIds().size(), 3);
    QCOMPARE(reader.findUnits({}).size(), 3);
}

// A server that goes away while a folder is read: a file counts as recorded only if the archive
// holds it afterwards.
void TestArchiveStore::aServerStoppingMidFolderCountsOnlyCommittedFiles()
{
    // A server of this test's own, because stopping the shared one would fail the PostgreSQL rows
    // that come later.
    PgTestServer own;
    QVERIFY2(own.start(), qPrintable(own.failureReason()));
    const ArchiveLocation location = own.createDatabase(QStringLiteral("stopping"));
    const QString folder = QStringLiteral("stopping/");
    const int files = 6;
    for (int i = 0; i < files; ++i)
        write(folder + QStringLiteral("%1.orx").arg(i),
              unitFile({QString::number(i + 1), QStringLiteral("Т"), QString(),
                        QStringLiteral("1.1.2020")}));
    ArchiveStore store;
    QVERIFY2(store.open(location), qPrintable(store.lastError()));
    const ArchiveIndexer::FolderSummary summary =
        ArchiveIndexer::indexFolder(store, dir.filePath(folder), [&](int done, int) {
            // Stops the server between two files and lets the run continue, so the remaining files
            // meet a dead connection instead of a cancelled run.
            if (done == 3)
                own.stop();
            return true;
        });
    QCOMPARE(summary.read + summary.failed, files);
    // Three files at most can have been committed before the stop. There may be fewer, as files
    // share transactions and an open one is lost with the server, hence a lower limit on failures
    // and not an exact number.
    QVERIFY(summary.failed >= files - 3);
    QVERIFY(!summary.lastError.isEmpty());
    store.close();

    QVERIFY2(own.resume(), qPrintable(own.failureReason()));
    ArchiveStore reader;
    QVERIFY2(reader.open(location), qPrintable(reader.lastError()));
    // The rule behind the test: the number reported as read equals the number of tests found once
    // the server is back on the same data.
    QCOMPARE(reader.testIds().size(), summary.read);
}

// A file's identity, read in pieces, is the SHA-256 of its bytes (the one Qt computes), for
// files shorter and longer than a piece; an unreadable file has none. libcrypto, which the
// package installs, computes it: without it every save would take Qt's ten times longer.
void TestArchiveStore::fileIdentityIsItsSha256()
{
    QVERIFY(Sha256::byOpenSsl());
    QTemporaryDir dir;
    // Empty, very short, one byte below 1 MiB, exactly 1 MiB, and three of them with 17 bytes
    // over: the places where reading in pieces can lose or repeat bytes.
    for (const int size : {0, 3, (1 << 20) - 1, 1 << 20, (3 << 20) + 17}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // i * 31 alone repeats after 256 bytes, which would make each full MiB identical. Adding i
        // / 7 stretches the period to 1792 bytes, so pieces left out, repeated or exchanged change
        // the hash.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 31 + i / 7);
        const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        const QString path = dir.filePath(QStringLiteral("%1.orx").arg(size));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before ofFile() reads the path; until then bytes can still sit in the file's
        // buffer.
        file.close();
        QCOMPARE(Sha256::of(bytes), expected);
        QCOMPARE(Sha256::ofFile(path), expected);
    }
    // An empty result marks a file that cannot be read and cannot be confused with an empty file,
    // whose hash is 32 bytes long.
    QVERIFY(Sha256::ofFile(dir.filePath(QStringLiteral("missing.orx"))).isEmpty());
}

void TestArchiveStore::unitKeysReadTheMakerInItsNormalForm_data()
{
    QTest::addColumn<QString>("maker");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("otherMaker");
    QTest::addColumn<QString>("otherSerial");
    // Two separate answers: sameUnit compares maker and serial number together, sameSerial the
    // serial number alone. Rows where they differ are the ones for which a user has to be asked.
    QTest::addColumn<bool>("sameUnit");
    QTest::addColumn<bool>("sameSerial");
    const QString plant = QStringLiteral("Запорожтрансформатор");
    const QString serial = QStringLiteral("SN-77123");
    QTest::newRow("legal form and quotes") << QStringLiteral("ООО \"Запорожтрансформатор\"")
                                           << serial << plant << serial << true << true;
    QTest::newRow("АО and guillemets")
        << QStringLiteral("АО «Запорожтрансформатор»") << serial << plant << serial << true << true;
    QTest::newRow("case and blanks")
        << QStringLiteral("  ЗАПОРОЖ  трансформатор ") << serial
        << QStringLiteral("Запорож-трансформатор") << serial << true << true;
    // "ТМЗ" typed with the Latin T and M.
    QTest::newRow("Latin look-alikes")
        << QStringLiteral("TMЗ") << serial << QStringLiteral("ТМЗ") << serial << true << true;
    QTest::newRow("serial with spaces")
        << plant << QStringLiteral("SN 77 123") << plant << serial << true << true;
    QTest::newRow("serial with a Cyrillic С")
        << plant << QStringLiteral("С-15") << plant << QStringLiteral("C15") << true << true;
    // A missing maker is not taken as a match for any maker: the units stay apart and only the
    // serial key agrees. onlyTheSerialMatchingIsAskedOnce() builds on this case.
    QTest::newRow("empty maker") << QString() << serial << plant << serial << false << true;
    QTest::newRow("another maker")
        << QStringLiteral("Тольятти") << serial << plant << serial << false << true;
    QTest::newRow("another serial")
        << plant << serial << plant << QStringLiteral("SN-77124") << false << false;
    // Keys have a limited length, and cutting these two at the limit would make them equal. The
    // last of 3001 characters still has to count.
    const QString longSerial(3000, QLatin1Char('7'));
    QTest::newRow("long serials differing at the end")
        << plant << longSerial + QLatin1Char('1') << plant << longSerial + QLatin1Char('2') << false
        << false;
}

void TestArchiveStore::unitKeysReadTheMakerInItsNormalForm()
{
    QFETCH(QString, maker);
    QFETCH(QString, serial);
    QFETCH(QString, otherMaker);
    QFETCH(QString, otherSerial);
    QFETCH(bool, sameUnit);
    QFETCH(bool, sameSerial);
    ObjectRecord one, other;
    one.manufacturingPlantName = maker;
    one.transformerSerialNumber = serial;
    other.manufacturingPlantName = otherMaker;
    other.transformerSerialNumber = otherSerial;
    QCOMPARE(ArchiveCodec::unitKey(one) == ArchiveCodec::unitKey(other), sameUnit);
    QCOMPARE(ArchiveCodec::serialKey(one) == ArchiveCodec::serialKey(other), sameSerial);
    // The limit holds for the 3000-character serial as well; longer keys could exceed what the
    // server's index accepts.
    QVERIFY(ArchiveCodec::unitKey(one).size() <= ArchiveCodec::keyLimit);
    QVERIFY(ArchiveCodec::serialKey(one).size() <= ArchiveCodec::keyLimit);
}

// Texts as the database drivers give them, each with the failure it stands for. Inside this
// function F is the failure type and hides the file's F for measurement fields.
void TestArchiveStore::driverTextsTellTheFailure_data()
{
    using F = ArchiveStore::Failure;
    QTest::addColumn<QString>("text");
    QTest::addColumn<F>("failure");
    QTest::newRow("no socket")
        << QStringLiteral(
               "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: No such file or "
               "directory\n\tIs the server running locally?\nQPSQL: Unable to connect")
        << F::Unreachable;
    QTest::newRow("refused") << QStringLiteral("connection to server at \"10.0.0.9\", port "
                                               "5432 failed: Connection refused")
                             << F::Unreachable;
    QTest::newRow("dropped") << QStringLiteral("server closed the connection unexpectedly")
                             << F::Unreachable;
    // Begins like the unreachable cases and also contains "failed", so the timeout has to be
    // recognised by its own words and not by the start of the text.
    QTest::newRow("silent") << QStringLiteral("connection to server at \"127.0.0.1\", port "
                                              "39 failed: timeout expired")
                            << F::Timeout;
    QTest::newRow("wrong password")
        << QStringLiteral("FATAL:  password authentication failed for user \"engineer\"")
        << F::Authentication;
    QTest::newRow("no password") << QStringLiteral("fe_sendauth: no password supplied")
                                 << F::Authentication;
    // Here the driver has added its own words to the database's message, so the phrase must be
    // found inside a longer text.
    QTest::newRow("locked") << QStringLiteral("database is locked Unable to fetch row") << F::Busy;
    QTest::newRow("full") << QStringLiteral("database or disk is full") << F::DiskFull;
    QTest::newRow("not a database") << QStringLiteral("file is not a database") << F::Damaged;
}

void TestArchiveStore::driverTextsTellTheFailure()
{
    QFETCH(QString, text);
    QFETCH(ArchiveStore::Failure, failure);
    QCOMPARE(ArchiveStore::classify(text), failure);
}

void TestArchiveStore::onlyTheSerialMatchingIsAskedOnce()
{
    const ArchiveLocation location = freshArchive();
    if (QTest::currentTestFailed())
        return;
    ArchiveStore store;
    QVERIFY2(store.open(location), qPrintable(store.lastError()));
    // Both files carry the same serial number, but the stray one names no maker. Their serial keys
    // are therefore equal and their unit keys different.
    Unit known{QStringLiteral("SN-77123"), QStringLiteral("Т-7"), QString(),
               QStringLiteral("3.1.2020")};
    Unit stray = known;
    stray.manufacturer.clear();
    stray.date = QStringLiteral("3.1.2027");
    const auto outcome = [&](const QString &name, const Unit &unit) {
        return ArchiveIndexer::recordFile(store, write(name, unitFile(unit)));
    };
    QCOMPARE(outcome(QStringLiteral("known.orx"), known).outcome, ArchiveStore::Outcome::Recorded);
    QCOMPARE(outcome(QStringLiteral("stray.orx"), stray).outcome, ArchiveStore::Outcome::Recorded);
    // Maker and serial number are enough to work out the keys, so these records need nothing else
    // from the files.
    ObjectRecord strayRecord, knownRecord;
    strayRecord.transformerSerialNumber = stray.serial;
    knownRecord.transformerSerialNumber = known.serial;
    knownRecord.manufacturingPlantName = known.manufacturer;
    const QString strayKey = ArchiveCodec::unitKey(strayRecord);
    const QString knownKey = ArchiveCodec::unitKey(knownRecord);
    QCOMPARE(store.sameSerialUnits(strayKey, ArchiveCodec::serialKey(strayRecord)),
             QStringList{knownKey});

    // "No" is remembered too: not asked again.
    QVERIFY(store.rememberAnswer(strayKey, knownKey, false));
    QVERIFY(store.sameSerialUnits(strayKey, ArchiveCodec::serialKey(strayRecord)).isEmpty());
    QVERIFY(store.sameUnitAs(strayKey).isEmpty());
    // A later answer for the same pair replaces the earlier one. From then on a record with the
    // stray key is assigned to the known unit, as unitOf() shows.
    QVERIFY(store.rememberAnswer(strayKey, knownKey, true));
    QCOMPARE(store.sameUnitAs(strayKey), knownKey);
    QCOMPARE(store.unitOf(strayRecord, {}), knownKey);
    // Brings the test already recorded under the stray key over to the known unit; afterwards the
    // stray unit has no tests and is no longer found.
    QVERIFY2(store.mergeUnits(strayKey, knownKey, QStringLiteral("ivanov")),
             qPrintable(store.lastError()));
    const QList<ArchivedTest> tests = store.unitTests(knownKey);
    QCOMPARE(tests.size(), 2);
    // The baseline of the unit is still its earliest test.
    QCOMPARE(store.baselineOf(knownKey)->testedAt.date(), QDate(2020, 1, 3));
    QCOMPARE(store.findUnits({}).size(), 1);
}

void TestArchiveStore::unitChangesAreJournalledAndUndone()
{
    const ArchiveLocation location = freshArchive();
    if (QTest::currentTestFailed())
        return;
    ArchiveStore store;
    QVERIFY2(store.open(location), qPrintable(store.lastError()));
    const Unit units[] = {
        {QStringLiteral("100"), QStringLiteral("Т-1"), QString(), QStringLiteral("1.1.2010")},
        {QStringLiteral("100"), QStringLiteral("Т-1"), QString(), QStringLiteral("1.1.2015")},
        {QStringLiteral("200"), QStringLiteral("Т-2"), QString(), QStringLiteral("1.1.2020")},
    };
    QList<qint64> ids;
    for (const Unit &unit : units)
        ids << ArchiveIndexer::recordFile(store,
                                          write(unit.date + QStringLiteral(".orx"), unitFile(unit)))
                   .id;
    const auto keyOf = [&](const QString &serial) {
        ArchiveQuery query;
        query.serialNumber = serial;
        return store.findUnits(query).value(0).unitKey;
    };
    const QString first = keyOf(QStringLiteral("100"));
    const QString second = keyOf(QStringLiteral("200"));
    // Tests of the first unit / tests of the second / units found. It starts at 2/1/2, and a unit
    // that loses its last test drops out of the third number.
    const auto counts = [&] {
        return QStringLiteral("%1/%2/%3")
            .arg(store.unitTests(first).size())
            .arg(store.unitTests(second).size())
            .arg(store.findUnits({}).size());
    };
    // Recording files is not a change to undo. Neither is the baseline mark set next: the last
    // undo in this test finds nothing although the mark was made.
    QVERIFY(!store.lastChange());
    QVERIFY(store.markBaseline(ids[1]));

    QVERIFY2(store.moveTest(ids[1], second, QStringLiteral("petrov")),
             qPrintable(store.lastError()));
    QCOMPARE(counts(), QStringLiteral("1/2/2"));
    const std::optional<ArchiveStore::Change> change = store.lastChange();
    QVERIFY(change);
    QCOMPARE(change->kind, QStringLiteral("move"));
    QCOMPARE(change->who, QStringLiteral("petrov"));
    QVERIFY(change->at.secsTo(QDateTime::currentDateTime()) < 60);
    // The test marked went with the move: the first unit falls back to its earliest.
    QCOMPARE(store.baselineOf(first)->id, ids[0]);
    QVERIFY(store.undoLastChange());
    QCOMPARE(counts(), QStringLiteral("2/1/2"));
    // Undoing a move gives back the baseline mark too, not only the test; otherwise the unit would
    // stay on its earliest test.
    QCOMPARE(store.baselineOf(first)->id, ids[1]);

    QVERIFY(store.mergeUnits(second, first, QStringLiteral("petrov")));
    QCOMPARE(counts(), QStringLiteral("3/0/1"));
    // Counts the tests that the merge moved, here the single one of the second unit.
    QCOMPARE(store.lastChange()->tests, 1);
    QVERIFY(store.removeTest(ids[0], QStringLiteral("sidorov")));
    QCOMPARE(counts(), QStringLiteral("2/0/1"));
    QCOMPARE(store.lastChange()->kind, QStringLiteral("remove"));
    // Undone last change first: the removal, then the merge.
    QVERIFY(store.undoLastChange());
    QCOMPARE(counts(), QStringLiteral("3/0/1"));
    QVERIFY(store.undoLastChange());
    QCOMPARE(counts(), QStringLiteral("2/1/2"));
    // The journal is used up. An undo is not recorded as a change itself, or this call would bring
    // the merge back.
    QVERIFY(!store.undoLastChange());
    QVERIFY(!store.moveTest(424242, first, QStringLiteral("petrov")));
    QCOMPARE(counts(), QStringLiteral("2/1/2"));
}

// Values no editor would let through still never fail a store or a search: a server's index
// row holds about 2.7 kB, SQLite's LIKE refuses patterns over 50 kB, PostgreSQL's text no NUL.
void TestArchiveStore::longAndOddValuesAreStoredAndFound()
{
    const ArchiveLocation location = freshArchive();
    if (QTest::currentTestFailed())
        return;
    ArchiveStore store;
    QVERIFY2(store.open(location), qPrintable(store.lastError()));
    // The serial number is longer than an index row allows, and the maker set below takes 6000
    // bytes in UTF-8, so the stored values cannot serve as index keys in full.
    Unit unit{QString(3000, QLatin1Char('9')) + QStringLiteral("-X"), QStringLiteral("Т-1"),
              QStringLiteral("ГРЭС"), QStringLiteral("1.1.2020")};
    unit.manufacturer = QString(3000, QChar(u'Ж'));
    const FileOutcome outcome =
        ArchiveIndexer::recordFile(store, write(QStringLiteral("long.orx"), unitFile(unit)));
    QVERIFY2(outcome.outcome == ArchiveStore::Outcome::Recorded, qPrintable(outcome.reason));
    ArchivedObject withNul = *store.load(outcome.id);
    // A made-up hash makes the copy a new file to the archive; with the original one it would be
    // reported as already recorded.
    withNul.sha256 = QByteArray(32, '\x01');
    withNul.record.objectName = QStringLiteral("Т-2") + QChar(0) + QStringLiteral("б");
    // record() writes the id of the new row into its argument. The load that follows relies on
    // this: with the old id it would return the first object, "Т-1".
    QCOMPARE(store.record(withNul), ArchiveStore::Outcome::Recorded);
    QCOMPARE(store.load(withNul.id)->record.objectName, QStringLiteral("Т-2б"));

    // The first text is twenty times longer than the stored run of nines and still has to find it,
    // so an overlong search is shortened instead of refused. In the second the NUL is ignored.
    const QString searches[] = {QString(60000, QLatin1Char('9')), QStringLiteral("9") + QChar(0),
                                QString(3000, QLatin1Char('9'))};
    for (const QString &text : searches) {
        ArchiveQuery query;
        query.anyText = text;
        const QList<ArchivedUnit> found = store.findUnits(query);
        // findUnits() returns an empty list both for no match and for a failed statement; only
        // lastError() tells the two apart.
        QVERIFY2(store.lastError().isEmpty(), qPrintable(store.lastError()));
        QCOMPARE(found.size(), 1);
        // Both objects belong to one unit although their names differ, because the key is made
        // from maker and serial number only.
        QCOMPARE(found[0].testCount, 2);
    }
}

void TestArchiveStore::aForeignDatabaseIsLeftUnchanged()
{
    const QString path = dir.filePath(QStringLiteral("accounts.sqlite"));
    {
        RawConnection raw(ArchiveLocation::local(path));
        QVERIFY(raw.db.open());
        QSqlQuery query(raw.db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE customers (name TEXT)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO customers VALUES ('Иванов')")));
    }
    // Read after the raw connection has closed, so the table is completely in the file and the
    // comparison after the refused opening is a fair one.
    const QByteArray before = fileBytes(path);
    ArchiveStore store;
    QVERIFY(!store.open(ArchiveLocation::local(path)));
    QCOMPARE(store.lastFailure(), ArchiveStore::Failure::Foreign);
    QVERIFY2(store.lastError().contains(QStringLiteral("customers")),
             qPrintable(store.lastError()));
    QCOMPARE(fileBytes(path), before);
    // Not switched to write-ahead logging either.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

void TestArchiveStore::anEmptySchemaTableGivesAReason()
{
    const QString path = dir.filePath(QStringLiteral("emptied.sqlite"));
    {
        ArchiveStore store;
        QVERIFY(store.open(ArchiveLocation::local(path)));
    }
    {
        RawConnection raw(ArchiveLocation::local(path));
        QVERIFY(raw.db.open());
        QSqlQuery query(raw.db);
        // The table remains but has no version in it. Such a file is neither new nor of a known
        // version, so opening has to fail and name the table.
        QVERIFY(query.exec(QStringLiteral("DELETE FROM archive_schema")));
    }
    ArchiveStore store;
    QVERIFY(!store.open(ArchiveLocation::local(path)));
    QVERIFY2(store.lastError().contains(QStringLiteral("archive_schema")),
             qPrintable(store.lastError()));
}

// A few bytes flipped inside a table page: the file still opens, fails its integrity check, and
// is read but never written.
void TestArchiveStore::aDamagedFileIsReadButNeverWritten()
{
    const QString path = dir.filePath(QStringLiteral("flipped.sqlite"));
    {
        ArchiveStore store;
        QVERIFY(store.open(ArchiveLocation::local(path)));
        // Forty objects of forty points give the file enough pages for the damage below to land
        // among the tables.
        for (int i = 0; i < 40; ++i) {
            const Unit unit{QStringLiteral("F-%1").arg(i), QStringLiteral("Т-%1").arg(i),
                            QStringLiteral("ГРЭС"), QStringLiteral("1.1.2020")};
            QCOMPARE(ArchiveIndexer::recordFile(
                         store, write(QStringLiteral("flip/%1.orx").arg(i), unitFile(unit, 40)))
                         .outcome,
                     ArchiveStore::Outcome::Recorded);
        }
    }
    // The data must have moved from the write-ahead log into the main file when the store closed.
    // Pages still in the log would be read in place of the ones damaged below.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")) ||
            QFileInfo(path + QStringLiteral("-wal")).size() == 0);
    QByteArray bytes = fileBytes(path);
    // SQLite keeps the page size in its file header as two bytes from offset 16, high byte first:
    // 0x10 0x00 means 4096.
    const int pageSize = qFromBigEndian<quint16>(bytes.constData() + 16);
    // With at least nine pages, the fifth from the end is at least the fifth from the start, so
    // the first page with the file header stays intact and the file is still taken for SQLite.
    QVERIFY(bytes.size() > 8 * pageSize);
    // The page header of the fifth page from the end: a b-tree page of the archive's tables.
    const qsizetype page = bytes.size() - 5 * pageSize;
    // The first byte of a b-tree page gives its type, and 0x55 is none of the types SQLite knows;
    // the remaining bytes spoil the page's cell counts and offsets.
    for (int i = 0; i < 8; ++i)
        bytes[page + i] = char(0x55);
    QVERIFY(writeFile(path, bytes));

    ArchiveStore store;
    const bool opened = store.open(ArchiveLocation::local(path));
    // Two results are right: the archive opens and reports itself damaged, or it is refused as
    // damaged. Only the first leaves something more to check.
    QVERIFY2(opened ? store.isDamaged() : store.lastFailure() == ArchiveStore::Failure::Damaged,
             qPrintable(store.lastError()));
    if (!opened)
        return;
    // Taken after the opening, so the last comparison covers exactly the refused record, the
    // refused mark and the closing of the store.
    const QByteArray damagedBytes = fileBytes(path);
    ArchivedObject object;
    // A hash no recorded file has, so the attempt cannot end early as already recorded and has to
    // be refused because of the damage.
    object.sha256 = QByteArray(32, '\x02');
    object.record.transformerSerialNumber = QStringLiteral("NEW");
    QCOMPARE(store.record(object), ArchiveStore::Outcome::Failed);
    QCOMPARE(store.lastFailure(), ArchiveStore::Failure::Damaged);
    QVERIFY(!store.markBaseline(1));
    store.close();
    QCOMPARE(fileBytes(path), damagedBytes);
}

// Expands to main(), which isolates the home directory before the application object exists. The
// moc output is included after it because the class with Q_OBJECT is defined in this source file
// and not in a header.
ORVIX_TEST_MAIN(TestArchiveStore)
#include "tst_archivestore.moc"
