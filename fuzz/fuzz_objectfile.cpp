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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = FuzzSupport::bytes(data, size);
    FuzzSupport::requireSameTokens(bytes);
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);

    ObjectRecord record;
    QList<MeasurementBlock> blocks;
    const FileReadResult result = ObjectFile::read(&file, record, blocks, {}, true);
    require(result.opened, "a buffer that opened reported unopened");
    if (result.parseError)
        require(!result.reason.isEmpty(), "parse error without a reason");

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    require(ObjectFile::write(&out, record, blocks), "writer failed on a buffer");
    out.close();
    out.open(QIODevice::ReadOnly);
    ObjectRecord recordAgain;
    QList<MeasurementBlock> blocksAgain;
    const FileReadResult again = ObjectFile::read(&out, recordAgain, blocksAgain, {}, false);
    require(again.isComplete(), "a written object file does not read back");
    require(blocksAgain.size() == blocks.size(), "measurements lost in a round trip");
    for (int i = 0; i < blocks.size(); ++i)
        require(blocksAgain[i].points.size() == blocks[i].points.size(),
                "points lost in a round trip");
    return 0;
}
