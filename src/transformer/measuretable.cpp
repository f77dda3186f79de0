#include "measuretable.h"

#include <QApplication>
#include <QHeaderView>
#include <QSet>
#include <utility>

// Qt places every cell widget at once when rows are added, and again in the layout that adding
// rows schedules: here they are placed by that layout only.
void MeasureTable::rowsInserted(const QModelIndex &, int, int) {}

// A cell widget is shown by Qt as it is set, before any layout placed it: it stays hidden until a
// placing finds its row in view.
void MeasureTable::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                               const QList<int> &roles)
{
    QTableWidget::dataChanged(topLeft, bottomRight, roles);
    if (topLeft != bottomRight)
        return;
    QWidget *cell = indexWidget(topLeft);
    if (cell && !placed.contains(cell))
        park(cell);
}

void MeasureTable::park(QWidget *cell)
{
    if (!parking) {
        parking = new QWidget(this);
        parking->setObjectName(QStringLiteral("hiddenCells"));
        parking->hide();
    }
    cell->hide();
    if (cell->parentWidget() != parking)
        cell->setParent(parking);
}

void MeasureTable::updateEditorGeometries()
{
    // A layout still to come places them (as Qt's own placing does).
    executeDelayedItemsLayout();
    // A view without height shows no row (and rowAt above its top would stand for "to the end").
    const int height = viewport()->height();
    const int first = height > 0 ? rowAt(0) : -1;
    int last = rowAt(height - 1);
    if (last < 0)
        last = rowCount() - 1;
    QSet<QWidget *> inView;
    if (first >= 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        for (int row = first; row <= last; ++row) {
            for (int column = 0; column < columnCount(); ++column) {
                const QModelIndex index = model()->index(row, column);
                QWidget *cell = indexWidget(index);
                if (!cell)
                    continue;
                option.rect = visualRect(index);
                if (!option.rect.isValid())
                    continue;
                if (cell->parentWidget() != viewport())
                    cell->setParent(viewport());
                cell->show();
                itemDelegateForIndex(index)->updateEditorGeometry(cell, option, index);
                inView.insert(cell);
            }
        }
    }
    // Hiding the widget with the focus would hand the focus on (and change the current row).
    const QWidget *focus = QApplication::focusWidget();
    QList<QPointer<QWidget>> kept;
    for (const QPointer<QWidget> &cell : std::as_const(placed)) {
        if (!cell || inView.contains(cell))
            continue;
        if (focus && (focus == cell || cell->isAncestorOf(focus)))
            kept << cell;
        else
            park(cell);
    }
    placed = kept;
    for (QWidget *cell : std::as_const(inView))
        placed << cell;
}

// Scrolling moves the cell widgets placed; those of the rows it brings into view are placed now.
void MeasureTable::scrollContentsBy(int dx, int dy)
{
    QTableWidget::scrollContentsBy(dx, dy);
    updateEditorGeometries();
}

// A cell's text is laid out for its size without wrapping, as for its column. Its row is then
// sized for that text at the column's new width, which holds the text on its lines unwrapped:
// the same height.
void MeasureTable::fitToContents()
{
    const int rows = rowCount();
    const int columns = columnCount();
    QList<int> rowHints(rows, 0);
    QList<int> columnHints(columns, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = 0; row < rows; ++row) {
        if (isRowHidden(row))
            continue;
        int &rowHint = rowHints[row];
        for (int column = 0; column < columns; ++column) {
            if (isColumnHidden(column))
                continue;
            int &columnHint = columnHints[column];
            const QModelIndex index = model()->index(row, column);
            // As Qt counts a cell widget: its size hint within its limits.
            if (const QWidget *cell = indexWidget(index)) {
                const QSize hint = cell->sizeHint();
                columnHint = qBound(cell->minimumWidth(), qMax(columnHint, hint.width()),
                                    cell->maximumWidth());
                rowHint = qBound(cell->minimumHeight(), qMax(rowHint, hint.height()),
                                 cell->maximumHeight());
            }
            const QSize hint = itemDelegateForIndex(index)->sizeHint(option, index);
            columnHint = qMax(columnHint, hint.width());
            rowHint = qMax(rowHint, hint.height());
        }
    }
    const int grid = showGrid() ? 1 : 0;
    for (int &hint : rowHints)
        hint += grid;
    for (int &hint : columnHints)
        hint += grid;
    fittedRows = std::move(rowHints);
    fittedColumns = std::move(columnHints);
    resizeColumnsToContents();
    resizeRowsToContents();
    fittedRows.clear();
    fittedColumns.clear();
}

int MeasureTable::sizeHintForRow(int row) const
{
    if (row >= 0 && row < fittedRows.size())
        return fittedRows.at(row);
    return QTableWidget::sizeHintForRow(row);
}

int MeasureTable::sizeHintForColumn(int column) const
{
    if (column >= 0 && column < fittedColumns.size())
        return fittedColumns.at(column);
    return QTableWidget::sizeHintForColumn(column);
}
