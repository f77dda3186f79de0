#include "bench_rows.h"
#include "benchfixtures.h"
#include "benchsupport.h"
#include "mainwindow/mainwindow.h"
#include "scriptedprompts.h"
#include "transformer/qtransformer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <charconv>
#include <cstdio>

namespace Bench {

namespace {

constexpr int objectMeasurements = 100;
constexpr int objectPoints = 2000;

// One token of a file, kept so that the writer's floor can write the same elements again. Point
// values stay numbers: turning them into text is part of writing.
struct Token
{
    QXmlStreamReader::TokenType type;
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    double phase = 0, amplitude = 0, frequency = 0;
};

QList<Token> tokensOf(const QString &fileName)
{
    QList<Token> tokens;
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        Token t;
        t.type = xml.readNext();
        if (t.type == QXmlStreamReader::Characters && xml.isWhitespace())
            continue;
        t.name = xml.name().toString();
        t.text = xml.text().toString();
        if (t.type == QXmlStreamReader::StartElement && t.name == QLatin1String("Point")) {
            t.phase = xml.attributes().value(QLatin1String("phase")).toDouble();
            t.amplitude = xml.attributes().value(QLatin1String("amplitude")).toDouble();
            t.frequency = xml.attributes().value(QLatin1String("frequency")).toDouble();
        } else {
            t.attributes = xml.attributes();
        }
        tokens.append(t);
    }
    return tokens;
}

// The floor of saving: the library's writer putting the same elements into a file that is then
// committed as a save commits it (written in full, synced to the disk, renamed into place).
bool writeTokens(const QList<Token> &tokens, const QString &fileName)
{
    QSaveFile file(fileName);
    file.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument();
    for (const Token &t : tokens) {
        switch (t.type) {
        case QXmlStreamReader::StartElement:
            w.writeStartElement(t.name);
            if (t.name == QLatin1String("Point")) {
                w.writeAttribute(QStringLiteral("phase"), QString::number(t.phase, 'g', 6));
                w.writeAttribute(QStringLiteral("amplitude"), QString::number(t.amplitude, 'g', 6));
                w.writeAttribute(QStringLiteral("frequency"), QString::number(t.frequency, 'g', 6));
            } else {
                w.writeAttributes(t.attributes);
            }
            break;
        case QXmlStreamReader::EndElement:
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            w.writeCharacters(t.text);
            break;
        case QXmlStreamReader::Comment:
            w.writeComment(t.text);
            break;
        default:
            break;
        }
    }
    w.writeEndDocument();
    return file.commit();
}

// The floor of opening: the library's reader taking every token of the file and turning every
// attribute into a double, as the points need, and nothing else; the attribute text converted by
// QStringView::toDouble or, the cheapest conversion there is, by std::from_chars.
void readEveryValue(const QString &fileName, bool fromChars = false)
{
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    volatile double sink = 0;
    char text[64];
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute &attribute : xml.attributes()) {
            const QStringView value = attribute.value();
            if (!fromChars) {
                sink = sink + value.toDouble();
                continue;
            }
            const qsizetype size = std::min(value.size(), qsizetype(sizeof text));
            for (qsizetype i = 0; i < size; ++i)
                text[i] = char(value[i].unicode());
            double number = 0.0;
            std::from_chars(text, text + size, number);
            sink = sink + number;
        }
    }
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
// starts from a new object, as the first open after a start does. The two floors and the open run
// in turn.
struct OpenTimes
{
    double floor, fromChars, measured;
};

