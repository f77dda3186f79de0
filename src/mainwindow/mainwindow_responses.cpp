/*
 * Turns the device's answers into the next step of a measurement run and into the text of the
 * status line. Each parserResponse method takes the answer to one command: with rollback set the
 * request is repeated or given up, and otherwise run.advanceTo decides whether the run moves on to
 * the next command. The run carries its row, range and repeat counters from one answer to the
 * next. Controls are disabled before a request is sent from here, and a command that gave up
 * arrives in processLinkFailure, which ends the run or lets the link settle.
 */
#include "chart/qafrchart.h"
#include "common/userprompts.h"
#include "mainwindow.h"
#include "runmessages.h"
#include "transformer/qtransformer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <cmath>

// Takes the amplitude from the row being measured, so run.row must already point at it;
// parserResponseSetGenAmp checks the answer against the same value.
void MainWindow::sendSetGenAmp()
{
    setControlsEnabled(false);
    commands->setGenAmp(mainObject->getGeneratorAmplitude(run.row));
}

// Asks with the stop frequency and the measuring time of the current range, so both run.row and
// run.range must be set beforehand.
void MainWindow::sendMGetPeriod()
{
    setControlsEnabled(false);
    commands->mGetPeriod(mainObject->getStopFrequency(run.row, run.range),
                         mainObject->getMeasurementTime(run.row, run.range),
                         Commands::fixedParameter);
}

// Handles the answer to an identification, whether a run or the poll asked for it. State 2 lets a
// run go on to start the generator; in other cases the status line is updated, and the controls
// come back only when no run is active.
void MainWindow::parserResponseIdentify(bool rollback, int s)
{
    if (debug)
        qDebug() << "Connection state - " << s;
    if (rollback) {
        setControlsEnabled(false);
        commands->findDevice();
        return;
    }
    updateConnectionStatus(s);
    if (s == 2 && run.advanceTo(Commands::indStartStopGen)) {
        setControlsEnabled(false);
        commands->startStopGen(1);
        return;
    }
    // An identification that gives up reports it with the link's failure.
    if (run.isActive())
        return;
    setControlsEnabled(true);
}

// The order of the tests matters: a repeat without a run is given up first, then a repeat within a
// run is sent with the same argument. After that an active run which could not advance has failed,
// and what remains is an answer outside a run.
void MainWindow::parserResponseStartStopGen(bool rollback, char sendingStartStopGen,
                                            bool genStartStopState)
{
    if (rollback && !run.isActive()) {
        releaseLink();
        return;
    }
    if (rollback) {
        setControlsEnabled(false);
        commands->startStopGen(sendingStartStopGen);
        return;
    }
    if (genStartStopState && run.advanceTo(Commands::indGenOutState)) {
        setControlsEnabled(false);
        commands->genOutState(1);
        return;
    }
    if (run.isActive()) {
        failRun(runFailure(tr("The measurement was stopped: the device did not start its "
                              "generator.\nSwitch the device off and on again, then start the "
                              "measurement again.")));
        return;
    }
    settleLink();
}

// Serves both switching on, as a step of a run, and switching off. A repeat of the switch-off
// (argument 0) is sent even when no run is active, because the output must still be turned off
// after a run has stopped.
void MainWindow::parserResponseGenOutState(bool rollback, char sendingGenOutState, bool genOutState)
{
    // A stopped run does not switch the output on again; the link switches it off.
    if (rollback && sendingGenOutState != 0 && !run.isActive()) {
        releaseLink();
        return;
    }
    if (rollback) {
        setControlsEnabled(false);
        commands->genOutState(sendingGenOutState);
        return;
    }
    if (genOutState && run.advanceTo(Commands::indSetGenAmp)) {
        sendSetGenAmp();
        return;
    }
    if (run.isActive()) {
        failRun(runFailure(tr("The measurement was stopped: the device did not switch its "
                              "generator output on.\nSwitch the device off and on again, then "
                              "start the measurement again.")));
        return;
    }
    // While the run is closing, an output still reported as on after a request for 0 means that
    // the switch-off did not work. Only a confirmed off clears the run, and it does so before the
    // link settles.
    if (sendingGenOutState == 0 && run.stage() == MeasurementRun::Stage::Closing) {
        if (genOutState) {
            closingFailed();
            return;
        }
        run.clear();
    }
    settleLink();
}

