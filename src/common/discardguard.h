#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QDialog;
class QPushButton;
class QWidget;

// Keeps an editor dialog from losing what the user typed: it opens with the focus in its first
// field (so a Space typed at once is text, not a press of Cancel), Cancel is never its default
// button, and Esc, Cancel or the window's close button ask before they drop changes made since
// it was opened or last applied.
class DiscardGuard : public QObject
{
    Q_OBJECT

public:
    // Lives as long as the dialog. OK becomes the default button.
    DiscardGuard(QDialog *dialog, QPushButton *ok, QPushButton *cancel);

    // The guard of a dialog, or nullptr.
    static DiscardGuard *of(const QDialog *dialog);

    // Call right before exec(), once the dialog shows the values: they are what "changed" is
    // measured against, and the focus goes to first (or, when it is disabled, to the first
    // enabled field of the dialog).
    void opened(QWidget *first);
    // What the dialog shows now counts as kept (after Apply, or a reset that took effect).
    void keep();

    bool hasChanges() const;
    // True when nothing would be lost, or when the user agrees to drop the changes.
    bool confirmDiscard();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList values() const;

    QPointer<QDialog> dialog;
    QStringList kept;
};
