#pragma once

#include "analysis/curvecomparison.h"
#include "transformer/transformercheckboxname.h"

#include <QDockWidget>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QAFRChart;
class QCheckBox;
class QComboBox;
class QLabel;
class QMeasurement;
class QTableWidget;
class QTimer;
class QTransformer;

// The window's numerical comparison of two curves: the user picks a reference (X) and a test
// curve (Y) among the measured measurements of the main and the compared object, and reads the
// indicators per band with the verdict, next to the chart; on request the difference Y - X is
// drawn on the chart.
class ComparisonDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit ComparisonDock(QAFRChart *chart, QWidget *parent = nullptr);

    // The objects whose measurements can be chosen; either may be null. The lists follow their
    // measurements from then on.
    void setObjects(QTransformer *mainObject, QTransformer *comparedObject);

    // Hiding the dock takes its difference curve off the chart, showing it again brings it back.
    void setVisible(bool visible) override;

    // A comparison is shown while the dock is open with two curves chosen.
    bool isComparisonShown() const;
    const CurveComparison *comparison() const;
    QString referenceName() const;
    QString testName() const;

    // The report page of the comparison shown, its difference chart drawn into workDir on host;
    // empty text when no comparison is shown.
    QString reportPage(const QString &workDir, QWidget *host) const;

    // Chooses the two measurements as X and Y and shows the dock; false when either is not
    // among the measured curves of the objects.
    bool showPair(QMeasurement *reference, QMeasurement *test);

    // The dock's controls; they are made when the dock is first shown, there are curves to list
    // or one of these asks for them.
    QComboBox *referenceBox() { return made(referenceCombo); }
    QComboBox *testBox() { return made(testCombo); }
    QCheckBox *differenceBox() { return made(differenceCheck); }
    QTableWidget *factorTable() { return made(factors); }
    QTableWidget *levelTable() { return made(levels); }
    QLabel *verdictLabel() { return made(verdict); }
    // What the impedance of X and Y gives where their test types allow, with the basis.
    QLabel *derivedLabel() { return made(derived); }

public slots:
    // Reads the measurement lists again at once; changes of the objects do it by themselves
    // once the event loop runs.
    void refresh();

private slots:
    void scheduleRefresh();
    void dropCurve(TransformerCheckBoxName checkBoxName);
    void compare();
    void updateDifferenceCurve();

private:
    struct Entry
    {
        QPointer<QMeasurement> measure;
        QString name;
        int object = 0; // 0 the main object, 1 the compared one
    };

    void buildWidgets();
    void ensureWidgets();
    template <typename Control> Control *made(Control *const &control)
    {
        ensureWidgets();
        return control;
    }
    void watch(QTransformer *object);
    int indexOf(const QPointer<QMeasurement> &measure) const;
    int clampedIndex(int index) const;
    int otherThan(int index) const;
    int newestOf(int object, const std::function<bool(const QMeasurement *)> &accept = {}) const;
    int defaultTest() const;
    int defaultReference(int test) const;
    void fillBox(QComboBox *box, int chosen);
    const Entry *selected(const QComboBox *box) const;
    void showIndicators();
    void showDerived(const Entry *reference, const Entry *test);
    QString derivedText(const Entry &entry) const;
    static QString objectLabel(const QTransformer *object);

    QPointer<QAFRChart> chart;
    QPointer<QTransformer> objects[2];
    QList<Entry> entries;
    // The measurements whose changes refresh the lists.
    QSet<const QObject *> watchedMeasures;
    std::optional<CurveComparison> current;
    QString currentReference;
    QString currentTest;
    // The measurements compared, for the curves of the report page.
    QPointer<QMeasurement> referenceMeasure;
    QPointer<QMeasurement> testMeasure;
    bool differenceDrawn = false;
    // A box whose curve left the chart shows no curve until the user chooses one.
    bool referenceDropped = false;
    bool testDropped = false;

    QTimer *refreshTimer = nullptr;
    QComboBox *referenceCombo = nullptr;
    QComboBox *testCombo = nullptr;
    QCheckBox *differenceCheck = nullptr;
    QLabel *verdict = nullptr;
    QLabel *derived = nullptr;
    QTableWidget *factors = nullptr;
    QTableWidget *levels = nullptr;
};
