#include "common/filenames.h"
#include "common/userprompts.h"
#include "comparisondock.h"
#include "mainwindow.h"
#include "measurement/csvexport.h"
#include "measurement/qmeasurement.h"
#include "objectcomparisondock.h"
#include "toolbarimages.h"
#include "transformer/qtransformer.h"

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QTableWidget>

QAction *MainWindow::createExportCsvAction()
{
    auto *action =
        new QAction(ToolBarImages::icon(QStringLiteral(":/images/export_measure_csv.png")),
                    tr("Export Measure to CSV..."), this);
    action->setStatusTip(tr("Export the points of the measure to a CSV file"));
    connect(action, &QAction::triggered, this, &MainWindow::exportMeasureCsv);
    return action;
}

QAction *MainWindow::createCompareCurvesAction()
{
    auto *action = new QAction(ToolBarImages::icon(QStringLiteral(":/images/compare_object.png")),
                               tr("&Compare Curves"), this);
    action->setStatusTip(tr("Compare two measured curves by the deformation indicators"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(action, &QAction::triggered, this, &MainWindow::compareCurves);
    return action;
}

void MainWindow::createComparisonDock()
{
    comparisonDock = new ComparisonDock(chart, this);
    addDockWidget(Qt::TopDockWidgetArea, comparisonDock);
    comparisonDock->hide();
    updateComparisonObjects();
}

// Runs whenever the main or the compared object was replaced, opened or closed: the dock lists
// the new objects' curves, the new main object's report asks the dock for its page, and the
// dock's toggle stays the last entry of the View menu after the docks made again.
void MainWindow::updateComparisonObjects()
{
    if (!comparisonDock)
        return;
    comparisonDock->setObjects(mainObject, comparingObject);
    const QPointer<MainWindow> window = this;
    mainObject->setReportAppendix([window](const QString &workDir, QWidget *host) {
        return window ? window->reportAppendixPages(workDir, host) : QString();
    });
    viewMenu->removeAction(comparisonDock->toggleViewAction());
    viewMenu->addAction(comparisonDock->toggleViewAction());
    if (objectComparisonDock) {
        viewMenu->removeAction(objectComparisonDock->toggleViewAction());
        viewMenu->addAction(objectComparisonDock->toggleViewAction());
        // Its rows belong to the objects it was given; the new ones are paired afresh.
        objectComparisonDock->compareAll(mainObject, comparingObject);
    }
}

// The pages the report adds while the window shows them: the whole-object summary, then the
// comparison of the two curves chosen.
QString MainWindow::reportAppendixPages(const QString &workDir, QWidget *host) const
{
    QString pages;
    if (objectComparisonDock)
        pages += objectComparisonDock->reportPage();
    if (comparisonDock)
        pages += comparisonDock->reportPage(workDir, host);
    return pages;
}

void MainWindow::compareCurves()
{
    comparisonDock->refresh();
    comparisonDock->show();
    comparisonDock->raise();
}

void MainWindow::exportMeasureCsv()
{
    if (!mainObject->isRowSelected(false))
        return;
    const int row = mainObject->getMeasureTable()->currentRow();
    const QMeasurement *measure = mainObject->getMeasure(row);
    if (!measure)
        return;
    const QString name = FileNames::suggestedBase(mainObject->getObjectName() + QLatin1Char('_') +
                                                  measure->getMeasureName());
    const QString suggested =
        mainObject->getObjectDirectory() + QLatin1Char('/') + name + QStringLiteral(".csv");
    // The round-trip form, or the one for spreadsheets that take a decimal comma.
    const QString roundTrip = tr("CSV files (*.csv)");
    const QString decimalComma = tr("CSV for spreadsheets with a decimal comma (*.csv)");
    QString chosenFilter = roundTrip;
    const QString fileName = chooseSaveFile(tr("Export measure to .csv file"), suggested,
                                            roundTrip + QStringLiteral(";;") + decimalComma,
                                            QStringLiteral(".csv"), &chosenFilter);
    if (fileName.isEmpty())
        return;
    CsvExport::Options options;
    options.style =
        chosenFilter == decimalComma ? CsvExport::Style::DecimalComma : CsvExport::Style::RoundTrip;
    options.comments = {tr("Object: %1").arg(mainObject->getObjectName()),
                        tr("Measurement: %1").arg(measure->getMeasureName())};
    QString reason;
    if (!CsvExport::write(fileName, measure->getAChData(), &reason, options))
        UserPrompts::current().warning(
            this, tr("Error!"),
            tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(fileName), reason),
            QMessageBox::Ok, QMessageBox::NoButton);
}
