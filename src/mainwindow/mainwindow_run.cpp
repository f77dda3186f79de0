#include "archivecontroller.h"
#include "chart/qafrchart.h"
#include "common/userprompts.h"
#include "comparisondock.h"
#include "mainwindow.h"
#include "measurement/democonnection.h"
#include "measurement/qmeasurement.h"
#include "measurement/sweepestimate.h"
#include "runmessages.h"
#include "transformer/qtransformer.h"

#include <QCheckBox>
#include <QCursor>
#include <QDate>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>

void MainWindow::startMeasure()
{
    // Closing: nothing more is started.
    if (shutdown != Shutdown::Open) {
        run.startAttempts = -1;
        return;
    }
    bool append = false;
    // Only a row the user sees marked is measured: the current row alone may be one nobody chose.
    const int row = mainObject->selectedRow(false);
    if (row < 0) {
        // Without a row there is nothing to retry for.
        run.startAttempts = -1;
        updateStopAction();
        return;
    }
    if (!mainObject->isMeasureEmpty(row)) {
        const QMessageBox::StandardButton answer = UserPrompts::current().question(
            this, tr("Attention!"),
            tr("Measure %1 is not empty! You would like to append data?").arg(row + 1),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            // The user declined; a pending retry must not ask again.
            run.startAttempts = -1;
            return;
        }
        append = true;
    }
    if (run.startAttempts < 0)
        run.startAttempts = 0;
    // A run holds the link from one answer to its next request; a start while it runs waits.
    if (commands->getCurrentCommandIndex() != -1 || run.isActive()) {
        if (debug)
            qDebug("Старт задерживается, прибор занят выполнением другой команды");
        updateStopAction();
        return;
    }

    run.startAttempts = -1;
    QCursor::setPos(QCursor::pos() + QPoint(33, 0));
    setControlsEnabled(false);
    const bool unmodified = !mainObject->isModified();
    mainObject->setModified();
    int firstRange = 0;
    if (append) {
        if (additionalRangeDialog(row) != QDialog::Accepted)
            return;
        firstRange = mainObject->countRanges(row) - 1;
    }
    const QMeasurement *measure = mainObject->getMeasure(row);
    if (measure)
        DemoConnection::announce(*measure);
    run.begin(row, firstRange, append, measure ? measure->getAChData() : QList<QAChDataSet>(),
              Commands::runSequence);
    // An appended range is a change of its own, whatever the run stores.
    run.objectUnmodified = unmodified && !append;
    sweepPace = {};
    status.lastFailure.clear();
    showStatusText();
    setControlsEnabled(false);
    commands->findDevice();
}

// The device cannot be interrupted: a sweep under way runs to its end while the link drops the
// rest of its answer, and the generator output is switched off when the device takes requests
// again. The window is given back at once; the user decides whether the points measured so far
// stay, as after a finished run, or the measurement gets back what it had.
void MainWindow::stopMeasure()
{
    if (!run.isActive()) {
        // A start waiting for a busy link is called off.
        run.startAttempts = -1;
        updateStopAction();
        return;
    }
    const int row = run.row;
    const QList<QAChDataSet> before = run.pointsBefore;
    const QList<QAChDataSet> streamed = run.streamed;
    const bool unmodified = run.objectUnmodified;
    if (commands->getCurrentCommandIndex() == Commands::indMGetLPointInArea) {
        commands->abandonSweep();
        const double perPoint =
            SweepEstimate::pointSeconds(mainObject->getMeasurementTime(row, run.range));
        const qint64 left = qMax<qint64>(0, qint64(run.numPoints) - streamed.size());
        drainMs = qint64(left * perPoint * 1000.0);
        drainClock.start();
        drainTimer->start();
        showDrainNote();
    }
    if (debug)
        qDebug("Measurement stopped by the user");
    // The curves stay drawn while the user is asked whether to keep them.
    chart->holdMeasuredChart();
    const auto dropLiveCurves = qScopeGuard([this] { chart->stopMeasuredChart(); });
    run.clear();
    resetProgressBar();
    settleLink();

    const qsizetype measured = measuredSoFar(row, before, streamed);
    if (measured <= 0) {
        discardMeasuredPoints(row, before, unmodified);
        return;
    }
    const QMessageBox::StandardButton keep = UserPrompts::current().question(
        this, tr("Stop Measure"),
        tr("The measurement was stopped after %1 points.\nKeep the points measured so far?")
            .arg(measured),
        QMessageBox::Yes | QMessageBox::No);
    if (keep == QMessageBox::Yes)
        keepMeasuredPoints(row, streamed);
    else
        discardMeasuredPoints(row, before, unmodified);
}

