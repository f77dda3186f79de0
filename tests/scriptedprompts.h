#pragma once

#include "common/userprompts.h"

#include <QList>
#include <QQueue>
#include <QString>

// A stand-in for the user in front of message boxes and file choosers. While an instance lives it
// is the program's UserPrompts: every prompt is recorded in `prompts` and answered from the
// scripted queues.
//
//     ScriptedPrompts user;
//     user.buttons << QMessageBox::Yes;            // next message box answers Yes
//     user.paths << "/tmp/a.orx";                  // next file chooser returns this path
//     ... run the code ...
//     QCOMPARE(user.prompts.size(), 2);
//     QCOMPARE(user.prompts[0].kind, QString("question"));
//
// An empty button queue answers with the box's default button, or Ok when the box offers Ok, or
// NoButton; an empty path queue answers with empty text, as a cancelled chooser does.
class ScriptedPrompts : public UserPrompts
{
public:
    struct Prompt
    {
        QString kind; // "information", "warning", "critical", "question", "about",
                      // "openFileName", "saveFileName", "existingDirectory",
                      // "windowModalSaveFileName", "printDialog", "reportConclusion",
                      // "password"
        QWidget *parent = nullptr;
        QString title; // box title or chooser caption
        QString text;  // box text
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QString dir;    // chooser start directory or suggested file
        QString filter; // chooser filter
        QFileDialog::Options options;
        QString answer; // the path returned, for choosers
        QMessageBox::StandardButton button = QMessageBox::NoButton; // the button returned
    };

    ScriptedPrompts() { previous = UserPrompts::install(this); }
    ~ScriptedPrompts() override { UserPrompts::install(previous); }
    ScriptedPrompts(const ScriptedPrompts &) = delete;
    ScriptedPrompts &operator=(const ScriptedPrompts &) = delete;

    QQueue<QMessageBox::StandardButton> buttons;
    // The answer of a message box when the queue is empty, in place of its default button.
    QMessageBox::StandardButton unscripted = QMessageBox::NoButton;
    QQueue<QString> paths;
    // The filters the save choosers that offer several answer with, in turn; an empty queue
    // keeps the preselected one.
    QQueue<QString> nameFilters;
    bool printAccepted = false; // the answer to print dialogs
    // The answers to report conclusion prompts: go on or not, the text typed (the prompt's own
    // text when none is queued) and whether to keep it in the comments.
    bool conclusionAccepted = true;
    QQueue<QString> conclusions;
    bool conclusionKept = false;
    // The passwords typed at password prompts, in turn; an empty queue cancels the prompt.
    QQueue<QString> passwords;
    QList<Prompt> prompts;

    QStringList kinds() const
    {
        QStringList list;
        for (const Prompt &p : prompts)
            list << p.kind;
        return list;
    }

    QMessageBox::StandardButton information(QWidget *parent, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons b,
                                            QMessageBox::StandardButton d) override
    {
        return box(QStringLiteral("information"), parent, title, text, b, d);
    }
    QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons b,
                                        QMessageBox::StandardButton d) override
    {
        return box(QStringLiteral("warning"), parent, title, text, b, d);
    }
    QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons b,
                                         QMessageBox::StandardButton d) override
    {
        return box(QStringLiteral("critical"), parent, title, text, b, d);
    }
    QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                         QMessageBox::StandardButtons b,
                                         QMessageBox::StandardButton d) override
    {
        return box(QStringLiteral("question"), parent, title, text, b, d);
    }
    void about(QWidget *parent, const QString &title, const QString &text) override
    {
        box(QStringLiteral("about"), parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
    }
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter, QFileDialog::Options options) override
    {
        return chooser(QStringLiteral("openFileName"), parent, caption, dir, filter, options);
    }
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter, QFileDialog::Options options) override
    {
        return chooser(QStringLiteral("saveFileName"), parent, caption, dir, filter, options);
    }
    QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                              QFileDialog::Options options) override
    {
        return chooser(QStringLiteral("existingDirectory"), parent, caption, dir, QString(),
                       options);
    }
    QString windowModalSaveFileName(QWidget *parent, const QString &caption,
                                    const QString &suggestedFile, const QString &filter,
                                    QString *selectedFilter = nullptr) override
    {
        const QString path = chooser(QStringLiteral("windowModalSaveFileName"), parent, caption,
                                     suggestedFile, filter, QFileDialog::Options());
        if (selectedFilter && !nameFilters.isEmpty())
            *selectedFilter = nameFilters.dequeue();
        return path;
    }
    bool printDialog(QPrinter *) override
    {
        Prompt p;
        p.kind = QStringLiteral("printDialog");
        p.button = printAccepted ? QMessageBox::Ok : QMessageBox::Cancel;
        prompts << p;
        return printAccepted;
    }

    bool reportConclusion(QWidget *parent, QString &text, bool &keepInComments) override
    {
        Prompt p;
        p.kind = QStringLiteral("reportConclusion");
        p.parent = parent;
        p.text = text;
        p.button = conclusionAccepted ? QMessageBox::Ok : QMessageBox::Cancel;
        prompts << p;
        if (!conclusionAccepted)
            return false;
        if (!conclusions.isEmpty())
            text = conclusions.dequeue();
        keepInComments = conclusionKept;
        return true;
    }

    QString password(QWidget *parent, const QString &title, const QString &label) override
    {
        Prompt p;
        p.kind = QStringLiteral("password");
        p.parent = parent;
        p.title = title;
        p.text = label;
        prompts << p;
        return passwords.isEmpty() ? QString() : passwords.dequeue();
    }

private:
    QMessageBox::StandardButton box(const QString &kind, QWidget *parent, const QString &title,
                                    const QString &text, QMessageBox::StandardButtons b,
                                    QMessageBox::StandardButton d)
    {
        Prompt p;
        p.kind = kind;
        p.parent = parent;
        p.title = title;
        p.text = text;
        p.buttons = b;
        p.defaultButton = d;
        if (!buttons.isEmpty())
            p.button = buttons.dequeue();
        else if (unscripted != QMessageBox::NoButton)
            p.button = unscripted;
        else if (d != QMessageBox::NoButton)
            p.button = d;
        else if (b.testFlag(QMessageBox::Ok))
            p.button = QMessageBox::Ok;
        prompts << p;
        return p.button;
    }

    QString chooser(const QString &kind, QWidget *parent, const QString &caption,
                    const QString &dir, const QString &filter, QFileDialog::Options options)
    {
        Prompt p;
        p.kind = kind;
        p.parent = parent;
        p.title = caption;
        p.dir = dir;
        p.filter = filter;
        p.options = options;
        if (!paths.isEmpty())
            p.answer = paths.dequeue();
        prompts << p;
        return p.answer;
    }

    UserPrompts *previous = nullptr;
};
