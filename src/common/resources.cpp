/*
 * Registers the embedded resources on the first call; later calls do nothing.
 */
#include "resources.h"

#include <QtGlobal>

static void initOnce()
{
    Q_INIT_RESOURCE(resources);
}

void orvixInitResources()
{
    // The comma expression runs initOnce() and gives the static its value, true.
    static const bool done = (initOnce(), true);
    Q_UNUSED(done);
}
