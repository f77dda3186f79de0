/*
 * Shows a conclusion for editing and gives the text and the check box back through getters once
 * exec() has returned. The constructor builds the plain dialog, and offerForms() can add the form
 * choice and the draft button to it. The text that counts as unedited is held in initial, which
 * reject() compares with the editor to decide whether to ask before closing.
 */
#include "reportconclusiondialog.h"

#include "userprompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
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
    // Tab moves on to the next control instead of being typed into the text.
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
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ReportConclusionDialog::reject);
    layout->addWidget(buttons);

    edit->setFocus();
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

// Each call adds another row, so call it once, before exec().
void ReportConclusionDialog::offerForms(bool testReport, const QString &draftText)
{
    draft = draftText;
    auto *row = new QHBoxLayout;
    auto *caption = new QLabel(tr("Report form:"));
    form = new QComboBox;
    form->setObjectName(QStringLiteral("reportForm"));
    // The items' data say whether they are the test report.
    form->addItem(tr("Test report"), true);
    form->addItem(tr("Full protocol"), false);
    form->setCurrentIndex(testReport ? 0 : 1);
    caption->setBuddy(form);
    row->addWidget(caption);
    row->addWidget(form, 1);
    drafting = new QPushButton(tr("Draft from the verdicts"));
    drafting->setObjectName(QStringLiteral("draftConclusion"));
    drafting->setAutoDefault(false);
    drafting->setEnabled(!draft.isEmpty());
    row->addWidget(drafting);
    auto *box = qobject_cast<QVBoxLayout *>(layout());
    // Index 0 puts the row above the caption that the constructor added.
    box->insertLayout(0, row);
    // Replaces the whole text but leaves initial alone, so a draft put over a different starting
    // text counts as a change in reject().
    connect(drafting, &QPushButton::clicked, this, [this] { edit->setPlainText(draft); });
    // A conclusion of blanks alone counts as empty; one with real text stays until the button is
    // pressed.
    if (edit->toPlainText().trimmed().isEmpty() && !draft.isEmpty()) {
        edit->setPlainText(draft);
        // The draft untouched is nothing typed that could be lost.
        initial = draft;
        edit->moveCursor(QTextCursor::End);
    }
}

bool ReportConclusionDialog::testReport() const
{
    // form is null until offerForms() has run, and until then the answer is false.
    return form && form->currentData().toBool();
}

void ReportConclusionDialog::reject()
{
    // Text edited and then put back to its starting value closes without a question. No is the
    // default button, so a plain Enter keeps the dialog open.
    if (edit->toPlainText() != initial &&
        UserPrompts::current().question(
            this, tr("Attention!"), tr("Discard the conclusion you typed?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QDialog::reject();
}
