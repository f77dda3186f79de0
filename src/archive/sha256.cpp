/*
 * Computes SHA-256 over bytes in memory or over a file read piece by piece. Both entry points feed
 * a Digest, which settles in its constructor whether OpenSSL or Qt does the work and keeps to that
 * choice until it is finished. The OpenSSL functions come from one table, filled on first use and
 * shared from then on. A failed read or digest step yields an empty array, never a partial digest.
 */
#include "sha256.h"

#include "common/regularfile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLibrary>
#include <openssl/evp.h>
#include <optional>
#include <type_traits>

namespace Sha256 {

namespace {

// libcrypto is loaded the first time a digest is taken. Linked with the program, every start paid
// for loading and relocating it, about a twentieth of the start-up, for a save or an archive
// search that may never come.
struct Crypto
{
    decltype(&EVP_MD_CTX_new) contextNew = nullptr;
    decltype(&EVP_MD_CTX_free) contextFree = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;

    // One missing symbol rules out the whole table, so a digest never starts in OpenSSL and then
    // lacks a function to finish it.
    bool complete() const { return contextNew && contextFree && sha256 && init && update && final; }
};

const Crypto &crypto()
{
    // A local static is initialised once, even when several threads take their first digest
    // together; a failed load is likewise kept and not tried again.
    static const Crypto functions = [] {
        Crypto found;
        // Stays loaded when the QLibrary goes.
        QLibrary library(QStringLiteral("crypto"), 3);
        if (!library.load())
            return found;
        const auto resolve = [&library](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
        };
        resolve(found.contextNew, "EVP_MD_CTX_new");
        resolve(found.contextFree, "EVP_MD_CTX_free");
        resolve(found.sha256, "EVP_sha256");
        resolve(found.init, "EVP_DigestInit_ex");
        resolve(found.update, "EVP_DigestUpdate");
        resolve(found.final, "EVP_DigestFinal_ex");
        return found;
    }();
    return functions;
}

// OpenSSL's digest where libcrypto is there, Qt's (the same SHA-256, ten times slower) where not.
class Digest
{
public:
    Digest()
    {
        if (crypto().complete()) {
            context = crypto().contextNew();
            if (context && crypto().init(context, crypto().sha256(), nullptr))
                return;
            // The context may be null here, which EVP_MD_CTX_free accepts. Clearing it afterwards
            // keeps the destructor from freeing it a second time.
            crypto().contextFree(context);
            context = nullptr;
        }
        qt.emplace(QCryptographicHash::Sha256);
    }
    ~Digest()
    {
        if (context)
            crypto().contextFree(context);
    }
    // A copy would hold the same raw context, and both destructors would free it.
    Digest(const Digest &) = delete;
    Digest &operator=(const Digest &) = delete;

    bool add(const char *data, qint64 size)
    {
        if (qt) {
            qt->addData(QByteArrayView(data, size));
            return true;
        }
        return crypto().update(context, data, size_t(size));
    }

    QByteArray finished()
    {
        if (qt)
            return qt->result();
        // Room for the largest digest OpenSSL makes, 64 bytes; final reports 32 for SHA-256 and
        // the array is cut to that.
        QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
        unsigned int length = 0;
        if (!crypto().final(context, reinterpret_cast<unsigned char *>(digest.data()), &length))
            return {};
        digest.resize(int(length));
        return digest;
    }

private:
    EVP_MD_CTX *context = nullptr;
    std::optional<QCryptographicHash> qt;
};

} // namespace

bool byOpenSsl()
{
    return crypto().complete();
}

QByteArray of(QByteArrayView bytes)
{
    Digest digest;
    if (!digest.add(bytes.data(), bytes.size()))
        return {};
    return digest.finished();
}

QByteArray ofFile(const QString &path)
{
    QFile file(path);
    if (RegularFile::open(file, nullptr) != RegularFile::Outcome::Opened)
        return {};
    Digest digest;
    // Memory stays at 1 MiB whatever the file's size: 2.5 MiB is read as 1, 1 and 0.5 MiB, then a
    // read of 0 ends the loop.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            return {};
        if (read == 0)
            return digest.finished();
        if (!digest.add(chunk.constData(), read))
            return {};
    }
}

} // namespace Sha256
