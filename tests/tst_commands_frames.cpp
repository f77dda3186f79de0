/*
 * Checks Commands, which builds the request frames for the device and parses its answers, without
 * any hardware: built frames are compared with documented bytes, and answers are fed in by
 * emitting the response signal by hand. Free helpers assemble little-endian pieces and well-formed
 * answers, exchangeFor pairs a request with the builder of its answer, and the member answer()
 * makes the link await a command before bytes are fed to it. Signal spies record what the parser
 * emits, and the current command index tells whether the link still waits for a command or is idle
 * at -1. Several tests turn on one repeat count kept by the link: five damaged answers are rolled
 * back and the sixth is reported as an error. The empty port source has to be installed before the
 * first link is created.
 */
#include "device/commands.h"
#include "testenv.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>
#include <cmath>
#include <cstring>

namespace {

// Discovery must never reach a real port while answers are fed in by hand.
class NoPorts : public PortSource
{
public:
    // With no port on offer the link has no further candidate to try, which identifyAnswers relies
    // on when the sixth wrong answer must end the search.
    QList<PortDescription> availablePorts() const override { return {}; }
};

// fromHex skips characters that are not hex digits, so "AA 20 01 CB" and "AA2001CB" give the same
// four bytes and rows can be spaced for reading.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray le16(quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    // The length is passed because the bytes may hold zeros, which would end a C string: the value
    // 1 is 01 00. The constructor copies them, so the local buffer may go out of scope.
    return QByteArray(raw, 2);
}

QByteArray le32(quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    return QByteArray(raw, 4);
}

// Encodes the IEEE bit pattern, not the numeric value: 50.0 becomes 00 00 00 00 00 00 49 40.
QByteArray leDouble(double d)
{
    quint64 bits;
    // memcpy moves the bits without breaking the aliasing rules; a plain cast to quint64 would
    // turn 50.0 into the integer 50.
    std::memcpy(&bits, &d, sizeof bits);
    char raw[8];
    qToLittleEndian(bits, raw);
    return QByteArray(raw, 8);
}

QByteArray leFloat(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return le32(bits);
}

// One sweep point on the wire takes 16 bytes: an 8-byte frequency, then 4-byte amplitude and
// phase. Joining the pieces keeps the host's byte order and struct padding out of the test data.
QByteArray pointRecord(double frequency, float amplitude, float phase)
{
    return leDouble(frequency) + leFloat(amplitude) + leFloat(phase);
}

// The request each decodable command is answered for, and a well-formed answer to it with the
// given echo byte.
struct Exchange
{
    int index;
    QByteArray payload;
    // The echo is left to the caller, so one builder serves both the matching answer, with the
    // last byte of the request frame, and the damaged one, with another byte.
    QByteArray (*answer)(char echo);
};

// State byte 1 followed by the echo. StartStopGen and GenOutState share this layout, so
// exchangeFor uses the builder for both.
QByteArray startStopGenAnswer(char echo)
{
    return QByteArray(1, 1) + echo;
}

// Here the echo comes first, and the value is followed by a checksum of its own that covers the
// two value bytes and not the echo: 500 gives F4 01 and then F5.
QByteArray setGenAmpAnswer(char echo)
{
    const QByteArray value = le16(500);
    return echo + value + char(Commands::checkSum(value));
}

// Ten bytes: the echo, the eight bytes of the double, and the inner checksum at index 9, which
// setGenFreqAnswers damages. For 50.0 that checksum is 49 + 40 = 89 in hex.
QByteArray setGenFreqAnswer(char echo)
{
    const QByteArray value = leDouble(50.0);
    return echo + value + char(Commands::checkSum(value));
}

// The answer carries no data, so the echo is its whole content.
QByteArray autoSignalCorrectAnswer(char echo)
{
    return QByteArray(1, echo);
}

// 2057 bytes: 512 pairs of 16-bit samples (2048), two 32-bit numbers (8) and the echo.
QByteArray mGetPeriodAnswer(char echo)
{
    QByteArray a;
    // The two series are interleaved sample by sample, so a parser that read them as two blocks
    // would fail the checks on the ends of each list. Values from 40000 up lie beyond the signed
    // 16-bit range and would show a wrong sign.
    for (int i = 0; i < 512; ++i)
        a += le16(quint16(i)) + le16(quint16(40000 + i));
    // Both numbers exceed 65535, so reading just 16 bits of either would be noticed.
    return a + le32(123456) + le32(654321) + echo;
}

// Two records, in line with the point count of 2 in the request that exchangeFor pairs with it.
QByteArray mGetLPointInAreaAnswer(char echo)
{
    return pointRecord(20.0, -44.0f, -90.0f) + pointRecord(100.0, -58.0f, -89.0f) + echo;
}

QByteArray getAllParamsAnswer(char echo)
{
    // 129 data bytes plus the echo make the 130-byte answer. Just the two groups of four
    // coefficients are filled in, at 64..95 and 96..127; the other fields stay zero.
    QByteArray a(129, 0);
    for (int i = 0; i < 4; ++i) {
        a.replace(64 + 8 * i, 8, leDouble(1.5 + i));
        a.replace(96 + 8 * i, 8, leDouble(-2.5 - i));
    }
    return a + echo;
}

// Request and answer belong together because the echo is the checksum of the request frame,
// payload included. An index without a case of its own gets the GetAllParams exchange, so a newly
// decodable command needs a case here before it can be used in the data tables.
Exchange exchangeFor(int index)
{
    switch (index) {
    case Commands::indStartStopGen:
        return {index, QByteArray(1, 1), startStopGenAnswer};
    case Commands::indGenOutState:
        return {index, QByteArray(1, 1), startStopGenAnswer};
    case Commands::indSetGenAmp:
        return {index, Commands::setGenAmpPayload(5.0), setGenAmpAnswer};
    case Commands::indSetGenFreq:
        return {index, Commands::setGenFreqPayload(50.0), setGenFreqAnswer};
    case Commands::indAutoSignalCorrect:
        return {index, Commands::autoSignalCorrectPayload(1000.0, 100, -1.0, 436),
                autoSignalCorrectAnswer};
    case Commands::indMGetPeriod:
        return {index, Commands::mGetPeriodPayload(1000.0, 1.0, 436), mGetPeriodAnswer};
    case Commands::indMGetLPointInArea:
        return {index, Commands::mGetLPointInAreaPayload(20.0, 100.0, 1.0, 436, 2, 5.0),
                mGetLPointInAreaAnswer};
    default:
        return {index, QByteArray(1, 0), getAllParamsAnswer};
    }
}

} // namespace

class TestCommandsFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void exampleFramesByteForByte_data();
    void exampleFramesByteForByte();
    void checkSumEndAroundCarry_data();
    void checkSumEndAroundCarry();
    void checkSumMatchesClosedForm();
    void setGenAmpRoundsHalvesAwayFromZero_data();
    void setGenAmpRoundsHalvesAwayFromZero();
    void commandTableAndSequences();

    void generatorStateAnswers_data();
    void generatorStateAnswers();
    void setGenAmpAnswers();
    void setGenFreqAnswers();
    void autoSignalCorrectAnswers();
    void mGetPeriodSampleLayout();
    void mGetLPointInAreaFinalRule();
    void mGetLPointInAreaLengths_data();
    void mGetLPointInAreaLengths();
    void getAllParamsFields();
    void wrongLengthWithGoodEcho_data();
    void wrongLengthWithGoodEcho();
    void sixMismatchedEchoesGiveFiveRollbacksThenCrcText_data();
    void sixMismatchedEchoesGiveFiveRollbacksThenCrcText();
    void repeatCountIsSharedUntilAMatchingEcho();
    void rollbackCarriesNeutralValues();
    void identifyAnswers();
    void answerWithoutAwaitedCommandIsIgnored();

    void liveStreamFoldsPhase_data();
    void liveStreamFoldsPhase();
    void errorParserOnSweepRaisesDataError();
    void errorParserOnOtherCommandOnlyLogs();
    void allParametersIsRegisteredMetaType();

private:
    // Feeds one answer to a link that awaits the answer of the given request.
    void answer(Commands &c, int index, const QByteArray &payload, const QByteArray &bytes);

    // Its address is handed to PortSource, so it has to live from initTestCase to cleanupTestCase;
    // as a member it lasts as long as the test object.
    NoPorts noPorts;
};

// Qt Test runs this once before the first test function, so the empty port source is in place
// before a link exists.
void TestCommandsFrames::initTestCase()
{
    PortSource::setInstance(&noPorts);
}

// Takes the pointer to the member back out before the test object that holds it is destroyed.
void TestCommandsFrames::cleanupTestCase()
{
    PortSource::setInstance(nullptr);
}

// Brings the link to the point where a request is out, then delivers the bytes as if they had
// arrived. The index selects the parser branch and the frame supplies the echo to expect, so both
// come before the signal. Callers read their spies straight after the call, without running an
// event loop, which requires the parser to run inside the emit.
void TestCommandsFrames::answer(Commands &c, int index, const QByteArray &payload,
                                const QByteArray &bytes)
{
    c.setCurrentCommandIndex(index);
    // The returned frame is not needed here; the call is made so that the link holds the request
    // whose checksum the answer has to repeat.
    c.makeFrame(index, payload);
    emit c.response(bytes);
}

// Each frame is AA, a command code, the payload and a checksum over all the bytes before it. For
// StartStopGen that is AA + 20 + 01 = CB in hex.
void TestCommandsFrames::exampleFramesByteForByte_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    using C = Commands;
    // The frames as the protocol documents them, spaces and all.
    QTest::newRow("StartStopGen 1")
        << C::buildFrame(C::indStartStopGen, QByteArray(1, 1)) << hex("AA 20 01 CB");
    QTest::newRow("GenOutState 1")
        << C::buildFrame(C::indGenOutState, QByteArray(1, 1)) << hex("AA 22 01 CD");
    QTest::newRow("GenOutState 0")
        << C::buildFrame(C::indGenOutState, QByteArray(1, 0)) << hex("AA 22 00 CC");
    // 5.0 V travels as 500, low byte first. The checksum shows the carry: AA + 19 + F4 + 01 = 1B8,
    // and the carry added back to B8 gives B9.
    QTest::newRow("SetGenAmp 5.0 V")
        << C::buildFrame(C::indSetGenAmp, C::setGenAmpPayload(5.0)) << hex("AA 19 F4 01 B9");
    QTest::newRow("SetGenFreq 50 Hz") << C::buildFrame(C::indSetGenFreq, C::setGenFreqPayload(50.0))
                                      << hex("AA 1A 00 00 00 00 00 00 49 40 4E");
    QTest::newRow("GetAllParams random 0")
        << C::buildFrame(C::indGetAllParams, QByteArray(1, 0)) << hex("AA 02 00 AC");
    QTest::newRow("MGetPeriod 1000 Hz 1 s")
        << C::buildFrame(C::indMGetPeriod, C::mGetPeriodPayload(1000.0, 1.0, 436))
        << hex("AA 60 00 00 00 00 00 40 8F 40 00 00 00 00 00 00 F0 3F B4 01 01");
    // The point count takes four bytes, 11 00 00 00, between the two bytes of 436 (B4 01) and the
    // double 5.0. The final 66 is the echo that mGetLPointInAreaLengths uses for the same request.
    QTest::newRow("MGetLPointInArea 20..100 Hz 17 points")
        << C::buildFrame(C::indMGetLPointInArea,
                         C::mGetLPointInAreaPayload(20.0, 100.0, 1.0, 436, 17, 5.0))
        << hex("AA 62 00 00 00 00 00 00 34 40 00 00 00 00 00 00 59 40 00 00 00 00 00 00 F0 3F "
               "B4 01 11 00 00 00 00 00 00 00 00 00 14 40 66");
    // Here 100 takes two bytes, 64 00, unlike the four-byte point count of MGetLPointInArea, so
    // the two payloads can't share one layout.
    QTest::newRow("AutoSignalCorrect 1000, 100, -1, 436")
        << C::buildFrame(C::indAutoSignalCorrect,
                         C::autoSignalCorrectPayload(1000.0, 100, -1.0, 436))
        << hex("AA 63 00 00 00 00 00 40 8F 40 64 00 00 00 00 00 00 00 F0 BF B4 01 E8");
}

void TestCommandsFrames::exampleFramesByteForByte()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // Comparing spaced hex text makes a failure print the bytes themselves, so the differing one
    // can be found by eye.
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

// The rows separate this sum from a plain modulo 256, where FF 01 would give 0, and from a plain
// modulo 255, where a lone FF would give 0.
void TestCommandsFrames::checkSumEndAroundCarry_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("all zero") << hex("000000") << 0;
    // 97 + 98 + 99 = 294, which is 126 in hex; 26 plus the carry is 27.
    QTest::newRow("abc") << QByteArray("abc") << 0x27;
    QTest::newRow("single FF is 255, not 0") << hex("FF") << 255;
    QTest::newRow("sum 255 in two bytes") << hex("807F") << 255;
    // FF + FF = 1FE in hex, and FE plus the carry is FF. A non-empty sum that is a multiple of 255
    // thus ends at 255, and 0 is left to input without a set bit.
    QTest::newRow("sum 510 is 255") << hex("FFFF") << 255;
    QTest::newRow("sum 256 carries to 1") << hex("FF01") << 1;
    QTest::newRow("order does not matter") << hex("01FF") << 1;
    QTest::newRow("inner checksum of 500") << hex("F401") << 0xF5;
}

