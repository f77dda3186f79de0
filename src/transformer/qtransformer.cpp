#include "qtransformer.h"

#include "common/shownforms.h"
#include "common/userprompts.h"
#include "measurement/qmeasurement.h"
#include "measurement/sweepcompleteness.h"
#include "objecteditorform.h"
#include "settings/qtransformermodulesettings.h"
#include "transformer/measurementfile.h"
#include "transformer/measuretable.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QStyle>
#include <QTableWidget>
#include <utility>

QTransformer::QTransformer(bool debug, QObject *parent, int transformerIndex)
    : QObject(parent), debug(debug), transformerIndex(transformerIndex)
{
    moduleSettings = new QTransformerModuleSettings;
    // Files are read and written by programs without widgets as well (a QCoreApplication); the
    // table is there only where it can be.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        buildMeasureTable();
        connect(measureTable, &QTableWidget::cellDoubleClicked, this,
                &QTransformer::editCurrentRow);
    }
    connect(this, &QTransformer::transformerNameChanged, this, &QTransformer::setMeasureIDs);
}

QTransformer::~QTransformer()
{
    emit objectDeleting();
    // Out of the list first: a measurement tells of its change as it goes, and the object then
    // looks at its list.
    qDeleteAll(std::exchange(measurements, {}));
    delete measureTable.data();
    delete plotHostWidget.data();
    delete moduleSettings;
}

QTableWidget *QTransformer::getMeasureTable() const
{
    return measureTable;
}

QGroupBox *QTransformer::getSummaryBox()
{
    return form().summaryBox;
}

QWidget *QTransformer::getPlotHostWidget()
{
    if (!plotHostWidget) {
        plotHostWidget = new QWidget;
        plotHostWidget->hide();
    }
    return plotHostWidget;
}

void QTransformer::setObjectFile(const QString &path)
{
    objectFile.setFile(path);
    emit objectFileChanged(path);
}

QString QTransformer::getObjectFilePath() const
{
    return objectFile.absoluteFilePath();
}

QString QTransformer::getObjectFileName() const
{
    return objectFile.fileName();
}

QString QTransformer::getObjectDirectory()
{
    // A never-saved object has an empty path, whose "absolute directory" would be the process's
    // working directory; the dialogs start in the work directory instead.
    if (!objectFile.filePath().isEmpty()) {
        const QString dir = objectFile.absolutePath();
        if (!dir.isEmpty())
            return dir;
    }
    return moduleSettings->getCurrentDirName();
}

void QTransformer::setModified()
{
    modified = true;
}

void QTransformer::setUnmodified()
{
    modified = false;
}

void QTransformer::logIndexError(const char *logText, int index) const
{
    if (debug)
        qDebug() << logText << index;
}

bool QTransformer::checkMeasureIndex(int index, const char *logText) const
{
    if (isMeasureIndexValid(index))
        return true;
    logIndexError(logText, index);
    return false;
}

bool QTransformer::isRowValid(int index) const
{
    return measureTable && index >= 0 && index < measureTable->rowCount() &&
           index < amplitudeCheckBoxes.size() && index < phaseCheckBoxes.size();
}

QMeasurement *QTransformer::getMeasure(int index) const
{
    return isMeasureIndexValid(index) ? measurements.at(index) : nullptr;
}

int QTransformer::measureIndexOf(const QMeasurement *measure) const
{
    for (qsizetype i = measurements.size() - 1; i >= 0; --i)
        if (measurements.at(i) == measure)
            return int(i);
    return -1;
}

void QTransformer::connectMeasure(QMeasurement *measure)
{
    connect(measure, &QMeasurement::isChanged, this, &QTransformer::setModified);
    // Only the renamed measurement's row changes: reading every row again made adding the n-th
    // measurement (its date and time rename it) cost n rows.
    connect(measure, &QMeasurement::measureNameChanged, this,
            [this, measure] { refreshRow(measureIndexOf(measure)); });
    connect(measure, &QMeasurement::isChanged, this, [this, measure] { measureChanged(measure); });
    connect(measure, &QObject::destroyed, this,
            [this](QObject *gone) { testTypeReadings.forget(gone); });
}

