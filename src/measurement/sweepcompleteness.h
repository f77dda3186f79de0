#pragma once

#include "measurement/measurementsettingsset.h"
#include "measurement/qachdataset.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class QMeasurement;

// Whether a sweep holds all it was set up to measure, read from its points against its own
// ranges, so that a sweep stopped by the user or kept after a failed run is told apart from a
// whole one in files of any age. A range counts as reached when its highest point lies within
// one and a half point steps of its stop frequency. Points that do not begin at the first range's
// start were not made by these ranges and count as whole.
class SweepCompleteness
{
    Q_DECLARE_TR_FUNCTIONS(SweepCompleteness)

public:
    enum class State { NotMeasured, Complete, Stopped };

    State state = State::NotMeasured;
    // Hz: the highest frequency measured in the first range not reached; 0 unless Stopped.
    double stoppedAt = 0.0;

    static SweepCompleteness of(const QList<MeasurementSettingsSet> &ranges,
                                const QList<QAChDataSet> &points);
    static SweepCompleteness of(const QMeasurement &measure);

    bool isIncomplete() const { return state == State::Stopped; }

    // "complete", "stopped at 6.0 kHz", "not measured" (with the decimal comma in Russian).
    QString text() const;
    // The short mark of an incomplete sweep for legends and lists: "stopped at 6.0 kHz"; empty
    // for a whole or unmeasured one.
    QString mark() const;

    // A frequency for the reader: "20 Hz", "6.0 kHz", "1.25 MHz", with the decimal separator of
    // the Russian text.
    static QString frequencyText(double hertz);
};
