#include "archivecontroller.h"

#include "archive/archivecodec.h"
#include "archive/archiveindexer.h"
#include "archive/archivestore.h"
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
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSaveFile>
#include <QStatusBar>
#include <QToolButton>

namespace {

// How long a message about the archive stays in the status bar.
constexpr int messageMs = 10000;
// The progress bar repaints at most this often while a folder is read.
constexpr int repaintMs = 40;

// Where an archive is, for the status bar: the file, or user@server:port/database.
QString describe(const ArchiveLocation &location)
{
    if (location.kind == ArchiveLocation::Kind::Local)
        return QDir::toNativeSeparators(location.filePath);
    return QStringLiteral("%1@%2:%3/%4")
        .arg(location.userName, location.host)
        .arg(location.port)
        .arg(location.databaseName);
}

} // namespace

ArchiveController::ArchiveController(MainWindow *window) : QObject(window), window(window)
{
    archiveDock = new ArchiveDock([this] { return store(); }, window);
    window->addDockWidget(Qt::LeftDockWidgetArea, archiveDock);
    archiveDock->hide();
    connect(archiveDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            archiveDock->refresh();
    });
    connect(archiveDock, &ArchiveDock::openRequested, this, &ArchiveController::openTest);
    connect(archiveDock, &ArchiveDock::compareRequested, this, &ArchiveController::compareTest);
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

    baselineLabel = new QLabel(window);
    baselineButton = new QToolButton(window);
    baselineButton->setText(tr("Compare with Baseline"));
    connect(baselineButton, &QToolButton::clicked, this, &ArchiveController::compareWithBaseline);
    window->statusBar()->addPermanentWidget(baselineLabel);
    window->statusBar()->addPermanentWidget(baselineButton);
    hideBaselineOffer();
}

ArchiveController::~ArchiveController() = default;

void ArchiveController::setEnabled(bool enabled)
{
    archiveMenu->setEnabled(enabled);
    archiveDock->setEnabled(enabled);
    baselineButton->setEnabled(enabled);
}

void ArchiveController::report(const QString &text)
{
    qWarning().noquote() << "Archive:" << text;
    window->statusBar()->showMessage(text, messageMs);
}

ArchiveStore *ArchiveController::store()
{
    const ArchiveLocation location = window->settingsDialog->getArchiveLocation();
    if (archive && archive->isOpen() && location.sameArchive(openLocation))
        return archive.get();
    archive = std::make_unique<ArchiveStore>();
    openLocation = location;
    // A password belongs to the server and user it was typed for.
    const bool passwordKnown = location.sameArchive(passwordLocation);
    ArchiveLocation attempt = location;
    attempt.password = passwordKnown ? sessionPassword : QString();
    if (location.kind == ArchiveLocation::Kind::Local)
        QDir().mkpath(QFileInfo(location.filePath).absolutePath());
    bool opened = archive->open(attempt);
    // A server that refuses gets a password asked for; one typed earlier may have been changed
    // on the server since.
    if (!opened && location.kind == ArchiveLocation::Kind::Server) {
        if (passwordKnown)
            sessionPassword.clear();
        const QString typed = UserPrompts::current().password(
            window, tr("Archive"),
            tr("The archive server did not accept the connection:\n%1\n\nPassword of %2:")
                .arg(archive->lastError().trimmed(), location.userName));
        if (!typed.isEmpty()) {
            attempt.password = typed;
            opened = archive->open(attempt);
            if (opened) {
                sessionPassword = typed;
                passwordLocation = location;
            }
        }
    }
    unavailable = !opened;
    if (!opened) {
        error = archive->lastError();
        archive.reset();
        return nullptr;
    }
    error.clear();
    return archive.get();
}

