// An object file opened in the window, as Open Object does it: read, the measurements filled,
// the measurement table built, and every curve drawn on the chart and taken off again. The
// window is made once; each input replaces its object, as opening one file after another does.
#include "chart/qafrchart.h"
#include "common/userprompts.h"
#include "fuzzsupport.h"
#include "mainwindow/mainwindow.h"
#include "transformer/qtransformer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <qcustomplot.h>

using FuzzSupport::require;

namespace {

// Every box is answered at once: discard changes, and the chooser names the input's file.
class SilentPrompts : public UserPrompts
{
public:
    // Set once in LLVMFuzzerInitialize; each input rewrites the file under this same path, so the
    // chooser's answer never has to change.
    QString file;

    QMessageBox::StandardButton information(QWidget *, const QString &, const QString &,
                                            QMessageBox::StandardButtons,
                                            QMessageBox::StandardButton) override
    {
        return QMessageBox::Ok;
    }
    QMessageBox::StandardButton warning(QWidget *, const QString &, const QString &,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton) override
    {
        // Discard is returned only where the box offers it, so changes left by the previous input
        // do not stop the next open. A Save, Discard and Cancel box gets Discard, a box with a
        // lone Ok gets Ok.
        return buttons.testFlag(QMessageBox::Discard) ? QMessageBox::Discard : QMessageBox::Ok;
    }
    QMessageBox::StandardButton critical(QWidget *, const QString &, const QString &,
                                         QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton) override
    {
        return QMessageBox::Ok;
    }
    QMessageBox::StandardButton question(QWidget *, const QString &, const QString &,
                                         QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton) override
    {
        return QMessageBox::No;
    }
    void about(QWidget *, const QString &, const QString &) override {}
    QString openFileName(QWidget *, const QString &, const QString &, const QString &,
                         QFileDialog::Options) override
    {
        return file;
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &,
                         QFileDialog::Options) override
    {
        // An empty name is what a cancelled QFileDialog returns, so nothing is saved outside the
        // one input file.
        return {};
    }
    QString existingDirectory(QWidget *, const QString &, const QString &,
                              QFileDialog::Options) override
    {
        return {};
    }
    QString windowModalSaveFileName(QWidget *, const QString &, const QString &, const QString &,
                                    QString *) override
    {
        return {};
    }
    bool printDialog(QPrinter *) override { return false; }
};

// All three are made in LLVMFuzzerInitialize and kept for the whole process, so the per-input code
// uses them without a null check.
QTemporaryDir *home = nullptr;
SilentPrompts *prompts = nullptr;
MainWindow *window = nullptr;

// Counts the ticked boxes at any depth below the table, because findChildren searches recursively
// and so also finds a box nested inside a cell's container widget.
int checkedBoxes(QTransformer *object)
{
    int checked = 0;
    for (QCheckBox *box : object->getMeasureTable()->findChildren<QCheckBox *>())
        checked += box->isChecked() ? 1 : 0;
    return checked;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Settings and the work directory go to a home of the fuzzer's own.
    home = new QTemporaryDir;
    const QByteArray root = QFile::encodeName(home->path());
    // The variables have to be set before the application object and the window exist: Qt picks
    // its platform plugin while QApplication is constructed, and paths looked up earlier would
    // point into the real home.
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FuzzSupport::initialise(argc, argv, FuzzSupport::Widgets);
    prompts = new SilentPrompts;
    prompts->file = home->filePath(QStringLiteral("input.orx"));
    // Installed ahead of the window so that a box raised during its construction is answered too
    // instead of blocking the fuzzer.
    UserPrompts::install(prompts);
    window = new MainWindow(QStringList(), nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        // The inner scope closes and flushes the file before openObject reads it. Truncate keeps
        // the tail of a longer earlier input from staying behind a shorter one.
        QFile file(prompts->file);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "input file not written");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    // Called by name, so openObject must stay a slot or invokable under that name. The direct
    // connection finishes the open before the checks below start.
    QMetaObject::invokeMethod(window, "openObject", Qt::DirectConnection);
    // No event loop runs here, so objects passed to deleteLater would pile up from input to input
    // unless their deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Fetched after the open, since a pointer taken before it could belong to the replaced object.
    QTransformer *object = window->currentObject();
    QCustomPlot *plot = window->frequencyChart()->getPlot();
    require(object->getMeasureTable()->rowCount() == object->count(),
            "table rows differ from the measurements");
    for (int row = 0; row < object->count(); ++row)
        object->setMeasureChecked(row, true, true);
    // An upper bound, not an equality: with three boxes ticked, two graphs pass and four abort. A
    // ticked box may have no curve, but no curve may lack its box.
    require(plot->graphCount() <= checkedBoxes(object), "a curve drawn without its check box");
    object->uncheckAllMeasures();
    require(plot->graphCount() == 0, "a curve left on the chart after every box was cleared");
    return 0;
}