// The device answers with the amplitude it has set, in hundredths, and the run goes on to the
// sweep only when that equals the amplitude asked for. Without an active run the value is not
// checked at all.
void MainWindow::parserResponseSetGenAmp(bool rollback, ushort sendingUShortSetGenAmp)
{
    if (!run.isActive()) {
        if (rollback)
            releaseLink();
        else
            settleLink();
        return;
    }
    if (rollback) {
        setControlsEnabled(false);
        commands->setGenAmp(mainObject->getGeneratorAmplitude(run.row));
        return;
    }
    // Rounded rather than cut, because a product may fall just short of the whole number: 0.29 *
    // 100.0 comes out slightly below 29 and would be cut to 28, which would never match an answer
    // of 29.
    const auto expected =
        static_cast<ushort>(std::lround(mainObject->getGeneratorAmplitude(run.row) * 100.0));
    if (sendingUShortSetGenAmp != expected) {
        if (debug)
            qDebug() << "Вместо ожидаемой амплитуды - " << expected << " получили значение - "
                     << sendingUShortSetGenAmp;
        // Counted from 0, three wrong answers each lead to another request, and the fourth ends
        // the run.
        if (run.amplitudeAttempts < 3) {
            if (debug)
                qDebug() << "Повторный запуск процедуры setGenAmp, попытка №"
                         << run.amplitudeAttempts;
            ++run.amplitudeAttempts;
            setControlsEnabled(false);
            commands->setGenAmp(mainObject->getGeneratorAmplitude(run.row));
            return;
        }
        // The log keeps the device's figures as they came; the user reads volts.
        qWarning().noquote() << QStringLiteral("Ошибка установки напряжения генератора вместо "
                                               "ожидаемого значения %1 получили %2")
                                    .arg(expected)
                                    .arg(sendingUShortSetGenAmp);
        failRun(runFailure(
            RunMessages::amplitudeNotSet(expected, sendingUShortSetGenAmp) + QLatin1Char('\n') +
            tr("Check the load on the generator output, then start the measurement again.")));
        return;
    }
    // The next setting of the amplitude gets its full number of attempts again.
    run.amplitudeAttempts = 0;
    if (run.advanceTo(Commands::indMGetLPointInArea)) {
        if (debug) {
            qDebug() << "Амплитуда установлена, значение: " << sendingUShortSetGenAmp;
            qDebug("продолжаем выполнение программы");
        }
        startRangeMeasurement();
        return;
    }
    setControlsEnabled(true);
}

// A repeat asked for by the link when no run waits for the answer any more: the request is given
// up, so that the link is free for the switch-off and the identification poll.
void MainWindow::releaseLink()
{
    // The current command is dropped before settling; otherwise the link would still count the
    // request as pending.
    commands->setCurrentCommandIndex(-1);
    settleLink();
}

// The frequency for a repeat comes from commands, which keeps the last one requested, so this
// method needs no copy of it.
void MainWindow::parserResponseSetGenFreq(bool rollback, double sendingSetGenFreq)
{
    if (rollback) {
        setControlsEnabled(false);
        commands->setGenFreq(commands->getRequestedGenFreq());
        return;
    }
    // Only an answer of exactly 50.0 takes the run on to the amplitude; with another value the
    // controls are simply enabled.
    if (sendingSetGenFreq == 50.0 && run.advanceTo(Commands::indSetGenAmp)) {
        sendSetGenAmp();
        return;
    }
    setControlsEnabled(true);
}

