/*
 * Checks a serial-port probe against a simulated instrument, first by calling it directly and then
 * through the settings dialog. The direct test is table-driven: each row names a port and an
 * optional fault, and both the outcome and its wording are compared. The dialog tests register a
 * handler before exec(), which blocks while the handler works the widgets and closes the dialog.
 * One of them also replaces the shared port source and has to restore it.
 */
#include "device/portsource.h"
#include "devicefault.h"
#include "devicesimulator.h"
#include "modaldialog.h"
#include "scriptedprompts.h"
#include "settings/deviceprobe.h"
#include "settings/qtransformermodulesettings.h"
#include "testenv.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The device page of the settings: the serial ports listed with what the system knows of them,
// and "Check connection" asking the instrument (the simulator on a pseudo-terminal) to identify
// itself and saying what came of it.
class TestDeviceProbe : public QObject
{
    Q_OBJECT

private slots:
    void identifiesTheInstrumentOrSaysWhy_data();
    void identifiesTheInstrumentOrSaysWhy();
    void devicePageListsPortsAndStoresTheName();
    void checkConnectionReportsOnThePage();
};

namespace {

// A fixed list, so the texts expected from the page do not depend on the ports of the machine
// running the test.
class ListedPorts : public PortSource
{
public:
    QList<PortDescription> ports;
    QList<PortDescription> availablePorts() const override { return ports; }
};

constexpr int identifyCode = 0x01;

} // namespace

void TestDeviceProbe::identifiesTheInstrumentOrSaysWhy_data()
{
    QTest::addColumn<QString>("port"); // "sim": the simulator's
    // Kept as int rather than the enum so that -1 can stand for a row without a fault.
    QTest::addColumn<int>("fault");    // -1: none
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("words");
    using O = DeviceProbe::Outcome;
    using K = DeviceFault::Kind;
    QTest::newRow("the instrument") << "sim" << -1 << int(O::Identified) << "identified itself";
    QTest::newRow("another device")
        << "sim" << int(K::WrongIdentity) << int(O::WrongAnswer) << "14 00 02";
    QTest::newRow("switched off") << "sim" << int(K::Silence) << int(O::NoAnswer) << "switched on";
    QTest::newRow("no such port") << "/dev/orvix-no-such-port" << -1 << int(O::CannotOpen)
                                  << "/dev/orvix-no-such-port";
    // Two spaces rather than an empty string: a blank name must count as no port at all, not fail
    // as one that cannot be opened.
    QTest::newRow("no port chosen") << "  " << -1 << int(O::NoPort) << "choose";
}

void TestDeviceProbe::identifiesTheInstrumentOrSaysWhy()
{
    QFETCH(QString, port);
    QFETCH(int, fault);
    QFETCH(int, outcome);
    QFETCH(QString, words);
    DeviceSimulator simulator(DeviceSimulator::fastOptions());
    QString error;
    QVERIFY2(simulator.start(&error), qPrintable(error));
    if (fault >= 0)
        simulator.addFault(DeviceFault::make(DeviceFault::Kind(fault), identifyCode, 100));
    // The simulator's port name is read after start() and so cannot be written into the data rows.
    const QString name = port == QLatin1String("sim") ? simulator.portName() : port;

    const DeviceProbe::Result result = DeviceProbe::identify(name, 500);
    QCOMPARE(int(result.outcome), outcome);
    const QString said = DeviceProbe::describe(result);
    QVERIFY2(said.contains(words), qPrintable(said));
    if (!name.trimmed().isEmpty())
        QVERIFY2(said.contains(name), qPrintable(said));
    // Exactly one request is allowed, even in the rows with a silent or wrong answer, so a hidden
    // retry would fail here.
    if (port == QLatin1String("sim"))
        QCOMPARE(simulator.requestCount(identifyCode), 1);
}

// Each port shows its system name with its description, maker, serial number and USB ids, as far
// as they are known; choosing one stores the bare name, and a name typed by hand stays as typed.
void TestDeviceProbe::devicePageListsPortsAndStoresTheName()
{
    ListedPorts listed;
    listed.ports = {
        {"ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "FTDI", "A10K3ZQ1", 0x0403, 0x6001},
        {"ttyS0", "/dev/ttyS0", QString(), QString(), QString(), 0, 0}};
    // The source is a local object, so it must be reset to null before this function returns.
    PortSource::setInstance(&listed);
    ScriptedPrompts user;
    QTransformerModuleSettings settings;
    QStringList shown;
    ModalDialog::whenModal([&](QDialog *d) {
        auto *box = d->findChild<QComboBox *>(QStringLiteral("devicePortComboBox"));
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        box->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), which Qt sends only for a user's choice, so
        // the signal is emitted by hand.
        emit box->activated(0);
        QCOMPARE(box->currentText(), QStringLiteral("ttyUSB0"));
        ModalDialog::button(d, QStringLiteral("OK"))->click();
    });
    settings.exec();
    PortSource::setInstance(nullptr);
    // Ids are shown as four hex digits, 0x0403 becoming 0403, and a port with nothing else known
    // shows its path alone.
    QCOMPARE(shown, (QStringList{QStringLiteral("/dev/ttyUSB0 — FT232R USB UART, FTDI, serial "
                                                "number A10K3ZQ1, USB 0403:6001"),
                                 QStringLiteral("/dev/ttyS0")}));
    QCOMPARE(settings.getDevicePortName(), QStringLiteral("ttyUSB0"));
}

void TestDeviceProbe::checkConnectionReportsOnThePage()
{
    DeviceSimulator simulator(DeviceSimulator::fastOptions());
    QString error;
    QVERIFY2(simulator.start(&error), qPrintable(error));
    ScriptedPrompts user;
    QTransformerModuleSettings settings;
    QSignalSpy checked(&settings, &QTransformerModuleSettings::deviceChecked);
    QString said;
    ModalDialog::whenModal([&](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("devicePortComboBox"))
            ->setCurrentText(simulator.portName());
        auto *button = d->findChild<QPushButton *>(QStringLiteral("checkConnectionButton"));
        button->click();
        // Waiting runs a nested event loop, which lets the check finish while the dialog stays
        // open.
        QVERIFY(checked.wait(10000));
        QVERIFY(button->isEnabled());
        // The text is copied out before the dialog closes, for the comparison after exec().
        said = d->findChild<QLabel *>(QStringLiteral("connectionResultLabel"))->text();
        d->reject();
    });
    settings.exec();
    // Only outcome and port name are filled in, so the page must show exactly the wording
    // describe() gives for these two.
    DeviceProbe::Result identified;
    identified.outcome = DeviceProbe::Outcome::Identified;
    identified.portName = simulator.portName();
    QCOMPARE(said, DeviceProbe::describe(identified));
}

ORVIX_TEST_MAIN(TestDeviceProbe)
#include "tst_deviceprobe.moc"
