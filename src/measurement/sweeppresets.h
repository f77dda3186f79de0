#pragma once

#include "measurement/measurementsettingsset.h"

#include <QList>
#include <QString>

// Ready range sets for the measurement editor, beside the ranges of the settings: a quick look,
// the usual sweep and a detailed one. Each spans 20 Hz to 2 MHz in two ranges, so that the low
// frequencies, where a period lasts up to 50 ms, are measured longer per point than the rest.
namespace SweepPresets {

enum class Preset { Quick, Normal, Detailed };

struct Entry
{
    Preset preset;
    QString name; // translated
    QList<MeasurementSettingsSet> ranges;
};

QList<Entry> all();

} // namespace SweepPresets
