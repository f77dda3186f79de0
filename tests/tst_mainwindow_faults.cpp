/*
 * Puts chosen faults into the simulated instrument and watches how a measuring run ends: which box
 * is shown, how soon, and what is left in the table. The faults are written as text in the data
 * rows, parsed by DeviceFault and added once the window is connected, so that start-up is not
 * disturbed. A faulty run is followed by checks on the stored points and, where the link has been
 * freed, by a second run without faults, which has to succeed. Each test gets a new simulator from
 * init, so no fault carries over.
 */
#include "devicefault.h"
#include "devicesimulator.h"
#include "mainwindowharness.h"
#include "measurement/qmeasurement.h"
#include "testenv.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <memory>

using namespace Harness;

// A run against an instrument that misbehaves: what the user is shown, what the measurement keeps,
// and that the window comes back to a state from which the next run works.
class TestMainWindowFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installCatalog(); }
    void init();
    void cleanup();
    void faultyRun_data();
    void faultyRun();
    void pointsBeforeFailureAreOfferedAsStopOffersThem_data();
    void pointsBeforeFailureAreOfferedAsStopOffersThem();

private:
    // Returns a bool because the QTRY macros return nothing and cannot be used in a function with
    // a result; the callers wrap it in QVERIFY.
    bool runToEnd(MainWindow &window, int timeoutMs);
    std::unique_ptr<DeviceSimulator> simulator;
};

namespace {

// Used by init for the settings and by the data rows for the expected counts, so a changed range
// changes both together.
const MeasurementSettingsSet firstRange = range(25, 20, 100, 0.01);
const MeasurementSettingsSet secondRange = range(20, 100, 1000, 0.01);
// The range the additional range dialog is given when a run appends.
const MeasurementSettingsSet appendedRange = range(10, 1000, 10000, 0.01);

int pointsOfBothRanges()
{
    return QMeasurement::pointCount(firstRange) + QMeasurement::pointCount(secondRange);
}

} // namespace

void TestMainWindowFaults::init()
{
    DeviceSimulator::Options options = DeviceSimulator::fastOptions();
    options.lineRate = DeviceSimulator::realLineRate;
    simulator = std::make_unique<DeviceSimulator>(options);
    QString error;
    QVERIFY2(simulator->start(&error), qPrintable(error));
    QTransformerModuleSettings settings;
    settings.setDevicePortName(simulator->portName());
    writeRanges({firstRange, secondRange});
}

void TestMainWindowFaults::cleanup()
{
    simulator.reset();
}

bool TestMainWindowFaults::runToEnd(MainWindow &window, int timeoutMs)
{
    QTransformer *object = window.currentObject();
    // An append run starts with points already in the row, so "not empty" would be true at once.
    // Growth over this count shows that the new run has stored something.
    const int before = points(object, 0).size();
    trigger(window, "startMeasure");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        // Waits by running the event loop, without which the window would not see the device's
        // answers.
        QTest::qWait(20);
        // Growth alone is not the end of the run: the link must be idle and the output reported
        // off before another command can follow.
        if (points(object, 0).size() > before &&
            window.deviceLink()->getCurrentCommandIndex() == -1 &&
            window.currentStatusText().endsWith(mainText("Gen Off")))
            return true;
    }
    return false;
}

// boundMs is both the time the box may take and the limit checked afterwards, and pointsAfter is
// what row 0 holds after the failure. Three points fewer than 17 give the 14 in the message. A
// stream that keeps stalling is tried six times at 10 s each, with 8 s to spare: 68 s.
void TestMainWindowFaults::faultyRun_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("promptText");
    QTest::addColumn<int>("pointsAfter");
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("linkFreed");

    const QString damaged = mainText(
        "The measurement was stopped: the device's answers kept arriving damaged.\nCheck the USB "
        "cable and its plugs, keep it away from power cables, then start the measurement again.");
    const QString noAnswer = mainText(
        "The measurement was stopped: the device stopped answering.\nCheck that the device is "
        "switched on and that its USB cable is plugged in, then start the measurement again.");

    // Six wrong echoes use up the first attempt and its five repeats; with five, the last repeat
    // would get through.
    QTest::newRow("six wrong echoes: damaged answers, controls back")
        << QStringList{QStringLiteral("wrong-echo@GenOutState*6")} << false << damaged << 0 << 5000
        << true;

    // One off the 500 asked for is read as 499 and shown as 4,99 В against 5,00 В. Four times
    // covers the first attempt and three repeats.
    QTest::newRow("amplitude 499 four times: three repeats, then the error box")
        << QStringList{QStringLiteral("amp-off-by-one@SetGenAmp*4")} << false
        << QStringLiteral("Измерение остановлено: не удалось установить напряжение генератора.\n"
                          "Ожидалось: 5,00 В, прибор сообщает: 4,99 В.")
        << 0 << 5000 << true;

    // The link waits out its idle limit for the missing bytes before it hands the answer over.
    QTest::newRow("fewer points than asked: the box says how many came, nothing stored")
        << QStringList{QStringLiteral("fewer-points@MGetLPointInArea=3")} << false
        << QStringLiteral("Измерение остановлено: прибор передал 14 из 17 запрошенных точек.") << 0
        << 10000 + 3000 << true;

    // A stream that stalls is asked for again, as after a wrong echo; a device that keeps
    // stalling ends the run after five repeats, each given up after the idle limit, as silence.
    QTest::newRow("stall mid-sweep: the run ends as no answer within the bound")
        << QStringList{QStringLiteral("stop-after@MGetLPointInArea*inf=5")} << false << noAnswer
        << 0 << 6 * 10000 + 8000 << true;

    // The earlier points come from a good run made before the fault is added. The bound leaves
    // room for one idle limit of 10 s.
    QTest::newRow("failed append run keeps the earlier points")
        << QStringList{QStringLiteral("silence@MGetLPointInArea")} << true << noAnswer
        << pointsOfBothRanges() << 15000 << true;

    // A silent sweep keeps the link busy for its idle limit, long enough for all six retries.
    QTest::newRow("link busy at start: six retries, then the start fails")
        << QStringList{QStringLiteral("silence@MGetLPointInArea")} << false
        << mainText("Measurement failed to start") << 0 << 6000 << false;
}

