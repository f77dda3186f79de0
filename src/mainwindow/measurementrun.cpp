/*
 * Holds the state of one measurement run and steps through its command list, which empties on
 * closing or clearing so no later answer can advance it.
 */
#include "measurementrun.h"

void MeasurementRun::begin(int measureRow, int firstRange, bool appending,
                           const QList<QAChDataSet> &pointsBeforeRun, const QList<int> &commandList)
{
    clear();
    current = Stage::Running;
    startAttempts = -1;
    row = measureRow;
    range = firstRange;
    append = appending;
    pointsBefore = pointsBeforeRun;
    pending = commandList;
}

void MeasurementRun::close()
{
    current = Stage::Closing;
    pending.clear();
}

// Leaves startAttempts alone, so a start still waiting survives.
void MeasurementRun::clear()
{
    current = Stage::Idle;
    pending.clear();
    row = 0;
    append = false;
    objectUnmodified = false;
    range = 0;
    numPoints = 0;
    amplitudeAttempts = 0;
    rangeRepeat = 0;
    pointsBefore.clear();
    streamed.clear();
}

bool MeasurementRun::advanceTo(int next)
{
    // The head is the current command: with {a, b, c}, b leaves {b, c}, while c is refused and
    // changes nothing.
    if (current != Stage::Running || pending.size() < 2 || pending.at(1) != next)
        return false;
    pending.removeFirst();
    return true;
}
