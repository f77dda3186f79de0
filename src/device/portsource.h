#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class QSerialPort;

// What discovery needs to know about one serial port of the system.
struct PortDescription
{
    QString portName;
    QString systemLocation;
    QString description;
    QString manufacturer;
    QString serialNumber;
    quint16 vendorIdentifier = 0;
    quint16 productIdentifier = 0;
};

// Where the device link learns which serial ports exist. The program uses the ports the system
// reports; tests replace the source so that discovery can be driven with pseudo-terminals.
class PortSource
{
public:
    virtual ~PortSource() = default;
    virtual QList<PortDescription> availablePorts() const = 0;

    // The source in use: the one set last, or the system's ports.
    static PortSource &instance();
    // Not owned; nullptr goes back to the system's ports.
    static void setInstance(PortSource *source);
};

// The ports QSerialPortInfo reports.
class SystemPortSource : public PortSource
{
public:
    QList<PortDescription> availablePorts() const override;
};

// Names the port and sets the instrument's line on it: 210 000 Bd, 8 data bits, no parity, two
// stop bits, no flow control. The link and the settings' probe open the port alike.
void setInstrumentLine(QSerialPort &serial, const QString &portName);
