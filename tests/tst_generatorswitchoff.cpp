#include "devicefault.h"
#include "deviceprotocol.h"
#include "devicesimulator.h"
#include "mainwindow/runmessages.h"
#include "mainwindowharness.h"
#include "measurement/qmeasurement.h"
#include "testenv.h"

#include <QSerialPort>
#include <QTemporaryDir>
#include <memory>

using namespace Harness;

// The generator output is switched on only by a run and is off after every end of one: closing
// the window in any phase of a run, a start refused while the device is unplugged, and a program
// that ended without switching it off.
class TestGeneratorSwitchOff : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installCatalog(); }
    void init();
    void cleanup();
    void closingInEveryPhaseWaitsForTheSwitchOff_data();
    void closingInEveryPhaseWaitsForTheSwitchOff();
    void closingWithoutAnswerSaysWhatToDoAtTheDevice();
    void refusedStartWhileUnpluggedKeepsTheSwitchOffOwed();
    void outputLeftOnByAnotherProgramIsSwitchedOffAtStart();

private:
    void leaveOutputOn();
    QTemporaryDir dir;
    std::unique_ptr<DeviceSimulator> simulator;
};

namespace {

// 200 points of 10 ms at the real line rate: about two seconds of sweep, which a close waits for.
const MeasurementSettingsSet sweepRange = range(100, 20, 2000, 0.01);

bool isOff(const DeviceSimulator &device, const MainWindow &window)
{
    return !device.state().outputOn &&
           window.deviceLink()->generatorState() == Commands::Generator::Off;
}

// Whether the output was off at the moment the window went away: the program ends then, and
// nothing it did not send before can follow.
class OffWhenHidden : public QObject
{
public:
    OffWhenHidden(const DeviceSimulator &device, const MainWindow &window)
        : device(device), window(window)
    {}
    bool hidden = false;
    bool off = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &window && event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            off = isOff(device, window);
        }
        return false;
    }

private:
    const DeviceSimulator &device;
    const MainWindow &window;
};

int switchOns(const DeviceSimulator &device)
{
    return device.requestCount(DeviceProtocol::GenOutState, 1);
}

int switchOffs(const DeviceSimulator &device)
{
    return device.requestCount(DeviceProtocol::GenOutState, 0);
}

} // namespace

void TestGeneratorSwitchOff::init()
{
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.lineRate = DeviceSimulator::realLineRate;
    options.speedFactor = 1.0;
    // The link keeps its name across a hang-up, as a USB serial port that comes back does.
    options.linkPath = dir.filePath(QStringLiteral("device"));
    simulator = std::make_unique<DeviceSimulator>(options);
    QString error;
    QVERIFY2(simulator->start(&error), qPrintable(error));
    QTransformerModuleSettings settings;
    settings.setDevicePortName(simulator->portName());
    writeRanges({sweepRange});
}

void TestGeneratorSwitchOff::cleanup()
{
    simulator.reset();
}

// What a program that was killed in the middle of a run leaves behind: the generator started and
// its output on.
void TestGeneratorSwitchOff::leaveOutputOn()
{
    QSerialPort port(simulator->portName());
    port.setBaudRate(210000);
    port.setStopBits(QSerialPort::TwoStop);
    QVERIFY(port.open(QIODevice::ReadWrite));
    for (int command : {int(Commands::indStartStopGen), int(Commands::indGenOutState)}) {
        port.write(Commands::buildFrame(command, QByteArray(1, '\1')));
        QVERIFY(port.waitForBytesWritten(1000));
        QByteArray answer;
        while (answer.size() < 2 && port.waitForReadyRead(1000))
            answer += port.readAll();
        QCOMPARE(answer.size(), 2);
    }
    port.close();
    QVERIFY(simulator->state().outputOn);
}

