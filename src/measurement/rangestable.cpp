/*
 * Shows sweep ranges as rows of editing widgets and changes the list behind them. The widgets do
 * not write to the list: draw() connects them to slots of a receiver, which can locate the cell
 * with cellOf(), change the list with setCell(), split() or a remove function, and draw again. No
 * state is kept here, so a changed list shows up only after another draw(). Functions that change
 * the list return false and leave it untouched when they refuse.
 */
#include "rangestable.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// The device counts points in 16 bits; a larger value would be cut when stored.
constexpr int maximumPointsPerDecade = 65535;

// The range is set before the value, because the default maximum of 99 would cut a value of 200. A
// stored value below 10 shows as 10 while the list keeps its own.
QSpinBox *pointsPerDecadeBox(quint16 value)
{
    auto *box = new QSpinBox;
    box->setRange(10, maximumPointsPerDecade);
    box->setSingleStep(1);
    box->setAlignment(Qt::AlignRight);
    box->setFrame(false);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setValue(value);
    return box;
}

// The range comes first here too, as the default maximum is 99.99. The box rounds to two decimals:
// 123.456 shows as 123.46.
QDoubleSpinBox *doubleBox(double minimum, double maximum, double step, const QString &suffix,
                          double value)
{
    auto *box = new QDoubleSpinBox;
    box->setDecimals(2);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    box->setAlignment(Qt::AlignRight);
    box->setFrame(false);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setValue(value);
    return box;
}

QPushButton *rowButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setMaximumWidth(38);
    return button;
}

// Old cell widgets are deleted later by the view; until then they must not call back, or a spin
// box losing focus while the table is cleared would redraw the table from inside the redraw.
void silenceCellWidgets(QTableWidget *table)
{
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            if (QWidget *w = table->cellWidget(r, c))
                w->blockSignals(true);
}

bool isRowValid(const QList<MeasurementSettingsSet> &sets, int row)
{
    return row >= 0 && row < sets.size();
}

} // namespace

namespace RangesTable {

QTableWidget *create(QWidget *parent)
{
    auto *table = new QTableWidget(parent);
    table->setColumnCount(ColumnCount);
    // Labels follow the column order; the last two columns hold the + and - buttons.
    table->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Количество\nточек на декаду"),
         QStringLiteral("Начальная частота\nдиапазона"),
         QStringLiteral("Конечная частота\nдиапазона"),
         QStringLiteral("Время измерения\nодной точки"), QString(), QString()});
    table->verticalHeader()->hide();
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Sized to the two-line headers, so that no header is cut in either language.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

void draw(QTableWidget *table, const QList<MeasurementSettingsSet> &sets, QObject *receiver,
          int fixedMinimumWidth)
{
    silenceCellWidgets(table);
    table->clearContents();
    table->setRowCount(0);

    for (int r = 0; r < sets.size(); ++r) {
        const MeasurementSettingsSet &set = sets.at(r);
        table->insertRow(r);

        auto *number = new QTableWidgetItem(QString::number(r + 1));
        number->setTextAlignment(Qt::AlignCenter);
        table->setItem(r, NumberColumn, number);

        QSpinBox *points = pointsPerDecadeBox(set.countPointsPerDecade);
        // Connected after the value is set, so filling the table does not call the receiver.
        QObject::connect(points, SIGNAL(valueChanged(int)), receiver,
                         SLOT(on_SpinBox_Value_Changed(int)));
        table->setCellWidget(r, PointsPerDecadeColumn, points);

        // Box i goes to StartFrequencyColumn + i, so this order must match consecutive start, stop
        // and time columns.
        const QList<QDoubleSpinBox *> boxes = {
            doubleBox(20, 2000000, 10, QStringLiteral(" Гц"), set.startFrequency),
            doubleBox(20, 2000000, 10, QStringLiteral(" Гц"), set.stopFrequency),
            doubleBox(0.01, 10, 0.1, QStringLiteral(" сек"), set.measurementTime)};
        for (int i = 0; i < boxes.size(); ++i) {
            // Comes on Enter or loss of focus, so typing 2000 is not reported as 200 on the way.
            QObject::connect(boxes[i], SIGNAL(editingFinished()), receiver,
                             SLOT(on_DoubleSpinBox_Editing_Finished()));
            table->setCellWidget(r, StartFrequencyColumn + i, boxes[i]);
        }

        QPushButton *insert = rowButton(QStringLiteral("+"));
        QObject::connect(insert, SIGNAL(clicked(bool)), receiver,
                         SLOT(on_PushButtonInsert_clicked(bool)));
        table->setCellWidget(r, InsertColumn, insert);

        QPushButton *remove = rowButton(QStringLiteral("-"));
        QObject::connect(remove, SIGNAL(clicked(bool)), receiver,
                         SLOT(on_PushButtonDelete_clicked(bool)));
        table->setCellWidget(r, DeleteColumn, remove);
    }

    table->resizeRowsToContents();
    if (fixedMinimumWidth > 0) {
        table->setMinimumWidth(fixedMinimumWidth);
    } else {
        // isHidden() also works before the table is shown, when no header is visible yet. With
        // columns of 600, a hidden header, a scroll bar of 17 and a frame of 1, the width is 619.
        const int header =
            table->verticalHeader()->isHidden() ? 0 : table->verticalHeader()->width();
        table->setMinimumWidth(table->horizontalHeader()->length() + header +
                               table->verticalScrollBar()->sizeHint().width() +
                               2 * table->frameWidth());
    }
    table->setMinimumHeight(minimumHeight);
}

