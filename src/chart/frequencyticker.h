#pragma once

#include <QString>
#include <qcustomplot.h>

// Frequency axis labels in the unit an engineer reads them in, "100 Гц", "10 кГц", "1 МГц",
// instead of powers of ten. The report's charts use them as well.
namespace FrequencyTicker {

// The frequency with its unit (Hz below 1 kHz, kHz below 1 MHz, MHz above), at most
// significantDigits significant digits and no trailing zeros.
QString label(double hertz, int significantDigits = 6);

// A decade ticker (powers of ten, nine sub-ticks) and a plain one for narrow spans, both
// labelling their ticks with label().
QSharedPointer<QCPAxisTickerLog> makeLogTicker();
QSharedPointer<QCPAxisTicker> makeLinearTicker();

} // namespace FrequencyTicker
