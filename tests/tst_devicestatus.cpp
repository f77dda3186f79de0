/*
 * Fills a DeviceStatus with plain values and compares the two texts it renders, with no window or
 * device involved. Each row gives the connection, the calibration flag, the generator state, a
 * note and a failure, followed by the results expected from text() and shown(). The expected
 * strings are the Russian ones, so the catalog has to be installed before the first row runs.
 */
#include "mainwindow/devicestatus.h"
#include "mainwindowharness.h"
#include "testenv.h"

#include <QtTest>

using namespace Harness;

// The status line is rendered from its values alone, in the catalog's words.
class TestDeviceStatus : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots.
    void initTestCase() { installCatalog(); }
    void rendersItsValues_data();
    void rendersItsValues();
};

void TestDeviceStatus::rendersItsValues_data()
{
    using C = DeviceStatus::Connection;
    using G = Commands::Generator;
    // The two enums travel as int, so their types need not be known to Qt's meta-type system; the
    // test casts them back.
    QTest::addColumn<int>("connection");
    QTest::addColumn<bool>("calibrated");
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("failure");
    // The two results differ in wording and content: for the same flag text() speaks of the
    // connection and shown() of the calibration, and only shown() adds the note or the failure
    // after a dash.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("at start-up nothing is known")
        << int(C::NotConnected) << false << int(G::Unknown) << QString() << QString()
        << QStringLiteral("Прибор не подключен, Соединение не проверено, Состояние генератора "
                          "неизвестно")
        << QStringLiteral("Прибор не подключен, Калибровка не проверена, Состояние генератора "
                          "неизвестно");
    QTest::newRow("connected, output confirmed off")
        << int(C::Connected) << false << int(G::Off) << QString() << QString()
        << QStringLiteral("Прибор подключен, Соединение не проверено, Генератор отключен")
        << QStringLiteral("Прибор подключен, Калибровка не проверена, Генератор отключен");
    // The note appears at the end of shown() and leaves text() as it would be without it.
    QTest::newRow("calibrated, output on, a sweep finishing")
        << int(C::Connected) << true << int(G::On) << QStringLiteral("прибор заканчивает развертку")
        << QString() << QStringLiteral("Прибор подключен, Соединение проверено, Генератор включен")
        << QStringLiteral("Прибор подключен, Калибровка проверена, Генератор включен — прибор "
                          "заканчивает развертку");
    // The failure takes the same place as the note; no row sets both.
    QTest::newRow("silent device after a failure")
        << int(C::PowerOff) << false << int(G::Unknown) << QString()
        << QStringLiteral("Измерение остановлено")
        << QStringLiteral("Питание отключено, Соединение не проверено, Состояние генератора "
                          "неизвестно")
        << QStringLiteral("Питание отключено, Калибровка не проверена, Состояние генератора "
                          "неизвестно — Измерение остановлено");
}

void TestDeviceStatus::rendersItsValues()
{
    QFETCH(int, connection);
    QFETCH(bool, calibrated);
    QFETCH(int, generator);
    QFETCH(QString, note);
    QFETCH(QString, failure);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Starts from a fresh object and sets five fields, so nothing is left from the row before.
    DeviceStatus status;
    status.connection = DeviceStatus::Connection(connection);
    status.calibrationVerified = calibrated;
    status.generator = Commands::Generator(generator);
    status.note = note;
    status.lastFailure = failure;
    QCOMPARE(status.text(), text);
    QCOMPARE(status.shown(), shown);
}

ORVIX_TEST_MAIN(TestDeviceStatus)
#include "tst_devicestatus.moc"
