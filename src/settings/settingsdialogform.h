#pragma once

#include "measurement/rangestableeditor.h"

#include <QList>
#include <memory>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// The widgets of the settings dialog, laid out; the settings store fills them, reads them back and
// connects the buttons. The range cells call the store's on_... slots.
class SettingsDialogForm
{
public:
    explicit SettingsDialogForm(QObject *settings);
    ~SettingsDialogForm();
    SettingsDialogForm(const SettingsDialogForm &) = delete;
    SettingsDialogForm &operator=(const SettingsDialogForm &) = delete;

    QDialog *dialog;
    QTabWidget *tabWidget;
    QWidget *parametersPage;
    std::unique_ptr<RangesTableEditor> ranges;
    QWidget *pathsPage;
    // One per path row; each Browse button is named "pushButtonBrowse" and its row.
    QList<QLineEdit *> pathLineEdits;
    QList<QPushButton *> browseButtons;
    QWidget *devicePage;
    QComboBox *devicePortComboBox;
    QPushButton *checkConnectionButton;
    QLabel *connectionResultLabel;
    QWidget *chartPage;
    QSpinBox *curvesPerKindSpinBox;
    // The archive: a local SQLite file, or a PostgreSQL server; the fields of the kind not chosen
    // are disabled.
    QWidget *archivePage;
    QRadioButton *archiveLocalButton;
    QRadioButton *archiveServerButton;
    QLineEdit *archiveFileEdit;
    QPushButton *archiveBrowseButton;
    QLineEdit *archiveHostEdit;
    QSpinBox *archivePortSpinBox;
    QLineEdit *archiveDatabaseEdit;
    QLineEdit *archiveUserEdit;
    // With their captions, for enabling by kind.
    QList<QWidget *> archiveLocalFields;
    QList<QWidget *> archiveServerFields;
    QPushButton *okButton;
    QPushButton *applyButton;
    QPushButton *defaultButton;
    QPushButton *cancelButton;

private:
    void buildArchivePage();
};
