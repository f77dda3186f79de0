// A measurement file as the program reads it: the progress maximum first, then the reader. What
// was read is written again and read back, since a measurement taken over from a file must save
// into a file that opens again.
#include "fuzzsupport.h"
#include "transformer/measurementfile.h"

#include <QBuffer>

using FuzzSupport::require;

// libFuzzer calls this once, before the first input, so the message handler and the application
// object are in place for every call of the function below. Leaving out the kind gives a
// QCoreApplication.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

// Each input goes through three stages: one reading with checks on progress and outcome, two more
// that set the fast reader against the stream reader, and a round trip of what the first reading
// gave.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = FuzzSupport::bytes(data, size);
    FuzzSupport::requireSameTokens(bytes);
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);

    // The returned maximum is not used; what counts is that the call leaves the device at the
    // start, because the reading below uses the same QBuffer and would otherwise begin partway
    // through the document.
    MeasurementFile::progressMaximum(&file);
    require(file.pos() == 0, "progress count moved the file position");

    MeasurementIdentity identity;
    MeasurementBlock block;
    // Starting at -1 lets a first report of 0 pass. The comparison is strict, so reporting 5 twice
    // fails just as 5 followed by 4 does.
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

    // Whatever the input, the reading is the one StreamXmlReader alone gives: the same outcome,
    // points, fields, ranges, progress and lines logged, however far the fast reader got.
    {
        // Each reading gets a device of its own, starting at position 0. Progress reports and
        // logged lines go into the same list, so the comparison below also covers their order
        // relative to each other.
        const auto readWith = [&bytes](XmlReaders readers, MeasurementIdentity &identity,
                                       MeasurementBlock &block, QStringList &events) {
            QByteArray input = bytes;
            QBuffer device(&input);
            device.open(QIODevice::ReadOnly);
            FuzzSupport::startCollecting(&events);
            const FileReadResult read = MeasurementFile::read(
                &device, identity, block,
                [&events](int n) { events << QStringLiteral("progress %1").arg(n); }, true,
                std::nullopt, readers);
            // The handler holds a bare pointer to the caller's list, so it must be cleared before
            // that list goes out of scope; otherwise the next message would be appended to a dead
            // object.
            FuzzSupport::stopCollecting();
            return read;
        };
        MeasurementIdentity fastIdentity, streamIdentity;
        MeasurementBlock fastBlock, streamBlock;
        QStringList fastEvents, streamEvents;
        const FileReadResult fast = readWith(XmlReaders::Fast, fastIdentity, fastBlock, fastEvents);
        const FileReadResult stream =
            readWith(XmlReaders::StreamOnly, streamIdentity, streamBlock, streamEvents);
        require(FuzzSupport::sameEnd(fast, stream), "the readers end differently");
        require(fastEvents == streamEvents, "the readers log or report differently");
        // Points are compared by their bytes, so a NaN that both readers gave with the same bits
        // counts as equal, which == on doubles would deny.
        require(FuzzSupport::samePoints(fastBlock.points, streamBlock.points),
                "the readers read different points");
        require(fastBlock.fields == streamBlock.fields, "the readers read different fields");
        require(fastBlock.ranges.size() == streamBlock.ranges.size(),
                "the readers read different ranges");
        require(fastIdentity.objectName == streamIdentity.objectName &&
                    fastIdentity.deviceName == streamIdentity.deviceName &&
                    fastIdentity.manufacturingPlantName == streamIdentity.manufacturingPlantName,
                "the readers read a different identity");
    }

    // The first reading is written even if it ended in a parse error, so whatever it left in
    // identity and block has to make a valid file too.
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    require(MeasurementFile::write(&out, identity, block), "writer failed on a buffer");
    out.close();
    // Reopening puts the position back to 0, so the reading starts at the first byte written.
    out.open(QIODevice::ReadOnly);
    MeasurementIdentity identityAgain;
    MeasurementBlock blockAgain;
    const FileReadResult again = MeasurementFile::read(&out, identityAgain, blockAgain, {}, false);
    // The first reading may fail as long as it gives a reason; this one has no such allowance,
    // since its input comes from the program's own writer.
    require(again.isComplete(), "a written measurement file does not read back");
    require(blockAgain.points.size() == block.points.size(), "points lost in a round trip");
    require(blockAgain.ranges.size() == block.ranges.size(), "ranges lost in a round trip");
    return 0;
}
