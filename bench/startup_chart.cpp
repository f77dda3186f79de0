// The floor of the start-up row: a QMainWindow program holding one QCustomPlot chart with its
// axes labelled, shown maximised, that ends as soon as its first paint is done.

#include "floorchart.h"
#include "startupprobe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(floorChart());
    StartupProbe::exitAfterFirstPaint();
    window.showMaximized();
    return app.exec();
}
