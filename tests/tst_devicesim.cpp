/*
 * Drives the device simulator through the slave end of its pseudo-terminal, as a client program
 * would, and checks the bytes that come back and their timing. The first four tests leave the line
 * out and check the curve of the winding model by itself; the sweep tests then use the same model
 * to work out what the simulator should send. The line tests share one path: set options or
 * faults, start the simulator, open a Line on its path, write a request, read until enough bytes
 * came or the line fell silent. The path is asked for after the start, and each test builds its
 * own simulator, so no fault or counter carries over.
 */
#include "deviceprotocol.h"
#include "devicesimulator.h"
#include "measurement/democonnection.h"
#include "testenv.h"
#include "windingmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

const double pi = 3.14159265358979323846;

// Spaces only group the bytes for the reader; they are dropped before decoding.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The client side of the line, with plain POSIX calls so the simulator is checked on its own.
class Line
{
public:
    explicit Line(const QString &path)
    {
        // Non-blocking, so that the timeouts in read() come from poll() alone and a call cannot
        // hang the test.
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            // Raw mode is needed because the protocol is binary: a terminal's default settings
            // would echo bytes, hold them back until a line end, and translate or swallow values
            // such as 0D, 0A, 11 and 13.
            termios tio;
            ::tcgetattr(fd, &tio);
            ::cfmakeraw(&tio);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
    }
    ~Line()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool isOpen() const { return fd >= 0; }
    // A partial write counts as a failure, and so does a line that did not open, since write()
    // then returns -1.
    bool write(const QByteArray &bytes) const
    {
        return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // Reads until `expected` bytes came, nothing came within `firstMs`, or the line then stayed
    // quiet for `quietMs`.
    QByteArray read(int expected, int firstMs = 3000, int quietMs = 300,
                    bool *hungUp = nullptr) const
    {
        QByteArray answer;
        while (answer.size() < expected) {
            // Only POLLIN is asked for, but poll() also wakes for a hang-up, which the read below
            // then turns into the end of the loop.
            pollfd p = {fd, POLLIN, 0};
            if (::poll(&p, 1, answer.isEmpty() ? firstMs : quietMs) <= 0)
                break;
            char buffer[4096];
            // Takes whatever is there, up to the buffer, so the result can be longer than
            // `expected`; the tests use that to notice surplus bytes.
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            if (n <= 0) {
                // Set to true on end of file or error and never set to false, so the caller has to
                // initialise it.
                if (hungUp)
                    *hungUp = true;
                break;
            }
            answer.append(buffer, int(n));
        }
        return answer;
    }

private:
    int fd = -1;
};

// Builds a sweep request of 38 payload bytes: three doubles, a 16-bit and a 32-bit integer and one
// more double, in the byte order of the host. The row "MGetLPointInArea 17 points" below spells
// out the same layout by hand, which needs a little-endian host to agree.
QByteArray pointsRequest(double start, double stop, double seconds, quint32 points)
{
    QByteArray payload;
    // Appends the raw bytes of its argument, so the argument's type fixes the field width: 436
    // without the quint16 cast would take four bytes instead of two and shift the fields after it.
    auto put = [&payload](const auto &v) {
        payload.append(reinterpret_cast<const char *>(&v), sizeof(v));
    };
    put(start);
    put(stop);
    put(seconds);
    put(quint16(436));
    put(points);
    put(5.0);
    return DeviceProtocol::frame(DeviceProtocol::MGetLPointInArea, payload);
}

// A sweep answer is a run of 16-byte records, with the frequency as a double at offset 0 and the
// amplitude as a float at offset 8, followed by one echo byte. The index is not checked against
// the answer, so callers compare the size first.
double recordFrequency(const QByteArray &answer, int index)
{
    double f = 0;
    std::memcpy(&f, answer.constData() + 16 * index, sizeof(f));
    return f;
}

float recordAmplitude(const QByteArray &answer, int index)
{
    float a = 0;
    std::memcpy(&a, answer.constData() + 16 * index + 8, sizeof(a));
    return a;
}

// A failed check here returns from this helper only; the test is marked as failed but its caller
// runs on. The file is closed on return, so the text is on disk before the next sweep is
// requested.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

// The shortest way to ask whether the device still listens: a healthy simulator answers it with 14
// 00 01.
const QByteArray identify = hex("AA 01 00 AB");

} // namespace

