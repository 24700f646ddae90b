#pragma once
// Text as the AI tools' logs hold it, for the generated corpora of the log reader benchmarks:
// source code with escaped newlines, tabs, quotes and backslashes, shell output with terminal
// colour codes, prose in several scripts (raw UTF-8 and \uXXXX escapes, surrogate pairs
// included), numbered file listings and JSON quoted inside JSON. Every piece is a complete JSON
// string body (already escaped), so any sequence of pieces is valid inside quotes. Seeded: the
// same seed gives the same text.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace benchcorpus {

class SessionTextGenerator {
public:
    explicit SessionTextGenerator(std::uint64_t seed) : random_(seed) {}

    std::mt19937_64& random() { return random_; }

    // A number in [low, high].
    std::uint64_t between(std::uint64_t low, std::uint64_t high) {
        return low + random_() % (high - low + 1);
    }

    // Appends about `bytes` bytes (at least one piece) of escaped text of the given kind.
    enum class Kind { toolOutput, prose, code };
    void append(std::string& out, std::size_t bytes, Kind kind) {
        const std::size_t end = out.size() + bytes;
        do {
            out += piece(kind);
        } while (out.size() < end);
    }

    std::string text(std::size_t bytes, Kind kind) {
        std::string out;
        out.reserve(bytes + 160);
        append(out, bytes, kind);
        return out;
    }

    // A tool output size, shaped like real sessions': many of a few bytes to a few kilobytes, and a
    // long tail of tens to a couple of hundred kilobytes (whole files read, long test and build
    // logs) that holds most of the bytes (about 12 KB on average).
    std::size_t toolOutputBytes() {
        const std::uint64_t roll = random_() % 100;
        if (roll < 35) {
            return between(4, 300);
        }
        if (roll < 75) {
            return between(300, 4000);
        }
        if (roll < 92) {
            return between(4000, 30000);
        }
        if (roll < 99) {
            return between(30000, 100000);
        }
        return between(100000, 250000);
    }

    // How much larger than the mean one log is, averaging about 1: most logs are small (short
    // sessions and subagents' logs of a turn or two) and a few long sessions hold most of the bytes.
    double logSizeFactor() {
        const std::uint64_t roll = random_() % 100;
        const double within = static_cast<double>(between(0, 1000)) / 1000.0;
        if (roll < 55) {
            return 0.005 + 0.05 * within;  // a long tail of small logs
        }
        if (roll < 85) {
            return 0.1 + 0.9 * within;
        }
        return 1.5 + 7.0 * within;
    }

    // Letters and digits as in an id.
    std::string id(std::size_t length) {
        static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::string out(length, 'x');
        for (char& c : out) {
            c = alphabet[random_() % alphabet.size()];
        }
        return out;
    }

    std::string uuid() {
        std::string out = id(32);
        for (char& c : out) {
            c = "0123456789abcdef"[static_cast<unsigned char>(c) % 16];
        }
        out.insert(20, 1, '-');
        out.insert(16, 1, '-');
        out.insert(12, 1, '-');
        out.insert(8, 1, '-');
        return out;
    }

