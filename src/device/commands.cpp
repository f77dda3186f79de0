/*
 * Turns requests for the device into checksummed frames and hands them to the worker with an
 * expected answer length and a wait limit. Most requests build a payload and pass through
 * sendRequest, which takes both figures from the command table; the sweep computes its own,
 * because its answer grows with the number of points. Alongside this the code tracks whether the
 * generator output may still be on, and sends a switch-off once the device is connected and no
 * other request is under way.
 */
#include "commands.h"

#include "settings/qtransformermodulesettings.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtEndian>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Any fixed value will do: the random byte only has to vary the checksum from one identification
// to the next, and a fixed seed makes every run of the program send the same sequence.
constexpr quint32 randomSeed = 0x4F525658;

// The result is the same on any host: the quint16 436 goes out as the bytes B4 01.
template <typename T> void appendLittleEndian(QByteArray &bytes, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

void appendDouble(QByteArray &bytes, double value)
{
    quint64 bits = 0;
    // Copies the bit pattern, not the numeric value, so the integer helper can settle the byte
    // order of a double too.
    std::memcpy(&bits, &value, sizeof bits);
    appendLittleEndian(bytes, bits);
}

} // namespace

// The position of an entry is its CommandIndex, so an entry inserted in the middle shifts all
// later commands. SetGenAmp, index 5, is {0x19, 4, 200}: code 0x19, a four-byte answer, 200 ms.
const QList<Commands::CommandDescriptor> Commands::commandTable = {
    {0x10, 0, 3000},  {0x20, 2, 100},  {0x01, 3, 400},     {0xBB, 0, 3000}, {0x18, 0, 3000},
    {0x19, 4, 200},   {0x29, 0, 3000}, {0x1A, 10, 200},    {0x21, 0, 3000}, {0x22, 2, 100},
    {0x24, 0, 3000},  {0x41, 0, 3000}, {0x42, 0, 3000},    {0x25, 0, 3000}, {0x26, 0, 3000},
    {0x27, 0, 3000},  {0x28, 0, 3000}, {0x60, 2057, 5000}, {0x61, 0, 3000}, {0x62, 16, -1},
    {0x63, 1, 20000}, {0x64, 0, 3000}, {0x65, 0, 3000},    {0x37, 0, 3000}, {0x50, 0, 3000},
    {0x51, 0, 3000},  {0x52, 0, 3000}, {0x02, 130, 1000},  {0x03, 0, 3000}, {0x04, 0, 3000},
    {0x05, 0, 3000},  {0x55, 0, 3000}};

// Must keep the order of commandTable, since both are indexed by CommandIndex.
const QStringList Commands::commandNames = {
    QStringLiteral("SelfTest"),          QStringLiteral("StartStopGen"),
    QStringLiteral("Identify"),          QStringLiteral("Restart"),
    QStringLiteral("SetGenBias"),        QStringLiteral("SetGenAmp"),
    QStringLiteral("SetGenAmpDefault"),  QStringLiteral("SetGenFreq"),
    QStringLiteral("GenPowerOut"),       QStringLiteral("GenOutState"),
    QStringLiteral("GenAttState"),       QStringLiteral("CalGenMain"),
    QStringLiteral("CalGenPower"),       QStringLiteral("SetMeasState"),
    QStringLiteral("SetMeasMode"),       QStringLiteral("SetMeasBias"),
    QStringLiteral("SetMeasOSCD"),       QStringLiteral("MGetPeriod"),
    QStringLiteral("MGetLPoint"),        QStringLiteral("MGetLPointInArea"),
    QStringLiteral("AutoSignalCorrect"), QStringLiteral("AutoSignalAlign"),
    QStringLiteral("MGetRealBuffer"),    QStringLiteral("GetSignal_Stereo"),
    QStringLiteral("GetInput_Stereo_1"), QStringLiteral("GetInput_Stereo_2"),
    QStringLiteral("GetInput_Stereo_3"), QStringLiteral("GetAllParams"),
    QStringLiteral("WriteVSK"),          QStringLiteral("RewriteVSKR"),
    QStringLiteral("RestoreVSKR"),       QStringLiteral("GetReIm_Stereo")};

const QList<int> Commands::runSequence = {indIdentify, indStartStopGen, indGenOutState,
                                          indSetGenAmp, indMGetLPointInArea};
const QList<int> Commands::rangeSequence = {indMGetLPointInArea, indMGetPeriod};

Commands::Commands(bool debug, QObject *parent)
    : QThread(parent), debug(debug), randomGenerator(randomSeed)
{
    registerMetaTypes();
    // This object belongs to the thread that created it, so both slots run there, even for a
    // signal emitted in the worker.
    connect(this, &Commands::response, this, &Commands::parser);
    connect(this, &Commands::intError, this, &Commands::errorParser);

    identifyTimer = new QTimer(this);
    identifyTimer->setInterval(1000);
    connect(identifyTimer, &QTimer::timeout, this, &Commands::waitFIdentify);
    pointsTimer = new QTimer(this);
    connect(pointsTimer, &QTimer::timeout, this, &Commands::timeoutErrorMGetLPointInArea);
    identifyTimer->start();

    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &Commands::stopWorker);
}