void TestGeneratorSwitchOff::closingInEveryPhaseWaitsForTheSwitchOff_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("leftOn");
    // Answers to the keep question of a stopped sweep and to the save question.
    QTest::addColumn<QList<int>>("answers");
    const QList<int> discard{QMessageBox::Discard};
    const QList<int> dropPoints{QMessageBox::No, QMessageBox::Discard};
    // At the run's identification the program has not heard the device yet; another program
    // left its output on.
    QTest::newRow("identification") << QStringLiteral("identify") << true << discard;
    QTest::newRow("GenOutState 1 on the line") << QStringLiteral("genOutState") << false << discard;
    QTest::newRow("SetGenAmp on the line") << QStringLiteral("setGenAmp") << false << discard;
    QTest::newRow("sweep just asked for") << QStringLiteral("sweepStart") << false << discard;
    QTest::newRow("in the middle of the sweep")
        << QStringLiteral("midSweep") << false << dropPoints;
    QTest::newRow("while a stopped sweep drains") << QStringLiteral("drain") << false << dropPoints;
}

// The window closes only once the device has answered GenOutState 0 with its output off, and
// says nothing more when it has.
void TestGeneratorSwitchOff::closingInEveryPhaseWaitsForTheSwitchOff()
{
    QFETCH(QString, phase);
    QFETCH(bool, leftOn);
    QFETCH(QList<int>, answers);
    if (leftOn)
        leaveOutputOn();

    ScriptedPrompts user;
    for (int answer : answers)
        user.buttons << QMessageBox::StandardButton(answer);
    auto window = std::make_unique<MainWindow>(QStringList(), nullptr);
    window->show();
    if (!leftOn)
        QTRY_VERIFY_WITH_TIMEOUT(window->currentStatusText().startsWith(mainText("Connected")),
                                 5000);
    addMeasure(*window);
    window->currentObject()->getMeasureTable()->setCurrentCell(0, 0);
    Commands *link = window->deviceLink();

    MainWindow *w = window.get();
    QMetaObject::Connection hook;
    const auto closeNow = [&hook, w] {
        QObject::disconnect(hook);
        w->close();
    };
    if (phase == QLatin1String("genOutState"))
        hook = connect(link, &Commands::responseStartStopGen, this, closeNow);
    else if (phase == QLatin1String("setGenAmp"))
        hook = connect(link, &Commands::responseGenOutState, this, closeNow);
    else if (phase == QLatin1String("sweepStart"))
        hook = connect(link, &Commands::responseSetGenAmp, this, closeNow);
    else if (phase == QLatin1String("midSweep"))
        hook = connect(link, &Commands::pointsRecieved, this, [closeNow](int points) {
            if (points >= 50)
                closeNow();
        });
    else if (phase == QLatin1String("drain"))
        hook = connect(link, &Commands::pointsRecieved, this, [&hook, w](int points) {
            if (points < 50)
                return;
            QObject::disconnect(hook);
            QMetaObject::invokeMethod(w, "stopMeasure");
            QTimer::singleShot(0, w, &QWidget::close);
        });

    OffWhenHidden atHide(*simulator, *window);
    window->installEventFilter(&atHide);
    trigger(*window, "startMeasure");
    if (phase == QLatin1String("identify")) {
        QCOMPARE(link->getCurrentCommandIndex(), int(Commands::indIdentify));
        window->close();
    }
    QTRY_VERIFY_WITH_TIMEOUT(atHide.hidden, 10000);
    QVERIFY2(atHide.off, qPrintable(window->statusLabelWidget()->text()));
    QVERIFY(switchOffs(*simulator) > 0);
    for (const ScriptedPrompts::Prompt &prompt : user.prompts)
        QVERIFY2(prompt.title != RunMessages::closingTitle(), qPrintable(prompt.text));
    window.reset();
    QVERIFY(!simulator->state().outputOn);
}

