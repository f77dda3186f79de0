#pragma once

#include "archive/archivetrend.h"

#include <QDialog>

class QComboBox;
class QCustomPlot;
class QLabel;

// The trend of one unit: for the connection chosen among the baseline's sweeps, R_LF, R_MF and
// R_HF of every later test over the test dates, with the guide's limits drawn across.
class ArchiveTrendDialog : public QDialog
{
    Q_OBJECT

public:
    // history: the unit's tests, read from the archive beforehand.
    ArchiveTrendDialog(ArchiveTrend::History history, QWidget *parent = nullptr);

    QCustomPlot *plot() const { return chart; }
    QComboBox *connectionBox() const { return connections; }

private:
    void draw();
    void drawLimit(double limit, const QStringList &names, const QColor &color);

    // The unit's tests, read once: changing the connection only computes.
    ArchiveTrend::History history;
    QList<ArchiveTrend::Connection> connectionList;
    QComboBox *connections = nullptr;
    QLabel *note = nullptr;
    QCustomPlot *chart = nullptr;
};
