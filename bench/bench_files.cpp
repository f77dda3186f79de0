#include "bench_rows.h"
#include "benchfixtures.h"
#include "benchsupport.h"
#include "mainwindow/mainwindow.h"
#include "scriptedprompts.h"
#include "transformer/qtransformer.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <variant>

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

qint64 writeTokens(const QList<Token> &tokens)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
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
    return buffer.size();
}

void readEveryToken(const QString &fileName)
{
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        xml.readNext();
}

void removeLog()
{
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                  QStringLiteral("/log.txt"));
}

} // namespace

QList<Row> objectFileRows(int runs, const QString &workDir)
{
    const QString fileName = workDir + QStringLiteral("/object100.orx");
    writeObjectFile(fileName, objectMeasurements, objectPoints);
    const double pointBytes = double(objectMeasurements) * objectPoints * sizeof(QAChDataSet);

    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QApplication::processEvents();

    const auto open = [&] {
        user.paths << fileName;
        QMetaObject::invokeMethod(&window, "openObject", Qt::DirectConnection);
        QApplication::processEvents();
    };

    const qint64 heapBefore = heapInUse();
    const qint64 peakBefore = peakResidentBytes();
    removeLog();
    open();
    const qint64 heapOpen = heapInUse() - heapBefore;
    const qint64 peakGrowth = peakResidentBytes() - peakBefore;
    const int loaded = window.currentObject()->count();

    const double readFloor = medianMs(runs, [&] { readEveryToken(fileName); });
    const double opening = medianMs(runs, open, removeLog);

    // What the same read costs without its debug lines, which the program always writes: how
    // much of the row the documented lines take.
    const double quiet = medianMs(runs, [&] {
        QTransformer object(false);
        object.loadObjectFromXml(fileName);
        object.updateMeasuresCheckable();
    });

    const QList<Token> tokens = tokensOf(fileName);
    const double writeFloor = medianMs(runs, [&] { writeTokens(tokens); });
    const double saving = medianMs(
        runs, [&] { QMetaObject::invokeMethod(&window, "saveObject", Qt::DirectConnection); },
        removeLog);

    const QString size = QStringLiteral("%1 MB file, %2 measurements read; the object alone "
                                        "without its debug lines: %3 ms (%4x)")
                             .arg(QFile(fileName).size() / 1e6, 0, 'f', 1)
                             .arg(loaded)
                             .arg(quiet, 0, 'f', 0)
                             .arg(quiet / readFloor, 0, 'f', 2);
    Row openRow{QStringLiteral("open object 100 x 2000 points"),
                QStringLiteral("QXmlStreamReader, every token"),
                readFloor,
                opening,
                QStringLiteral("ms"),
                1.5,
                size};
    Row saveRow{QStringLiteral("save the same object"),
                QStringLiteral("QXmlStreamWriter, same elements, to a buffer"),
                writeFloor,
                saving,
                QStringLiteral("ms"),
                1.5,
                QString()};
    Row memoryRow{QStringLiteral("memory, object of 100 measurements open"),
                  QStringLiteral("the points, 24 bytes each"),
                  pointBytes / 1e6,
                  heapOpen / 1e6,
                  QStringLiteral("MB"),
                  0.0,
                  QStringLiteral("heap in use after Open Object; peak RSS grew %1 MB while opening")
                      .arg(peakGrowth / 1e6, 0, 'f', 1)};
    return {openRow, saveRow, memoryRow};
}

} // namespace Bench
