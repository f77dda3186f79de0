#include "discardguard.h"

#include "userprompts.h"
#include "xmltext.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

DiscardGuard::DiscardGuard(QDialog *dialog, QPushButton *ok, QPushButton *cancel)
    : QObject(dialog), dialog(dialog)
{
    setObjectName(QStringLiteral("discardGuard"));
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        button->setAutoDefault(false);
    if (ok)
        ok->setDefault(true);
    if (cancel)
        cancel->setDefault(false);
    dialog->installEventFilter(this);
    // A pasted control character would make every later save of the file fail.
    XmlText::guardEdits(dialog);
}

DiscardGuard *DiscardGuard::of(const QDialog *dialog)
{
    // Direct children only, so that the guard of a dialog nested in this one is not returned.
    return dialog ? dialog->findChild<DiscardGuard *>(QStringLiteral("discardGuard"),
                                                      Qt::FindDirectChildrenOnly)
                  : nullptr;
}

namespace {

// A table that is drawn again lets go of its old cell widgets: the view hides them and deletes
// them later, and until then they are still the dialog's children. Counted, they would make an
// editor that has just redrawn its ranges look changed once they are gone.
bool isReleasedCellWidget(const QWidget *w, const QWidget *dialog)
{
    for (const QWidget *p = w; p && p != dialog; p = p->parentWidget()) {
        const QWidget *viewport = p->parentWidget();
        const auto *view =
            viewport ? qobject_cast<const QAbstractItemView *>(viewport->parentWidget()) : nullptr;
        if (view && view->viewport() == viewport)
            return p->isHidden();
    }
    return false;
}

} // namespace

// Every field's value in the order of the dialog's children; a table of ranges that gained or
// lost a row gives a list of another length.
QStringList DiscardGuard::values() const
{
    QStringList list;
    if (!dialog)
        return list;
    const QList<QWidget *> widgets = dialog->findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        if (isReleasedCellWidget(w, dialog))
            continue;
        if (const auto *line = qobject_cast<const QLineEdit *>(w)) {
            // The line edit inside a spin box or combo box is read through its owner.
            if (!qobject_cast<const QAbstractSpinBox *>(w->parentWidget()) &&
                !qobject_cast<const QComboBox *>(w->parentWidget()))
                list << line->text();
        } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w)) {
            list << plain->toPlainText();
        } else if (const auto *text = qobject_cast<const QTextEdit *>(w)) {
            list << text->toPlainText();
        } else if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
            list << combo->currentText();
        } else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w)) {
            list << spin->text();
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            if (button->isCheckable())
                list << (button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    return list;
}

void DiscardGuard::opened(QWidget *first)
{
    // Until the first snapshot kept is empty, and a dialog with any field would count as changed.
    keep();
    if (!dialog)
        return;
    QWidget *target = first;
    if (!target || !target->isEnabled()) {
        target = nullptr;
        const QList<QWidget *> widgets = dialog->findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            const bool field = qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
                               qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
            // isHidden() and not isVisible(): before exec() nothing is visible yet, and
            // isVisible() would turn down every field.
            if (field && w->isEnabled() && !w->isHidden() && w->focusPolicy() != Qt::NoFocus) {
                target = w;
                break;
            }
        }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void DiscardGuard::keep()
{
    kept = values();
}

bool DiscardGuard::hasChanges() const
{
    // Compares values, not edits: "ab" changed to "abc" and back to "ab" is no change.
    return values() != kept;
}

bool DiscardGuard::confirmDiscard()
{
    if (!hasChanges())
        return true;
    return UserPrompts::current().question(
               dialog, tr("Attention!"), tr("Discard the changes you made?"),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool DiscardGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as the plain object: the dialog also sends events while it is being destroyed,
    // when it is no longer a QDialog.
    if (watched == parent()) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            // Returning true swallows the key, so QDialog never sees it and stays open. After a
            // Yes the key goes on to QDialog, which rejects the dialog.
            if (!confirmDiscard())
                return true;
        } else if (event->type() == QEvent::Close && dialog->isVisible()) {
            if (!confirmDiscard()) {
                // A close event starts out accepted; without ignore() the window would close
                // although the event was filtered.
                event->ignore();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