void MainWindow::parserResponseAutoSignalCorrect(bool rollback, bool correctionState)
{
    if (rollback) {
        setControlsEnabled(false);
        commands->autoSignalCorrect(1000.0, 100, -1.0, Commands::fixedParameter);
        return;
    }
    if (correctionState) {
        // An empty command list means that the correction was started by itself, not as a step of
        // a run, so its success is told to the user. Within a run the next step is to read the
        // parameters.
        if (run.commands().isEmpty()) {
            UserPrompts::current().warning(this, tr("Sucsess"),
                                           tr("AutoSignalCorrection was Sucsessful"),
                                           QMessageBox::Ok, QMessageBox::NoButton);
        } else if (run.advanceTo(Commands::indGetAllParams)) {
            setControlsEnabled(false);
            commands->getAllParams();
            return;
        }
    } else {
        UserPrompts::current().warning(this, tr("Attention"),
                                       tr("AutoSignalCorrect is not successful"), QMessageBox::Ok,
                                       QMessageBox::NoButton);
    }
    setControlsEnabled(true);
}

void MainWindow::parserResponseMGetPeriod(bool rollback, QList<QList<ushort>> tUShortADC, ulong tC1,
                                          ulong tC2)
{
    if (rollback) {
        sendMGetPeriod();
        return;
    }
    // A good answer has two nonzero counters and exactly two lists of 512 samples; if one of these
    // is missing, the answer counts as unsuccessful.
    const bool valid = tC1 != 0 && tC2 != 0 && tUShortADC.size() == 2 &&
                       tUShortADC.at(0).size() == 512 && tUShortADC.at(1).size() == 512;
    if (!valid) {
        UserPrompts::current().warning(this, tr("Attention"),
                                       tr("Procedure MGetPeriod is not successful"),
                                       QMessageBox::Ok, QMessageBox::NoButton);
    } else if (!run.commands().isEmpty()) {
        // With one command left, this one was the last for the range, so the next range or the end
        // of the run follows. With more left, the sweep of the same range is started instead.
        if (run.commands().size() == 1) {
            nextRangeOrFinish();
            return;
        }
        if (run.advanceTo(Commands::indMGetLPointInArea)) {
            startRangeMeasurement();
            return;
        }
    }
    setControlsEnabled(true);
}

// Stores the points of one range and moves the run on. The points are checked and corrected before
// they reach the object, so a sweep that is asked for again or comes up short adds nothing to the
// measure.
void MainWindow::parserResponseMGetLPointInArea(bool rollback, QList<QAChDataSet> vAchData)
{
    // A sweep that no run waits for any more stores nothing.
    if (!run.isActive()) {
        settleLink();
        return;
    }
    if (rollback) {
        // The range starts over; the bar says why it went back.
        run.rangeRepeat = commands->requestRepeats();
        // Ranges are counted from 0 in the run but from 1 in the log, so run.range 0 is logged as
        // range 1.
        qInfo().noquote() << QStringLiteral("Range %1 asked for again (%2 of %3)")
                                 .arg(run.range + 1)
                                 .arg(run.rangeRepeat)
                                 .arg(commands->requestRepeatLimit());
        startRangeMeasurement();
        return;
    }
    // A count that differs from the number requested ends the run before a point is stored; a
    // partial range is not kept.
    if (static_cast<unsigned int>(vAchData.size()) != run.numPoints) {
        qWarning().noquote() << QStringLiteral("Data error #1 in MGetLPointInArea: %1 of %2 points")
                                    .arg(vAchData.size())
                                    .arg(run.numPoints);
        failRun(runFailure(RunMessages::shortSweep(int(vAchData.size()), int(run.numPoints))));
        return;
    }
    // Amplitudes beyond 160 either way are cut to the limit, while phases are turned by full
    // circles: 190 becomes -170, 540 becomes 180 and -190 becomes 170. Exactly 180 and -180 both
    // stay as they are.
    for (QAChDataSet &point : vAchData) {
        if (point.amplitude > 160)
            point.amplitude = 160;
        else if (point.amplitude < -160)
            point.amplitude = -160;
        while (point.phase > 180)
            point.phase -= 360;
        while (point.phase < -180)
            point.phase += 360;
    }
    mainObject->appendAChDataSet(run.row, vAchData);
    progressBar->setValue(0);
    statusBar()->repaint();
    // The run goes on only while the sweep is still its current command; otherwise the controls
    // and the progress bar go back to rest.
    if (run.head() == Commands::indMGetLPointInArea) {
        nextRangeOrFinish();
        return;
    }
    setControlsEnabled(true);
    resetProgressBar();
}

