/*
 * Runs requests against the archive on a worker thread and posts their results back to the
 * session's thread. Each request is bracketed by begin() and end(), which drive the watchdog's
 * clock and publish a fresh status. The worker opens the store on first need and drops it after
 * most failed writes; a version that cannot be recorded goes to a local queue store, which a
 * single-shot timer empties in order. Store, queue and timer belong to the worker's thread, the
 * request count and the published status to the session's, and two atomics cross between them.
 */
#include "archivesession.h"

#include "archivecodec.h"
#include "archiveschema.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>
#include <memory>
#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

// Lives on the session's thread; every member is used there only, but for the two atomics the
// watchdog on the caller's thread reads.
class ArchiveWorker : public QObject
{
public:
    ArchiveWorker(ArchiveSession *session, QString queuePath)
        : session(session), queuePath(std::move(queuePath))
    {}

    // When the running request started (ms since the epoch), 0 between requests.
    QAtomicInteger<qint64> busySince = 0;
    // The server connection's socket, -1 without one.
    QAtomicInt socket = -1;

    // The old store is only dropped here; ensureOpen() opens the new place when the next request
    // needs it. With retryMs at 0 the next pause to be scheduled is the shortest again, as
    // failures of the former archive say nothing about this one.
    void setLocation(const ArchiveLocation &next)
    {
        location = next;
        located = true;
        store.reset();
        socket = -1;
        retryMs = 0;
    }

    void run(const ArchiveSession::Work &work)
    {
        begin();
        // work gets nullptr when the archive cannot be opened and has to check for it. end() posts
        // the status before ArchiveSession::run() posts done, so done already sees what this
        // request left.
        work(ensureOpen());
        end();
    }

    void record(ArchivedObject object)
    {
        begin();
        bool queued = false;
        ArchiveStore::Outcome outcome = ArchiveStore::Outcome::Failed;
        QString reason;
        QStringList sameSerial;
        // Versions saved earlier and still waiting go first; while the archive is being waited
        // for, a save joins them without trying again itself.
        if (!backingOff())
            deliverQueue();
        // If something still waits here, the delivery stopped or was put off, and this version
        // must not go in ahead of it: without a store the outcome stays Failed and the version is
        // queued below.
        ArchiveStore *archive = waiting() ? nullptr : ensureOpen();
        if (archive) {
            outcome = recordInto(*archive, object, &sameSerial);
            if (outcome == ArchiveStore::Outcome::Failed)
                reason = archive->lastError();
            noteStoreFailure(outcome);
        }
        if (outcome == ArchiveStore::Outcome::Failed) {
            if (reason.isEmpty())
                reason = status.error;
            queued = enqueue(object);
            if (!queued)
                reason = queueError;
        }
        end();
        // Posted after end() posted the status, so a slot on recorded() finds the new status in
        // place.
        QMetaObject::invokeMethod(
            session, [session = session, object, outcome, queued, reason, sameSerial] {
                emit session->recorded(object, outcome, queued, reason, sameSerial);
            });
    }

    void retry()
    {
        begin();
        // The timer is stopped first so that a failure below can start the next, longer pause:
        // scheduleRetry() leaves a running timer alone.
        if (retryTimer)
            retryTimer->stop();
        deliverQueue();
        end();
    }

    void shutDown()
    {
        // Done on the archive's thread, because Qt lets an SQL connection be used, and a timer be
        // stopped, only on the thread it belongs to.
        store.reset();
        queue.reset();
        delete retryTimer;
        retryTimer = nullptr;
    }

private:
    void begin() { busySince = QDateTime::currentMSecsSinceEpoch(); }

    void end()
    {
        busySince = 0;
        status.open = store && store->isOpen();
        status.damaged = store && store->isDamaged();
        // A request may have put a fresh archive in place of a damaged one.
        if (status.open && !status.damaged && status.failure == ArchiveStore::Failure::Damaged) {
            status.failure = ArchiveStore::Failure::None;
            status.error.clear();
        }
        status.queued = queuedCount();
        // A copy travels with the posted call, so the session's current is written on its own
        // thread alone and needs no lock.
        const ArchiveSession::Status report = status;
        QMetaObject::invokeMethod(session, [session = session, report] {
            session->current = report;
            emit session->statusChanged();
        });
    }

    ArchiveStore *ensureOpen()
    {
        if (store && store->isOpen())
            return store.get();
        // Before the first setLocation() there is nothing to open. That is not counted as a
        // failure, and status keeps what it had.
        if (!located)
            return nullptr;
        store = std::make_unique<ArchiveStore>();
        if (!store->open(location)) {
            status.failure = store->lastFailure();
            status.error = store->lastError();
            store.reset();
            socket = -1;
            // Does nothing while the queue is empty; for the first version to wait, enqueue()
            // starts the timer once the version is stored.
            scheduleRetry();
            return nullptr;
        }
        // From here on the watchdog can cut the connection. For SQLite the descriptor is -1, so a
        // local file is left alone.
        socket = store->socketDescriptor();
        status.failure =
            store->isDamaged() ? ArchiveStore::Failure::Damaged : ArchiveStore::Failure::None;
        status.error.clear();
        if (store->isDamaged())
            status.error = QStringLiteral("the archive file is damaged (it fails its integrity "
                                          "check) and is not written to");
        return store.get();
    }