// A measurement of a test usually repeats the conditions of the one before (ranges, amplitude,
// tap, temperature), so a new one starts from the last; the first takes the stored defaults.
void QTransformer::appendNewMeasure(const QString &title)
{
    const bool fromPrevious = !measurements.isEmpty();
    auto *measure = new QMeasurement(debug, record.objectName, count(), fromPrevious);
    if (fromPrevious)
        applyBlock(measure, conditionsOf(measurements.last()));
    if (const auto sweep = nextStandardSweep())
        applySweep(measure, *sweep);
    if (measure->edit(title) == 0) {
        delete measure;
        return;
    }
    appendMeasure(measure);
}

void QTransformer::appendMeasure(QMeasurement *measure)
{
    measure->setMeasureID(record.objectName);
    measurements.append(measure);
    addRowInTable(count() - 1);
    if (!tableUpdatesHeld)
        resizeNewRow(count() - 1);
    connectMeasure(measure);
    modified = true;
}

void QTransformer::insertMeasure(int index, bool fromFile)
{
    if (index < 0 || index > count()) {
        if (debug) {
            qDebug() << "insertMeasure index ERROR count: " << count();
            qDebug() << "insertMeasure index ERROR index: " << index;
        }
        return;
    }
    auto *measure = new QMeasurement(debug, record.objectName, count(), fromFile);
    measurements.insert(index, measure);
    measure->setMeasureID(record.objectName);
    addRowInTable(index);
    if (!tableUpdatesHeld)
        resizeNewRow(index);
    connectMeasure(measure);
    modified = true;
}

void QTransformer::setTableUpdatesHeld(bool held)
{
    tableUpdatesHeld = held;
    if (held)
        return;
    if (std::exchange(tableRefreshDue, false))
        refreshTable();
    else if (testTypesDue && measureTable)
        refreshTestTypes();
    testTypesDue = false;
}

void QTransformer::setRowHeightsHeld(bool held)
{
    if (held == rowHeightsHeld)
        return;
    rowHeightsHeld = held;
    if (!held && rowResizeDue && measureTable)
        measureTable->resizeRowsToContents();
    rowResizeDue = false;
}

void QTransformer::deleteMeasure(int index)
{
    if (!checkMeasureIndex(index, "deleteMeasure index ERROR: "))
        return;
    delete measurements.takeAt(index);
    if (isRowValid(index)) {
        measureTable->removeRow(index);
        numberRows(index);
        amplitudeCheckBoxes.removeAt(index);
        phaseCheckBoxes.removeAt(index);
        renameCheckBoxes(index);
    }
    modified = true;
    refreshTable();
}

// Exchanges the measurements of rows upper and upper + 1 together with what their boxes show:
// curves are taken off the chart and drawn again under the new row numbers.
void QTransformer::swapRows(int upper)
{
    const int lower = upper + 1;
    const bool upperAmplitude = amplitudeCheckBoxes[upper]->isChecked();
    const bool upperPhase = phaseCheckBoxes[upper]->isChecked();
    const bool lowerAmplitude = amplitudeCheckBoxes[lower]->isChecked();
    const bool lowerPhase = phaseCheckBoxes[lower]->isChecked();
    const bool upperCheckable = amplitudeCheckBoxes[upper]->isCheckable();
    const bool lowerCheckable = amplitudeCheckBoxes[lower]->isCheckable();

    amplitudeCheckBoxes[upper]->setChecked(false);
    phaseCheckBoxes[upper]->setChecked(false);
    amplitudeCheckBoxes[lower]->setChecked(false);
    phaseCheckBoxes[lower]->setChecked(false);

    measurements.swapItemsAt(upper, lower);
    emit measuresSwapped(upper, lower);

    // Whether a row can be drawn depends on its measurement having points, so the flag moves
    // with the measurement; otherwise a measured curve would land in a row that cannot show it.
    amplitudeCheckBoxes[upper]->setCheckable(lowerCheckable);
    phaseCheckBoxes[upper]->setCheckable(lowerCheckable);
    amplitudeCheckBoxes[lower]->setCheckable(upperCheckable);
    phaseCheckBoxes[lower]->setCheckable(upperCheckable);

    amplitudeCheckBoxes[lower]->setChecked(upperAmplitude);
    phaseCheckBoxes[lower]->setChecked(upperPhase);
    amplitudeCheckBoxes[upper]->setChecked(lowerAmplitude);
    phaseCheckBoxes[upper]->setChecked(lowerPhase);
    refreshTable();
}

