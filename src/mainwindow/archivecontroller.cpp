/*
 * Connects the main window to the archive: saved objects are recorded, archived tests are opened
 * or compared, and a damaged archive file is rebuilt. Work on the archive is given to
 * ArchiveSession::run as two functions: the first uses the store in the archive's thread and has
 * to expect a null store, the second shows the outcome in the window. The two share their result
 * through a shared_ptr, because the calling method has returned by then. Saving takes another
 * path, through record() and back through versionRecorded. The session needs its location before
 * requests are made, so the constructor applies it.
 */
#include "archivecontroller.h"

#include "archive/archivecodec.h"
#include "archive/archiveindexer.h"
#include "archive/archivestore.h"
#include "archive/archivetrend.h"
#include "archive/sha256.h"
#include "archivedock.h"
#include "archivetrenddialog.h"
#include "common/savefile.h"
#include "common/userprompts.h"
#include "mainwindow.h"
#include "settings/qtransformermodulesettings.h"
#include "transformer/objectfile.h"
#include "transformer/qtransformer.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QSaveFile>
#include <QStatusBar>
#include <QToolButton>

namespace {

// How long a message about the archive stays in the status bar.
constexpr int messageMs = 10000;
// The progress bar is moved at most this often while a folder is read.
constexpr int progressMs = 40;

// Where an archive is, for the status bar: the file, or user@server:port/database.
QString describe(const ArchiveLocation &location)
{
    if (location.kind == ArchiveLocation::Kind::Local)
        return QDir::toNativeSeparators(location.filePath);
    // The password is left out on purpose of what is built here, since the text goes to the log as
    // well as to the status bar.
    return QStringLiteral("%1@%2:%3/%4")
        .arg(location.userName, location.host)
        .arg(location.port)
        .arg(location.databaseName);
}

// The driver explains over several lines; the first says what failed.
QString firstLine(const QString &text)
{
    // Trimmed before the cut, so that a leading blank line does not give an empty result, and
    // again after it for a carriage return left at the end: "\nrefused\r\nhint" becomes "refused".
    return text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString userName()
{
    // USER is the usual variable on Unix, USERNAME on Windows. The result is empty when neither is
    // set; askSameUnit passes it on with a merge of two units.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

} // namespace

// The window's settings dialog and view menu have to exist before this runs, as both are
// dereferenced here.
ArchiveController::ArchiveController(MainWindow *window) : QObject(window), window(window)
{
    // The queue's path is worked out once, from the data directory at this moment, and does not
    // depend on where the archive itself is.
    archive = new ArchiveSession(
        window->settingsDialog->getDataDirName() + QStringLiteral("/archive-queue.sqlite"), this);
    connect(archive, &ArchiveSession::statusChanged, this, &ArchiveController::statusChanged);
    connect(archive, &ArchiveSession::recorded, this, &ArchiveController::versionRecorded);

    archiveDock = new ArchiveDock(archive, window);
    window->addDockWidget(Qt::LeftDockWidgetArea, archiveDock);
    archiveDock->hide();
    // refreshDock passes over a hidden dock, so the list is read again whenever the dock appears;
    // otherwise versions recorded in the meantime would be missing from it.
    connect(archiveDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            archiveDock->refresh();
    });
    connect(archiveDock, &ArchiveDock::openRequested, this, &ArchiveController::openTest);
    connect(archiveDock, &ArchiveDock::compareRequested, this,
            [this](qint64 testId) { compareTest(testId); });
    connect(archiveDock, &ArchiveDock::trendRequested, this, &ArchiveController::showTrend);

    archiveMenu = new QMenu(tr("&Archive"), window);
    window->menuBar()->insertMenu(window->viewMenu->menuAction(), archiveMenu);
    QAction *addFolderAct = archiveMenu->addAction(tr("Add Folder..."));
    addFolderAct->setStatusTip(tr("Put every object file under a folder into the archive"));
    connect(addFolderAct, &QAction::triggered, this, &ArchiveController::chooseFolder);
    QAction *dockAct = archiveDock->toggleViewAction();
    dockAct->setStatusTip(tr("Find a unit's tests in the archive"));
    archiveMenu->addAction(dockAct);
    QAction *baselineAct = archiveMenu->addAction(tr("Compare with Baseline"));
    connect(baselineAct, &QAction::triggered, this, &ArchiveController::compareWithBaseline);
    QAction *nextAct = archiveMenu->addAction(tr("New Test of This Unit"));
    nextAct->setObjectName(QStringLiteral("newTestOfUnitAction"));
    nextAct->setStatusTip(
        tr("A new object for this unit's next test, compared with its last test"));
    // The lambda drops the signal's checked flag and lets the unit key take its default, the empty
    // key, which stands for the unit of the object on screen.
    connect(nextAct, &QAction::triggered, this, [this] { newTestOfUnit(); });
    connect(archiveDock, &ArchiveDock::newTestRequested, this,
            [this](const QString &unitKey) { newTestOfUnit(unitKey); });

    baselineLabel = new QLabel(window);
    baselineButton = new QToolButton(window);
    baselineButton->setText(tr("Compare with Baseline"));
    connect(baselineButton, &QToolButton::clicked, this, &ArchiveController::compareWithBaseline);
    queueStatus = new QLabel(window);
    queueStatus->setObjectName(QStringLiteral("archiveQueueLabel"));
    queueStatus->hide();
    window->statusBar()->addPermanentWidget(queueStatus);
    window->statusBar()->addPermanentWidget(baselineLabel);
    window->statusBar()->addPermanentWidget(baselineButton);
    // Needs the label and the button, both made above. The location comes last because it can
    // change the session's status, and statusChanged, already connected, writes to queueStatus.
    hideBaselineOffer();
    applyLocation();
}

ArchiveController::~ArchiveController() = default;

QString ArchiveController::failureWords(ArchiveStore::Failure failure)
{
    using F = ArchiveStore::Failure;
    // There is no default branch, so a compiler can warn when a new failure is not handled. Other
    // leaves the switch and gets the general words below it.
    switch (failure) {
    case F::None:
        return {};
    case F::Unreachable:
        return tr("the archive server cannot be reached");
    case F::Timeout:
        return tr("the archive server did not answer in time");
    case F::Authentication:
        return tr("the archive server did not accept the user name or password");
    case F::Busy:
        return tr("the archive file is held by another program");
    case F::DiskFull:
        return tr("the disk holding the archive is full");
    case F::Damaged:
        return tr("the archive file is damaged");
    case F::Foreign:
        return tr("the database belongs to another program and was left unchanged");
    case F::Other:
        break;
    }
    return tr("the archive reported an error");
}

QString ArchiveController::lastError() const
{
    // An empty result means that the session has no failure at present; versionRecorded relies on
    // this to fall back to its own reason. Otherwise the words for the kind of failure come first
    // and the driver's first line follows in parentheses, as in "the archive server cannot be
    // reached (connection refused)".
    const ArchiveSession::Status status = archive->status();
    if (status.failure == ArchiveStore::Failure::None)
        return {};
    const QString detail = firstLine(status.error);
    return detail.isEmpty() ? failureWords(status.failure)
                            : tr("%1 (%2)").arg(failureWords(status.failure), detail);
}

void ArchiveController::setEnabled(bool enabled)
{
    archiveMenu->setEnabled(enabled);
    archiveDock->setEnabled(enabled);
    baselineButton->setEnabled(enabled);
}

void ArchiveController::report(const QString &text)
{
    // The status bar drops the text after ten seconds; the log keeps it.
    qWarning().noquote() << "Archive:" << text;
    window->statusBar()->showMessage(text, messageMs);
}

void ArchiveController::refreshDock()
{
    if (archiveDock->isVisible())
        archiveDock->refresh();
}

ArchiveLocation ArchiveController::currentLocation()
{
    // Whatever password the settings' location carries is replaced here. After a switch to another
    // server the password is empty, and a switch back finds the typed one again, as long as no
    // other was typed in between.
    ArchiveLocation location = window->settingsDialog->getArchiveLocation();
    // A password belongs to the server and user it was typed for.
    location.password = location.sameArchive(passwordLocation) ? sessionPassword : QString();
    return location;
}

void ArchiveController::applyLocation()
{
    // openLocation is kept as the archive in use: the messages, the question about damage and the
    // rebuild name this one, not what the settings may say later.
    openLocation = currentLocation();
    // SQLite creates a missing database file but not the directories above it. A server location
    // has no file path to prepare.
    if (openLocation.kind == ArchiveLocation::Kind::Local)
        QDir().mkpath(QFileInfo(openLocation.filePath).absolutePath());
    archive->setLocation(openLocation);
}

void ArchiveController::reopen()
{
    // The dock's tests are rows of the archive that was open: never to be opened in another one.
    archiveDock->forgetArchive();
    // Has to be reset before the probe: askPassword gives up at once while it is set, and an
    // earlier refusal should not count for the archive chosen now.
    passwordDeclined = false;
    applyLocation();
    probe(true);
    archive->retryNow();
}

void ArchiveController::probe(bool announce)
{
    // The request itself does nothing; it only makes the session try to open the archive, and the
    // answer is then read from the status. While the flag is set, statusChanged does not start a
    // second probe for the same refusal.
    probing = true;
    archive->run([](ArchiveStore *) {},
                 [this, announce] {
                     // Cleared first, because a new probe started further down sets it again.
                     probing = false;
                     const ArchiveSession::Status status = archive->status();
                     if (status.open) {
                         if (announce) {
                             const QString text =
                                 tr("Archive opened: %1").arg(describe(openLocation));
                             qInfo().noquote() << text;
                             window->statusBar()->showMessage(text, messageMs);
                         }
                         refreshDock();
                         return;
                     }
                     // Only the server's own refusal of the credentials asks for a password:
                     // a server that is not there or does not answer would not take one either.
                     if (status.failure == ArchiveStore::Failure::Authentication &&
                         askPassword(status.error)) {
                         // Tries again with the password just typed. The rounds end when the
                         // archive opens, when another kind of failure occurs or when an empty
                         // password is entered.
                         probe(announce);
                         return;
                     }
                     qWarning().noquote() << "Archive: could not be opened:" << status.error;
                     if (announce)
                         window->statusBar()->showMessage(
                             tr("The archive could not be opened: %1").arg(lastError()), messageMs);
                 });
}

bool ArchiveController::askPassword(const QString &detail)
{
    // Returns true only when a new password has been applied and another attempt makes sense. Once
    // the user has declined, later refusals ask nothing more until reopen() clears the flag.
    if (passwordDeclined)
        return false;
    const ArchiveLocation location = window->settingsDialog->getArchiveLocation();
    if (location.kind != ArchiveLocation::Kind::Server)
        return false;
    const QString typed = UserPrompts::current().password(
        window, tr("Archive"),
        tr("The archive server asks for the password:\n%1\n\nPassword of %2:")
            .arg(firstLine(detail), location.userName));
    // An empty entry counts as declining, so an account with an empty password cannot be entered
    // this way.
    if (typed.isEmpty()) {
        passwordDeclined = true;
        return false;
    }
    // Both members have to be set before applyLocation, which goes through currentLocation and
    // takes the password only if passwordLocation matches the archive in the settings.
    sessionPassword = typed;
    passwordLocation = location;
    applyLocation();
    return true;
}

void ArchiveController::statusChanged()
{
    const ArchiveSession::Status status = archive->status();
    // Waiting versions go before the damage text when both apply: with three versions queued for a
    // damaged file the label reads "Queued for the archive: 3", and the failure is found in its
    // tooltip.
    if (status.queued > 0) {
        queueStatus->setText(tr("Queued for the archive: %1").arg(status.queued));
        queueStatus->setToolTip(lastError());
        queueStatus->show();
    } else if (status.damaged) {
        queueStatus->setText(tr("The archive file is damaged"));
        queueStatus->setToolTip(lastError());
        queueStatus->show();
    } else {
        queueStatus->hide();
    }
    // Covers a refusal met by an ordinary request instead of a probe. The new probe may ask for
    // the password; false keeps it from announcing the archive as opened in the middle of other
    // work.
    if (status.failure == ArchiveStore::Failure::Authentication && !probing && !passwordDeclined)
        probe(false);
    if (status.damaged && openLocation.kind == ArchiveLocation::Kind::Local &&
        damageOffered != openLocation.filePath) {
        // Remembered before the question is posted, because the status can change again before it
        // is answered. It stays set after a No, so further status changes for the same file do not
        // ask again.
        damageOffered = openLocation.filePath;
        // Asked once the current request is done, outside of the status change itself.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QMessageBox::StandardButton answer = UserPrompts::current().question(
                    window, tr("Archive"),
                    tr("The archive file %1 is damaged: it fails its integrity check. It is read, "
                       "but nothing is written to it; saved versions wait in the queue.\n\nRebuild "
                       "the archive from the object files it names? The damaged file is kept "
                       "beside it.")
                        .arg(QDir::toNativeSeparators(openLocation.filePath)),
                    QMessageBox::Yes | QMessageBox::No);
                if (answer == QMessageBox::Yes)
                    rebuildDamaged();
            },
            Qt::QueuedConnection);
    }
}

