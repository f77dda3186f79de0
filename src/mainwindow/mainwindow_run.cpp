#include "chart/qafrchart.h"
#include "common/userprompts.h"
#include "mainwindow.h"
#include "measurement/qmeasurement.h"
#include "transformer/qtransformer.h"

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
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTime>
#include <QToolBar>
#include <QVBoxLayout>

void MainWindow::startMeasure()
{
    appendAnswer = QMessageBox::No;
    if (!mainObject->isRowSelected(false)) {
        // Without a row there is nothing to retry for.
        startAttempts = -1;
        return;
    }
    selectedRow = mainObject->getMeasureTable()->currentRow();
    if (!mainObject->isMeasureEmpty(selectedRow)) {
        appendAnswer = UserPrompts::current().question(
            this, tr("Attention!"),
            tr("Measure %1 is not empty! You would like to append data?").arg(selectedRow + 1),
            QMessageBox::Yes | QMessageBox::No);
        if (appendAnswer != QMessageBox::Yes) {
            appendAnswer = QMessageBox::No;
            // The user declined; a pending retry must not ask again.
            startAttempts = -1;
            return;
        }
    }
    if (startAttempts < 0)
        startAttempts = 0;
    if (commands->getCurrentCommandIndex() != -1) {
        if (debug)
            qDebug("Старт задерживается, прибор занят выполнением другой команды");
        return;
    }

    startAttempts = -1;
    QCursor::setPos(QCursor::pos() + QPoint(33, 0));
    setControlsEnabled(false);
    mainObject->setModified();
    if (appendAnswer == QMessageBox::Yes) {
        if (additionalRangeDialog() != QDialog::Accepted)
            return;
        indRange = mainObject->countRanges(selectedRow) - 1;
    } else {
        indRange = 0;
    }
    const QMeasurement *measure = mainObject->getMeasure(selectedRow);
    pointsBeforeRun = measure ? measure->getAChData() : QList<QAChDataSet>();
    commands->setCommandIndexesStack(Commands::runSequence);
    setControlsEnabled(false);
    commands->findDevice();
}

void MainWindow::stopMeasure() {}

void MainWindow::timerStartMeasureProcessor()
{
    if (startAttempts < 0)
        return;
    if (startAttempts < 6) {
        ++startAttempts;
        startMeasure();
        return;
    }
    startAttempts = -1;
    if (debug)
        qDebug("Не удалось запустить измерение");
    UserPrompts::current().warning(this, tr("Error"), tr("Measurement failed to start"),
                                   QMessageBox::Ok, QMessageBox::NoButton);
}

QDialog::DialogCode MainWindow::additionalRangeDialog()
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
    mainObject->addMeasurementSettingsSet(selectedRow, start->value(), stop->value(),
                                          static_cast<uint16_t>(points->value()), time->value());
    return QDialog::Accepted;
}

void MainWindow::startRangeMeasurement()
{
    setControlsEnabled(false);
    const double startFrequency = mainObject->getStartFrequency(selectedRow, indRange);
    const double stopFrequency = mainObject->getStopFrequency(selectedRow, indRange);
    MeasurementSettingsSet range;
    range.countPointsPerDecade = mainObject->getCountPointsPerDecade(selectedRow, indRange);
    range.startFrequency = startFrequency;
    range.stopFrequency = stopFrequency;
    range.measurementTime = mainObject->getMeasurementTime(selectedRow, indRange);
    numPoints = QMeasurement::pointCount(range);
    if (debug) {
        qDebug() << "numPoints - " << numPoints;
        qDebug() << "selectedRow - " << selectedRow;
        qDebug() << "indRange - " << indRange;
    }
    progressBar->setMinimum(0);
    progressBar->setMaximum(static_cast<int>(numPoints));
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    if (numPoints == 0) {
        UserPrompts::current().information(this, tr("Error!"),
                                           tr("Measurement points quantity is invalid."));
        return;
    }
    commands->setCommandIndexesStack(Commands::rangeSequence);
    commands->mGetLPointInArea(startFrequency, stopFrequency, range.measurementTime, 436, numPoints,
                               mainObject->getGeneratorAmplitude(selectedRow));
}

void MainWindow::setStartRanges(QAChDataSet startAchData)
{
    if (indRange != 0 && appendAnswer != QMessageBox::Yes)
        return;
    mainObject->uncheckAllMeasures();
    if (comparingObject)
        comparingObject->uncheckAllMeasures();
    chart->startMeasuerdChart(startAchData);
}

void MainWindow::parserMidwayResponseMGetLPointInArea(QList<QAChDataSet> vMidwayAchData)
{
    chart->drawMeasuredChart(vMidwayAchData);
}

void MainWindow::nextRangeOrFinish()
{
    if (indRange < mainObject->countRanges(selectedRow) - 1) {
        ++indRange;
        commands->setCommandIndexesStack(Commands::rangeSequence);
        startRangeMeasurement();
        return;
    }
    setControlsEnabled(false);
    commands->genOutState(0);
    mainObject->sortMeasure(selectedRow);
    mainObject->setMeasurementDateTime(selectedRow, QDate::currentDate(), QTime::currentTime());
    mainObject->setMeasureCheckable(selectedRow);
    chart->stopMeasuredChart();
    mainObject->setMeasureChecked(selectedRow, true, true);
    mainObject->refreshTable();
    pointsBeforeRun.clear();
}

void MainWindow::setControlsEnabled(bool enabled)
{
    fileMenu->setEnabled(enabled);
    fileToolBar->setEnabled(enabled);
    measureMenu->setEnabled(enabled);
    measureToolBar->setEnabled(enabled);
    viewMenu->setEnabled(enabled);
    helpMenu->setEnabled(enabled);
    objectDataDock->setEnabled(enabled);
    mainObjectDock->setEnabled(enabled);
}
