#pragma once

#include "measurement/measurementsettingsset.h"

#include <QList>
#include <QString>

// How long a sweep takes: each point's measuring time plus its 16 bytes on the line, summed over
// the ranges, plus the round trips of the short commands that start, chain and end a run.
namespace SweepEstimate {

// 210000 baud with 8 data bits, no parity and 2 stop bits: 11 bit times per byte.
constexpr double lineRate = 19090.0;
// What the device takes to turn a short request into its answer, on top of the bytes; an
// allowance, not a measured figure.
constexpr double turnaroundSeconds = 0.02;

double pointSeconds(double measurementTime);
double rangeSeconds(const MeasurementSettingsSet &range);
// Identify, StartStopGen, GenOutState on, SetGenAmp, a sweep request per range and GenOutState
// off, each request and answer at the line rate plus the turnaround.
double commandSeconds(int ranges);
double runSeconds(const QList<MeasurementSettingsSet> &ranges);
// What is left of a run that has measured pointsDone points of ranges[range]: the rest of that
// range, the later ranges with their sweep requests, and the closing switch-off.
double secondsLeft(const QList<MeasurementSettingsSet> &ranges, int range, int pointsDone);

// "0:42", "14:05", "1:02:03".
QString durationText(double seconds);

} // namespace SweepEstimate