void TestCommandsFrames::checkSumEndAroundCarry()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    // The cast to int makes a failure print numbers instead of a character.
    QCOMPARE(int(Commands::checkSum(bytes)), expected);
}

// Compares the checksum with an independent formula on 500 random arrays of 1 to 2999 bytes. The
// generator has a fixed seed, so a failing round comes back on the next run.
void TestCommandsFrames::checkSumMatchesClosedForm()
{
    // 0 for all-zero input, otherwise ((sum - 1) mod 255) + 1, for lengths up to a full sweep.
    QRandomGenerator rng(7);
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes(int(rng.bounded(1, 3000)), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(rng.bounded(256));
        qint64 sum = 0;
        // char may be signed, and without the cast FF would count as -1 instead of 255.
        for (char b : bytes)
            sum += quint8(b);
        // Taking 1 off before the modulo and adding it afterwards maps sums to 1..255: 255 gives
        // 254 + 1 = 255, and 256 gives 0 + 1 = 1.
        const int expected = sum == 0 ? 0 : int((sum - 1) % 255) + 1;
        QCOMPARE(int(Commands::checkSum(bytes)), expected);
    }
}

// The payload is volts times 100 as a 16-bit number, low byte first. 0.125 V is 12.5, where
// rounding to even would give 12 (0C) and not 13 (0D). -0.005 V becomes -1, which is sent as FF
// FF; the conversion itself does not hold negative values back.
void TestCommandsFrames::setGenAmpRoundsHalvesAwayFromZero_data()
{
    QTest::addColumn<double>("volts");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("5.0 V") << 5.0 << hex("F401");
    QTest::newRow("0.005 V rounds up") << 0.005 << hex("0100");
    QTest::newRow("0.125 V half away") << 0.125 << hex("0D00");
    QTest::newRow("-0.005 V as 16-bit pattern") << -0.005 << hex("FFFF");
    QTest::newRow("0.01 V lowest") << 0.01 << hex("0100");
    QTest::newRow("15 V highest") << 15.0 << hex("DC05");
}

void TestCommandsFrames::setGenAmpRoundsHalvesAwayFromZero()
{
    QFETCH(double, volts);
    QFETCH(QByteArray, payload);
    QCOMPARE(Commands::setGenAmpPayload(volts).toHex(), payload.toHex());
}

// Guards values that other code addresses by position: a command inserted or removed in the middle
// would shift the names away from their indices. One name in the middle and one further on are
// checked besides the sizes.
void TestCommandsFrames::commandTableAndSequences()
{
    QCOMPARE(Commands::commandTable.size(), 32);
    QCOMPARE(Commands::commandNames.size(), 32);
    QCOMPARE(Commands::commandNames.at(Commands::indMGetLPointInArea),
             QStringLiteral("MGetLPointInArea"));
    QCOMPARE(Commands::commandNames.at(Commands::indGetReIm_Stereo),
             QStringLiteral("GetReIm_Stereo"));
    // The list comparison covers order as well as content, so swapping two steps of a sequence
    // fails here.
    QCOMPARE(Commands::runSequence, QList<int>({2, 1, 9, 5, 19}));
    QCOMPARE(Commands::rangeSequence, QList<int>({19, 17}));
}

// The state is taken from the answer and not from the request: "started" and "stopped" both send 1
// and differ in the first byte received. A state byte other than 0 or 1 yields no typed signal but
// an internal error that ends in the received bytes as lower-case hex.
void TestCommandsFrames::generatorStateAnswers_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<char>("sent");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("responses");
    QTest::addColumn<bool>("state");
    QTest::addColumn<QString>("intErrorText");
    using C = Commands;
    // The common start of the text; each failing row appends its own bytes, such as 05cb.
    const QString status =
        QStringLiteral("Error: invalid response from device, the status of the generator ");
    QTest::newRow("StartStopGen started")
        << int(C::indStartStopGen) << char(1) << hex("01CB") << 1 << true << QString();
    QTest::newRow("StartStopGen stopped")
        << int(C::indStartStopGen) << char(1) << hex("00CB") << 1 << false << QString();
    QTest::newRow("StartStopGen state 5")
        << int(C::indStartStopGen) << char(1) << hex("05CB") << 0 << false << status + "05cb";
    QTest::newRow("GenOutState on")
        << int(C::indGenOutState) << char(1) << hex("01CD") << 1 << true << QString();
    QTest::newRow("GenOutState off")
        << int(C::indGenOutState) << char(0) << hex("00CC") << 1 << false << QString();
    QTest::newRow("GenOutState state FF")
        << int(C::indGenOutState) << char(0) << hex("FFCC") << 0 << false << status + "ffcc";
}

// One body serves both generator commands because their signals have the same arguments: the
// repeat flag first and the state third.
void TestCommandsFrames::generatorStateAnswers()
{
    QFETCH(int, index);
    QFETCH(char, sent);
    QFETCH(QByteArray, bytes);
    QFETCH(int, responses);
    QFETCH(bool, state);
    QFETCH(QString, intErrorText);

    Commands c(false);
    QSignalSpy start(&c, &Commands::responseStartStopGen);
    QSignalSpy out(&c, &Commands::responseGenOutState);
    QSignalSpy internal(&c, &Commands::intError);
    QSignalSpy external(&c, &Commands::extError);
    answer(c, index, QByteArray(1, sent), bytes);

    // Binds to the spy of the command under test, so the checks below need no branch for each
    // command.
    QSignalSpy &spy = index == Commands::indStartStopGen ? start : out;
    QCOMPARE(spy.count(), responses);
    if (responses) {
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QCOMPARE(spy.at(0).at(2).toBool(), state);
    }
    QCOMPARE(external.count(), 0);
    // The link goes idle even when the state byte is refused, since the echo matched and the
    // answer counts as received.
    QCOMPARE(c.getCurrentCommandIndex(), -1);
    QCOMPARE(internal.count(), intErrorText.isEmpty() ? 0 : 1);
    if (!intErrorText.isEmpty())
        QCOMPARE(internal.at(0).at(0).toString(), intErrorText);
}

