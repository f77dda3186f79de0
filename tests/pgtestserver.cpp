/*
 * Runs a throwaway PostgreSQL server for tests in a temporary directory, reached through a Unix
 * socket there. start() finds the server programs, creates the cluster, appends its settings and
 * launches it; stop() and resume() halt and relaunch it on the same data. The command-line tools
 * go through runTool(), SQL goes through runStatements(), and both leave the text of a failure in
 * the shared reason. The databases are made over the superuser's connection, so the server has to
 * be running before one is asked for.
 */
#include "pgtestserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <pwd.h>
#include <unistd.h>

namespace {

// initdb creates this role as the cluster's superuser, and location() logs in with it, so both
// must use the same name.
const char *const superUser = "orvix";

// PATH wins; otherwise the highest version directory holding both tools is taken. An empty result
// means none was found.
QString findBinDir()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (!onPath.isEmpty())
        return QFileInfo(onPath).absolutePath();
    // Debian keeps the server programs out of PATH, one directory per major version.
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, since as text "9" would come before "16". A name such as "9.6" is no
    // integer, counts as 0 and goes behind "16".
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

// Connects as the location says, without a password, and runs the statements in turn; false with
// the reason when the connection or a statement fails.
bool runStatements(const ArchiveLocation &location, const QStringList &statements,
                   QString *reason = nullptr)
{
    const QString connection = QStringLiteral("pgtestserver");
    bool done = true;
    {
        // The handle and the query live in this inner block so that they are gone before
        // removeDatabase(), which must not run while a connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setUserName(location.userName);
        db.setDatabaseName(location.databaseName);
        QSqlError error;
        if (!db.open()) {
            error = db.lastError();
            done = false;
        }
        QSqlQuery query(db);
        // Stops at the first statement that fails. An empty list makes the call a plain test of
        // whether the login is accepted.
        for (int i = 0; done && i < statements.size(); ++i) {
            if (!query.exec(statements.at(i))) {
                error = query.lastError();
                done = false;
            }
        }
        if (!done && reason)
            *reason = error.text();
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return done;
}

} // namespace

// The server has to be down before the members go, because destroying the temporary directory
// deletes the data it works on.
PgTestServer::~PgTestServer()
{
    stop();
}

// Needs binDir and dir set. With runAs set, the tool runs under that account through runuser,
// where "--" keeps the tool's own options from being read as runuser's.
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
    // The two minutes exceed the 60 seconds given to pg_ctl, so a slow server start is reported by
    // pg_ctl itself.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        reason = QStringLiteral("%1 failed (%2): %3")
                     .arg(tool, process.errorString(),
                          QString::fromLocal8Bit(process.readAll()).trimmed());
        // During initdb there is no log yet; the open then fails and the reason stays with the
        // tool's output.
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
    // PostgreSQL refuses to run as root, so the "postgres" account takes over. The temporary
    // directory is open to its owner alone, hence the change of owner before initdb writes there.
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

    // Appended at the end because PostgreSQL takes the last of several entries for one setting.
    QFile config(data + QStringLiteral("/postgresql.conf"));
    if (!config.open(QIODevice::Append | QIODevice::Text)) {
        reason = QStringLiteral("cannot write postgresql.conf: ") + config.errorString();
        return false;
    }
    // With no TCP address and a socket directory of its own, the server cannot collide with
    // another one on port 5432. The last three settings trade durability for speed.
    config.write(QStringLiteral("\nlisten_addresses = ''\nunix_socket_directories = '%1'\n"
                                "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n")
                     .arg(dir->path())
                     .toUtf8());
    config.close();

    // "-w" makes pg_ctl return once the server is ready, so running is not set before connections
    // can succeed.
    if (!runTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), data, QStringLiteral("-l"),
                  dir->filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                  QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")}))
        return false;
    running = true;
    return true;
}

// Starts the server again on the existing data directory, so databases made before stop() are
// still there. Without a directory it does a full start().
bool PgTestServer::resume()
{
    if (running)
        return true;
    if (!dir)
        return start();
    if (!runTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), dir->filePath(QStringLiteral("data")), QStringLiteral("-l"),
                  dir->filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                  QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")}))
        return false;
    running = true;
    return true;
}

// Immediate mode does not wait for clients: open connections are cut, and the next start goes
// through recovery. The directory stays for resume().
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
    // A host that begins with a slash is taken by libpq as the directory of the socket, and the
    // port becomes part of the socket's file name.
    location.host = dir ? dir->path() : QString();
    location.port = 5432;
    location.userName = QLatin1String(superUser);
    return location;
}

bool PgTestServer::administer(const QStringList &statements)
{
    ArchiveLocation server = location();
    // CREATE DATABASE needs an existing database to connect to, and initdb always provides this
    // one.
    server.databaseName = QStringLiteral("postgres");
    return runStatements(server, statements, &reason);
}

// The names are the test's own words, never outside input.
ArchiveLocation PgTestServer::createDatabase(const QString &name)
{
    administer({QStringLiteral("CREATE DATABASE \"%1\"").arg(name)});
    ArchiveLocation archive = location();
    archive.databaseName = name;
    return archive;
}

// Makes a database whose owner must log in with a password, while the superuser keeps its login
// without one.
ArchiveLocation PgTestServer::createPasswordDatabase(const QString &name, const QString &user,
                                                     const QString &password)
{
    ArchiveLocation archive = location();
    archive.databaseName = name;
    archive.userName = user;
    QString quoted = password;
    // Doubles single quotes for the SQL literal: o'k is sent as 'o''k'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    // SET lasts for one session, so it works here because administer() runs the whole list over
    // one connection. The role must exist before it can own the database.
    if (!administer({QStringLiteral("SET password_encryption = 'scram-sha-256'"),
                     QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(user, quoted),
                     QStringLiteral("CREATE DATABASE \"%1\" OWNER \"%2\"").arg(name, user)}))
        return archive;
    // The first matching line decides: this user's comes before the trust for everyone.
    QFile hba(dir->filePath(QStringLiteral("data/pg_hba.conf")));
    if (!hba.open(QIODevice::ReadOnly)) {
        reason = hba.errorString();
        return archive;
    }
    const QByteArray rules =
        QStringLiteral("local all \"%1\" scram-sha-256\n").arg(user).toUtf8() + hba.readAll();
    hba.close();
    // Rewriting the file in place keeps its owner, so the server's account can still read it.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) || hba.write(rules) != rules.size()) {
        reason = hba.errorString();
        return archive;
    }
    hba.close();
    administer({QStringLiteral("SELECT pg_reload_conf()")});
    // The server rereads its rules a moment after being told to.
    QElapsedTimer waited;
    waited.start();
    // The login without a password succeeds while the old rules hold; its first refusal shows that
    // the new rule is active. The wait ends after ten seconds at the latest.
    while (runStatements(archive, {}) && waited.elapsed() < 10000)
        QThread::msleep(20);
    return archive;
}
