// A table of points as another program writes it. Whatever the bytes, the import either refuses
// them or gives at least two points, each with a positive, finite frequency and finite amplitude
// and phase: a value that overflows after unit scaling must never reach a measurement.
#include "fuzzsupport.h"
#include "measurement/csvimport.h"

#include <cmath>

using FuzzSupport::require;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CsvImport::Result result = CsvImport::parse(FuzzSupport::bytes(data, size));
    if (!result.ok()) {
        require(result.points.isEmpty(), "a refused table still gave points");
        return 0;
    }
    require(result.points.size() >= 2, "a table with fewer than two points was accepted");
    for (const QAChDataSet &point : result.points) {
        require(std::isfinite(point.frequency) && point.frequency > 0.0,
                "a frequency that is not positive and finite");
        require(std::isfinite(point.amplitude), "an amplitude that is not finite");
        require(std::isfinite(point.phase), "a phase that is not finite");
        if (!result.hasPhase)
            require(point.phase == 0.0, "a phase without a phase column");
    }
    for (const CsvImport::BadRow &row : result.badRows)
        require(row.line >= 1, "a bad row without its line");
    return 0;
}