void QTransformer::moveMeasureDown(int index)
{
    if (count() < 2 || !measureTable || measureTable->currentRow() >= count() - 1)
        return;
    if (index < 0 || index >= count() - 1 || !isRowValid(index + 1))
        return;
    swapRows(index);
    measureTable->setCurrentCell(index + 1, 0);
    modified = true;
}

void QTransformer::moveMeasureUp(int index)
{
    if (count() < 2 || !measureTable || measureTable->currentRow() <= 0)
        return;
    if (index < 1 || index >= count() || !isRowValid(index))
        return;
    swapRows(index - 1);
    measureTable->setCurrentCell(index - 1, 0);
    modified = true;
}

void QTransformer::setMeasureIDs(QString name)
{
    for (QMeasurement *measure : std::as_const(measurements))
        measure->setMeasureID(name);
}

void QTransformer::sortMeasure(int index)
{
    if (checkMeasureIndex(index, "sortMeasure index ERROR: "))
        measurements[index]->sortAChData();
}

bool QTransformer::isMeasureEmpty(int index)
{
    if (!checkMeasureIndex(index, "isMeasureEmpty index ERROR: "))
        return true;
    return measurements[index]->isEmpty();
}

void QTransformer::appendAChDataSet(int index, const QList<QAChDataSet> &points)
{
    if (checkMeasureIndex(index, "appendAChDataSet index ERROR: "))
        measurements[index]->appendAChDataSet(points);
}

int QTransformer::countRanges(int index)
{
    if (!checkMeasureIndex(index, "countRanges index ERROR: "))
        return 0;
    return measurements[index]->countRanges();
}

double QTransformer::getGeneratorAmplitude(int index)
{
    if (!checkMeasureIndex(index, "getGeneratorAmplitude index ERROR: "))
        return 0.0;
    return measurements[index]->getGeneratorAmplitude();
}

void QTransformer::editMeausre(const QString &title, int index)
{
    if (checkMeasureIndex(index, "editMeausre index ERROR: "))
        measurements[index]->edit(title);
}

void QTransformer::setMeasurementDateTime(int index, const QDate &date, const QTime &time)
{
    if (!checkMeasureIndex(index, "setMeasurementDateTime index ERROR: "))
        return;
    measurements[index]->setDateMeasure(date);
    measurements[index]->setTimeMeasure(time);
}

quint16 QTransformer::getCountPointsPerDecade(int measureIndex, int rangeIndex)
{
    if (!checkMeasureIndex(measureIndex, "getCountPointsPerDecade measure index ERROR: "))
        return 0;
    QMeasurement *measure = measurements[measureIndex];
    if (rangeIndex < 0 || rangeIndex >= measure->countRanges()) {
        logIndexError("getCountPointsPerDecade settings index ERROR: ", rangeIndex);
        return 0;
    }
    return measure->getCountPointsPerDecade(rangeIndex);
}

