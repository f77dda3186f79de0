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
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Context started()
{
    Context context(EVP_MD_CTX_new());
    if (context && !EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr))
        context.reset();
    return context;
}

QByteArray finished(EVP_MD_CTX *context)
{
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (!EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char *>(digest.data()), &length))
        return {};
    digest.resize(int(length));
    return digest;
}

} // namespace

QByteArray of(QByteArrayView bytes)
{
    const Context context = started();
    if (!context || !EVP_DigestUpdate(context.get(), bytes.data(), size_t(bytes.size())))
        return {};
    return finished(context.get());
}

QByteArray ofFile(const QString &path)
{
    QFile file(path);
    const Context context = started();
    if (!context || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            return {};
        if (read == 0)
            return finished(context.get());
        if (!EVP_DigestUpdate(context.get(), chunk.constData(), size_t(read)))
            return {};
    }
}

} // namespace Sha256
