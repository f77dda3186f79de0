#include "app/logger.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[])
{
    qInstallMessageHandler(orvixMessageHandler);
    QApplication app(argc, argv);
    // The installed desktop entry and icon, by which the desktop knows the program's windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("orvix"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("orvix")));
    MainWindow window(QApplication::arguments(), nullptr);
    window.showAsLastClosed();
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qt_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    // Once the loop runs, so that what the file's reading has to say has a window to say it in.
    QTimer::singleShot(0, &window,
                       [&window] { window.openCommandLineFile(QApplication::arguments()); });
    return app.exec();
}