double QTransformer::getMeasurementTime(int measureIndex, int rangeIndex)
{
    if (!checkMeasureIndex(measureIndex, "getMeasurementTime measure index ERROR: "))
        return 0.0;
    QMeasurement *measure = measurements[measureIndex];
    if (rangeIndex < 0 || rangeIndex >= measure->countRanges()) {
        logIndexError("getMeasurementTime settings index ERROR: ", rangeIndex);
        return 0.0;
    }
    return measure->getMeasurementTime(rangeIndex);
}

double QTransformer::getStartFrequency(int measureIndex, int rangeIndex)
{
    if (!checkMeasureIndex(measureIndex, "getStartFrequency measure index ERROR: "))
        return 0.0;
    QMeasurement *measure = measurements[measureIndex];
    if (rangeIndex < 0 || rangeIndex >= measure->countRanges()) {
        logIndexError("getStartFrequency settings index ERROR: ", rangeIndex);
        return 0.0;
    }
    return measure->getStartFrequency(rangeIndex);
}

double QTransformer::getStopFrequency(int measureIndex, int rangeIndex)
{
    if (!checkMeasureIndex(measureIndex, "getStopFrequency measure index ERROR: "))
        return 0.0;
    QMeasurement *measure = measurements[measureIndex];
    if (rangeIndex < 0 || rangeIndex >= measure->countRanges()) {
        logIndexError("getStopFrequency settings index ERROR: ", rangeIndex);
        return 0.0;
    }
    return measure->getStopFrequency(rangeIndex);
}

QString QTransformer::getMeasureName(int index) const
{
    return isMeasureIndexValid(index) ? measurements[index]->getMeasureName() : QString();
}

void QTransformer::clearAChData(int index)
{
    if (isMeasureIndexValid(index))
        measurements[index]->clearAChData();
}

void QTransformer::addMeasurementSettingsSet(int index, double startFrequency, double stopFrequency,
                                             ushort countPointsPerDecade, double measurementTime)
{
    if (isMeasureIndexValid(index))
        measurements[index]->addMeasurementSettingsSet(startFrequency, stopFrequency,
                                                       countPointsPerDecade, measurementTime);
}

void QTransformer::buildMeasureTable()
{
    measureTable = new MeasureTable;
    measureTable->setObjectName(QStringLiteral("measureTable"));
    measureTable->setColumnCount(6);
    measureTable->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("АЧХ"), QStringLiteral("ФЧХ"),
         QStringLiteral("Дата и время съемки"), QStringLiteral("Идентификатор измерения"),
         tr("Test type")});
    // The dock is narrow: the short type goes before the long name, where it stays in view.
    measureTable->horizontalHeader()->moveSection(testTypeColumn, 4);
    // Rows are sized to their contents by the object, a row at a time: a header that resizes its
    // sections to the contents measures every row again whenever one is added.
    measureTable->verticalHeader()->hide();
    // In a widened dock the names get the room.
    measureTable->horizontalHeader()->setStretchLastSection(true);
    measureTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    measureTable->setSelectionMode(QAbstractItemView::SingleSelection);
    fillTable();
}

void QTransformer::resizeTable()
{
    if (!measureTable)
        return;
    // The last column is stretched over the room the others leave from the width of its contents:
    // sized unstretched, that width is the one it returns to whenever the stretch is taken off.
    QHeaderView *header = measureTable->horizontalHeader();
    const bool stretched = header->stretchLastSection();
    header->setStretchLastSection(false);
    static_cast<MeasureTable *>(measureTable.data())->fitToContents();
    header->setStretchLastSection(stretched);
}

// After a row was added only that row is laid out: resizing every row and column to its contents
// made adding the n-th measurement cost the layout of n rows. A row's height depends on its own
// cells only, and a new row can only widen a column, so this gives the sizes a full resize would.
void QTransformer::resizeNewRow(int row)
{
    if (!measureTable)
        return;
    measureTable->resizeRowToContents(row);
    // A row whose height changes makes the view lay out and place its cell widgets again, and
    // a new row comes at the default height. The rows of an object are as high as its first (its
    // name is in each), so that height becomes the default.
    if (measureTable->rowCount() == 1)
        measureTable->verticalHeader()->setDefaultSectionSize(measureTable->rowHeight(row));
    QHeaderView *header = measureTable->horizontalHeader();
    const bool stretched = header->stretchLastSection();
    header->setStretchLastSection(false); // see resizeTable()
    for (int column = 0; column < measureTable->columnCount(); ++column)
        widenColumnFor(row, column);
    header->setStretchLastSection(stretched);
}

