#include "measuretable.h"

#include <QApplication>
#include <QSet>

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
        cell->hide();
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
            cell->hide();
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
