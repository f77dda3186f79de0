#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;

// File → Recent Files: the object files last opened or saved, newest first, kept in the settings
// so that they outlive the program. A file that cannot be opened any more stays in the list,
// greyed, with the reason beside its name, so that a moved or renamed file is noticed rather than
// silently dropped.
class RecentFilesMenu : public QObject
{
    Q_OBJECT

public:
    explicit RecentFilesMenu(QMenu *parentMenu, QObject *parent = nullptr);

    QMenu *menu() const { return recentMenu; }

    // path moves to the top of the list.
    void add(const QString &path);

    // list with path on top, each file once, at most max entries.
    static QStringList withFile(QStringList list, const QString &path, int max);
    // Why the file cannot be opened; empty when it can.
    static QString unavailableReason(const QString &path);

signals:
    void openRequested(const QString &path);

private:
    void fill();

    QMenu *recentMenu = nullptr;
};
