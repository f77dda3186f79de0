/*
 * Hands out the source that lists the serial ports, the system's own unless another was set,
 * copies what Qt reports about each port into plain PortDescription values, and sets the
 * instrument's line parameters on a port.
 */
#include "portsource.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace {

PortSource *replacedSource = nullptr;

} // namespace

PortSource &PortSource::instance()
{
    static SystemPortSource systemSource;
    // Decided anew on each call, so a replacement takes effect at once; a reference obtained
    // earlier still points to the former source, which has to live as long as it is used.
    return replacedSource ? *replacedSource : systemSource;
}

void PortSource::setInstance(PortSource *source)
{
    replacedSource = source;
}

QList<PortDescription> SystemPortSource::availablePorts() const
{
    QList<PortDescription> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        PortDescription port;
        port.portName = info.portName();
        port.systemLocation = info.systemLocation();
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        port.vendorIdentifier = info.vendorIdentifier();
        port.productIdentifier = info.productIdentifier();
        ports.append(port);
    }
    return ports;
}

void setInstrumentLine(QSerialPort &serial, const QString &portName)
{
    serial.setPortName(portName);
    serial.setBaudRate(210000);
    serial.setDataBits(QSerialPort::Data8);
    serial.setParity(QSerialPort::NoParity);
    serial.setStopBits(QSerialPort::TwoStop);
    serial.setFlowControl(QSerialPort::NoFlowControl);
}