// Searches by pointer, so a widget replaced by a later draw() is not found. On false, which
// includes a null sender, row and column are left unset.
bool cellOf(const QTableWidget *table, const QObject *sender, int *row, int *column)
{
    if (!sender || !sender->isWidgetType())
        return false;
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            if (table->cellWidget(r, c) == sender) {
                *row = r;
                *column = c;
                return true;
            }
        }
    }
    return false;
}

// Neighbours are not adjusted: a new stop does not move the next start.
bool setCell(QList<MeasurementSettingsSet> &sets, int row, int column, double value)
{
    if (!isRowValid(sets, row))
        return false;
    MeasurementSettingsSet set = sets.at(row);
    switch (column) {
    case PointsPerDecadeColumn:
        // Bounded before the cast, so 70000 is stored as 65535; a fraction is dropped, 12.7
        // becoming 12.
        set.countPointsPerDecade = static_cast<quint16>(qBound(0.0, value, 65535.0));
        break;
    case StartFrequencyColumn:
        set.startFrequency = value;
        break;
    case StopFrequencyColumn:
        set.stopFrequency = value;
        break;
    case MeasurementTimeColumn:
        set.measurementTime = value;
        break;
    default:
        return false;
    }
    sets.replace(row, set);
    return true;
}

bool split(QList<MeasurementSettingsSet> &sets, int row)
{
    if (sets.size() >= maximumRanges || !isRowValid(sets, row))
        return false;
    const MeasurementSettingsSet whole = sets.at(row);
    // The middle in hertz, not in decades: 20 to 2000 splits at 1010. Both parts keep the points
    // per decade and time of the whole.
    const double middle = (whole.stopFrequency - whole.startFrequency) * 0.5 + whole.startFrequency;
    MeasurementSettingsSet lower = whole;
    lower.stopFrequency = middle;
    MeasurementSettingsSet upper = whole;
    upper.startFrequency = middle;
    sets.replace(row, lower);
    sets.insert(row + 1, upper);
    return true;
}

// Keeps the total span: from 20-100, 100-1000 and 1000-5000, removing either of the last two
// leaves 20-100 and 100-5000. The neighbour is changed before removeAt(), while the indices still
// hold. Access to row - 1 relies on minimumRanges being at least 1.
bool removeJoiningNeighbour(QList<MeasurementSettingsSet> &sets, int row)
{
    if (sets.size() <= minimumRanges || !isRowValid(sets, row))
        return false;
    const MeasurementSettingsSet removed = sets.at(row);
    if (row < sets.size() - 1)
        sets[row + 1].startFrequency = removed.startFrequency;
    else
        sets[row - 1].stopFrequency = removed.stopFrequency;
    sets.removeAt(row);
    return true;
}

// Starts the next range where the previous one stops, even across a gap: removing 100-1000 between
// 20-90 and 1000-5000 moves the next start to 90, where removeJoiningNeighbour() gives 100.
// Removing the last range stretches nothing, so the sweep ends earlier.
bool removeKeepingPrevious(QList<MeasurementSettingsSet> &sets, int row)
{
    if (sets.size() <= minimumRanges || !isRowValid(sets, row))
        return false;
    // From here on, row is the index of the following range, or the list size if the last one was
    // taken.
    const MeasurementSettingsSet removed = sets.takeAt(row);
    if (row < sets.size())
        sets[row].startFrequency =
            row == 0 ? removed.startFrequency : sets.at(row - 1).stopFrequency;
    return true;
}

} // namespace RangesTable