// Qt Test runs the private slots in the order of declaration, and calls a slot once for each row
// of the slot with the same name and the suffix _data.
class TestDeviceSimulator : public QObject
{
    Q_OBJECT

private slots:
    void lowBandFollowsMagnetisingInductance();
    void firstDipAtSeriesCapacitanceResonance();
    void shortedTurnRaisesLowBandAndRemovesDip();
    void deformationMovesOnlyTheMidBand();

    void answersWithProtocolLayouts_data();
    void answersWithProtocolLayouts();
    void sweepIsLogSpaced();
    void sweepAnswersTheAnnouncedConnection();
    void badRequestsGetNoAnswer_data();
    void badRequestsGetNoAnswer();
    void scriptedFaults_data();
    void scriptedFaults();
    void stopsMidSweep();
    void takesAnyCombinationOfFaults();
    void hangUpComesBackOnTheLink();
    void closedPortLosesTheRestOfAnAnswer();
    void pacesBytesAndPoints();
    void faultSyntax();
};

void TestDeviceSimulator::lowBandFollowsMagnetisingInductance()
{
    const WindingModel model;
    // At 20 Hz an inductance of 60 has a reactance of 2*pi*20*60, about 7540; 50 / 7540 is about
    // 0.0066, which is -43.6 dB.
    const double expected = 20.0 * std::log10(50.0 / (2.0 * pi * 20.0 * 60.0));
    const WindingModel::Point p = model.response(20.0);
    QVERIFY2(std::abs(p.amplitudeDb - expected) < 1.0, qPrintable(QString::number(p.amplitudeDb)));
    QVERIFY2(p.phaseDeg < -70.0 && p.phaseDeg > -95.0, qPrintable(QString::number(p.phaseDeg)));
    // Inductive: 20 dB per decade down to the first resonance.
    QVERIFY(std::abs(model.response(200.0).amplitudeDb - p.amplitudeDb + 20.0) < 1.0);
}

// Scans on a logarithmic grid of 0.002 decades, about 0.46 % per step, and returns the grid
// frequency with the lowest amplitude. The result is no finer than that step, and of equal levels
// the lowest frequency wins. The starting level lies far above the curve, so the first point is
// taken.
static double deepestBetween(const WindingModel &model, double from, double to)
{
    double best = from;
    double level = 1e9;
    for (double lf = std::log10(from); lf <= std::log10(to); lf += 0.002) {
        const double a = model.response(std::pow(10.0, lf)).amplitudeDb;
        if (a < level) {
            level = a;
            best = std::pow(10.0, lf);
        }
    }
    return best;
}

void TestDeviceSimulator::firstDipAtSeriesCapacitanceResonance()
{
    const WindingModel model;
    const WindingModel::Parameters &p = model.parameters();
    // The series capacitances of the sections form a chain, so they divide by the number of
    // sections; the ground capacitances lie side by side, so they add up.
    const double cs = p.seriesCapacitance / p.sections;
    const double cg = p.groundCapacitance * p.sections;
    // The usual 1 / (2*pi*sqrt(L*C)), with the series capacitance reduced by a sixth of the ground
    // capacitance. This needs cs to be larger than cg / 6: otherwise the root is zero or not a
    // number, and the comparison below fails.
    const double expected = 1.0 / (2.0 * pi * std::sqrt(p.magnetisingInductance * (cs - cg / 6.0)));
    const double dip = deepestBetween(model, 300.0, 10000.0);
    QVERIFY2(std::abs(dip / expected - 1.0) < 0.15,
             qPrintable(QStringLiteral("%1 vs %2").arg(dip).arg(expected)));
    // The phase turns from inductive to capacitive across it.
    QVERIFY(model.response(dip / 2.0).phaseDeg < -45.0);
    // An octave to either side keeps the check away from the steep part of the phase curve at the
    // dip itself.
    QVERIFY(model.response(dip * 2.0).phaseDeg > 45.0);
}