// Order matters here: connect, make the good run if the row appends, add the faults, start, and
// judge the box. The good run at the end shows that the window has recovered.
void TestMainWindowFaults::faultyRun()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, append);
    QFETCH(QString, promptText);
    QFETCH(int, pointsAfter);
    QFETCH(int, boundMs);
    QFETCH(bool, linkFreed);

    // Set up before the window so that boxes raised during its start are caught too.
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    addMeasure(window);
    QTransformer *object = window.currentObject();
    object->getMeasureTable()->setCurrentCell(0, 0);

    if (append) {
        QVERIFY(runToEnd(window, 20000));
        QCOMPARE(points(object, 0).size(), pointsOfBothRanges());
        user.buttons << QMessageBox::Yes;
        // Registered before the start because the dialog runs inside it. The boxes are taken by
        // position, start, stop and time, so the values depend on the order of the dialog's
        // children.
        whenModalOpens([](QDialog *dialog) {
            const QList<QDoubleSpinBox *> boxes = dialog->findChildren<QDoubleSpinBox *>();
            boxes.at(0)->setValue(appendedRange.startFrequency);
            boxes.at(1)->setValue(appendedRange.stopFrequency);
            boxes.at(2)->setValue(appendedRange.measurementTime);
            dialog->findChild<QSpinBox *>()->setValue(appendedRange.countPointsPerDecade);
            dialog->accept();
        });
    }
    // The question whether to append is a prompt as well, though not a sign of failure, so it is
    // counted in advance.
    const int promptsBefore = user.prompts.size() + (append ? 1 : 0);

    for (const QString &text : faults) {
        DeviceFault fault;
        QString error;
        QVERIFY2(DeviceFault::parse(text, &fault, &error), qPrintable(error));
        simulator->addFault(fault);
    }

    // In this row the first start is there to block the link, and the second start is the one
    // being tested.
    const bool busyStart = !linkFreed;
    trigger(window, "startMeasure");
    QElapsedTimer clock;
    clock.start();
    if (busyStart) {
        // The silenced sweep keeps its index: the link stays busy for the next start.
        QTRY_VERIFY_WITH_TIMEOUT(window.deviceLink()->getCurrentCommandIndex() ==
                                         Commands::indMGetLPointInArea &&
                                     simulator->requestCount(0x62) == 1,
                                 3000);
        QTest::qWait(500);
        // The time is taken from the second start, so that the wait for the silenced sweep does
        // not count towards the retries.
        clock.restart();
        trigger(window, "startMeasure");
    }

    // Any prompt beyond those expected counts as the outcome; its kind and text are examined next.
    QTRY_VERIFY_WITH_TIMEOUT(user.prompts.size() > promptsBefore, boundMs);
    // Points measured before a failure are offered after the box that tells of it (and declined
    // here).
    ScriptedPrompts::Prompt prompt = user.prompts.last();
    if (prompt.kind == QLatin1String("question") && user.prompts.size() > promptsBefore + 1)
        prompt = user.prompts.at(user.prompts.size() - 2);
    // Compared from the start of the text, so the box may say more after the expected words.
    QVERIFY2(prompt.text.startsWith(promptText), qPrintable(prompt.text));
    QVERIFY2(clock.elapsed() <= boundMs, qPrintable(QString::number(clock.elapsed())));

    // One at start-up, six for the run, then one that switches the output off.
    if (QByteArray(QTest::currentDataTag()).startsWith("six wrong echoes"))
        QTRY_COMPARE(simulator->requestCount(0x22), 8);
    // The extra checks are tied to the beginning of the row's name: renaming the row would switch
    // them off without a failure.
    if (QByteArray(QTest::currentDataTag()).startsWith("amplitude 499"))
        QCOMPARE(simulator->requestCount(0x19), 4);
    if (busyStart) {
        // Six further attempts, 500 ms apart, then the warning.
        QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(user.prompts.last().title, mainText("Error"));
    }

    QCOMPARE(points(object, 0).size(), pointsAfter);
    // Here the silenced sweep still holds the link, so a following run cannot be expected to
    // start.
    if (!linkFreed)
        return;

    QVERIFY(measureCommandsEnabled(window));
    QTRY_COMPARE_WITH_TIMEOUT(window.deviceLink()->getCurrentCommandIndex(), -1, 3000);
    // A fault that repeats without end would spoil the next run too.
    simulator->clearFaults();
    if (append) {
        // The next run appends again and needs its range.
        user.buttons << QMessageBox::Yes;
        whenModalOpens([](QDialog *dialog) { dialog->accept(); });
    }
    // runToEnd counts the points first, so it also works on a row that kept its earlier ones.
    QVERIFY(runToEnd(window, 20000));
    // An append run measures only the range its dialog added (here the dialog's defaults).
    const int added =
        append ? QMeasurement::pointCount(range(200, 20, 2000000, 1)) : pointsOfBothRanges();
    // The new points are added to what the failed run left: nothing, or the points of the good run
    // before it.
    QCOMPARE(points(object, 0).size(), pointsAfter + added);
}

