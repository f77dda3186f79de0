#include "faultmatrix.h"
#include "testenv.h"

#include <QTemporaryDir>

using namespace FaultMatrix;

// The faults of the short commands and of the line itself; the sweep's own faults are in
// tst_faultmatrix_sweep.
class TestFaultMatrix : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installCatalog();
        QVERIFY(dir.isValid());
    }
    void init() { bench.start(dir.path()); }
    void cleanup() { bench.stop(); }
    void faultyRun_data();
    void faultyRun() { bench.run(); }

private:
    QTemporaryDir dir;
    Bench bench;
};

void TestFaultMatrix::faultyRun_data()
{
    addColumns();
    const char *runCommands[] = {"StartStopGen", "GenOutState", "SetGenAmp", "MGetLPointInArea"};

    // A wrong echo is the one fault the sweep reports at once: its echo is the answer's last byte.
    for (const char *name : runCommands) {
        for (int times : {1, 5})
            QTest::addRow("wrong echo %d times on %s: repeated, completes", times, name)
                << QStringList{QStringLiteral("wrong-echo@%1*%2").arg(name).arg(times)}
                << int(Completes) << QString() << 5000 << false << QString();
        QTest::addRow("wrong echo 6 times on %s: damaged answers", name)
            << QStringList{QStringLiteral("wrong-echo@%1*6").arg(name)} << int(Prompt)
            << damagedText() << 5000 << false << QString();
    }

    // A longer answer is cut at the expected length; a shorter one fails its echo (the last byte)
    // and is asked for again, except SetGenAmp's, whose echo comes first.
    for (const char *name : {"Identify", "StartStopGen", "GenOutState"}) {
        for (int extra : {3, -1})
            QTest::addRow("%d bytes %s from %s once: completes", qAbs(extra),
                          extra > 0 ? "too many" : "too few", name)
                << QStringList{QStringLiteral("wrong-length@%1=%2").arg(name).arg(extra)}
                << int(Completes) << QString() << 5000 << false << QString();
    }
    for (int extra : {3, -1})
        QTest::addRow("%d bytes %s from SetGenAmp: damaged answers", qAbs(extra),
                      extra > 0 ? "too many" : "too few")
            << QStringList{QStringLiteral("wrong-length@SetGenAmp=%1").arg(extra)} << int(Prompt)
            << damagedText() << 5000 << false << QString();

    // An identification that gives up refuses the run; it must not start later by itself when
    // the device answers the poll again.
    QTest::newRow("wrong identity once: repeated, completes")
        << QStringList{QStringLiteral("wrong-identity@Identify")} << int(Completes) << QString()
        << 5000 << false << QString();
    QTest::newRow("wrong identity 6 times: the run is refused")
        << QStringList{QStringLiteral("wrong-identity@Identify*6")} << int(Prompt)
        << notIdentifiedText() << 5000 << false << QString();
    QTest::newRow("wrong identity for good: the run is refused")
        << QStringList{QStringLiteral("wrong-identity@Identify*inf")} << int(Prompt)
        << notIdentifiedText() << 5000 << false << QString();
    QTest::newRow("silence on Identify once: the run is refused")
        << QStringList{QStringLiteral("silence@Identify")} << int(Prompt) << notIdentifiedText()
        << 5000 << false << QString();

    for (int times : {1, 2, 3})
        QTest::addRow("amplitude off by one %d times: repeated, completes", times)
            << QStringList{QStringLiteral("amp-off-by-one@SetGenAmp*%1").arg(times)}
            << int(Completes) << QString() << 5000 << false << QString();
    QTest::newRow("amplitude off by one 4 times: the amplitude error box")
        << QStringList{QStringLiteral("amp-off-by-one@SetGenAmp*4")} << int(Prompt)
        << wrongAmplitudeText() << 5000 << false << QString();

    for (const char *name : {"StartStopGen", "GenOutState", "SetGenAmp"})
        QTest::addRow("silence on %s: no answer", name)
            << QStringList{QStringLiteral("silence@%1").arg(name)} << int(Prompt) << noAnswerText()
            << 3000 << false << QString();
    // The sweep is complete when the generator is switched off: its points stay, and the user is
    // told that the device did not confirm the switch-off.
    QTest::newRow("silence at the closing GenOutState: not confirmed, the points are kept")
        << QStringList{QStringLiteral("silence@GenOutState+1")} << int(Prompt)
        << notSwitchedOffText() << 3000 << false << QString();

    for (const char *name : {"Identify", "StartStopGen", "GenOutState", "SetGenAmp"})
        QTest::addRow("garbage once from %s: repeated, completes", name)
            << QStringList{QStringLiteral("garbage@%1=23").arg(name)} << int(Completes) << QString()
            << 5000 << false << QString();

    for (const char *name : {"StartStopGen", "GenOutState"})
        QTest::addRow("state byte 5 from %s: rejected answer", name)
            << QStringList{QStringLiteral("state-byte@%1=5").arg(name)} << int(Prompt)
            << rejectedText() << 3000 << false << QString();
    // Damage on the line, as a wrong echo is.
    QTest::newRow("wrong inner checksum once from SetGenAmp: repeated, completes")
        << QStringList{QStringLiteral("inner-checksum@SetGenAmp")} << int(Completes) << QString()
        << 5000 << false << QString();
    QTest::newRow("wrong inner checksum 6 times from SetGenAmp: damaged answers")
        << QStringList{QStringLiteral("inner-checksum@SetGenAmp*6")} << int(Prompt) << damagedText()
        << 5000 << false << QString();

    // Bytes added in the middle of the sweep's answer: not whole records (7), or a record more
    // than asked (16), though the echo matches; asked again like a wrong echo, without waiting out
    // the idle limit.
    for (int bytes : {7, 16}) {
        QTest::addRow("noise of %d bytes mid-sweep once: repeated, completes", bytes)
            << QStringList{QStringLiteral("noise@MGetLPointInArea=%1").arg(bytes)} << int(Completes)
            << QString() << 5000 << false << QString();
        QTest::addRow("noise of %d bytes mid-sweep 6 times: damaged answers", bytes)
            << QStringList{QStringLiteral("noise@MGetLPointInArea*6=%1").arg(bytes)} << int(Prompt)
            << damagedText() << 8000 << false << QString();
    }

    QTest::newRow("hang-up mid-sweep for good: disconnected, then power off")
        << QStringList{QStringLiteral("hang-up@MGetLPointInArea=-1")} << int(Prompt)
        << disconnectedText() << 5000 << true << QString();
    QTest::newRow("hang-up mid-sweep, back after 2 s: disconnected, then a clean run")
        << QStringList{QStringLiteral("hang-up@MGetLPointInArea=2000")} << int(Prompt)
        << disconnectedText() << 5000 << false << QString();
    QTest::newRow("hang-up at StartStopGen, back after 2 s: disconnected, then a clean run")
        << QStringList{QStringLiteral("hang-up@StartStopGen=2000")} << int(Prompt)
        << disconnectedText() << 5000 << false << QString();
}

ORVIX_TEST_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
