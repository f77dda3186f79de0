#pragma once

#include "analysis/testplan.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// "New test plan": the user describes the unit (winding arrangement, connections, vector group,
// tap changers, test types, the terminal marking) and sees the sweeps field practice asks for,
// each with the limb it measures, their number and the time they take at the default ranges;
// the ticked ones become new measurements. The vector group comes from the object's description;
// where it cannot be read the dialog says so and asks for it.
class TestPlanDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TestPlanDialog(const QString &vectorGroup = QString(), QWidget *parent = nullptr);

    TestPlan::Settings settings() const;
    // The listed sweeps that are still ticked, in the listed order.
    QList<TestPlan::Sweep> chosenSweeps() const;

    QTableWidget *sweepTable() const { return table; }
    QComboBox *arrangementBox() const { return arrangement; }
    QComboBox *notationBox() const { return notation; }
    QLineEdit *vectorGroupEdit() const { return vectorGroup; }
    QLabel *vectorGroupNote() const { return groupNote; }
    QLabel *summaryLabel() const { return summary; }
    QCheckBox *onLoadBox() const { return onLoad.present; }
    QLineEdit *onLoadExtremeEdit() const { return onLoad.extreme; }
    QLineEdit *onLoadOthersEdit() const { return onLoad.others; }
    QCheckBox *deEnergisedBox() const { return deEnergised.present; }
    QLineEdit *deEnergisedExtremeEdit() const { return deEnergised.extreme; }
    QLineEdit *deEnergisedOthersEdit() const { return deEnergised.others; }
    QCheckBox *typeBox(TestType type) const;

    // The ticked sweeps and the nominal time of all of them: "Sweeps: 15, nominal time about
    // 12:30".
    static QString summaryText(int sweeps, double seconds);

private slots:
    void readVectorGroup();
    void updateChoices();
    void listSweeps();
    void showSummary();
    void storeNotation();

private:
    struct TapRow
    {
        QCheckBox *present = nullptr;
        QComboBox *winding = nullptr;
        QLineEdit *extreme = nullptr;
        QLineEdit *others = nullptr;
    };

    QComboBox *connectionBox(const char *objectName);
    TapRow tapRow(const QString &prefix, const QString &label);
    TestPlan::TapChanger tapChanger(const TapRow &row) const;
    void showGroup(const VectorGroup &group);

    QLineEdit *vectorGroup = nullptr;
    QLabel *groupNote = nullptr;
    QComboBox *arrangement = nullptr;
    QComboBox *high = nullptr;
    QComboBox *middle = nullptr;
    QComboBox *low = nullptr;
    QSpinBox *middleClock = nullptr;
    QSpinBox *lowClock = nullptr;
    QComboBox *notation = nullptr;
    TapRow onLoad;
    TapRow deEnergised;
    QList<QPair<TestType, QCheckBox *>> types;
    QTableWidget *table = nullptr;
    QLabel *summary = nullptr;
    QList<TestPlan::Sweep> listed;
    double secondsPerSweep = 0.0;
    bool showingGroup = false;
};
