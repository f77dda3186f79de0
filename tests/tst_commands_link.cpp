/*
 * Drives a Commands link against simulated devices and checks how it finds a device, decodes
 * answers, asks for repeats and handles long sweeps. Each test starts its simulators, some with
 * faults, lists their port names in the shared ListedPorts that init() installs as the port
 * source, and then creates the link. Tests of a single request first call identify(), which leaves
 * the link connected and idle. Repeater resends on a rollback, AtAnswer reads the link's state at
 * the moment of a signal, and WorkerSignals collects what the worker thread emits. Answers arrive
 * through the event loop, so the tests wait with spies and QTRY macros instead of sleeping.
 */
#include "device/commands.h"
#include "devicesimulator.h"
#include "settings/qtransformermodulesettings.h"
#include "testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// Request codes as the simulator sees them: it counts requests and applies faults by code, while
// the link names its commands by the ind... indices. The two numberings must not be mixed. Codes
// needed in a single test are written there as literals, such as 0x63 for the signal correction or
// 0x20 for the generator start.
constexpr quint8 codeIdentify = 0x01;
constexpr quint8 codeMGetLPointInArea = 0x62;

// A port list the tests can rewrite at will. The list is returned as it stands at the time of the
// call, so a test can take a port away while a link exists, as
// candidateListShrunkBelowCurrentIndex() does.
class ListedPorts : public PortSource
{
public:
    QList<PortDescription> ports;
    QList<PortDescription> availablePorts() const override { return ports; }
};

// The default identifiers make the port a candidate for the link without any setting. Tests that
// pass other identifiers get a port the link ignores unless its name is configured. The path
// serves as both port name and system location.
PortDescription usbPort(const QString &path, quint16 vendor = 0x0403, quint16 product = 0x6001)
{
    PortDescription port;
    port.portName = path;
    port.systemLocation = path;
    port.description = QStringLiteral("FT232R USB UART");
    port.vendorIdentifier = vendor;
    port.productIdentifier = product;
    return port;
}

// Returns null when the simulator cannot start, so each caller checks the pointer with QVERIFY
// before it asks for portName(). With no faults given the device answers correctly; the fast
// options keep the tests short, and a test that needs real timing calls setPacing() afterwards.
std::unique_ptr<DeviceSimulator> startSimulator(const QList<DeviceFault> &faults = {})
{
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.faults = faults;
    auto simulator = std::make_unique<DeviceSimulator>(options);
    QString error;
    if (!simulator->start(&error)) {
        qWarning() << "simulator did not start:" << error;
        return nullptr;
    }
    return simulator;
}

// The requests the measurement run sends, with the arguments it uses.
void sendRequest(Commands &link, int index)
{
    // decoderAgainstDevice() compares the answers with these arguments, so a value changed here
    // has to be changed there too: amplitude 5.0 comes back as 500, frequency 50.0 as 50.0, and
    // the sweep must give 10 points from 20 to 2000.
    switch (index) {
    case Commands::indStartStopGen:
        link.startStopGen(1);
        break;
    case Commands::indGenOutState:
        link.genOutState(1);
        break;
    case Commands::indSetGenAmp:
        link.setGenAmp(5.0);
        break;
    case Commands::indSetGenFreq:
        link.setGenFreq(50.0);
        break;
    case Commands::indAutoSignalCorrect:
        link.autoSignalCorrect(1000.0, 100, -1.0, 436);
        break;
    case Commands::indMGetPeriod:
        link.mGetPeriod(1000.0, 1.0, 436);
        break;
    case Commands::indMGetLPointInArea:
        link.mGetLPointInArea(20.0, 2000.0, 0.001, 436, 10, 5.0);
        break;
    case Commands::indGetAllParams:
        link.getAllParams();
        break;
    default:
        // QFAIL records the failure and returns from this helper only; the calling test goes on.
        QFAIL("no request for this command");
    }
}

// Gives the signal as a string so that one data-driven test can connect to and spy on signals with
// different parameter lists. Such strings are matched at run time, so a spelling that differs from
// the declaration compiles and only makes the connection fail. An index without a case of its own
// gets the signal of GetAllParams.
const char *responseSignal(int index)
{
    switch (index) {
    case Commands::indStartStopGen:
        return SIGNAL(responseStartStopGen(bool, char, bool));
    case Commands::indGenOutState:
        return SIGNAL(responseGenOutState(bool, char, bool));
    case Commands::indSetGenAmp:
        return SIGNAL(responseSetGenAmp(bool, ushort));
    case Commands::indSetGenFreq:
        return SIGNAL(responseSetGenFreq(bool, double));
    case Commands::indAutoSignalCorrect:
        return SIGNAL(responseAutoSignalCorrect(bool, bool));
    case Commands::indMGetPeriod:
        return SIGNAL(responseMGetPeriod(bool, QList<QList<ushort>>, ulong, ulong));
    case Commands::indMGetLPointInArea:
        return SIGNAL(responseMGetLPointInArea(bool, QList<QAChDataSet>));
    default:
        return SIGNAL(responseGetAllParams(bool, Commands::QAllParameters));
    }
}

} // namespace