qsizetype MainWindow::measuredSoFar(int row, const QList<QAChDataSet> &before,
                                    const QList<QAChDataSet> &streamed) const
{
    const QMeasurement *measure = mainObject->getMeasure(row);
    return (measure ? measure->getAChData().size() : 0) - before.size() + streamed.size();
}

// What a run that ended early keeps, stopped or failed: the ranges stored so far and the points
// of the range under way as they were drawn, sorted, dated and drawn as after a whole run.
void MainWindow::keepMeasuredPoints(int row, const QList<QAChDataSet> &streamed)
{
    if (!streamed.isEmpty())
        mainObject->appendAChDataSet(row, streamed);
    storeMeasuredPoints(row);
}

// The measurement gets back what it had; an object that was unmodified before the run is again.
void MainWindow::discardMeasuredPoints(int row, const QList<QAChDataSet> &before, bool unmodified)
{
    restorePoints(row, before);
    if (unmodified)
        mainObject->setUnmodified();
}

void MainWindow::showDrainNote()
{
    if (!commands->isDraining()) {
        drainTimer->stop();
        drainNote.clear();
    } else {
        const double left = qMax<qint64>(1000, drainMs - drainClock.elapsed()) / 1000.0;
        drainNote =
            tr("The device is finishing its sweep, %1 left").arg(SweepEstimate::durationText(left));
    }
    updateStatusNote();
}

void MainWindow::updateStopAction()
{
    stopMeasureAct->setEnabled(run.isActive() || run.startAttempts >= 0);
}

void MainWindow::timerStartMeasureProcessor()
{
    if (run.startAttempts < 0)
        return;
    // A stopped sweep still coming in, and the switch-off after it, do not use up the attempts:
    // the start waits for them.
    if (commands->isDraining() || commands->isSwitchingOff())
        return;
    if (run.startAttempts < 6) {
        ++run.startAttempts;
        startMeasure();
        return;
    }
    run.startAttempts = -1;
    updateStopAction();
    if (debug)
        qDebug("Не удалось запустить измерение");
    UserPrompts::current().warning(this, tr("Error"), tr("Measurement failed to start"),
                                   QMessageBox::Ok, QMessageBox::NoButton);
}

QDialog::DialogCode MainWindow::additionalRangeDialog(int row)
{
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowTitle(QStringLiteral("Добавление диапазона"));

    auto *points = new QSpinBox;
    // The count is kept in 16 bits; a larger value would silently wrap.
    points->setRange(10, 65535);
    points->setSingleStep(1);
    points->setValue(200);

    auto *start = new QDoubleSpinBox;
    start->setRange(20, 1999990);
    start->setSingleStep(10);
    start->setDecimals(0);
    start->setValue(20);

    auto *stop = new QDoubleSpinBox;
    stop->setRange(30, 2000000);
    stop->setSingleStep(10);
    stop->setDecimals(0);
    stop->setValue(2000000);

    auto *time = new QDoubleSpinBox;
    time->setRange(0.01, 10);
    time->setSingleStep(0.1);
    time->setDecimals(2);
    time->setValue(1);

    connect(start, &QDoubleSpinBox::valueChanged, &dialog, [stop](double value) {
        if (value > stop->value())
            stop->setValue(value + 10);
    });
    connect(stop, &QDoubleSpinBox::valueChanged, &dialog, [start](double value) {
        if (value < start->value())
            start->setValue(value - 10);
    });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Количество точек на декаду       (10-100000)"), points);
    form->addRow(QStringLiteral("Начальная частота, Гц   (20 Гц-1,99999 МГц)"), start);
    form->addRow(QStringLiteral("Конечная частота, Гц                 (30 Гц-2 Мгц)"), stop);
    form->addRow(QStringLiteral("Время измерения, сек.        (0,01 сек.-10 сек.)"), time);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Задайте параметры дополнительного диапазона")));
    layout->addLayout(form);
    layout->addWidget(buttons);

    if (dialog.exec() != QDialog::Accepted)
        return QDialog::Rejected;
    mainObject->addMeasurementSettingsSet(row, start->value(), stop->value(),
                                          static_cast<uint16_t>(points->value()), time->value());
    return QDialog::Accepted;
}