void TestDeviceSimulator::shortedTurnRaisesLowBandAndRemovesDip()
{
    const WindingModel healthy(WindingModel::Kind::Healthy);
    const WindingModel shorted(WindingModel::Kind::ShortedTurn);
    for (double f : {20.0, 50.0, 100.0, 200.0, 500.0}) {
        const double rise = shorted.response(f).amplitudeDb - healthy.response(f).amplitudeDb;
        // 12 dB is a factor of about 4 in amplitude and 40 dB a factor of 100.
        QVERIFY2(rise > 12.0 && rise < 40.0,
                 qPrintable(QStringLiteral("%1 Hz: %2").arg(f).arg(rise)));
    }
    // Without the dip the level only falls from the low band to well past it.
    double previous = shorted.response(300.0).amplitudeDb;
    for (double lf = std::log10(300.0); lf <= std::log10(6000.0); lf += 0.01) {
        const double a = shorted.response(std::pow(10.0, lf)).amplitudeDb;
        // The first step of the scan is 300 Hz again, reached through a logarithm and a power, so
        // the small allowance absorbs rounding rather than a real rise.
        QVERIFY(a <= previous + 1e-9);
        previous = a;
    }
}

// Compares the two curves at three low frequencies, where they must agree within 0.2 dB, and then
// from 20 to 500 kHz, where a difference above 1 dB at one grid point is enough.
void TestDeviceSimulator::deformationMovesOnlyTheMidBand()
{
    const WindingModel healthy(WindingModel::Kind::Healthy);
    const WindingModel deformed(WindingModel::Kind::Deformed);
    for (double f : {20.0, 100.0, 500.0})
        QVERIFY(std::abs(deformed.response(f).amplitudeDb - healthy.response(f).amplitudeDb) < 0.2);
    double largest = 0.0;
    for (double lf = std::log10(20e3); lf <= std::log10(500e3); lf += 0.01) {
        const double f = std::pow(10.0, lf);
        largest = std::max(
            largest, std::abs(deformed.response(f).amplitudeDb - healthy.response(f).amplitudeDb));
    }
    QVERIFY2(largest > 1.0, qPrintable(QString::number(largest)));
}

// Each row is a complete request and the length of its answer, with the exact bytes where they do
// not depend on the model or on parameters. Apart from the two generator setters, whose answers
// begin with the echo of the request's last byte, the echo closes the answer; Identify is given by
// its fixed bytes.
void TestDeviceSimulator::answersWithProtocolLayouts_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("exact"); // empty: only the length and the echo byte
    QTest::newRow("Identify") << identify << 3 << hex("14 00 01");
    QTest::newRow("StartStopGen 1") << hex("AA 20 01 CB") << 2 << hex("01 CB");
    QTest::newRow("GenOutState 0") << hex("AA 22 00 CC") << 2 << hex("00 CC");
    // The amplitude travels in hundredths of a volt, low byte first: 5 V is 500, or 01F4, sent as
    // F4 01. The request's last byte sums the ones before it with the carry added back: AA + 19 +
    // F4 + 01 = 1B8, and B8 + 1 = B9. The answer holds that echo, the amplitude, and the
    // amplitude's own sum F4 + 01 = F5.
    QTest::newRow("SetGenAmp 5 V") << hex("AA 19 F4 01 B9") << 4 << hex("B9 F4 01 F5");
    QTest::newRow("SetGenFreq 50 Hz")
        << hex("AA 1A 00 00 00 00 00 00 49 40 4E") << 10 << hex("4E 00 00 00 00 00 00 49 40 89");
    QTest::newRow("AutoSignalCorrect")
        << hex("AA 63 00 00 00 00 00 40 8F 40 64 00 00 00 00 00 00 00 F0 BF B4 01 E8") << 1
        << hex("E8");
    QTest::newRow("GetAllParams") << hex("AA 02 00 AC") << 130 << QByteArray();
    QTest::newRow("MGetPeriod")
        << hex("AA 60 00 00 00 00 00 40 8F 40 00 00 00 00 00 00 F0 3F B4 01 01") << 2057
        << QByteArray();
    // 17 records of 16 bytes and the echo make 273 bytes.
    QTest::newRow("MGetLPointInArea 17 points")
        << hex("AA 62 00 00 00 00 00 00 34 40 00 00 00 00 00 00 59 40 00 00 00 00 00 00 F0 3F B4 "
               "01 11 00 00 00 00 00 00 00 00 00 14 40 66")
        << 273 << QByteArray();
}

