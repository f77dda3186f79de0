#include "chart/qafrchart.h"
#include "common/userprompts.h"
#include "mainwindow.h"
#include "transformer/qtransformer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <cmath>

namespace {

constexpr int indexStartStopGen = 1;
constexpr int indexSetGenAmp = 5;
constexpr int indexGenOutState = 9;
constexpr int indexMGetPeriod = 17;
constexpr int indexMGetLPointInArea = 19;
constexpr int indexGetAllParams = 27;

} // namespace

// The head of the stack is the command just answered; the run moves on only when the entry after
// it is the command this answer leads to.
bool MainWindow::advanceTo(int commandIndex)
{
    if (commands->isCommandIndexesStackEmpty())
        return false;
    QList<int> stack = commands->getCommandIndexesStack();
    stack.removeFirst();
    if (stack.isEmpty() || stack.first() != commandIndex)
        return false;
    commands->setCommandIndexesStack(stack);
    return true;
}

void MainWindow::sendSetGenAmp()
{
    setControlsEnabled(false);
    commands->setGenAmp(mainObject->getGeneratorAmplitude(selectedRow));
}

void MainWindow::sendMGetPeriod()
{
    setControlsEnabled(false);
    commands->mGetPeriod(mainObject->getStopFrequency(selectedRow, indRange),
                         mainObject->getMeasurementTime(selectedRow, indRange), 436);
}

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
    if (s == 2 && advanceTo(indexStartStopGen)) {
        setControlsEnabled(false);
        commands->startStopGen(1);
        return;
    }
    setControlsEnabled(true);
}

void MainWindow::parserResponseStartStopGen(bool rollback, char sendingStartStopGen,
                                            bool genStartStopState)
{
    if (rollback) {
        setControlsEnabled(false);
        commands->startStopGen(sendingStartStopGen);
        return;
    }
    if (genStartStopState && advanceTo(indexGenOutState)) {
        setControlsEnabled(false);
        commands->genOutState(1);
        return;
    }
    setControlsEnabled(true);
}

void MainWindow::parserResponseGenOutState(bool rollback, char sendingGenOutState, bool genOutState)
{
    if (rollback) {
        setControlsEnabled(false);
        commands->genOutState(sendingGenOutState);
        return;
    }
    updateGeneratorStatus(genOutState);
    if (genOutState && advanceTo(indexSetGenAmp)) {
        sendSetGenAmp();
        return;
    }
    setControlsEnabled(true);
}

void MainWindow::parserResponseSetGenAmp(bool rollback, ushort sendingUShortSetGenAmp)
{
    if (rollback) {
        setControlsEnabled(false);
        commands->setGenAmp(mainObject->getGeneratorAmplitude(selectedRow));
        return;
    }
    const auto expected =
        static_cast<ushort>(std::lround(mainObject->getGeneratorAmplitude(selectedRow) * 100.0));
    if (sendingUShortSetGenAmp != expected) {
        if (debug)
            qDebug() << "Вместо ожидаемой амплитуды - " << expected << " получили значение - "
                     << sendingUShortSetGenAmp;
        if (setGenAmpAttempts < 3) {
            if (debug)
                qDebug() << "Повторный запуск процедуры setGenAmp, попытка №" << setGenAmpAttempts;
            ++setGenAmpAttempts;
            setControlsEnabled(false);
            commands->setGenAmp(mainObject->getGeneratorAmplitude(selectedRow));
            return;
        }
        UserPrompts::current().warning(
            this, tr("Error"),
            tr("Ошибка установки напряжения генератора вместо ожидаемого значения %1 получили %2")
                .arg(expected)
                .arg(sendingUShortSetGenAmp),
            QMessageBox::Ok, QMessageBox::NoButton);
    } else if (advanceTo(indexMGetLPointInArea)) {
        if (debug) {
            qDebug() << "Амплитуда установлена, значение: " << sendingUShortSetGenAmp;
            qDebug("продолжаем выполнение программы");
        }
        setGenAmpAttempts = 0;
        startRangeMeasurement();
        return;
    }
    setControlsEnabled(true);
    setGenAmpAttempts = 0;
}

