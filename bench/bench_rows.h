#pragma once

#include "benchsupport.h"

namespace Bench {

// Open, save and memory of an object of 100 measurements of 2000 points, through the window.
QList<Row> objectFileRows(int runs, const QString &workDir);

// The PDF report of 20 measured measurements against rendering their chart images alone.
QList<Row> reportRows(int runs, const QString &workDir);

// The program's start to its first painted window against an empty QMainWindow program's.
QList<Row> startupRows(int runs);

// A 65 535-point range at the line rate from the simulator through link, run and live chart,
// and the longest the GUI thread was kept from its events meanwhile.
QList<Row> streamRows(int runs);

} // namespace Bench
