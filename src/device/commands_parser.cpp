#include "commands.h"

#include <QDebug>
#include <QTime>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Whole answers in bytes, echo included: 2 is a state byte and the echo, 4 is echo, 16-bit value
// and checksum, 10 is echo, double and checksum. 2057 is 512 pairs of 16-bit samples (2048), two
// 32-bit numbers (8) and the echo.
constexpr int startStopGenLength = 2;
constexpr int setGenAmpLength = 4;
constexpr int setGenFreqLength = 10;
constexpr int autoSignalCorrectLength = 1;
constexpr int mGetPeriodLength = 2057;
constexpr int mGetPeriodSamples = 512;
constexpr int getAllParamsLength = 130;
constexpr double amplitudeLimit = 160.0;
constexpr double finalPhaseLimit = 360.0;

// Where char is signed, byte 0xF0 would read as -16 and not equal a checksum of 240, hence the
// cast. Callers check the size first.
quint8 byteAt(const QByteArray &s, int i)
{
    return static_cast<quint8>(s.at(i));
}

// An empty answer has no echo; 0 never matches, because a request checksum is never 0.
quint8 firstByte(const QByteArray &s)
{
    return s.isEmpty() ? 0 : byteAt(s, 0);
}

quint8 lastByte(const QByteArray &s)
{
    return s.isEmpty() ? 0 : byteAt(s, s.size() - 1);
}

quint16 uint16At(const QByteArray &s, int i)
{
    return qFromLittleEndian<quint16>(s.constData() + i);
}

quint32 uint32At(const QByteArray &s, int i)
{
    return qFromLittleEndian<quint32>(s.constData() + i);
}