// Plays the main window's part on a rollback: the request is repeated at once, from inside the
// answer's signal, as the window's handlers do.
class Repeater : public QObject
{
    Q_OBJECT

public:
    Repeater(Commands *link, int index) : link(link), index(index) {}

public slots:
    // Takes only the first argument of the answer signal. Every signal that responseSignal()
    // returns starts with the rollback flag, and a slot may have fewer parameters than the signal,
    // so this one slot fits them all.
    void answered(bool rollback)
    {
        if (rollback)
            sendRequest(*link, index);
    }
    // Identification is repeated through findDevice(), since sendRequest() has no case for it.
    void identified(bool rollback)
    {
        if (rollback)
            link->findDevice();
    }

private:
    Commands *link;
    int index;
};

// What the link and the devices looked like each time one of the link's answers was handed on.
// Read only after a wait, the link may already be busy again with the identification poll, which
// goes out whenever the link is idle and can land in the same round of events as the answer.
class AtAnswer : public QObject
{
    Q_OBJECT

public:
    // The defaults are values that no check expects: -1 is the command index of an idle link, so
    // -2 cannot pass for one. A reading that was never taken therefore fails the comparison
    // instead of matching by accident.
    struct Reading
    {
        int commandIndex = -2;
        int connectionState = -1;
        int portIndex = -1;
        QList<int> identifyRequests; // per device, in the order given
    };

    // Neither the link nor the devices are owned. Declared after them in a test, this object is
    // destroyed first, and its connections go with it.
    explicit AtAnswer(Commands *link, QList<DeviceSimulator *> devices = {})
        : link(link), devices(std::move(devices))
    {}
    QList<Reading> readings;
    // Gives a default Reading when nothing was recorded, so it may be called before the first
    // answer.
    Reading last() const { return readings.isEmpty() ? Reading() : readings.last(); }
    // The answer that identified the device; later polls add readings of their own.
    Reading identified() const
    {
        // State 2 means the device was identified. Until such a reading exists the default is
        // returned, with state -1, which lets a test poll this in a QTRY macro.
        for (const Reading &reading : readings)
            if (reading.connectionState == 2)
                return reading;
        return Reading();
    }

public slots:
    void record()
    {
        // Connected in the link's own thread, this runs inside the emit, before control returns to
        // the event loop. Slots run in the order they were connected: where a Repeater was
        // connected earlier, the reading taken at a rollback already shows the link busy with the
        // repeat, and only the reading of the final answer shows it idle.
        Reading reading;
        reading.commandIndex = link->getCurrentCommandIndex();
        reading.connectionState = link->getConnectionState();
        reading.portIndex = link->getCurrentPortIndex();
        for (DeviceSimulator *device : devices)
            reading.identifyRequests << device->requestCount(codeIdentify);
        readings << reading;
    }

private:
    Commands *link;
    QList<DeviceSimulator *> devices;
};

// Records the worker's signals in the thread that emits them, under a lock of its own, so that
// nothing the worker sends is read while it is being written. Declare it before the link.
class WorkerSignals
{
public:
    // The lambdas are connected without a receiver object, so they run directly in the emitting
    // thread and need no event loop to deliver them. They also hold a bare pointer to this object,
    // which must therefore outlive the link: declared before it, it is destroyed after it.
    void watch(Commands &link)
    {
        QObject::connect(&link, &Commands::response,
                         [this](const QByteArray &s) { add(responseList, s); });
        QObject::connect(&link, &Commands::intError,
                         [this](const QString &s) { add(errorList, s); });
        QObject::connect(&link, &Commands::pointsRecieved, [this](int s) { add(countList, s); });
        QObject::connect(&link, &Commands::startRanges,
                         [this](const QAChDataSet &s) { add(firstList, s); });
        QObject::connect(&link, &Commands::midwayResponse,
                         [this](const QList<QAChDataSet> &s) { add(batchList, s); });
    }
    // Drops what the identification left behind, so that a test can count the responses and errors
    // of its own request. Counts, first points and batches are kept.
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        responseList.clear();
        errorList.clear();
    }
    QList<QByteArray> responses() const { return get(responseList); }
    QList<QString> errors() const { return get(errorList); }
    QList<int> counts() const { return get(countList); }
    QList<QAChDataSet> firsts() const { return get(firstList); }
    QList<QList<QAChDataSet>> batches() const { return get(batchList); }

private:
    // The list is passed by reference and touched only once the lock is held. The same holds for
    // get(), whose caller names the list without reading it.
    template <typename T> void add(QList<T> &list, const T &value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.append(value);
    }
    // Returns a copy made under the lock. The worker may append to the member afterwards without
    // changing what the test is looking at.
    template <typename T> QList<T> get(const QList<T> &list) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return list;
    }

    mutable std::mutex mutex;
    QList<QByteArray> responseList;
    QList<QString> errorList;
    QList<int> countList;
    QList<QAChDataSet> firstList;
    QList<QList<QAChDataSet>> batchList;
};

class TestCommandsLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void identifiesTheDevice_data();
    void identifiesTheDevice();
    void noCandidateSendsNothingAndSuspendsPolls();
    void deviceOnSecondCandidateAfterReadTimeout_data();
    void deviceOnSecondCandidateAfterReadTimeout();
    void silentLastCandidateGivesPowerOffAndPollRetries();
    void wrongIdentityRepeatsFiveTimesThenNextCandidate();
    void candidateListShrunkBelowCurrentIndex();
    void requestHandedOverWhileBusyIsNotLost();
    void answerOfSupersededRequestIsDropped();

    void decoderAgainstDevice_data();
    void decoderAgainstDevice();
    void generatorStatusErrorCarriesHexAnswer();
    void shortAnswerIsStillEmitted();
    void babblingDeviceIsCutOff();

    void sweepStreamedInManyPieces();
    void sweepCompleteAtFirstReadIsNotStreamed();
    void sweepThatStopsMidStreamEndsWithinBound();
    void silentSweepIsReportedAsNoAnswer();
    void destroyingLinkMidSweepEndsWorker();