// Follows one link through accepted, differing and damaged amplitudes. The inner checksum is what
// sets the last case apart: the echo B9 is right throughout, and still the answer is asked for
// again.
void TestCommandsFrames::setGenAmpAnswers()
{
    Commands c(false);
    QSignalSpy amp(&c, &Commands::responseSetGenAmp);
    QSignalSpy internal(&c, &Commands::intError);
    const QByteArray payload = Commands::setGenAmpPayload(5.0);

    // B9 is the echo of the 5.0 V request, F4 01 the amplitude 500 and F5 the inner checksum over
    // those two bytes.
    answer(c, Commands::indSetGenAmp, payload, hex("B9F401F5"));
    QCOMPARE(amp.count(), 1);
    QCOMPARE(amp.at(0).at(0).toBool(), false);
    QCOMPARE(amp.at(0).at(1).value<ushort>(), ushort(500));

    // The device's 499 is passed on; comparing it with the request is the window's job.
    answer(c, Commands::indSetGenAmp, payload, hex("B9F301F4"));
    QCOMPARE(amp.count(), 2);
    QCOMPARE(amp.at(1).at(1).value<ushort>(), ushort(499));

    // A wrong inner checksum is damage on the line: the amplitude is asked for again, as after a
    // wrong echo, five times; the sixth gives the answers up as damaged.
    QSignalSpy external(&c, &Commands::extError);
    QSignalSpy failed(&c, &Commands::failed);
    for (int i = 0; i < 5; ++i) {
        answer(c, Commands::indSetGenAmp, payload, hex("B9F40100"));
        // Two signals came from the good answers above, so the five repeats bring the count to
        // 3..7, each with the repeat flag set.
        QCOMPARE(amp.count(), 3 + i);
        QCOMPARE(amp.last().at(0).toBool(), true);
    }
    QCOMPARE(external.count(), 0);
    answer(c, Commands::indSetGenAmp, payload, hex("B9F40100"));
    // Still 7: the sixth damaged answer raises no typed signal and is reported through extError
    // and failed instead.
    QCOMPARE(amp.count(), 7);
    QCOMPARE(external.count(), 1);
    QCOMPARE(external.at(0).at(0).toString(),
             QStringLiteral(
                 "Error: invalid response from device, the status of the generator b9f40100"));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).value<Commands::Failure>(), Commands::Failure::Damaged);
    QCOMPARE(internal.count(), 0);
    QCOMPARE(c.getCurrentCommandIndex(), -1);
}

// Unlike for the amplitude, a wrong inner checksum is not repeated here: one damaged answer gives
// an internal error at once and leaves the link idle.
void TestCommandsFrames::setGenFreqAnswers()
{
    Commands c(false);
    QSignalSpy freq(&c, &Commands::responseSetGenFreq);
    QSignalSpy internal(&c, &Commands::intError);
    const QByteArray payload = Commands::setGenFreqPayload(50.0);

    answer(c, Commands::indSetGenFreq, payload, setGenFreqAnswer(char(0x4E)));
    QCOMPARE(freq.count(), 1);
    QCOMPARE(freq.at(0).at(0).toBool(), false);
    QCOMPARE(freq.at(0).at(1).toDouble(), 50.0);

    QByteArray badInner = setGenFreqAnswer(char(0x4E));
    // Index 9 is the inner checksum. Changing it alone keeps the echo and the length right, so the
    // answer reaches the inner check.
    badInner[9] = char(badInner.at(9) + 1);
    answer(c, Commands::indSetGenFreq, payload, badInner);
    QCOMPARE(freq.count(), 1);
    QCOMPARE(internal.count(), 1);
    QCOMPARE(
        internal.at(0).at(0).toString(),
        QStringLiteral("Error: invalid response from device, the frequency of the generator ") +
            QString::fromLatin1(badInner.toHex()));
    QCOMPARE(c.getCurrentCommandIndex(), -1);
}

void TestCommandsFrames::autoSignalCorrectAnswers()
{
    Commands c(false);
    QSignalSpy done(&c, &Commands::responseAutoSignalCorrect);
    // E8 is the checksum of the documented AutoSignalCorrect frame with these same arguments, and
    // as the answer has no data a matching echo alone reports success.
    answer(c, Commands::indAutoSignalCorrect,
           Commands::autoSignalCorrectPayload(1000.0, 100, -1.0, 436), hex("E8"));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QCOMPARE(done.at(0).at(1).toBool(), true);
}

// Checks the first and last sample of both series, which catches a shifted start, a short count
// and swapped series, and then the two 32-bit numbers behind the samples.
void TestCommandsFrames::mGetPeriodSampleLayout()
{
    Commands c(false);
    QSignalSpy period(&c, &Commands::responseMGetPeriod);
    const Exchange e = exchangeFor(Commands::indMGetPeriod);
    answer(c, e.index, e.payload, e.answer(char(0x01)));
    QCOMPARE(period.count(), 1);
    const auto lists = period.at(0).at(1).value<QList<QList<ushort>>>();
    QCOMPARE(lists.size(), 2);
    QCOMPARE(lists.at(0).size(), 512);
    QCOMPARE(lists.at(1).size(), 512);
    QCOMPARE(lists.at(0).at(0), ushort(0));
    QCOMPARE(lists.at(0).at(511), ushort(511));
    QCOMPARE(lists.at(1).at(0), ushort(40000));
    QCOMPARE(lists.at(1).at(511), ushort(40511));
    QCOMPARE(period.at(0).at(2).value<ulong>(), ulong(123456));
    QCOMPARE(period.at(0).at(3).value<ulong>(), ulong(654321));
}

// In a finished sweep, amplitude is limited to -160..160 and phase to -360..360. Phase is cut and
// not folded: 400 becomes 360, while 359.5 and 181 pass unchanged. The live stream rule differs,
// see liveStreamFoldsPhase.
void TestCommandsFrames::mGetLPointInAreaFinalRule()
{
    Commands c(false);
    QSignalSpy points(&c, &Commands::responseMGetLPointInArea);
    const QByteArray payload = Commands::mGetLPointInAreaPayload(20.0, 100.0, 1.0, 436, 5, 5.0);
    // The values have exact float representations, so they can be compared with doubles later. The
    // last frequency lies far outside the requested 20..100 and must still come through as sent.
    const QByteArray records =
        pointRecord(20.0, 170.0f, 359.5f) + pointRecord(30.0, -170.0f, 400.0f) +
        pointRecord(40.0, -44.25f, -400.0f) + pointRecord(50.0, 160.0f, -359.5f) +
        pointRecord(1.5e6, -160.0f, 181.0f);
    answer(c, Commands::indMGetLPointInArea, payload,
           records + Commands::buildFrame(Commands::indMGetLPointInArea, payload).back());
    QCOMPARE(points.count(), 1);
    QCOMPARE(points.at(0).at(0).toBool(), false);
    const auto v = points.at(0).at(1).value<QList<QAChDataSet>>();
    QCOMPARE(v.size(), 5);
    const double expected[5][3] = {{20.0, 160.0, 359.5},
                                   {30.0, -160.0, 360.0},
                                   {40.0, -44.25, -360.0},
                                   {50.0, 160.0, -359.5},
                                   {1.5e6, -160.0, 181.0}};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(v.at(i).frequency, expected[i][0]);
        QCOMPARE(v.at(i).amplitude, expected[i][1]);
        QCOMPARE(v.at(i).phase, expected[i][2]);
    }
    QCOMPARE(c.getCurrentCommandIndex(), -1);
}

