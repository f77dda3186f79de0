/*
 * Routes the program's dialogs through one replaceable object. current() gives the installed
 * prompts, or a shared QtUserPrompts when none are installed, and that class answers with real Qt
 * dialogs. The base class has fallback answers for the report and password prompts, so a
 * replacement need not override those. A cancelled prompt gives false or empty text, and here its
 * in-out arguments are then left as they came.
 */
#include "userprompts.h"

#include "reportconclusiondialog.h"

#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Must stay valid until another install() replaces it, since current() dereferences it.
UserPrompts *installed = nullptr;

} // namespace

UserPrompts::~UserPrompts() = default;

bool UserPrompts::reportConclusion(QWidget *parent, QString &text, bool &keepInComments)
{
    ReportConclusionDialog dialog(text, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.conclusion();
    keepInComments = dialog.keepInComments();
    return true;
}

bool UserPrompts::reportRequest(QWidget *parent, ReportRequest &request)
{
    // The fields go in by reference, so the answers land in request directly. The call is virtual:
    // an override of reportConclusion() also decides this one.
    return reportConclusion(parent, request.conclusion, request.keepInComments);
}

bool QtUserPrompts::reportRequest(QWidget *parent, ReportRequest &request)
{
    ReportConclusionDialog dialog(request.conclusion, parent);
    // Must come before exec(): it fills an empty conclusion with the draft, and without it
    // testReport() below would answer false whatever came in.
    dialog.offerForms(request.testReport, request.draft);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    request.conclusion = dialog.conclusion();
    request.keepInComments = dialog.keepInComments();
    request.testReport = dialog.testReport();
    return true;
}

UserPrompts &UserPrompts::current()
{
    // Built on the first call and kept until the program ends, so it can be fallen back on again
    // after a replacement is removed.
    static QtUserPrompts defaults;
    return installed ? *installed : defaults;
}

UserPrompts *UserPrompts::install(UserPrompts *prompts)
{
    // Handing back the previous pointer lets installations nest: from the default, install(&a)
    // returns nullptr and install(&b) returns &a; install(&a) and then install(nullptr) undo them
    // in turn.
    UserPrompts *previous = installed;
    installed = prompts;
    return previous;
}

// Default arguments follow the type a call is made through. Calls through UserPrompts get the
// defaults of the base declaration; this override and the three below declare none, so a call on a
// QtUserPrompts must pass every argument.
QMessageBox::StandardButton QtUserPrompts::information(QWidget *parent, const QString &title,
                                                       const QString &text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::information(parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton QtUserPrompts::warning(QWidget *parent, const QString &title,
                                                   const QString &text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::warning(parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton QtUserPrompts::critical(QWidget *parent, const QString &title,
                                                    const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::critical(parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton QtUserPrompts::question(QWidget *parent, const QString &title,
                                                    const QString &text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

void QtUserPrompts::about(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::about(parent, title, text);
}

QString QtUserPrompts::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QFileDialog::Options options)
{
    // The nullptr is the place for the selected filter, so the one the user picked is not
    // reported.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, nullptr, options);
}

QString QtUserPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                    const QString &filter, QFileDialog::Options options)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, options);
}

QString UserPrompts::password(QWidget *, const QString &, const QString &)
{
    return {};
}

QString QtUserPrompts::password(QWidget *parent, const QString &title, const QString &label)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, title, label, QLineEdit::Password, QString(), &ok);
    // An empty line that was accepted gives the same result as a cancel, so callers cannot tell
    // the two apart.
    return ok ? text : QString();
}

QString QtUserPrompts::existingDirectory(QWidget *parent, const QString &caption,
                                         const QString &dir, QFileDialog::Options options)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

QString QtUserPrompts::windowModalSaveFileName(QWidget *parent, const QString &caption,
                                               const QString &suggestedFile, const QString &filter,
                                               QString *selectedFilter)
{
    // A dialog object is built because getSaveFileName() has no argument for the window modality.
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!suggestedFile.isEmpty())
        dialog.selectFile(suggestedFile);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    // value(0) gives empty text if the list has no entry, where indexing it would be an error.
    return dialog.selectedFiles().value(0);
}

bool QtUserPrompts::printDialog(QPrinter *printer)
{
    QPrintDialog dialog(printer);
    // The user's choices are stored in printer itself, so only the acceptance has to be returned.
    return dialog.exec() == QDialog::Accepted;
}