    // A failed write may mean the connection is gone: the next request opens it afresh.
    void noteStoreFailure(ArchiveStore::Outcome outcome)
    {
        if (!store)
            return;
        if (outcome != ArchiveStore::Outcome::Failed) {
            if (!store->isDamaged()) {
                status.failure = ArchiveStore::Failure::None;
                status.error.clear();
            }
            return;
        }
        status.failure = store->lastFailure();
        status.error = store->lastError();
        // Opening afresh would cure neither damage nor a full disk, so in those cases the store
        // stays open. After any other failure, a busy database or a timeout included, it is closed
        // and ensureOpen() starts anew.
        if (status.failure != ArchiveStore::Failure::Damaged &&
            status.failure != ArchiveStore::Failure::DiskFull) {
            store.reset();
            socket = -1;
        }
    }

    ArchiveStore::Outcome recordInto(ArchiveStore &archive, ArchivedObject &object,
                                     QStringList *sameSerial)
    {
        const QString hash = QString::fromLatin1(object.sha256.toHex());
        // ownKey is what the record itself yields. A unit the caller already chose is kept;
        // otherwise a stored answer may redirect the version: once key A was answered to be the
        // same unit as key B, a new version of A is recorded under B.
        const QString ownKey = ArchiveSchema::unitValues(object.record, hash).value(0).toString();
        if (object.unitKey.isEmpty()) {
            const QString answered = archive.sameUnitAs(ownKey);
            object.unitKey = answered.isEmpty() ? ownKey : answered;
        }
        const ArchiveStore::Outcome outcome = archive.record(object);
        // Asked only for a version that is new and stayed under its own key. One that an answer or
        // the caller sent to another unit needs no question.
        if (outcome == ArchiveStore::Outcome::Recorded && object.unitKey == ownKey)
            *sameSerial = archive.sameSerialUnits(ownKey, ArchiveCodec::serialKey(object.record));
        return outcome;
    }

    bool openQueue()
    {
        if (queue && queue->isOpen())
            return true;
        // The queue is an archive of its own in a local file, so it has the same tables and
        // refuses a duplicate hash in the same way.
        queue = std::make_unique<ArchiveStore>();
        if (queue->open(ArchiveLocation::local(queuePath)))
            return true;
        queueError = queue->lastError();
        qWarning().noquote() << "Archive: the queue of versions waiting cannot be opened:"
                             << queueError;
        queue.reset();
        return false;
    }

    bool enqueue(ArchivedObject object)
    {
        // Kept as saved: which unit it goes to is found when it reaches the archive.
        object.id = 0;
        // A failed recordInto() may already have filled in the unit. Clearing it lets the delivery
        // look the answers up again, as they may have changed by then.
        object.unitKey.clear();
        if (!openQueue())
            return false;
        // AlreadyRecorded counts as queued, since a version with the same hash is waiting already.
        if (queue->record(object) == ArchiveStore::Outcome::Failed) {
            queueError = queue->lastError();
            return false;
        }
        scheduleRetry();
        return true;
    }

    int queuedCount()
    {
        // Opening a missing SQLite file would create an empty one, so merely counting must not
        // open it.
        if (!queue && !QFileInfo::exists(queuePath))
            return 0;
        return openQueue() ? queue->testIds().size() : 0;
    }

    bool waiting() { return queuedCount() > 0; }
    bool backingOff() const { return retryTimer && retryTimer->isActive(); }

    // Every waiting version in the order saved; one the archive refuses stops the delivery, so
    // that none overtakes another. A version recorded but not yet taken off the queue (the
    // program ended between the two) is only found already recorded next time.
    void deliverQueue()
    {
        if (!waiting())
            return;
        ArchiveStore *archive = ensureOpen();
        if (!archive)
            return;
        for (const qint64 id : queue->testIds()) {
            std::optional<ArchivedObject> object = queue->load(id);
            if (!object) {
                qWarning().noquote()
                    << "Archive: a queued version cannot be read, dropped:" << queue->lastError();
                // Left in place, an unreadable version would hold up the later ones on every try.
                queue->erase(id);
                continue;
            }
            QStringList sameSerial;
            // The id is that of the queue's own table; the archive assigns a new one. load()
            // leaves unitKey empty, so recordInto() finds the unit now.
            object->id = 0;
            const ArchiveStore::Outcome outcome = recordInto(*archive, *object, &sameSerial);
            noteStoreFailure(outcome);
            if (outcome == ArchiveStore::Outcome::Failed) {
                scheduleRetry();
                return;
            }
            queue->erase(id);
            QMetaObject::invokeMethod(
                session, [session = session, object = *object, outcome, sameSerial] {
                    emit session->recorded(object, outcome, false, QString(), sameSerial);
                });
            archive = ensureOpen();
            if (!archive)
                return;
        }
        // Reached only when the loop went through the whole list, so the next failure starts again
        // from the shortest pause.
        retryMs = 0;
    }

