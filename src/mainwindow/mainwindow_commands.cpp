#include "archivecontroller.h"
#include "chart/qafrchart.h"
#include "common/filenames.h"
#include "common/userprompts.h"
#include "mainwindow.h"
#include "recentfilesmenu.h"
#include "settings/qtransformermodulesettings.h"
#include "transformer/qtransformer.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QTableWidget>
#include <QTime>

// The name the user gave gets the format's suffix when it does not end with it: a name such as
// "T-1_5.3.2024_09_07" has dots of its own, so "no suffix" cannot mean "no dot". The chooser
// asked about replacing the name it returned; a file under the completed name is replaced only
// when the user says so here.
QString MainWindow::chooseSaveFile(const QString &caption, const QString &suggested,
                                   const QString &filter, const QString &suffix,
                                   QString *selectedFilter)
{
    QString offered = suggested;
    for (;;) {
        const QString chosen = UserPrompts::current().windowModalSaveFileName(
            this, caption, offered, filter, selectedFilter);
        // An empty name means the user cancelled and is passed on as it is. The comparison ignores
        // case: with the suffix ".orx", "T1.ORX" is kept, while "T1.5" becomes "T1.5.orx".
        if (chosen.isEmpty() || chosen.endsWith(suffix, Qt::CaseInsensitive))
            return chosen;
        const QString completed = chosen + suffix;
        if (!QFileInfo::exists(completed))
            return completed;
        const QMessageBox::StandardButton answer =
            UserPrompts::current().question(this, tr("Attention!"),
                                            tr("%1 already exists.\nDo you want to replace it?")
                                                .arg(QDir::toNativeSeparators(completed)),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            return completed;
        // After a refusal the chooser opens again with the name just typed, still without its
        // suffix, instead of the first suggestion. The loop ends only with a usable name or a
        // cancelled chooser.
        offered = chosen;
    }
}

// True means the caller may discard the main object. Choosing Save gives the result of saveObject,
// so a cancelled file chooser or a failed write counts as a refusal and the unsaved work stays on
// screen.
bool MainWindow::maybeSave()
{
    if (!mainObject->isModified())
        return true;
    const QMessageBox::StandardButton answer = UserPrompts::current().warning(
        this, tr("Attention!"),
        tr("The document has been modified.\nDo you want to save your changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::NoButton);
    if (answer == QMessageBox::Save)
        return saveObject();
    return answer == QMessageBox::Discard;
}

void MainWindow::replaceMainObject(QTransformer *replacement)
{
    if (comparingObject) {
        comparingObject->uncheckAllMeasures();
        releaseCompareObject();
    }
    mainObject->uncheckAllMeasures();
    // The object takes its table and summary with it; the docks keep their places and sizes
    // and take the new object's.
    delete mainObject;
    mainObject = nullptr;
    delete settingsDialog;
    settingsDialog = nullptr;
    // The boxes cleared took their curves off the chart; what is left (a run's live graphs)
    // goes here, and only then is there anything to draw again.
    if (chart->getPlot()->clearGraphs() > 0)
        chart->getPlot()->replot();
    createMainObjectDock(replacement);
    createObjectDataDock();
    updateComparisonObjects();
    if (archive)
        archive->objectReplaced();
}

void MainWindow::newObject()
{
    if (!maybeSave())
        return;
    replaceMainObject();
    // The instrument is most likely the one of the last object saved: its calibration date is
    // taken from there rather than left for the user to look up again.
    ObjectRecord record = mainObject->getRecord();
    record.deviceCalibrationDate = QTransformerModuleSettings().getCalibrationDate(
        record.deviceName, record.deviceSerialNumber);
    mainObject->setRecord(record);
}

// The question about unsaved changes comes before the file chooser. Cancelling the chooser leaves
// the current object open.
void MainWindow::openObject()
{
    if (!maybeSave())
        return;
    const QString fileName = UserPrompts::current().openFileName(
        this, tr("Open object from .orx file"), mainObject->getObjectDirectory(),
        tr("Orvix files (*.orx);;Text's files (*.txt)"));
    if (!fileName.isEmpty())
        openObjectFile(fileName);
}

bool MainWindow::openObjectFile(const QString &fileName, bool keepName)
{
    // A file that cannot be opened at all must not cost the user the object on screen, so the
    // file is read into a fresh object first and the window switches only when that worked.
    auto *candidate = new QTransformer(debug, nullptr, 0);
    connect(candidate, &QTransformer::startOpen, this, &MainWindow::prepareProgressBar);
    connect(candidate, &QTransformer::openProgress, this, &MainWindow::showOpenProgress);
    connect(candidate, &QTransformer::stopOpen, this, &MainWindow::clearProgressBar);
    const FileReadResult result = candidate->loadObjectFromXml(fileName);
    if (!result.opened) {
        delete candidate;
        return false;
    }

    disconnect(candidate, nullptr, this, nullptr);
    replaceMainObject(candidate);
    // A partly read file keeps no name, so that Save asks where to write instead of overwriting
    // the original with what could be read of it.
    if (result.isComplete() && keepName) {
        mainObject->setObjectFile(fileName);
        recentFiles->add(fileName);
    }
    mainObject->updateMeasuresCheckable();
    if (archive)
        archive->objectOpened(mainObject);
    return true;
}

// Skips the program path and the "/d" switch; of several remaining arguments the last one wins.
// For example, the program path followed by "/d", "a.orx" and "b.orx" opens "b.orx".
void MainWindow::openCommandLineFile(const QStringList &arguments)
{
    QString fileName;
    for (const QString &argument : arguments.mid(1))
        if (argument != QLatin1String("/d"))
            fileName = argument;
    if (fileName.isEmpty() || !maybeSave())
        return;
    if (!fileName.endsWith(QLatin1String(".orxd"), Qt::CaseInsensitive)) {
        openObjectFile(fileName);
    } else {
        // A measurement file becomes a new object holding that measurement.
        replaceMainObject();
        // replaceMeasureFromXml fills an existing row, so row 0 is inserted first. When the
        // reading fails the row is removed and the modified mark cleared, so that an empty object
        // does not later ask to be saved.
        mainObject->insertMeasure(0, true);
        if (mainObject->replaceMeasureFromXml(0, fileName)) {
            mainObject->selectMeasureRow(0);
        } else {
            mainObject->deleteMeasure(0);
            mainObject->setUnmodified();
        }
    }
    // The count is that of the object now on screen. When an object file could not be opened, that
    // is still the former object.
    qInfo().noquote() << "Command line file" << fileName << "gave" << mainObject->count()
                      << "measurements";
}

void MainWindow::updateTitle()
{
    QString name = mainObject->getObjectFileName();
    // "[*]" in a title is the modified marker's place; a file may carry those characters.
    name.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    // The single marker after the name is where Qt shows the asterisk of a modified window. A file
    // called "a[*].orx" has its own marker doubled above, which Qt displays as plain "[*]".
    setWindowTitle((name.isEmpty() ? tr("Untitled") : name) + QStringLiteral("[*] \u2014 ") +
                   tr("Orvix 1.0.1"));
    // Set after the title, since Qt expects the marker to be in the title when a window is flagged
    // as modified.
    setWindowModified(mainObject->isModified());
}

// The name is empty for an object never saved and for one read only in part; both are sent to
// saveObjectAs.
bool MainWindow::saveObject()
{
    if (mainObject->getObjectFileName().isEmpty())
        return saveObjectAs();
    return saveToObjectFile();
}

// The archive records every version saved; its failure is reported and never fails the save.
bool MainWindow::saveToObjectFile()
{
    if (!mainObject->saveObjectToXml(mainObject->getObjectFilePath()))
        return false;
    recentFiles->add(mainObject->getObjectFilePath());
    const ObjectRecord &record = mainObject->getRecord();
    QTransformerModuleSettings().setCalibrationDate(record.deviceName, record.deviceSerialNumber,
                                                    record.deviceCalibrationDate);
    if (archive)
        archive->objectSaved(mainObject);
    return true;
}

bool MainWindow::saveObjectAs()
{
    // The time's colon is replaced because Windows does not allow it in file names. On 5 March
    // 2024 at 09:07 the stamp is "5.3.2024_09_07".
    const QString stamp = QDate::currentDate().toString(QStringLiteral("d.M.yyyy")) +
                          QLatin1Char('_') +
                          QTime::currentTime()
                              .toString(QStringLiteral("hh:mm"))
                              .replace(QLatin1Char(':'), QLatin1Char('_'));
    const QString suggested = mainObject->getObjectDirectory() + QLatin1Char('/') +
                              mainObject->getObjectName() + QLatin1Char('_') + stamp;
    const QString fileName = chooseSaveFile(tr("Save object to .orx file"), suggested,
                                            tr("Orvix files (*.orx)"), QStringLiteral(".orx"));
    if (fileName.isEmpty())
        return false;
    // The name must be set before the write, because saveToObjectFile takes its path from the
    // object.
    mainObject->setObjectFile(fileName);
    return saveToObjectFile();
}

void MainWindow::editObject()
{
    mainObject->editObjectData();
    // The identity may have changed: the archive's offer follows it.
    if (archive)
        archive->objectOpened(mainObject);
}

bool MainWindow::askReportConclusion()
{
    // The compared object is the earlier test the test report holds this one against.
    mainObject->setReportBaseline(comparingObject);
    const ReportForm preferred = mainObject->preferredReportForm();
    UserPrompts::ReportRequest request;
    request.conclusion = mainObject->getReportConclusion();
    request.testReport = preferred == ReportForm::TestReport;
    request.draft = mainObject->draftConclusion();
    if (!UserPrompts::current().reportRequest(this, request))
        return false;
    const ReportForm chosen =
        request.testReport ? ReportForm::TestReport : ReportForm::FullProtocol;
    mainObject->setReportForm(chosen);
    if (chosen != preferred)
        mainObject->rememberReportForm(chosen);
    mainObject->setReportConclusion(request.conclusion);
    if (request.keepInComments)
        mainObject->keepConclusionInComments(request.conclusion, QDate::currentDate());
    return true;
}

void MainWindow::printObject()
{
    if (askReportConclusion())
        mainObject->printReport();
}

void MainWindow::pdfObject()
{
    QString name = mainObject->getObjectName();
    if (name.isEmpty())
        name = QStringLiteral("Noname");
    const QString suggested =
        mainObject->getObjectDirectory() + QLatin1Char('/') + name + QStringLiteral(".pdf");
    const QString fileName = chooseSaveFile(tr("Save Object Report To .pdf file"), suggested,
                                            tr("PDF files (*.pdf)"), QStringLiteral(".pdf"));
    // The conclusion is asked only once a file has been chosen, so cancelling the chooser leaves
    // the stored conclusion as it was. Cancelling the conclusion writes no report.
    if (!fileName.isEmpty() && askReportConclusion())
        mainObject->pdfReport(fileName);
}

// Only one object can be compared at a time. The main object is not replaced here, so there is no
// question about unsaved changes.
void MainWindow::compareObject()
{
    if (comparingObject) {
        UserPrompts::current().about(this, tr("Warning!"),
                                     tr("The object being compared is already open."));
        return;
    }
    const QString fileName = UserPrompts::current().openFileName(
        this, tr("Open object .orx file to compare"), mainObject->getObjectDirectory(),
        tr("Orvix files (*.orx);;Text's files (*.txt)"));
    if (!fileName.isEmpty())
        compareObjectFile(fileName);
}

// Returns false without a message when a compared object is already open; compareObject tells the
// user before it gets here. The dock and the connections are made before the file is read, so a
// failed read can be undone by releaseCompareObject like a normal close.
bool MainWindow::compareObjectFile(const QString &fileName)
{
    if (comparingObject)
        return false;
    compareObjectDock = new QDockWidget(tr("Comparing Object"), this);
    compareObjectDock->setObjectName(QStringLiteral("compareObjectDock"));
    compareObjectDock->setAllowedAreas(Qt::RightDockWidgetArea);
    compareObjectDock->setFeatures(QDockWidget::DockWidgetClosable);

    comparingObject = new QTransformer(debug, nullptr, 1);
    // The links run both ways: ticking a measurement adds or removes its curve, and the chart
    // reports back unselected curves and the colour in use. Each connection made here has its
    // matching disconnect in releaseCompareObject, so the two lists must change together.
    connect(comparingObject, &QTransformer::checkBoxSendData, chart, &QAFRChart::addChart);
    connect(comparingObject, &QTransformer::uncheckBoxSendData, chart, &QAFRChart::removeChart);
    connect(chart, &QAFRChart::unselectCheckbox, comparingObject,
            &QTransformer::setMeasureUnchecked);
    connect(chart, &QAFRChart::sendCurrentGraphColor, comparingObject,
            &QTransformer::setCurrentCheckBoxColor);

    compareObjectDock->setWidget(comparingObject->getMeasureTable());
    addDockWidget(Qt::RightDockWidgetArea, compareObjectDock);
    viewMenu->addAction(compareObjectDock->toggleViewAction());

    // A file that could not be opened at all (the reader has said why) leaves no empty object
    // to compare with.
    if (!comparingObject->loadObjectFromXml(fileName).opened) {
        releaseCompareObject();
        return false;
    }
    comparingObject->updateMeasuresCheckable();
    chart->setComparedObjectLabel(comparingObject->getObjectName());
    updateComparisonObjects();
    return true;
}

void MainWindow::closeCompareObject()
{
    if (!comparingObject)
        return;
    // Must come before the release: the curves leave the chart through the uncheckBoxSendData
    // connection, which releaseCompareObject cuts.
    comparingObject->uncheckAllMeasures();
    releaseCompareObject();
}

// Expects both the compared object and its dock to exist, since it uses them without a check. It
// does not untick measurements; callers with curves on the chart do that first.
void MainWindow::releaseCompareObject()
{
    viewMenu->removeAction(compareObjectDock->toggleViewAction());
    removeDockWidget(compareObjectDock);
    disconnect(comparingObject, &QTransformer::checkBoxSendData, chart, &QAFRChart::addChart);
    disconnect(comparingObject, &QTransformer::uncheckBoxSendData, chart, &QAFRChart::removeChart);
    disconnect(chart, &QAFRChart::unselectCheckbox, comparingObject,
               &QTransformer::setMeasureUnchecked);
    disconnect(chart, &QAFRChart::sendCurrentGraphColor, comparingObject,
               &QTransformer::setCurrentCheckBoxColor);
    // The object is deleted before the dock. setWidget made the dock the parent of the measurement
    // table, so the other order would destroy the table while the object still held it.
    delete comparingObject;
    comparingObject = nullptr;
    delete compareObjectDock;
    compareObjectDock = nullptr;
    chart->setCursorVisible(false);
    // Called once the pointers are null, so that the comparison views are not updated with a
    // deleted object.
    updateComparisonObjects();
}

void MainWindow::settings()
{
    settingsDialog->exec();
    applyChartSettings();
}

void MainWindow::newMeasure()
{
    const int before = mainObject->count();
    mainObject->appendNewMeasure(tr("Create new measure"));
    // Whether a measurement was added is judged by the count. When it grows from 3 to 4, the new
    // row 3 is selected; when it stays the same, the selection is left alone.
    if (mainObject->count() > before)
        mainObject->selectMeasureRow(mainObject->count() - 1);
}

void MainWindow::openMeasure()
{
    const int n = mainObject->getMeasureTable()->rowCount();
    const auto askFile = [this] {
        return UserPrompts::current().openFileName(this, tr("Load measure .orxd file"),
                                                   mainObject->getObjectDirectory(),
                                                   tr("Orvix data files (*.orxd)"));
    };
    // A row added for a file that could not be read goes again; the reader has told why.
    const bool wasModified = mainObject->isModified();
    // The modified state is captured before any row is inserted. After a failed read an object
    // that was unmodified is marked so again, while one that already had changes keeps its mark.
    const auto appendFromFile = [this, wasModified](int row, const QString &fileName) {
        if (mainObject->replaceMeasureFromXml(row, fileName)) {
            mainObject->selectMeasureRow(row);
            return;
        }
        mainObject->deleteMeasure(row);
        if (!wasModified)
            mainObject->setUnmodified();
    };
    if (n == 0) {
        mainObject->insertMeasure(0, true);
        const QString fileName = askFile();
        if (!fileName.isEmpty())
            appendFromFile(0, fileName);
        return;
    }
    const QString fileName = askFile();
    if (fileName.isEmpty())
        return;
    // Only a row the user sees marked is overwritten; otherwise the file is added.
    const int selected = mainObject->selectedRow(true);
    // A negative row means that none is marked. With a marked row the command ends here either
    // way: answering No does not add the file as a new row instead.
    if (selected >= 0) {
        const QMessageBox::StandardButton answer = UserPrompts::current().warning(
            this, tr("Attention!"),
            tr("The measurement will be overwritten.\nDo you want to proceed?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        if (answer == QMessageBox::Yes)
            mainObject->replaceMeasureFromXml(selected, fileName);
        return;
    }
    // Rows count from 0, so the former row count is the index of the new last row: with 3 rows the
    // file goes into row 3.
    mainObject->insertMeasure(n, true);
    appendFromFile(n, fileName);
}

void MainWindow::editMeasure()
{
    // The table's current row can be -1 when there is none, so the selection is checked before the
    // row is used. The save and move commands below rely on the same check.
    if (!mainObject->isRowSelected(false))
        return;
    const int row = mainObject->getMeasureTable()->currentRow();
    mainObject->editMeausre(tr("Edit measurement: %1").arg(mainObject->getMeasureName(row)), row);
}

// False covers three cases: no row selected, a cancelled chooser and a failed write. Only the last
// one shows a message, built from the reason that saveMeasureToXml fills in.
bool MainWindow::saveMeasure()
{
    if (!mainObject->isRowSelected(false))
        return false;
    const int row = mainObject->getMeasureTable()->currentRow();
    const QString suggested = mainObject->getObjectDirectory() + QLatin1Char('/') +
                              FileNames::suggestedBase(mainObject->getMeasureName(row)) +
                              QStringLiteral(".orxd");
    const QString fileName =
        chooseSaveFile(tr("Save measure to .orxd file"), suggested, tr("Orvix data files (*.orxd)"),
                       QStringLiteral(".orxd"));
    if (fileName.isEmpty())
        return false;
    QString reason;
    if (mainObject->saveMeasureToXml(row, fileName, &reason))
        return true;
    UserPrompts::current().warning(
        this, tr("Error!"),
        tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(fileName), reason),
        QMessageBox::Ok, QMessageBox::NoButton);
    return false;
}

// The row is passed on without comparing it with the table's ends, so the first row reaches
// moveMeasureUp as 0.
void MainWindow::upMeasure()
{
    if (mainObject->isRowSelected(false))
        mainObject->moveMeasureUp(mainObject->getMeasureTable()->currentRow());
}

// Likewise, the last of n rows reaches moveMeasureDown as n - 1.
void MainWindow::downMeasure()
{
    if (mainObject->isRowSelected(false))
        mainObject->moveMeasureDown(mainObject->getMeasureTable()->currentRow());
}
