#include "faultmatrix.h"
#include "testenv.h"

#include <QTemporaryDir>

using namespace FaultMatrix;

// The sweep's faults that the link notices only when the line has stayed quiet for its idle limit.
class TestFaultMatrixSweep : public QObject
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

void TestFaultMatrixSweep::faultyRun_data()
{
    addColumns();
    // Cut short or too long, the answer's last byte is no echo, and the range is asked again; the
    // longer one without waiting out the idle limit.
    for (int extra : {3, -1})
        QTest::addRow("%d bytes %s from MGetLPointInArea once: repeated, completes", qAbs(extra),
                      extra > 0 ? "too many" : "too few")
            << QStringList{QStringLiteral("wrong-length@MGetLPointInArea=%1").arg(extra)}
            << int(Completes) << QString() << afterIdleLimit << false << QString();
    QTest::newRow("stop after 5 points once: repeated, completes")
        << QStringList{QStringLiteral("stop-after@MGetLPointInArea=5")} << int(Completes)
        << QString() << afterIdleLimit << false << QString();
    QTest::newRow("garbage once from MGetLPointInArea: repeated, completes")
        << QStringList{QStringLiteral("garbage@MGetLPointInArea=23")} << int(Completes) << QString()
        << afterIdleLimit << false << QString();
    // Nothing at all comes: the device has stopped answering, and the points of the run are taken
    // back.
    QTest::newRow("silence on MGetLPointInArea: no answer")
        << QStringList{QStringLiteral("silence@MGetLPointInArea")} << int(Prompt) << noAnswerText()
        << afterIdleLimit << false << QString();
    QTest::newRow("stop after 0 points: no answer")
        << QStringList{QStringLiteral("stop-after@MGetLPointInArea=0")} << int(Prompt)
        << noAnswerText() << afterIdleLimit << false << QString();
}

ORVIX_TEST_MAIN(TestFaultMatrixSweep)
#include "tst_faultmatrix_sweep.moc"
