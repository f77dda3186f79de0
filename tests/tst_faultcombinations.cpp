#include "faultcombinations.h"
#include "testenv.h"

// The first hundred combinations of faults; tst_faultcombinations_more runs a hundred more.
class TestFaultCombinations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Harness::installCatalog();
        QVERIFY(dir.isValid());
    }
    void anyCombinationEndsAndKeepsStoredData()
    {
        FaultCombinations::run(dir.path(), 20261221u, 100);
    }

private:
    QTemporaryDir dir;
};

ORVIX_TEST_MAIN(TestFaultCombinations)
#include "tst_faultcombinations.moc"
