/*
 * Looks up the served requests in one table of code, payload size and name, and builds and sums
 * the frames that carry them; a request missing from the table is unknown to the lookups by code
 * and by name alike.
 */
#include "deviceprotocol.h"

namespace DeviceProtocol {

namespace {

struct Served
{
    uint8_t code;
    int payload;
    const char *name;
};

const Served served[] = {
    {Identify, 1, "Identify"},
    {GetAllParams, 1, "GetAllParams"},
    {SetGenAmp, 2, "SetGenAmp"},
    {SetGenFreq, 8, "SetGenFreq"},
    {StartStopGen, 1, "StartStopGen"},
    {GenOutState, 1, "GenOutState"},
    {MGetPeriod, 18, "MGetPeriod"},
    {MGetLPointInArea, 38, "MGetLPointInArea"},
    {AutoSignalCorrect, 20, "AutoSignalCorrect"},
};

const Served *find(uint8_t code)
{
    for (const Served &s : served) {
        if (s.code == code)
            return &s;
    }
    return nullptr;
}

} // namespace

// The carry is folded back after each byte: 200 + 100 gives 300, kept as 45. A sum of exactly 255
// stays 255.
uint8_t checkSum(const char *data, int size)
{
    unsigned s = 0;
    for (int i = 0; i < size; ++i) {
        s += uint8_t(data[i]);
        if (s > 255)
            s -= 255;
    }
    return uint8_t(s);
}

int payloadLength(uint8_t code)
{
    const Served *s = find(code);
    return s ? s->payload : -1;
}

QString commandName(uint8_t code)
{
    const Served *s = find(code);
    return s ? QString::fromLatin1(s->name) : QString();
}

// Base 0 lets toInt read both "0x62" and "98" as 98; a number absent from the table is refused.
int codeFromName(const QString &name)
{
    for (const Served &s : served) {
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return s.code;
    }
    bool ok = false;
    const int value = name.toInt(&ok, 0);
    return ok && value >= 0 && value <= 255 && find(uint8_t(value)) ? value : -1;
}

QByteArray frame(uint8_t code, const QByteArray &payload)
{
    QByteArray f;
    f.append(char(frameHeader));
    f.append(char(code));
    f.append(payload);
    // The sum covers the header and code as well as the payload, so AA 01 00 ends in AB.
    f.append(char(checkSum(f)));
    return f;
}

} // namespace DeviceProtocol
