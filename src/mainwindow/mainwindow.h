#pragma once

#include <QMainWindow>
#include <QStringList>

class QTranslator;
class QTransformerModuleSettings;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const QStringList &arguments, QWidget *parent = nullptr);
    ~MainWindow() override;

    bool isDebug() const { return debug; }

private:
    bool debug = false;
    QTranslator *translator = nullptr;
    QTransformerModuleSettings *settingsDialog = nullptr;
};
