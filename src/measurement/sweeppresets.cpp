/*
 * Rebuilds the fixed preset list on each call, so the names follow the translator installed at
 * that moment; in every preset the two ranges meet at 1000 Hz.
 */
#include "sweeppresets.h"

#include <QCoreApplication>

namespace SweepPresets {

namespace {

QList<MeasurementSettingsSet> twoRanges(uint16_t perDecade, double lowTime, double highTime)
{
    return {{perDecade, 20.0, 1000.0, lowTime}, {perDecade, 1000.0, 2000000.0, highTime}};
}

QString tr(const char *text)
{
    return QCoreApplication::translate("SweepPresets", text);
}

} // namespace

QList<Entry> all()
{
    return {{Preset::Quick, tr("Quick"), twoRanges(25, 0.5, 0.1)},
            {Preset::Normal, tr("Normal"), twoRanges(50, 0.5, 0.2)},
            {Preset::Detailed, tr("Detailed"), twoRanges(100, 1.0, 0.2)}};
}

} // namespace SweepPresets
