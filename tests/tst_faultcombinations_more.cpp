#include "faultcombinations.h"
#include "testenv.h"

// A hundred combinations of faults drawn with a seed of their own, beside tst_faultcombinations.
class TestFaultCombinationsMore : public QObject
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
        FaultCombinations::run(dir.path(), 20261222u, 100);
    }

private:
    QTemporaryDir dir;
};

ORVIX_TEST_MAIN(TestFaultCombinationsMore)
#include "tst_faultcombinations_more.moc"