void MainWindow::startRangeMeasurement()
{
    setControlsEnabled(false);
    const int row = run.row;
    MeasurementSettingsSet range;
    range.countPointsPerDecade = mainObject->getCountPointsPerDecade(row, run.range);
    range.startFrequency = mainObject->getStartFrequency(row, run.range);
    range.stopFrequency = mainObject->getStopFrequency(row, run.range);
    range.measurementTime = mainObject->getMeasurementTime(row, run.range);
    run.numPoints = QMeasurement::pointCount(range);
    if (debug) {
        qDebug() << "numPoints - " << run.numPoints;
        qDebug() << "selectedRow - " << row;
        qDebug() << "indRange - " << run.range;
    }
    progressBar->setMinimum(0);
    progressBar->setMaximum(static_cast<int>(run.numPoints));
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    showTimeLeft(0);
    if (run.numPoints == 0) {
        RunFailure failure = runFailure(tr("Measurement points quantity is invalid."));
        failure.title = tr("Error!");
        failure.information = true;
        failRun(failure);
        return;
    }
    run.setCommands(Commands::rangeSequence);
    run.streamed.clear();
    sweepPace.startRange(range.measurementTime);
    rangeClock.start();
    commands->mGetLPointInArea(range.startFrequency, range.stopFrequency, range.measurementTime,
                               Commands::fixedParameter, run.numPoints,
                               mainObject->getGeneratorAmplitude(row));
}

void MainWindow::setStartRanges(QAChDataSet startAchData)
{
    if (!run.isActive() || (run.range != 0 && !run.append))
        return;
    // The compared object's curves stay: they are what the new sweep is judged against as it
    // comes in. A difference drawn for an earlier comparison does not belong to the new sweep.
    mainObject->uncheckAllMeasures();
    if (comparisonDock)
        comparisonDock->differenceBox()->setChecked(false);
    chart->startMeasuerdChart(startAchData);
}

void MainWindow::parserMidwayResponseMGetLPointInArea(QList<QAChDataSet> vMidwayAchData)
{
    if (!run.isActive())
        return;
    run.streamed.append(vMidwayAchData);
    chart->drawMeasuredChart(vMidwayAchData);
}

void MainWindow::nextRangeOrFinish()
{
    const int row = run.row;
    if (run.range < mainObject->countRanges(row) - 1) {
        ++run.range;
        run.rangeRepeat = 0;
        run.setCommands(Commands::rangeSequence);
        startRangeMeasurement();
        return;
    }
    run.close();
    setControlsEnabled(false);
    commands->genOutState(0);
    storeMeasuredPoints(row);
    resetProgressBar();
}

// What a finished run does with its points: sorted, dated and drawn.
void MainWindow::storeMeasuredPoints(int row)
{
    mainObject->sortMeasure(row);
    mainObject->setMeasurementDateTime(row, QDate::currentDate(), QTime::currentTime());
    mainObject->setMeasureCheckable(row);
    chart->stopMeasuredChart();
    mainObject->setMeasureChecked(row, true, true);
    mainObject->refreshTable();
}