// Widens the column to the cell as resizing the column to its contents would.
void QTransformer::widenColumnFor(int row, int column)
{
    const int width = cellWidth(row, column);
    if (width > measureTable->columnWidth(column))
        measureTable->setColumnWidth(column, width);
}

// The width one cell asks of its column, as a resize of the column to its contents counts it.
int QTransformer::cellWidth(int row, int column) const
{
    int width = 0;
    if (const QWidget *cell = measureTable->cellWidget(row, column))
        width = qBound(cell->minimumWidth(), cell->sizeHint().width(), cell->maximumWidth());
    width = qMax(width,
                 measureTable->sizeHintForIndex(measureTable->model()->index(row, column)).width());
    return measureTable->showGrid() ? width + 1 : width;
}

void QTransformer::fillTable()
{
    if (!measureTable)
        return;
    measureTable->clearContents();
    measureTable->setRowCount(0);
    amplitudeCheckBoxes.clear();
    phaseCheckBoxes.clear();
    for (int i = 0; i < count(); ++i)
        addRowInTable(i);
    resizeTable();
}

void QTransformer::addRowInTable(int index)
{
    if (!measureTable)
        return;
    if (index < 0 || index > count() || index > measureTable->rowCount()) {
        logIndexError("addRowInTable index ERROR: ", index);
        return;
    }
    const QMeasurement *measure = getMeasure(index);
    const QString date = measure ? ShownForms::date(measure->getDateMeasure()) : QString();
    const QString time = measure ? measure->getTimeMeasureString() : QString();

    measureTable->insertRow(index);
    auto *number = new QTableWidgetItem(QString::number(index + 1));
    number->setTextAlignment(Qt::AlignCenter);
    measureTable->setItem(index, 0, number);
    numberRows(index + 1);

    measureTable->setCellWidget(index, 1, createCheckBoxCell(index, 1));
    measureTable->setCellWidget(index, 2, createCheckBoxCell(index, 2));
    renameCheckBoxes(index);
    if (time.isEmpty()) {
        amplitudeCheckBoxes[index]->setCheckable(false);
        phaseCheckBoxes[index]->setCheckable(false);
    }

    auto *when = new QTableWidgetItem(date + QLatin1Char(' ') + time);
    when->setTextAlignment(Qt::AlignCenter);
    when->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    measureTable->setItem(index, 3, when);
    showCompleteness(index);

    auto *name = new QTableWidgetItem(measure ? measure->getMeasureName() : QString());
    name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    measureTable->setItem(index, 4, name);

    // The type follows the terminals of every measurement of the object (an autotransformer's
    // are read differently): a new row can change the type of every other row.
    auto *type = new QTableWidgetItem;
    type->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    measureTable->setItem(index, testTypeColumn, type);
    if (tableUpdatesHeld)
        testTypesDue = true;
    else
        refreshTestTypes(index);
}

namespace {

// True when the cell's text changed.
bool setCellText(QTableWidgetItem *item, const QString &text)
{
    if (!item || item->text() == text)
        return false;
    item->setText(text);
    return true;
}

} // namespace

void QTransformer::refreshTestTypes(int newRow)
{
    if (newRow >= 0) {
        testTypeReadings.update(*measurements[newRow]);
        showTestTypes(newRow, newRow);
        return;
    }
    for (const QMeasurement *measure : std::as_const(measurements))
        testTypeReadings.update(*measure);
    showTestTypes(-1);
}

