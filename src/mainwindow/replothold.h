#pragma once

class QCustomPlot;

// Holds a plot's redraws for as long as it lives and draws once when it goes: adding a dozen
// imported curves would otherwise redraw the whole chart two or three times for each (every
// curve, every axis range it widens, every ticker change). QCustomPlot skips a redraw asked for
// while one is in progress; the hold raises that flag for the batch.
class ReplotHold
{
public:
    explicit ReplotHold(QCustomPlot *plot);
    ~ReplotHold();
    ReplotHold(const ReplotHold &) = delete;
    ReplotHold &operator=(const ReplotHold &) = delete;

private:
    QCustomPlot *plot;
    bool wasHeld;
};
