#pragma once

#include "chart/qafrchart.h"
#include "common/resources.h"
#include "device/commands.h"
#include "mainwindow/mainwindow.h"
#include "measurement/qmeasurement.h"
#include "scriptedprompts.h"
#include "settings/qtransformermodulesettings.h"
#include "transformer/qtransformer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <functional>

// Drives the main window the way a user does: through its slots (the actions call nothing else),
// with a scripted user in front of every message box and file chooser, and with modal editors
// answered as soon as they open.
namespace Harness {

// The program's catalog for the test's own look-ups, also while no window (which installs its
// own) exists, as in the _data() functions.
inline void installCatalog()
{
    orvixInitResources();
    static QTranslator translator;
    if (translator.isEmpty() && translator.load(QStringLiteral(":/Orvix_ru.qm")))
        QCoreApplication::installTranslator(&translator);
}

inline QString mainText(const char *source)
{
    return QCoreApplication::translate("MainWindow", source);
}

// Runs one of the window's slots, as its action would.
inline void trigger(MainWindow &window, const char *slot)
{
    QVERIFY2(QMetaObject::invokeMethod(&window, slot, Qt::DirectConnection), slot);
}

// Calls `act` on the next modal dialog that opens (the editors run their own event loop).
inline void whenModalOpens(std::function<void(QDialog *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

// Presses the button of a dialog whose text is `text`.
inline bool clickButton(QDialog *dialog, const QString &text)
{
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (button->text() == text) {
            button->click();
            return true;
        }
    }
    return false;
}

// New Measure, confirmed with the editor's OK: the measurement keeps the default ranges of the
// settings.
inline void addMeasure(MainWindow &window)
{
    whenModalOpens([](QDialog *dialog) {
        if (!clickButton(dialog, QCoreApplication::translate("QMeasurement", "OK")))
            dialog->accept();
    });
    trigger(window, "newMeasure");
}

inline void writeRanges(const QList<MeasurementSettingsSet> &ranges)
{
    QTransformerModuleSettings settings;
    settings.writeMeasurementSettingsSets(ranges);
}

inline MeasurementSettingsSet range(uint16_t perDecade, double start, double stop, double time)
{
    MeasurementSettingsSet set;
    set.countPointsPerDecade = perDecade;
    set.startFrequency = start;
    set.stopFrequency = stop;
    set.measurementTime = time;
    return set;
}

inline QCheckBox *checkBox(QTransformer *object, int row, int kind)
{
    return object->getMeasureTable()->findChild<QCheckBox *>(
        QStringLiteral("checkBox-%1-%2").arg(row).arg(kind));
}

// The points of a measurement of the object, none for a row without one.
inline QList<QAChDataSet> points(const QTransformer *object, int row)
{
    const QMeasurement *measure = object->getMeasure(row);
    return measure ? measure->getAChData() : QList<QAChDataSet>();
}

inline void setName(QTransformer *object, const QString &name)
{
    ObjectRecord record = object->getRecord();
    record.objectName = name;
    object->setRecord(record);
}

inline QStringList menuTitles(MainWindow &window)
{
    QStringList titles;
    for (QAction *action : window.menuBar()->actions())
        titles << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return titles;
}

inline QMenu *menu(MainWindow &window, const char *source)
{
    for (QAction *action : window.menuBar()->actions())
        if (action->menu() && action->text() == mainText(source))
            return action->menu();
    return nullptr;
}

// Whether the window's measuring commands are offered: a run takes them away and gives them back
// at its end. The Measure menu itself stays open during a run, for its Stop.
inline bool measureCommandsEnabled(MainWindow &window)
{
    QMenu *measure = menu(window, "&Measure");
    if (!measure)
        return false;
    for (QAction *action : measure->actions())
        if (action->text() == mainText("&New Measure"))
            return measure->isEnabled() && action->isEnabled();
    return false;
}

inline QStringList actionTexts(const QWidget *widget)
{
    QStringList texts;
    for (QAction *action : widget->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

} // namespace Harness