void TestDeviceSimulator::answersWithProtocolLayouts()
{
    QFETCH(QByteArray, request);
    QFETCH(int, length);
    QFETCH(QByteArray, exact);
    DeviceSimulator sim(DeviceSimulator::fastOptions());
    QVERIFY(sim.start());
    Line line(sim.slavePath());
    QVERIFY(line.isOpen());
    QVERIFY(line.write(request));
    const QByteArray answer = line.read(length);
    // Comes before the look at the last byte, which an empty answer would not have.
    QCOMPARE(answer.size(), length);
    // One more short read shows that nothing follows the expected bytes.
    QCOMPARE(line.read(1, 50), QByteArray());
    if (!exact.isEmpty())
        QCOMPARE(answer.toHex(' '), exact.toHex(' '));
    else
        QCOMPARE(uint8_t(answer.back()), uint8_t(request.back()));
}

void TestDeviceSimulator::sweepIsLogSpaced()
{
    DeviceSimulator sim(DeviceSimulator::fastOptions());
    QVERIFY(sim.start());
    Line line(sim.slavePath());
    QVERIFY(line.write(pointsRequest(100.0, 2000000.0, 1.0, 860)));
    // The pause allowed between bytes is as long as the first wait, so a slow computation of the
    // points is not taken for the end of the answer.
    const QByteArray answer = line.read(16 * 860 + 1, 3000, 3000);
    QCOMPARE(answer.size(), 16 * 860 + 1);
    QCOMPARE(recordFrequency(answer, 0), 100.0);
    QVERIFY(std::abs(recordFrequency(answer, 859) / 2e6 - 1.0) < 1e-12);
    // Equal steps in the logarithm mean a constant ratio between neighbours. From 100 Hz to 2 MHz
    // in 860 points that is log10(20000) / 859, about 0.005 decades, compared here between the
    // first pair and a pair in the middle.
    const double step = std::log10(recordFrequency(answer, 1) / recordFrequency(answer, 0));
    QVERIFY(std::abs(std::log10(recordFrequency(answer, 500) / recordFrequency(answer, 499)) -
                     step) < 1e-9);
    float amplitude = 0;
    // Offset 8 is the amplitude of the first record, which belongs to 100 Hz.
    std::memcpy(&amplitude, answer.constData() + 8, sizeof(amplitude));
    QVERIFY(std::abs(amplitude - WindingModel().response(100.0).amplitudeDb) < 1e-3);
}

