/*
 * Shows text files under one column mapping for all of them and turns them into sweeps ready for
 * import. A changed mapping control goes through takeMapping to setMapping, which writes the
 * mapping back to the controls and lets refresh read every file again and rebuild the table, the
 * problems and the preview. An edited sweep cell goes through takeIdentity into identities alone,
 * and sweeps() joins these with the results by way of rowKeys. While showing is set, the code
 * itself is filling controls, and the two take methods ignore the signals this causes. Profiles
 * are saved mappings, kept by name in a JSON file.
 */
#include "csvimportdialog.h"

#include "common/savefile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace CsvImportTable;

namespace {

// Enough of a file for the user to see its header block and the start of its table.
constexpr int previewLines = 200;
// Enough of the faults to find them in the file; the count says how many more there are.
constexpr int problemsShown = 500;

// The header labels in build() and the cells in refresh() follow this order, so a new column has
// to go into all three places. FileColumn and PointsColumn stay first, because refresh() makes the
// columns up to PointsColumn read-only.
enum SweepColumn {
    FileColumn,
    PointsColumn,
    InputColumn,
    OutputColumn,
    LinkedColumn,
    GroundedColumn,
    OltcColumn,
    DetcColumn,
    DateColumn,
    SweepColumnCount
};

// Item 0 of the encoding box means "as found in each file", so encodings[i] stands at item i + 1:
// item 4 is encodings[3], Windows1251.
const CsvImportEncoding::Encoding encodings[] = {
    CsvImportEncoding::Encoding::Utf8, CsvImportEncoding::Encoding::Utf16LittleEndian,
    CsvImportEncoding::Encoding::Utf16BigEndian, CsvImportEncoding::Encoding::Windows1251};

// "1 2 3; 1 4 5": frequency, amplitude and phase column of each sweep, counted from 1; "-" or 0
// for no phase.
QString groupsText(const QList<ColumnGroup> &groups)
{
    // ColumnGroup counts its columns from 0, hence the + 1: {0, 1, 2} becomes "1 2 3", and {0, 3,
    // -1} becomes "1 4 -".
    QStringList parts;
    for (const ColumnGroup &g : groups)
        parts << QStringLiteral("%1 %2 %3")
                     .arg(g.frequency + 1)
                     .arg(g.amplitude + 1)
                     .arg(g.phase >= 0 ? QString::number(g.phase + 1) : QStringLiteral("-"));
    return parts.join(QStringLiteral("; "));
}

// The reverse of groupsText: "1 2 3; 1 4" gives {0, 1, 2} and {0, 3, -1}. One bad part refuses the
// whole text, and groups is written only on success, so the caller keeps its old groups when this
// returns false.
bool groupsFrom(const QString &text, QList<ColumnGroup> &groups)
{
    QList<ColumnGroup> read;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList numbers = part.simplified().split(QLatin1Char(' '));
        if (numbers.size() < 2 || numbers.size() > 3)
            return false;
        bool ok1 = false, ok2 = false;
        const int f = numbers[0].toInt(&ok1), a = numbers[1].toInt(&ok2);
        // Stays 0 when the phase is missing or "-", so that p - 1 below gives the -1 that stands
        // for no phase.
        int p = 0;
        if (numbers.size() == 3 && numbers[2] != QLatin1String("-")) {
            bool ok3 = false;
            p = numbers[2].toInt(&ok3);
            if (!ok3 || p < 0)
                return false;
        }
        // Frequency and amplitude need a column from 1 to 1000, so no negative index gets into a
        // group; a phase of 0 is allowed and means none.
        if (!ok1 || !ok2 || f < 1 || a < 1 || f > 1000 || a > 1000 || p > 1000)
            return false;
        read.append({f - 1, a - 1, p - 1});
    }
    // An empty text, or one of semicolons alone, names no sweep and is refused like a misspelt
    // one.
    if (read.isEmpty())
        return false;
    groups = read;
    return true;
}

// A file that is absent, cannot be opened or is not a JSON object gives an empty object, which the
// callers take as no profiles. At most 1 << 20 = 1048576 bytes are read.
QJsonObject readProfiles()
{
    QFile file(CsvImportDialog::profilesPath());
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.read(1 << 20)).object();
}

} // namespace

