#include "app/logger.h"
#include "bench_rows.h"
#include "benchsupport.h"
#include "common/debuglines.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace Bench {

namespace {

// What opening 100 measurements of 2000 points logs with the debug lines on: a line a point.
constexpr int lineCount = 200000;

// The texts of the lines, as the reader logs a point: its three numbers as the file holds them.
QList<QString> pointTexts()
{
    QList<QString> texts;
    texts.reserve(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        const int k = i % 2000;
        const double f = 20.0 * std::pow(1e5, k / 1999.0);
        texts.append(QString::number(f, 'f', 4) + QStringLiteral(" - ") +
                     QString::number(-40.0 - 20.0 * std::sin(k * 0.01), 'f', 4) +
                     QStringLiteral(" - ") +
                     QString::number(-90.0 + 180.0 * std::cos(k * 0.013), 'f', 4));
    }
    return texts;
}

char *putDigits(char *out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
    return out + digits;
}

// The floor: the same lines in the log's layout, formatted into one buffer and written to a file
// with one call. The stamp is the one moment's text for every line (no clock is read per line) and
// each text goes to UTF-8 by a plain loop, as its characters are ASCII.
void bareLog(const QList<QString> &texts, const QString &fileName)
{
    const QDateTime when = QDateTime::currentDateTime();
    const QString stampText = when.toString(QStringLiteral("[dd.MM.yyyy hh:mm:ss."));
    const std::string second = stampText.toStdString();
    const int msec = when.time().msec();
    std::string out;
    out.resize(size_t(texts.size()) * 80);
    char *p = out.data();
    for (const QString &text : texts) {
        p = std::copy(second.begin(), second.end(), p);
        p = putDigits(p, msec, 3);
        p = std::copy_n("] Debug - ", 10, p);
        const QChar *c = text.constData();
        for (qsizetype i = 0, n = text.size(); i < n; ++i)
            *p++ = char(c[i].unicode());
        *p++ = '\n';
    }
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    if (::write(fd, out.data(), size_t(p - out.data())) < 0)
        std::perror("floor log");
    ::close(fd);
}

void logAll(const QList<QString> &texts)
{
    for (const QString &text : texts)
        debugLine(text);
    flushLog();
}

void removeLogs()
{
    QFile::remove(logFilePath());
    QFile::remove(olderLogFilePath());
}

} // namespace

QList<Row> logRows(int runs)
{
    const QList<QString> texts = pointTexts();
    const QString floorFile =
        QFileInfo(logFilePath()).absolutePath() + QStringLiteral("/floor.txt");
    const QtMessageHandler previous = qInstallMessageHandler(orvixMessageHandler);
    flushLog();
    removeLogs();
    const Medians logged = pairedMedians(
        runs * 3, [&] { bareLog(texts, floorFile); }, [&] { logAll(texts); }, removeLogs);
    // What Qt's message output costs in front of any handler.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const double qtPath = medianMs(runs * 3, [&] {
        for (const QString &text : texts)
            debugLine(text);
    });
    qInstallMessageHandler(previous);
    const qint64 bytes = QFileInfo(floorFile).size();
    QFile::remove(floorFile);
    removeLogs();
    return {Row{QStringLiteral("log 200 000 debug lines"),
                QStringLiteral("the same bytes in one buffer, one write"), logged.floor,
                logged.measured, QStringLiteral("ms"), 2.0,
                QStringLiteral("%1 MB of lines through debugLine and the program's handler, "
                               "flushed; Qt's message output to a handler doing nothing: %2 ms")
                    .arg(bytes / 1e6, 0, 'f', 1)
                    .arg(qtPath, 0, 'f', 1)}};
}

} // namespace Bench