    void scheduleRetry()
    {
        if (!waiting())
            return;
        if (!retryTimer) {
            // Created here because a timer has to be started on the thread it lives in. It has no
            // parent; shutDown() deletes it.
            retryTimer = new QTimer;
            retryTimer->setSingleShot(true);
            QObject::connect(retryTimer, &QTimer::timeout, this, [this] { retry(); });
        }
        // One request can report its failure more than once, and that must neither double the
        // pause again nor push it back.
        if (retryTimer->isActive())
            return;
        // The pauses run 2, 4, 8, 16, 32 and then 60 s, since 64 is cut to the longest.
        retryMs = retryMs ? std::min(retryMs * 2, ArchiveSession::longestRetryMs)
                          : ArchiveSession::firstRetryMs;
        retryTimer->start(retryMs);
    }

    ArchiveSession *session;
    QString queuePath;
    ArchiveLocation location;
    bool located = false;
    std::unique_ptr<ArchiveStore> store;
    std::unique_ptr<ArchiveStore> queue;
    QString queueError;
    QTimer *retryTimer = nullptr;
    int retryMs = 0;
    ArchiveSession::Status status;
};

ArchiveSession::ArchiveSession(const QString &queuePath, QObject *parent) : QObject(parent)
{
    // The session is handed over as a plain pointer, not as the QObject parent: an object with a
    // parent cannot be moved to another thread.
    worker = new ArchiveWorker(this, queuePath);
    worker->moveToThread(&thread);
    thread.setObjectName(QStringLiteral("archive"));
    thread.start();
    // Lives on the session's thread, because the archive's thread runs no timers while a statement
    // blocks it.
    watchdog = new QTimer(this);
    watchdog->setInterval(1000);
    connect(watchdog, &QTimer::timeout, this, &ArchiveSession::cutStalledConnection);
    watchdog->start();
    // Versions left waiting by an earlier run are tried at once.
    QMetaObject::invokeMethod(worker, [worker = worker] { worker->retry(); });
}

ArchiveSession::~ArchiveSession()
{
    // A statement that waits on a silent server is cut, so that the thread can end.
    if (worker->busySince != 0 && worker->socket >= 0) {
#ifdef Q_OS_UNIX
        ::shutdown(worker->socket, SHUT_RDWR);
#endif
    }
    QMetaObject::invokeMethod(worker, [worker = worker] { worker->shutDown(); });
    QMetaObject::invokeMethod(worker, [worker = worker] { delete worker; });
    thread.quit();
    // The worker's calls use this session, so it must not be destroyed before the thread has
    // ended.
    thread.wait();
}

void ArchiveSession::cutStalledConnection()
{
    // Read once into a local: the worker may set it to 0 between the test and the subtraction,
    // which would then give a huge age. The time counts from the start of the request.
    const qint64 since = worker->busySince;
    if (!since || QDateTime::currentMSecsSinceEpoch() - since < stallLimitMs)
        return;
    const int socket = worker->socket;
    if (socket < 0)
        return;
    // shutdown() wakes the blocked read with an error but leaves the descriptor open; libpq still
    // owns it and closes it with the connection.
    qWarning() << "Archive: the server has not answered for" << stallLimitMs / 1000
               << "s; the connection is cut";
#ifdef Q_OS_UNIX
    ::shutdown(socket, SHUT_RDWR);
#endif
}

void ArchiveSession::setLocation(const ArchiveLocation &location)
{
    QMetaObject::invokeMethod(worker,
                              [worker = worker, location] { worker->setLocation(location); });
}

void ArchiveSession::retryNow()
{
    QMetaObject::invokeMethod(worker, [worker = worker] { worker->retry(); });
}

void ArchiveSession::finished(const std::function<void()> &done)
{
    // done runs before the count drops: if it makes another request, pending goes from 1 to 2 and
    // back to 1, and idle() is not emitted in between.
    if (done)
        done();
    if (--pending == 0)
        emit idle();
}

void ArchiveSession::run(Work work, std::function<void()> done)
{
    // Counted up here and down in finished(), which is posted back to this object's thread, so a
    // plain int is enough and isIdle() is false as soon as the request is made.
    ++pending;
    QMetaObject::invokeMethod(
        worker, [this, worker = worker, work = std::move(work), done = std::move(done)] {
            worker->run(work);
            QMetaObject::invokeMethod(this, [this, done] { finished(done); });
        });
}

void ArchiveSession::record(ArchivedObject object)
{
    ++pending;
    QMetaObject::invokeMethod(worker, [this, worker = worker, object = std::move(object)] {
        worker->record(object);
        QMetaObject::invokeMethod(this, [this] { finished({}); });
    });
}