    // Base64-like bytes (signatures, encrypted reasoning).
    std::string base64(std::size_t length) {
        static constexpr std::string_view alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out(length, 'A');
        for (char& c : out) {
            c = alphabet[random_() % alphabet.size()];
        }
        return out;
    }

private:
    std::string_view piece(Kind kind) {
        static const std::vector<std::string_view> code = {
            R"(    if (size > limit) {\n        return std::nullopt;\n    }\n)",
            R"(\tconst auto value = object.at_key(\"usage\");\n)",
            R"(fn main() -> Result<(), Box<dyn Error>> {\n    let args: Vec<String> = env::args().collect();\n)",
            R"(    println!(\"{}: {:?}\", name, value);\n)",
            R"(import { useState } from 'react';\nexport function Panel({ title }) {\n)",
            R"(  const re = /\\d+\\.\\d+/g; // matches \"1.25\"\n)",
            R"(def parse(path: str) -> dict:\n\twith open(path, \"r\", encoding=\"utf-8\") as f:\n\t\treturn json.load(f)\n)",
            R"(#include <string_view>\n#include \"core/Log.h\"\n)",
            R"(    path = \"C:\\\\Users\\\\dev\\\\project\\\\src\"\n)",
            R"(SELECT id, name FROM users WHERE email LIKE '%@example.com' ORDER BY id;\n)",
            R"(    // Größe des Puffers — nicht verändern\n)",
            R"(  \"dependencies\": {\n    \"react\": \"^18.2.0\",\n    \"typescript\": \"~5.4.5\"\n  },\n)",
            R"(    throw new Error(`unexpected token ${tok} at ${line}:${col}`);\n)",
            R"(}\n\n)",
        };
        static const std::vector<std::string_view> prose = {
            R"(I'll look at the failing test first and then check how the parser handles the edge case. )",
            R"(The change keeps the public interface as it is; only the internal buffer handling moves. )",
            R"(Here is what I found:\n\n1. The cache is rebuilt on every call.\n2. The lock is held while reading.\n\n)",
            R"(Let me run the build again to make sure nothing else broke. )",
            R"(**Summary**: the function returned early when the list was empty, so `total` stayed `0`.\n\n)",
            R"(Die Änderung ist klein: nur die Prüfung der Größe wurde verschoben. )",
            R"(C'est déjà corrigé — la fonction « lire » renvoie maintenant une erreur claire. )",
            R"(日本語のテキストも正しく表示されます。テストはすべて成功しました。)",
            R"(Проверка завершена: ошибок не найдено. )",
            R"(\u00c9t\u00e9 \u2014 caf\u00e9 na\u00efve \u00fcber \u2192 done \ud83d\ude80 \u2705 )",
            R"(Done ✅ — all 42 checks pass 🎉. )",
            R"(The user said: \"please don't touch the config\", so I left `settings.json` alone. )",
            R"(```bash\nnpm test -- --watch=false\n```\n)",
            R"(\ud83d\udc4d Looks good; \u201cquoted\u201d text and \u00a0non-breaking spaces survive. )",
        };
        static const std::vector<std::string_view> tool = {
            R"(     1→#include <cstdio>\n     2→\n     3→int main() {\n     4→\treturn 0;\n     5→}\n)",
            R"(    42→    const total = items.reduce((sum, item) => sum + item.price, 0);\n)",
            R"(\u001b[32m✓\u001b[0m renders the panel (12 ms)\n)",
            R"(\u001b[31m✗\u001b[0m parses an empty line (3 ms)\n    Expected: \"\"\n    Received: \"\\n\"\n)",
            R"(src/main.rs:12:5: warning: unused variable: `x`\n)",
            R"(total 48\ndrwxr-xr-x  5 dev dev 4096 Dec  1 10:02 .\n-rw-r--r--  1 dev dev  812 Dec  1 09:58 README.md\n)",
            R"(error[E0308]: mismatched types\n  --> src/lib.rs:88:17\n   |\n88 |     let n: u32 = \"5\";\n   |                  ^^^ expected `u32`, found `&str`\n)",
            R"({\"name\":\"kestrel\",\"version\":\"1.4.2\",\"scripts\":{\"test\":\"jest\"}}\n)",
            R"({\"type\":\"assistant\",\"message\":{\"usage\":{\"input_tokens\":12,\"output_tokens\":3}}}\n)",
            R"(Ran 128 tests in 0.412s\n\nOK\n)",
            R"(M  src/parser.cpp\n?? notes/Überblick.md\n)",
            R"(2025-11-03T10:15:22.123Z INFO  server: listening on 0.0.0.0:8080\n)",
            R"(\t/home/dev/code/shop/node_modules/.bin/tsc --noEmit\n)",
            R"(Résultat : 3 fichiers modifiés, 0 erreur — 用时 1.2 秒\n)",
            R"(C:\\Program Files\\Tool\\bin\\run.exe --flag=\"a b\"\n)",
            R"(\ud83d\udce6 packed 14 files \u2192 dist/ (\u00b1 0.3 kB)\n)",
        };
        const std::vector<std::string_view>& from = kind == Kind::code ? code : kind == Kind::prose ? prose : tool;
        // Tool output is mostly code and listings; messages mostly prose with some code.
        const std::uint64_t roll = random_() % 10;
        if (kind == Kind::toolOutput && roll < 3) {
            return code[random_() % code.size()];
        }
        if (kind == Kind::prose && roll < 2) {
            return code[random_() % code.size()];
        }
        return from[random_() % from.size()];
    }

    std::mt19937_64 random_;
};

} // namespace benchcorpus
