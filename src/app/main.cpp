#include "app/logger.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    qInstallMessageHandler(orvixMessageHandler);
    QApplication app(argc, argv);
    MainWindow window(QApplication::arguments(), nullptr);
    window.showMaximized();
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qt_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    return app.exec();
}
