#pragma once

#include <QList>
#include <QMetaType>

// One measured point of a sweep.
struct QAChDataSet
{
    double frequency = 0.0; // Hz
    double amplitude = 0.0; // dB
    double phase = 0.0;     // degrees
};

Q_DECLARE_METATYPE(QAChDataSet)

// Points cross from the device worker thread to the GUI thread in queued signals, so both the
// point and its list must be known to the meta-type system under these names.
void registerQAChDataSetMetaTypes();
