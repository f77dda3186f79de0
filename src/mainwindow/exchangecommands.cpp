/*
 * Adds the exchange entries to the File menu and carries them out on the window's current main
 * object. Imports read a file into memory, check its size, and touch the object only once the
 * content has been parsed or accepted in the mapping dialog. A whole test replaces the main
 * object, while sweeps from text tables are appended to it as new rows. Exports go the other way:
 * they take the object's sweeps, ask for a target and write files. The class keeps no data of its
 * own, only the window pointer, so the window's main object must exist by the time a command is
 * triggered.
 */
#include "exchangecommands.h"

#include "chart/qafrchart.h"
#include "common/filenames.h"
#include "common/regularfile.h"
#include "common/userprompts.h"
#include "csvimportdialog.h"
#include "mainwindow.h"
#include "measurement/csvexport.h"
#include "measurement/csvexportindicators.h"
#include "measurement/qmeasurement.h"
#include "replothold.h"
#include "transformer/exchangefile.h"
#include "transformer/exchangeobject.h"
#include "transformer/objectsweeps.h"
#include "transformer/qtransformer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

// An exchange file of a few thousand sweeps stays far below this; anything larger is not one.
constexpr qint64 largestExchangeFile = 512LL * 1024 * 1024;
// A text export of one test is a few megabytes at most, and a folder holds a test's sweeps.
constexpr qint64 largestTextFile = 64LL * 1024 * 1024;
// The limit itself is still accepted: 500 files go on to the dialog, 501 are refused. The count is
// checked before a file is opened, because importTextFiles holds the contents of the whole list in
// memory at once.
constexpr int mostTextFiles = 500;

} // namespace

// The window is both the QObject parent, which deletes this object, and the target of every
// command. It creates this object while still building its menus, before its main object exists,
// so nothing of the object may be read or kept here.
ExchangeCommands::ExchangeCommands(MainWindow *window) : QObject(window), window(window)
{
    setObjectName(QStringLiteral("exchangeCommands"));
}

void ExchangeCommands::addTo(QMenu *fileMenu)
{
    fileMenu->addSeparator();
    // The slot parameter is auto so that member function pointers can be passed straight to
    // connect. The menu owns the actions it creates.
    const auto add = [this, fileMenu](const QString &text, const QString &tip, auto slot) {
        QAction *action = fileMenu->addAction(text);
        action->setStatusTip(tip);
        connect(action, &QAction::triggered, this, slot);
    };
    add(tr("Open Exchange File..."),
        tr("Open a whole test from an SFRA exchange file as the main object"),
        &ExchangeCommands::openExchangeFile);
    add(tr("Import Sweeps from Text File..."),
        tr("Read sweeps from another instrument's text export into the main object"),
        &ExchangeCommands::importTextFile);
    add(tr("Import Sweeps from Text Folder..."),
        tr("Read the sweeps of every text export in a folder into the main object"),
        &ExchangeCommands::importTextFolder);
    add(tr("Export Object to Exchange File..."),
        tr("Write the whole object with every sweep to an SFRA exchange file"),
        &ExchangeCommands::exportExchangeFile);
    add(tr("Export Sweeps to CSV Folder..."), tr("Write one CSV file per sweep into a folder"),
        &ExchangeCommands::exportCsvFolder);
    add(tr("Export Indicators Table..."),
        tr("Write every sweep's indicators against its reference to a CSV table"),
        &ExchangeCommands::exportIndicators);
}

// Only tells the user; the answer is dropped and nothing is undone, so a caller has to return by
// itself after a failure.
void ExchangeCommands::warn(const QString &text)
{
    UserPrompts::current().warning(window, tr("Error!"), text, QMessageBox::Ok,
                                   QMessageBox::NoButton);
}

