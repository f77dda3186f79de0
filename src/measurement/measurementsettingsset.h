#pragma once

#include <QMetaType>
#include <cstdint>

// One frequency range of a sweep.
struct MeasurementSettingsSet
{
    uint16_t countPointsPerDecade = 0;
    double startFrequency = 0.0;  // Hz
    double stopFrequency = 0.0;   // Hz
    double measurementTime = 0.0; // seconds per point
};

Q_DECLARE_METATYPE(MeasurementSettingsSet)
