#pragma once

#include "archive/archivedobject.h"

#include <QDockWidget>
#include <functional>

class ArchiveSession;
class ArchiveStore;
class QMenu;
class QTreeWidgetItem;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

// The "Archive" dock: a search over the archived units, the chosen unit's tests by date, and what
// can be done with a test. Every search and list is asked of the archive's session and filled
// in when the answer comes; an answer overtaken by a newer question is dropped.
class ArchiveDock : public QDockWidget
{
    Q_OBJECT

public:
    ArchiveDock(ArchiveSession *session, QWidget *parent = nullptr);

    // Runs the search again, keeping the chosen unit when it is still found.
    void refresh();
    // Empties the lists and says the archive is not available, without asking for it.
    void forgetArchive();
    void setSearchText(const QString &text);
    // Chooses a listed unit; false when the list does not hold it.
    bool selectUnit(const QString &unitKey);
    QString selectedUnit() const;
    qint64 selectedTest() const;
    QTreeWidget *unitList();
    QTreeWidget *testList();

    void setVisible(bool visible) override;

    // Changes of which unit the archive's tests belong to, each journalled and undoable. They
    // act on the chosen test or unit; a unit to go into is one of those listed.
    void moveSelectedTest(const QString &unitKey);
    void mergeSelectedUnit(const QString &intoKey);
    void removeSelectedTest();
    void undoLastChange();
    // The menus the lists show on a right click, made for the current choice.
    QMenu *unitMenu();
    QMenu *testMenu();

signals:
    void openRequested(qint64 testId);
    void compareRequested(qint64 testId);
    void trendRequested(const QString &unitKey);
    void newTestRequested(const QString &unitKey);

private:
    void ensureBody();
    void search();
    void showUnitTests();
    void showUnits(const QList<ArchivedUnit> &found, const QString &error);
    void fillTests(const QList<ArchivedTest> &found);
    void markBaseline();
    void updateButtons();
    // Runs a change of units on the archive and lists the units again, or says why it failed.
    void change(std::function<bool(ArchiveStore &)> work);
    QString unitLabel(const QTreeWidgetItem *item) const;

    ArchiveSession *session;
    // Count the questions asked, so that only the answer to the latest fills a list.
    int searchGeneration = 0;
    int testsGeneration = 0;
    // The test to choose again once the unit's tests are listed anew.
    qint64 testToChoose = 0;
    QLineEdit *searchField = nullptr;
    QTimer *searchTimer = nullptr;
    QTreeWidget *units = nullptr;
    QTreeWidget *tests = nullptr;
    QLabel *message = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *compareButton = nullptr;
    QPushButton *baselineButton = nullptr;
    QPushButton *trendButton = nullptr;
    QPushButton *nextTestButton = nullptr;
    QMenu *unitsMenu = nullptr;
    QMenu *testsMenu = nullptr;
};
