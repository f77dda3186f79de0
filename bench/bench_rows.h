#pragma once

#include "benchsupport.h"

namespace Bench {

// Open Object of 10, 100 and 1000 measurements of 2000 points through the window, saving 100, and
// the peak memory of opening 1000.
QList<Row> objectFileRows(int runs, const QString &workDir);

// The cost of adding one measurement to the window's table at 10 and at 1000 rows.
QList<Row> insertRows();

// The peak memory of opening 1000 measurements in a window, measured in a process of its own.
QList<Row> memoryRows(const QString &workDir);

// The child process of the memory row: opens fileName in a fresh window and prints the peak and the
// lasting growth of resident memory in bytes and the number of measurements read.
int probeOpenMemory(const QString &fileName);

// The PDF report of 20 measured measurements against rendering their chart images alone.
QList<Row> reportRows(int runs, const QString &workDir);

// The program's start to its first painted window against a QMainWindow program holding one chart.
QList<Row> startupRows(int runs);

// Redrawing the chart of 10 curves, and a wheel zoom step, against a bare QCustomPlot.
QList<Row> chartRows(int runs);

// A 65 535-point range at the line rate from the simulator through link, run and live chart,
// and the longest the GUI thread was kept from its events meanwhile.
QList<Row> streamRows(int runs);

// An 877-point sweep of the simulated transformer units solved, against the time the wire takes
// to carry its answer at the instrument's rate.
QList<Row> simulatorRows(int runs);

// The archive: Add Folder of 1000 objects against reading them, a search among 10 000 units
// against its 50 ms, a unit's history against the bare query.
QList<Row> archiveRows(int runs, const QString &workDir);

// A 2000-point text export read by the mapping import and by the CSV import, against splitting
// its lines and fields and converting its numbers with nothing else.
QList<Row> importRows(int runs);

// "Сравнить всё" of 15 sweeps of 2000 points against a baseline object, against computing the
// figures its dock shows and nothing else.
QList<Row> compareAllRows(int runs);

// Open Object of 100 measurements of 10 points through the window, against a bare QTableWidget
// filled with a row per measurement.
QList<Row> smallOpenRows(int runs, const QString &workDir);

// Logging 200 000 debug lines through the program's message handler, against formatting the same
// bytes into one buffer and writing them with one call.
QList<Row> logRows(int runs);

} // namespace Bench