void ArchiveController::rebuildDamaged()
{
    // A copy, because the work below runs in the archive's thread while openLocation may be
    // changed by the window. Only a local archive has a file that can be set aside.
    const ArchiveLocation location = openLocation;
    if (location.kind != ArchiveLocation::Kind::Local)
        return;
    struct Result
    {
        QString keptAs;
        QString error;
        ArchiveIndexer::FolderSummary summary;
    };
    auto result = std::make_shared<Result>();
    archive->run(
        [location, result](ArchiveStore *store) {
            if (!store) {
                result->error = QStringLiteral("the archive cannot be opened");
                return;
            }
            // The list has to be read while the damaged file is still open: the archive that takes
            // its place starts without these paths.
            const QStringList files = store->filePaths();
            store->close();
            const QString aside =
                location.filePath + QStringLiteral(".damaged-") +
                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            // SQLite keeps its write-ahead log and shared memory beside the database under these
            // suffixes. They are moved along, so that the kept file stays with its log and the new
            // archive does not start beside an old one.
            for (const QString &suffix :
                 {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                // The database itself comes first in the list. If it cannot be renamed, nothing
                // has been moved yet, and the same file is opened again as it was.
                if (QFile::exists(location.filePath + suffix) &&
                    !QFile::rename(location.filePath + suffix, aside + suffix) &&
                    suffix.isEmpty()) {
                    result->error = QStringLiteral("the damaged file cannot be renamed");
                    store->open(location);
                    return;
                }
            }
            result->keptAs = aside;
            // The path is free after the renaming, so this open starts a new archive there.
            if (!store->open(location)) {
                result->error = store->lastError();
                return;
            }
            for (const QString &file : files) {
                // An object file that no longer exists cannot be read again; its test remains only
                // in the damaged file that was set aside.
                if (!QFileInfo(file).isFile())
                    continue;
                const ArchiveIndexer::FileOutcome outcome =
                    ArchiveIndexer::recordFile(*store, file);
                // A damaged file is counted as such whatever its outcome says. A file that is
                // neither damaged, recorded nor failed adds to no count, so the number reported at
                // the end is that of files newly recorded.
                if (outcome.damaged)
                    ++result->summary.damaged;
                else if (outcome.outcome == ArchiveStore::Outcome::Recorded)
                    ++result->summary.read;
                else if (outcome.outcome == ArchiveStore::Outcome::Failed)
                    ++result->summary.failed;
            }
        },
        [this, result] {
            if (!result->error.isEmpty()) {
                UserPrompts::current().warning(
                    window, tr("Archive"),
                    tr("The archive could not be rebuilt: %1").arg(result->error));
                return;
            }
            UserPrompts::current().information(
                window, tr("Archive"),
                tr("The archive was rebuilt from %1 object files; the damaged file is kept as "
                   "%2.")
                    .arg(result->summary.read)
                    .arg(QDir::toNativeSeparators(result->keptAs)));
            // Versions saved while the file was damaged have been waiting in the queue and can be
            // written to the new archive now.
            archive->retryNow();
            refreshDock();
        });
}

void ArchiveController::objectSaved(QTransformer *object)
{
    // The object in memory is what was just written: the file is only hashed, never parsed.
    ArchivedObject version;
    version.record = object->getRecord();
    version.blocks = object->blocks();
    version.testTypes = ArchiveIndexer::testTypeKeys(version.blocks);
    // Made absolute so that the file can be found later from any working directory, and because
    // versionRecorded compares this path with that of the object on screen.
    version.filePath = QFileInfo(object->getObjectFilePath()).absoluteFilePath();
    version.sha256 = Sha256::ofFile(version.filePath);
    // An empty hash means that the file could not be read. Without a hash the archive could not
    // tell later whether the file still holds this version, so nothing is recorded.
    if (version.sha256.isEmpty()) {
        report(tr("The object was saved, but not put into the archive: %1")
                   .arg(tr("the saved file cannot be read back")));
        return;
    }
    archive->record(std::move(version));
}

void ArchiveController::versionRecorded(const ArchivedObject &object, ArchiveStore::Outcome outcome,
                                        bool queued, const QString &reason,
                                        const QStringList &sameSerial)
{
    // For a version that waits in the queue, the session's own failure says best why it waits. For
    // one that was not queued, or when the session has no failure, the reason given with this
    // version is used.
    if (outcome == ArchiveStore::Outcome::Failed) {
        const ArchiveSession::Status status = archive->status();
        QString why = lastError();
        if (why.isEmpty() || !queued)
            why = firstLine(reason);
        // Kept word for word: a later success clears the status bar only if it still shows exactly
        // this text, so that a newer message from elsewhere is left standing.
        reportedFailure = tr("The object was saved, but not put into the archive: %1").arg(why);
        if (queued)
            reportedFailure +=
                tr("; it waits in the queue and is recorded when the archive is back");
        report(reportedFailure);
        Q_UNUSED(status);
        return;
    }
    // A failure said earlier is over once a version reached the archive.
    if (!reportedFailure.isEmpty() && window->statusBar()->currentMessage() == reportedFailure)
        window->statusBar()->clearMessage();
    reportedFailure.clear();
    refreshDock();
    QTransformer *shown = window->currentObject();
    // A version can come out of the queue long after it was saved, when another object is on
    // screen. The offer is renewed only if the paths agree, and the known hash saves reading the
    // file again.
    if (shown && QFileInfo(shown->getObjectFilePath()).absoluteFilePath() == object.filePath)
        offerBaseline(shown, object.sha256);
    if (!sameSerial.isEmpty())
        askSameUnit(object, sameSerial);
}

void ArchiveController::askSameUnit(const ArchivedObject &object, const QStringList &units)
{
    const QString ownKey = object.unitKey;
    // The caller makes sure that the list is not empty. Only the first unit is asked about, even
    // if several share the serial number.
    const QString known = units.first();
    // The known unit's maker as its tests spell it.
    auto makers = std::make_shared<QList<ArchivedUnit>>();
    const QString serial = object.record.transformerSerialNumber;
    archive->run(
        [makers, serial](ArchiveStore *store) {
            if (!store)
                return;
            ArchiveQuery query;
            query.serialNumber = serial;
            *makers = store->findUnits(query);
        },
        [this, makers, ownKey, known, object] {
            QString knownMaker;
            // If no unit found has the known key, the maker stays empty and the question shows
            // empty quotes in its place.
            for (const ArchivedUnit &unit : std::as_const(*makers)) {
                if (unit.unitKey == known)
                    knownMaker = unit.manufacturer;
            }
            const QString text =
                tr("The archive already holds a unit with the serial number %1 made by "
                   "\"%2\"; this test names the maker \"%3\".\n\nIs this the same unit?")
                    .arg(object.record.transformerSerialNumber, knownMaker,
                         object.record.manufacturingPlantName);
            const bool same = UserPrompts::current().question(
                                  window, tr("Is this the same unit?"), text,
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
            const QString who = userName();
            archive->run(
                [ownKey, known, same, who](ArchiveStore *store) {
                    if (!store)
                        return;
                    // A No is remembered as well as a Yes, but only a Yes joins the two units.
                    store->rememberAnswer(ownKey, known, same);
                    if (same)
                        store->mergeUnits(ownKey, known, who);
                },
                [this] { refreshDock(); });
            // Joined units can give the object on screen a baseline that its own unit lacked, so
            // the offer is worked out again once the merge has been handed over.
            if (same) {
                QTransformer *shown = window->currentObject();
                if (shown)
                    offerBaseline(shown);
            }
        });
}

void ArchiveController::objectOpened(QTransformer *object)
{
    offerBaseline(object);
}

void ArchiveController::objectReplaced()
{
    hideBaselineOffer();
}

void ArchiveController::hideBaselineOffer()
{
    // Makes answers still under way outdated. If a request was started at generation 5 and another
    // object is opened, the count becomes 6 and the answer for 5 is dropped instead of being shown
    // for the wrong object.
    ++offerGeneration;
    // Zero stands for no offer: compareWithBaseline then looks the baseline up itself.
    offeredBaseline = 0;
    baselineLabel->hide();
    baselineButton->hide();
}

void ArchiveController::offerBaseline(QTransformer *object, QByteArray fileSha256)
{
    hideBaselineOffer();
    const ObjectRecord record = object->getRecord();
    // Without a serial number no unit is looked for, and any earlier offer has already been taken
    // away above.
    if (record.transformerSerialNumber.trimmed().isEmpty())
        return;
    // The object on screen may be the baseline itself: nothing to compare with then. The file is
    // hashed on the archive's thread, which reads a large object's file while the window goes on.
    const QString path =
        object->getObjectFileName().isEmpty() ? QString() : object->getObjectFilePath();
    // Read after hideBaselineOffer has raised it, so that this request carries the current number.
    const int generation = offerGeneration;
    struct Found
    {
        QByteArray fileSha256;
        std::optional<ArchivedTest> baseline;
    };
    auto found = std::make_shared<Found>();
    found->fileSha256 = fileSha256;
    archive->run(
        [found, record, path](ArchiveStore *store) {
            if (!store)
                return;
            // versionRecorded may pass the hash along, and then the file is not read. An object
            // without a file name has no path, so its hash stays empty.
            if (found->fileSha256.isEmpty() && !path.isEmpty())
                found->fileSha256 = Sha256::ofFile(path);
            found->baseline = store->baselineOf(store->unitOf(record, found->fileSha256));
        },
        [this, found, generation] {
            if (generation != offerGeneration || !found->baseline)
                return;
            const ArchivedTest &test = *found->baseline;
            // With equal hashes the object on screen is the baseline. An empty hash proves
            // nothing, so an object that was never saved still gets the offer.
            if (!found->fileSha256.isEmpty() && test.sha256 == found->fileSha256)
                return;
            offeredBaseline = test.id;
            baselineLabel->setText(
                tr("Baseline of this unit: %1, test types: %2")
                    .arg(test.testedAt.toString(QStringLiteral("dd.MM.yyyy hh:mm")))
                    .arg(test.testTypeCount));
            baselineLabel->show();
            baselineButton->show();
        });
}

void ArchiveController::compareWithBaseline()
{
    // The offer already names the test, so no second lookup is needed.
    if (offeredBaseline) {
        compareTest(offeredBaseline, true);
        return;
    }
    // The menu entry also works while no offer is shown. Unlike offerBaseline, this lookup does
    // not leave out a baseline that is the very file on screen.
    const ObjectRecord record = window->currentObject()->getRecord();
    const QString path = window->currentObject()->getObjectFileName().isEmpty()
                             ? QString()
                             : window->currentObject()->getObjectFilePath();
    const QByteArray sha256 = path.isEmpty() ? QByteArray() : Sha256::ofFile(path);
    auto baseline = std::make_shared<std::optional<ArchivedTest>>();
    archive->run(
        [baseline, record, sha256](ArchiveStore *store) {
            if (store)
                *baseline = store->baselineOf(store->unitOf(record, sha256));
        },
        [this, baseline] {
            if (!*baseline) {
                UserPrompts::current().information(
                    window, tr("Archive"), tr("The archive holds no baseline of this unit."));
                return;
            }
            compareTest((*baseline)->id, true);
        });
}

QString ArchiveController::writeRebuilt(const ArchivedObject &object)
{
    QString name = QFileInfo(object.filePath).completeBaseName();
    // A path without a base name would leave nothing after the number in the file name.
    if (name.isEmpty())
        name = QStringLiteral("archived");
    // Made when first needed and kept as a member, because the written files have to remain after
    // this method returns. QTemporaryDir removes its directory when it is destroyed.
    if (!rebuiltDir)
        rebuiltDir = std::make_unique<QTemporaryDir>();
    // The test's number keeps equal names apart: tests 12 and 15, both from files called "unit",
    // become 12-unit.orx and 15-unit.orx. The same test written again replaces its own file.
    const QString path = rebuiltDir->filePath(QStringLiteral("%1-%2.orx").arg(object.id).arg(name));
    QSaveFile file(path);
    QString reason;
    bool written = rebuiltDir->isValid() && file.open(QIODevice::WriteOnly);
    if (written)
        written =
            SaveFile::commit(file, ObjectFile::write(&file, object.record, object.blocks), &reason);
    else
        reason = file.errorString();
    // The failure is reported here, so that callers only have to test for an empty path.
    if (!written) {
        report(tr("The archived test could not be written out: %1").arg(reason));
        return {};
    }
    report(tr("The file %1 is gone or has changed; the test was rebuilt from the archive.")
               .arg(QDir::toNativeSeparators(object.filePath)));
    return path;
}

void ArchiveController::fileOf(qint64 testId, std::function<void(const QString &, bool)> done)
{
    // An id of zero names no test and ends the call without a message. Otherwise done is called
    // once if a file could be provided, with its path and whether it was rebuilt; failures are
    // reported here and done is not called.
    if (!testId)
        return;
    struct Result
    {
        bool reached = false;
        std::optional<ArchivedObject> object;
        bool fileHoldsIt = false;
        QString error;
    };
    auto result = std::make_shared<Result>();
    archive->run(
        [result, testId](ArchiveStore *store) {
            if (!store)
                return;
            // Tells an archive that could not be opened from a test that could not be loaded, as
            // the two get different messages.
            result->reached = true;
            result->object = store->load(testId);
            if (!result->object) {
                // Fetched at once in the archive's thread, since a later request may replace the
                // store's last error.
                result->error = store->lastError();
                return;
            }
            const QString path = result->object->filePath;
            // That the file exists is not enough: a later save under the same name would bring up
            // another version. Only an equal hash shows that it still holds the archived test.
            result->fileHoldsIt =
                QFileInfo(path).isFile() && Sha256::ofFile(path) == result->object->sha256;
        },
        [this, result, done = std::move(done)] {
            if (!result->reached) {
                report(tr("The archive is not available: %1").arg(lastError()));
                return;
            }
            if (!result->object) {
                report(tr("The archived test could not be read: %1").arg(result->error));
                return;
            }
            if (result->fileHoldsIt) {
                done(result->object->filePath, false);
                return;
            }
            // The file is gone or holds another version now: the archive's copy is written out.
            const QString path = writeRebuilt(*result->object);
            if (!path.isEmpty())
                done(path, true);
        });
}

void ArchiveController::openTest(qint64 testId)
{
    fileOf(testId, [this](const QString &path, bool rebuilt) {
        // A rebuilt object keeps no file name, so that Save asks where it goes.
        window->openObjectFile(path, !rebuilt);
    });
}

void ArchiveController::compareTest(qint64 testId, bool wholeObject)
{
    fileOf(testId, [this, wholeObject](const QString &path, bool) {
        // With the earlier comparison closed first, comparedObject() below tells whether this file
        // was loaded. The comparison of the whole object is then started only if there is
        // something to compare with.
        window->closeCompareObject();
        window->compareObjectFile(path);
        if (wholeObject && window->comparedObject())
            window->compareAll();
    });
}

void ArchiveController::showTrend(const QString &unitKey)
{
    if (unitKey.isEmpty())
        return;
    // The whole history is read in the archive's thread and then moved into the dialog, so the
    // store is not needed while the dialog is open.
    auto history = std::make_shared<std::optional<ArchiveTrend::History>>();
    archive->run(
        [history, unitKey](ArchiveStore *store) {
            if (store)
                *history = ArchiveTrend::history(*store, unitKey);
        },
        [this, history] {
            if (!*history) {
                report(tr("The archive is not available: %1").arg(lastError()));
                return;
            }
            ArchiveTrendDialog dialog(std::move(**history), window);
            dialog.exec();
        });
}

void ArchiveController::chooseFolder()
{
    const QString folder = UserPrompts::current().existingDirectory(
        window, tr("Add Folder to Archive"), window->settingsDialog->getCurrentDirName());
    // An empty answer means that no folder was chosen.
    if (!folder.isEmpty())
        addFolder(folder);
}

namespace {

// The damaged files, each with the first fault found in it; past the first few only their number.
QString damagedList(const ArchiveIndexer::FolderSummary &summary)
{
    if (summary.damagedFiles.isEmpty())
        return QString();
    constexpr int listed = 10;
    QString text = ArchiveController::tr("\n\nDamaged files:");
    // With 13 damaged files the first ten are named and the line below says "and 3 more". A
    // missing reason shows as empty text, because value() does not fail beyond the end of the
    // list.
    for (int i = 0; i < std::min<int>(listed, summary.damagedFiles.size()); ++i)
        text += QStringLiteral("\n    %1: %2")
                    .arg(QDir::toNativeSeparators(summary.damagedFiles[i]),
                         summary.damagedReasons.value(i));
    if (summary.damagedFiles.size() > listed)
        text +=
            ArchiveController::tr("\n    and %1 more").arg(summary.damagedFiles.size() - listed);
    return text;
}

} // namespace

void ArchiveController::addFolder(const QString &folder)
{
    // A range from 0 to 0 makes Qt show a busy indicator until the first report brings the number
    // of files.
    window->prepareProgressBar(tr("Reading the folder into the archive"), 0, 0);
    // The reports arrive later through the event loop, and the bar may have been deleted by then;
    // the QPointer turns null in that case.
    QPointer<QProgressBar> bar = window->progressBarWidget();
    auto summary = std::make_shared<std::optional<ArchiveIndexer::FolderSummary>>();
    archive->run(
        [summary, folder, bar, self = QPointer<ArchiveController>(this)](ArchiveStore *store) {
            if (!store)
                return;
            QElapsedTimer shown;
            shown.start();
            *summary = ArchiveIndexer::indexFolder(*store, folder, [&](int done, int total) {
                // At 40 ms the bar moves at most 25 times a second, however small the files are.
                // The last file always passes, so that the bar reaches its end.
                if (shown.elapsed() >= progressMs || done == total) {
                    shown.restart();
                    // The callback runs in the archive's thread, where widgets must not be
                    // touched. With qApp as context the update is carried out in the application's
                    // thread.
                    QMetaObject::invokeMethod(qApp, [bar, done, total] {
                        if (bar) {
                            bar->setRange(0, total);
                            bar->setValue(done);
                        }
                    });
                }
                return !self.isNull();
            });
        },
        [this, summary] {
            window->clearProgressBar();
            // The folder's file count was left as the range; the next use of the bar finds 0 to
            // 100 again.
            window->progressBarWidget()->setRange(0, 100);
            if (!*summary) {
                UserPrompts::current().warning(
                    window, tr("Archive"),
                    tr("The archive is not available:\n%1").arg(lastError()));
                return;
            }
            const ArchiveIndexer::FolderSummary &done = **summary;
            QString text = tr("Files read: %1\nSkipped (already in the archive): %2\nDamaged: %3")
                               .arg(done.read)
                               .arg(done.skipped)
                               .arg(done.damaged);
            text += tr("\nSkipped (not object or exchange files): %1").arg(done.notObjects);
            // Shown only when something failed, with the last error standing for all of them.
            if (done.failed)
                text += tr("\nNot recorded: %1 (%2)").arg(done.failed).arg(done.lastError);
            text += tr("\nFiles in the folder: %1").arg(done.files());
            text += damagedList(done);
            // The message names ten files at most; the log gets every one with its reason.
            for (int i = 0; i < done.damagedFiles.size(); ++i)
                qWarning().noquote() << "Archive: damaged file skipped:" << done.damagedFiles[i]
                                     << "-" << done.damagedReasons.value(i);
            UserPrompts::current().information(window, tr("Archive"), text);
            refreshDock();
        });
}

void ArchiveController::nextTestOf(ObjectRecord &record, QList<MeasurementBlock> &blocks)
{
    // What belongs to the test, not to the unit, its site or the instrument.
    record.reasonMeasure.clear();
    record.commonComments.clear();
    record.remanentMagnetization.clear();
    record.surroundingConditionsName.clear();
    using F = MeasurementField;
    // The blocks themselves and their other settings stay, so the new test has the same
    // measurements laid out as the last one, without points, date, time, temperature and comments.
    for (MeasurementBlock &block : blocks) {
        block.points.clear();
        for (const F field : {F::Date, F::Time, F::TransformerTemperature, F::MeasureComments})
            block.setText(field, QString());
    }
}

void ArchiveController::newTestOfUnit(const QString &unitKey)
{
    QTransformer *shown = window->currentObject();
    const ObjectRecord record = shown->getRecord();
    // The hash serves only to find the unit of the object on screen. With a key from the dock, or
    // for an object that has no file, it is not needed and stays empty.
    const QByteArray sha256 = unitKey.isEmpty() && !shown->getObjectFileName().isEmpty()
                                  ? Sha256::ofFile(shown->getObjectFilePath())
                                  : QByteArray();
    struct Result
    {
        bool reached = false;
        std::optional<ArchivedObject> last;
        bool fileHoldsIt = false;
    };
    auto result = std::make_shared<Result>();
    archive->run(
        [result, unitKey, record, sha256](ArchiveStore *store) {
            if (!store)
                return;
            result->reached = true;
            const QString key = unitKey.isEmpty() ? store->unitOf(record, sha256) : unitKey;
            // An empty key means that no unit was found, and it is not passed on to unitTests.
            const QList<ArchivedTest> tests =
                key.isEmpty() ? QList<ArchivedTest>() : store->unitTests(key);
            if (tests.isEmpty())
                return;
            // The last entry is taken as the unit's latest test, so this depends on the order in
            // which unitTests lists them.
            result->last = store->load(tests.last().id);
            if (result->last)
                result->fileHoldsIt =
                    QFileInfo(result->last->filePath).isFile() &&
                    Sha256::ofFile(result->last->filePath) == result->last->sha256;
        },
        [this, result] {
            if (!result->reached) {
                report(tr("The archive is not available: %1").arg(lastError()));
                return;
            }
            if (!result->last) {
                UserPrompts::current().information(window, tr("Archive"),
                                                   tr("The archive holds no test of this unit."));
                return;
            }
            // Asked only once there is a test to start from, and before any file is written; if
            // the user cancels, the object on screen stays as it is.
            if (!window->maybeSave())
                return;
            const ArchivedObject &last = *result->last;
            // Empty if the last test could not be written out. The new test is still made then,
            // only without the comparison.
            const QString lastPath = result->fileHoldsIt ? last.filePath : writeRebuilt(last);
            // Copies, so that clearing the fields of the new test leaves the loaded last test
            // unchanged.
            ObjectRecord record = last.record;
            QList<MeasurementBlock> blocks = last.blocks;
            nextTestOf(record, blocks);
            if (!rebuiltDir)
                rebuiltDir = std::make_unique<QTemporaryDir>();
            // The prefix keeps this file apart from those of writeRebuilt: for test 7 there can be
            // next-7.orx beside 7-unit.orx in the same directory.
            const QString path = rebuiltDir->filePath(QStringLiteral("next-%1.orx").arg(last.id));
            QSaveFile file(path);
            QString reason;
            bool written = rebuiltDir->isValid() && file.open(QIODevice::WriteOnly);
            if (written)
                written = SaveFile::commit(file, ObjectFile::write(&file, record, blocks), &reason);
            else
                reason = file.errorString();
            if (!written) {
                report(tr("The archived test could not be written out: %1").arg(reason));
                return;
            }
            // A new object: no file name, so that Save asks where the new test goes.
            if (!window->openObjectFile(path, false))
                return;
            // So far the new test exists only in the temporary directory, so it has to count as
            // unsaved even though it was just loaded from a file.
            window->currentObject()->setModified();
            if (lastPath.isEmpty())
                return;
            // Comes after the new object was opened, as the comparison is made with the object on
            // screen.
            window->closeCompareObject();
            window->compareObjectFile(lastPath);
            if (window->comparedObject())
                window->compareAll();
        });
}
