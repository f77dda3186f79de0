#include "mainwindow.h"

#include "measurement/qachdataset.h"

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

    translator = new QTranslator(this);
    if (translator->load(QStringLiteral(":/Orvix_ru.qm")))
        QCoreApplication::installTranslator(translator);

    setWindowTitle(tr("Orvix 1.0.1"));
}

MainWindow::~MainWindow() = default;