// A length is accepted when it is a multiple of 16 bytes plus the echo, whatever the number of
// points asked for: 48 bytes give 3 points for a request of 17. Zero records are valid too and
// give an empty list.
void TestCommandsFrames::mGetLPointInAreaLengths_data()
{
    QTest::addColumn<int>("recordBytes");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("lengthError");
    QTest::newRow("echo only: empty list emitted") << 0 << 0 << false;
    QTest::newRow("one record") << 16 << 1 << false;
    QTest::newRow("fewer records than asked still emitted") << 48 << 3 << false;
    QTest::newRow("half a record") << 8 << 0 << true;
    QTest::newRow("one byte over") << 17 << 0 << true;
}

void TestCommandsFrames::mGetLPointInAreaLengths()
{
    QFETCH(int, recordBytes);
    QFETCH(int, points);
    QFETCH(bool, lengthError);
    Commands c(false);
    QSignalSpy result(&c, &Commands::responseMGetLPointInArea);
    QSignalSpy external(&c, &Commands::extError);
    const QByteArray payload = Commands::mGetLPointInAreaPayload(20.0, 100.0, 1.0, 436, 17, 5.0);
    // 66 is the echo of exactly this 17-point request, so nothing but the length can be at fault.
    const QByteArray bytes = QByteArray(recordBytes, 0) + char(0x66);
    answer(c, Commands::indMGetLPointInArea, payload, bytes);
    if (!lengthError) {
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.at(0).at(1).value<QList<QAChDataSet>>().size(), points);
        QCOMPARE(external.count(), 0);
        QCOMPARE(c.getCurrentCommandIndex(), -1);
        return;
    }
    // Damaged on the line, though its echo matches: asked for again five times, as after a wrong
    // echo, and the sixth gives the length error.
    for (int repeat = 1; repeat <= 5; ++repeat) {
        QCOMPARE(result.count(), repeat);
        QCOMPARE(result.last().at(0).toBool(), true);
        QCOMPARE(external.count(), 0);
        // Emitted without answer(): the rollback has left the command awaited with its echo, and
        // setting them again would hide a link that had dropped them.
        emit c.response(bytes);
    }
    QCOMPARE(result.count(), 5);
    QCOMPARE(external.count(), 1);
    QCOMPARE(external.at(0).at(0).toString(),
             QStringLiteral("Error MGetLPointInArea: invalid number of bytes received"));
    QCOMPARE(c.getCurrentCommandIndex(), -1);
}

// Builds the 129 data bytes with a distinct value in nearly each field, so that an offset wrong by
// a few bytes shows up, and decodes them twice: directly and through the parser.
void TestCommandsFrames::getAllParamsFields()
{
    QByteArray a;
    // The first float ends in byte 3, 3F for 1.25, and the second one begins there. The overlap is
    // part of the layout checked here, so the fields can't be described by a plain sequence of
    // sizes.
    a += leFloat(1.25f);                       // 0..3; byte 3 also starts the second float
    a += QByteArray(3, char(0x11));            // 4..6
    a += leDouble(3.5);                        // 7..14
    a += hex("0102030405");                    // 15..19
    a += leFloat(7.5f) + hex("0A0B0C0D0E0F");  // 20..29
    a += leFloat(-8.0f) + hex("101112131415"); // 30..39
    a += leDouble(40.0) + leDouble(48.0) + leDouble(56.0);
    for (int i = 0; i < 4; ++i)
        a += leDouble(0.5 * (i + 1));
    for (int i = 0; i < 4; ++i)
        a += leDouble(-0.25 * (i + 1));
    a += char(0x77); // 128, not interpreted
    QCOMPARE(a.size(), 129);

    // The zero stands where the echo would be. This call concerns field offsets; the real echo AC
    // is used in the second half.
    const Commands::QAllParameters p = Commands::decodeAllParameters(a + char(0));
    QCOMPARE(p.parameterF1, 1.25f);
    // The expected value is read from bytes 3..6 (3F 11 11 11) by bit pattern, as it is no number
    // one would write down.
    const quint32 f2bits = qFromLittleEndian<quint32>(a.constData() + 3);
    float f2;
    std::memcpy(&f2, &f2bits, sizeof f2);
    QCOMPARE(p.parameterF2, f2);
    QCOMPARE(p.parameterD1, 3.5);
    QCOMPARE(
        QList<int>({p.parameterB1, p.parameterB2, p.parameterB3, p.parameterB4, p.parameterB5}),
        QList<int>({1, 2, 3, 4, 5}));
    QCOMPARE(p.parameterRecords.size(), 2);
    QCOMPARE(p.parameterRecords.at(0).recordValue, 7.5f);
    QCOMPARE(p.parameterRecords.at(0).recordBytes, QList<quint8>({10, 11, 12, 13, 14, 15}));
    QCOMPARE(p.parameterRecords.at(1).recordValue, -8.0f);
    QCOMPARE(p.parameterRecords.at(1).recordBytes, QList<quint8>({16, 17, 18, 19, 20, 21}));
    QCOMPARE(p.parameterD2, 40.0);
    QCOMPARE(p.parameterD3, 48.0);
    QCOMPARE(p.parameterD4, 56.0);
    QCOMPARE(p.coefficientsA, QList<double>({0.5, 1.0, 1.5, 2.0}));
    QCOMPARE(p.coefficientsB, QList<double>({-0.25, -0.5, -0.75, -1.0}));

    // Through the parser with the echo of GetAllParams and random byte 0.
    Commands c(false);
    QSignalSpy params(&c, &Commands::responseGetAllParams);
    // AC is AA + 02 + 00, the checksum of the request with random byte 0; another random byte
    // would need another echo.
    answer(c, Commands::indGetAllParams, QByteArray(1, 0), a + char(0xAC));
    QCOMPARE(params.count(), 1);
    QCOMPARE(params.at(0).at(0).toBool(), false);
    const auto viaSignal = params.at(0).at(1).value<Commands::QAllParameters>();
    QCOMPARE(viaSignal.coefficientsA, p.coefficientsA);
    QCOMPARE(viaSignal.coefficientsB, p.coefficientsB);
}