// The order matters: refresh() assigns to analyses[i] and so needs one entry for each file, and
// showMapping() and refresh() use the controls that build() makes. The mapping found for the first
// file is the starting one for all; without files, value(0) gives a default one.
CsvImportDialog::CsvImportDialog(const QList<File> &files, QWidget *parent)
    : QDialog(parent), files(files)
{
    setWindowTitle(tr("Import Sweeps from Text Files"));
    for (const File &file : files)
        analyses.append(analyse(file.bytes));
    current = analyses.value(0).mapping;
    build();
    showMapping();
    refresh();
}

void CsvImportDialog::build()
{
    encodingBox = new QComboBox;
    encodingBox->addItem(tr("as found in each file"));
    for (const auto encoding : encodings)
        encodingBox->addItem(CsvImportEncoding::name(encoding));
    separatorBox = new QComboBox;
    // The position of an item is cast to and from the Separator value in showMapping() and
    // takeMapping(), so the items must stay in the order of the enum. The same holds for the three
    // unit boxes below.
    separatorBox->addItems({tr("tab"), tr("semicolon"), tr("comma"), tr("blanks")});
    decimalCommaBox = new QCheckBox(tr("decimal comma"));
    headerSpin = new QSpinBox;
    headerSpin->setRange(0, 100000);
    frequencyBox = new QComboBox;
    frequencyBox->addItems({tr("Hz"), tr("kHz"), tr("MHz")});
    amplitudeBox = new QComboBox;
    amplitudeBox->addItems({tr("dB"), tr("linear ratio"), tr("linear, %")});
    phaseBox = new QComboBox;
    phaseBox->addItems({tr("degrees"), tr("radians")});
    groupsEdit = new QLineEdit;
    groupsEdit->setToolTip(tr("Frequency, amplitude and phase column of each sweep, counted from "
                              "1, sweeps separated by \";\": \"1 2 3; 1 4 5\". \"-\" for no "
                              "phase."));

    auto *form = new QFormLayout;
    form->addRow(tr("Encoding:"), encodingBox);
    form->addRow(tr("Separator:"), separatorBox);
    form->addRow(QString(), decimalCommaBox);
    form->addRow(tr("Header lines:"), headerSpin);
    form->addRow(tr("Frequency in:"), frequencyBox);
    form->addRow(tr("Amplitude in:"), amplitudeBox);
    form->addRow(tr("Phase in:"), phaseBox);
    form->addRow(tr("Column groups:"), groupsEdit);

    profileBox = new QComboBox;
    // The blank item stands for no profile; choosing it leaves the mapping as it is.
    profileBox->addItem(QString());
    profileBox->addItems(profileNames());
    profileName = new QLineEdit;
    profileName->setPlaceholderText(tr("profile name"));
    auto *saveButton = new QPushButton(tr("Save Profile"));
    auto *profileRow = new QHBoxLayout;
    profileRow->addWidget(profileName);
    profileRow->addWidget(saveButton);
    form->addRow(tr("Profile:"), profileBox);
    form->addRow(QString(), profileRow);

    fileList = new QListWidget;
    for (const File &file : files)
        fileList->addItem(QFileInfo(file.path).fileName());
    // With a single file there is nothing to choose; refresh() previews file 0 as long as no row
    // is current.
    fileList->setVisible(files.size() > 1);
    preview = new QPlainTextEdit;
    preview->setReadOnly(true);
    preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    problems = new QListWidget;
    summary = new QLabel;
    summary->setWordWrap(true);

    sweepTable = new QTableWidget(0, SweepColumnCount);
    sweepTable->setHorizontalHeaderLabels({tr("File"), tr("Points"), tr("Input"), tr("Output"),
                                           tr("Linked"), tr("Grounded"), tr("On-load tap"),
                                           tr("De-energised tap"), tr("Date")});
    sweepTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(form);
    leftLayout->addWidget(fileList);
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(tr("File:")));
    rightLayout->addWidget(preview, 3);
    rightLayout->addWidget(new QLabel(tr("Lines that cannot be taken as they are:")));
    rightLayout->addWidget(problems, 1);
    auto *top = new QSplitter;
    top->addWidget(left);
    top->addWidget(right);
    top->setStretchFactor(1, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    importButton = buttons->addButton(tr("Import"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top, 3);
    layout->addWidget(new QLabel(tr("Sweeps: fill in the connection, taps and date as on the test "
                                    "sheet, so that they pair with the measured ones.")));
    layout->addWidget(sweepTable, 2);
    layout->addWidget(summary);
    layout->addWidget(buttons);
    resize(1100, 760);

    // Connected only now, after the boxes are filled: adding the first item to a box already
    // changes its current index and would call takeMapping() before the other controls exist.
    for (QComboBox *box : {encodingBox, separatorBox, frequencyBox, amplitudeBox, phaseBox})
        connect(box, &QComboBox::currentIndexChanged, this, &CsvImportDialog::takeMapping);
    connect(decimalCommaBox, &QCheckBox::toggled, this, &CsvImportDialog::takeMapping);
    connect(headerSpin, &QSpinBox::valueChanged, this, &CsvImportDialog::takeMapping);
    // Taken when editing ends and not at each key, since a half-typed group such as "1 " cannot be
    // read and takeMapping() would put the old text back under the user's hands.
    connect(groupsEdit, &QLineEdit::editingFinished, this, &CsvImportDialog::takeMapping);
    connect(fileList, &QListWidget::currentRowChanged, this, &CsvImportDialog::showPreview);
    connect(sweepTable, &QTableWidget::cellChanged, this, &CsvImportDialog::takeIdentity);
    // textActivated comes only from a choice by the user, so adding a saved name to the box below
    // does not load that profile.
    connect(profileBox, &QComboBox::textActivated, this, [this](const QString &name) {
        if (!name.isEmpty())
            useProfile(name);
    });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        // Saving under a name already listed replaces that profile, so the name is added only when
        // findText() gives -1.
        if (saveProfile(profileName->text().trimmed()) &&
            profileBox->findText(profileName->text().trimmed()) < 0)
            profileBox->addItem(profileName->text().trimmed());
    });
}

