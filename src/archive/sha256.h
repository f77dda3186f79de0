#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// SHA-256, the identity of an archived object file. Computed by OpenSSL's libcrypto, loaded at the
// first digest: Qt's own takes ten times as long, a tenth of a second for a 16 MB object, which
// every save paid. Without libcrypto, Qt's gives the same digest.
namespace Sha256 {

// Whether libcrypto was found and gives the digests.
bool byOpenSsl();

QByteArray of(QByteArrayView bytes);
// Empty when the file cannot be read.
QByteArray ofFile(const QString &path);

} // namespace Sha256
