#pragma once

#include "benchsupport.h"

namespace Bench {

// Open, save and memory of an object of 100 measurements of 2000 points, through the window.
QList<Row> objectFileRows(int runs, const QString &workDir);

} // namespace Bench