// The device counts as calibrated when both coefficient lists hold something; their values are not
// looked at here. A run then continues with whichever of the two commands below comes next in its
// list, and outside a run the controls are enabled.
void MainWindow::parserResponseGetAllParams(bool rollback, Commands::QAllParameters s)
{
    if (rollback) {
        setControlsEnabled(false);
        commands->getAllParams();
        return;
    }
    if (!s.coefficientsA.isEmpty() && !s.coefficientsB.isEmpty()) {
        updateVerifiedStatus(true);
        if (run.advanceTo(Commands::indGenOutState)) {
            setControlsEnabled(false);
            commands->genOutState(1);
            return;
        }
        if (run.advanceTo(Commands::indMGetPeriod)) {
            setControlsEnabled(false);
            commands->mGetPeriod(1000.0, 1.0, Commands::fixedParameter);
            return;
        }
    } else {
        updateVerifiedStatus(false);
        UserPrompts::current().warning(this, tr("Attention"),
                                       tr("The device needs to be calibrated."), QMessageBox::Ok,
                                       QMessageBox::NoButton);
    }
    setControlsEnabled(true);
}

// The run that such an error ends is undone, and its cause shown, by the link's failure that
// follows at once (processLinkFailure).
void MainWindow::processError(QString s)
{
    setControlsEnabled(true);
    showFailure(tr("Error: %1.").arg(s));
}

// Sorts a command that gave up into three cases: a failed switch-off of a closing run, a command
// that no active run depends on, and a failure that ends the run. The closing case comes first
// because a closing run is no longer active and would otherwise be settled like an idle link.
void MainWindow::processLinkFailure(Commands::Failure kind, int commandIndex, QString text)
{
    if (debug)
        qDebug().noquote() << QStringLiteral("Link gave up ") +
                                  Commands::commandNames.value(commandIndex) +
                                  QStringLiteral(": ") + text;
    if (commandIndex == Commands::indGenOutState && run.stage() == MeasurementRun::Stage::Closing) {
        closingFailed();
        return;
    }
    // An identification the poll gave up is the poll's business.
    if (!run.isActive() ||
        (commandIndex == Commands::indIdentify && run.head() != Commands::indIdentify)) {
        // A failed poll only gives the controls back, while another command without a run lets the
        // link settle.
        if (commandIndex != Commands::indIdentify)
            settleLink();
        else
            setControlsEnabled(true);
        return;
    }
    failRun(failureOf(kind, commandIndex, text));
}

// Gives the common form of a failure, with the plain title and the given message; failureOf starts
// from it and changes only what its kind needs.
MainWindow::RunFailure MainWindow::runFailure(const QString &message) const
{
    RunFailure failure;
    failure.message = message;
    failure.title = tr("Error");
    return failure;
}

