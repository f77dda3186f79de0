#pragma once

#include "archivestore.h"

#include <QAtomicInteger>
#include <QObject>
#include <QThread>
#include <functional>

class ArchiveWorker;
class QTimer;

// The archive off the window's thread: a thread of its own owns the store and the queue of
// versions saved while the archive could not be reached, runs every request in the order it was
// made, and hands the results back by queued calls. Nothing on the caller's thread ever waits
// for the archive: a request that cannot reach it gets no store, and a saved version goes into
// the queue (an SQLite file on this machine) until the archive is back, tried again with a
// growing pause. A server that stops answering in the middle of a statement has its connection
// cut after a while, so that the thread is free again.
class ArchiveSession : public QObject
{
    Q_OBJECT

public:
    struct Status
    {
        bool open = false;
        bool damaged = false;
        ArchiveStore::Failure failure = ArchiveStore::Failure::None;
        QString error;
        int queued = 0; // versions waiting for the archive
    };

    // queuePath: the SQLite file of the versions waiting; it is kept while it holds any.
    explicit ArchiveSession(const QString &queuePath, QObject *parent = nullptr);
    ~ArchiveSession() override;

    // The archive the next request opens; the one open is closed first.
    void setLocation(const ArchiveLocation &location);

    // work runs on the archive's thread with the open store, or with nullptr when it cannot be
    // opened (status() says why); done, when set, runs afterwards on this object's thread.
    using Work = std::function<void(ArchiveStore *store)>;
    void run(Work work, std::function<void()> done = {});

    // Records a saved version: into the archive when it is reached and nothing waits before it,
    // else at the end of the queue. recorded() follows.
    void record(ArchivedObject object);

    // Tries the queue now instead of after the pause.
    void retryNow();

    Status status() const { return current; }
    // No request is waiting or running.
    bool isIdle() const { return pending == 0; }

    // How long a statement may go without an answer before its connection is cut.
    static constexpr int stallLimitMs = ArchiveStore::statementTimeoutMs + 5000;
    // The first pause before the queue is tried again, doubled after each failure up to the
    // longest.
    static constexpr int firstRetryMs = 2000;
    static constexpr int longestRetryMs = 60000;

signals:
    void statusChanged();
    // A saved version reached the archive (or the queue, when queued is set). sameSerial lists
    // the units of other maker spellings with its serial number that no answer settled yet.
    void recorded(const ArchivedObject &object, ArchiveStore::Outcome outcome, bool queued,
                  const QString &reason, const QStringList &sameSerial);
    void idle();

private:
    friend class ArchiveWorker;
    void finished(const std::function<void()> &done);
    void cutStalledConnection();

    QThread thread;
    ArchiveWorker *worker = nullptr;
    QTimer *watchdog = nullptr;
    Status current;
    int pending = 0; // requests made and not yet finished; this thread only
};