void QTransformer::showTestTypes(int row, int newRow)
{
    const bool autotransformer = testTypeReadings.autotransformer();
    const bool all = row < 0 || autotransformer != autotransformerShown;
    autotransformerShown = autotransformer;
    bool othersChanged = false;
    const int last = all ? count() - 1 : row;
    for (int i = all ? 0 : row; i <= last; ++i) {
        measurements[i]->setAutotransformerContext(autotransformer);
        QTableWidgetItem *type =
            i < measureTable->rowCount() ? measureTable->item(i, testTypeColumn) : nullptr;
        if (!type)
            continue;
        const TestType t = testTypeReadings.typeOf(*measurements[i]);
        type->setToolTip(testTypeName(t));
        if (setCellText(type, testTypeShortName(t)))
            othersChanged = othersChanged || i != newRow;
    }
    // Another row's measurement can change the type of this one, and the new text may be the
    // shorter one; the new row's own cells are fitted with the rest of the row.
    if (othersChanged && !tableFitDue)
        measureTable->resizeColumnToContents(testTypeColumn);
}

// Terminals can change without the measurement's name changing (the linked and grounded ones),
// so every change of a measurement is a reason to look at its type again.
void QTransformer::measureChanged(QMeasurement *measure)
{
    if (!measureTable)
        return;
    if (tableUpdatesHeld) {
        tableRefreshDue = true;
        return;
    }
    // A measurement being deleted is no longer in the list.
    const qsizetype row = measurements.indexOf(measure);
    if (row >= 0)
        showCompleteness(int(row));
    if (row >= 0 && testTypeReadings.update(*measure))
        showTestTypes(int(row));
}

// A sweep that stopped short of its ranges (stopped by the user, or kept after a failed run)
// carries a warning sign by its date, with where it stopped as the tip.
void QTransformer::showCompleteness(int row)
{
    QTableWidgetItem *when = row < measureTable->rowCount() ? measureTable->item(row, 3) : nullptr;
    if (!when || !isMeasureIndexValid(row))
        return;
    const SweepCompleteness completeness = SweepCompleteness::of(*measurements[row]);
    const bool incomplete = completeness.isIncomplete();
    if (!incomplete && when->data(Qt::DecorationRole).isNull())
        return;
    const QString tip =
        incomplete ? tr("Incomplete sweep: %1").arg(completeness.mark()) : QString();
    if (when->toolTip() == tip)
        return;
    when->setToolTip(tip);
    // The style's icon is made anew at every request: one is kept for every row showing it.
    if (incomplete && incompleteIcon.isNull())
        incompleteIcon = measureTable->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    when->setIcon(incomplete ? incompleteIcon : QIcon());
}

