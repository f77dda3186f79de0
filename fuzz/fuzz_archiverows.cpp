// What an archive's rows may hand back, from another version, another program or a damaged
// database: the binary points and ranges, and text fields with any code units at all. Decoding
// either refuses the bytes or gives values that encode to the same bytes, and an object rebuilt
// from such rows always writes a file that reads back whole.
#include "archive/archivecodec.h"
#include "fuzzsupport.h"
#include "transformer/objectfile.h"

#include <QBuffer>

using FuzzSupport::require;

namespace {

// The input split at its first two 0xFF bytes: points, ranges, then the text fields as UTF-16.
QList<QByteArray> parts(const QByteArray &bytes)
{
    QList<QByteArray> split;
    qsizetype from = 0;
    for (int i = 0; i < 2; ++i) {
        const qsizetype at = bytes.indexOf(char(0xFF), from);
        if (at < 0)
            break;
        split.append(bytes.mid(from, at - from));
        from = at + 1;
    }
    split.append(bytes.mid(from));
    while (split.size() < 3)
        split.append(QByteArray());
    return split;
}

QString utf16(const QByteArray &bytes)
{
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> rows = parts(FuzzSupport::bytes(data, size));
    const std::optional<QList<QAChDataSet>> points = ArchiveCodec::decodePoints(rows[0]);
    if (points)
        require(ArchiveCodec::encodePoints(*points) == rows[0], "points do not encode back");
    const std::optional<QList<MeasurementSettingsSet>> ranges = ArchiveCodec::decodeRanges(rows[1]);
    if (ranges)
        require(ArchiveCodec::encodeRanges(*ranges) == rows[1], "ranges do not encode back");

    const QString text = utf16(rows[2]);
    ObjectRecord record;
    record.objectName = text;
    record.transformerSerialNumber = text.left(64);
    record.manufacturingPlantName = text.mid(7);
    record.commonComments = text;
    ArchiveCodec::unitKey(record);
    ArchiveCodec::searchForm(text);

    MeasurementBlock block;
    block.setText(MeasurementField::InputTerminalName, text);
    block.setText(MeasurementField::MeasureComments, text.mid(3));
    if (points)
        block.points = *points;
    if (ranges)
        block.ranges = *ranges;

    QByteArray file;
    QBuffer out(&file);
    out.open(QIODevice::WriteOnly);
    require(ObjectFile::write(&out, record, {block}), "an object rebuilt from rows did not write");
    out.close();
    out.open(QIODevice::ReadOnly);
    ObjectRecord again;
    QList<MeasurementBlock> blocks;
    require(ObjectFile::read(&out, again, blocks, {}, false, false).isComplete(),
            "an object rebuilt from rows does not read back");
    require(blocks.size() == 1 && blocks[0].points.size() == block.points.size(),
            "points lost in the rebuilt file");
    return 0;
}
