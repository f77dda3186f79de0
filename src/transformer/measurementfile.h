#pragma once

#include "filereadresult.h"
#include "measurement/measurementsettingsset.h"
#include "measurement/qachdataset.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QIODevice;
class XmlFileWriter;
class StreamXmlReader;
class FastXmlReader;

// The object's fields that every measurement block repeats.
struct MeasurementIdentity
{
    QString objectName;
    QString manufacturingPlantName;
    QString objectLabel;
    QString transformerSerialNumber;
    QString deviceManufacturerName;
    QString deviceName;
    QString deviceSerialNumber;
};

// The descriptive fields of a measurement as the files hold them, in their text forms.
enum class MeasurementField {
    Date,
    Time,
    GeneratorAmplitude,
    InputTerminalName,
    OutputTerminalName,
    LinkedTerminalNames,
    GroundedTerminalNames,
    PreviousPositionOLTC,
    PositionOLTC,
    PositionDETC,
    TransformerTemperature,
    Filling,
    UnshieldedCableLength,
    MeasureComments,
};

// One measurement's part of a file. The reader keeps every field element in the order it met
// them, so that the measurement's setters later run in file order (a repeated element wins, an
// unknown filling word after a good one keeps the good one).
struct MeasurementBlock
{
    QList<std::pair<MeasurementField, QString>> fields;
    QList<QAChDataSet> points;
    QList<MeasurementSettingsSet> ranges;

    void setText(MeasurementField field, const QString &text) { fields.append({field, text}); }
    // The last text given for the field; empty when there is none.
    QString text(MeasurementField field) const;
    bool has(MeasurementField field) const;
};

using ProgressFunction = std::function<void(int)>;

// The token readers a file is read with: FastXmlReader, and StreamXmlReader where that one leaves
// the file (what the program does), or StreamXmlReader alone, against which tests hold the first.
enum class XmlReaders { Fast, StreamOnly };

namespace MeasurementFile {

// Writes a whole measurement file; false when the device reports a write error.
bool write(QIODevice *device, const MeasurementIdentity &identity, const MeasurementBlock &block);

// Reads a measurement file from the device's current position. Object fields found in the file
// replace those in identity; the measurement's fields, points and ranges are appended to block.
// progress gets the running count of "Point" tags as a bar of progressMaximum() shows it
// (progressShownUpTo). A caller that has announced that range already passes it as
// knownMaximum, so that the file is not counted again.
FileReadResult read(QIODevice *device, MeasurementIdentity &identity, MeasurementBlock &block,
                    const ProgressFunction &progress, bool debug,
                    std::optional<int> knownMaximum = std::nullopt,
                    XmlReaders readers = XmlReaders::Fast);

// The progress range announced before reading: the number of "Point" texts in the file (the
// "CountPointsPerDecade" attribute counts too). The device is left where it was.
int progressMaximum(QIODevice *device);

// progress as a bar of the range 0..maximum takes it: the values past the maximum, which the bar
// ignores, are left out, and of a range of more than a thousand steps only every thousandth of it
// and the maximum itself are passed on, so that a read of any size moves the bar about a thousand
// times rather than once for every tag. A maximum of 0 or less (no range known) passes every
// value on. The values left out cost a comparison, not a call.
class ShownProgress
{
public:
    ShownProgress() = default;
    ShownProgress(ProgressFunction progress, int maximum);

    explicit operator bool() const { return bool(progress); }
    void operator()(int value) const
    {
        if (progress &&
            (maximum <= 0 || (value <= maximum && (value == maximum || value % step == 0))))
            progress(value);
    }

private:
    ProgressFunction progress;
    int maximum = 0;
    int step = 1;
};

// The elements from "Transformer" to the end of "MeasurementSettings", shared with the object file.
void writeBlock(XmlFileWriter &writer, const MeasurementIdentity &identity,
                const MeasurementBlock &block);

// Reads the measurement's own text element the reader stands on ("Date" to "Comments"); false when
// the element is not one of them.
bool readFieldElement(StreamXmlReader &xml, MeasurementBlock &block);
bool readFieldElement(FastXmlReader &xml, MeasurementBlock &block);

// The loops over "Point" and "Range" tags, shared with the object file; both stop at their end
// tag, at the end of the document or at a parse error. The point counter is advanced for every
// "Point" start and end tag.
void readPoints(StreamXmlReader &xml, MeasurementBlock &block, int &counter,
                const ShownProgress &progress, bool debug);
void readPoints(FastXmlReader &xml, MeasurementBlock &block, int &counter,
                const ShownProgress &progress, bool debug);
void readRanges(StreamXmlReader &xml, MeasurementBlock &block, bool debug);
void readRanges(FastXmlReader &xml, MeasurementBlock &block, bool debug);

// The value of a number text as QStringView::toDouble reads it (C locale, spaces around it
// ignored), or 0 when that fails. The plain forms the files hold are read by std::from_chars: Qt's
// conversion looks the locale's symbols up for every character, which was a third of the time
// opening a file took.
double parseNumber(QStringView text);

// Number text in the form the files use: shortest of fixed and exponent notation, 6 significant
// digits, point as separator (printf %g).
QString formatNumber(double value);

// The same text written at out, which must have room for 16 characters; returns its end. The
// text of QString::number(value, 'g', 6) at a sixth of its cost: both follow printf's %g, except
// that Qt writes no sign for zero and none for a not-a-number.
char *appendNumber(char *out, char *end, double value);

// Whether the text is exactly what formatNumber writes for the number it reads as: then the text
// itself can stand for the number in a debug line.
bool isFormattedNumber(const char *text, qsizetype size);

// The number a text of number characters reads as (parseNumber) and whether it is what
// formatNumber writes for it (isFormattedNumber), in one look at its bytes.
double readNumber(const char *text, qsizetype size, bool *formatted);

// The debug line of a point read from a file: its frequency, amplitude and phase in that form,
// separated by " - ".
QString pointLine(const QAChDataSet &point);

} // namespace MeasurementFile
