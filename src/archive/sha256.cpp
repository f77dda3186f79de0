#include "sha256.h"

#include <QFile>
#include <memory>
#include <openssl/evp.h>

namespace Sha256 {

namespace {

struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

} // namespace

QByteArray of(QByteArrayView bytes)
{
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), size_t(bytes.size()),
                    reinterpret_cast<unsigned char *>(digest.data()), &length, EVP_sha256(),
                    nullptr))
        return {};
    digest.resize(int(length));
    return digest;
}

QByteArray ofFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!context || !EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr))
        return {};
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            return {};
        if (read == 0)
            break;
        if (!EVP_DigestUpdate(context.get(), chunk.constData(), size_t(read)))
            return {};
    }
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (!EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char *>(digest.data()),
                            &length))
        return {};
    digest.resize(int(length));
    return digest;
}

} // namespace Sha256