MainWindow::RunFailure MainWindow::failureOf(Commands::Failure kind, int commandIndex,
                                             const QString &text) const
{
    using Failure = Commands::Failure;
    RunFailure failure = runFailure(QString());
    // A request that cannot even be written fails the sweep with the documented data error; a
    // short command that cannot be written is a device that does not take requests.
    if (kind == Failure::WriteTimeout && commandIndex != Commands::indMGetLPointInArea)
        kind = Failure::NoAnswer;
    // After the change above, WriteTimeout gets here only for a sweep; for other commands the user
    // reads the text for a device that stopped answering.
    switch (kind) {
    case Failure::NoAnswer:
    case Failure::StreamStalled:
        failure.message = tr("The measurement was stopped: the device stopped answering.\nCheck "
                             "that the device is switched on and that its USB cable is plugged "
                             "in, then start the measurement again.");
        break;
    case Failure::PortGone:
    case Failure::PortNotOpened:
    case Failure::NoPortName:
        failure.message =
            tr("The measurement was stopped: the device was disconnected from the computer.\n"
               "Check the USB cable and the device's power, wait until the status bar shows the "
               "device connected, then start the measurement again.");
        // Set for the lost port and for a device that did not identify itself, but not for a
        // silent one, whose port may still be there.
        failure.deviceGone = true;
        break;
    case Failure::Damaged:
        failure.message = tr("The measurement was stopped: the device's answers kept arriving "
                             "damaged.\nCheck the USB cable and its plugs, keep it away from "
                             "power cables, then start the measurement again.");
        break;
    case Failure::Rejected:
        failure.message = tr("The measurement was stopped: the device gave an answer it never "
                             "gives.\nSwitch the device off and on again, then start the "
                             "measurement again.");
        break;
    case Failure::NotFound:
        failure.message = tr("The measurement was not started: the device did not identify "
                             "itself.\nCheck that the device is switched on and connected, wait "
                             "until the status bar shows the device connected, then start the "
                             "measurement again.");
        failure.deviceGone = true;
        break;
    case Failure::WriteTimeout:
        failure.title = tr("Внимание!");
        failure.message =
            tr("Произошла ошибка получения данных, \nперезагрузите прибор и повторите попытку "
               "\n%1")
                .arg(text);
        break;
    }
    return failure;
}

// The text is kept in status and not written straight to the label, so it is still known when
// another part of the line is redrawn.
void MainWindow::showFailure(const QString &text)
{
    status.lastFailure = text;
    showStatusText();
}

// The one place here that writes the label. The update methods change their own part of status and
// then call this, so a change of one part does not wipe out the others.
void MainWindow::showStatusText()
{
    statusLabel->setText(status.shown());
}

// A discovery under way says nothing new of a device that was lost: the port is tried, and only
// its verdict (answering, silent, or not there) changes the line. This keeps the line from
// flickering to "Power off" every second while the device is unplugged.
void MainWindow::updateConnectionStatus(int s)
{
    // States outside 0 to 2 are ignored before connectionOf sees them, and the line keeps its last
    // text.
    if (s < 0 || s > 2)
        return;
    const DeviceStatus::Connection connection = DeviceStatus::connectionOf(s);
    // State 1 counts as discovery only while an identification is the current command. With the
    // device not connected, 1 then changes nothing, while 0 or 2 goes on to update the line.
    const bool discovering = s == 1 && commands->getCurrentCommandIndex() == Commands::indIdentify;
    if (discovering && status.connection == DeviceStatus::Connection::NotConnected)
        return;
    status.connection = connection;
    // Without a connection the generator's state is taken again from commands, so the line does
    // not go on showing an older one.
    if (connection != DeviceStatus::Connection::Connected)
        status.generator = commands->generatorState();
    showStatusText();
}

void MainWindow::updateGeneratorStatus(Commands::Generator state)
{
    status.generator = state;
    showStatusText();
}

void MainWindow::updateVerifiedStatus(bool ok)
{
    status.calibrationVerified = ok;
    showStatusText();
}

// Builds the note anew from the conditions that hold now. Two notes are joined by a comma, and
// with neither the note becomes empty, which removes an earlier one from the line.
void MainWindow::updateStatusNote()
{
    QStringList notes;
    if (shutdown == Shutdown::SwitchingOff)
        notes << RunMessages::switchingOff();
    if (!drainNote.isEmpty())
        notes << drainNote;
    status.note = notes.join(QStringLiteral(", "));
    showStatusText();
}