// Each setter here can emit a change signal. Without the showing flag the first one would make
// takeMapping() read the controls not yet set and put their old values into current.
void CsvImportDialog::showMapping()
{
    showing = true;
    int encoding = 0;
    // Stays at item 0 when the encoding was found from the file; only one chosen by the user is
    // shown by its name.
    for (int i = 0; i < int(std::size(encodings)); ++i)
        if (!current.encodingFound && encodings[i] == current.encoding)
            encoding = i + 1;
    encodingBox->setCurrentIndex(encoding);
    separatorBox->setCurrentIndex(int(current.separator));
    decimalCommaBox->setChecked(current.decimalComma);
    headerSpin->setValue(current.headerLines);
    frequencyBox->setCurrentIndex(int(current.frequencyUnit));
    amplitudeBox->setCurrentIndex(int(current.amplitudeUnit));
    phaseBox->setCurrentIndex(int(current.phaseUnit));
    groupsEdit->setText(groupsText(current.groups));
    showing = false;
}

void CsvImportDialog::takeMapping()
{
    if (showing)
        return;
    // Starts from a copy, so that whatever is not set below keeps its value: the encoding when
    // item 0 is chosen, and the groups when their text cannot be read.
    Mapping mapping = current;
    const int encoding = encodingBox->currentIndex();
    mapping.encodingFound = encoding <= 0;
    if (encoding > 0)
        mapping.encoding = encodings[encoding - 1];
    mapping.separator = Separator(separatorBox->currentIndex());
    mapping.decimalComma = decimalCommaBox->isChecked();
    mapping.headerLines = headerSpin->value();
    mapping.frequencyUnit = FrequencyUnit(frequencyBox->currentIndex());
    mapping.amplitudeUnit = AmplitudeUnit(amplitudeBox->currentIndex());
    mapping.phaseUnit = PhaseUnit(phaseBox->currentIndex());
    // On failure mapping.groups still holds the groups of current, and the edit goes back to
    // showing them.
    if (!groupsFrom(groupsEdit->text(), mapping.groups))
        groupsEdit->setText(groupsText(current.groups));
    setMapping(mapping);
}

// The common way in for the controls, the profiles and callers from outside. current has to be set
// first, as both calls below read it.
void CsvImportDialog::setMapping(const Mapping &mapping)
{
    current = mapping;
    showMapping();
    refresh();
}

