/*
 * Turns signals from the cells of a ranges table into changes of a list of ranges, and shows the
 * result. An edit comes with the widget that sent it: rowOf() finds its row, a RangesTable
 * function changes the list, and draw() rebuilds the table from it. setPointsPerDecade() stores
 * without that rebuild. A function set with setShownChanged() is told of redraws and of values not
 * yet stored, which shownRanges() can read.
 */
#include "rangestableeditor.h"

#include "measurement/rangestable.h"

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTableWidget>
#include <utility>

namespace {

// The cells holding a range's values: points per decade, start and stop frequency, measuring
// time.
template <typename Visit> void forEachValueCell(const QTableWidget *table, Visit visit)
{
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = RangesTable::PointsPerDecadeColumn; c <= RangesTable::MeasurementTimeColumn;
             ++c)
            visit(r, c, table->cellWidget(r, c));
}

} // namespace

RangesTableEditor::RangesTableEditor(QWidget *page, QObject *receiver, DeleteRule deleteRule,
                                     int fixedMinimumWidth)
    : page(page), receiver(receiver), deleteRule(deleteRule), fixedMinimumWidth(fixedMinimumWidth),
      rangesTable(RangesTable::create(page))
{
    rangesTable->setObjectName(QStringLiteral("rangesTable"));
}

void RangesTableEditor::setRanges(const QList<MeasurementSettingsSet> &sets)
{
    editedSettingsSets = sets;
    draw();
}

void RangesTableEditor::release()
{
    // clear() may keep the allocated memory for reuse; squeeze() gives it back.
    editedSettingsSets.clear();
    editedSettingsSets.squeeze();
}

void RangesTableEditor::draw()
{
    RangesTable::draw(rangesTable, editedSettingsSets, receiver, fixedMinimumWidth);
    page->setMinimumWidth(RangesTable::pageMinimumWidth);
    if (!shownChanged)
        return;
    // The rebuild above made new cell widgets, so they are connected on every draw. Connecting
    // after the cells are filled keeps the filling itself from calling shownChanged once per cell;
    // the single call below covers it.
    forEachValueCell(rangesTable, [this](int, int, QWidget *cell) {
        if (auto *box = qobject_cast<QSpinBox *>(cell))
            QObject::connect(box, &QSpinBox::valueChanged, rangesTable, shownChanged);
        else if (auto *box = qobject_cast<QDoubleSpinBox *>(cell))
            QObject::connect(box, &QDoubleSpinBox::valueChanged, rangesTable, shownChanged);
    });
    shownChanged();
}

QList<MeasurementSettingsSet> RangesTableEditor::shownRanges() const
{
    // Works on a copy, so values still being typed do not reach the stored ranges.
    QList<MeasurementSettingsSet> shown = editedSettingsSets;
    forEachValueCell(rangesTable, [&shown](int row, int column, QWidget *cell) {
        if (const auto *box = qobject_cast<const QSpinBox *>(cell))
            RangesTable::setCell(shown, row, column, box->value());
        else if (const auto *box = qobject_cast<const QDoubleSpinBox *>(cell))
            RangesTable::setCell(shown, row, column, box->value());
    });
    return shown;
}

void RangesTableEditor::setShownChanged(std::function<void()> changed)
{
    // Takes effect at the next draw(): cells already connected keep the function they were given.
    shownChanged = std::move(changed);
}

bool RangesTableEditor::rowOf(const QObject *sender, int *row, int *column) const
{
    int unused = -1;
    return RangesTable::cellOf(rangesTable, sender, row, column ? column : &unused);
}

bool RangesTableEditor::setPointsPerDecade(const QObject *sender, int value)
{
    int row = -1;
    return rowOf(sender, &row) &&
           RangesTable::setCell(editedSettingsSets, row, RangesTable::PointsPerDecadeColumn, value);
}

void RangesTableEditor::finishEditing(const QObject *sender)
{
    int row = -1;
    int column = -1;
    const auto *box = qobject_cast<const QDoubleSpinBox *>(sender);
    // The value is read before draw() replaces the box. If nothing is stored, the redraw puts the
    // cells back to the working copy.
    if (box && rowOf(box, &row, &column) && column != RangesTable::PointsPerDecadeColumn)
        RangesTable::setCell(editedSettingsSets, row, column, box->value());
    draw();
}

bool RangesTableEditor::split(const QObject *sender)
{
    int row = -1;
    // With a maximum of 15, a table of 14 rows may still be split and one of 15 may not.
    if (rangesTable->rowCount() > RangesTable::maximumRanges - 1 || !rowOf(sender, &row) ||
        !RangesTable::split(editedSettingsSets, row))
        return false;
    draw();
    return true;
}

bool RangesTableEditor::remove(const QObject *sender)
{
    int row = -1;
    if (rangesTable->rowCount() <= RangesTable::minimumRanges || !rowOf(sender, &row))
        return false;
    // The rules part on the last row: deleting 1000-10000 after 100-1000 leaves 100-10000 with
    // JoinNeighbour and 100-1000 with KeepPrevious.
    const bool removed = deleteRule == DeleteRule::JoinNeighbour
                             ? RangesTable::removeJoiningNeighbour(editedSettingsSets, row)
                             : RangesTable::removeKeepingPrevious(editedSettingsSets, row);
    if (removed)
        draw();
    return removed;
}
