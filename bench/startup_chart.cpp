// The floor of the start-up row: a QMainWindow program holding one QCustomPlot chart with its
// axes labelled, shown maximised, that ends as soon as its first paint is done.

#include "startupprobe.h"

#include <QApplication>
#include <QMainWindow>
#include <qcustomplot.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *plot = new QCustomPlot;
    plot->xAxis->setLabel(QStringLiteral("Частота, Гц"));
    plot->yAxis->setLabel(QStringLiteral("Амплитуда, dB"));
    plot->addGraph();
    window.setCentralWidget(plot);
    StartupProbe::exitAfterFirstPaint();
    window.showMaximized();
    return app.exec();
}
