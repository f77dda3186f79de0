#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

class QPrinter;

// Every message box and file chooser of the program goes through the current UserPrompts, so that
// tests can answer them from a script instead of a person. The default (QtUserPrompts) calls the
// QMessageBox and QFileDialog functions of the same names with exactly the given arguments.
//
// Use it as
//     UserPrompts::current().warning(this, tr("Attention!"), text, QMessageBox::Ok);
// and in a test install a fake (tests/scriptedprompts.h) for the test's lifetime.
class UserPrompts
{
public:
    virtual ~UserPrompts();

    // QMessageBox::information / warning / critical / question.
    virtual QMessageBox::StandardButton
    information(QWidget *parent, const QString &title, const QString &text,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    virtual QMessageBox::StandardButton
    warning(QWidget *parent, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    virtual QMessageBox::StandardButton
    critical(QWidget *parent, const QString &title, const QString &text,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    virtual QMessageBox::StandardButton
    question(QWidget *parent, const QString &title, const QString &text,
             QMessageBox::StandardButtons buttons = QMessageBox::StandardButtons(QMessageBox::Yes |
                                                                                 QMessageBox::No),
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    // QMessageBox::about.
    virtual void about(QWidget *parent, const QString &title, const QString &text) = 0;

    // QFileDialog::getOpenFileName / getSaveFileName / getExistingDirectory; an empty result
    // means the user cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption,
                                 const QString &dir = QString(), const QString &filter = QString(),
                                 QFileDialog::Options options = QFileDialog::Options()) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption,
                                 const QString &dir = QString(), const QString &filter = QString(),
                                 QFileDialog::Options options = QFileDialog::Options()) = 0;
    virtual QString existingDirectory(QWidget *parent, const QString &caption,
                                      const QString &dir = QString(),
                                      QFileDialog::Options options = QFileDialog::ShowDirsOnly) = 0;
    // A QFileDialog object that is window-modal to parent, in save mode, with the given file
    // preselected; returns the first selected file or empty text on cancel. With selectedFilter
    // the filter it names is preselected, and the one the user chose is put back into it.
    virtual QString windowModalSaveFileName(QWidget *parent, const QString &caption,
                                            const QString &suggestedFile, const QString &filter,
                                            QString *selectedFilter = nullptr) = 0;

    // The standard print dialog for printer, without a parent window; true when accepted.
    virtual bool printDialog(QPrinter *printer) = 0;

    // The conclusion of a report (ReportConclusionDialog), starting from text; true when the
    // user goes on with the report, with the text and whether to keep it in the comments.
    virtual bool reportConclusion(QWidget *parent, QString &text, bool &keepInComments);

    // The report to make: its form (the test report or the full protocol) and its conclusion,
    // offered as the draft when there is none yet. The base asks only for the conclusion
    // (reportConclusion) and leaves the form as it comes.
    struct ReportRequest
    {
        QString conclusion;
        QString draft;
        bool keepInComments = false;
        bool testReport = false;
    };
    virtual bool reportRequest(QWidget *parent, ReportRequest &request);

    // A password typed into a line that shows no characters; empty when cancelled. The base
    // answers as if cancelled, so that scripted prompts never block on it.
    virtual QString password(QWidget *parent, const QString &title, const QString &label);

    // The prompts in use: the installed ones, or the QtUserPrompts default.
    static UserPrompts &current();
    // Installs prompts (not owned; nullptr restores the default) and returns the previous ones
    // (nullptr when the default was in use).
    static UserPrompts *install(UserPrompts *prompts);
};

class QtUserPrompts : public UserPrompts
{
public:
    QMessageBox::StandardButton information(QWidget *parent, const QString &title,
                                            const QString &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) override;
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override;
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override;
    void about(QWidget *parent, const QString &title, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter, QFileDialog::Options options) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter, QFileDialog::Options options) override;
    QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                              QFileDialog::Options options) override;
    QString windowModalSaveFileName(QWidget *parent, const QString &caption,
                                    const QString &suggestedFile, const QString &filter,
                                    QString *selectedFilter = nullptr) override;
    bool printDialog(QPrinter *printer) override;
    bool reportRequest(QWidget *parent, ReportRequest &request) override;
    QString password(QWidget *parent, const QString &title, const QString &label) override;
};
