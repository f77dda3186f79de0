#pragma once

#include "archive/archivelocation.h"
#include "archive/archivesession.h"

#include <QByteArray>
#include <QObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>

struct MeasurementBlock;
struct ObjectRecord;
class ArchiveDock;
class MainWindow;
class QLabel;
class QMenu;
class QToolButton;
class QTransformer;

// The window's side of the archive: the session that reaches it off the window's thread, pointed
// at what the settings name; the "Archive" menu and dock; recording saved objects (queued while
// the archive cannot be reached); the baseline offer and the queue in the status bar. A failure
// of the archive is reported and never stops the work on the object itself, and the window never
// waits for the archive.
class ArchiveController : public QObject
{
    Q_OBJECT

public:
    explicit ArchiveController(MainWindow *window);
    ~ArchiveController() override;

    ArchiveSession *session() const { return archive; }
    // Why the archive could not be used last, in the user's words with the driver's as detail;
    // empty while it works.
    QString lastError() const;
    ArchiveDock *dock() const { return archiveDock; }
    QMenu *menu() const { return archiveMenu; }
    QToolButton *baselineOfferButton() const { return baselineButton; }
    QLabel *baselineOfferLabel() const { return baselineLabel; }
    QLabel *queueLabel() const { return queueStatus; }
    // The test the offer names; 0 without an offer.
    qint64 offeredTest() const { return offeredBaseline; }

    // After a successful save of the object to its file.
    void objectSaved(QTransformer *object);
    // After an object was opened from its file, or its identity was edited.
    void objectOpened(QTransformer *object);
    // The window shows another object (New, Open): what was offered for the old one goes.
    void objectReplaced();

    // Opens the archive the settings now name and says in the status bar whether it opened.
    void reopen();
    // Off during a run: opening or comparing a test would replace an object the run writes into.
    void setEnabled(bool enabled);

    void addFolder(const QString &folder);
    void openTest(qint64 testId);
    // wholeObject: "Compare All" runs on the two objects at once.
    void compareTest(qint64 testId, bool wholeObject = false);
    void compareWithBaseline();
    void showTrend(const QString &unitKey);
    // "New Test of This Unit": a new object for the unit's next test, made from its last test
    // in the archive (nameplate, site, instrument, the same rows of terminals and taps with no
    // points), with that test opened for comparison, so that every sweep measured pairs with its
    // counterpart. unitKey empty: the unit of the object shown.
    void newTestOfUnit(const QString &unitKey = QString());
    // The object made for the next test after the last one, as pure data.
    static void nextTestOf(ObjectRecord &record, QList<MeasurementBlock> &blocks);

    // Puts the damaged archive file aside and makes a new one from the object files the old one
    // names, as far as it can still be read and the files are still there.
    void rebuildDamaged();

    // The user's words for an archive failure.
    static QString failureWords(ArchiveStore::Failure failure);

private:
    void chooseFolder();
    void offerBaseline(QTransformer *object, QByteArray fileSha256 = {});
    void hideBaselineOffer();
    void statusChanged();
    void versionRecorded(const ArchivedObject &object, ArchiveStore::Outcome outcome, bool queued,
                         const QString &reason, const QStringList &sameSerial);
    void askSameUnit(const ArchivedObject &object, const QStringList &units);
    // The settings' archive with the password typed for it in this session.
    ArchiveLocation currentLocation();
    void applyLocation();
    // Opens the archive, asking for a password only when the server asks for one; announce
    // says in the status bar how it went.
    void probe(bool announce);
    bool askPassword(const QString &detail);
    // The test's own file when it still holds the archived bytes, else the object rebuilt from
    // the archive into a file of ours; then done(path, rebuilt), with an empty path when neither
    // works.
    void fileOf(qint64 testId, std::function<void(const QString &, bool)> done);
    QString writeRebuilt(const ArchivedObject &object);
    void report(const QString &text);
    void refreshDock();

    MainWindow *window;
    ArchiveSession *archive = nullptr;
    ArchiveLocation openLocation;
    // Typed once per session for a server that asks, for the archive it was typed for; never
    // written anywhere.
    QString sessionPassword;
    ArchiveLocation passwordLocation;
    // The user cancelled the password prompt: not asked again until the settings change.
    bool passwordDeclined = false;
    bool probing = false;
    // The archive file the rebuild was offered for: offered once per file and session.
    QString damageOffered;
    // Made when a test is first rebuilt: made with the window, it was a folder left behind in the
    // temporary folder by every run that did not end normally.
    std::unique_ptr<QTemporaryDir> rebuiltDir;
    QMenu *archiveMenu = nullptr;
    ArchiveDock *archiveDock = nullptr;
    QLabel *baselineLabel = nullptr;
    QToolButton *baselineButton = nullptr;
    QLabel *queueStatus = nullptr;
    qint64 offeredBaseline = 0;
    // Counts the offers asked for: an answer for an object no longer shown is dropped.
    int offerGeneration = 0;
    // The last archive failure put into the status bar, taken away once a save is archived.
    QString reportedFailure;
};
