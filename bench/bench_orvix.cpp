// Where users of the program wait, each measured against the floor that physics or the library
// sets, printed as one table.
//
//   bench_orvix [--runs N]
//   [--only open,memory,insert,compare,smallopen,report,startup,archive,chart,import,stream,
//           simulator,log]
//   [--no-log]
//
// Every figure is the median of N runs (default 5); the streamed range, which takes about a
// minute per run at the line rate, runs min(N, 3) times, and the short waits whose runs spread
// most (a start-up, a synced save) at least 21 and 11 times. --no-log drops every log line, to
// see what the log costs.

#include "app/logger.h"
#include "bench_rows.h"
#include "benchsupport.h"
#include "common/resources.h"

#include <QApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    int runs = 5;
    QStringList only;
    bool log = true;
    const char *probe = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            only = QString::fromLatin1(argv[++i]).split(QLatin1Char(','));
        else if (!std::strcmp(argv[i], "--no-log"))
            log = false;
        else if (!std::strcmp(argv[i], "--probe-open") && i + 1 < argc)
            probe = argv[++i];
    }
    const auto wanted = [&](const char *name) {
        return only.isEmpty() || only.contains(QLatin1String(name));
    };

    const QString home = Bench::isolateHome();
    // As the program: every message goes to log.txt, and the debug flag is on.
    qInstallMessageHandler(log ? orvixMessageHandler
                               : [](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvix"));
    orvixInitResources();
    if (probe)
        return Bench::probeOpenMemory(QString::fromLocal8Bit(probe));

    QList<Bench::Row> rows;
    // The object rows come first, so that the peak memory they report is their own.
    if (wanted("open"))
        rows += Bench::objectFileRows(runs, home);
    if (wanted("memory"))
        rows += Bench::memoryRows(home);
    if (wanted("insert"))
        rows += Bench::insertRows();
    if (wanted("compare"))
        rows += Bench::compareAllRows(runs);
    if (wanted("smallopen"))
        rows += Bench::smallOpenRows(runs, home);
    if (wanted("report"))
        rows += Bench::reportRows(runs, home);
    if (wanted("startup"))
        rows += Bench::startupRows(std::max(runs, 21));
    if (wanted("archive"))
        rows += Bench::archiveRows(runs, home);
    if (wanted("chart"))
        rows += Bench::chartRows(runs);
    if (wanted("import"))
        rows += Bench::importRows(runs);
    if (wanted("simulator"))
        rows += Bench::simulatorRows(runs);
    if (wanted("log"))
        rows += Bench::logRows(runs);
    if (wanted("stream"))
        rows += Bench::streamRows(std::min(runs, 3));
    Bench::printTable(rows);
    return 0;
}
