#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

// Asked before a report is built: the free-text conclusion of its last page, and whether the
// object's comments keep it too. Text typed and not used is not dropped without a question.
class ReportConclusionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReportConclusionDialog(const QString &conclusion, QWidget *parent = nullptr);

    QString conclusion() const;
    bool keepInComments() const;

    // Offers the choice of the report's form, the test report chosen or not, and a button that
    // puts the conclusion drafted from the verdicts into the text. An empty conclusion starts as
    // the draft.
    void offerForms(bool testReport, const QString &draft);
    bool testReport() const;

    QComboBox *formBox() const { return form; }
    QPushButton *draftButton() const { return drafting; }

    QPlainTextEdit *textEdit() const { return edit; }
    QCheckBox *keepBox() const { return keep; }

public slots:
    // Esc, Cancel and the window's close button come here.
    void reject() override;

private:
    QString initial;
    QPlainTextEdit *edit = nullptr;
    QCheckBox *keep = nullptr;
    QComboBox *form = nullptr;
    QPushButton *drafting = nullptr;
    QString draft;
};
