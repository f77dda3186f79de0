#pragma once

#include "archive/archivelocation.h"

#include <QByteArray>
#include <QObject>
#include <QTemporaryDir>
#include <memory>

class ArchiveDock;
class ArchiveStore;
class MainWindow;
class QLabel;
class QMenu;
class QToolButton;
class QTransformer;

// The window's side of the archive: the connection, opened on first use from the settings and
// again when they change; the "Archive" menu and dock; recording saved objects; the baseline
// offer in the status bar. A failure of the archive is reported and never stops the work on the
// object itself.
class ArchiveController : public QObject
{
    Q_OBJECT

public:
    explicit ArchiveController(MainWindow *window);
    ~ArchiveController() override;

    // The open archive, connecting first when needed (a server may ask for its password once
    // per session); nullptr with lastError() when it cannot be opened.
    ArchiveStore *store();
    QString lastError() const { return error; }
    ArchiveDock *dock() const { return archiveDock; }
    QMenu *menu() const { return archiveMenu; }
    QToolButton *baselineOfferButton() const { return baselineButton; }
    QLabel *baselineOfferLabel() const { return baselineLabel; }

    // After a successful save of the object to its file.
    void objectSaved(QTransformer *object);
    // After an object was opened from its file.
    void objectOpened(QTransformer *object);

    // Opens the archive the settings now name and says in the status bar whether it opened.
    void reopen();
    // Off during a run: opening or comparing a test would replace an object the run writes into.
    void setEnabled(bool enabled);

    void addFolder(const QString &folder);
    void openTest(qint64 testId);
    void compareTest(qint64 testId);
    void compareWithBaseline();
    void showTrend(const QString &unitKey);

private:
    void chooseFolder();
    // fileSha256: that of the object's file when the caller has just read it.
    void offerBaseline(QTransformer *object, QByteArray fileSha256 = {});
    void hideBaselineOffer();
    // The test's own file when it still holds the archived bytes, else the object rebuilt from
    // the archive into a file of ours; empty when neither works.
    QString fileOf(qint64 testId, bool *rebuilt);
    void report(const QString &text);

    MainWindow *window;
    std::unique_ptr<ArchiveStore> archive;
    ArchiveLocation openLocation;
    // Typed once per session for a server that asks, for the archive it was typed for; never
    // written anywhere.
    QString sessionPassword;
    ArchiveLocation passwordLocation;
    // The last connection failed: a save does not try again (and wait) until the user asks.
    bool unavailable = false;
    QString error;
    // Made when a test is first rebuilt: made with the window, it was a folder left behind in the
    // temporary folder by every run that did not end normally.
    std::unique_ptr<QTemporaryDir> rebuiltDir;
    QMenu *archiveMenu = nullptr;
    ArchiveDock *archiveDock = nullptr;
    QLabel *baselineLabel = nullptr;
    QToolButton *baselineButton = nullptr;
    qint64 offeredBaseline = 0;
};
