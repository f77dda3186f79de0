#pragma once

#include <QByteArray>
#include <QString>

class QMeasurement;

// The demo's side channel to the instrument simulator, which cannot learn over the wire which
// terminals a sweep is made on: when ORVIX_DEMO_CONNECTION_FILE names a file (scripts/run-demo
// sets it), each run writes the measurement's terminals there, as typed, just before it starts.
// Without the variable nothing is written and nothing changes.
namespace DemoConnection {

inline constexpr char environmentVariable[] = "ORVIX_DEMO_CONNECTION_FILE";

// "input=A\noutput=N\nlinked=a b c\ngrounded=\n", UTF-8; line breaks inside a field become spaces.
QByteArray text(const QString &input, const QString &output, const QString &linked,
                const QString &grounded);

// Replaces the file in one step, so the simulator never reads half of it. False when the variable
// names a file that could not be written.
bool announce(const QMeasurement &measure);

} // namespace DemoConnection