Commands::~Commands()
{
    // The worker uses this object's mutex and fields, so it has to end before they are destroyed.
    stopWorker();
    delete settings;
}

void Commands::registerMetaTypes()
{
    registerQAChDataSetMetaTypes();
    qRegisterMetaType<QList<QList<ushort>>>("QList<QList<ushort>>");
    qRegisterMetaType<Commands::QAllParameters>("Commands::QAllParameters");
}

QString Commands::getConnectionStateName(int state)
{
    switch (state) {
    case 0:
        return tr("Not Connected");
    case 1:
        return tr("Power Off or Connection Error");
    case 2:
        return tr("Connected");
    default:
        return QString();
    }
}

// Adds with the carry folded back in. For AA 19 64 00 the sum goes 170, 195, 295, which folds to
// 40, so the checksum is 0x28. One subtraction per byte is enough, as 255 + 255 - 255 is still
// 255.
quint8 Commands::checkSum(const QByteArray &bytes)
{
    int s = 0;
    for (const char c : bytes) {
        s += static_cast<quint8>(c);
        if (s > 255)
            s -= 255;
    }
    return static_cast<quint8>(s);
}

QByteArray Commands::buildFrame(int commandIndex, const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(payload.size() + 3);
    frame.append(static_cast<char>(frameHeader));
    frame.append(static_cast<char>(commandTable.value(commandIndex).code));
    frame.append(payload);
    // The sum covers header, code and payload, so it has to be taken once they are all in place.
    frame.append(static_cast<char>(checkSum(frame)));
    return frame;
}

QByteArray Commands::setGenAmpPayload(double volts)
{
    // Halves away from zero; a negative amplitude keeps its two's-complement bit pattern.
    const long hundredths = std::lround(volts * 100.0);
    QByteArray payload;
    // 1.25 V becomes 125 and is sent as 7D 00.
    appendLittleEndian(payload, static_cast<quint16>(hundredths));
    return payload;
}

QByteArray Commands::setGenFreqPayload(double hertz)
{
    QByteArray payload;
    appendDouble(payload, hertz);
    return payload;
}

QByteArray Commands::mGetPeriodPayload(double hertz, double seconds, quint16 parameter)
{
    QByteArray payload;
    appendDouble(payload, hertz);
    appendDouble(payload, seconds);
    appendLittleEndian(payload, parameter);
    return payload;
}

// The device gets no field names or separators, so order and width are the format: three doubles,
// two bytes, four bytes and a double make 38 bytes.
QByteArray Commands::mGetLPointInAreaPayload(double startHz, double stopHz, double secondsPerPoint,
                                             quint16 parameter, quint32 points, double volts)
{
    QByteArray payload;
    appendDouble(payload, startHz);
    appendDouble(payload, stopHz);
    appendDouble(payload, secondsPerPoint);
    appendLittleEndian(payload, parameter);
    appendLittleEndian(payload, points);
    appendDouble(payload, volts);
    return payload;
}

QByteArray Commands::autoSignalCorrectPayload(double hertz, quint16 a, double b, quint16 parameter)
{
    QByteArray payload;
    appendDouble(payload, hertz);
    appendLittleEndian(payload, a);
    appendDouble(payload, b);
    appendLittleEndian(payload, parameter);
    return payload;
}

// Allows the time of three points plus five seconds, but at least ten seconds. One second per
// point gives 8000 ms and is raised to 10000; two seconds give 11000.
int Commands::streamIdleLimit(double secondsPerPoint)
{
    const double ms = 3.0 * secondsPerPoint * 1000.0 + 5000.0;
    // Written as a negation so that NaN also ends up at the lower limit.
    if (!(ms > 10000.0))
        return 10000;
    // Capped before the cast, because converting a double beyond the int range is undefined.
    return ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
}

QByteArray Commands::makeFrame(int commandIndex, const QByteArray &payload)
{
    const QByteArray frame = buildFrame(commandIndex, payload);
    sentCheckSum = static_cast<quint8>(frame.back());
    return frame;
}

quint8 Commands::nextRandomByte()
{
    const quint64 v = randomGenerator.generate();
    // Scales the 32-bit value to 0 through 254; 255 never comes up. The product needs the 64-bit
    // type.
    return static_cast<quint8>((v * 255) >> 32);
}

QByteArray Commands::identifyFrame()
{
    identifyRandomByte = nextRandomByte();
    return makeFrame(indIdentify, QByteArray(1, static_cast<char>(identifyRandomByte)));
}

