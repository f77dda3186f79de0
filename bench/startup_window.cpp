// The start-up floor's window dressed as the program's: its seven menus, its three tool bars
// with the program's tool-bar images, its status bar line and progress bar, and its two docks
// shown at start (a six-column table, a box of labels), with none of the program's logic. What
// of the program's start-up is the widgets its window is documented to hold.

#include "common/resources.h"
#include "floorchart.h"
#include "startupprobe.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    orvixInitResources();
    QMainWindow window;
    window.setCentralWidget(floorChart());

    QMenu *menu = nullptr;
    for (const char *title :
         {"&Файл", "&Измерение", "&Архив", "&Вид", "&Настройки", "&Справка", "&Окно"})
        menu = window.menuBar()->addMenu(QString::fromUtf8(title));
    QToolBar *bars[] = {window.addToolBar(QStringLiteral("Файл")),
                        window.addToolBar(QStringLiteral("Измерение")),
                        window.addToolBar(QStringLiteral("Аварийный останов"))};
    const QStringList images =
        QDir(QStringLiteral(":/images")).entryList({QStringLiteral("*.png")});
    for (int i = 0; i < images.size(); ++i) {
        auto *action =
            new QAction(QIcon(QStringLiteral(":/images/") + images.at(i)), images.at(i), &window);
        menu->addAction(action);
        bars[i % 3]->addAction(action);
    }

    window.statusBar()->addWidget(new QLabel(
        QStringLiteral("Прибор не подключен, Соединение не проверено, Генератор отключен")));
    auto *progress = new QProgressBar;
    progress->setTextVisible(false);
    window.statusBar()->addWidget(progress, 1);

    auto *tableDock = new QDockWidget(QStringLiteral("Основной объект"), &window);
    auto *table = new QTableWidget(0, 6);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("АЧХ"), QStringLiteral("ФЧХ"), QStringLiteral("Тип"),
         QStringLiteral("Дата и время съемки"), QStringLiteral("Идентификатор измерения")});
    tableDock->setWidget(table);
    window.addDockWidget(Qt::RightDockWidgetArea, tableDock);
    auto *dataDock = new QDockWidget(QStringLiteral("Данные объекта"), &window);
    auto *box = new QGroupBox;
    auto *form = new QFormLayout(box);
    form->addRow(new QLabel(QStringLiteral("Заполните данные трансформатора")));
    for (int i = 0; i < 10; ++i)
        form->addRow(QStringLiteral("Поле объекта %1 :").arg(i + 1),
                     new QLabel(QStringLiteral("-")));
    dataDock->setWidget(box);
    window.addDockWidget(Qt::TopDockWidgetArea, dataDock);

    StartupProbe::exitAfterFirstPaint();
    window.showMaximized();
    return app.exec();
}
