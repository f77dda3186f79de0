#pragma once

#include "measurement/measurementsettingsset.h"

#include <QList>
#include <functional>

class QObject;
class QTableWidget;
class QWidget;

// The working copy of ranges behind a ranges table, edited by the rules that the measurement
// editor and the settings dialog share. The cell widgets call the on_... slots of the receiver
// (see RangesTable::draw); those slots hand their sender to the methods below, which find the
// edited range through the sender's cell. The two dialogs differ only in how a delete closes the
// gap and in how the table's minimum width is found.
class RangesTableEditor
{
public:
    enum class DeleteRule { JoinNeighbour, KeepPrevious };

    // Creates the table on page (named "rangesTable"); the caller lays it out. fixedMinimumWidth
    // > 0 fixes the table's minimum width, otherwise it follows the columns.
    RangesTableEditor(QWidget *page, QObject *receiver, DeleteRule deleteRule,
                      int fixedMinimumWidth = 0);

    QTableWidget *table() const { return rangesTable; }
    const QList<MeasurementSettingsSet> &ranges() const { return editedSettingsSets; }
    // Takes sets as the working copy and shows it.
    void setRanges(const QList<MeasurementSettingsSet> &sets);
    // Frees the working copy; the table keeps showing it until the next setRanges().
    void release();
    void draw();
    // The working copy with the values its cells show, an edit not yet finished included.
    QList<MeasurementSettingsSet> shownRanges() const;
    // Called after every redraw and whenever a cell shows another value.
    void setShownChanged(std::function<void()> changed);

    // The points per decade of the sender's row; the table is not redrawn. False when the sender
    // is not a cell of the table.
    bool setPointsPerDecade(const QObject *sender, int value);
    // A double spin box that finished editing stores its value into its row's range; the table is
    // redrawn whatever the sender.
    void finishEditing(const QObject *sender);
    // Split or delete of the sender's row, then a redraw; false when refused.
    bool split(const QObject *sender);
    bool remove(const QObject *sender);

private:
    bool rowOf(const QObject *sender, int *row, int *column = nullptr) const;

    QWidget *page;
    QObject *receiver;
    DeleteRule deleteRule;
    int fixedMinimumWidth;
    QTableWidget *rangesTable;
    QList<MeasurementSettingsSet> editedSettingsSets;
    std::function<void()> shownChanged;
};
