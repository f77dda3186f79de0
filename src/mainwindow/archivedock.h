#pragma once

#include <QDockWidget>
#include <functional>

class ArchiveStore;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

// The "Archive" dock: a search over the archived units, the chosen unit's tests by date, and what
// can be done with a test. The dock asks for the store each time it needs it, because the
// archive opens on first use and may be pointed elsewhere by the settings.
class ArchiveDock : public QDockWidget
{
    Q_OBJECT

public:
    using StoreProvider = std::function<ArchiveStore *()>;

    ArchiveDock(StoreProvider provider, QWidget *parent = nullptr);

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

signals:
    void openRequested(qint64 testId);
    void compareRequested(qint64 testId);
    void trendRequested(const QString &unitKey);

private:
    void ensureBody();
    void search();
    void showUnitTests();
    void markBaseline();
    void updateButtons();

    StoreProvider store;
    QLineEdit *searchField = nullptr;
    QTimer *searchTimer = nullptr;
    QTreeWidget *units = nullptr;
    QTreeWidget *tests = nullptr;
    QLabel *message = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *compareButton = nullptr;
    QPushButton *baselineButton = nullptr;
    QPushButton *trendButton = nullptr;
};