void TestGeneratorSwitchOff::closingWithoutAnswerSaysWhatToDoAtTheDevice()
{
    ScriptedPrompts user;
    user.buttons << QMessageBox::Discard;
    auto window = std::make_unique<MainWindow>(QStringList(), nullptr);
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(window->currentStatusText().startsWith(mainText("Connected")), 5000);
    addMeasure(*window);
    window->currentObject()->getMeasureTable()->setCurrentCell(0, 0);
    Commands *link = window->deviceLink();
    MainWindow *w = window.get();
    QMetaObject::Connection hook;
    // The output is on; from now on the device answers no GenOutState.
    hook = connect(link, &Commands::responseGenOutState, this, [&] {
        QObject::disconnect(hook);
        simulator->addFault(
            DeviceFault::make(DeviceFault::Kind::Silence, DeviceProtocol::GenOutState, -1));
        w->close();
    });
    trigger(*window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 15000);
    QVERIFY(simulator->state().outputOn);
    QCOMPARE(user.prompts.last().title, RunMessages::closingTitle());
    QCOMPARE(user.prompts.last().text,
             QStringLiteral("Прибор не подтвердил, что выход генератора отключен.\nПрежде чем "
                            "касаться измерительных проводов, отключите выход генератора на "
                            "приборе или выключите прибор."));
}

// The first run ends with the device gone; a second Start while it is still gone is refused.
// Neither may cancel the switch-off the first run owes: it goes out once the device is back.
void TestGeneratorSwitchOff::refusedStartWhileUnpluggedKeepsTheSwitchOffOwed()
{
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    addMeasure(window);
    QTransformer *object = window.currentObject();
    object->getMeasureTable()->setCurrentCell(0, 0);
    simulator->addFault(
        DeviceFault::make(DeviceFault::Kind::HangUp, DeviceProtocol::MGetLPointInArea, 1, 3000));
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(user.prompts.size() == 1, 5000);
    QVERIFY(simulator->state().outputOn);
    QVERIFY(window.deviceLink()->isSwitchOffOwed());
    // The port is gone: not connected, and nothing known of the output.
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Disconnected")), 1000);
    QVERIFY(window.currentStatusText().endsWith(
        QCoreApplication::translate("DeviceStatus", "Gen state unknown")));

    const int offsBefore = switchOffs(*simulator);
    trigger(window, "startMeasure");
    QTRY_VERIFY_WITH_TIMEOUT(user.prompts.size() == 2, 5000);
    QCOMPARE(user.prompts.last().text,
             mainText("The measurement was not started: the device did not identify itself.\n"
                      "Check that the device is switched on and connected, wait until the status "
                      "bar shows the device connected, then start the measurement again."));
    QVERIFY(window.deviceLink()->isSwitchOffOwed());

    QTRY_VERIFY_WITH_TIMEOUT(isOff(*simulator, window), 8000);
    QVERIFY(switchOffs(*simulator) > offsBefore);
    QTRY_COMPARE_WITH_TIMEOUT(window.currentStatusText(),
                              mainText("Connected") + QStringLiteral(", ") +
                                  mainText("Not verified") + QStringLiteral(", ") +
                                  mainText("Gen Off"),
                              3000);
    QCOMPARE(switchOns(*simulator), 1);
}

// The status says the output is off only once the device has said so, and the switch-off is the
// first thing the device is sent after its identification.
void TestGeneratorSwitchOff::outputLeftOnByAnotherProgramIsSwitchedOffAtStart()
{
    leaveOutputOn();
    const int identifiesBefore = simulator->requestCount(DeviceProtocol::Identify);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    QStringList generatorItems;
    connect(window.deviceLink(), &Commands::generatorChanged, this,
            [&] { generatorItems << window.currentStatusText().section(QStringLiteral(", "), 2); });
    window.show();
    QVERIFY(window.currentStatusText().endsWith(
        QCoreApplication::translate("DeviceStatus", "Gen state unknown")));
    QTRY_VERIFY_WITH_TIMEOUT(isOff(*simulator, window), 5000);
    QCOMPARE(simulator->requestCount(DeviceProtocol::Identify), identifiesBefore + 1);
    QCOMPARE(switchOffs(*simulator), 1);
    QCOMPARE(simulator->requestCount(DeviceProtocol::StartStopGen), 1);
    QCOMPARE(generatorItems, QStringList{mainText("Gen Off")});
    QTRY_VERIFY(window.currentStatusText().startsWith(mainText("Connected")));
    QVERIFY(user.prompts.isEmpty());
}

ORVIX_TEST_MAIN(TestGeneratorSwitchOff)
#include "tst_generatorswitchoff.moc"
