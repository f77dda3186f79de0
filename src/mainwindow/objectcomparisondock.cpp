/*
 * Fills a dock with two tables: the compared pairs of curves, and the band indicators of the pair
 * that is selected. compareAll() rebuilds pairRows, pairCurves and the table rows in one pass, so
 * one index addresses all three. Selecting a row computes its bands from the points kept in
 * pairCurves and emits pairChosen with the two measurements, provided both still exist.
 * reportPage() prints from the same pairRows, so the page and the table show the same comparison.
 */
#include "objectcomparisondock.h"

#include "analysis/comparisontable.h"
#include "analysis/objectcomparisontable.h"
#include "measurement/qmeasurement.h"
#include "transformer/comparisonreport.h"
#include "transformer/objectcomparisonreport.h"
#include "transformer/objectsweeps.h"
#include "transformer/qtransformer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The set-up both tables share. The parent owns the table; object name, columns and selection mode
// are left to the caller.
QTableWidget *readOnlyTable(QWidget *parent)
{
    auto *table = new QTableWidget(parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

} // namespace

ObjectComparisonDock::ObjectComparisonDock(QWidget *parent)
    : QDockWidget(tr("Whole-object comparison"), parent)
{
    setObjectName(QStringLiteral("objectComparisonDock"));
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    title = new QLabel(content);
    title->setObjectName(QStringLiteral("objectComparisonTitle"));
    layout->addWidget(title);

    pairs = readOnlyTable(content);
    pairs->setObjectName(QStringLiteral("objectComparisonPairs"));
    pairs->setColumnCount(ObjectComparisonTable::ColumnCount);
    pairs->setHorizontalHeaderLabels(ObjectComparisonTable::headers());
    pairs->setSelectionBehavior(QAbstractItemView::SelectRows);
    pairs->setSelectionMode(QAbstractItemView::SingleSelection);
    // The names of X and Y are long; the dock shows the connection and gives the names as its tip.
    pairs->setColumnHidden(ObjectComparisonTable::ReferenceColumn, true);
    pairs->setColumnHidden(ObjectComparisonTable::TestColumn, true);
    auto *tables = new QHBoxLayout;
    // The stretch factors 3 and 2 give the pairs about three fifths of the spare width and the
    // bands the rest.
    tables->addWidget(pairs, 3);
    auto *bandColumn = new QVBoxLayout;
    tables->addLayout(bandColumn, 2);
    layout->addLayout(tables, 1);

    auto *partitionRow = new QHBoxLayout;
    partitionRow->addWidget(new QLabel(tr("Bands:"), content));
    partitionCombo = new QComboBox(content);
    partitionCombo->setObjectName(QStringLiteral("objectComparisonPartition"));
    // The enum value travels as item data, so showBands() depends neither on the order of the
    // entries nor on their translated names.
    for (BandComparison::Partition p : BandComparison::partitions())
        partitionCombo->addItem(BandComparison::partitionName(p), int(p));
    partitionRow->addWidget(partitionCombo);
    partitionRow->addStretch(1);
    bandColumn->addLayout(partitionRow);

    bands = readOnlyTable(content);
    bands->setObjectName(QStringLiteral("objectComparisonBands"));
    bands->setSelectionMode(QAbstractItemView::NoSelection);
    bands->setColumnCount(int(BandComparison::headers().size()));
    bands->setHorizontalHeaderLabels(BandComparison::headers());
    bands->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    bandColumn->addWidget(bands, 1);
    setWidget(content);

    // currentCellChanged covers the keyboard and a move to another row; cellClicked covers a click
    // on the row that is already current, which changes no cell. A click that does move the
    // current cell can run the slot twice, so receivers of pairChosen must accept the same pair
    // again.
    connect(pairs, &QTableWidget::currentCellChanged, this, &ObjectComparisonDock::showChosenRow);
    connect(pairs, &QTableWidget::cellClicked, this, &ObjectComparisonDock::showChosenRow);
    // Connected after the box is filled, because the first entry added already changes the current
    // index.
    connect(partitionCombo, &QComboBox::currentIndexChanged, this,
            &ObjectComparisonDock::showBands);
}

void ObjectComparisonDock::compareAll(QTransformer *mainObject, QTransformer *comparedObject)
{
    // The lists are emptied before the rows go: removing rows can move the current cell and call
    // showChosenRow(), which then finds pairCurves empty and stops at its range check. Without a
    // main object everything stays empty, the title included, and reportPage() returns no page.
    pairRows.clear();
    pairCurves.clear();
    pairs->setRowCount(0);
    bands->setRowCount(0);
    titleText.clear();
    if (!mainObject) {
        title->clear();
        return;
    }
    const QList<SweepRecord> own = ObjectSweeps::records(*mainObject);
    const ObjectRecord &record = mainObject->getRecord();
    // May hold no group when the text cannot be read; it is passed to either comparison as it is.
    const auto group = readVectorGroup(record.windingConfiguration);
    QList<SweepRecord> baseline;
    if (comparedObject) {
        baseline = ObjectSweeps::records(*comparedObject);
        pairRows = ObjectComparison::compareWithBaseline(own, baseline, group);
        titleText = ObjectComparisonTable::baselineTitle(comparedObject->getObjectName());
    } else {
        // The two names are searched as one text; the space keeps the last word of the first from
        // running into the first word of the second.
        const auto rule =
            ObjectComparison::phaseRuleOf(record.structureTransformerName + QLatin1Char(' ') +
                                          record.configurationTransformerName);
        pairRows = ObjectComparison::comparePhases(own, rule, group);
        titleText = ObjectComparisonTable::phasesTitle();
    }
    // The same title again lays out nothing: the dock keeps its layout and only the rows repaint.
    if (title->text() != titleText)
        title->setText(titleText);

    pairs->setRowCount(int(pairRows.size()));
    // Row r of the table, pairRows[r] and pairCurves[r] belong together. Sorting the table or
    // skipping a row here would make a selection show another pair's curves.
    for (int r = 0; r < pairRows.size(); ++r) {
        const ObjectComparison::Row &row = pairRows[r];
        // A reference taken from the baseline belongs to the compared object, otherwise to the
        // main one. Rows made by comparePhases() must not have referenceInBaseline set, since
        // comparedObject is null and baseline empty in that case. The pair's indices serve both
        // getMeasure() and the sweep records, so the two must count the measurements alike.
        QTransformer *referenceObject = row.pair.referenceInBaseline ? comparedObject : mainObject;
        // The points are held by value next to guarded pointers: the bands can still be computed
        // after a measurement is deleted, and they show the points as they were when the objects
        // were compared.
        pairCurves.append(
            {referenceObject->getMeasure(row.pair.reference), mainObject->getMeasure(row.pair.test),
             (row.pair.referenceInBaseline ? baseline : own)[row.pair.reference].points,
             own[row.pair.test].points});
        QStringList cells = ObjectComparisonTable::cells(row);
        // A verdict of the program's own rule carries the mark the report prints, explained on
        // hover.
        const bool ownRule = ComparisonReport::isOwnRule(row.verdict, row.factors[0],
                                                         row.factors[1], row.factors[2]);
        // Only the verdict's own words are exchanged, so whatever else the cell says around them
        // is kept.
        if (ownRule)
            cells[ObjectComparisonTable::VerdictColumn].replace(
                CurveComparison::verdictText(row.verdict),
                ComparisonReport::verdictText(row.verdict, row.factors[0], row.factors[1],
                                              row.factors[2]));
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c >= ObjectComparisonTable::LowFactorColumn)
                item->setTextAlignment(Qt::AlignCenter);
            if (c == ObjectComparisonTable::TypeColumn)
                item->setToolTip(testTypeName(row.type));
            if (c == ObjectComparisonTable::ConnectionColumn)
                item->setToolTip(
                    QStringLiteral("X: %1\nY: %2").arg(row.referenceName, row.testName));
            if (c == ObjectComparisonTable::VerdictColumn && ownRule)
                item->setToolTip(ComparisonReport::ownRuleNote());
            // Informational rows stay uncoloured whatever their verdict, and an invalid colour
            // leaves the default background in place.
            if (c == ObjectComparisonTable::VerdictColumn && !row.informational) {
                const QColor colour = ComparisonTable::verdictColor(row.verdict);
                if (colour.isValid())
                    item->setBackground(colour);
            }
            pairs->setItem(r, c, item);
        }
    }
    pairs->resizeColumnsToContents();
}

