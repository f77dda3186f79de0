#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// What the instrument firmware knows of its own serial protocol: request framing, the checksum
// and the payload size of each request it understands.
namespace DeviceProtocol {

constexpr uint8_t frameHeader = 0xAA;

enum Code : uint8_t {
    Identify = 0x01,
    GetAllParams = 0x02,
    SetGenAmp = 0x19,
    SetGenFreq = 0x1A,
    StartStopGen = 0x20,
    GenOutState = 0x22,
    MGetPeriod = 0x60,
    MGetLPointInArea = 0x62,
    AutoSignalCorrect = 0x63,
};

// 8-bit sum with end-around carry: 0 only when every byte is 0.
uint8_t checkSum(const char *data, int size);
inline uint8_t checkSum(const QByteArray &bytes)
{
    return checkSum(bytes.constData(), bytes.size());
}

// Payload bytes that follow the code in a request, or -1 for a code the device does not serve.
int payloadLength(uint8_t code);

// Name of a served command ("MGetLPointInArea"), empty for any other code.
QString commandName(uint8_t code);

// Code of a served command by name (case-insensitive) or by number ("0x62", "98"); -1 if none.
int codeFromName(const QString &name);

// A complete request frame: header, code, payload and checksum.
QByteArray frame(uint8_t code, const QByteArray &payload);

} // namespace DeviceProtocol