QWidget *QTransformer::createCheckBoxCell(int row, int kind)
{
    auto *cell = new QWidget;
    auto *box = new QCheckBox(cell);
    box->setObjectName(QStringLiteral("checkBox-%1-%2").arg(row).arg(kind));
    auto *layout = new QHBoxLayout(cell);
    layout->addWidget(box);
    layout->setAlignment(Qt::AlignCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    (kind == 1 ? amplitudeCheckBoxes : phaseCheckBoxes).insert(row, box);
    connect(box, &QCheckBox::stateChanged, this, &QTransformer::drawCheckedCharts);
    return cell;
}

// The "№" of the rows from `from` on, after a row was put in or taken out above them. The last
// row's number is the longest: the column is widened to it as a new row's cells widen theirs.
void QTransformer::numberRows(int from)
{
    const int rows = measureTable->rowCount();
    for (int row = from; row < rows; ++row)
        setCellText(measureTable->item(row, 0), QString::number(row + 1));
    if (from < rows)
        widenColumnFor(rows - 1, 0);
}

// A box tells the chart its row through its name, so after rows were inserted or removed above
// it the names must follow the rows again.
void QTransformer::renameCheckBoxes(int from)
{
    for (int row = from; row < amplitudeCheckBoxes.size(); ++row)
        amplitudeCheckBoxes[row]->setObjectName(QStringLiteral("checkBox-%1-1").arg(row));
    for (int row = from; row < phaseCheckBoxes.size(); ++row)
        phaseCheckBoxes[row]->setObjectName(QStringLiteral("checkBox-%1-2").arg(row));
}

void QTransformer::refreshTable()
{
    if (tableUpdatesHeld) {
        tableRefreshDue = true;
        return;
    }
    if (!measureTable || measureTable->rowCount() == 0 || measurements.isEmpty())
        return;
    for (int i = 0; i < count() && i < measureTable->rowCount(); ++i)
        refreshRowCells(i);
    refreshTestTypes();
}

void QTransformer::refreshRowCells(int row)
{
    const QMeasurement *measure = measurements[row];
    // Both cells are set, whichever of them changed.
    const bool dateChanged = setCellText(measureTable->item(row, 3),
                                         ShownForms::date(measure->getDateMeasure()) +
                                             QLatin1Char(' ') + measure->getTimeMeasureString());
    const bool nameChanged = setCellText(measureTable->item(row, 4), measure->getMeasureName());
    const bool changed = dateChanged || nameChanged;
    showCompleteness(row);
    // A row keeps fitting its contents, as when it was added; while measuring, once at the end.
    if (changed && rowHeightsHeld)
        rowResizeDue = true;
    else if (changed && !tableFitDue)
        measureTable->resizeRowToContents(row);
}

void QTransformer::refreshRow(int row)
{
    if (tableUpdatesHeld) {
        tableRefreshDue = true;
        return;
    }
    if (!measureTable || !isMeasureIndexValid(row) || row >= measureTable->rowCount())
        return;
    refreshRowCells(row);
    // The type of every row follows when this one changes the object's reading.
    if (testTypeReadings.update(*measurements[row]))
        showTestTypes(row);
}

void QTransformer::drawCheckedCharts(int state)
{
    Q_UNUSED(state)
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    const QStringList parts = box->objectName().split(QLatin1Char('-'), Qt::SkipEmptyParts);
    const int row = parts.value(1).toInt();
    const int kind = parts.value(2).toInt();

    TransformerCheckBoxName name;
    name.measureName = getMeasureName(row);
    name.transformerIndex = transformerIndex;
    name.measureIndex = row;
    name.ampOrPhase = kind;

    // The chart finds a curve by the name it was drawn with, so the box keeps that name: the
    // sweep's completeness, shown in the legend, may have changed since.
    const char *const drawnName = "drawnLegendName";
    if (box->isChecked()) {
        const QMeasurement *measure = getMeasure(row);
        if (!measure)
            return;
        const QString mark = SweepCompleteness::of(*measure).mark();
        if (!mark.isEmpty())
            name.measureName += QStringLiteral(" (") + mark + QLatin1Char(')');
        box->setProperty(drawnName, name.measureName);
        if (kind == 1)
            emit checkBoxSendData(measure->getFrequencies(), measure->getAmplitudes(), name);
        else if (kind == 2)
            emit checkBoxSendData(measure->getFrequencies(), measure->getPhases(), name);
        return;
    }
    const QVariant drawn = box->property(drawnName);
    if (drawn.isValid())
        name.measureName = drawn.toString();
    emit uncheckBoxSendData(name);
    paintCheckBoxCell(measureTable->cellWidget(row, kind), QColor());
}

// The cell takes the curve's colour, or none for an invalid one; its box draws the tick in
// black or white, whichever stands out against that colour, instead of black on a dark blue.
void QTransformer::paintCheckBoxCell(QWidget *cell, const QColor &color)
{
    if (!cell)
        return;
    cell->setStyleSheet(color.isValid() ? QStringLiteral("background-color: %1").arg(color.name())
                                        : QString());
    const QColor tick = qGray(color.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
    for (QCheckBox *box : cell->findChildren<QCheckBox *>())
        box->setStyleSheet(color.isValid() ? QStringLiteral("color: %1").arg(tick.name())
                                           : QString());
}

void QTransformer::setCurrentCheckBoxColor(int measureIndex, int transformerIndex, QColor color,
                                           bool ampOrPhase)
{
    // The chart answers both objects; a reply for the other one is none of this object's
    // business, not even an index error.
    if (transformerIndex != this->transformerIndex)
        return;
    if (!isRowValid(measureIndex)) {
        logIndexError("setCurrentCheckBoxColor index ERROR: ", measureIndex);
        return;
    }
    paintCheckBoxCell(measureTable->cellWidget(measureIndex, ampOrPhase ? 1 : 2), color);
}

void QTransformer::setMeasureUnchecked(int measureIndex, int transInd, bool ampOrPhase)
{
    if (transInd != transformerIndex)
        return;
    if (!isRowValid(measureIndex)) {
        logIndexError("setMeasureUnchecked index ERROR: ", measureIndex);
        return;
    }
    (ampOrPhase ? amplitudeCheckBoxes : phaseCheckBoxes)[measureIndex]->setChecked(false);
}

void QTransformer::setMeasureCheckable(int index)
{
    if (!isRowValid(index)) {
        logIndexError("setMeasureCheckable index ERROR: ", index);
        return;
    }
    amplitudeCheckBoxes[index]->setCheckable(true);
    phaseCheckBoxes[index]->setCheckable(true);
}

void QTransformer::setMeasureChecked(int index, bool amplitude, bool phase)
{
    if (!isRowValid(index)) {
        logIndexError("setMeasureChecked index ERROR: ", index);
        return;
    }
    amplitudeCheckBoxes[index]->setChecked(amplitude);
    phaseCheckBoxes[index]->setChecked(phase);
}

void QTransformer::uncheckAllMeasures()
{
    for (QCheckBox *box : std::as_const(amplitudeCheckBoxes))
        box->setChecked(false);
    for (QCheckBox *box : std::as_const(phaseCheckBoxes))
        box->setChecked(false);
}

void QTransformer::updateMeasuresCheckable()
{
    for (int row = 0; row < amplitudeCheckBoxes.size() && row < phaseCheckBoxes.size(); ++row) {
        const QMeasurement *measure = getMeasure(row);
        const bool drawable = measure && !measure->isEmpty();
        // Unchecking first lets a drawn curve leave the chart; setCheckable(false) alone would
        // clear the box silently.
        if (!drawable) {
            amplitudeCheckBoxes[row]->setChecked(false);
            phaseCheckBoxes[row]->setChecked(false);
        }
        amplitudeCheckBoxes[row]->setCheckable(drawable);
        phaseCheckBoxes[row]->setCheckable(drawable);
    }
}

bool QTransformer::isRowSelected(bool silent)
{
    if (measureTable && measureTable->rowCount() > 0 && measureTable->currentRow() >= 0 &&
        measureTable->currentRow() < measureTable->rowCount())
        return true;
    if (!silent)
        askToChooseRow();
    return false;
}

void QTransformer::askToChooseRow()
{
    UserPrompts::current().information(
        nullptr, QStringLiteral("Таблица измерений"),
        QStringLiteral("Внимание! Выберите пожалуйста строку в таблице измерений и повторите "
                       "попытку."));
}

int QTransformer::selectedRow(bool silent)
{
    const int row = measureTable ? measureTable->currentRow() : -1;
    if (row >= 0 && measureTable->selectionModel()->isRowSelected(row, QModelIndex()))
        return row;
    if (!silent)
        askToChooseRow();
    return -1;
}

void QTransformer::selectMeasureRow(int row)
{
    if (isRowValid(row))
        measureTable->selectRow(row);
}

void QTransformer::editCurrentRow()
{
    const int row = measureTable->currentRow();
    QMeasurement *measure = getMeasure(row);
    if (!measure)
        return;
    measure->edit(tr("Edit measurement: %1").arg(measure->getMeasureName()));
}