// The program's side-channel file picks the connection each sweep is answered for, the model
// file the unit's condition; without a readable connection the single winding answers as before.
void TestDeviceSimulator::sweepAnswersTheAnnouncedConnection()
{
    QTemporaryDir dir;
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.connectionFile = dir.filePath(QStringLiteral("connection"));
    options.modelFile = dir.filePath(QStringLiteral("model"));
    DeviceSimulator sim(options);
    QVERIFY(sim.start());
    Line line(sim.slavePath());
    // These must be the points the simulator picks for the request below: 20 to 200000 Hz is a
    // ratio of 10000, so three log-spaced points lie a factor of 100 apart.
    const QList<double> frequencies = {20.0, 2000.0, 200000.0};
    // Gives back an empty list when the write fails or the answer has the wrong length.
    const auto sweep = [&]() {
        QVector<float> amplitudes;
        if (!line.write(pointsRequest(20.0, 200000.0, 1.0, 3)))
            return amplitudes;
        const QByteArray answer = line.read(16 * 3 + 1, 3000, 3000);
        for (int i = 0; answer.size() == 16 * 3 + 1 && i < 3; ++i)
            amplitudes.append(recordAmplitude(answer, i));
        return amplitudes;
    };
    // Works out the amplitudes without the simulator. The fault has to be applied to the unit
    // before the model is built from it.
    const auto expected = [&](const QString &fault, const char *in, const char *out,
                              const char *linked) {
        TransformerUnit unit = *TransformerUnit::build(QStringLiteral("YNd11"), nullptr);
        UnitFault::parse(fault)->applyTo(&unit);
        const TransformerModel model(
            unit, *UnitConnection::fromFields(QString::fromLatin1(in), QString::fromLatin1(out),
                                              QString::fromLatin1(linked), QString(), nullptr));
        QVector<float> amplitudes;
        for (double f : frequencies)
            amplitudes.append(float(model.amplitudeDb(f)));
        return amplitudes;
    };
    // Lists of different length are unequal, so the empty list of a failed sweep cannot pass as a
    // match.
    const auto close = [](const QVector<float> &a, const QVector<float> &b) {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i)
            if (std::abs(a[i] - b[i]) > 1e-3f)
                return false;
        return true;
    };

    // No file yet: the single winding.
    QVector<float> lone;
    for (double f : frequencies)
        lone.append(float(WindingModel().response(f).amplitudeDb));
    QVERIFY(close(sweep(), lone));
    // Stays empty until a sweep has been answered for a connection read from the file.
    QVERIFY(!sim.lastConnection());

    // The file appears while the simulator runs, and the next sweep must use it without a restart.
    // The output is written as 0 while the expectation names it N: both have to mean the same
    // terminal.
    writeFile(options.connectionFile,
              DemoConnection::text(QStringLiteral("B"), QStringLiteral("0"), QString(), QString()));
    const QVector<float> healthyB = sweep();
    QVERIFY(close(healthyB, expected(QStringLiteral("healthy"), "B", "N", "")));
    QCOMPARE(sim.lastConnection()->input.name(), QStringLiteral("B"));

    // Only the condition changes; the connection announced before stays in force.
    writeFile(options.modelFile, "model=shorted-turn:B\n");
    const QVector<float> shortedB = sweep();
    QVERIFY(close(shortedB, expected(QStringLiteral("shorted-turn:B"), "B", "N", "")));
    QVERIFY(shortedB[0] > healthyB[0] + 3.0f);

    // The line break among the linked terminals must count as a separator like the space: the
    // expectation is a b c.
    writeFile(options.connectionFile, DemoConnection::text(QStringLiteral("B"), QStringLiteral("N"),
                                                           QStringLiteral("a b\nc"), QString()));
    QVERIFY(close(sweep(), expected(QStringLiteral("shorted-turn:B"), "B", "N", "a b c")));

    // A connection the unit cannot have: the leads measure nothing.
    writeFile(
        options.connectionFile,
        DemoConnection::text(QStringLiteral("Am"), QStringLiteral("N"), QString(), QString()));
    // The text itself is readable, so there is no fallback to the single winding; each of the
    // three points sits at -100 dB instead.
    QVERIFY(close(sweep(), QVector<float>(3, -100.0f)));

    // Unreadable text falls back to the single winding, the model file's fault on it.
    writeFile(options.connectionFile, "input=?\n");
    // The model file still says shorted-turn:B. A single winding has no phase B, so only the kind
    // of fault is carried over to it.
    QVector<float> loneShorted;
    for (double f : frequencies)
        loneShorted.append(
            float(WindingModel(WindingModel::Kind::ShortedTurn).response(f).amplitudeDb));
    QVERIFY(close(sweep(), loneShorted));
}

// Only the request with a known code and a wrong last byte (AC where the sum is AB) raises the
// rejected count; the other rows are passed over in silence without being counted.
void TestDeviceSimulator::badRequestsGetNoAnswer_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("rejected");
    QTest::newRow("bad checksum") << hex("AA 01 00 AC") << 1;
    QTest::newRow("unknown code") << hex("AA 10 BA") << 0;
    QTest::newRow("never sent command") << hex("AA 61 0B") << 0;
    QTest::newRow("noise without header") << hex("00 13 55 01") << 0;
}

void TestDeviceSimulator::badRequestsGetNoAnswer()
{
    QFETCH(QByteArray, request);
    QFETCH(int, rejected);
    DeviceSimulator sim(DeviceSimulator::fastOptions());
    QVERIFY(sim.start());
    Line line(sim.slavePath());
    QVERIFY(line.write(request));
    // The count is read after this wait, when the simulator has had time to take the request in.
    QCOMPARE(line.read(1, 300), QByteArray());
    QCOMPARE(sim.rejectedCount(), rejected);
    // The device still listens afterwards.
    QVERIFY(line.write(identify));
    // Leftovers of the bad request must not swallow the start of the next one.
    QCOMPARE(line.read(3), hex("14 00 01"));
}

