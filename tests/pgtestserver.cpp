#include "pgtestserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>

namespace {

const char *const superUser = "orvix";

QString findBinDir()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (!onPath.isEmpty())
        return QFileInfo(onPath).absolutePath();
    // Debian keeps the server programs out of PATH, one directory per major version.
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(found.begin(), found.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) &&
            QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

} // namespace

PgTestServer::~PgTestServer()
{
    stop();
}

bool PgTestServer::runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = binDir + QLatin1Char('/') + tool;
    if (runAs.isEmpty())
        process.start(program, arguments);
    else
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), runAs, QStringLiteral("--"), program} +
                          arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        reason = QStringLiteral("%1 failed (%2): %3")
                     .arg(tool, process.errorString(),
                          QString::fromLocal8Bit(process.readAll()).trimmed());
        const QString log = dir->filePath(QStringLiteral("server.log"));
        QFile logFile(log);
        if (logFile.open(QIODevice::ReadOnly))
            reason += QStringLiteral("\nserver log:\n") + QString::fromLocal8Bit(logFile.readAll());
        return false;
    }
    return true;
}

bool PgTestServer::start()
{
    if (running)
        return true;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        reason = QStringLiteral("the Qt PostgreSQL driver (libqt6sql6-psql) is not installed");
        return false;
    }
    binDir = findBinDir();
    if (binDir.isEmpty()) {
        reason = QStringLiteral("initdb and pg_ctl not found: the PostgreSQL server "
                                "(Debian package postgresql) is not installed");
        return false;
    }
    // A short path: the socket's full name must fit in about a hundred bytes.
    dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/orvix-pg-XXXXXX"));
    if (!dir->isValid()) {
        reason = QStringLiteral("no temporary directory: ") + dir->errorString();
        return false;
    }
    if (geteuid() == 0) {
        const passwd *user = getpwnam("postgres");
        if (!user) {
            reason = QStringLiteral("running as root, and there is no \"postgres\" user to run "
                                    "the server as");
            return false;
        }
        if (chown(QFile::encodeName(dir->path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            reason = QStringLiteral("cannot hand the temporary directory to \"postgres\"");
            return false;
        }
        runAs = QStringLiteral("postgres");
    }
    const QString data = dir->filePath(QStringLiteral("data"));
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QLatin1String(superUser),
                  QStringLiteral("--auth=trust"), QStringLiteral("--no-locale"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-sync")}))
        return false;

    QFile config(data + QStringLiteral("/postgresql.conf"));
    if (!config.open(QIODevice::Append | QIODevice::Text)) {
        reason = QStringLiteral("cannot write postgresql.conf: ") + config.errorString();
        return false;
    }
    config.write(QStringLiteral("\nlisten_addresses = ''\nunix_socket_directories = '%1'\n"
                                "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n")
                     .arg(dir->path())
                     .toUtf8());
    config.close();

    if (!runTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), data, QStringLiteral("-l"),
                  dir->filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                  QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")}))
        return false;
    running = true;
    return true;
}

void PgTestServer::stop()
{
    if (!running)
        return;
    runTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), dir->filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    running = false;
}

ArchiveLocation PgTestServer::location() const
{
    ArchiveLocation location;
    location.kind = ArchiveLocation::Kind::Server;
    location.host = dir ? dir->path() : QString();
    location.port = 5432;
    location.userName = QLatin1String(superUser);
    return location;
}

ArchiveLocation PgTestServer::createDatabase(const QString &name)
{
    ArchiveLocation archive = location();
    const QString connection = QStringLiteral("pgtestserver-admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(archive.host);
        db.setPort(archive.port);
        db.setUserName(archive.userName);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery query(db);
            // The name is the test's own word, never outside input.
            if (!query.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name)))
                reason = query.lastError().text();
        } else {
            reason = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    archive.databaseName = name;
    return archive;
}
