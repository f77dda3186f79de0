/*
 * Offers the recent object files as a submenu. The settings hold the only copy of the list: add()
 * reads, reorders and stores it, and fill() reads it again whenever the menu opens. Choosing an
 * entry just emits openRequested; nothing here opens the file or calls add().
 */
#include "recentfilesmenu.h"

#include "settings/qtransformermodulesettings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

RecentFilesMenu::RecentFilesMenu(QMenu *parentMenu, QObject *parent) : QObject(parent)
{
    recentMenu = parentMenu->addMenu(tr("Recent &Files"));
    recentMenu->setObjectName(QStringLiteral("recentFilesMenu"));
    // Filled when it opens, so that a file moved meanwhile shows as missing.
    connect(recentMenu, &QMenu::aboutToShow, this, &RecentFilesMenu::fill);
}

void RecentFilesMenu::add(const QString &path)
{
    QTransformerModuleSettings settings;
    const QStringList files = settings.getRecentObjectFiles();
    const QStringList updated =
        withFile(files, path, QTransformerModuleSettings::maxRecentObjectFiles);
    // The file opened last again: the settings file is not written out again for the same list.
    if (updated != files)
        settings.setRecentObjectFiles(updated);
}

// The path is made absolute and cleaned first, so that two spellings of one location match.
// Removing before prepending keeps each file once: with max 3, adding b to a, b, c gives b, a, c,
// while adding d gives d, a, b.
QStringList RecentFilesMenu::withFile(QStringList list, const QString &path, int max)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    list.removeAll(clean);
    list.prepend(clean);
    return list.mid(0, max);
}

// Existence is tested first, because a missing file would fail the later tests too and get the
// wrong reason.
QString RecentFilesMenu::unavailableReason(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return tr("file not found");
    if (!info.isFile())
        return tr("not an ordinary file");
    if (!info.isReadable())
        return tr("no permission to read");
    return QString();
}

void RecentFilesMenu::fill()
{
    // Deletes the actions of the previous opening, and their connections with them.
    recentMenu->clear();
    const QStringList files = QTransformerModuleSettings().getRecentObjectFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString &path = files.at(i);
        const QString reason = unavailableReason(path);
        // "&1".."&8" let the keyboard pick an entry; a "&" in a file name must stay a character.
        QString name = QFileInfo(path).fileName();
        // Done before the number is added, so the prefix keeps its single "&": "A&B" in first
        // place becomes "&1 A&&B". The name is inserted last, so a "%1" inside it is not taken for
        // a placeholder.
        name.replace(QLatin1Char('&'), QLatin1String("&&"));
        QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(name);
        if (!reason.isEmpty())
            text += QStringLiteral(" (%1)").arg(reason);
        QAction *action = recentMenu->addAction(text);
        action->setData(path);
        action->setToolTip(QDir::toNativeSeparators(path));
        action->setStatusTip(QDir::toNativeSeparators(path));
        action->setEnabled(reason.isEmpty());
        // The lambda keeps its own copy of path, since the list is gone by the time an entry is
        // chosen.
        connect(action, &QAction::triggered, this, [this, path] { emit openRequested(path); });
    }
    if (files.isEmpty())
        recentMenu->addAction(tr("(none)"))->setEnabled(false);
}
