#include "bench_rows.h"
#include "benchfixtures.h"
#include "benchsupport.h"
#include "mainwindow/mainwindow.h"
#include "scriptedprompts.h"
#include "transformer/qtransformer.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTime>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Bench {

namespace {

constexpr int objectMeasurements = 100;
constexpr int objectPoints = 2000;

// The saved file cut at its point values: literal bytes and numbers in turn (literals has one
// more entry than numbers), so that the writer's floor makes the same bytes again.
struct SavedBytes
{
    std::vector<std::string> literals;
    std::vector<double> numbers;
};

SavedBytes cutAtNumbers(const QByteArray &bytes)
{
    SavedBytes cut;
    const char *const begin = bytes.constData();
    const char *const end = begin + bytes.size();
    const char *literal = begin;
    for (const char *p = begin;
         (p = static_cast<const char *>(memmem(p, size_t(end - p), "<Point ", 7)));) {
        p += 7;
        for (int i = 0; i < 3; ++i) {
            const char *const quote = static_cast<const char *>(std::memchr(p, '"', end - p));
            double number = 0;
            const char *const after = std::from_chars(quote + 1, end, number).ptr;
            cut.literals.emplace_back(literal, quote + 1);
            cut.numbers.push_back(number);
            literal = after;
            p = after + 1; // past the value's closing quote
        }
    }
    cut.literals.emplace_back(literal, end);
    return cut;
}

// The floor of saving: the same bytes made with std::to_chars into one buffer and one write,
// into a file committed as a save commits it (written in full, synced to the disk, renamed into
// place).
bool writeBytesOf(const SavedBytes &cut, const QString &fileName, QByteArray *made = nullptr)
{
    std::string bytes;
    bytes.reserve(cut.literals.size() * 24 + cut.numbers.size() * 12);
    char number[32];
    for (size_t i = 0; i < cut.numbers.size(); ++i) {
        bytes += cut.literals[i];
        bytes.append(number, std::to_chars(number, number + sizeof number, cut.numbers[i],
                                           std::chars_format::general, 6)
                                     .ptr -
                                 number);
    }
    bytes += cut.literals.back();
    if (made)
        *made = QByteArray(bytes.data(), qsizetype(bytes.size()));
    QSaveFile file(fileName);
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), qint64(bytes.size()));
    return file.commit();
}

// The floor of opening: the file's bytes read, each point found and its three numbers converted
// by std::from_chars, and nothing else.
int scanFile(const QString &fileName)
{
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    return scanPoints(file.readAll());
}

// What the library's reader takes for the same file: every token, every attribute turned into a
// double by QStringView::toDouble.
void readEveryValue(const QString &fileName)
{
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    volatile double sink = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute &attribute : xml.attributes())
            sink = sink + attribute.value().toDouble();
    }
}

QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void removeLog()
{
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                  QStringLiteral("/log.txt"));
}

QString objectFile(const QString &workDir, int measurements)
{
    const QString fileName = workDir + QStringLiteral("/object%1.orx").arg(measurements);
    if (!QFile::exists(fileName))
        writeObjectFile(fileName, measurements, objectPoints);
    return fileName;
}

// Open Object in the window, timed from the command to the window showing the object; each run
// starts from a new object, as the first open after a start does. The floor, the library's reader
// and the open run in turn.
struct OpenTimes
{
    double floor, library, measured;
};

OpenTimes openMedians(int runs, MainWindow &window, ScriptedPrompts &user, const QString &fileName)
{
    QList<double> floors, library, opens;
    for (int i = 0; i < runs; ++i) {
        floors += timeRuns(1, [&] { scanFile(fileName); });
        library += timeRuns(1, [&] { readEveryValue(fileName); });
        opens += timeRuns(
            1,
            [&] {
                user.paths << fileName;
                QMetaObject::invokeMethod(&window, "openObject", Qt::DirectConnection);
                QApplication::processEvents();
            },
            [&] {
                QMetaObject::invokeMethod(&window, "newObject", Qt::DirectConnection);
                QApplication::processEvents();
                removeLog();
            });
    }
    return {median(floors), median(library), median(opens)};
}

Row openRow(int runs, MainWindow &window, ScriptedPrompts &user, const QString &workDir,
            int measurements, double target)
{
    const QString fileName = objectFile(workDir, measurements);
    const OpenTimes opening = openMedians(runs, window, user, fileName);
    return Row{QStringLiteral("open object %1 x 2000 points").arg(measurements),
               QStringLiteral("the bytes read, each point found, std::from_chars"),
               opening.floor,
               opening.measured,
               QStringLiteral("ms"),
               target,
               QStringLiteral("%1 MB file, %2 measurements read, every debug line logged; "
                              "QXmlStreamReader taking every token and attribute "
                              "(QStringView::toDouble): %3 ms (%4x)")
                   .arg(QFile(fileName).size() / 1e6, 0, 'f', 1)
                   .arg(window.currentObject()->count())
                   .arg(opening.library, 0, 'f', 1)
                   .arg(opening.measured / opening.library, 0, 'f', 2)};
}