// True only for an explicit Yes. No is the default button, so any other answer gives the plain
// form with commas and a decimal point.
bool ExchangeCommands::askRussianExcel()
{
    return UserPrompts::current().question(
               window, tr("Export"),
               tr("Write the tables for a Russian Excel (semicolons, decimal comma, UTF-8 with a "
                  "byte order mark)?\nNo writes them with commas and a decimal point."),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void ExchangeCommands::openExchangeFile()
{
    // Unsaved changes are settled before the file is chosen, since a successful open replaces the
    // object. openExchangeFileNamed does not ask again, so another caller must do this first.
    if (!window->maybeSave())
        return;
    const QString fileName = UserPrompts::current().openFileName(
        window, tr("Open SFRA exchange file"), window->mainObject->getObjectDirectory(),
        tr("SFRA exchange files (*.sfra.json);;JSON files (*.json);;All files (*)"));
    if (!fileName.isEmpty())
        openExchangeFileNamed(fileName);
}

// Returns true only after the main object has been replaced. Every failure warns and returns false
// before the window is touched, so the object that was open stays as it was.
bool ExchangeCommands::openExchangeFileNamed(const QString &fileName)
{
    const QString name = QDir::toNativeSeparators(fileName);
    QFile file(fileName);
    QString reason;
    if (!RegularFile::openChosen(file, &reason)) {
        warn(tr("Cannot read file %1:\n%2.").arg(name, reason));
        return false;
    }
    // Checked before readAll, which would otherwise bring a file of any size into memory.
    if (file.size() > largestExchangeFile) {
        warn(tr("The file %1 is larger than any exchange file; nothing was opened.").arg(name));
        return false;
    }
    const ExchangeFile::ReadResult read = ExchangeFile::parse(file.readAll());
    // Each failure uses the fields that explain it: a line and reason for broken JSON, a place and
    // reason for a bad value. Only None leaves the switch; a new failure kind needs its own return
    // here, or a test that was not read would be opened.
    switch (read.failure) {
    case ExchangeFile::Failure::None:
        break;
    case ExchangeFile::Failure::NotJson:
        warn(tr("The file %1 is not a JSON document (line %2: %3); nothing was opened.")
                 .arg(name)
                 .arg(read.line)
                 .arg(read.reason));
        return false;
    case ExchangeFile::Failure::NotExchangeFile:
        warn(tr("The file %1 is not an SFRA exchange file; nothing was opened.").arg(name));
        return false;
    case ExchangeFile::Failure::NewerVersion:
        warn(tr("The file %1 is of exchange format version %2, which this program cannot read; "
                "nothing was opened.")
                 .arg(name, read.reason));
        return false;
    case ExchangeFile::Failure::BadValue:
        warn(tr("The file %1 holds a value that cannot be read at %2 (%3); nothing was opened.")
                 .arg(name, read.where, read.reason));
        return false;
    }
    // Created without a parent and filled completely before the window gets it. From the
    // replacement on, the window owns it and deletes its main object in its destructor.
    auto *candidate = new QTransformer(window->debug, nullptr, 0);
    ExchangeObject::fill(*candidate, read.test);
    window->replaceMainObject(candidate);
    // Not an object file: Save asks where to write it.
    window->mainObject->setModified();
    window->updateTitle();
    return true;
}

void ExchangeCommands::importTextFile()
{
    const QString fileName = UserPrompts::current().openFileName(
        window, tr("Import sweeps from a text file"), window->mainObject->getObjectDirectory(),
        tr("Text tables (*.csv *.txt *.tsv *.dat);;All files (*)"));
    if (!fileName.isEmpty())
        importTextFiles({fileName});
}

void ExchangeCommands::importTextFolder()
{
    const QString folder = UserPrompts::current().existingDirectory(
        window, tr("Import sweeps from a folder of text files"),
        window->mainObject->getObjectDirectory());
    if (folder.isEmpty())
        return;
    QStringList paths;
    // Only the folder itself is searched, not its subfolders. QDir matches these patterns without
    // regard to case, so DATA.CSV is found too. Sorting by name fixes the order in which the files
    // reach the dialog.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.csv"), QStringLiteral("*.txt"),
                                    QStringLiteral("*.tsv"), QStringLiteral("*.dat")},
                                   QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries)
        paths << entry.filePath();
    if (paths.isEmpty()) {
        warn(tr("The folder %1 holds no text files (*.csv, *.txt, *.tsv, *.dat).")
                 .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    if (paths.size() > mostTextFiles) {
        warn(tr("The folder %1 holds %2 text files; at most %3 are imported at once.")
                 .arg(QDir::toNativeSeparators(folder))
                 .arg(paths.size())
                 .arg(mostTextFiles));
        return;
    }
    importTextFiles(paths);
}

// Loads the whole list before showing the dialog. The first file that cannot be read or is too
// large ends the import, so a bad third file of five leaves the object unchanged.
void ExchangeCommands::importTextFiles(const QStringList &paths)
{
    QList<CsvImportDialog::File> files;
    for (const QString &path : paths) {
        QFile file(path);
        QString reason;
        const QString name = QDir::toNativeSeparators(path);
        if (!RegularFile::openChosen(file, &reason)) {
            warn(tr("Cannot read file %1:\n%2.").arg(name, reason));
            return;
        }
        if (file.size() > largestTextFile) {
            warn(tr("The file %1 is too large for a text export of sweeps; nothing was imported.")
                     .arg(name));
            return;
        }
        files.append({path, file.readAll()});
    }
    CsvImportDialog dialog(files, window);
    // Acceptance alone is not enough: the dialog must also still say that its mapping can be
    // imported.
    if (dialog.exec() != QDialog::Accepted || !dialog.canImport())
        return;
    const QList<CsvImportDialog::Sweep> sweeps = dialog.sweeps();
    QTransformer *object = window->mainObject;
    // Remembers where the new rows begin. With 3 sweeps in the object and 2 imported, first is 3,
    // the new rows are 3 and 4, and row - first gives back sweeps 0 and 1.
    const int first = object->count();
    for (const CsvImportDialog::Sweep &sweep : sweeps) {
        // The count before the insertion is the index of the row about to be added, so sweeps land
        // at the end in the dialog's order and existing rows keep their numbers.
        const int row = object->count();
        object->insertMeasure(row, true);
        QMeasurement *measure = object->getMeasure(row);
        measure->setInputTerminalName(sweep.identity.input);
        measure->setOutputTerminalName(sweep.identity.output);
        measure->setLinkedTerminalNames(sweep.identity.linked);
        measure->setGroundedTerminalNames(sweep.identity.grounded);
        measure->setPositionOLTC(sweep.identity.positionOLTC);
        measure->setPositionDETC(sweep.identity.positionDETC);
        measure->setDateMeasure(sweep.identity.date);
        measure->setMeasureComments(
            tr("Imported from %1").arg(QFileInfo(sweep.fileName).fileName()));
        // The points go in before the sort, so that the sort covers all of them, and the row is
        // made checkable only once it has its data.
        object->appendAChDataSet(row, sweep.points);
        object->sortMeasure(row);
        object->setMeasureCheckable(row);
    }
    {
        // Every new curve on the chart, drawn once.
        const ReplotHold hold(window->chart->getPlot());
        // Ticking waits for a loop of its own, after every row is filled, so that it can run under
        // the hold. The hold ends with this block, before the last new row is selected.
        for (int row = first; row < object->count(); ++row)
            object->setMeasureChecked(row, true, sweeps[row - first].hasPhase);
    }
    object->selectMeasureRow(object->count() - 1);
}

void ExchangeCommands::exportExchangeFile()
{
    QTransformer *object = window->mainObject;
    const QString suggested = object->getObjectDirectory() + QLatin1Char('/') +
                              FileNames::suggestedBase(object->getObjectName()) +
                              QLatin1String(ExchangeFile::fileSuffix);
    const QString fileName = window->chooseSaveFile(
        tr("Export object to SFRA exchange file"), suggested,
        tr("SFRA exchange files (*.sfra.json)"), QLatin1String(ExchangeFile::fileSuffix));
    if (fileName.isEmpty())
        return;
    QString reason;
    // The object is turned into a plain test first and that is written. Success is silent; only a
    // failure is reported.
    if (!ExchangeFile::writeFile(fileName, ExchangeObject::testOf(*object), &reason))
        warn(tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(fileName), reason));
}

void ExchangeCommands::exportCsvFolder()
{
    QTransformer *object = window->mainObject;
    if (object->count() == 0) {
        warn(tr("The object has no sweeps to export."));
        return;
    }
    const QString folder = UserPrompts::current().existingDirectory(
        window, tr("Export sweeps to a folder of CSV files"), object->getObjectDirectory());
    if (folder.isEmpty())
        return;
    CsvExport::Options options =
        askRussianExcel() ? CsvExport::russianExcel() : CsvExport::Options();
    int written = 0;
    // Stops at the first file that fails and leaves the earlier ones in the folder. If the third
    // of five fails, the warning gives 2 as the number already written.
    for (int row = 0; row < object->count(); ++row) {
        const QMeasurement *measure = object->getMeasure(row);
        // The row number first keeps the files in the table's order and their names apart.
        const QString fileName =
            QDir(folder).filePath(QStringLiteral("%1_%2.csv")
                                      .arg(row + 1, 2, 10, QLatin1Char('0'))
                                      .arg(FileNames::suggestedBase(measure->getMeasureName())));
        // Replaced for every sweep, while the separator and decimal choices made once above stay
        // the same for the whole folder.
        options.comments = {tr("Object: %1").arg(object->getObjectName()),
                            tr("Measurement: %1").arg(measure->getMeasureName())};
        QString reason;
        if (!CsvExport::write(fileName, measure->getAChData(), &reason, options)) {
            warn(tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(fileName), reason) +
                 QLatin1Char('\n') + tr("Files written before it: %1.").arg(written));
            return;
        }
        ++written;
    }
    UserPrompts::current().information(
        window, tr("Export"),
        tr("Sweeps written to %1: %2.").arg(QDir::toNativeSeparators(folder)).arg(written),
        QMessageBox::Ok, QMessageBox::NoButton);
}