// NoButton in the answer column means that no question is expected. The fault of the first two
// rows lets one sweep pass and strikes the second, so the points of the first range are at stake.
void TestMainWindowFaults::pointsBeforeFailureAreOfferedAsStopOffersThem_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("pointsKept");
    const int first = QMeasurement::pointCount(firstRange);
    // The first range is stored; the device goes away during the second.
    const QString secondGone = QStringLiteral("hang-up@MGetLPointInArea+1=1000");
    QTest::newRow("kept: the first range stays, sorted and dated")
        << secondGone << int(QMessageBox::Yes) << first;
    QTest::newRow("discarded: nothing stored, the object unmodified")
        << secondGone << int(QMessageBox::No) << 0;
    QTest::newRow("nothing measured: no question, the object unmodified")
        << QStringLiteral("silence@StartStopGen") << int(QMessageBox::NoButton) << 0;
}

void TestMainWindowFaults::pointsBeforeFailureAreOfferedAsStopOffersThem()
{
    QFETCH(QString, fault);
    QFETCH(int, answer);
    QFETCH(int, pointsKept);
    ScriptedPrompts user;
    MainWindow window(QStringList(), nullptr);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(window.currentStatusText().startsWith(mainText("Connected")), 5000);
    addMeasure(window);
    QTransformer *object = window.currentObject();
    object->getMeasureTable()->setCurrentCell(0, 0);
    // As after a save.
    object->setUnmodified();
    DeviceFault parsed;
    QString error;
    QVERIFY2(DeviceFault::parse(fault, &parsed, &error), qPrintable(error));
    simulator->addFault(parsed);
    // Queued in the order of the boxes: Ok closes the one that reports the failure, and the row's
    // answer goes to the question after it.
    if (answer != QMessageBox::NoButton)
        user.buttons << QMessageBox::Ok << QMessageBox::StandardButton(answer);
    trigger(window, "startMeasure");
    const int prompts = answer == QMessageBox::NoButton ? 1 : 2;
    QTRY_VERIFY_WITH_TIMEOUT(user.prompts.size() >= prompts, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(measureCommandsEnabled(window), 3000);
    // Compared exactly once the commands are enabled again, when a box too many would have shown
    // up.
    QCOMPARE(user.prompts.size(), prompts);
    QCOMPARE(user.prompts.first().kind, QStringLiteral("warning"));
    if (prompts == 2) {
        QCOMPARE(user.prompts.last().kind, QStringLiteral("question"));
        // The number offered is that of the first range alone; points of the interrupted second
        // range are not counted.
        QCOMPARE(user.prompts.last().text,
                 QStringLiteral("До остановки измерения получено точек: %1.\nСохранить их с "
                                "пометкой «неполная развертка»?")
                     .arg(QMeasurement::pointCount(firstRange)));
    }
    const QList<QAChDataSet> kept = points(object, 0);
    QCOMPARE(kept.size(), pointsKept);
    // Kept points are treated like those of a finished run: dated, drawn and in order of
    // frequency.
    if (pointsKept > 0) {
        QVERIFY(!object->getMeasure(0)->getDateMeasureString().isEmpty());
        QVERIFY(checkBox(object, 0, 1)->isChecked());
        for (int i = 1; i < kept.size(); ++i)
            QVERIFY(kept.at(i - 1).frequency <= kept.at(i).frequency);
    }
    // Modified exactly when something was stored. After a refusal or an empty run, closing has
    // nothing to ask about.
    QCOMPARE(object->isModified(), pointsKept > 0);
}

// The names after the macro and in the moc include follow the class and the source file and have
// to change with them.
ORVIX_TEST_MAIN(TestMainWindowFaults)
#include "tst_mainwindow_faults.moc"
