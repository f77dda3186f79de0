#pragma once

#include <QObject>
#include <QString>

class MainWindow;
class QMenu;

// The File menu's commands that bring tests in from other programs and instruments and take them
// out whole: the exchange file, text exports of other instruments mapped column by column, one
// CSV per sweep, and the table of every sweep's indicators.
class ExchangeCommands : public QObject
{
    Q_OBJECT

public:
    explicit ExchangeCommands(MainWindow *window);

    void addTo(QMenu *fileMenu);

public slots:
    // Opens an exchange file as the main object, as Open Object does with an object file.
    void openExchangeFile();
    bool openExchangeFileNamed(const QString &fileName);
    // Other instruments' text exports, one file or every text file of a folder, through the
    // column-mapping dialog; the sweeps are appended to the main object at once.
    void importTextFile();
    void importTextFolder();
    void exportExchangeFile();
    void exportCsvFolder();
    void exportIndicators();

private:
    void importTextFiles(const QStringList &paths);
    void warn(const QString &text);
    bool askRussianExcel();

    MainWindow *window;
};
