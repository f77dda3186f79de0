#pragma once

#include "measurement/qachdataset.h"

#include <QList>
#include <QString>

class QTransformer;

namespace Bench {

// A sweep that looks like a winding's response: log-spaced from 20 Hz to 2 MHz, with values that
// need all six significant digits in the file.
QList<QAChDataSet> sweep(int count, int seed = 0);

// Fills a fresh object with `measurements` measured measurements of `points` points each.
void fillObject(QTransformer *object, int measurements, int points);

// Writes such an object to fileName; true on success.
bool writeObjectFile(const QString &fileName, int measurements, int points);

// The floor of reading a file: each point found in its bytes and its three numbers converted by
// std::from_chars, nothing else; the number of points.
int scanPoints(const QByteArray &bytes);

} // namespace Bench