void MainWindow::parserResponseSetGenFreq(bool rollback, double sendingSetGenFreq)
{
    if (rollback) {
        setControlsEnabled(false);
        commands->setGenFreq(commands->getRequestedGenFreq());
        return;
    }
    if (sendingSetGenFreq == 50.0 && advanceTo(indexSetGenAmp)) {
        sendSetGenAmp();
        return;
    }
    setControlsEnabled(true);
}

void MainWindow::parserResponseAutoSignalCorrect(bool rollback, bool correctionState)
{
    if (rollback) {
        setControlsEnabled(false);
        commands->autoSignalCorrect(1000.0, 100, -1.0, 436);
        return;
    }
    if (correctionState) {
        if (commands->isCommandIndexesStackEmpty()) {
            UserPrompts::current().warning(this, tr("Sucsess"),
                                           tr("AutoSignalCorrection was Sucsessful"),
                                           QMessageBox::Ok, QMessageBox::NoButton);
        } else if (advanceTo(indexGetAllParams)) {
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
    const bool valid = tC1 != 0 && tC2 != 0 && tUShortADC.size() == 2 &&
                       tUShortADC.at(0).size() == 512 && tUShortADC.at(1).size() == 512;
    if (!valid) {
        UserPrompts::current().warning(this, tr("Attention"),
                                       tr("Procedure MGetPeriod is not successful"),
                                       QMessageBox::Ok, QMessageBox::NoButton);
    } else if (!commands->isCommandIndexesStackEmpty()) {
        QList<int> stack = commands->getCommandIndexesStack();
        stack.removeFirst();
        if (stack.isEmpty()) {
            nextRangeOrFinish();
            return;
        }
        if (stack.first() == indexMGetLPointInArea) {
            commands->setCommandIndexesStack(stack);
            startRangeMeasurement();
            return;
        }
    }
    setControlsEnabled(true);
}

void MainWindow::parserResponseMGetLPointInArea(bool rollback, QList<QAChDataSet> vAchData)
{
    if (rollback) {
        startRangeMeasurement();
        return;
    }
    if (static_cast<unsigned int>(vAchData.size()) != numPoints) {
        UserPrompts::current().warning(this, tr("Error"), tr("Data error #1 in MGetLPointInArea"),
                                       QMessageBox::Ok, QMessageBox::NoButton);
    } else {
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
        mainObject->appendAChDataSet(selectedRow, vAchData);
        progressBar->setValue(0);
        statusBar()->repaint();
        const QList<int> stack = commands->getCommandIndexesStack();
        if (!stack.isEmpty() && stack.first() == indexMGetLPointInArea) {
            nextRangeOrFinish();
            return;
        }
    }
    setControlsEnabled(true);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    statusBar()->repaint();
}

void MainWindow::parserResponseGetAllParams(bool rollback, Commands::QAllParameters s)
{
    if (rollback) {
        setControlsEnabled(false);
        commands->getAllParams();
        return;
    }
    if (!s.coefficientsA.isEmpty() && !s.coefficientsB.isEmpty()) {
        updateVerifiedStatus(true);
        if (!commands->isCommandIndexesStackEmpty()) {
            QList<int> stack = commands->getCommandIndexesStack();
            stack.removeFirst();
            if (!stack.isEmpty() && stack.first() == indexGenOutState) {
                commands->setCommandIndexesStack(stack);
                setControlsEnabled(false);
                commands->genOutState(1);
                return;
            }
            if (!stack.isEmpty() && stack.first() == indexMGetPeriod) {
                commands->setCommandIndexesStack(stack);
                setControlsEnabled(false);
                commands->mGetPeriod(1000.0, 1.0, 436);
                return;
            }
        }
    } else {
        updateVerifiedStatus(false);
        UserPrompts::current().warning(this, tr("Attention"),
                                       tr("The device needs to be calibrated."), QMessageBox::Ok,
                                       QMessageBox::NoButton);
    }
    setControlsEnabled(true);
}

void MainWindow::processError(QString s)
{
    setControlsEnabled(true);
    statusLabel->setText(tr("Error: %1.").arg(s));
    if (!s.startsWith(QLatin1String("mGetLPointInAreaError")))
        return;
    // The failed transfer takes back only what this run added: points of earlier runs appended
    // to stay, a measurement that was empty becomes empty again.
    mainObject->clearAChData(selectedRow);
    if (!pointsBeforeRun.isEmpty())
        mainObject->appendAChDataSet(selectedRow, pointsBeforeRun);
    pointsBeforeRun.clear();
    chart->removeAllGraphs();
    commands->clearCommandIndexesStack();
    commands->setCurrentCommandIndex(-1);
    startAttempts = -1;
    UserPrompts::current().warning(
        this, tr("Внимание!"),
        tr("Произошла ошибка получения данных, \nперезагрузите прибор и повторите попытку \n%1")
            .arg(s),
        QMessageBox::Ok, QMessageBox::NoButton);
}

namespace {

bool beginsWithCommandsText(const QString &s, const char *source)
{
    QString text = QCoreApplication::translate("Commands", source);
    const qsizetype argument = text.indexOf(QLatin1String("%1"));
    if (argument >= 0)
        text.truncate(argument);
    return s.startsWith(text.trimmed());
}

} // namespace

// The link itself ends only an identification or a sweep that gets no answer. Any other request
// the device leaves unanswered would keep the link busy for good, with the controls disabled and
// the identification poll waiting behind it; an answer a decoder rejects (a state byte other than
// 0 or 1, a wrong inner checksum) frees the link but leaves the run waiting for a next step that
// never comes. Both end the run with the link's text instead.
void MainWindow::processLinkError(QString s)
{
    const int index = commands->getCurrentCommandIndex();
    const bool unanswered = index != -1 && index != Commands::indIdentify &&
                            index != Commands::indMGetLPointInArea &&
                            (beginsWithCommandsText(s, "Wait read response timeout %1") ||
                             beginsWithCommandsText(s, "Wait write request timeout %1") ||
                             beginsWithCommandsText(s, "Can't open %1, error code %2"));
    const bool rejected =
        index == -1 && !commands->isCommandIndexesStackEmpty() &&
        (beginsWithCommandsText(
             s, "Error: invalid response from device, the status of the generator %1") ||
         beginsWithCommandsText(
             s, "Error: invalid response from device, the frequency of the generator %1"));
    if (!unanswered && !rejected)
        return;
    if (debug)
        qDebug().noquote() << QStringLiteral("Run ended by the link error: ") + s;
    commands->clearCommandIndexesStack();
    commands->setCurrentCommandIndex(-1);
    startAttempts = -1;
    processError(s);
}

void MainWindow::showStatusText()
{
    statusLabel->setText(statusText);
}

void MainWindow::updateConnectionStatus(int s)
{
    switch (s) {
    case 0:
        statusText.replace(tr("Connected"), tr("Disconnected"));
        statusText.replace(tr("Power off"), tr("Disconnected"));
        break;
    case 1:
        statusText.replace(tr("Connected"), tr("Power off"));
        statusText.replace(tr("Disconnected"), tr("Power off"));
        break;
    case 2:
        statusText.replace(tr("Disconnected"), tr("Connected"));
        statusText.replace(tr("Power off"), tr("Connected"));
        break;
    default:
        return;
    }
    showStatusText();
}

void MainWindow::updateGeneratorStatus(bool on)
{
    if (on)
        statusText.replace(tr("Gen Off"), tr("Gen On"));
    else
        statusText.replace(tr("Gen On"), tr("Gen Off"));
    showStatusText();
}

void MainWindow::updateVerifiedStatus(bool ok)
{
    if (ok)
        statusText.replace(tr("Not verified"), tr("Verified"));
    else
        statusText.replace(tr("Verified"), tr("Not verified"));
    showStatusText();
}
