// An object file as the program reads it; what was read is written again and read back, since
// an opened object must save into a file that opens again.
#include "fuzzsupport.h"
#include "transformer/objectfile.h"

#include <QBuffer>

using FuzzSupport::require;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

// The reader is called in two forms: one fills a list of blocks, the other hands over each block
// through a callback. The first supplies the data for the round trip, the second lets the order of
// events be compared between the two XML readers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = FuzzSupport::bytes(data, size);
    // This compares the bare XML tokens first, so a difference between the readers at that level
    // stops the run before the object reader is involved.
    FuzzSupport::requireSameTokens(bytes);
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);

    ObjectRecord record;
    QList<MeasurementBlock> blocks;
    const FileReadResult result = ObjectFile::read(&file, record, blocks, {}, true);
    require(result.opened, "a buffer that opened reported unopened");
    if (result.parseError)
        require(!result.reason.isEmpty(), "parse error without a reason");

    // Whatever the input, the reading is the one StreamXmlReader alone gives: the same outcome,
    // record, measurements, progress and lines logged, in the same order, however far the fast
    // reader got.
    {
        // A marker for each block handed over joins the progress reports and log lines in one
        // list. Thus "progress 1, block" and "block, progress 1" count as different, even though
        // the blocks themselves are equal.
        const auto readWith = [&bytes](XmlReaders readers, ObjectRecord &read,
                                       QList<MeasurementBlock> &handed, QStringList &events) {
            QByteArray input = bytes;
            QBuffer device(&input);
            device.open(QIODevice::ReadOnly);
            FuzzSupport::startCollecting(&events);
            const FileReadResult outcome = ObjectFile::read(
                &device, read,
                [&](MeasurementBlock &&block) {
                    events << QStringLiteral("block");
                    // The block arrives as an rvalue, so it is moved into the list rather than
                    // copied with all its points.
                    handed.append(std::move(block));
                },
                [&events](int n) { events << QStringLiteral("progress %1").arg(n); }, true, true,
                readers);
            // Collecting ends before the outcome is returned, so messages from the comparisons and
            // the round trip are not added to a list already filled.
            FuzzSupport::stopCollecting();
            return outcome;
        };
        ObjectRecord fastRecord, streamRecord;
        QList<MeasurementBlock> fastBlocks, streamBlocks;
        QStringList fastEvents, streamEvents;
        const FileReadResult fast = readWith(XmlReaders::Fast, fastRecord, fastBlocks, fastEvents);
        const FileReadResult stream =
            readWith(XmlReaders::StreamOnly, streamRecord, streamBlocks, streamEvents);
        require(FuzzSupport::sameEnd(fast, stream), "the readers end differently");
        require(fastEvents == streamEvents, "the readers log, report or hand over differently");
        require(fastRecord == streamRecord, "the readers read different records");
        // This must come before the loop, which indexes both lists by the size of the first;
        // require() aborts on a mismatch, so the second is never read past its end.
        require(fastBlocks.size() == streamBlocks.size(), "the readers read different blocks");
        for (qsizetype i = 0; i < fastBlocks.size(); ++i) {
            require(FuzzSupport::samePoints(fastBlocks[i].points, streamBlocks[i].points) &&
                        fastBlocks[i].fields == streamBlocks[i].fields &&
                        fastBlocks[i].ranges.size() == streamBlocks[i].ranges.size(),
                    "the readers read a block differently");
        }
    }

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    // A parse error above does not skip this step: the record and the blocks gathered up to that
    // point must still write.
    require(ObjectFile::write(&out, record, blocks), "writer failed on a buffer");
    out.close();
    out.open(QIODevice::ReadOnly);
    ObjectRecord recordAgain;
    QList<MeasurementBlock> blocksAgain;
    const FileReadResult again = ObjectFile::read(&out, recordAgain, blocksAgain, {}, false);
    require(again.isComplete(), "a written object file does not read back");
    // Equal sizes are also what makes blocksAgain[i] valid in the loop below. With no blocks at
    // all the loop does nothing, and an object without measurements still has to read back
    // complete.
    require(blocksAgain.size() == blocks.size(), "measurements lost in a round trip");
    for (int i = 0; i < blocks.size(); ++i)
        require(blocksAgain[i].points.size() == blocks[i].points.size(),
                "points lost in a round trip");
    return 0;
}