private:
    // Finds the device through discovery and waits until the link is idle again, so that the
    // next request cannot meet an identification poll in flight.
    bool identify(Commands &link);

    // Installed as the port source by pointer, so it is a member of the test object and outlives
    // every link a test creates.
    ListedPorts ports;
};

// Runs before each test function and each data row. An empty port name in the settings takes back
// what the configured row of identifiesTheDevice() stored; otherwise later tests would look for a
// port that is gone.
void TestCommandsLink::init()
{
    ports.ports.clear();
    PortSource::setInstance(&ports);
    QTransformerModuleSettings().setDevicePortName(QString());
}

// Runs after the test function has returned, when the link, a local there, is already destroyed
// and can no longer ask for ports.
void TestCommandsLink::cleanup()
{
    PortSource::setInstance(nullptr);
}

// Returns false if the link is not connected and idle within five seconds. State 2 alone is not
// enough, because a command may still be current; -1 as the command index says that none is. The
// wait runs the event loop, without which the answers would not be delivered.
bool TestCommandsLink::identify(Commands &link)
{
    link.findDevice();
    return QTest::qWaitFor(
        [&link] { return link.getConnectionState() == 2 && link.getCurrentCommandIndex() == -1; },
        5000);
}

void TestCommandsLink::identifiesTheDevice_data()
{
    QTest::addColumn<bool>("configured");
    QTest::newRow("by USB identifiers") << false;
    QTest::newRow("by Device/PortName, any identifiers") << true;
}

void TestCommandsLink::identifiesTheDevice()
{
    QFETCH(bool, configured);
    auto device = startSimulator();
    QVERIFY(device);
    if (configured) {
        // These identifiers differ from the defaults of usbPort(), so in this row only the
        // configured port name can make the port a candidate.
        ports.ports = {usbPort(device->portName(), 0x10C4, 0xEA60)};
        QTransformerModuleSettings().setDevicePortName(device->portName());
    } else {
        ports.ports = {usbPort(device->portName())};
    }

    Commands link(true);
    AtAnswer atAnswer(&link, {device.get()});
    connect(&link, &Commands::responseIdentify, &atAnswer, &AtAnswer::record);
    QSignalSpy identified(&link, &Commands::responseIdentify);
    link.findDevice();
    // findDevice() reports state 1 before it returns, with no event loop in between: a candidate
    // exists, but no device has been identified on it yet. The arguments are the rollback flag and
    // the connection state.
    QCOMPARE(identified.count(), 1);
    QCOMPARE(identified.at(0), QList<QVariant>({false, 1}));
    QCOMPARE(link.getReopenPort(), true);

    QTRY_COMPARE(identified.count(), 2);
    QCOMPARE(identified.at(1), QList<QVariant>({false, 2}));
    QCOMPARE(link.getConnectionState(), 2);
    QCOMPARE(link.getReopenPort(), false);
    // The spy and the recorder hang on the same signal, so reading 1 belongs to the second
    // emission, the one with state 2. The link is already idle when it announces the device, which
    // lets a handler send its next request from within the signal.
    QCOMPARE(atAnswer.readings.at(1).commandIndex, -1);
    QCOMPARE(link.getCurrentPortIndex(), 0);
    QCOMPARE(atAnswer.readings.at(1).identifyRequests, QList<int>{1});

    // While idle the poll identifies again once a second and the state stays.
    QTRY_VERIFY_WITH_TIMEOUT(device->requestCount(codeIdentify) >= 2, 3000);
    // The request count rises when the device receives the poll, before the answer is back at the
    // link, so the third signal has to be waited for separately.
    QTRY_COMPARE(identified.count(), 3);
    QCOMPARE(identified.at(2), QList<QVariant>({false, 2}));
}

void TestCommandsLink::noCandidateSendsNothingAndSuspendsPolls()
{
    auto device = startSimulator();
    QVERIFY(device);
    // The device is running and would answer, but its identifiers are not ones the link accepts
    // and no port name is configured. The zero request count further down thus proves that the
    // port was left alone.
    ports.ports = {usbPort(device->portName(), 0x1A86, 0x7523)};

    WorkerSignals seen;
    Commands link(true);
    seen.watch(link);
    QSignalSpy identified(&link, &Commands::responseIdentify);
    // findDevice() is not called here: the link starts its first identification by itself. With no
    // candidate it reports state 0 and the error text, and the identify command stays current.
    QVERIFY(identified.wait(3000)); // the first poll
    QCOMPARE(identified.at(0), QList<QVariant>({false, 0}));
    QCOMPARE(seen.errors(), QList<QString>{QStringLiteral("Not Connected")});
    QCOMPARE(link.getConnectionState(), 0);
    QCOMPARE(link.getCurrentCommandIndex(), int(Commands::indIdentify));
    QCOMPARE(link.getReopenPort(), true);

    // The command stays current, so later polls stay away.
    QVERIFY(!identified.wait(1600));
    QCOMPARE(device->requestCount(codeIdentify), 0);
    QVERIFY(!link.isRunning());
}

void TestCommandsLink::deviceOnSecondCandidateAfterReadTimeout_data()
{
    QTest::addColumn<bool>("russian");
    QTest::newRow("English texts") << false;
    QTest::newRow("Russian texts") << true;
}

