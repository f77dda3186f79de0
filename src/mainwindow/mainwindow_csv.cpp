/*
 * Imports a measure's points from a text file chosen by the user and reports the outcome in a
 * message box. The whole file is parsed before the object is touched: a failed read ends in a
 * warning and adds no measure, while a good one is appended as a new last measure, then filled,
 * sorted, ticked and selected. Rows the parser rejected are listed by one helper for both
 * outcomes.
 */
#include "common/userprompts.h"
#include "mainwindow.h"
#include "measurement/csvimport.h"
#include "measurement/qmeasurement.h"
#include "toolbarimages.h"
#include "transformer/qtransformer.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QTableWidget>

namespace {

// Enough of the rows left out for the user to find the fault in the file.
constexpr int badRowsShown = 10;

} // namespace

QAction *MainWindow::createImportCsvAction()
{
    auto *action = new QAction(ToolBarImages::icon(QStringLiteral(":/images/open_measure.png")),
                               tr("Import Measure from CSV..."), this);
    action->setStatusTip(tr("Read a measure's points from a CSV file into a new measure"));
    connect(action, &QAction::triggered, this, &MainWindow::importMeasureCsv);
    return action;
}

// Lists at most badRowsShown rejected rows with their line numbers and counts the rest: 13 bad
// rows give ten lines and a last one with the number 3. With nothing rejected the text is empty.
QString MainWindow::badRowsText(const CsvImport::Result &result)
{
    if (result.badRows.isEmpty())
        return QString();
    QStringList lines;
    // mid() stops at the end of a shorter list, and the cut at 80 characters keeps one long row
    // from stretching the message box.
    for (const CsvImport::BadRow &row : result.badRows.mid(0, badRowsShown))
        lines << tr("line %1: %2").arg(row.line).arg(row.text.left(80));
    if (result.badRows.size() > badRowsShown)
        lines << tr("lines left out besides these: %1").arg(result.badRows.size() - badRowsShown);
    return tr("Rows that are not numbers were left out:") + QLatin1Char('\n') +
           lines.join(QLatin1Char('\n'));
}

void MainWindow::importMeasureCsv()
{
    const QString fileName = UserPrompts::current().openFileName(
        this, tr("Import measure from .csv file"), mainObject->getObjectDirectory(),
        tr("CSV files (*.csv);;Text files (*.txt *.tsv);;All files (*)"));
    if (fileName.isEmpty())
        return;
    // For the messages only; the file itself is read by the path the dialog gave.
    const QString name = QDir::toNativeSeparators(fileName);
    const CsvImport::Result result = CsvImport::read(fileName);
    if (!result.ok()) {
        QString text;
        switch (result.failure) {
        case CsvImport::Failure::NotOrdinaryFile:
            text = tr("Cannot read file %1:\n%2.")
                       .arg(name, tr("this is not an ordinary file (a folder, a device or a "
                                     "pipe)"));
            break;
        case CsvImport::Failure::Unreadable:
            text = tr("Cannot read file %1:\n%2.").arg(name, result.reason);
            break;
        case CsvImport::Failure::UnknownHeader:
            text = tr("The columns of file %1 cannot be told from its header (line %2):\n%3\n"
                      "Nothing was imported. Name the columns frequency, amplitude and phase with "
                      "their units, or map them with File, Import Sweeps from Text File.")
                       .arg(name)
                       .arg(result.header.line)
                       .arg(result.header.text.left(120));
            break;
        // Rejected rows can be the very reason for too few points, so they are added to this text
        // when there are some.
        case CsvImport::Failure::TooFewPoints:
        case CsvImport::Failure::None:
            text = tr("The file %1 holds fewer than two points that can be read; nothing was "
                      "imported.")
                       .arg(name);
            if (!result.badRows.isEmpty())
                text += QStringLiteral("\n\n") + badRowsText(result);
            break;
        }
        UserPrompts::current().warning(this, tr("Error!"), text, QMessageBox::Ok,
                                       QMessageBox::NoButton);
        return;
    }

    // Taken before the insertion, the count is the index the new measure gets; the calls below
    // address the measure by it.
    const int row = mainObject->count();
    mainObject->insertMeasure(row, true);
    mainObject->getMeasure(row)->setMeasureComments(
        tr("Imported from %1").arg(QFileInfo(fileName).fileName()));
    mainObject->appendAChDataSet(row, result.points);
    mainObject->sortMeasure(row);
    mainObject->setMeasureCheckable(row);
    // The phase curve is ticked only when the file had a phase column; without one the phases are
    // just the zeros that the message below mentions.
    mainObject->setMeasureChecked(row, true, result.hasPhase);
    mainObject->selectMeasureRow(row);

    QString text = tr("Points imported from %1 into measure %2: %3.")
                       .arg(name, mainObject->getMeasureName(row))
                       .arg(result.points.size());
    if (!result.hasPhase)
        text += QLatin1Char('\n') + tr("The file has no phase column; the phase is 0.");
    if (!result.badRows.isEmpty())
        text += QStringLiteral("\n\n") + badRowsText(result);
    UserPrompts::current().information(this, tr("Import Measure from CSV"), text, QMessageBox::Ok,
                                       QMessageBox::NoButton);
}
