/*
 * Turns a frequency into a number with its unit and supplies two axis tickers that differ in where
 * they place ticks but share that text. Both override only the label step, so tick positions stay
 * with QCustomPlot.
 */
#include "frequencyticker.h"

#include "common/figures.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// The axis's own locale, number format and precision are ignored; labels get label()'s default of
// six digits.
class LogTicker : public QCPAxisTickerLog
{
protected:
    QString getTickLabel(double tick, const QLocale &, QChar, int) override
    {
        return FrequencyTicker::label(tick);
    }
};

class LinearTicker : public QCPAxisTicker
{
protected:
    QString getTickLabel(double tick, const QLocale &, QChar, int) override
    {
        return FrequencyTicker::label(tick);
    }
};

} // namespace

namespace FrequencyTicker {

QString label(double hertz, int significantDigits)
{
    // The units come from the chart's catalog, where the read-out takes them as well.
    const char *unit = "Hz";
    double value = hertz;
    // The magnitude picks the unit, while the value keeps its sign.
    const double magnitude = std::abs(hertz);
    // Rounded first, so that 999999.9 Hz is "1 МГц" and not "1000 кГц".
    const double rounded =
        magnitude > 0 ? QString::number(magnitude, 'g', significantDigits).toDouble() : 0.0;
    if (rounded >= 1e6) {
        unit = "MHz";
        // The unrounded frequency is divided: 999999.9 gives 0.9999999, which six digits show as
        // 1.
        value = hertz / 1e6;
    } else if (rounded >= 1e3) {
        unit = "kHz";
        value = hertz / 1e3;
    }
    return Figures::number(value, 'g', significantDigits) + QLatin1Char(' ') +
           QCoreApplication::translate("QAFRChart", unit);
}

QSharedPointer<QCPAxisTickerLog> makeLogTicker()
{
    return QSharedPointer<QCPAxisTickerLog>(new LogTicker);
}

QSharedPointer<QCPAxisTicker> makeLinearTicker()
{
    return QSharedPointer<QCPAxisTicker>(new LinearTicker);
}

} // namespace FrequencyTicker
