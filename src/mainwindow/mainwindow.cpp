#include "mainwindow.h"

#include "common/resources.h"
#include "measurement/qachdataset.h"
#include "settings/qtransformermodulesettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

MainWindow::MainWindow(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    qInfo("Program started");
    for (const QString &argument : arguments)
        if (argument == QLatin1String("/d"))
            debug = true;
    // Every run keeps the debug lines on, with or without "/d".
    debug = true;
    if (debug)
        qDebug("Debug is enabled");

    registerQAChDataSetMetaTypes();
    orvixInitResources();

    translator = new QTranslator(this);
    if (translator->load(QStringLiteral(":/Orvix_ru.qm")))
        QCoreApplication::installTranslator(translator);

    setWindowTitle(tr("Orvix 1.0.1"));

    // The first settings instance on a new machine creates the INI file, the work directory and
    // the template copies.
    settingsDialog = new QTransformerModuleSettings(this);
}

MainWindow::~MainWindow() = default;