// Resident memory of this process now, in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

} // namespace

// Run in a process of its own, so that the peak is the opening's alone: how far the peak resident
// memory rises over what the window had before Open Object.
int probeOpenMemory(const QString &fileName)
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QApplication::processEvents();
    const qint64 before = residentBytes();
    user.paths << fileName;
    QMetaObject::invokeMethod(&window, "openObject", Qt::DirectConnection);
    QApplication::processEvents();
    std::printf("%lld %lld %d\n", peakResidentBytes() - before, residentBytes() - before,
                window.currentObject()->count());
    return 0;
}

QList<Row> objectFileRows(int runs, const QString &workDir)
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QApplication::processEvents();

    QList<Row> rows;
    rows << openRow(runs, window, user, workDir, 10, 0.0);
    rows << openRow(runs, window, user, workDir, objectMeasurements, 3.0);
    rows << openRow(std::min(runs, 3), window, user, workDir, 1000, 3.0);

    const QString fileName = objectFile(workDir, objectMeasurements);
    user.paths << fileName;
    QMetaObject::invokeMethod(&window, "openObject", Qt::DirectConnection);
    // The floor's bytes are checked against the file the save writes.
    QMetaObject::invokeMethod(&window, "saveObject", Qt::DirectConnection);
    const QByteArray saved = fileBytes(fileName);
    const SavedBytes cut = cutAtNumbers(saved);
    QByteArray made;
    writeBytesOf(cut, fileName + QStringLiteral(".floor"), &made);
    const Medians saving = pairedMedians(
        std::max(runs, 11), [&] { writeBytesOf(cut, fileName + QStringLiteral(".floor")); },
        [&] { QMetaObject::invokeMethod(&window, "saveObject", Qt::DirectConnection); }, removeLog);
    // Saved again unchanged, the file is one the archive holds: it hashes it and is done. Saved
    // after a change, the archive reads the new version back and records it.
    int saves = 0;
    const double changed = medianMs(
        std::max(runs, 11),
        [&] { QMetaObject::invokeMethod(&window, "saveObject", Qt::DirectConnection); },
        [&] {
            removeLog();
            ObjectRecord record = window.currentObject()->getRecord();
            record.objectLabel = QStringLiteral("save %1").arg(++saves);
            window.currentObject()->setRecord(record);
        });
    rows << Row{QStringLiteral("save the same object"),
                QStringLiteral("the same bytes by std::to_chars, one write, committed"),
                saving.floor,
                saving.measured,
                QStringLiteral("ms"),
                1.5,
                QStringLiteral("%1 MB, the floor's file beside the object's and committed as a "
                               "save commits (synced, renamed); its bytes %2 the saved file's; "
                               "saved after a change, which the archive records as a new "
                               "version: %3 ms (%4x)")
                    .arg(saved.size() / 1e6, 0, 'f', 1)
                    .arg(made == saved ? QStringLiteral("are") : QStringLiteral("DIFFER from"))
                    .arg(changed, 0, 'f', 1)
                    .arg(changed / saving.floor, 0, 'f', 2)};
    QFile::remove(fileName + QStringLiteral(".floor"));
    return rows;
}

namespace {

// A measured measurement at the end of the object, as a finished run or an import leaves it:
// points, a date, a box that can be ticked; ticked when `ticked`, which draws its curve.
void addMeasured(QTransformer *object, int points, bool ticked)
{
    const int row = object->count();
    object->insertMeasure(row, true);
    object->appendAChDataSet(row, sweep(points, row % 50));
    object->setMeasurementDateTime(row, QDate(2024, 3, 5), QTime(14, row % 60));
    object->setMeasureCheckable(row);
    if (ticked)
        object->setMeasureChecked(row, true, false);
}

// The median of adding the n-th measured measurement of `points` points, ticked, to an object of
// n - 1, timed from the insert to the window having laid out and repainted it. Each is taken out
// again (untimed) before the next.
struct InsertCost
{
    double total, insert;
};

InsertCost insertMedian(MainWindow &window, int rows, int points, int samples)
{
    QTransformer *object = window.currentObject();
    while (object->count() > rows - 1)
        object->deleteMeasure(object->count() - 1);
    while (object->count() < rows - 1)
        addMeasured(object, points, false);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<double> totals, inserts;
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer timer;
        timer.start();
        addMeasured(object, points, true);
        inserts << timer.nsecsElapsed() / 1e6;
        QApplication::processEvents();
        totals << timer.nsecsElapsed() / 1e6;
        object->setMeasureChecked(object->count() - 1, false, false);
        object->deleteMeasure(object->count() - 1);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // its cells
    }
    return {median(totals), median(inserts)};
}