void ExchangeCommands::exportIndicators()
{
    QTransformer *object = window->mainObject;
    QTransformer *baseline = window->comparingObject;
    const QList<SweepRecord> own = ObjectSweeps::records(*object);
    // Without a compared object the sweeps serve as their own reference, and the rows come from
    // comparing the object's phases with each other instead of with a baseline.
    const QList<SweepRecord> reference = baseline ? ObjectSweeps::records(*baseline) : own;
    const QList<ObjectComparison::Row> rows =
        baseline ? ObjectComparison::compareWithBaseline(own, reference)
                 : ObjectComparison::comparePhases(own);
    if (rows.isEmpty()) {
        warn(tr("No sweep of the object has a reference to be compared with: open the baseline "
                "with Compare Objects, or measure the other phases."));
        return;
    }
    const QString plain = tr("CSV files (*.csv)");
    const QString excel = tr("CSV for a Russian Excel (*.csv)");
    // Starts as the plain form and is handed to the save dialog by pointer. The filter read back
    // decides the table's format, so no separate question is asked as in the folder export.
    QString chosenFilter = plain;
    const QString suggested =
        object->getObjectDirectory() + QLatin1Char('/') +
        FileNames::suggestedBase(object->getObjectName() + QStringLiteral("_indicators")) +
        QStringLiteral(".csv");
    const QString fileName = window->chooseSaveFile(tr("Export indicators table"), suggested,
                                                    plain + QStringLiteral(";;") + excel,
                                                    QStringLiteral(".csv"), &chosenFilter);
    if (fileName.isEmpty())
        return;
    const CsvExport::Options options =
        chosenFilter == excel ? CsvExport::russianExcel() : CsvExport::Options();
    QString reason;
    // The formatter gets the same two lists the rows were computed from; passing others would set
    // the rows beside sweeps they do not describe.
    if (!CsvExport::writeBytes(fileName, CsvExportIndicators::format(rows, own, reference, options),
                               &reason))
        warn(tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(fileName), reason));
}
