#include "replothold.h"

#include <qcustomplot.h>

namespace {

// The flag is protected; a pointer to it taken in a derived class's scope reaches it on any plot.
struct ReplotFlag : QCustomPlot
{
    static bool QCustomPlot::*member() { return &ReplotFlag::mReplotting; }
};

} // namespace

ReplotHold::ReplotHold(QCustomPlot *plot) : plot(plot), wasHeld(plot->*ReplotFlag::member())
{
    plot->*ReplotFlag::member() = true;
}

ReplotHold::~ReplotHold()
{
    plot->*ReplotFlag::member() = wasHeld;
    if (!wasHeld)
        plot->replot();
}