// Afterwards results has one entry for each file in the order of files, and rowKeys one for each
// table row. takeIdentity() and sweeps() rely on this, so the table must not be sorted or filled
// elsewhere.
void CsvImportDialog::refresh()
{
    results.clear();
    for (int i = 0; i < files.size(); ++i) {
        analyses[i] = reanalyse(files[i].bytes, current);
        results.append(read(analyses[i]));
    }

    showing = true;
    rowKeys.clear();
    sweepTable->setRowCount(0);
    problems->clear();
    int problemCount = 0;
    for (int f = 0; f < files.size(); ++f) {
        const QString fileName = QFileInfo(files[f].path).fileName();
        const QStringList header = analyses[f].lines.mid(0, current.headerLines);
        for (int g = 0; g < results[f].sweeps.size(); ++g) {
            const ImportedSweep &sweep = results[f].sweeps[g];
            const QPair<int, int> key(f, g);
            // The identity is worked out from path, header and label only when its key first
            // appears. Later refreshes reuse the entry, even for a group that was gone in between,
            // so typed text is not overwritten.
            if (!identities.contains(key))
                identities.insert(key, identityFrom(files[f].path, header, sweep.label));
            const SweepIdentity &id = identities[key];
            const int row = sweepTable->rowCount();
            sweepTable->insertRow(row);
            rowKeys.append(key);
            // One text for each SweepColumn, in that order; a date that is not valid gives an
            // empty cell.
            const QStringList cells = {fileName,
                                       QString::number(sweep.points.size()),
                                       id.input,
                                       id.output,
                                       id.linked,
                                       id.grounded,
                                       id.positionOLTC,
                                       id.positionDETC,
                                       id.date.toString(Qt::ISODate)};
            for (int c = 0; c < cells.size(); ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                // File name and point count come from the reading and have no place in
                // SweepIdentity, so they cannot be edited.
                if (c <= PointsColumn)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                sweepTable->setItem(row, c, item);
            }
        }
        for (const Problem &problem : results[f].problems) {
            // Counting goes on past the limit so that the last line can tell the rest: of 512
            // problems 500 are listed, followed by "and 12 more".
            if (++problemCount > problemsShown)
                continue;
            problems->addItem((files.size() > 1 ? fileName + QStringLiteral(": ") : QString()) +
                              problemText(problem));
        }
    }
    if (problemCount > problemsShown)
        problems->addItem(tr("and %1 more").arg(problemCount - problemsShown));
    showing = false;

    // canImport() looks at results, so this has to come after every file has been read.
    importButton->setEnabled(canImport());
    summary->setText(canImport() ? tr("Sweeps to import: %1.").arg(sweepTable->rowCount())
                                 : tr("Every sweep needs at least two points that can be read; "
                                      "change the mapping or leave the file out."));
    // The preview marks the header lines and shows the decoded text, both of which depend on the
    // mapping, so it is drawn again for the file chosen.
    showPreview(fileList->currentRow() >= 0 ? fileList->currentRow() : 0);
}

// The check covers row -1, which the list reports when no file is current, and a dialog without
// files.
void CsvImportDialog::showPreview(int file)
{
    if (file < 0 || file >= analyses.size())
        return;
    const QStringList lines = firstLines(analyses[file].text, previewLines);
    QStringList numbered;
    for (int i = 0; i < lines.size() && i < previewLines; ++i)
        numbered << QStringLiteral("%1 %2 %3")
                        .arg(i + 1, 5)
                        .arg(i < current.headerLines ? QLatin1Char('#') : QLatin1Char('|'))
                        .arg(lines[i].left(300));
    if (lines.size() >= previewLines)
        numbered << tr("... %1 lines in all").arg(analyses[file].text.count(QLatin1Char('\n')) + 1);
    preview->setPlainText(numbered.join(QLatin1Char('\n')));
}

// Finds the sweep of the row through rowKeys and stores the trimmed text. No refresh is needed,
// because sweeps() reads identities directly and the reading of the files does not depend on them.
void CsvImportDialog::takeIdentity(int row, int column)
{
    if (showing || row < 0 || row >= rowKeys.size())
        return;
    SweepIdentity &id = identities[rowKeys[row]];
    const QString text = sweepTable->item(row, column)->text().trimmed();
    switch (column) {
    case InputColumn:
        id.input = text;
        break;
    case OutputColumn:
        id.output = text;
        break;
    case LinkedColumn:
        id.linked = text;
        break;
    case GroundedColumn:
        id.grounded = text;
        break;
    case OltcColumn:
        id.positionOLTC = text;
        break;
    case DetcColumn:
        id.positionDETC = text;
        break;
    case DateColumn:
        // Tries the ISO form that refresh() writes, then day.month.year: "2024-03-05" and
        // "5.3.2024" give the same date. A text that fits neither leaves the date invalid.
        id.date = QDate::fromString(text, Qt::ISODate);
        if (!id.date.isValid())
            id.date = QDate::fromString(text, QStringLiteral("d.M.yyyy"));
        break;
    default:
        break;
    }
}