// Everything a run that ends early undoes, however it ends: the measurement gets back the points
// it had, the live curves go, the command list is emptied so that no later answer of the device
// can take it up, and the generator output is switched off. The user is told once, after the
// switch-off has gone out.
void MainWindow::failRun(const RunFailure &failure)
{
    if (!run.isActive())
        return;
    if (debug)
        qDebug().noquote() << QStringLiteral("Run ended: ") + failure.message;
    const int row = run.row;
    const QList<QAChDataSet> before = run.pointsBefore;
    const QList<QAChDataSet> streamed = run.streamed;
    const bool unmodified = run.objectUnmodified;
    const qsizetype measured = measuredSoFar(row, before, streamed);
    chart->stopMeasuredChart();
    run.clear();
    resetProgressBar();
    // Before the box, which waits for the user: the output goes off first.
    commands->switchOutputOff();
    setControlsEnabled(true);
    showFailure(failure.message.section(QLatin1Char('\n'), 0, 0).trimmed());
    UserPrompts &prompts = UserPrompts::current();
    if (failure.information)
        prompts.information(this, failure.title, failure.message);
    else
        prompts.warning(this, failure.title, failure.message, QMessageBox::Ok,
                        QMessageBox::NoButton);
    // What came in before the failure is offered as Stop offers it.
    if (measured > 0 && prompts.question(this, RunMessages::keepPointsTitle(),
                                         RunMessages::keepPointsAfterFailure(measured),
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        keepMeasuredPoints(row, streamed);
    else
        discardMeasuredPoints(row, before, unmodified);
}

void MainWindow::restorePoints(int row, const QList<QAChDataSet> &before)
{
    const QMeasurement *measure = mainObject->getMeasure(row);
    // A run only appends, so a measurement with as many points as before is unchanged.
    if (!measure || measure->getAChData().size() == before.size())
        return;
    mainObject->clearAChData(row);
    if (!before.isEmpty())
        mainObject->appendAChDataSet(row, before);
}

// The link is free again: the output a run left perhaps on is switched off (the link knows
// whether it is owed), and the controls come back. A start meanwhile waits for the switch-off.
void MainWindow::settleLink()
{
    commands->switchOutputOff();
    setControlsEnabled(true);
}

// The points of a finished run are stored; only the device's word that its output is off was
// missing. The switch-off is tried again once the device has identified itself.
void MainWindow::closingFailed()
{
    run.clear();
    setControlsEnabled(true);
    const QString message =
        tr("The measurement is complete, but the device did not confirm that its generator "
           "output is off.\nCheck the device and switch its generator output off there if it is "
           "on.");
    showFailure(message.section(QLatin1Char('\n'), 0, 0));
    UserPrompts::current().warning(this, tr("Error"), message, QMessageBox::Ok,
                                   QMessageBox::NoButton);
}

void MainWindow::resetProgressBar()
{
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    progressBar->resetFormat();
    statusBar()->repaint();
}

// The bar of a range shows what is left of the whole run once pointsDone points of the range have
// come in.
void MainWindow::showTimeLeft(int pointsDone)
{
    const QMeasurement *measure = mainObject->getMeasure(run.row);
    if (!measure)
        return;
    QList<MeasurementSettingsSet> ranges;
    for (int i = 0; i < measure->countRanges(); ++i)
        ranges.append(measure->getMeasurementSettingsSet(i));
    if (rangeClock.isValid())
        sweepPace.pointsCame(pointsDone, rangeClock.elapsed() / 1000.0);
    const double left = sweepPace.shown(
        SweepEstimate::secondsLeft(ranges, run.range, pointsDone, sweepPace.ratio()));
    QString text = tr("%p%, %1 left").arg(SweepEstimate::durationText(left));
    if (run.rangeRepeat > 0)
        text = tr("Range %1: repeated request %2 of %3")
                   .arg(run.range + 1)
                   .arg(run.rangeRepeat)
                   .arg(commands->requestRepeatLimit()) +
               QStringLiteral(", ") + text;
    if (progressBar->format() != text)
        progressBar->setFormat(text);
}

void MainWindow::setControlsEnabled(bool enabled)
{
    enabled = enabled && shutdown == Shutdown::Open;
    updateStopAction();
    fileMenu->setEnabled(enabled);
    fileToolBar->setEnabled(enabled);
    // The menu stays open during a run so that Stop can be reached there too; its other
    // commands follow the controls.
    for (QAction *action : measureMenu->actions())
        if (action != stopMeasureAct)
            action->setEnabled(enabled);
    measureToolBar->setEnabled(enabled);
    viewMenu->setEnabled(enabled);
    helpMenu->setEnabled(enabled);
    objectDataDock->setEnabled(enabled);
    mainObjectDock->setEnabled(enabled);
    if (mainObject)
        mainObject->setRowHeightsHeld(!enabled);
    archive->setEnabled(enabled);
}
