#include "ai/codex/Sha256.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <cstring>
#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>

namespace kestrevane {

namespace {

// The name the library has on every system with the major version of the headers built against;
// never a path: the loader looks in the system's library folders, as for a library linked at start.
constexpr const char* libcryptoName = "libcrypto.so." OPENSSL_MSTR(OPENSSL_SHLIB_VERSION);

// The few functions of libcrypto a digest needs, typed from its headers.
struct Libcrypto {
    decltype(&EVP_MD_fetch) mdFetch = nullptr;
    decltype(&EVP_MD_free) mdFree = nullptr;
    decltype(&EVP_MD_CTX_new) ctxNew = nullptr;
    decltype(&EVP_MD_CTX_free) ctxFree = nullptr;
    decltype(&EVP_DigestInit_ex2) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;

    bool complete() const { return mdFetch && mdFree && ctxNew && ctxFree && init && update && final; }
};

template <typename Function>
void resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
}

// Opened once, by the first digest on any thread, and kept open for the life of the process; null
// when the library or one of its functions is missing.
const Libcrypto* libcrypto() {
    static const Libcrypto* const opened = []() -> const Libcrypto* {
        void* library = ::dlopen(libcryptoName, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return nullptr;
        }
        static Libcrypto functions;
        resolve(library, "EVP_MD_fetch", functions.mdFetch);
        resolve(library, "EVP_MD_free", functions.mdFree);
        resolve(library, "EVP_MD_CTX_new", functions.ctxNew);
        resolve(library, "EVP_MD_CTX_free", functions.ctxFree);
        resolve(library, "EVP_DigestInit_ex2", functions.init);
        resolve(library, "EVP_DigestUpdate", functions.update);
        resolve(library, "EVP_DigestFinal_ex", functions.final);
        return functions.complete() ? &functions : nullptr;
    }();
    return opened;
}

// One digest context per thread, kept for its life: a reading thread digests one turn id after
// another. False when libcrypto could not make the digest.
bool libcryptoSha256(std::string_view bytes, unsigned char* digest) {
    const Libcrypto* functions = libcrypto();
    if (functions == nullptr) {
        return false;
    }
    struct Context {
        const Libcrypto& functions;
        EVP_MD* md = functions.mdFetch(nullptr, "SHA256", nullptr);
        EVP_MD_CTX* ctx = functions.ctxNew();
        explicit Context(const Libcrypto& f) : functions(f) {}
        Context(const Context&) = delete;
        Context& operator=(const Context&) = delete;
        ~Context() {
            functions.ctxFree(ctx);
            functions.mdFree(md);
        }
    };
    thread_local Context context(*functions);
    unsigned int size = 0;
    return context.md != nullptr && context.ctx != nullptr && functions->init(context.ctx, context.md, nullptr) == 1 &&
           functions->update(context.ctx, bytes.data(), bytes.size()) == 1 &&
           functions->final(context.ctx, digest, &size) == 1 && size == 32;
}

Sha256Digest qtSha256(std::string_view bytes) {
    Sha256Digest digest{};
    const QByteArray made = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                     QCryptographicHash::Sha256);
    std::memcpy(digest.data(), made.constData(), digest.size());
    return digest;
}

} // namespace

Sha256Digest sha256(std::string_view bytes, Sha256Maker maker) {
    if (maker == Sha256Maker::libcrypto) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        if (libcryptoSha256(bytes, digest)) {
            Sha256Digest result;
            std::memcpy(result.data(), digest, result.size());
            return result;
        }
    }
    return qtSha256(bytes);
}

Sha256Digest sha256(std::string_view bytes) { return sha256(bytes, Sha256Maker::libcrypto); }

} // namespace kestrevane
