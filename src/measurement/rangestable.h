#pragma once

#include "measurement/measurementsettingsset.h"

#include <QList>

class QObject;
class QTableWidget;
class QWidget;

// The ranges table shared by the measurement editor and the settings dialog: both show the same
// seven columns and edit a working copy of the ranges by the same rules, except for how a delete
// closes the gap and how the table's minimum width is found.
//
// The owner provides the slots on_SpinBox_Value_Changed(int), on_DoubleSpinBox_Editing_Finished(),
// on_PushButtonInsert_clicked(bool) and on_PushButtonDelete_clicked(bool); the cell widgets are
// connected to them by name, and each slot finds its range through the sender's cell.
namespace RangesTable {

enum Column {
    NumberColumn = 0,
    PointsPerDecadeColumn = 1,
    StartFrequencyColumn = 2,
    StopFrequencyColumn = 3,
    MeasurementTimeColumn = 4,
    InsertColumn = 5,
    DeleteColumn = 6,
    ColumnCount = 7
};

constexpr int maximumRanges = 15;
constexpr int minimumRanges = 1;
constexpr int minimumHeight = 532;
constexpr int pageMinimumWidth = 664;

// An empty table with the headers and scroll bar policies of both dialogs.
QTableWidget *create(QWidget *parent);

// Rebuilds every row from sets, wiring the cell widgets to receiver's slots, and sizes the
// table: fixedMinimumWidth > 0 sets that width, otherwise the width needed by the columns.
void draw(QTableWidget *table, const QList<MeasurementSettingsSet> &sets, QObject *receiver,
          int fixedMinimumWidth = 0);

// The cell holding the widget that sent a signal; false when sender is none of its widgets.
bool cellOf(const QTableWidget *table, const QObject *sender, int *row, int *column);

// Stores a cell value into the row's range: the points per decade for column 1, the start
// frequency, stop frequency or measuring time for columns 2 to 4. Returns false for a bad row or
// another column.
bool setCell(QList<MeasurementSettingsSet> &sets, int row, int column, double value);

// Splits range row at the middle of its start and stop frequency; refused (false) when there are
// already maximumRanges ranges or the row is bad.
bool split(QList<MeasurementSettingsSet> &sets, int row);

// The measurement editor's delete: the next range takes over the deleted start, or, for the last
// row, the previous range takes over the deleted stop. Refused at minimumRanges or a bad row.
bool removeJoiningNeighbour(QList<MeasurementSettingsSet> &sets, int row);

// The settings dialog's delete: the range that moves into the row starts where the previous range
// stops (for the first row: where the deleted one started); deleting the last row changes nothing
// else. Refused at minimumRanges or a bad row.
bool removeKeepingPrevious(QList<MeasurementSettingsSet> &sets, int row);

} // namespace RangesTable
