/*
 * Serves the menu actions that add, copy and delete measures and the one that compares all curves
 * at once. Changes to the list go through the main object, and an added row is then selected. The
 * dock for the whole comparison is made on first use; a pair picked in it comes back through
 * showComparedPair, which ticks both curves for the chart and hands them to the curve comparison
 * dock.
 */
#include "common/userprompts.h"
#include "comparisondock.h"
#include "mainwindow.h"
#include "measurement/qmeasurement.h"
#include "objectcomparisondock.h"
#include "testplandialog.h"
#include "toolbarimages.h"
#include "transformer/qtransformer.h"

#include <QAction>
#include <QCheckBox>
#include <QIcon>
#include <QMenu>
#include <QTableWidget>

namespace {

// Finds the measure by its address, not its name, and gives -1 when the object does not hold it. A
// null object gives -1 too, because the loop condition tests it before count() is called.
int rowOf(const QTransformer *object, const QMeasurement *measure)
{
    for (int i = 0; object && i < object->count(); ++i)
        if (object->getMeasure(i) == measure)
            return i;
    return -1;
}

// Reads the tick of the check box inside the cell widget in column 2; a cell without a widget or a
// check box counts as not shown.
bool isPhaseShown(const QTransformer *object, int row)
{
    const QWidget *cell = object->getMeasureTable()->cellWidget(row, 2);
    const QCheckBox *box = cell ? cell->findChild<QCheckBox *>() : nullptr;
    return box && box->isChecked();
}

} // namespace

QAction *MainWindow::createTestPlanAction()
{
    auto *action = new QAction(tr("New &Test Plan..."), this);
    action->setStatusTip(tr("Add the sweeps of a standard test of the object"));
    connect(action, &QAction::triggered, this, &MainWindow::newTestPlan);
    return action;
}

void MainWindow::addMeasureListActions()
{
    auto *duplicate = new QAction(tr("D&uplicate Measure"), this);
    duplicate->setStatusTip(tr("Add a copy of the measure without its points"));
    connect(duplicate, &QAction::triggered, this, &MainWindow::duplicateMeasure);
    measureMenu->addAction(duplicate);

    auto *remove = new QAction(tr("&Delete Measure"), this);
    remove->setStatusTip(tr("Delete the measure from the object"));
    connect(remove, &QAction::triggered, this, &MainWindow::deleteMeasure);
    measureMenu->addAction(remove);
}

QAction *MainWindow::createCompareAllAction()
{
    auto *action = new QAction(ToolBarImages::icon(QStringLiteral(":/images/compare_object.png")),
                               tr("Compare &All"), this);
    action->setStatusTip(tr("Compare every measured curve with its baseline, or the phases with "
                            "each other when no object is compared"));
    connect(action, &QAction::triggered, this, &MainWindow::compareAll);
    return action;
}

void MainWindow::newTestPlan()
{
    TestPlanDialog dialog(mainObject->getRecord().windingConfiguration, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int first = mainObject->appendPlannedMeasures(dialog.chosenSweeps());
    if (first >= 0)
        mainObject->selectMeasureRow(first);
}

void MainWindow::duplicateMeasure()
{
    if (!mainObject->isRowSelected(false))
        return;
    const int row = mainObject->getMeasureTable()->currentRow();
    // The copy is taken to lie directly below its source, hence row + 1; when no copy was made the
    // selection stays.
    if (mainObject->duplicateMeasure(row))
        mainObject->selectMeasureRow(row + 1);
}

void MainWindow::deleteMeasure()
{
    if (!mainObject->isRowSelected(false))
        return;
    const int row = mainObject->getMeasureTable()->currentRow();
    const QMeasurement *measure = mainObject->getMeasure(row);
    if (!measure)
        return;
    const QString text =
        measure->isEmpty() ? tr("Delete the measurement %1?").arg(measure->getMeasureName())
                           : tr("Delete the measurement %1?\nIts %2 measured points will be lost.")
                                 .arg(measure->getMeasureName())
                                 .arg(measure->count());
    // No is the default button, so a hasty Enter keeps the points; only an explicit Yes goes on to
    // the removal.
    if (UserPrompts::current().question(this, tr("Attention!"), text,
                                        QMessageBox::Yes | QMessageBox::No,
                                        QMessageBox::No) != QMessageBox::Yes)
        return;
    mainObject->removeMeasure(row);
}

void MainWindow::compareAll()
{
    // Later calls reuse the dock, so its signal is connected once and one pair chosen calls the
    // slot once. comparisonDock must exist by now, since the new dock is tabbed with it.
    if (!objectComparisonDock) {
        objectComparisonDock = new ObjectComparisonDock(this);
        // A tab beside the curve comparison, which shows the pair chosen in it.
        addDockWidget(Qt::TopDockWidgetArea, objectComparisonDock);
        tabifyDockWidget(comparisonDock, objectComparisonDock);
        connect(objectComparisonDock, &ObjectComparisonDock::pairChosen, this,
                &MainWindow::showComparedPair);
        viewMenu->addAction(objectComparisonDock->toggleViewAction());
        raiseWhenShown(objectComparisonDock);
    }
    // Done on every call, not just the first, so that the rows match the objects and curves as
    // they are now.
    objectComparisonDock->compareAll(mainObject, comparingObject);
    objectComparisonDock->show();
    objectComparisonDock->raise();
}

// Both amplitude curves go on the chart (their phase curves stay as they are) and into the curve
// comparison; during a run the chart is the run's, so only the comparison follows.
void MainWindow::showComparedPair(QMeasurement *reference, QMeasurement *test)
{
    if (mainObjectDock->isEnabled()) {
        // Either curve may belong to either object, and both may be the main object's when phases
        // are compared with each other. All four combinations are looked up; rowOf gives -1 for
        // those that do not match.
        for (QTransformer *object : {comparingObject, mainObject}) {
            for (const QMeasurement *measure : {reference, test}) {
                // setMeasureChecked sets both ticks at once, so the present phase tick is read and
                // handed back unchanged.
                const int row = rowOf(object, measure);
                if (row >= 0)
                    object->setMeasureChecked(row, true, isPhaseShown(object, row));
            }
        }
    }
    comparisonDock->showPair(reference, test);
}
