/*
 * Times the archive's main jobs against a floor or a fixed limit: indexing a folder of object
 * files, searching 10 000 units, listing one unit's history and saving through the window.
 * archiveRows runs these one after another and gathers a result row for each, with the floor, the
 * measured time, a target and a note. The row builders make their own fixtures, mostly from
 * unitRecord and testBlocks, which return the same data for the same numbers, so a unit can be
 * rebuilt later to find it again. Stores and SQL connections are closed before their SQLite files
 * are deleted.
 */
#include "archive/archivecodec.h"
#include "archive/archiveindexer.h"
#include "archive/archivesession.h"
#include "archive/archivestore.h"
#include "archive/sha256.h"
#include "bench_rows.h"
#include "benchfixtures.h"
#include "benchsupport.h"
#include "mainwindow/archivecontroller.h"
#include "mainwindow/mainwindow.h"
#include "pgtestserver.h"
#include "scriptedprompts.h"
#include "transformer/objectfile.h"
#include "transformer/qtransformer.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

namespace Bench {

namespace {

using F = MeasurementField;

// The folder: 250 units tested four times each, three sweeps of 1000 points per test.
constexpr int folderObjects = 1000;
// Object i belongs to unit i / testsPerUnit and is its test i % testsPerUnit, so i = 7 is test 3
// of unit 1.
constexpr int testsPerUnit = 4;
constexpr int folderMeasurements = 3;
constexpr int folderPoints = 1000;
// The search: 10 000 units of one short test each, and one unit tested every year for 20 years.
constexpr int searchUnits = 10000;
// Counts the test the unit gets with all the others, so the fill adds only 19 more.
constexpr int historyTests = 20;
// Takes the floor's place in the search rows, with a target of 1.0, because a search has a limit
// to keep rather than a bare equivalent.
constexpr double searchTargetMs = 50.0;
// Searches take milliseconds: enough of them for a steady median whatever --runs says.
constexpr int searchRuns = 31;

// Units take a site by unit % 10, so each name covers 1000 of the 10 000 units. The site search
// looks for the first name, written in lower case, so changing that entry changes what the search
// finds.
const char *const sites[] = {"ПС Северная 110 кВ",
                             "ПС Южная 220 кВ",
                             "ПС Заречная 35 кВ",
                             "ПС Лесная 110 кВ",
                             "ПС Озёрная 500 кВ",
                             "ГЭС Верхняя",
                             "ТЭЦ-3",
                             "ПС Степная 110 кВ",
                             "ПС Горная 220 кВ",
                             "ПС Новая 35 кВ"};

// Depends on the unit number alone. historyRow relies on this: it builds the record again to get
// the key under which the tests were stored.
ObjectRecord unitRecord(int unit)
{
    ObjectRecord record;
    record.objectName = QStringLiteral("Т-%1 ТДТН-40000/110").arg(unit % 4 + 1);
    record.manufacturingPlantName = QStringLiteral("Завод силовых трансформаторов");
    // Padded to five digits: unit 471 becomes SN-00471. The padding decides how many serials
    // contain the text the serial search looks for.
    record.transformerSerialNumber = QStringLiteral("SN-%1").arg(unit, 5, 10, QLatin1Char('0'));
    record.objectPlaceName = QString::fromUtf8(sites[unit % std::size(sites)]);
    record.measuringOrganisationName = QStringLiteral("Служба диагностики");
    return record;
}

// Test number and measurement index set the dates: test 3, m = 2 gives 3.6.2008. The index is also
// the day of June less one, so more than 30 measurements would run past the end of the month.
QList<MeasurementBlock> testBlocks(int test, int measurements, int points)
{
    const QStringList inputs{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    QList<MeasurementBlock> blocks;
    for (int m = 0; m < measurements; ++m) {
        MeasurementBlock block;
        block.setText(F::Date, QStringLiteral("%1.6.%2").arg(1 + m).arg(2005 + test));
        block.setText(F::Time, QStringLiteral("10:%1").arg(m % 60, 2, 10, QLatin1Char('0')));
        block.setText(F::InputTerminalName, inputs[m % inputs.size()]);
        block.setText(F::OutputTerminalName, QStringLiteral("N"));
        block.ranges = {{25, 20, 100, 1}, {200, 100, 2000000, 1}};
        // The second argument differs between the sweeps of one unit while a test has at most 7 of
        // them: tests 0 and 1 with three sweeps use 0 to 2 and 7 to 9.
        block.points = sweep(points, test * 7 + m);
        blocks.append(block);
    }
    return blocks;
}

// False when the file can't be opened or the writer reports failure; the writer isn't called on a
// file that didn't open.
bool writeObject(const QString &path, const ObjectRecord &record,
                 const QList<MeasurementBlock> &blocks)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && ObjectFile::write(&file, record, blocks);
}

// SQLite may keep a write-ahead log, its shared memory or a rollback journal beside the database.
// One left behind could be taken as belonging to the next database of the same name. Removing a
// file that isn't there does no harm.
void removeArchive(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// Every file read and parsed by the object reader, as Add Folder reads it.
void readAll(const QStringList &files)
{
    for (const QString &path : files) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QBuffer buffer;
        // QBuffer takes new data only while closed, so the bytes go in before open.
        buffer.setData(file.readAll());
        buffer.open(QIODevice::ReadOnly);
        ObjectRecord record;
        QList<MeasurementBlock> blocks;
        ObjectFile::read(&buffer, record, blocks, {}, false, false);
    }
}

// The rows an archive holds, every column, read back to be inserted again by plain SQL.
struct Table
{
    QString name;
    QStringList columns;
    QList<QVariantList> rows;
};

// Objects come first and measurements second. The floor inserts in this order, so the objects
// exist before the measurements that point to them by object_id, and indexRow's note reads the two
// row counts by position.
QList<Table> rowsOf(const QString &archiveFile)
{
    const QString connection = QStringLiteral("bench-archive-rows");
    QList<Table> tables;
    {
        // The connection and its queries live in this inner block because removeDatabase needs
        // them gone; otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(archiveFile);
        db.open();
        for (const char *name : {"objects", "measurements"}) {
            Table table{QLatin1String(name), {}, {}};
            QSqlQuery select(db);
            // Rows are read once from first to last, so the driver needn't cache them for going
            // back.
            select.setForwardOnly(true);
            select.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table.name));
            const QSqlRecord columns = select.record();
            for (int i = 0; i < columns.count(); ++i)
                table.columns << columns.fieldName(i);
            while (select.next()) {
                QVariantList row;
                for (int i = 0; i < columns.count(); ++i)
                    row << select.value(i);
                table.rows << row;
            }
            tables << table;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return tables;
}

// The floor of Add Folder: every file read, its SHA-256 taken and its points scanned as the
// opening's floor scans them; then the rows the archive ends up with inserted by plain SQL into
// an archive of the same schema, in one transaction.
void addFolderFloor(const QStringList &files, const QList<Table> &tables, const QString &archive)
{
    for (const QString &path : files) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        // The digest is dropped: only the time to compute it counts towards the floor.
        Sha256::of(bytes);
        scanPoints(bytes);
    }
    const QString connection = QStringLiteral("bench-archive-floor");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(archive);
        db.open();
        // Without one transaction around them, each insert would be a commit of its own, and the
        // floor would measure commits rather than inserts.
        db.transaction();
        for (const Table &table : tables) {
            QSqlQuery insert(db);
            // Prepared once per table and run for each row. Three columns a, b, c give (a, b, c)
            // VALUES (?, ?, ?). The id column is among them, so the rows keep their ids and the
            // target archive must start empty.
            insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table.name, table.columns.join(QLatin1String(", ")),
                                    QStringList(table.columns.size(), QStringLiteral("?"))
                                        .join(QLatin1String(", "))));
            for (const QVariantList &row : table.rows) {
                for (int i = 0; i < row.size(); ++i)
                    insert.bindValue(i, row[i]);
                insert.exec();
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// An empty archive of the store's schema.
void createArchive(const QString &archiveFile)
{
    removeArchive(archiveFile);
    ArchiveStore store;
    store.open(ArchiveLocation::local(archiveFile));
}

// Fills an archive once untimed to learn the rows the floor must insert, then times floor and
// indexing in turn, so that a slow spell of the machine falls on both.
Row indexRow(int runs, const QString &workDir)
{
    const QString folder = workDir + QStringLiteral("/archive-folder");
    QDir().mkpath(folder);
    qint64 bytes = 0;
    for (int i = 0; i < folderObjects; ++i) {
        const QString path = folder + QStringLiteral("/%1.orx").arg(i, 4, 10, QLatin1Char('0'));
        writeObject(path, unitRecord(i / testsPerUnit),
                    testBlocks(i % testsPerUnit, folderMeasurements, folderPoints));
        bytes += QFileInfo(path).size();
    }
    const QStringList files = ArchiveIndexer::objectFilesUnder(folder);
    const QString archiveFile = workDir + QStringLiteral("/index-bench.sqlite");

    // The rows the floor inserts: those the archive holds after Add Folder.
    ArchiveIndexer::FolderSummary summary;
    createArchive(archiveFile);
    {
        // The block ends the store's life before rowsOf opens its own connection to the same file.
        ArchiveStore store;
        store.open(ArchiveLocation::local(archiveFile));
        summary = ArchiveIndexer::indexFolder(store, folder);
    }
    const QList<Table> tables = rowsOf(archiveFile);
    const QString floorFile = workDir + QStringLiteral("/index-floor.sqlite");
    QList<double> floors, measured;
    for (int i = 0; i < runs; ++i) {
        // The last closure makes a new empty archive before the run. The floor inserts explicit
        // ids, which would clash with those of an earlier run.
        floors += timeRuns(
            1, [&] { addFolderFloor(files, tables, floorFile); },
            [&] { createArchive(floorFile); });
        // Starts from an empty archive too, so that every file is new to it. Opening the store is
        // part of the measured time.
        measured += timeRuns(
            1,
            [&] {
                ArchiveStore store;
                store.open(ArchiveLocation::local(archiveFile));
                summary = ArchiveIndexer::indexFolder(store, folder);
            },
            [&] { createArchive(archiveFile); });
    }
    // Goes only into the note, to show how much of the indexing is parsing.
    const double readerMs = medianMs(runs, [&] { readAll(files); });
    const Medians indexing{median(floors), median(measured)};
    // Taken from the archive the last measured run left, so it has to come before the removal.
    const qint64 archived = QFileInfo(archiveFile).size();
    removeArchive(archiveFile);
    removeArchive(floorFile);
    // The title spells out 1000 objects, so it needs changing together with folderObjects; the
    // note takes its figures from the constants.
    return Row{QStringLiteral("Add Folder: 1000 objects into the archive"),
               QStringLiteral("SHA-256 and point scan of each file, the rows by plain SQL"),
               indexing.floor,
               indexing.measured,
               QStringLiteral("ms"),
               2.0,
               QStringLiteral("%1 files read of %2 (%3 MB, %4 sweeps of %5 points each); "
                              "SQLite file %6 MB, %7 + %8 rows in one transaction for the floor; "
                              "the object reader alone over the files: %9 ms")
                   .arg(summary.read)
                   .arg(files.size())
                   .arg(bytes / 1e6, 0, 'f', 0)
                   .arg(folderMeasurements)
                   .arg(folderPoints)
                   .arg(archived / 1e6, 0, 'f', 0)
                   .arg(tables.value(0).rows.size())
                   .arg(tables.value(1).rows.size())
                   .arg(readerMs, 0, 'f', 0)};
}

// The bare query the history needs: the unit's tests by date with their measurement counts,
// every value read, through Qt SQL on the same archive, prepared once as the store's is.
double bareHistoryMs(const ArchiveLocation &location, const QString &unitKey)
{
    const QString connection = QStringLiteral("bench-archive-bare");
    // Chooses the driver and what the database name means: a name on the server or a file path.
    // The SQLite driver makes no use of host, port and user.
    const bool server = location.kind == ArchiveLocation::Kind::Server;
    double ms = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(server ? location.databaseName : location.filePath);
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setUserName(location.userName);
        db.open();
        {
            // The query has a block of its own so that the prepared statement is released before
            // the connection closes.
            QSqlQuery select(db);
            select.setForwardOnly(true);
            select.prepare(
                QStringLiteral("SELECT o.id, o.unit_key, o.tested_at, o.recorded_at, "
                               "o.object_name, o.file_path, (SELECT COUNT(*) FROM measurements m "
                               "WHERE m.object_id = o.id), o.sha256 FROM objects o WHERE "
                               "o.unit_key = ? ORDER BY o.tested_at, o.id"));
            ms = medianMs(searchRuns, [&] {
                select.bindValue(0, unitKey);
                select.exec();
                QVariantList values;
                while (select.next()) {
                    // Eight is the number of columns in the SELECT above, the measurement count
                    // among them; the two must change together.
                    for (int column = 0; column < 8; ++column)
                        values << select.value(column);
                }
                // Frees the result while keeping the statement prepared, ready for the next bind
                // and exec.
                select.finish();
            });
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ms;
}

// Fills the archive with the search's units and the one unit tested every year.
bool fillSearchArchive(ArchiveStore &store)
{
    // Gives each object one measurement of 20 points. Only a Failed outcome counts as an error.
    const auto record = [&](const ObjectRecord &unit, int test, int n) {
        ArchivedObject object;
        object.record = unit;
        object.blocks = testBlocks(test, 1, 20);
        object.filePath = QStringLiteral("/archive/%1.orx").arg(n);
        // Hashes the running number instead of a file, as no file is written at that path. Each
        // object thus has a digest of its own and can't pass for one already archived.
        object.sha256 = QCryptographicHash::hash(QByteArray::number(n), QCryptographicHash::Sha256);
        return store.record(object) != ArchiveStore::Outcome::Failed;
    };
    int n = 0;
    for (int unit = 0; unit < searchUnits; ++unit) {
        if (!record(unitRecord(unit), 0, n++))
            return false;
    }
    // Unit 5007, serial SN-05007, from the middle of the range. It already has test 0 from the
    // loop above; tests 1 to 19 bring it to 20, dated 2005 to 2024, and the archive to 10 019
    // objects.
    const ObjectRecord tested = unitRecord(searchUnits / 2 + 7);
    for (int test = 1; test < historyTests; ++test) {
        if (!record(tested, test, n++))
            return false;
    }
    return true;
}

Row historyRow(ArchiveStore &store, const ArchiveLocation &location, const QString &backend)
{
    // Must name the same unit as fillSearchArchive, or the history comes back without the twenty
    // tests.
    const QString unitKey = ArchiveCodec::unitKey(unitRecord(searchUnits / 2 + 7));
    int historyFound = 0;
    const double historyMs =
        medianMs(searchRuns, [&] { historyFound = store.unitTests(unitKey).size(); });
    const double bareMs = bareHistoryMs(location, unitKey);
    // Both medians are in milliseconds and shown in microseconds: 0.35 ms becomes 350 us.
    return Row{QStringLiteral("a unit's history among 10 000 units (%1)").arg(backend),
               QStringLiteral("the bare Qt SQL query of its tests, prepared once"),
               bareMs * 1000,
               historyMs * 1000,
               QStringLiteral("us"),
               1.5,
               QStringLiteral("%1 tests, with their measurement counts and the baseline")
                   .arg(historyFound)};
}

QList<Row> searchRows(const QString &workDir)
{
    // Many small commits: on tmpfs when there is one, so that filling is not the disk's fsync.
    const QString shm = QStringLiteral("/dev/shm");
    const QString dir = QFileInfo(shm).isWritable() ? shm : workDir;
    // The process id keeps two benchmarks running at once from sharing a file in a common
    // directory.
    const QString archiveFile =
        dir +
        QStringLiteral("/orvix-bench-search-%1.sqlite").arg(QCoreApplication::applicationPid());
    removeArchive(archiveFile);
    ArchiveStore store;
    // An empty list leaves out these rows only; archiveRows goes on with the rest.
    if (!store.open(ArchiveLocation::local(archiveFile))) {
        std::fprintf(stderr, "archive: %s\n", qPrintable(store.lastError()));
        return {};
    }
    QElapsedTimer filling;
    filling.start();
    fillSearchArchive(store);
    const double fillSeconds = filling.elapsed() / 1000.0;

    ArchiveQuery serial;
    // Eleven serials contain this text: SN-00471 and SN-04710 to SN-04719.
    serial.anyText = QStringLiteral("0471");
    int serialFound = 0;
    const double serialMs =
        medianMs(searchRuns, [&] { serialFound = store.findUnits(serial).size(); });
    ArchiveQuery site;
    // A broad search, in contrast to the serial: 1000 units stand at this site, so the query's
    // limit can decide how many are listed.
    site.anyText = QStringLiteral("северная");
    int siteFound = 0;
    const double siteMs = medianMs(searchRuns, [&] { siteFound = store.findUnits(site).size(); });
    // Runs before the store is closed; the bare query opens a second connection to the same file.
    const Row history =
        historyRow(store, ArchiveLocation::local(archiveFile), QStringLiteral("SQLite"));
    store.close();
    removeArchive(archiveFile);

    const QString filled = QStringLiteral("archive filled in %1 s").arg(fillSeconds, 0, 'f', 1);
    return {Row{QStringLiteral("search 10 000 units: part of a serial"),
                QStringLiteral("the 50 ms a search may take"), searchTargetMs, serialMs,
                QStringLiteral("ms"), 1.0,
                QStringLiteral("\"%1\": %2 units found; %3")
                    .arg(serial.anyText)
                    .arg(serialFound)
                    .arg(filled)},
            Row{QStringLiteral("search 10 000 units: a site"),
                QStringLiteral("the 50 ms a search may take"), searchTargetMs, siteMs,
                QStringLiteral("ms"), 1.0,
                QStringLiteral("\"%1\": %2 units listed (at most %3)")
                    .arg(site.anyText)
                    .arg(siteFound)
                    .arg(site.limit)},
            history};
}

// The same history on a PostgreSQL server of the benchmark's own, as the tests start one.
QList<Row> serverHistoryRows()
{
    // Declared before the store so that it is destroyed after it, and the server outlives the
    // store's connection.
    PgTestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "archive: no PostgreSQL server: %s\n",
                     qPrintable(server.failureReason()));
        return {};
    }
    const ArchiveLocation location = server.createDatabase(QStringLiteral("bench"));
    ArchiveStore store;
    if (!store.open(location) || !fillSearchArchive(store)) {
        std::fprintf(stderr, "archive: %s\n", qPrintable(store.lastError()));
        return {};
    }
    return {historyRow(store, location, QStringLiteral("PostgreSQL"))};
}

// Saving an object of 100 measurements through the window until the archive has the version:
// unchanged (the archive only hashes the file) against after a change (the new version recorded
// from the object in memory).
Row saveRow(int runs, const QString &workDir)
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    // Obtained from the window's controller, so it is used only while the window exists.
    ArchiveSession *session = window.archiveController()->session();
    const auto settle = [&] {
        // WaitForMoreEvents sleeps until an event comes instead of spinning, which would take
        // processor time from the work being measured.
        while (!session->isIdle()) // the session's last answer is an event that wakes the loop
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    const QString fileName = workDir + QStringLiteral("/archive-save.orx");
    writeObjectFile(fileName, 100, 2000);
    window.openObjectFile(fileName);
    settle();
    // An untimed save first, so that the file is as the window writes it and the archive has that
    // version. The unchanged saves then find nothing new. The slot is called by name, and the
    // direct connection runs it before invokeMethod returns.
    QMetaObject::invokeMethod(&window, "saveObject", Qt::DirectConnection);
    settle();
    int saves = 0;
    // Waiting for the session is part of the timed work, so the archive's share of a save is
    // counted and nothing is left over for the next one.
    const auto save = [&] {
        QMetaObject::invokeMethod(&window, "saveObject", Qt::DirectConnection);
        settle();
    };
    // Both sides run the same closure; the relabelling in the last one makes the difference. At
    // least 11 pairs are taken, however small runs is.
    const Medians medians = pairedMedians(std::max(runs, 11), save, save, [&] {
        ObjectRecord record = window.currentObject()->getRecord();
        // The counter gives a new label each time, so every changed save differs from all the
        // versions before it.
        record.objectLabel = QStringLiteral("save %1").arg(++saves);
        window.currentObject()->setRecord(record);
    });
    QFile::remove(fileName);
    return Row{QStringLiteral("save 100 measurements after a change, archived"),
               QStringLiteral("the same save unchanged, archived"),
               medians.floor,
               medians.measured,
               QStringLiteral("ms"),
               1.3,
               QStringLiteral("until the archive's thread has recorded the version; %1 versions")
                   .arg(saves)};
}

} // namespace

// Indexing is held to three rounds because each goes through 1000 files for the floor and again
// for the measurement. The searches and histories use their own count, and the PostgreSQL row is
// missing when no server starts.
QList<Row> archiveRows(int runs, const QString &workDir)
{
    QList<Row> rows{indexRow(std::min(runs, 3), workDir)};
    rows += searchRows(workDir);
    rows += serverHistoryRows();
    rows << saveRow(runs, workDir);
    return rows;
}

} // namespace Bench
