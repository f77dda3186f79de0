/*
 * Lets the user edit a conclusion and decide whether to keep it; the caller reads both through the
 * getters after exec() returns Accepted. The starting text stays in initial, so that reject() can
 * tell typed text from untouched text.
 */
#include "reportconclusiondialog.h"

#include "userprompts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReportConclusionDialog::ReportConclusionDialog(const QString &conclusion, QWidget *parent)
    : QDialog(parent), initial(conclusion)
{
    setWindowTitle(tr("Report Conclusion"));
    auto *layout = new QVBoxLayout(this);
    auto *caption =
        new QLabel(tr("Conclusion of the report, printed on its last page above the signatures:"));
    caption->setWordWrap(true);
    layout->addWidget(caption);

    edit = new QPlainTextEdit(conclusion);
    // Tab moves on to the check box and the buttons instead of being typed into the text.
    edit->setTabChangesFocus(true);
    edit->setMinimumSize(520, 200);
    caption->setBuddy(edit);
    layout->addWidget(edit);

    keep = new QCheckBox(tr("Keep the conclusion in the object's comments"));
    layout->addWidget(keep);

    auto *buttons = new QDialogButtonBox;
    QPushButton *create = buttons->addButton(tr("Create Report"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    create->setDefault(true);
    // Otherwise Cancel would take over as the default button whenever it has the focus.
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ReportConclusionDialog::reject);
    layout->addWidget(buttons);

    edit->setFocus();
    // Typing continues after the given text instead of in front of it.
    edit->moveCursor(QTextCursor::End);
}

QString ReportConclusionDialog::conclusion() const
{
    return edit->toPlainText();
}

bool ReportConclusionDialog::keepInComments() const
{
    return keep->isChecked();
}

void ReportConclusionDialog::reject()
{
    // Untouched text closes without a question. Any answer but Yes returns before
    // QDialog::reject(), which leaves the dialog open with the text in place.
    if (edit->toPlainText() != initial &&
        UserPrompts::current().question(
            this, tr("Attention!"), tr("Discard the conclusion you typed?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QDialog::reject();
}