void Commands::sendRequest(int commandIndex, const QByteArray &payload)
{
    // Any request takes the place of the link's own switch-off; it is sent again later.
    switchingOff = false;
    identifiedReportPending = false;
    // While this is not -1, keepSwitchOffPromise holds back its own request.
    currentCommandIndex = commandIndex;
    const CommandDescriptor &command = commandTable.at(commandIndex);
    sendCommand(makeFrame(commandIndex, payload), command.answerLength, command.timeout);
}

void Commands::startStopGen(char value)
{
    sendingStartStopGen = value;
    sendRequest(indStartStopGen, QByteArray(1, value));
}

void Commands::genOutState(char value)
{
    sendingGenOutState = value;
    if (value != 0) {
        // Noted before the request leaves, so the output counts as possibly on even if the answer
        // is lost. Sending 0 clears neither flag; only setGenerator(Off) does.
        switchOffOwed = true;
        farewellOwed = true;
    }
    sendRequest(indGenOutState, QByteArray(1, value));
}

void Commands::sendSwitchOff(bool reportIdentified)
{
    sendingGenOutState = 0;
    sendRequest(indGenOutState, QByteArray(1, '\0'));
    // Both flags are set after sendRequest, which clears them; set earlier, they would be lost.
    switchingOff = true;
    identifiedReportPending = reportIdentified;
}

void Commands::switchOutputOff()
{
    keepSwitchOffPromise();
}

void Commands::keepSwitchOffPromise()
{
    // Unknown counts as possibly on, so a switch-off is also sent when the program has never
    // switched the output on itself.
    const bool mayBeOn = switchOffOwed || generator != Generator::Off;
    if (!mayBeOn || currentCommandIndex != -1 || connectionState != 2 || draining ||
        switchOffRetryAfterIdentify)
        return;
    {
        // The scope releases the mutex before the request is sent, since the same mutex guards the
        // hand-over and one thread cannot lock it twice.
        std::lock_guard<std::mutex> lock(mutex);
        if (quit)
            return;
    }
    if (debug)
        qDebug().noquote() << QStringLiteral("Switching the generator output off");
    sendSwitchOff(false);
}

void Commands::setGenerator(Generator state)
{
    // Comes before the early return: when the state was already Off and an output request was sent
    // since, a repeated Off must still settle what is owed.
    if (state == Generator::Off) {
        switchOffOwed = false;
        farewellOwed = false;
    }
    if (generator == state)
        return;
    // Stored before the signal, so a slot that asks generatorState() sees the new value.
    generator = state;
    emit generatorChanged(state);
}

void Commands::deviceLost()
{
    // Leaves switchOffOwed alone: losing the device does not prove that its output is off.
    setGenerator(Generator::Unknown);
}

void Commands::setGenAmp(double volts)
{
    sendRequest(indSetGenAmp, setGenAmpPayload(volts));
}

void Commands::setGenFreq(double hertz)
{
    sendingSetGenFreq = hertz;
    sendRequest(indSetGenFreq, setGenFreqPayload(hertz));
}

void Commands::mGetPeriod(double hertz, double seconds, quint16 parameter)
{
    sendRequest(indMGetPeriod, mGetPeriodPayload(hertz, seconds, parameter));
}

void Commands::mGetLPointInArea(double startHz, double stopHz, double secondsPerPoint,
                                quint16 parameter, quint32 points, double volts)
{
    currentCommandIndex = indMGetLPointInArea;
    const QByteArray frame =
        makeFrame(indMGetLPointInArea, mGetLPointInAreaPayload(startHz, stopHz, secondsPerPoint,
                                                               parameter, points, volts));
    // Computed in 64 bits because 16 times a large point count exceeds an int. 100 points give
    // 1601 bytes, the records and one byte more.
    const qint64 length = qint64(pointRecordSize) * points + 1;
    sweepAnswerLength = length;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Has to be 0 before the hand-over, or the first records of the new answer would count as
        // already passed on.
        processedBytes = 0;
    }
    // The expected length is capped at INT_MAX, while sweepAnswerLength keeps the full figure. The
    // timeout of -1 sets no limit, so the idle limit, scaled to the time per point, is passed
    // along with it.
    handOver(frame, length > INT_MAX ? INT_MAX : int(length), -1, streamIdleLimit(secondsPerPoint));
}

void Commands::autoSignalCorrect(double hertz, quint16 a, double b, quint16 parameter)
{
    sendRequest(indAutoSignalCorrect, autoSignalCorrectPayload(hertz, a, b, parameter));
}

void Commands::getAllParams()
{
    // Overwrites the byte that identifyFrame also stores, so the member belongs to whichever of
    // the two requests was built last.
    identifyRandomByte = nextRandomByte();
    sendRequest(indGetAllParams, QByteArray(1, static_cast<char>(identifyRandomByte)));
}

QString Commands::configuredPortName()
{
    // Created on first use and kept until the destructor deletes it.
    if (!settings)
        settings = new QTransformerModuleSettings();
    return settings->getDevicePortName().trimmed();
}
