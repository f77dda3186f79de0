#pragma once

#include "archive/archivelocation.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A PostgreSQL server of the test's own: initdb and pg_ctl into a temporary directory, listening
// on a Unix socket in that directory only, trusted for its one superuser. Root may not run the
// server, so as root it runs as the "postgres" system user.
class PgTestServer
{
public:
    PgTestServer() = default;
    ~PgTestServer();
    PgTestServer(const PgTestServer &) = delete;
    PgTestServer &operator=(const PgTestServer &) = delete;

    // false with failureReason() when the server cannot be set up or started.
    bool start();
    // Stops the server at once, as a crash or a pulled cable would; resume() starts it again
    // on the same data.
    void stop();
    bool resume();
    bool isRunning() const { return running; }
    QString failureReason() const { return reason; }

    // A new empty database on the server, as an archive location.
    ArchiveLocation createDatabase(const QString &name);
    // A new empty database owned by a new user who must give the password: the server asks
    // for it as a real shared archive would. The location carries no password.
    ArchiveLocation createPasswordDatabase(const QString &name, const QString &user,
                                           const QString &password);
    // The server's location without a database name.
    ArchiveLocation location() const;

private:
    bool runTool(const QString &tool, const QStringList &arguments);
    // Runs the statements as the superuser on the "postgres" database; false with the reason.
    bool administer(const QStringList &statements);

    std::unique_ptr<QTemporaryDir> dir;
    QString binDir;
    QString runAs; // empty: the current user
    bool running = false;
    QString reason;
};
