// A measurement file as the program reads it: the progress maximum first, then the reader. What
// was read is written again and read back, since a measurement taken over from a file must save
// into a file that opens again.
#include "fuzzsupport.h"
#include "transformer/measurementfile.h"

#include <QBuffer>
#include <cstring>

using FuzzSupport::require;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = FuzzSupport::bytes(data, size);
    FuzzSupport::requireSameTokens(bytes);
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);

    MeasurementFile::progressMaximum(&file);
    require(file.pos() == 0, "progress count moved the file position");

    MeasurementIdentity identity;
    MeasurementBlock block;
    int lastProgress = -1;
    const FileReadResult result = MeasurementFile::read(
        &file, identity, block,
        [&lastProgress](int n) {
            require(n > lastProgress, "progress went backwards");
            lastProgress = n;
        },
        true);
    require(result.opened, "a buffer that opened reported unopened");
    if (result.parseError)
        require(!result.reason.isEmpty(), "parse error without a reason");

    // A complete file reads the same when a processing instruction after its root leaves it to
    // StreamXmlReader, whichever reader took it first.
    if (result.isComplete()) {
        QByteArray other = bytes + "\n<?other?>";
        QBuffer otherFile(&other);
        otherFile.open(QIODevice::ReadOnly);
        MeasurementIdentity otherIdentity;
        MeasurementBlock otherBlock;
        QList<int> shown, otherShown;
        QBuffer again(&bytes);
        again.open(QIODevice::ReadOnly);
        MeasurementIdentity sameIdentity;
        MeasurementBlock sameBlock;
        MeasurementFile::read(
            &again, sameIdentity, sameBlock, [&](int n) { shown << n; }, true);
        const FileReadResult otherResult = MeasurementFile::read(
            &otherFile, otherIdentity, otherBlock, [&](int n) { otherShown << n; }, true);
        require(otherResult.isComplete(), "a complete file fails with a processing instruction");
        require(shown == otherShown, "the readers move the progress differently");
        require(sameBlock.points.size() == otherBlock.points.size(),
                "the readers read different points");
        for (qsizetype i = 0; i < sameBlock.points.size(); ++i) {
            const QAChDataSet &a = sameBlock.points[i];
            const QAChDataSet &b = otherBlock.points[i];
            require(std::memcmp(&a, &b, sizeof a) == 0, "the readers read a point differently");
        }
        require(sameBlock.fields == otherBlock.fields, "the readers read the fields differently");
        require(sameBlock.ranges.size() == otherBlock.ranges.size(),
                "the readers read different ranges");
    }

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    require(MeasurementFile::write(&out, identity, block), "writer failed on a buffer");
    out.close();
    out.open(QIODevice::ReadOnly);
    MeasurementIdentity identityAgain;
    MeasurementBlock blockAgain;
    const FileReadResult again = MeasurementFile::read(&out, identityAgain, blockAgain, {}, false);
    require(again.isComplete(), "a written measurement file does not read back");
    require(blockAgain.points.size() == block.points.size(), "points lost in a round trip");
    require(blockAgain.ranges.size() == block.ranges.size(), "ranges lost in a round trip");
    return 0;
}