// The floor: a row of six cells added at the end of a bare QTableWidget of `rows` - 1 rows in a
// window of the same size, and the events after it.
double bareRowMedian(const QSize &size, int rows, int samples)
{
    QTableWidget table(0, 6);
    table.resize(size);
    table.show();
    const auto addRow = [&table] {
        const int row = table.rowCount();
        table.insertRow(row);
        for (int c = 0; c < 6; ++c)
            table.setItem(row, c, new QTableWidgetItem(QString::number(row + c)));
    };
    while (table.rowCount() < rows - 1)
        addRow();
    QApplication::processEvents();
    QList<double> ms;
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer timer;
        timer.start();
        addRow();
        QApplication::processEvents();
        ms << timer.nsecsElapsed() / 1e6;
        table.removeRow(table.rowCount() - 1);
        QApplication::processEvents();
    }
    return median(ms);
}

} // namespace

QList<Row> insertRows()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QApplication::processEvents();
    QTransformer *object = window.currentObject();
    QTableWidget *table = object->getMeasureTable();
    // The window is made low enough for the table to show fewer than 10 rows: at 10 rows as at
    // 10 000 the view is then full and the same rows are painted, and the two differ only in the
    // rows the object holds.
    addMeasured(object, 10, false);
    QApplication::processEvents();
    const int shownRows = 8;
    window.resize(window.width(),
                  window.height() - table->viewport()->height() + shownRows * table->rowHeight(0));
    QApplication::processEvents();
    const int rowsInView = table->viewport()->height() / table->rowHeight(0);
    const QSize tableSize = table->size();

    constexpr int samples = 31;
    const InsertCost atTen = insertMedian(window, 10, objectPoints, samples);
    const double bareAtTen = bareRowMedian(tableSize, 10, samples);
    const InsertCost atThousand = insertMedian(window, 1000, objectPoints, samples);
    const double bareAtThousand = bareRowMedian(tableSize, 1000, samples);
    constexpr int shortPoints = 100;
    const InsertCost shortAtTen = insertMedian(window, 10, shortPoints, samples);
    const InsertCost shortAtTenThousand = insertMedian(window, 10000, shortPoints, samples);
    const double bareAtTenThousand = bareRowMedian(tableSize, 10000, samples);
    const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    return {Row{QStringLiteral("add the 10th measurement, 2000 points, ticked"),
                QStringLiteral("a bare QTableWidget row of 6 cells at 10"), bareAtTen, atTen.total,
                QStringLiteral("ms"), 0.0,
                QStringLiteral("the object's insert with its points, date and ticked box, then the "
                               "window's events: the dock's lists, the curve drawn, the table laid "
                               "out and repainted with %1 rows in view; the insert alone %2 ms")
                    .arg(rowsInView)
                    .arg(atTen.insert, 0, 'f', 2)},
            Row{QStringLiteral("add the 1000th measurement, 2000 points, ticked"),
                QStringLiteral("adding the 10th"), atTen.total, atThousand.total,
                QStringLiteral("ms"), 1.3,
                QStringLiteral("the insert alone %1 ms; against a bare QTableWidget row at 1000: "
                               "%2 ms (%3x)")
                    .arg(atThousand.insert, 0, 'f', 2)
                    .arg(bareAtThousand, 0, 'f', 2)
                    .arg(ratio(atThousand.total, bareAtThousand), 0, 'f', 2)},
            Row{QStringLiteral("add the 10 000th measurement, 100 points, ticked"),
                QStringLiteral("adding the 10th of 100 points"), shortAtTen.total,
                shortAtTenThousand.total, QStringLiteral("ms"), 1.3,
                QStringLiteral("flat: the check box cells of the rows out of view wait outside the "
                               "viewport, whose every repaint looks at all its children; the insert "
                               "alone %1 ms at 10 000, %2 ms at 10; against a bare QTableWidget row "
                               "at 10 000: %3 ms (%4x)")
                    .arg(shortAtTenThousand.insert, 0, 'f', 2)
                    .arg(shortAtTen.insert, 0, 'f', 2)
                    .arg(bareAtTenThousand, 0, 'f', 2)
                    .arg(ratio(shortAtTenThousand.total, bareAtTenThousand), 0, 'f', 2)}};
}

QList<Row> memoryRows(const QString &workDir)
{
    // The peak of opening 1000 measurements, in a process of its own.
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--probe-open"), objectFile(workDir, 1000)});
    probe.waitForFinished(300000);
    const QList<QByteArray> figures = probe.readAllStandardOutput().trimmed().split(' ');
    const double pointBytes = 1000.0 * objectPoints * sizeof(QAChDataSet);
    return {Row{QStringLiteral("peak memory while opening 1000 x 2000"),
                QStringLiteral("the points, 24 bytes each"), pointBytes / 1e6,
                figures.value(0).toDouble() / 1e6, QStringLiteral("MB"), 1.5,
                QStringLiteral("peak resident memory over the window's before Open Object; "
                               "%1 MB still in use after it, %2 measurements read")
                    .arg(figures.value(1).toDouble() / 1e6, 0, 'f', 1)
                    .arg(figures.value(2).constData())}};
}

} // namespace Bench
