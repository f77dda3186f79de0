// The program's own start-up, step for step as its entry point, ending as soon as the first
// paint of its window is done.

#include "app/logger.h"
#include "mainwindow/mainwindow.h"
#include "startupprobe.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[])
{
    qInstallMessageHandler(orvixMessageHandler);
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("orvix"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("orvix")));
    MainWindow window(QApplication::arguments(), nullptr);
    StartupProbe::exitAfterFirstPaint();
    window.showAsLastClosed();
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qt_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    QTimer::singleShot(0, &window,
                       [&window] { window.openCommandLineFile(QApplication::arguments()); });
    return app.exec();
}
