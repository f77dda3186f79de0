#pragma once

#include <QList>
#include <QPointer>
#include <QTableWidget>

// The object's measurement table. It holds two check box cells a row, and Qt places every cell
// widget of a table in each of its layouts: adding a row to a long table cost the placing of
// thousands of widgets. This table places only the cell widgets of the rows in view and keeps the
// others hidden until their rows are scrolled to.
class MeasureTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

    // Sizes every row and column to its contents as resizeColumnsToContents() followed by
    // resizeRowsToContents() would, asking each cell for its size once instead of once for its
    // row and once more for its column (the text of every cell laid out twice). Every row and
    // column is counted, also past the thousand Qt samples.
    void fitToContents();

protected:
    int sizeHintForRow(int row) const override;
    int sizeHintForColumn(int column) const override;
    void rowsInserted(const QModelIndex &parent, int first, int last) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles) override;
    void updateEditorGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The widgets the last placing showed; every other cell widget is hidden or, while it has the
    // keyboard focus, left where it is.
    QList<QPointer<QWidget>> placed;
    // Hidden cell widgets wait here rather than among the viewport's children: every repaint of
    // the viewport looks at each of its children, thousands in a long table.
    QWidget *parking = nullptr;
    void park(QWidget *cell);
    // While fitToContents() runs: what each row and column asks for.
    QList<int> fittedRows;
    QList<int> fittedColumns;
};
