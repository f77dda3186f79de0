#pragma once

#include "analysis/testplan.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// "New test plan": the user describes the unit (winding arrangement, connections, vector group,
// tap positions, test types) and sees the sweeps field practice asks for; the ticked ones become
// new measurements.
class TestPlanDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TestPlanDialog(QWidget *parent = nullptr);

    TestPlan::Settings settings() const;
    // The listed sweeps that are still ticked, in the listed order.
    QList<TestPlan::Sweep> chosenSweeps() const;

    QTableWidget *sweepTable() const { return table; }
    QComboBox *arrangementBox() const { return arrangement; }
    QLineEdit *tapEdit() const { return taps; }
    QCheckBox *typeBox(TestType type) const;

private slots:
    void updateChoices();
    void listSweeps();

private:
    QComboBox *connectionBox(const char *objectName);

    QComboBox *arrangement = nullptr;
    QComboBox *high = nullptr;
    QComboBox *middle = nullptr;
    QComboBox *low = nullptr;
    QSpinBox *middleClock = nullptr;
    QSpinBox *lowClock = nullptr;
    QLineEdit *taps = nullptr;
    QList<QPair<TestType, QCheckBox *>> types;
    QTableWidget *table = nullptr;
    QList<TestPlan::Sweep> listed;
};