// For these commands a wrong length under a matching echo fails at once, without a repeat.
// MGetLPointInArea is absent because it repeats in that case and has a test of its own. A negative
// trim removes that many bytes and a positive one inserts zeros.
void TestCommandsFrames::wrongLengthWithGoodEcho_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("trim");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("text");
    using C = Commands;
    // Trimming keeps the echo where the command carries it: at the end, or first for the two
    // commands with an inner checksum.
    QTest::newRow("StartStopGen") << int(C::indStartStopGen) << -1
                                  << QByteArray(SIGNAL(responseStartStopGen(bool, char, bool)))
                                  << "Error StartStopGen: invalid number of bytes received";
    QTest::newRow("GenOutState") << int(C::indGenOutState) << 1
                                 << QByteArray(SIGNAL(responseGenOutState(bool, char, bool)))
                                 << "Error GenOutState: invalid number of bytes received";
    QTest::newRow("SetGenAmp") << int(C::indSetGenAmp) << -1
                               << QByteArray(SIGNAL(responseSetGenAmp(bool, ushort)))
                               << "Error SetGenAmp: invalid number of bytes received";
    QTest::newRow("SetGenFreq") << int(C::indSetGenFreq) << 1
                                << QByteArray(SIGNAL(responseSetGenFreq(bool, double)))
                                << "Error SetGenFreq: invalid number of bytes received";
    QTest::newRow("AutoSignalCorrect")
        << int(C::indAutoSignalCorrect) << 1
        << QByteArray(SIGNAL(responseAutoSignalCorrect(bool, bool)))
        << "Error AutoSignalCorrect: invalid number of bytes received";
    // Four bytes are one sample pair, so the rest still looks like regular interleaved samples and
    // just the total length, 2053 instead of 2057, gives it away.
    QTest::newRow("MGetPeriod") << int(C::indMGetPeriod) << -4
                                << QByteArray(SIGNAL(responseMGetPeriod(bool, QList<QList<ushort>>,
                                                                        ulong, ulong)))
                                << "Error MGetPeriod: invalid number of bytes received";
    QTest::newRow("GetAllParams") << int(C::indGetAllParams) << -1
                                  << QByteArray(SIGNAL(
                                         responseGetAllParams(bool, Commands::QAllParameters)))
                                  << "Error GetAllParams: invalid number of bytes received";
}

void TestCommandsFrames::wrongLengthWithGoodEcho()
{
    QFETCH(int, index);
    QFETCH(int, trim);
    QFETCH(QByteArray, signal);
    QFETCH(QString, text);
    Commands c(false);
    // A spy built from signature text lets the table name signals with different argument lists; a
    // pointer to member would need a type for each row.
    QSignalSpy typed(&c, signal.constData());
    QSignalSpy external(&c, &Commands::extError);
    const Exchange e = exchangeFor(index);
    // The last byte of the frame is its checksum, which is the echo the answer must carry.
    const char echo = char(Commands::buildFrame(index, e.payload).back());
    QByteArray bytes = e.answer(echo);
    // The edit must miss the echo: for the two commands with the echo in front it starts at index
    // 1, for the others at 0, where the data begins. SetGenAmp thus goes from B9 F4 01 F5 to B9 01
    // F5.
    const bool echoFirst = index == Commands::indSetGenAmp || index == Commands::indSetGenFreq;
    if (trim < 0)
        bytes.remove(echoFirst ? 1 : 0, -trim);
    else
        bytes.insert(echoFirst ? 1 : 0, QByteArray(trim, 0));
    answer(c, index, e.payload, bytes);
    // No rollback was signalled, which is what separates this case from a wrong echo.
    QCOMPARE(typed.count(), 0);
    QCOMPARE(external.count(), 1);
    QCOMPARE(external.at(0).at(0).toString(), text);
    QCOMPARE(c.getCurrentCommandIndex(), -1);
}

// The rows cover each command that exchangeFor names and GetAllParams, its default, so the repeat
// limit and the error text are checked for all of these.
void TestCommandsFrames::sixMismatchedEchoesGiveFiveRollbacksThenCrcText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("text");
    using C = Commands;
    QTest::newRow("StartStopGen") << int(C::indStartStopGen)
                                  << QByteArray(SIGNAL(responseStartStopGen(bool, char, bool)))
                                  << "StartStopGen CRC Error";
    QTest::newRow("GenOutState") << int(C::indGenOutState)
                                 << QByteArray(SIGNAL(responseGenOutState(bool, char, bool)))
                                 << "GenOutState CRC Error";
    QTest::newRow("SetGenAmp") << int(C::indSetGenAmp)
                               << QByteArray(SIGNAL(responseSetGenAmp(bool, ushort)))
                               << "SetGenAmp CRC Error";
    QTest::newRow("SetGenFreq") << int(C::indSetGenFreq)
                                << QByteArray(SIGNAL(responseSetGenFreq(bool, double)))
                                << "SetGenFreq CRC Error";
    QTest::newRow("AutoSignalCorrect")
        << int(C::indAutoSignalCorrect) << QByteArray(SIGNAL(responseAutoSignalCorrect(bool, bool)))
        << "AutoSignalCorrect CRC Error";
    QTest::newRow("MGetPeriod") << int(C::indMGetPeriod)
                                << QByteArray(SIGNAL(responseMGetPeriod(bool, QList<QList<ushort>>,
                                                                        ulong, ulong)))
                                << "MGetPeriod CRC Error";
    QTest::newRow("MGetLPointInArea")
        << int(C::indMGetLPointInArea)
        << QByteArray(SIGNAL(responseMGetLPointInArea(bool, QList<QAChDataSet>)))
        << "MGetLPointInArea CRC Error";
    QTest::newRow("GetAllParams") << int(C::indGetAllParams)
                                  << QByteArray(SIGNAL(
                                         responseGetAllParams(bool, Commands::QAllParameters)))
                                  << "GetAllParams CRC Error";
}

