#pragma once

#include "transformer/filereadresult.h"
#include "transformer/measurementfile.h"

#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace FuzzSupport {

// Once per fuzz process: the application object that timers and translations need, and a message
// handler that drops the debug lines, which would otherwise cost more than the decoding itself.
enum Application { Core, Widgets };
void initialise(int *argc, char ***argv, Application kind = Core);

// A finding the sanitizers cannot see (a wrong result): abort, so that libFuzzer keeps the input.
void require(bool condition, const char *what);

QByteArray bytes(const uint8_t *data, size_t size);

// Where the fast XML reader takes a document, it must give the tokens StreamXmlReader gives:
// both readers' callers then read the same file.
void requireSameTokens(const QByteArray &bytes);

// Two readings of one input ended alike: the same outcome, reason and position.
bool sameEnd(const FileReadResult &a, const FileReadResult &b);
// The same points, bit for bit.
bool samePoints(const QList<QAChDataSet> &a, const QList<QAChDataSet> &b);

// Debug and warning lines go to lines instead of being dropped, until stopCollecting().
void startCollecting(QStringList *lines);
void stopCollecting();

} // namespace FuzzSupport
