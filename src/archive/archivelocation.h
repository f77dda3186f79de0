#pragma once

#include <QString>

// Where the archive lives: an SQLite file on this machine, or a PostgreSQL database shared by a
// team. The password is never part of the stored settings: it comes from libpq's own password
// file when empty here, or from a prompt for the running session.
struct ArchiveLocation
{
    enum class Kind { Local, Server };

    Kind kind = Kind::Local;
    QString filePath; // Local: the SQLite file
    QString host;     // Server: a host name, or a directory holding the server's Unix socket
    int port = 5432;
    QString databaseName;
    QString userName;
    QString password;

    // Whether both name the same archive: only the fields of the kind count, never the password.
    bool sameArchive(const ArchiveLocation &other) const
    {
        if (kind != other.kind)
            return false;
        if (kind == Kind::Local)
            return filePath == other.filePath;
        return host == other.host && port == other.port && databaseName == other.databaseName &&
               userName == other.userName;
    }

    static ArchiveLocation local(const QString &filePath)
    {
        ArchiveLocation location;
        location.filePath = filePath;
        return location;
    }
};