// The bands are refreshed before the range check, so that losing the selection also empties their
// table. If either measurement has been deleted since the comparison, its pointer is null: the
// bands still appear, but no pair is announced.
void ObjectComparisonDock::showChosenRow()
{
    showBands();
    const int r = pairs->currentRow();
    if (r < 0 || r >= pairCurves.size())
        return;
    const Curves &curves = pairCurves[r];
    if (curves.reference && curves.test)
        emit pairChosen(curves.reference, curves.test);
}

// Runs when a row is chosen and when the partition changes. The table is emptied first, so without
// a current row (index -1) no bands of the previous pair remain on show.
void ObjectComparisonDock::showBands()
{
    bands->setRowCount(0);
    const int r = pairs->currentRow();
    if (r < 0 || r >= pairCurves.size())
        return;
    const CurveComparison comparison(pairCurves[r].referencePoints, pairCurves[r].testPoints);
    const auto partition = BandComparison::Partition(partitionCombo->currentData().toInt());
    const QList<QStringList> table =
        BandComparison::rows(BandComparison::compute(comparison, partition));
    bands->setRowCount(int(table.size()));
    for (int row = 0; row < table.size(); ++row)
        for (int c = 0; c < table[row].size(); ++c) {
            auto *item = new QTableWidgetItem(table[row][c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            bands->setItem(row, c, item);
        }
}

// isVisible() is also false while the window holding the dock is hidden, so no page is made then
// either. The title is empty until compareAll() has run with a main object, which makes it the
// sign that there is something to print.
QString ObjectComparisonDock::reportPage() const
{
    if (!isVisible() || titleText.isEmpty())
        return QString();
    return ObjectComparisonReport::page(titleText, pairRows);
}