// Five mismatches signal a rollback with the repeat flag set and keep the command awaited; the
// sixth ends in one error text and an idle link.
void TestCommandsFrames::sixMismatchedEchoesGiveFiveRollbacksThenCrcText()
{
    QFETCH(int, index);
    QFETCH(QByteArray, signal);
    QFETCH(QString, text);
    Commands c(false);
    QSignalSpy typed(&c, signal.constData());
    QSignalSpy external(&c, &Commands::extError);
    const Exchange e = exchangeFor(index);
    // Flipping some bits gives a byte that is sure to differ from the right echo, whatever that
    // is; a fixed wrong value could happen to match one of the commands.
    const char wrongEcho = char(Commands::buildFrame(index, e.payload).back() ^ 0x5A);
    for (int attempt = 1; attempt <= 6; ++attempt) {
        answer(c, index, e.payload, e.answer(wrongEcho));
        QCOMPARE(c.getCurrentCommandIndex(), attempt <= 5 ? index : -1);
    }
    QCOMPARE(typed.count(), 5);
    for (const QList<QVariant> &args : typed)
        QCOMPARE(args.at(0).toBool(), true);
    QCOMPARE(external.count(), 1);
    QCOMPARE(external.at(0).at(0).toString(), text);
}

void TestCommandsFrames::repeatCountIsSharedUntilAMatchingEcho()
{
    Commands c(false);
    QSignalSpy external(&c, &Commands::extError);
    QSignalSpy start(&c, &Commands::responseStartStopGen);
    QSignalSpy out(&c, &Commands::responseGenOutState);
    // Uses up the five repeats and then fails once. The echo 00 is wrong, as the frame for this
    // request ends in CB.
    for (int i = 0; i < 6; ++i)
        answer(c, Commands::indStartStopGen, QByteArray(1, 1), hex("0100"));
    QCOMPARE(external.count(), 1);

    // Still at the limit: the next command's first mismatch fails at once.
    answer(c, Commands::indGenOutState, QByteArray(1, 1), hex("0100"));
    // The second error comes after a single answer, and with no rollback on the new command,
    // because giving up does not reset the count.
    QCOMPARE(external.count(), 2);
    QCOMPARE(external.at(1).at(0).toString(), QStringLiteral("GenOutState CRC Error"));
    QCOMPARE(out.count(), 0);

    // A matching echo clears the count and repeats are allowed again.
    answer(c, Commands::indGenOutState, QByteArray(1, 1), hex("01CD"));
    QCOMPARE(out.count(), 1);
    answer(c, Commands::indStartStopGen, QByteArray(1, 1), hex("0100"));
    QCOMPARE(external.count(), 2);
    // Five rollbacks from the loop and one more now, which shows that the matching echo CD of
    // another command restored the repeats.
    QCOMPARE(start.count(), 6);
    QCOMPARE(start.last().at(0).toBool(), true);
}

// A rollback still passes on the value if enough bytes came to read it, and zero if not. The
// receiver must look at the repeat flag first, because 500 with a wrong echo looks like a real
// amplitude.
void TestCommandsFrames::rollbackCarriesNeutralValues()
{
    Commands c(false);
    QSignalSpy amp(&c, &Commands::responseSetGenAmp);
    QSignalSpy freq(&c, &Commands::responseSetGenFreq);
    QSignalSpy start(&c, &Commands::responseStartStopGen);

    const QByteArray ampPayload = Commands::setGenAmpPayload(5.0);
    answer(c, Commands::indSetGenAmp, ampPayload, hex("00F401F5"));
    // Two bytes are too few for the echo and a 16-bit value, so the signal carries 0 and not a
    // half-read number.
    answer(c, Commands::indSetGenAmp, ampPayload, hex("00F4"));
    QCOMPARE(amp.count(), 2);
    QCOMPARE(amp.at(0).at(1).value<ushort>(), ushort(500));
    QCOMPARE(amp.at(1).at(1).value<ushort>(), ushort(0));

    const QByteArray freqPayload = Commands::setGenFreqPayload(50.0);
    answer(c, Commands::indSetGenFreq, freqPayload, setGenFreqAnswer(0));
    // Eight bytes hold the echo and seven of the eight bytes of the double, one short of a value.
    answer(c, Commands::indSetGenFreq, freqPayload, setGenFreqAnswer(0).left(8));
    QCOMPARE(freq.at(0).at(1).toDouble(), 50.0);
    QCOMPARE(freq.at(1).at(1).toDouble(), 0.0);

    answer(c, Commands::indStartStopGen, QByteArray(1, 1), hex("0100"));
    QCOMPARE(start.count(), 1);
    QCOMPARE(start.at(0).at(0).toBool(), true);
    // The state byte received was 1, but under a wrong echo the generator is not reported as
    // running.
    QCOMPARE(start.at(0).at(2).toBool(), false);

    // An empty answer has no echo byte and counts as a mismatch (a fresh link: the five
    // mismatches above used up the shared repeats).
    Commands d(false);
    QSignalSpy params(&d, &Commands::responseGetAllParams);
    answer(d, Commands::indGetAllParams, QByteArray(1, 0), QByteArray());
    QCOMPARE(params.count(), 1);
    QVERIFY(params.at(0).at(1).value<Commands::QAllParameters>().coefficientsA.isEmpty());
}

// Walks one link through wrong answers, giving up, identification and a later damaged answer. The
// order matters, because each stage starts from the repeat count and connection state left by the
// one before.
void TestCommandsFrames::identifyAnswers()
{
    Commands c(false);
    QSignalSpy identify(&c, &Commands::responseIdentify);
    const QByteArray payload(1, 0x33);

    for (int i = 0; i < 5; ++i)
        answer(c, Commands::indIdentify, payload, hex("140002"));
    QCOMPARE(identify.count(), 5);
    for (const QList<QVariant> &args : identify) {
        // The second argument carries the connection state at that moment: 0 so far, 1 after
        // giving up and 2 once connected.
        QCOMPARE(args.at(0).toBool(), true);
        QCOMPARE(args.at(1).toInt(), 0);
    }
    QCOMPARE(c.getCurrentCommandIndex(), int(Commands::indIdentify));

    // Sixth wrong answer with no further candidate: the link goes idle so the poll resumes, and
    // says that no device was found, as after a silent last port.
    answer(c, Commands::indIdentify, payload, hex("140002"));
    QCOMPARE(identify.count(), 6);
    QCOMPARE(identify.last().at(0).toBool(), false);
    QCOMPARE(identify.last().at(1).toInt(), 1);
    QCOMPARE(c.getConnectionState(), 1);
    QCOMPARE(c.getReopenPort(), true);
    QCOMPARE(c.getCurrentCommandIndex(), -1);

    // Identified: the output, of which nothing is known yet, is switched off first, and the
    // device is reported connected once it has confirmed that.
    answer(c, Commands::indIdentify, payload, hex("140001"));
    // Still 6: the matching identification is not announced yet, since the switch-off has to be
    // confirmed first.
    QCOMPARE(identify.count(), 6);
    QCOMPARE(c.getCurrentCommandIndex(), int(Commands::indGenOutState));
    QVERIFY(c.isSwitchingOff());
    // 00 reports the output as off, and CC is the echo of GenOutState with payload 0: AA + 22 +
    // 00.
    answer(c, Commands::indGenOutState, QByteArray(1, 0), hex("00CC"));
    QCOMPARE(c.generatorState(), Commands::Generator::Off);
    QVERIFY(!c.isSwitchingOff());
    QCOMPARE(identify.count(), 7);
    QCOMPARE(identify.last().at(0).toBool(), false);
    QCOMPARE(identify.last().at(1).toInt(), 2);
    QCOMPARE(c.getConnectionState(), 2);
    QCOMPARE(c.getReopenPort(), false);
    QCOMPARE(c.getCurrentCommandIndex(), -1);

    // The identification bytes also cleared the shared repeat count.
    answer(c, Commands::indIdentify, payload, hex("1400"));
    QCOMPARE(identify.count(), 8);
    QCOMPARE(identify.last().at(0).toBool(), true);
    // The state stays 2: a damaged answer on a connected link asks for a repeat and does not drop
    // the connection.
    QCOMPARE(identify.last().at(1).toInt(), 2);
}

