#pragma once

#include "measurement/qachdataset.h"

#include <QList>

// One measurement run as the window drives it: the measurement and range it fills, what that
// measurement held before, the commands still to come and the repeats made so far. A run is
// reset when it starts and cleared when it ends, however it ends, so that nothing it leaves
// behind can be taken up by a later answer of the device: with an empty command list no answer
// moves anything on.
class MeasurementRun
{
public:
    enum class Stage {
        Idle,
        Running, // commands are sent and answers awaited
        Closing, // the points are stored; the generator output is being switched off
    };

    void begin(int measureRow, int firstRange, bool appending,
               const QList<QAChDataSet> &pointsBeforeRun, const QList<int> &commandList);
    // The run's points are stored; only the answer to switching the output off is awaited.
    void close();
    void clear();
    Stage stage() const { return current; }
    bool isActive() const { return current == Stage::Running; }

    // The head of the list is the command whose answer is awaited.
    void setCommands(const QList<int> &commandList) { pending = commandList; }
    const QList<int> &commands() const { return pending; }
    int head() const { return pending.isEmpty() ? -1 : pending.first(); }
    // The head was answered: the run moves on, and says so, only when the entry after it is the
    // command this answer leads to.
    bool advanceTo(int next);

    // The measurement's row, the range being measured and its number of points.
    int row = 0;
    int range = 0;
    unsigned int numPoints = 0;
    // The user chose to append to the points the measurement had.
    bool append = false;
    // The object was unmodified before the run: a run that stores nothing leaves it so.
    bool objectUnmodified = false;
    // Repeats of SetGenAmp after a reported amplitude that differs from the one requested.
    int amplitudeAttempts = 0;
    // How often the range under way has been asked for again (its answer stalled or was damaged);
    // 0 on its first request.
    int rangeRepeat = 0;
    // -1: no start pending; 0 to 6: start attempts made while the link was busy. A start may be
    // pending while the run before it closes, so only the next start resets it.
    int startAttempts = -1;
    // The points the measurement had when the run started, for a run that does not keep its own.
    QList<QAChDataSet> pointsBefore;
    // The points of the range under way as they were drawn, for a run stopped in its middle.
    QList<QAChDataSet> streamed;

private:
    Stage current = Stage::Idle;
    QList<int> pending;
};
