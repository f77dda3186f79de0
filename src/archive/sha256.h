#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// SHA-256, the identity of an archived object file. Computed by OpenSSL: Qt's own takes ten times
// as long, a tenth of a second for a 16 MB object, which every save paid.
namespace Sha256 {

QByteArray of(QByteArrayView bytes);
// Empty when the file cannot be read.
QByteArray ofFile(const QString &path);

} // namespace Sha256