// Bytes that arrive while the link is idle, or awaits a command whose answers are not decoded,
// must leave the index and the signals alone. The bytes are a valid identification, so acting on
// them would show up in the identify spy.
void TestCommandsFrames::answerWithoutAwaitedCommandIsIgnored()
{
    Commands c(false);
    QSignalSpy external(&c, &Commands::extError);
    QSignalSpy identify(&c, &Commands::responseIdentify);
    for (int index : {-1, int(Commands::indSelfTest), int(Commands::indGetReIm_Stereo)}) {
        c.setCurrentCommandIndex(index);
        emit c.response(hex("140001"));
        QCOMPARE(c.getCurrentCommandIndex(), index);
    }
    QCOMPARE(external.count(), 0);
    QCOMPARE(identify.count(), 0);
}

// Folding adds or takes off 360 until the phase lies in -180..180, both ends included: 359.5 - 360
// = -0.5, -181 + 360 = 179, while 540 gives 180 and -540 gives -180 with the sign kept. Amplitude
// is limited to -160..160 as in the finished sweep.
void TestCommandsFrames::liveStreamFoldsPhase_data()
{
    QTest::addColumn<float>("amplitude");
    QTest::addColumn<float>("phase");
    QTest::addColumn<double>("liveAmplitude");
    QTest::addColumn<double>("livePhase");
    QTest::newRow("359.5 folds to -0.5") << -40.0f << 359.5f << -40.0 << -0.5;
    QTest::newRow("180 stays") << -40.0f << 180.0f << -40.0 << 180.0;
    QTest::newRow("540 folds to 180") << -40.0f << 540.0f << -40.0 << 180.0;
    QTest::newRow("-540 folds to -180") << -40.0f << -540.0f << -40.0 << -180.0;
    QTest::newRow("-181 folds to 179") << -40.0f << -181.0f << -40.0 << 179.0;
    QTest::newRow("amplitude limited") << 200.0f << 0.0f << 160.0 << 0.0;
    QTest::newRow("negative amplitude limited") << -1e30f << 0.0f << -160.0 << 0.0;
}

void TestCommandsFrames::liveStreamFoldsPhase()
{
    QFETCH(float, amplitude);
    QFETCH(float, phase);
    QFETCH(double, liveAmplitude);
    QFETCH(double, livePhase);
    const QByteArray bytes = pointRecord(1000.0, amplitude, phase);
    // Calls the decoder directly on a single 16-byte record, so no link, echo or request is
    // involved.
    const QList<QAChDataSet> live =
        Commands::decodePointRecords(bytes, 0, 16, Commands::PointRule::LiveStream);
    QCOMPARE(live.size(), 1);
    QCOMPARE(live.at(0).frequency, 1000.0);
    QCOMPARE(live.at(0).amplitude, liveAmplitude);
    QCOMPARE(live.at(0).phase, livePhase);
}

// The test plays the source of an internal error and checks the link's own reaction. During a
// sweep the text is wrapped and passed on as an external error, while the sweep command stays the
// current one.
void TestCommandsFrames::errorParserOnSweepRaisesDataError()
{
    Commands c(false);
    QSignalSpy external(&c, &Commands::extError);
    c.setCurrentCommandIndex(Commands::indMGetLPointInArea);
    emit c.intError(QStringLiteral("Wait read response timeout 10:11:12"));
    QCOMPARE(external.count(), 1);
    QCOMPARE(external.at(0).at(0).toString(),
             QStringLiteral("mGetLPointInAreaError Wait read response timeout 10:11:12 если вы "
                            "видете эту ошибку - такого просто не может быть!"));
    QCOMPARE(c.getCurrentCommandIndex(), int(Commands::indMGetLPointInArea));
}

// The counterpart for commands other than the sweep: the same internal error raises no external
// error, and one during identification is not mistaken for an answer. The index is left as it was
// in both cases.
void TestCommandsFrames::errorParserOnOtherCommandOnlyLogs()
{
    Commands c(false);
    QSignalSpy external(&c, &Commands::extError);
    QSignalSpy identify(&c, &Commands::responseIdentify);
    c.setCurrentCommandIndex(Commands::indSetGenAmp);
    emit c.intError(QStringLiteral("Wait read response timeout 10:11:12"));
    c.setCurrentCommandIndex(Commands::indIdentify);
    emit c.intError(QStringLiteral("Power Off"));
    QCOMPARE(external.count(), 0);
    QCOMPARE(identify.count(), 0);
    QCOMPARE(c.getCurrentCommandIndex(), int(Commands::indIdentify));
}

// Spies store signal arguments as QVariant, and the signatures given as text need their types to
// be known by name, so registration matters to the tests above as well.
void TestCommandsFrames::allParametersIsRegisteredMetaType()
{
    Commands c(false);
    // fromName finds registered types and does not register them. It therefore has to come before
    // qMetaTypeId, which would register the type itself and hide a missing registration.
    const QMetaType type = QMetaType::fromName("Commands::QAllParameters");
    QVERIFY(type.isValid());
    QCOMPARE(type.id(), qMetaTypeId<Commands::QAllParameters>());
    QVERIFY(QMetaType::fromName("QList<QList<ushort>>").isValid());
    QVERIFY(QMetaType::fromName("QAChDataSet").isValid());
    // A default-constructed set has zeroed numbers and empty lists, which is what a rollback
    // without a readable answer can pass on.
    const Commands::QAllParameters empty;
    QCOMPARE(empty.parameterD1, 0.0);
    QVERIFY(empty.parameterRecords.isEmpty());
}

ORVIX_TEST_MAIN(TestCommandsFrames)
#include "tst_commands_frames.moc"
