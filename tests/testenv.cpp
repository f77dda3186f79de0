/*
 * Gives a test program a temporary home directory and helpers for reading and writing whole files.
 * A function-local static creates the directory on first use, so isolateHome(), which exports it
 * through the environment, and home() agree on one path. dataDir() and documentsDir() ask
 * QStandardPaths, so they follow that home only once isolateHome() has run.
 */
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QTemporaryDir *homeDir()
{
    // Lives until the process ends; QTemporaryDir removes it then.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvix-test-XXXXXX"));
    return &dir;
}

} // namespace

namespace TestEnv {

QString isolateHome()
{
    const QString root = homeDir()->path();
    // Environment variables hold bytes, so the path goes in with the file system's encoding.
    const QByteArray r = QFile::encodeName(root);
    qputenv("HOME", r);
    qputenv("XDG_DATA_HOME", r + "/.local/share");
    qputenv("XDG_CONFIG_HOME", r + "/.config");
    qputenv("XDG_CACHE_HOME", r + "/.cache");
    qputenv("XDG_DOCUMENTS_DIR", r + "/Documents");
    QDir().mkpath(root + QStringLiteral("/.local/share"));
    QDir().mkpath(root + QStringLiteral("/.config"));
    QDir().mkpath(root + QStringLiteral("/Documents"));
    return root;
}

QString home()
{
    return homeDir()->path();
}

QString dataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString documentsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString fixture(const QString &name)
{
    return QStringLiteral(ORVIX_FIXTURES_DIR "/") + name;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write is a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace TestEnv