void ArchiveController::reopen()
{
    // The dock's tests are rows of the archive that was open: never to be opened in another one.
    archiveDock->forgetArchive();
    archive.reset();
    unavailable = false;
    if (!store()) {
        qWarning().noquote() << "Archive: could not be opened:" << error.trimmed();
        // The driver explains over several lines; the first says what failed.
        const QString firstLine = error.trimmed().section(QLatin1Char('\n'), 0, 0);
        window->statusBar()->showMessage(tr("The archive could not be opened: %1").arg(firstLine),
                                         messageMs);
        return;
    }
    const QString text = tr("Archive opened: %1").arg(describe(openLocation));
    qInfo().noquote() << text;
    window->statusBar()->showMessage(text, messageMs);
    if (archiveDock->isVisible())
        archiveDock->refresh();
}

void ArchiveController::objectSaved(QTransformer *object)
{
    ArchiveStore *archiveStore = unavailable ? nullptr : store();
    if (!archiveStore) {
        report(tr("The object was saved, but not put into the archive: %1").arg(error));
        return;
    }
    const ArchiveIndexer::FileOutcome outcome =
        ArchiveIndexer::recordFile(*archiveStore, object->getObjectFilePath());
    if (outcome.outcome == ArchiveStore::Outcome::Failed) {
        report(tr("The object was saved, but not put into the archive: %1").arg(outcome.reason));
        // The connection may have gone; the next use opens it again.
        archive.reset();
        return;
    }
    if (archiveDock->isVisible())
        archiveDock->refresh();
    offerBaseline(object, outcome.sha256);
}

void ArchiveController::objectOpened(QTransformer *object)
{
    offerBaseline(object);
}

void ArchiveController::hideBaselineOffer()
{
    offeredBaseline = 0;
    baselineLabel->hide();
    baselineButton->hide();
}

void ArchiveController::offerBaseline(QTransformer *object, QByteArray fileSha256)
{
    hideBaselineOffer();
    const ObjectRecord &record = object->getRecord();
    if (record.transformerSerialNumber.trimmed().isEmpty())
        return;
    ArchiveStore *archiveStore = unavailable ? nullptr : store();
    if (!archiveStore)
        return;
    const std::optional<ArchivedTest> baseline =
        archiveStore->baselineOf(ArchiveCodec::unitKey(record));
    if (!baseline)
        return;
    // The object on screen is the baseline itself: nothing to compare with.
    if (!object->getObjectFileName().isEmpty() && fileSha256.isEmpty())
        fileSha256 = Sha256::ofFile(object->getObjectFilePath());
    if (!fileSha256.isEmpty() && baseline->sha256 == fileSha256)
        return;
    offeredBaseline = baseline->id;
    baselineLabel->setText(tr("Baseline of this unit: %1")
                               .arg(baseline->testedAt.toString(QStringLiteral("dd.MM.yyyy"))));
    baselineLabel->show();
    baselineButton->show();
}

void ArchiveController::compareWithBaseline()
{
    qint64 baseline = offeredBaseline;
    if (!baseline) {
        const ObjectRecord &record = window->currentObject()->getRecord();
        ArchiveStore *archiveStore = store();
        const std::optional<ArchivedTest> test =
            archiveStore ? archiveStore->baselineOf(ArchiveCodec::unitKey(record)) : std::nullopt;
        if (!test) {
            UserPrompts::current().information(window, tr("Archive"),
                                               tr("The archive holds no baseline of this unit."));
            return;
        }
        baseline = test->id;
    }
    window->closeCompareObject();
    compareTest(baseline);
    if (window->comparedObject())
        window->compareAll();
}

