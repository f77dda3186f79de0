#include "qtransformermodulesettings.h"

void QTransformerModuleSettings::buildDialog() {}