// Each row is one fault in the text syntax and the answers to the same request sent repeatedly. In
// that syntax @ names the command, * the number of times, + the matching requests let through
// first, and = a value.
void TestDeviceSimulator::scriptedFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QList<QByteArray>>("answers"); // to the same request sent again and again
    // The echo CD comes back with its bits inverted, as 32; the fault is then used up and the
    // second answer is right.
    QTest::newRow("wrong echo once") << "wrong-echo@GenOutState" << hex("AA 22 01 CD")
                                     << QList<QByteArray>{hex("01 32"), hex("01 CD")};
    // The amplitude drops from 500 to 499, F4 01 to F3 01, and its sum follows to F4, so the
    // answer is consistent in itself and differs only in the value.
    QTest::newRow("amplitude one less, twice")
        << "amp-off-by-one*2" << hex("AA 19 F4 01 B9")
        << QList<QByteArray>{hex("B9 F3 01 F4"), hex("B9 F3 01 F4"), hex("B9 F4 01 F5")};
    QTest::newRow("wrong identity")
        << "wrong-identity" << identify << QList<QByteArray>{hex("14 00 02"), hex("14 00 01")};
    // One request passes, the next two get nothing, and the fourth is answered again.
    QTest::newRow("silent after one")
        << "silence@Identify*2+1" << identify
        << QList<QByteArray>{hex("14 00 01"), QByteArray(), QByteArray(), hex("14 00 01")};
    QTest::newRow("one byte short") << "wrong-length@StartStopGen" << hex("AA 20 01 CB")
                                    << QList<QByteArray>{hex("01"), hex("01 CB")};
    // No value is given in the text, so this row also fixes the default of 5.
    QTest::newRow("generator state byte 5")
        << "state-byte@StartStopGen" << hex("AA 20 01 CB") << QList<QByteArray>{hex("05 CB")};
    // Here the amplitude is right and its sum F5 is inverted to 0A.
    QTest::newRow("inner checksum")
        << "inner-checksum" << hex("AA 19 F4 01 B9") << QList<QByteArray>{hex("B9 F4 01 0A")};
    // The three extra bytes land between the state byte and the echo, so the answer grows from two
    // bytes to five.
    QTest::newRow("noise in the middle")
        << "noise=3" << hex("AA 20 01 CB") << QList<QByteArray>{hex("01 AE B7 A8 CB")};
    QTest::newRow("other command untouched")
        << "wrong-echo@GenOutState*inf" << hex("AA 20 01 CB") << QList<QByteArray>{hex("01 CB")};
}

void TestDeviceSimulator::scriptedFaults()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, request);
    QFETCH(QList<QByteArray>, answers);
    DeviceFault f;
    QString error;
    QVERIFY2(DeviceFault::parse(fault, &f, &error), qPrintable(error));
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.faults = {f};
    DeviceSimulator sim(options);
    QVERIFY(sim.start());
    Line line(sim.slavePath());
    // The same simulator serves the whole list, because the fault's counters have to run on from
    // one request to the next.
    for (const QByteArray &expected : answers) {
        QVERIFY(line.write(request));
        // Asks for one byte more than expected so that a surplus byte shows up; a correct answer
        // therefore ends by the 50 ms of quiet, and an expected silence after 200 ms.
        QCOMPARE(line.read(expected.size() + 1, expected.isEmpty() ? 200 : 3000, 50).toHex(' '),
                 expected.toHex(' '));
    }
}

void TestDeviceSimulator::stopsMidSweep()
{
    DeviceSimulator sim(DeviceSimulator::fastOptions());
    sim.addFault(
        DeviceFault::make(DeviceFault::Kind::StopAfter, DeviceProtocol::MGetLPointInArea, 1, 3));
    QVERIFY(sim.start());
    Line line(sim.slavePath());
    QVERIFY(line.write(pointsRequest(20.0, 100.0, 0.1, 17)));
    // Stopped after 3 points: 3 * 16 = 48 bytes and no echo. The fault applies once, so the second
    // sweep is complete with its 273 bytes.
    QCOMPARE(line.read(273, 3000, 300).size(), 48);
    QVERIFY(line.write(pointsRequest(20.0, 100.0, 0.1, 17)));
    QCOMPARE(line.read(273).size(), 273);
}