OpenTimes openMedians(int runs, MainWindow &window, ScriptedPrompts &user, const QString &fileName)
{
    QList<double> floors, fromChars, opens;
    for (int i = 0; i < runs; ++i) {
        floors += timeRuns(1, [&] { readEveryValue(fileName); });
        fromChars += timeRuns(1, [&] { readEveryValue(fileName, true); });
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
    return {median(floors), median(fromChars), median(opens)};
}

Row openRow(int runs, MainWindow &window, ScriptedPrompts &user, const QString &workDir,
            int measurements, double target)
{
    const QString fileName = objectFile(workDir, measurements);
    const OpenTimes opening = openMedians(runs, window, user, fileName);
    return Row{QStringLiteral("open object %1 x 2000 points").arg(measurements),
               QStringLiteral("QXmlStreamReader, every token and attribute"),
               opening.floor,
               opening.measured,
               QStringLiteral("ms"),
               target,
               QStringLiteral("%1 MB file, %2 measurements read, every debug line logged; the "
                              "floor converting with std::from_chars: %3 ms (%4x)")
                   .arg(QFile(fileName).size() / 1e6, 0, 'f', 1)
                   .arg(window.currentObject()->count())
                   .arg(opening.fromChars, 0, 'f', 1)
                   .arg(opening.measured / opening.fromChars, 0, 'f', 2)};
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
    rows << openRow(runs, window, user, workDir, objectMeasurements, 1.5);
    rows << openRow(std::min(runs, 3), window, user, workDir, 1000, 1.5);

    const QString fileName = objectFile(workDir, objectMeasurements);
    user.paths << fileName;
    QMetaObject::invokeMethod(&window, "openObject", Qt::DirectConnection);
    const QList<Token> tokens = tokensOf(fileName);
    const Medians saving = pairedMedians(
        std::max(runs, 11), [&] { writeTokens(tokens, fileName + QStringLiteral(".floor")); },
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
                QStringLiteral("QXmlStreamWriter, same elements, saved file"),
                saving.floor,
                saving.measured,
                QStringLiteral("ms"),
                1.5,
                QStringLiteral("the floor's file beside the object's, in the same folder; saved "
                               "after a change, which the archive reads back and records as a new "
                               "version: %1 ms (%2x)")
                    .arg(changed, 0, 'f', 1)
                    .arg(changed / saving.floor, 0, 'f', 2)};
    QFile::remove(fileName + QStringLiteral(".floor"));
    return rows;
}

QList<Row> insertRows()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QApplication::processEvents();
    QTransformer *object = window.currentObject();
    QTableWidget *table = object->getMeasureTable();
    // The window is made low enough for the table to show fewer than 10 rows: at 10 rows as at
    // 1000 the view is then full and the same rows are painted, and the two differ only in the
    // rows the table holds.
    object->insertMeasure(0, true);
    QApplication::processEvents();
    const int shownRows = 8;
    window.resize(window.width(),
                  window.height() - table->viewport()->height() + shownRows * table->rowHeight(0));
    QApplication::processEvents();
    const int rowsInView = table->viewport()->height() / table->rowHeight(0);

    // One measurement added at the end, as Load Measure does, and the window's events after it:
    // the table's layout and the repaint.
    struct Cost
    {
        double insert, total;
    };
    const auto addOne = [&] {
        QElapsedTimer timer;
        timer.start();
        object->insertMeasure(object->count(), true);
        const double insert = timer.nsecsElapsed() / 1e6;
        QApplication::processEvents();
        return Cost{insert, timer.nsecsElapsed() / 1e6};
    };
    // The n-th measurement is added and taken out again (untimed) 31 times, at 10 rows and at 999.
    const auto sample = [&](QList<double> &totals, QList<double> &inserts) {
        for (int i = 0; i < 31; ++i) {
            const Cost cost = addOne();
            totals << cost.total;
            inserts << cost.insert;
            object->deleteMeasure(object->count() - 1);
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // its cells
        }
    };
    QList<double> atTen, atThousand, insertAtTen, insertAtThousand;
    while (object->count() < 10)
        addOne();
    sample(atTen, insertAtTen);
    QElapsedTimer total;
    total.start();
    QStringList totals;
    while (object->count() < 999) {
        addOne();
        if (object->count() % 250 == 0)
            totals << QStringLiteral("%1 rows %2 s")
                          .arg(object->count())
                          .arg(total.nsecsElapsed() / 1e9, 0, 'f', 2);
    }
    sample(atThousand, insertAtThousand);
    return {Row{QStringLiteral("add a measurement to a table of 1000 rows"),
                QStringLiteral("adding one to a table of 10 rows"), median(atTen),
                median(atThousand), QStringLiteral("ms"), 1.5,
                QStringLiteral("the object's insert, then the window's layout and repaint, with %1 "
                               "rows in view; the insert alone %2 ms at 10 rows, %3 ms at 1000; "
                               "one by one to 999 rows: %4")
                    .arg(rowsInView)
                    .arg(median(insertAtTen), 0, 'f', 2)
                    .arg(median(insertAtThousand), 0, 'f', 2)
                    .arg(totals.join(QStringLiteral(", ")))}};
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
