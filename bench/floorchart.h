#pragma once

#include <qcustomplot.h>

// The chart of the start-up floor's window: one QCustomPlot with its axes labelled and one graph.
inline QCustomPlot *floorChart()
{
    auto *plot = new QCustomPlot;
    plot->xAxis->setLabel(QStringLiteral("Частота, Гц"));
    plot->yAxis->setLabel(QStringLiteral("Амплитуда, dB"));
    plot->addGraph();
    return plot;
}