// The byte order is put right in an integer, then memcpy takes the same bits as a double, where a
// cast would convert the number. Eight bytes must be there from i on.
double doubleAt(const QByteArray &s, int i)
{
    const quint64 bits = qFromLittleEndian<quint64>(s.constData() + i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float floatAt(const QByteArray &s, int i)
{
    const quint32 bits = qFromLittleEndian<quint32>(s.constData() + i);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// With a limit of 160, 200 gives 160 and -200 gives -160. NaN fails both comparisons and is
// returned as it came.
double limited(double value, double limit)
{
    if (value > limit)
        return limit;
    if (value < -limit)
        return -limit;
    return value;
}

// Into -180..+180 as repeated steps of 360 would give, but in one step, so that a garbled record
// with a huge or infinite phase cannot stall the worker.
double foldedPhase(double phase)
{
    if (phase <= 180.0 && phase >= -180.0)
        return phase;
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 550 gives
    // 190 and then -170, -550 gives -190 and then 170. An infinite phase becomes NaN.
    phase = std::fmod(phase, 360.0);
    if (phase > 180.0)
        phase -= 360.0;
    else if (phase < -180.0)
        phase += 360.0;
    return phase;
}

// Both sides are cut, so a time at the end of a message does not matter. A translated key shorter
// than length matches only a message equal to the whole key.
bool beginsWithKey(const QString &s, const QString &key, int length)
{
    return s.left(length) == key.left(length);
}

} // namespace

// Reads whole records between from and to, clipped to the bytes at hand, and leaves out a partial
// one at the end. from has to be the start of a record. If records take 16 bytes, 0 to 40 gives
// two points and 8 bytes stay unread.
QList<QAChDataSet> Commands::decodePointRecords(const QByteArray &bytes, int from, int to,
                                                PointRule rule)
{
    QList<QAChDataSet> points;
    if (from < 0)
        from = 0;
    const int end = qMin(to, int(bytes.size()));
    if (end > from)
        points.reserve((end - from) / pointRecordSize);
    // A record is read up to its 16th byte (double at 0, floats at 8 and 12), so this condition
    // guards the reads as long as pointRecordSize is not below 16.
    for (int at = from; at + pointRecordSize <= end; at += pointRecordSize) {
        QAChDataSet point;
        point.frequency = doubleAt(bytes, at);
        point.amplitude = limited(floatAt(bytes, at + 8), amplitudeLimit);
        const double phase = floatAt(bytes, at + 12);
        // A phase of 400 becomes 40 in a live stream but 360 in a final answer; 200 becomes -160
        // in a live stream but stays 200 in a final answer.
        point.phase =
            rule == PointRule::LiveStream ? foldedPhase(phase) : limited(phase, finalPhaseLimit);
        points.append(point);
    }
    return points;
}

// Reads fixed offsets, the last read ending at byte 127. Fewer than 129 bytes give a default
// QAllParameters, so a block without its closing echo is still decoded.
Commands::QAllParameters Commands::decodeAllParameters(const QByteArray &answer)
{
    QAllParameters p;
    if (answer.size() < getAllParamsLength - 1)
        return p;
    p.parameterF1 = floatAt(answer, 0);
    p.parameterF2 = floatAt(answer, 3);
    p.parameterD1 = doubleAt(answer, 7);
    p.parameterB1 = byteAt(answer, 15);
    p.parameterB2 = byteAt(answer, 16);
    p.parameterB3 = byteAt(answer, 17);
    p.parameterB4 = byteAt(answer, 18);
    p.parameterB5 = byteAt(answer, 19);
    // Two records of ten bytes, each a float and six single bytes: 20..29 and 30..39, right before
    // the double at 40.
    for (int at : {20, 30}) {
        ParameterRecord record;
        record.recordValue = floatAt(answer, at);
        for (int i = 4; i < 10; ++i)
            record.recordBytes.append(byteAt(answer, at + i));
        p.parameterRecords.append(record);
    }
    p.parameterD2 = doubleAt(answer, 40);
    p.parameterD3 = doubleAt(answer, 48);
    p.parameterD4 = doubleAt(answer, 56);
    for (int i = 0; i < 4; ++i) {
        p.coefficientsA.append(doubleAt(answer, 64 + 8 * i));
        p.coefficientsB.append(doubleAt(answer, 96 + 8 * i));
    }
    return p;
}

// The command in progress alone decides how the bytes are read. With -1, or an index without a
// case, they are dropped without a signal.
void Commands::parser(QByteArray s)
{
    qDebug().noquote() << QStringLiteral("currentCommandIndex - ") +
                              QString::number(currentCommandIndex);
    switch (currentCommandIndex) {
    case indIdentify:
        decodeIdentify(s);
        break;
    case indStartStopGen:
        decodeStartStopGen(s);
        break;
    case indGenOutState:
        decodeGenOutState(s);
        break;
    case indSetGenAmp:
        decodeSetGenAmp(s);
        break;
    case indSetGenFreq:
        decodeSetGenFreq(s);
        break;
    case indAutoSignalCorrect:
        decodeAutoSignalCorrect(s);
        break;
    case indMGetPeriod:
        decodeMGetPeriod(s);
        break;
    case indMGetLPointInArea:
        decodeMGetLPointInArea(s);
        break;
    case indGetAllParams:
        decodeGetAllParams(s);
        break;
    default:
        break;
    }
}

// Compares the echo and counts the repeats; a match sets the count back to 0. With a repeatLimit
// of 3, three wrong echoes in a row return Repeat and the fourth ends the command. On Failed the
// error signals are out already and the caller just returns; on Repeat it emits its own response
// signal with true.
Commands::Echo Commands::checkEcho(quint8 echo, const QString &crcError)
{
    receivedCheckSum = echo;
    if (receivedCheckSum == sentCheckSum) {
        repeatCount = 0;
        return Echo::Matches;
    }
    if (repeatCount >= repeatLimit) {
        const int command = currentCommandIndex;
        currentCommandIndex = -1;
        emit extError(crcError);
        emit failed(Failure::Damaged, command, crcError);
        return Echo::Failed;
    }
    ++repeatCount;
    return Echo::Repeat;
}

// Ends the command without asking again. Decoders come here when the echo matched but the size is
// wrong, and the sweep when its repeats are used up.
void Commands::lengthError(const QString &text)
{
    const int command = currentCommandIndex;
    currentCommandIndex = -1;
    emit extError(text);
    emit failed(Failure::Damaged, command, text);
}

// The link is idle already; the text only reaches the log through errorParser.
void Commands::rejectAnswer(const QString &text)
{
    const int command = currentCommandIndex;
    currentCommandIndex = -1;
    emit intError(text);
    emit failed(Failure::Rejected, command, text);
}

void Commands::identificationFailed(const QString &text)
{
    emit failed(Failure::NotFound, indIdentify, text);
}

QString Commands::sweepDataError(const QString &s)
{
    return QStringLiteral("mGetLPointInAreaError ") + s +
           QStringLiteral(" если вы видете эту ошибку - такого просто не может быть!");
}

void Commands::decodeIdentify(const QByteArray &s)
{
    if (debug) {
        qDebug().noquote() << QStringLiteral("Answer from device: ") +
                                  QString::fromLatin1(s.toHex());
        qDebug().noquote() << QStringLiteral("IdDevice: ") + QString::fromLatin1(idDevice.toHex());
    }
    if (s == idDevice) {
        repeatCount = 0;
        connectionState = 2;
        reopenPort = false;
        currentCommandIndex = -1;
        switchOffRetryAfterIdentify = false;
        // Whatever the output did while the program did not hear the device, it is switched
        // off before the device is reported connected and anything else is sent.
        if (switchOffOwed || generator != Generator::Off) {
            sendSwitchOff(true);
            return;
        }
        emit responseIdentify(false, 2);
        return;
    }
    if (repeatCount < repeatLimit) {
        ++repeatCount;
        emit responseIdentify(true, connectionState);
        return;
    }
    currentCommandIndex = -1;
    if (debug)
        qDebug().noquote() << QStringLiteral("Wrong answer from device on port ") +
                                  portInfos.value(currentPortIndex).portName;
    if (currentPortIndex < portInfos.size() - 1) {
        ++currentPortIndex;
        currentCommandIndex = indIdentify;
        sendCommand(identifyFrame(), commandTable.at(indIdentify).answerLength,
                    commandTable.at(indIdentify).timeout);
        return;
    }
    // No candidate left answers as the device does: say so as a silent last port does, so the
    // window gives its controls back instead of waiting for an answer that never comes.
    connectionState = 1;
    reopenPort = true;
    deviceLost();
    emit responseIdentify(false, connectionState);
    identificationFailed(QStringLiteral("Wrong answer from device"));
}

// Shared by two commands that answer with a state byte and the echo; signal says which response
// goes out, and sending is handed back in it. The echo comes first: a wrong length with a wrong
// echo is repeated, a wrong length with a matching echo ends the command.
void Commands::decodeGeneratorState(const QByteArray &s, const QString &crcError,
                                    const QString &lengthText, char sending,
                                    void (Commands::*signal)(bool, char, bool))
{
    switch (checkEcho(lastByte(s), crcError)) {
    case Echo::Failed:
        return;
    case Echo::Repeat:
        emit(this->*signal)(true, sending, false);
        return;
    case Echo::Matches:
        break;
    }
    if (s.size() != startStopGenLength) {
        lengthError(lengthText);
        return;
    }
    switch (byteAt(s, 0)) {
    case 1:
        currentCommandIndex = -1;
        emit(this->*signal)(false, sending, true);
        break;
    case 0:
        currentCommandIndex = -1;
        emit(this->*signal)(false, sending, false);
        break;
    default:
        rejectAnswer(tr("Error: invalid response from device, the status of the generator %1")
                         .arg(QString::fromLatin1(s.toHex())));
        break;
    }
}

void Commands::decodeStartStopGen(const QByteArray &s)
{
    decodeGeneratorState(s, tr("StartStopGen CRC Error"),
                         tr("Error StartStopGen: invalid number of bytes received"),
                         sendingStartStopGen, &Commands::responseStartStopGen);
}

void Commands::decodeGenOutState(const QByteArray &s)
{
    if (switchingOff) {
        decodeSwitchOff(s);
        return;
    }
    // What the device says of its output is noted before the window hears it, so that the
    // window's next step sees it.
    const bool answered = s.size() == startStopGenLength && lastByte(s) == sentCheckSum &&
                          (byteAt(s, 0) == 0 || byteAt(s, 0) == 1);
    if (answered)
        setGenerator(byteAt(s, 0) == 0 ? Generator::Off : Generator::On);
    decodeGeneratorState(s, tr("GenOutState CRC Error"),
                         tr("Error GenOutState: invalid number of bytes received"),
                         sendingGenOutState, &Commands::responseGenOutState);
    // Given up, damaged or refused: nobody knows what the output does.
    if (!answered && currentCommandIndex == -1)
        setGenerator(Generator::Unknown);
}

// The link's own GenOutState 0, repeated after a damaged answer as the window would repeat its
// own. Its outcome reaches the window only as the generator's state: the window did not ask for
// it and has nothing to undo.
void Commands::decodeSwitchOff(const QByteArray &s)
{
    const bool whole = s.size() == startStopGenLength && lastByte(s) == sentCheckSum;
    if (!whole && repeatCount < repeatLimit) {
        ++repeatCount;
        sendSwitchOff(identifiedReportPending);
        return;
    }
    repeatCount = 0;
    currentCommandIndex = -1;
    if (whole && byteAt(s, 0) == 0) {
        setGenerator(Generator::Off);
        switchOffEnded(true);
        return;
    }
    // The device keeps its output on, says something it never says, or its answers keep
    // arriving damaged: it is told again after its next identification.
    setGenerator(whole && byteAt(s, 0) == 1 ? Generator::On : Generator::Unknown);
    if (debug)
        qDebug().noquote() << QStringLiteral("Answer to switching the generator off: ") +
                                  QString::fromLatin1(s.toHex());
    switchOffEnded(false);
}

void Commands::switchOffEnded(bool confirmed)
{
    const bool report = identifiedReportPending;
    switchingOff = false;
    identifiedReportPending = false;
    if (!confirmed)
        switchOffRetryAfterIdentify = true;
    if (debug)
        qDebug().noquote() << (confirmed ? QStringLiteral("Generator output switched off")
                                         : QStringLiteral("Generator output not switched off"));
    if (report && connectionState == 2 && currentCommandIndex == -1)
        emit responseIdentify(false, 2);
}

void Commands::decodeSetGenAmp(const QByteArray &s)
{
    // A matching echo resets the count, which the inner checksum below still needs.
    const int repeatsBefore = repeatCount;
    switch (checkEcho(firstByte(s), tr("SetGenAmp CRC Error"))) {
    case Echo::Failed:
        return;
    case Echo::Repeat:
        emit responseSetGenAmp(true, s.size() >= 3 ? uint16At(s, 1) : 0);
        return;
    case Echo::Matches:
        break;
    }
    if (s.size() != setGenAmpLength) {
        lengthError(tr("Error SetGenAmp: invalid number of bytes received"));
        return;
    }
    // A wrong inner checksum is damage on the line, as a wrong echo is: the amplitude is set
    // again, and the answers are given up as damaged when that keeps happening.
    if (checkSum(s.mid(1, 2)) != byteAt(s, 3)) {
        if (repeatsBefore < repeatLimit) {
            repeatCount = repeatsBefore + 1;
            emit responseSetGenAmp(true, uint16At(s, 1));
            return;
        }
        repeatCount = 0;
        lengthError(tr("Error: invalid response from device, the status of the generator %1")
                        .arg(QString::fromLatin1(s.toHex())));
        return;
    }
    currentCommandIndex = -1;
    emit responseSetGenAmp(false, uint16At(s, 1));
}

// Works as decodeSetGenAmp does, with a double in bytes 1..8 and its checksum in byte 9.
void Commands::decodeSetGenFreq(const QByteArray &s)
{
    switch (checkEcho(firstByte(s), tr("SetGenFreq CRC Error"))) {
    case Echo::Failed:
        return;
    case Echo::Repeat:
        emit responseSetGenFreq(true, s.size() >= 9 ? doubleAt(s, 1) : 0.0);
        return;
    case Echo::Matches:
        break;
    }
    qDebug() << "indSetGenFreq CRC равны";
    if (s.size() != setGenFreqLength) {
        lengthError(tr("Error SetGenFreq: invalid number of bytes received"));
        return;
    }
    qDebug() << "indSetGenFreq длина ответа ОК";
    if (checkSum(s.mid(1, 8)) != byteAt(s, 9)) {
        rejectAnswer(tr("Error: invalid response from device, the frequency of the generator %1")
                         .arg(QString::fromLatin1(s.toHex())));
        return;
    }
    qDebug() << "indSetGenFreq CRC ответа ОК";
    currentCommandIndex = -1;
    const double frequency = doubleAt(s, 1);
    qDebug().noquote() << QStringLiteral("indSetGenFreq ответ - ") + QString::number(frequency) +
                              QStringLiteral(" ") + QString::fromLatin1(s.mid(1, 8).toHex());
    emit responseSetGenFreq(false, frequency);
}

void Commands::decodeAutoSignalCorrect(const QByteArray &s)
{
    switch (checkEcho(lastByte(s), tr("AutoSignalCorrect CRC Error"))) {
    case Echo::Failed:
        return;
    case Echo::Repeat:
        emit responseAutoSignalCorrect(true, false);
        return;
    case Echo::Matches:
        break;
    }
    if (s.size() != autoSignalCorrectLength) {
        lengthError(tr("Error AutoSignalCorrect: invalid number of bytes received"));
        return;
    }
    currentCommandIndex = -1;
    emit responseAutoSignalCorrect(false, true);
}

void Commands::decodeMGetPeriod(const QByteArray &s)
{
    switch (checkEcho(lastByte(s), tr("MGetPeriod CRC Error"))) {
    case Echo::Failed:
        return;
    case Echo::Repeat:
        emit responseMGetPeriod(true, {}, 0, 0);
        return;
    case Echo::Matches:
        break;
    }
    if (s.size() != mGetPeriodLength) {
        lengthError(tr("Error MGetPeriod: invalid number of bytes received"));
        return;
    }
    currentCommandIndex = -1;
    QList<ushort> first;
    QList<ushort> second;
    first.reserve(mGetPeriodSamples);
    second.reserve(mGetPeriodSamples);
    // The samples of the two lists alternate: pair 0 is at bytes 0 and 2, pair 511 at 2044 and
    // 2046. The 32-bit numbers follow at 2048 and 2052, and the echo is byte 2056.
    for (int i = 0; i < mGetPeriodSamples; ++i) {
        first.append(uint16At(s, 4 * i));
        second.append(uint16At(s, 4 * i + 2));
    }
    emit responseMGetPeriod(false, {first, second}, uint32At(s, 2048), uint32At(s, 2052));
}

void Commands::decodeMGetLPointInArea(const QByteArray &s)
{
    // A sweep that stopped part of the way has no echo to check: it is asked for again, as after
    // a wrong echo, and given up as stalled (not as a checksum error) when that keeps happening.
    // A shorter answer that ends in its echo is whole, only with fewer points than asked.
    const bool wellFormed = (s.size() - 1) % pointRecordSize == 0 && lastByte(s) == sentCheckSum;
    // If a record takes 16 bytes and three are asked for, a full answer has 49 bytes: 33 bytes
    // ending in the echo are two points and go on, 40 bytes are asked for again. An echo alone is
    // a whole answer with no points. The repeats here, those for damage and those for a wrong echo
    // share one count.
    if (s.size() < sweepAnswerLength && !wellFormed) {
        if (repeatCount >= repeatLimit) {
            currentCommandIndex = -1;
            emit failed(Failure::StreamStalled, indMGetLPointInArea,
                        tr("Wait read response timeout %1")
                            .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
            return;
        }
        ++repeatCount;
        emit responseMGetLPointInArea(true, {});
        return;
    }
    // Bytes added on the line (noise, a stray burst) leave an answer that is not whole records, or
    // longer than asked, though it may still end in a matching echo. The sweep is asked for again
    // as after a wrong echo, and given up as damaged when that keeps happening.
    const bool damaged = (s.size() - 1) % pointRecordSize != 0 ||
                         (sweepAnswerLength > 0 && s.size() > sweepAnswerLength);
    if (damaged) {
        if (repeatCount >= repeatLimit) {
            lengthError(tr("Error MGetLPointInArea: invalid number of bytes received"));
            return;
        }
        ++repeatCount;
        emit responseMGetLPointInArea(true, {});
        return;
    }
    // With sweepAnswerLength set, only a full-length answer can still have a wrong echo here.
    // Shorter ones have matched already, but need the call too, as it sets repeatCount back to 0.
    switch (checkEcho(lastByte(s), tr("MGetLPointInArea CRC Error"))) {
    case Echo::Failed:
        return;
    case Echo::Repeat:
        emit responseMGetLPointInArea(true, {});
        return;
    case Echo::Matches:
        break;
    }
    currentCommandIndex = -1;
    const QList<QAChDataSet> points =
        decodePointRecords(s, 0, int(s.size()) - 1, PointRule::FinalAnswer);
    if (debug)
        logAmplitudes(points, 0);
    emit responseMGetLPointInArea(false, points);
}

// A long sweep answers with tens of thousands of points, and their lines written in one go would
// keep the GUI thread from its events for a second. The first 250 are written here, as ever;
// the rest follow 250 at a time between events, in the same order.
void Commands::logAmplitudes(const QList<QAChDataSet> &points, qsizetype from)
{
    constexpr qsizetype linesAtOnce = 250;
    const qsizetype end = std::min(points.size(), from + linesAtOnce);
    for (qsizetype i = from; i < end; ++i)
        qDebug().noquote() << QStringLiteral("Amp ") + QString::number(i) + QStringLiteral(" ") +
                                  QString::number(points.at(i).amplitude);
    // The lambda holds its own copy of the list, because the caller's may be gone when it runs.
    // With this as the context object, a pending call is dropped when the object is destroyed.
    if (end < points.size())
        QTimer::singleShot(0, this, [this, points, end] { logAmplitudes(points, end); });
}

void Commands::decodeGetAllParams(const QByteArray &s)
{
    switch (checkEcho(lastByte(s), tr("GetAllParams CRC Error"))) {
    case Echo::Failed:
        return;
    case Echo::Repeat:
        emit responseGetAllParams(true, QAllParameters());
        return;
    case Echo::Matches:
        break;
    }
    if (s.size() != getAllParamsLength) {
        lengthError(tr("Error GetAllParams: invalid number of bytes received"));
        return;
    }
    currentCommandIndex = -1;
    emit responseGetAllParams(false, decodeAllParameters(s));
}

void Commands::errorParser(QString s)
{
    if (debug) {
        qDebug().noquote() << QStringLiteral("Error handler: ") + s;
        qDebug().noquote() << QStringLiteral("Current command: ") +
                                  commandNames.value(currentCommandIndex);
    }
    if (currentCommandIndex == indIdentify &&
        (beginsWithKey(s, tr("Can't open"), 10) || beginsWithKey(s, tr("Wait read"), 9) ||
         beginsWithKey(s, tr("Wait write"), 10))) {
        if (debug)
            qDebug().noquote() << QStringLiteral("Port ") +
                                      portInfos.value(currentPortIndex).description +
                                      QStringLiteral(" wait response timeout");
        if (currentPortIndex >= portInfos.size() - 1) {
            // A port that cannot be opened is not there: the device is not connected, which a
            // port that opens but stays silent (the device's power off) is not.
            connectionState = beginsWithKey(s, tr("Can't open"), 10) ? 0 : 1;
            reopenPort = true;
            currentCommandIndex = -1;
            deviceLost();
            if (debug)
                qDebug().noquote() << QStringLiteral("None of the port is not responding ") +
                                          QString::number(connectionState);
            emit responseIdentify(false, connectionState);
            identificationFailed(s);
            return;
        }
        ++currentPortIndex;
        if (debug)
            qDebug().noquote() << QStringLiteral("Error handler: currentPortIndex = ") +
                                      QString::number(currentPortIndex);
        sendCommand(identifyFrame(), commandTable.at(indIdentify).answerLength,
                    commandTable.at(indIdentify).timeout);
        return;
    }
    if (currentCommandIndex == indMGetLPointInArea) {
        qDebug() << "Ошибка получения данных с прибора";
        emit extError(sweepDataError(s));
    }
}