// Faults that act on the same request must not trip over each other's changes to the answer (a
// sweep already stopped has no echo for fewer-points to keep): after each pair, and after all of
// them at once, the device still answers the next request.
void TestDeviceSimulator::takesAnyCombinationOfFaults()
{
    using Kind = DeviceFault::Kind;
    const QList<QPair<Kind, int>> kinds = {
        {Kind::WrongEcho, 0},     {Kind::WrongLength, -1},  {Kind::WrongLength, 3},
        {Kind::WrongIdentity, 0}, {Kind::AmpOffByOne, 0},   {Kind::Silence, 0},
        {Kind::StopAfter, 0},     {Kind::StopAfter, 2},     {Kind::Garbage, 7},
        {Kind::StateByte, 5},     {Kind::InnerChecksum, 0}, {Kind::FewerPoints, 1},
        {Kind::FewerPoints, 40},  {Kind::Noise, 7}};
    const QList<QPair<int, QByteArray>> requests = {
        {DeviceProtocol::MGetLPointInArea, pointsRequest(20.0, 100.0, 0.0, 17)},
        {DeviceProtocol::SetGenAmp, hex("AA 19 F4 01 B9")},
        {DeviceProtocol::StartStopGen, hex("AA 20 01 CB")}};
    QList<QList<QPair<Kind, int>>> combinations;
    // Each unordered pair of the 14 entries once, which is 91 pairs, including two entries of one
    // kind with different values. With the full list added, that makes 92 combinations for each
    // request.
    for (int a = 0; a < kinds.size(); ++a)
        for (int b = a + 1; b < kinds.size(); ++b)
            combinations.append({kinds[a], kinds[b]});
    combinations.append(kinds);

    DeviceSimulator sim(DeviceSimulator::fastOptions());
    QVERIFY(sim.start());
    Line line(sim.slavePath());
    for (const auto &request : requests) {
        for (const auto &combination : combinations) {
            QStringList names;
            // A fault that did not fire in the previous round would otherwise still be waiting.
            sim.clearFaults();
            for (const auto &[kind, value] : combination) {
                sim.addFault(DeviceFault::make(kind, request.first, 1, value));
                names << QString::number(int(kind)) + QLatin1Char('=') + QString::number(value);
            }
            const QString what = names.join(QLatin1Char(' ')) + QStringLiteral(" on ") +
                                 QString::number(request.first);
            QVERIFY2(line.write(request.second), qPrintable(what));
            // The count can never be reached, so this drains the faulty answer until 30 ms of
            // quiet. Its content does not matter here.
            line.read(INT_MAX, 100, 30);
            QVERIFY2(line.write(identify), qPrintable(what));
            // A slow build may still be sending the end of the faulty answer: the identity must
            // follow it.
            QByteArray answer;
            QElapsedTimer wait;
            wait.start();
            while (!answer.endsWith(hex("14 00 01")) && wait.elapsed() < 3000)
                answer += line.read(INT_MAX, 100, 30);
            QVERIFY2(answer.endsWith(hex("14 00 01")), qPrintable(what));
        }
    }
}

void TestDeviceSimulator::hangUpComesBackOnTheLink()
{
    QTemporaryDir dir;
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.linkPath = dir.filePath(QStringLiteral("device"));
    options.faults = {
        DeviceFault::make(DeviceFault::Kind::HangUp, DeviceProtocol::Identify, 1, 100)};
    DeviceSimulator sim(options);
    QVERIFY(sim.start());
    QCOMPARE(QFile::symLinkTarget(options.linkPath), sim.slavePath());
    {
        // The block closes this descriptor before the link is opened again.
        Line line(options.linkPath);
        QVERIFY(line.write(identify));
        bool hungUp = false;
        QCOMPARE(line.read(3, 1000, 1000, &hungUp), QByteArray());
        QVERIFY(hungUp);
    }
    // The new pty may reuse the old number, so only a working line tells it came back.
    auto answersOnLink = [&options] {
        // Opens the link afresh on each attempt, since a descriptor of the old terminal does not
        // come back to life, and the link may lead nowhere for a while.
        Line line(options.linkPath);
        return line.isOpen() && line.write(identify) && line.read(3, 200) == hex("14 00 01");
    };
    QTRY_VERIFY(answersOnLink());
    // The link has to follow the simulator to its new terminal, and stop() has to remove it.
    QCOMPARE(QFile::symLinkTarget(options.linkPath), sim.slavePath());
    sim.stop();
    QVERIFY(!QFile::exists(options.linkPath));
}