QString CsvImportDialog::problemText(const Problem &problem)
{
    QString what;
    switch (problem.kind) {
    case ProblemKind::UnreadableLine:
        what = tr("not numbers where the columns expect them, left out");
        break;
    case ProblemKind::NotFinite:
        what = tr("a value that is not a finite number, left out");
        break;
    case ProblemKind::NotPositive:
        what = tr("a frequency that is not positive, left out");
        break;
    case ProblemKind::NotRising:
        what = tr("the frequency falls");
        break;
    case ProblemKind::Duplicated:
        what = tr("the frequency repeats");
        break;
    case ProblemKind::OutsideRange:
        what = tr("a frequency outside the instrument's 20 Hz to 2 MHz");
        break;
    }
    // Sweeps count from 0 in the problem and from 1 in the text; a negative number means that no
    // sweep is named.
    const QString sweep = problem.sweep >= 0 ? tr(", sweep %1").arg(problem.sweep + 1) : QString();
    return tr("line %1%2: %3: %4").arg(problem.line).arg(sweep, what, problem.text.left(120));
}

// Follows the rows of the table. The indexes in rowKeys fit results because refresh() builds both
// together.
QList<CsvImportDialog::Sweep> CsvImportDialog::sweeps() const
{
    QList<Sweep> list;
    for (const QPair<int, int> &key : rowKeys) {
        const ImportedSweep &sweep = results[key.first].sweeps[key.second];
        // fileName receives the whole path, not the short name shown in the table. The values must
        // stay in the order of the members of Sweep.
        list.append({files[key.first].path, sweep.points, sweep.hasPhase, identities.value(key)});
    }
    return list;
}

// A blocking problem in one file holds back all of them, since the import takes every sweep at
// once; without any result there is nothing to import.
bool CsvImportDialog::canImport() const
{
    for (const ReadResult &result : results)
        if (result.hasBlockingProblems())
            return false;
    return !results.isEmpty();
}

// Reads the list as displayed, so it holds at most problemsShown problems and then the line with
// the count of the rest.
QStringList CsvImportDialog::problemLines() const
{
    QStringList lines;
    for (int i = 0; i < problems->count(); ++i)
        lines << problems->item(i)->text();
    return lines;
}

QString CsvImportDialog::profilesPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/importprofiles.json");
}

// keys() gives the names sorted; the list is empty when there is no file yet.
QStringList CsvImportDialog::profileNames()
{
    return readProfiles().keys();
}

// Reads all profiles, adds or replaces this one and writes the whole set back, so the others are
// kept. What is saved is current, the mapping last taken from the controls.
bool CsvImportDialog::saveProfile(const QString &name)
{
    if (name.isEmpty())
        return false;
    QJsonObject profiles = readProfiles();
    // The JSON text is parsed again so that the profile is nested as an object, the form
    // useProfile() expects, and not as a string.
    profiles.insert(name, QJsonDocument::fromJson(profileToJson(current)).object());
    // The data directory may not exist before the first save, and opening the file does not create
    // it.
    QDir().mkpath(QFileInfo(profilesPath()).path());
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the earlier profiles in place.
    QSaveFile file(profilesPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray json = QJsonDocument(profiles).toJson();
    return SaveFile::commit(file, file.write(json) == json.size(), nullptr);
}

// Reads into a local mapping first, so an unknown name or a profile that cannot be read returns
// false and leaves current and the controls unchanged.
bool CsvImportDialog::useProfile(const QString &name)
{
    const QJsonObject profiles = readProfiles();
    Mapping mapping;
    if (!profiles.contains(name) ||
        !profileFromJson(QJsonDocument(profiles.value(name).toObject()).toJson(), mapping))
        return false;
    setMapping(mapping);
    return true;
}
