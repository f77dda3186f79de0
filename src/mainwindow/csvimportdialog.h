#pragma once

#include "measurement/csvimporttable.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// Previews one or more text exports of other instruments, lets the user map their columns (one
// mapping for all the files, as a folder comes from one instrument) and fill each sweep's
// connection, taps and date, and lists every line that cannot be taken before anything is
// imported. The reading itself is CsvImportTable's; nothing reaches the object unless the user
// presses Import, and then every sweep at once.
class CsvImportDialog : public QDialog
{
    Q_OBJECT

public:
    struct File
    {
        QString path;
        QByteArray bytes;
    };
    struct Sweep
    {
        QString fileName;
        QList<QAChDataSet> points;
        bool hasPhase = true;
        CsvImportTable::SweepIdentity identity;
    };

    explicit CsvImportDialog(const QList<File> &files, QWidget *parent = nullptr);

    // The sweeps as they would be imported now, with what the user filled in.
    QList<Sweep> sweeps() const;
    bool canImport() const;
    QStringList problemLines() const;

    CsvImportTable::Mapping mapping() const { return current; }
    void setMapping(const CsvImportTable::Mapping &mapping);

    // Profiles live in one small JSON file in the program's data directory.
    static QString profilesPath();
    static QStringList profileNames();
    bool saveProfile(const QString &name);
    bool useProfile(const QString &name);

private:
    void build();
    void showMapping();
    void takeMapping();
    void refresh();
    void showPreview(int file);
    void takeIdentity(int row, int column);
    static QString problemText(const CsvImportTable::Problem &problem);

    QList<File> files;
    CsvImportTable::Mapping current;
    QList<CsvImportTable::Analysis> analyses;
    QList<CsvImportTable::ReadResult> results;
    // What the user typed, by file and column group, kept over changes of the mapping.
    QHash<QPair<int, int>, CsvImportTable::SweepIdentity> identities;
    QList<QPair<int, int>> rowKeys;
    bool showing = false;

    QComboBox *encodingBox = nullptr;
    QComboBox *separatorBox = nullptr;
    QCheckBox *decimalCommaBox = nullptr;
    QSpinBox *headerSpin = nullptr;
    QComboBox *frequencyBox = nullptr;
    QComboBox *amplitudeBox = nullptr;
    QComboBox *phaseBox = nullptr;
    QLineEdit *groupsEdit = nullptr;
    QComboBox *profileBox = nullptr;
    QLineEdit *profileName = nullptr;
    QListWidget *fileList = nullptr;
    QPlainTextEdit *preview = nullptr;
    QListWidget *problems = nullptr;
    QTableWidget *sweepTable = nullptr;
    QLabel *summary = nullptr;
    QPushButton *importButton = nullptr;
};
