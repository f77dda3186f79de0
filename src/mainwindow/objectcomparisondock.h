#pragma once

#include "analysis/bandcomparison.h"
#include "analysis/objectcomparison.h"

#include <QDockWidget>
#include <QList>
#include <QPointer>

class QComboBox;
class QLabel;
class QMeasurement;
class QTableWidget;
class QTransformer;

// "Compare all": every measured sweep of the main object against its baseline counterpart in the
// compared object, or against its next phase when no object is compared. One row per pair; the
// row chosen shows its indicators per band under the table and asks for the pair to be shown in
// the curve comparison and on the chart.
class ObjectComparisonDock : public QDockWidget
{
    Q_OBJECT

public:
    explicit ObjectComparisonDock(QWidget *parent = nullptr);

    // Pairs the objects' measurements again; the compared object may be null.
    void compareAll(QTransformer *mainObject, QTransformer *comparedObject);

    // The summary page of the report while the dock shows a comparison; empty text otherwise.
    QString reportPage() const;

    const QList<ObjectComparison::Row> &rows() const { return pairRows; }
    QTableWidget *pairTable() const { return pairs; }
    QTableWidget *bandTable() const { return bands; }
    QComboBox *partitionBox() const { return partitionCombo; }
    QLabel *titleLabel() const { return title; }

signals:
    void pairChosen(QMeasurement *reference, QMeasurement *test);

private slots:
    void showChosenRow();
    void showBands();

private:
    struct Curves
    {
        QPointer<QMeasurement> reference;
        QPointer<QMeasurement> test;
        QList<QAChDataSet> referencePoints;
        QList<QAChDataSet> testPoints;
    };

    QString titleText;
    QList<ObjectComparison::Row> pairRows;
    QList<Curves> pairCurves;

    QLabel *title = nullptr;
    QTableWidget *pairs = nullptr;
    QComboBox *partitionCombo = nullptr;
    QTableWidget *bands = nullptr;
};
