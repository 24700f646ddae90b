#include "ai/codex/Sha256.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <dlfcn.h>
#include <string>

namespace kestrevane {
namespace {

std::string hex(const Sha256Digest& digest) {
    return QByteArray(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(digest.size()))
        .toHex()
        .toStdString();
}

// The published test vectors, and inputs across the 55/56/64-byte block edges where padding goes wrong.
TEST(Sha256, bothMakersGiveTheStandardDigest) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        for (const Sha256Maker maker : {Sha256Maker::libcrypto, Sha256Maker::qt}) {
            EXPECT_EQ(hex(sha256(c.input, maker)), c.digest)
                << c.input.size() << " bytes, " << (maker == Sha256Maker::qt ? "Qt" : "libcrypto");
        }
        EXPECT_EQ(hex(sha256(c.input)), c.digest) << c.input.size() << " bytes";
    }
}

// A digest opens libcrypto (a wrong name or a missing function would leave every turn id to Qt's
// slower digest without a word).
TEST(Sha256, aDigestOpensLibcrypto) {
    sha256("abc");
    void* opened = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(opened, nullptr);
    if (opened != nullptr) {
        ::dlclose(opened);
    }
}

} // namespace
} // namespace kestrevane
