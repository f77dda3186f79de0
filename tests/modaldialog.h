#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

// Drives a modal dialog from a test: call whenModal() with the steps, then the function that runs
// the dialog's exec(). The steps run inside the dialog's event loop on the active modal widget. A
// dialog the steps leave open is rejected after a few seconds, so that a failed step cannot hang
// the test.
namespace ModalDialog {

inline void whenModal(std::function<void(QDialog *)> steps)
{
    QTimer::singleShot(0, [steps] {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        steps(dialog);
        QTimer::singleShot(5000, [dialog] {
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
    });
}

// The push button with exactly this text, or nullptr.
inline QPushButton *button(QWidget *dialog, const QString &text)
{
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    for (QPushButton *b : buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace ModalDialog
