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

protected:
    void rowsInserted(const QModelIndex &parent, int first, int last) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles) override;
    void updateEditorGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The widgets the last placing showed; every other cell widget is hidden or, while it has the
    // keyboard focus, left where it is.
    QList<QPointer<QWidget>> placed;
};