void TestDeviceSimulator::closedPortLosesTheRestOfAnAnswer()
{
    DeviceSimulator sim;
    // At the real line rate the 13761 bytes of this answer take roughly 0.7 s, so the port closes
    // while most of it is still unsent.
    sim.setPacing(DeviceSimulator::realLineRate, 0.0);
    QVERIFY(sim.start());
    {
        Line line(sim.slavePath());
        QVERIFY(line.write(pointsRequest(100.0, 2000000.0, 1.0, 860)));
        QVERIFY(!line.read(100).isEmpty());
    }
    // Opened again before the device noticed, the port would get the rest of the answer, as a
    // real line would.
    QTRY_COMPARE(sim.closesSeen(), 1);
    Line again(sim.slavePath());
    QCOMPARE(again.read(1, 100), QByteArray());
    QVERIFY(again.write(identify));
    // Asks for four bytes where three are due, so a leftover of the old answer would be seen.
    QCOMPARE(again.read(4, 3000, 100), hex("14 00 01"));
}

void TestDeviceSimulator::pacesBytesAndPoints()
{
    DeviceSimulator sim;
    sim.setPacing(DeviceSimulator::realLineRate, 0.0);
    QVERIFY(sim.start());
    Line line(sim.slavePath());
    // 2057 bytes at the line rate take about 108 ms; the measuring time is not waited for.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(line.write(hex("AA 60 00 00 00 00 00 40 8F 40 00 00 00 00 00 00 F0 3F B4 01 01")));
    QCOMPARE(line.read(2057, 1000).size(), 2057);
    QVERIFY2(timer.elapsed() >= 95 && timer.elapsed() < 600,
             qPrintable(QString::number(timer.elapsed())));

    // The pacing is changed on a running simulator: bytes go out without a rate limit, and the
    // measuring time is stretched by two. Five points of 0.02 s then take 5 * 0.02 * 2 = 0.2 s.
    sim.setPacing(0.0, 2.0);
    timer.restart();
    QVERIFY(line.write(pointsRequest(20.0, 100.0, 0.02, 5)));
    QCOMPARE(line.read(81, 1000).size(), 81);
    QVERIFY2(timer.elapsed() >= 190 && timer.elapsed() < 800,
             qPrintable(QString::number(timer.elapsed())));
}

void TestDeviceSimulator::faultSyntax()
{
    DeviceFault f;
    QString error;
    QVERIFY(DeviceFault::parse(QStringLiteral("silence@Identify*inf"), &f, &error));
    QCOMPARE(f.kind, DeviceFault::Kind::Silence);
    QCOMPARE(f.command, int(DeviceProtocol::Identify));
    // Without end is stored as -1.
    QCOMPARE(f.times, -1);
    QVERIFY(DeviceFault::parse(QStringLiteral("hang-up@0x62*2+3=1500"), &f, &error));
    QCOMPARE(f.kind, DeviceFault::Kind::HangUp);
    // A command may be given by number as well as by name; 0x62 is the code of the sweep request.
    QCOMPARE(f.command, 0x62);
    QCOMPARE(f.times, 2);
    QCOMPARE(f.skip, 3);
    QCOMPARE(f.value, 1500);
    // stop-after needs a value, unlike state-byte, which has a default. The next two texts fail on
    // the command name and on the kind of fault.
    QVERIFY(!DeviceFault::parse(QStringLiteral("stop-after"), &f, &error));
    QVERIFY(!DeviceFault::parse(QStringLiteral("wrong-echo@SelfTest"), &f, &error));
    QVERIFY(!DeviceFault::parse(QStringLiteral("melt"), &f, &error));
}

// A Q_OBJECT class declared in a .cpp file needs its moc output included after it, or its
// meta-object is missing at link time.
ORVIX_TEST_MAIN(TestDeviceSimulator)
#include "tst_devicesim.moc"