QString ArchiveController::fileOf(qint64 testId, bool *rebuilt)
{
    *rebuilt = false;
    if (!testId)
        return {};
    ArchiveStore *archiveStore = store();
    if (!archiveStore) {
        report(tr("The archive is not available: %1").arg(error));
        return {};
    }
    const std::optional<ArchivedObject> object = archiveStore->load(testId);
    if (!object) {
        report(tr("The archived test could not be read: %1").arg(archiveStore->lastError()));
        return {};
    }
    if (QFileInfo(object->filePath).isFile() && Sha256::ofFile(object->filePath) == object->sha256)
        return object->filePath;
    // The file is gone or holds another version now: the archive's copy is written out.
    QString name = QFileInfo(object->filePath).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("archived");
    if (!rebuiltDir)
        rebuiltDir = std::make_unique<QTemporaryDir>();
    const QString path = rebuiltDir->filePath(QStringLiteral("%1-%2.orx").arg(testId).arg(name));
    QSaveFile file(path);
    QString reason;
    bool written = rebuiltDir->isValid() && file.open(QIODevice::WriteOnly);
    if (written)
        written = SaveFile::commit(file, ObjectFile::write(&file, object->record, object->blocks),
                                   &reason);
    else
        reason = file.errorString();
    if (!written) {
        report(tr("The archived test could not be written out: %1").arg(reason));
        return {};
    }
    *rebuilt = true;
    report(tr("The file %1 is gone or has changed; the test was rebuilt from the archive.")
               .arg(QDir::toNativeSeparators(object->filePath)));
    return path;
}

void ArchiveController::openTest(qint64 testId)
{
    bool rebuilt = false;
    const QString path = fileOf(testId, &rebuilt);
    if (path.isEmpty())
        return;
    // A rebuilt object keeps no file name, so that Save asks where it goes.
    window->openObjectFile(path, !rebuilt);
}

void ArchiveController::compareTest(qint64 testId)
{
    bool rebuilt = false;
    const QString path = fileOf(testId, &rebuilt);
    if (path.isEmpty())
        return;
    window->closeCompareObject();
    window->compareObjectFile(path);
}

void ArchiveController::showTrend(const QString &unitKey)
{
    ArchiveStore *archiveStore = store();
    if (!archiveStore || unitKey.isEmpty())
        return;
    ArchiveTrendDialog dialog(*archiveStore, unitKey, window);
    dialog.exec();
}

void ArchiveController::chooseFolder()
{
    const QString folder = UserPrompts::current().existingDirectory(
        window, tr("Add Folder to Archive"), window->settingsDialog->getCurrentDirName());
    if (!folder.isEmpty())
        addFolder(folder);
}

void ArchiveController::addFolder(const QString &folder)
{
    ArchiveStore *archiveStore = store();
    if (!archiveStore) {
        UserPrompts::current().warning(window, tr("Archive"),
                                       tr("The archive is not available:\n%1").arg(error));
        return;
    }
    QProgressBar *bar = window->progressBarWidget();
    window->prepareProgressBar(tr("Reading the folder into the archive"), 0, 0);
    QElapsedTimer repaint;
    repaint.start();
    const ArchiveIndexer::FolderSummary summary =
        ArchiveIndexer::indexFolder(*archiveStore, folder, [&](int done, int total) {
            bar->setRange(0, total);
            bar->setValue(done);
            if (repaint.elapsed() >= repaintMs) {
                repaint.restart();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
            return true;
        });
    window->clearProgressBar();
    bar->setRange(0, 100);

    QString text = tr("Files read: %1\nSkipped (already in the archive): %2\nDamaged: %3")
                       .arg(summary.read)
                       .arg(summary.skipped)
                       .arg(summary.damaged);
    if (summary.failed)
        text += tr("\nNot recorded: %1 (%2)").arg(summary.failed).arg(summary.lastError);
    constexpr int listed = 10;
    for (int i = 0; i < std::min<int>(listed, summary.damagedFiles.size()); ++i)
        text += QStringLiteral("\n    ") + QDir::toNativeSeparators(summary.damagedFiles[i]);
    if (summary.damagedFiles.size() > listed)
        text += QStringLiteral("\n    …");
    for (const QString &damaged : summary.damagedFiles)
        qWarning().noquote() << "Archive: damaged file skipped:" << damaged;
    UserPrompts::current().information(window, tr("Archive"), text);
    if (archiveDock->isVisible())
        archiveDock->refresh();
}
