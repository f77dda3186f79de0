// The floor of the start-up row: an empty QMainWindow program, shown maximised, that ends as
// soon as its first paint is done.

#include "startupprobe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    StartupProbe::exitAfterFirstPaint();
    window.showMaximized();
    return app.exec();
}