void TestCommandsLink::deviceOnSecondCandidateAfterReadTimeout()
{
    QFETCH(bool, russian);
    QTranslator translator;
    if (russian) {
        // The expected error text is Russian in this row, so the translator has to be in place
        // before the link produces its messages.
        QVERIFY(translator.load(QStringLiteral(":/Orvix_ru.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    auto silent = startSimulator({DeviceFault::make(DeviceFault::Kind::Silence, -1, -1)});
    auto device = startSimulator();
    QVERIFY(silent && device);
    // The order of the list is the order of the attempts: the silent port is index 0, the working
    // device index 1.
    ports.ports = {usbPort(silent->portName()), usbPort(device->portName())};

    WorkerSignals seen;
    Commands link(true);
    seen.watch(link);
    AtAnswer atAnswer(&link, {silent.get(), device.get()});
    connect(&link, &Commands::responseIdentify, &atAnswer, &AtAnswer::record);
    QSignalSpy identified(&link, &Commands::responseIdentify);
    QElapsedTimer timer;
    timer.start();
    link.findDevice();
    // Reported connected once the output, of which nothing was known, is switched off.
    QTRY_VERIFY_WITH_TIMEOUT(atAnswer.identified().connectionState == 2, 3000);
    // The silent port has to run into its 400 ms read timeout before the second one is tried, so a
    // faster success would mean that the first candidate was skipped.
    QVERIFY(timer.elapsed() >= 400);
    QCOMPARE(link.getCurrentPortIndex(), 1);
    // One request per port: a timeout moves the link on at once, unlike a wrong identity, which is
    // repeated first. The counts come from the recorded reading because a later poll would raise
    // them.
    QCOMPARE(atAnswer.identified().identifyRequests, (QList<int>{1, 1}));
    QCOMPARE(identified.last(), QList<QVariant>({false, 2}));
    const QString timeout = russian ? QStringLiteral("Закончилось время ожидания чтения из порта ")
                                    : QStringLiteral("Wait read response timeout ");
    // The timeout message is the second error recorded, so the size is checked before at(1) is
    // used. Only the start of the text is compared.
    const QList<QString> errors = seen.errors();
    QVERIFY(errors.size() >= 2);
    QVERIFY2(errors.at(1).startsWith(timeout), qPrintable(errors.at(1)));
    QCoreApplication::removeTranslator(&translator);
}

void TestCommandsLink::silentLastCandidateGivesPowerOffAndPollRetries()
{
    auto silent = startSimulator({DeviceFault::make(DeviceFault::Kind::Silence, -1, -1)});
    QVERIFY(silent);
    ports.ports = {usbPort(silent->portName())};

    Commands link(true);
    AtAnswer atAnswer(&link);
    connect(&link, &Commands::responseIdentify, &atAnswer, &AtAnswer::record);
    QSignalSpy identified(&link, &Commands::responseIdentify);
    link.findDevice();
    // The first signal comes from findDevice() itself, the second after the read timeout. Both
    // carry state 1, so the count tells them apart and the state does not.
    QTRY_COMPARE(identified.count(), 2);
    QCOMPARE(identified.at(1), QList<QVariant>({false, 1}));
    QCOMPARE(link.getConnectionState(), 1);
    // The command is released after the timeout, and so the poll can try the same port again. With
    // no candidate at all the command stays current and the polls stop, as
    // noCandidateSendsNothingAndSuspendsPolls() shows.
    QCOMPARE(atAnswer.readings.at(1).commandIndex, -1);
    QCOMPARE(link.getReopenPort(), true);
    QTRY_COMPARE_WITH_TIMEOUT(silent->requestCount(codeIdentify), 2, 3000);
}

void TestCommandsLink::wrongIdentityRepeatsFiveTimesThenNextCandidate()
{
    // The fault covers the identify code only, and with a count of -1 it lasts through all six
    // requests this port receives.
    auto impostor =
        startSimulator({DeviceFault::make(DeviceFault::Kind::WrongIdentity, codeIdentify, -1)});
    auto device = startSimulator();
    QVERIFY(impostor && device);
    ports.ports = {usbPort(impostor->portName()), usbPort(device->portName())};

    Commands link(true);
    // The link only asks for a repeat through the rollback flag; sending it is left to the
    // receiver. Without this object the link would not get its five repeats from the signal.
    Repeater window(&link, Commands::indIdentify);
    connect(&link, SIGNAL(responseIdentify(bool, int)), &window, SLOT(identified(bool)));
    AtAnswer atAnswer(&link, {impostor.get(), device.get()});
    connect(&link, &Commands::responseIdentify, &atAnswer, &AtAnswer::record);
    QSignalSpy identified(&link, &Commands::responseIdentify);
    link.findDevice();
    QTRY_VERIFY_WITH_TIMEOUT(atAnswer.identified().connectionState == 2, 5000);
    QCOMPARE(link.getCurrentPortIndex(), 1);
    // Six requests are the first one and five repeats. The sixth wrong answer raises no rollback
    // but moves the link to the next port, which needs a single request; hence {6, 1} here and
    // five rollbacks below.
    QCOMPARE(atAnswer.identified().identifyRequests, (QList<int>{6, 1}));
    int rollbacks = 0;
    for (const QList<QVariant> &args : identified)
        rollbacks += args.at(0).toBool() ? 1 : 0;
    QCOMPARE(rollbacks, 5);
}

void TestCommandsLink::candidateListShrunkBelowCurrentIndex()
{
    auto silent = startSimulator({DeviceFault::make(DeviceFault::Kind::Silence, -1, -1)});
    auto device = startSimulator();
    QVERIFY(silent && device);
    ports.ports = {usbPort(silent->portName()), usbPort(device->portName())};

    Commands link(true);
    QVERIFY(identify(link));
    // The link has to stand on index 1 first, so that the shortened list, whose only index is 0,
    // no longer contains its current position.
    QCOMPARE(link.getCurrentPortIndex(), 1);

    // The first bridge is unplugged; the device is now the only candidate, at index 0.
    ports.ports = {usbPort(device->portName())};
    AtAnswer atAnswer(&link, {device.get()});
    connect(&link, &Commands::responseIdentify, &atAnswer, &AtAnswer::record);
    link.findDevice();
    // Checked straight after the call: the index is brought back into range and the port marked
    // for reopening before any answer arrives.
    QCOMPARE(link.getCurrentPortIndex(), 0);
    QCOMPARE(link.getReopenPort(), true);
    QTRY_VERIFY(!atAnswer.readings.isEmpty());
    // The link was connected before, so no signal with state 1 comes first and the first reading
    // is already the answer. The device then has two identify requests, one from identify() and
    // one from this search.
    QCOMPARE(atAnswer.readings.at(0).connectionState, 2);
    QCOMPARE(atAnswer.readings.at(0).identifyRequests, QList<int>{2});
    QCOMPARE(atAnswer.readings.at(0).portIndex, 0);
    QCOMPARE(link.getReopenPort(), false);
}

void TestCommandsLink::requestHandedOverWhileBusyIsNotLost()
{
    auto silent = startSimulator({DeviceFault::make(DeviceFault::Kind::Silence, -1, -1)});
    QVERIFY(silent);
    ports.ports = {usbPort(silent->portName())};

    Commands link(true);
    link.findDevice();
    // The worker now waits 400 ms for an answer. A device change hands over a second
    // identification meanwhile; it must go out as soon as the first one has timed out, not
    // only when the next poll comes round a second later.
    QTRY_COMPARE(silent->requestCount(codeIdentify), 1);
    QElapsedTimer timer;
    timer.start();
    link.findDevice();
    QTRY_COMPARE_WITH_TIMEOUT(silent->requestCount(codeIdentify), 2, 2000);
    // The first request times out about 400 ms after it was sent, and a poll would come a second
    // after that. The limit of 700 ms lies between the two, so only a request sent on directly
    // after the timeout passes.
    QVERIFY2(timer.elapsed() < 700, qPrintable(QString::number(timer.elapsed())));
}

void TestCommandsLink::answerOfSupersededRequestIsDropped()
{
    auto device = startSimulator();
    QVERIFY(device);
    // The correction takes half a second at the device's own speed.
    device->setPacing(0.0, 1.0);
    ports.ports = {usbPort(device->portName())};

    WorkerSignals seen;
    Commands link(true);
    seen.watch(link);
    QSignalSpy corrected(&link, &Commands::responseAutoSignalCorrect);
    QSignalSpy started(&link, &Commands::responseStartStopGen);
    QSignalSpy external(&link, &Commands::extError);
    QVERIFY(identify(link));
    seen.clear();
    link.autoSignalCorrect(1000.0, 100, -1.0, 436);
    // The second request may go out only when the device has really received the correction; sent
    // earlier, it could replace the first one before it reached the line.
    QTRY_COMPARE(device->requestCount(0x63), 1);
    // While the device works on the correction, the window moves on to the generator.
    link.startStopGen(1);
    QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 5000);
    // The signal carries a char, so the expected value is wrapped with fromValue to keep that type
    // in the variant.
    QCOMPARE(started.at(0), QList<QVariant>({false, QVariant::fromValue(char(1)), true}));
    QCOMPARE(device->requestCount(0x20), 1);
    QCOMPARE(corrected.count(), 0);
    QCOMPARE(external.count(), 0);
    // The worker sent the second request only once the correction was answered; that answer was
    // not passed on.
    QCOMPARE(seen.responses().size(), 1);
}

// Builds three rows per command: a good answer, one of the wrong length and six wrong echoes in a
// row. The last two columns say how the exchange ends: the external error text, empty if a good
// answer comes in the end, and the number of rollbacks before it.
void TestCommandsLink::decoderAgainstDevice_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("rollbacks");
    struct Command
    {
        int index;
        const char *name;
        bool echoFirst;
    };
    using C = Commands;
    const Command commands[] = {{C::indStartStopGen, "StartStopGen", false},
                                {C::indGenOutState, "GenOutState", false},
                                {C::indSetGenAmp, "SetGenAmp", true},
                                {C::indSetGenFreq, "SetGenFreq", true},
                                {C::indAutoSignalCorrect, "AutoSignalCorrect", false},
                                {C::indMGetPeriod, "MGetPeriod", false},
                                {C::indMGetLPointInArea, "MGetLPointInArea", false},
                                {C::indGetAllParams, "GetAllParams", false}};
    for (const Command &c : commands) {
        const QString name = QLatin1String(c.name);
        QTest::newRow(qPrintable(name + " good")) << c.index << QString() << QString() << 0;
        // A byte lost at the end (for the one-byte answer: two bytes too many). Where the echo
        // leads the answer the length check reports it; where the echo ends the answer the
        // lost or displaced echo asks for a repeat, which the device then answers well.
        const QString fault =
            "wrong-length@" + name + (c.index == C::indAutoSignalCorrect ? "=2" : "=-1");
        // For example, "wrong-length@SetGenAmp=-1" ends at once with "Error SetGenAmp: invalid
        // number of bytes received" and no rollback, whereas "wrong-length@StartStopGen=-1" gives
        // one rollback and then a good answer.
        if (c.echoFirst)
            QTest::newRow(qPrintable(name + " wrong length"))
                << c.index << fault << "Error " + name + ": invalid number of bytes received" << 0;
        else
            QTest::newRow(qPrintable(name + " wrong length")) << c.index << fault << QString() << 1;
        // Five wrong echoes are each answered with a rollback; the sixth ends the request with the
        // CRC error. With fewer faults than six the last repeat would succeed.
        QTest::newRow(qPrintable(name + " six wrong echoes"))
            << c.index << "wrong-echo@" + name + "*6" << name + " CRC Error" << 5;
    }
}

void TestCommandsLink::decoderAgainstDevice()
{
    QFETCH(int, index);
    QFETCH(QString, fault);
    QFETCH(QString, error);
    QFETCH(int, rollbacks);
    QList<DeviceFault> faults;
    if (!fault.isEmpty()) {
        DeviceFault f;
        QString why;
        QVERIFY2(DeviceFault::parse(fault, &f, &why), qPrintable(why));
        // The link's own switch-off at the first identification is not the request under test.
        if (index == Commands::indGenOutState)
            ++f.skip;
        faults << f;
    }
    auto device = startSimulator(faults);
    QVERIFY(device);
    ports.ports = {usbPort(device->portName())};

    Commands link(true);
    Repeater window(&link, index);
    // The Repeater is connected before the spy and the recorder, so on a rollback the repeat is
    // handed over first. The result of connect() is checked because a signal given as a string is
    // matched only at run time.
    QVERIFY(connect(&link, responseSignal(index), &window, SLOT(answered(bool))));
    QSignalSpy typed(&link, responseSignal(index));
    QSignalSpy external(&link, &Commands::extError);
    QVERIFY(identify(link));
    // Created after the identification, so its readings belong to the request under test. It
    // listens to both the typed answer and the external error and so catches whichever of the two
    // ends the exchange.
    AtAnswer atAnswer(&link);
    QVERIFY(connect(&link, responseSignal(index), &atAnswer, SLOT(record())));
    connect(&link, &Commands::extError, &atAnswer, &AtAnswer::record);
    sendRequest(link, index);

    // The exchange is over on an external error or on an answer without the rollback flag. A typed
    // signal alone is not enough, as each rollback emits one too.
    const auto settled = [&] {
        return !external.isEmpty() || (!typed.isEmpty() && !typed.last().at(0).toBool());
    };
    QVERIFY(QTest::qWaitFor(settled, 30000));
    for (int i = 0; i < rollbacks; ++i)
        QCOMPARE(typed.at(i).at(0).toBool(), true);
    if (!error.isEmpty()) {
        QCOMPARE(external.count(), 1);
        QCOMPARE(external.at(0).at(0).toString(), error);
        // The answer that ends in an error emits no typed signal, so only the rollbacks are
        // counted: five for six wrong echoes, none for a wrong length with the echo in front.
        QCOMPARE(typed.count(), rollbacks);
        QCOMPARE(atAnswer.last().commandIndex, -1);
        return;
    }

    QCOMPARE(external.count(), 0);
    // One signal for each rollback and one for the good answer. The spy was already listening
    // during the identification, so a typed signal caused there would be counted as well.
    QCOMPARE(typed.count(), rollbacks + 1);
    const QList<QVariant> args = typed.last();
    QCOMPARE(atAnswer.last().commandIndex, -1);
    switch (index) {
    case Commands::indStartStopGen:
    case Commands::indGenOutState:
        QCOMPARE(args.at(1).value<char>(), char(1));
        QCOMPARE(args.at(2).toBool(), true);
        break;
    case Commands::indSetGenAmp:
        // The amplitude comes back in hundredths: 5.0 was sent, 500 is reported.
        QCOMPARE(args.at(1).value<ushort>(), ushort(500));
        break;
    case Commands::indSetGenFreq:
        QCOMPARE(args.at(1).toDouble(), 50.0);
        break;
    case Commands::indAutoSignalCorrect:
        QCOMPARE(args.at(1).toBool(), true);
        break;
    case Commands::indMGetPeriod: {
        const auto samples = args.at(1).value<QList<QList<ushort>>>();
        QCOMPARE(samples.size(), 2);
        QCOMPARE(samples.at(0).size(), 512);
        QCOMPARE(samples.at(1).size(), 512);
        QVERIFY(args.at(2).value<ulong>() != 0);
        QVERIFY(args.at(3).value<ulong>() != 0);
        break;
    }
    case Commands::indMGetLPointInArea: {
        const auto points = args.at(1).value<QList<QAChDataSet>>();
        QCOMPARE(points.size(), 10);
        QCOMPARE(points.first().frequency, 20.0);
        // The first frequency is compared exactly, the last one with a tolerance, as it may carry
        // rounding from the spacing of the points.
        QVERIFY(qAbs(points.last().frequency - 2000.0) < 1e-6);
        for (const QAChDataSet &p : points)
            QVERIFY(p.amplitude < 0.0 && p.amplitude > -160.0);
        break;
    }
    case Commands::indGetAllParams: {
        const auto params = args.at(1).value<Commands::QAllParameters>();
        QCOMPARE(params.coefficientsA.size(), 4);
        QCOMPARE(params.coefficientsB.size(), 4);
        break;
    }
    }
}

void TestCommandsLink::generatorStatusErrorCarriesHexAnswer()
{
    // Arguments of the fault: request code 0x20, once, with the state byte set to 5. That byte is
    // the 05 at the start of the hex text expected below.
    auto device = startSimulator({DeviceFault::make(DeviceFault::Kind::StateByte, 0x20, 1, 5)});
    QVERIFY(device);
    ports.ports = {usbPort(device->portName())};

    WorkerSignals seen;
    Commands link(true);
    seen.watch(link);
    QSignalSpy started(&link, &Commands::responseStartStopGen);
    QVERIFY(identify(link));
    seen.clear();
    // Connected only now, so that errors from the identification do not count and exactly one
    // reading is expected.
    AtAnswer atAnswer(&link);
    connect(&link, &Commands::intError, &atAnswer, &AtAnswer::record);
    link.startStopGen(1);
    QTRY_COMPARE(seen.errors().size(), 1);
    QCOMPARE(
        seen.errors().at(0),
        QStringLiteral("Error: invalid response from device, the status of the generator 05cb"));
    // A bad status is reported as an internal error only; the typed signal stays away, so a window
    // waiting for it alone would hear nothing.
    QCOMPARE(started.count(), 0);
    QCOMPARE(atAnswer.readings.size(), 1);
    QCOMPARE(atAnswer.last().commandIndex, -1);
}

void TestCommandsLink::shortAnswerIsStillEmitted()
{
    auto device = startSimulator({DeviceFault::make(DeviceFault::Kind::WrongLength, 0x19, 1, -1)});
    QVERIFY(device);
    ports.ports = {usbPort(device->portName())};

    WorkerSignals seen;
    Commands link(true);
    seen.watch(link);
    QSignalSpy external(&link, &Commands::extError);
    QVERIFY(identify(link));
    seen.clear();
    link.setGenAmp(5.0);
    QVERIFY(external.wait(3000));
    // The external error and the raw answer travel separately, so the raw one is waited for too.
    // It holds 3 bytes, one fewer than the full answer of 4: a wrong length is reported but the
    // bytes are still passed on.
    QTRY_COMPARE(seen.responses().size(), 1);
    QCOMPARE(seen.responses().at(0).size(), 3);
    QCOMPARE(external.at(0).at(0).toString(),
             QStringLiteral("Error SetGenAmp: invalid number of bytes received"));
}

void TestCommandsLink::babblingDeviceIsCutOff()
{
    DeviceFault babble = DeviceFault::make(DeviceFault::Kind::Garbage, 0x22, 1, 200000);
    // Past the link's own switch-off at the identification.
    babble.skip = 1;
    auto device = startSimulator({babble});
    QVERIFY(device);
    ports.ports = {usbPort(device->portName())};

    WorkerSignals seen;
    Commands link(true);
    seen.watch(link);
    QVERIFY(identify(link));
    seen.clear();
    link.genOutState(1);
    QTRY_COMPARE_WITH_TIMEOUT(seen.responses().size(), 1, 5000);
    const int size = int(seen.responses().at(0).size());
    // More than 2 bytes shows that the surplus was read; the upper limit of 2 + 4096 = 4098 shows
    // that the link stopped long before the 200000 bytes the device was told to send.
    QVERIFY2(size > 2 && size <= 2 + 4096, qPrintable(QString::number(size)));
}

void TestCommandsLink::sweepStreamedInManyPieces()
{
    auto device = startSimulator();
    QVERIFY(device);
    // Each point takes its measuring time; the line runs at the device's rate.
    device->setPacing(DeviceSimulator::realLineRate, 1.0);
    ports.ports = {usbPort(device->portName())};

    WorkerSignals seen;
    Commands link(true);
    seen.watch(link);
    QSignalSpy result(&link, &Commands::responseMGetLPointInArea);
    QVERIFY(identify(link));
    const int points = 40;
    link.mGetLPointInArea(20.0, 2.0e6, 0.01, 436, points, 5.0);
    QVERIFY(result.wait(10000));

    const auto final = result.at(0).at(1).value<QList<QAChDataSet>>();
    QCOMPARE(final.size(), points);
    const QList<int> counts = seen.counts();
    QVERIFY2(counts.size() > 5, qPrintable(QString::number(counts.size())));
    // The counts are running totals, not sizes of single pieces: they may repeat but not fall, and
    // the last one must be all 40 points.
    int previous = 0;
    for (int count : counts) {
        QVERIFY(count >= previous);
        previous = count;
    }
    QCOMPARE(previous, points);

    // Joined in the order they came, the batches have to give the final list again, with no point
    // missing, doubled or out of place. The size is compared first because the loop reads both
    // lists by the same index.
    QList<QAChDataSet> streamed;
    for (const QList<QAChDataSet> &batch : seen.batches())
        streamed += batch;
    QCOMPARE(streamed.size(), points);
    for (int i = 0; i < points; ++i) {
        QCOMPARE(streamed.at(i).frequency, final.at(i).frequency);
        QCOMPARE(streamed.at(i).amplitude, final.at(i).amplitude);
        QVERIFY(streamed.at(i).phase >= -180.0 && streamed.at(i).phase <= 180.0);
    }
    // The signal for the first point comes once per sweep and carries the same point that opens
    // the final list.
    QCOMPARE(seen.firsts().size(), 1);
    QCOMPARE(seen.firsts().at(0).frequency, final.first().frequency);
}

void TestCommandsLink::sweepCompleteAtFirstReadIsNotStreamed()
{
    auto device = startSimulator();
    QVERIFY(device);
    ports.ports = {usbPort(device->portName())};

    WorkerSignals seen;
    Commands link(true);
    seen.watch(link);
    QSignalSpy result(&link, &Commands::responseMGetLPointInArea);
    QVERIFY(identify(link));
    // Three points without pacing reach the link in one piece. The result then comes only through
    // the typed signal, and a receiver must not rely on the streaming signals to learn about a
    // sweep.
    link.mGetLPointInArea(20.0, 100.0, 0.001, 436, 3, 5.0);
    QVERIFY(result.wait(5000));
    QCOMPARE(result.at(0).at(1).value<QList<QAChDataSet>>().size(), 3);
    QCOMPARE(seen.counts().size(), 0);
    QCOMPARE(seen.firsts().size(), 0);
    QCOMPARE(seen.batches().size(), 0);
}

void TestCommandsLink::sweepThatStopsMidStreamEndsWithinBound()
{
    // The device sends four records of the twelve requested and then falls silent, without the
    // closing echo.
    auto device = startSimulator(
        {DeviceFault::make(DeviceFault::Kind::StopAfter, codeMGetLPointInArea, 1, 4)});
    QVERIFY(device);
    ports.ports = {usbPort(device->portName())};

    WorkerSignals seen;
    Commands link(true);
    seen.watch(link);
    QSignalSpy result(&link, &Commands::responseMGetLPointInArea);
    QVERIFY(identify(link));
    seen.clear();
    QElapsedTimer timer;
    timer.start();
    link.mGetLPointInArea(20.0, 2000.0, 0.001, 436, 12, 5.0);
    QVERIFY(result.wait(20000));
    const qint64 waited = timer.elapsed();
    // The link gives up only after ten seconds of waiting; the upper limit leaves three seconds
    // for the rest. The spy's own limit of 20 seconds is wider, so a late end shows up here with
    // its measured time.
    QVERIFY2(waited >= 10000 && waited < 13000, qPrintable(QString::number(waited)));
    // The four records reach the parser; without its echo byte the answer asks for a repeat.
    QTRY_COMPARE(seen.responses().size(), 1);
    // A record takes 16 bytes, so four of them make 64. They appear in the raw answer, but the
    // typed signal carries an empty list with the rollback flag set. No Repeater is connected, so
    // the sweep is not sent again.
    QCOMPARE(seen.responses().at(0).size(), 4 * 16);
    QCOMPARE(result.at(0).at(0).toBool(), true);
    QVERIFY(result.at(0).at(1).value<QList<QAChDataSet>>().isEmpty());
}

// A sweep that gets no answer at all is the device's silence, not the data error that a request
// which cannot be written gives; the link is idle again for the next request.
void TestCommandsLink::silentSweepIsReportedAsNoAnswer()
{
    auto device =
        startSimulator({DeviceFault::make(DeviceFault::Kind::Silence, codeMGetLPointInArea, 1)});
    QVERIFY(device);
    ports.ports = {usbPort(device->portName())};

    Commands link(true);
    QSignalSpy external(&link, &Commands::extError);
    QSignalSpy failures(&link, &Commands::failed);
    QVERIFY(identify(link));
    QElapsedTimer timer;
    timer.start();
    link.mGetLPointInArea(20.0, 2000.0, 0.001, 436, 12, 5.0);
    QVERIFY(failures.wait(20000));
    QVERIFY(timer.elapsed() >= 10000);
    // The failure signal names the reason and the command it belongs to. That no external error
    // came as well keeps the two kinds of failure apart for the receiver.
    QCOMPARE(failures.at(0).at(0).value<Commands::Failure>(), Commands::Failure::NoAnswer);
    QCOMPARE(failures.at(0).at(1).toInt(), int(Commands::indMGetLPointInArea));
    QCOMPARE(external.size(), 0);
    QCOMPARE(link.getCurrentCommandIndex(), -1);
}

void TestCommandsLink::destroyingLinkMidSweepEndsWorker()
{
    auto device =
        startSimulator({DeviceFault::make(DeviceFault::Kind::Silence, codeMGetLPointInArea, 1)});
    QVERIFY(device);
    ports.ports = {usbPort(device->portName())};

    // Held by pointer so that the test can destroy the link at a chosen moment and time it.
    auto link = std::make_unique<Commands>(true);
    QVERIFY(identify(*link));
    // Ten seconds per point: the answer would be waited for half a minute.
    link->mGetLPointInArea(20.0, 2000.0, 10.0, 436, 12, 5.0);
    // Waits until the device has the request, so that the worker is in the middle of the sweep
    // when the link is destroyed.
    QTRY_COMPARE(device->requestCount(codeMGetLPointInArea), 1);
    QElapsedTimer timer;
    timer.start();
    // The destructor runs inside reset(), so the time measured is what it takes to end the worker.
    // It must stay under a second although the answer is still outstanding.
    link.reset();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
}

// Three classes with Q_OBJECT are defined in this source and not in a header, so the generated moc
// code has to be included below, after their definitions.
ORVIX_TEST_MAIN(TestCommandsLink)
#include "tst_commands_link.moc"
