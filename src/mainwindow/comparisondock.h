#pragma once

#include "analysis/curvecomparison.h"
#include "transformer/transformercheckboxname.h"

#include <QDockWidget>
#include <QHash>
#include <QList>
#include <QPointer>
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
    void applyChanges();
    void dropCurve(TransformerCheckBoxName checkBoxName);
    void compare();
    void updateDifferenceCurve();

private:
    struct Entry
    {
        QPointer<QMeasurement> measure;
        QString name;
        int object = 0; // 0 the main object, 1 the compared one
        int row = 0;    // the measurement's row in its object
    };
    // What the indicators shown were computed for: once it is the same after a change of the
    // lists, the comparison and the cursors stay as they are.
    struct Shown
    {
        QPointer<QMeasurement> reference, test;
        int referenceObject = -1, referenceRow = -1, testObject = -1, testRow = -1;
        bool several = false;
        bool operator==(const Shown &other) const
        {
            return reference == other.reference && test == other.test &&
                   referenceObject == other.referenceObject && referenceRow == other.referenceRow &&
                   testObject == other.testObject && testRow == other.testRow &&
                   several == other.several;
        }
    };
    // Rows put in or taken out since the lists were last brought up to date, in their order.
    struct RowChange
    {
        int object = 0;
        int first = 0;
        int last = 0;
        bool inserted = false;
    };
    struct Watched
    {
        int object = 0;
        QMetaObject::Connection changed, destroyed;
    };

    void buildWidgets();
    void ensureWidgets();
    template <typename Control> Control *made(Control *const &control)
    {
        ensureWidgets();
        return control;
    }
    void watch(int object);
    void watchMeasure(int object, QMeasurement *measure);
    void forgetMeasures();
    // The lists follow each change of an object by that change alone: rows put in or taken out
    // move the entries below them, a measurement that changed is listed, renamed or left out.
    void rowsChanged(const RowChange &change);
    void applyRowChange(const RowChange &change);
    void markChanged(QMeasurement *measure);
    bool updateEntry(QMeasurement *measure);
    int entryAt(int object, int row) const;
    void insertEntry(int at, const Entry &entry);
    void removeEntry(int at);
    QString entryName(int object, const QMeasurement *measure) const;
    void refill();
    void fillItems(QComboBox *box);
    // Keeps the choices that still exist, chooses the defaults for the others, and compares
    // again when the pair shown changed (always when `force`).
    void choose(bool force);
    Shown shownFor(const Entry *reference, const Entry *test) const;
    int indexOf(const QPointer<QMeasurement> &measure) const;
    int clampedIndex(int index) const;
    int otherThan(int index) const;
    int newestOf(int object, const std::function<bool(const QMeasurement *)> &accept = {}) const;
    int defaultTest() const;
    int defaultReference(int test) const;
    void setChosen(QComboBox *box, int chosen);
    const Entry *selected(const QComboBox *box) const;
    void showIndicators();
    void showDerived(const Entry *reference, const Entry *test);
    QString derivedText(const Entry &entry) const;
    static QString objectLabel(const QTransformer *object);

    QPointer<QAFRChart> chart;
    QPointer<QTransformer> objects[2];
    // The measured measurements of both objects in their order, as the boxes list them.
    QList<Entry> entries;
    // The measurements whose changes update the lists, with the object each belongs to.
    QHash<const QObject *, Watched> watchedMeasures;
    QList<QMetaObject::Connection> objectLinks;
    // Measurements changed since the lists were last brought up to date.
    QHash<const QObject *, QPointer<QMeasurement>> changedMeasures;
    QList<RowChange> rowChanges;
    bool refillDue = false;
    // The choices of the boxes and the length of the lists when they were last settled.
    QPointer<QMeasurement> chosenReference;
    QPointer<QMeasurement> chosenTest;
    qsizetype listedBefore = 0;
    Shown shown;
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
