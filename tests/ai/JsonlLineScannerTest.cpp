// The line scanner: chunk boundaries, CRLF, final line rules, needles, the window and the line cap.
#include "ai/JsonlLineScanner.h"
#include "ai/LogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrevane;

namespace {

struct WalkResult {
    std::vector<std::string> lines;
    JsonlWalkState state;
    std::uint64_t end = 0;
    std::size_t maxCarry = 0;  // the most bytes carried after a chunk (up to `watchUntil`)
};

// Feeds `input` (as if it were a file starting at `start`) in chunks of `chunkSize`. The carry is
// watched after each chunk that ends at or before the offset `watchUntil`.
WalkResult walk(const std::string& input, std::size_t chunkSize, const JsonlLineFilter& filter = {},
                bool dropFirst = false, std::uint64_t start = 0,
                std::uint64_t watchUntil = std::numeric_limits<std::uint64_t>::max()) {
    WalkResult r;
    r.state = JsonlWalkState::startingAt(start, dropFirst);
    std::uint64_t chunkStart = start;
    for (std::size_t at = 0; at < input.size(); at += chunkSize) {
        const std::string_view chunk = std::string_view(input).substr(at, chunkSize);
        forEachJSONLLine(chunk, chunkStart, r.state, filter,
                         [&](std::string_view line) { r.lines.emplace_back(line); });
        chunkStart += chunk.size();
        if (chunkStart <= watchUntil) {
            r.maxCarry = std::max(r.maxCarry, r.state.carry.size());
        }
    }
    r.end = chunkStart;
    return r;
}

const std::size_t kChunkSizes[] = {1, 2, 3, 4, 5, 7, 13, 64, 4096, 65536};

} // namespace

TEST(JsonlLineScanner, SplitsIdenticallyAtEveryChunkSize) {
    const std::string input = "A\nB\r\n\nlonger line {\"x\":1}\r\nC";
    for (std::size_t size : kChunkSizes) {
        SCOPED_TRACE(size);
        WalkResult r = walk(input, size);
        EXPECT_EQ(r.lines, (std::vector<std::string>{"A", "B\r", "", "longer line {\"x\":1}\r"}));
        // The unfinished "C" is carried; the resume offset is its start.
        EXPECT_EQ(r.state.carry, "C");
        EXPECT_EQ(r.state.committedOffset, input.size() - 1);
        EXPECT_EQ(r.state.resumeOffset(r.end), input.size() - 1);
        // The complete-last-line rule delivers it.
        std::vector<std::string> last;
        EXPECT_TRUE(r.state.deliverFinalLine({}, [&](std::string_view l) { last.emplace_back(l); }));
        EXPECT_EQ(last, std::vector<std::string>{"C"});
    }
}

// Lines are decoded where they lie, reading up to kJsonlLinePadding bytes past their end: a line
// inside a chunk has the rest of the chunk (and what follows it) after it, and a line put together
// from several chunks, compacted or not, or delivered as the final line, has that much spare
// capacity in its buffer, at every length and chunk size.
TEST(JsonlLineScanner, EveryBufferedLineHasThePaddingAfterIt) {
    std::string input;
    for (std::size_t length = 0; length < 300; length += 7) {
        input += std::string(length, static_cast<char>('a' + length % 26)) + "\n";
    }
    input += std::string(90, 'z');  // the final line, without a newline
    JsonlLineFilter compacting;
    compacting.compactedLineBytes = 100;
    for (const JsonlLineFilter& filter : {JsonlLineFilter{}, compacting}) {
        for (std::size_t size : kChunkSizes) {
            SCOPED_TRACE(size);
            JsonlWalkState state;
            std::size_t buffered = 0;
            const auto body = [&](std::string_view line) {
                if (line.data() == state.carry.data()) {
                    ++buffered;
                    EXPECT_GE(state.carry.capacity() - line.size(), kJsonlLinePadding) << line.size();
                } else {
                    EXPECT_TRUE(line.data() >= input.data() && line.data() + line.size() < input.data() + input.size());
                }
            };
            std::uint64_t chunkStart = 0;
            for (std::size_t at = 0; at < input.size(); at += size) {
                const std::string_view chunk = std::string_view(input).substr(at, size);
                forEachJSONLLine(chunk, chunkStart, state, filter, body);
                chunkStart += chunk.size();
            }
            EXPECT_TRUE(state.deliverFinalLine(filter, body));
            EXPECT_GT(buffered, size < 300 ? 1u : 0u);
        }
    }
}

TEST(JsonlLineScanner, FiveByteFileAandBThenC) {
    WalkResult r = walk("A\nB\nC", 65536);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(r.state.committedOffset, 4u);
    EXPECT_EQ(r.state.carry, "C");
}

TEST(JsonlLineScanner, NewlineAsLastByteOfChunkLeavesNoCarry) {
    WalkResult r = walk("abc\ndef\n", 4);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"abc", "def"}));
    EXPECT_TRUE(r.state.carry.empty());
    EXPECT_EQ(r.state.resumeOffset(r.end), 8u);
}

TEST(JsonlLineScanner, NeedlesRejectEmptyAndForeignLinesButCommitPastThem) {
    JsonlLineFilter filter{{"assistant"}, std::nullopt};
    const std::string input = "\n{\"type\":\"user\"}\nxx assistant yy\n";
    for (std::size_t size : kChunkSizes) {
        WalkResult r = walk(input, size, filter, false, 100);
        EXPECT_EQ(r.lines, std::vector<std::string>{"xx assistant yy"});
        EXPECT_EQ(r.state.committedOffset, 100 + input.size());
    }
}

TEST(JsonlLineScanner, DropNextLineDropsOnlyTheFirstLine) {
    for (std::size_t size : kChunkSizes) {
        WalkResult r = walk("partial tail\nsecond\nthird\n", size, {}, true, 50);
        EXPECT_EQ(r.lines, (std::vector<std::string>{"second", "third"}));
    }
}

TEST(JsonlLineScanner, WindowLimitsTheNeedleSearchToTheLineStart) {
    const std::string farNeedle = std::string(3000, 'x') + "assistant";
    const std::string input = "assistant early\n" + farNeedle + "\n";
    WalkResult noWindow = walk(input, 1024, JsonlLineFilter{{"assistant"}, std::nullopt});
    EXPECT_EQ(noWindow.lines.size(), 2u);
    WalkResult windowed = walk(input, 1024, JsonlLineFilter{{"assistant"}, 2048});
    EXPECT_EQ(windowed.lines, std::vector<std::string>{"assistant early"});
}

TEST(JsonlLineScanner, WindowAbandonsLongLineWithoutBufferingIt) {
    JsonlLineFilter filter{{"rate_limits"}, 2048};
    std::string input = std::string(200000, 'y') + "\n" + "{\"rate_limits\":1}\n";
    std::size_t maxCarry = 0;
    JsonlWalkState state;
    std::vector<std::string> lines;
    std::uint64_t chunkStart = 0;
    for (std::size_t at = 0; at < input.size(); at += 4096) {
        const auto chunk = std::string_view(input).substr(at, 4096);
        forEachJSONLLine(chunk, chunkStart, state, filter, [&](std::string_view l) { lines.emplace_back(l); });
        chunkStart += chunk.size();
        maxCarry = std::max(maxCarry, state.carry.size());
    }
    EXPECT_LT(maxCarry, 2048u + 4096u);
    EXPECT_EQ(lines, std::vector<std::string>{"{\"rate_limits\":1}"});
}

TEST(JsonlLineScanner, WindowWithDropNextLineAbandonsPartialFirstLine) {
    JsonlLineFilter filter{{"token_count"}, 2048};
    std::string input = std::string(1 << 20, 'z') + "token_count\n{\"token_count\":2}\n";
    WalkResult r = walk(input, 65536, filter, true);
    EXPECT_EQ(r.lines, std::vector<std::string>{"{\"token_count\":2}"});
}

TEST(JsonlLineScanner, AbandonedUnfinishedLineResumesAtItsStartNeverMidLine) {
    // A line abandoned by the window and still unfinished when the input ends: the next read
    // must start where that line starts.
    JsonlLineFilter filter{{"token_count"}, 16};
    const std::string input = "{\"token_count\":1}\n" + std::string(100, 'q');
    for (std::size_t size : kChunkSizes) {
        WalkResult r = walk(input, size, filter, false, 1000);
        EXPECT_TRUE(r.state.skipRestOfLine || !r.state.carry.empty());
        EXPECT_EQ(r.state.resumeOffset(r.end), 1000u + 18u) << size;
        EXPECT_FALSE(r.state.deliverFinalLine(filter, [](std::string_view) {}));
    }
}

TEST(JsonlLineScanner, LinesOverTheCapAreAbandonedNotBuffered) {
    JsonlLineFilter filter;
    filter.maxLineBytes = 1000;
    const std::string input = std::string(5000, 'a') + "\nshort\n" + std::string(999, 'b') + "\n";
    for (std::size_t size : {std::size_t(7), std::size_t(512), std::size_t(65536)}) {
        const WalkResult r = walk(input, size, filter);
        EXPECT_LE(r.maxCarry, 1000u + size);
        EXPECT_EQ(r.lines, (std::vector<std::string>{"short", std::string(999, 'b')})) << size;
        EXPECT_EQ(r.state.committedOffset, input.size());
    }
}

TEST(JsonlLineScanner, WithoutAWindowALongLineIsBufferedOnlyOnceItHoldsANeedle) {
    // Tool output of any length without the needle is skipped after the limit instead of being
    // buffered whole; a long line that holds the needle early (also across a chunk seam) is
    // buffered and delivered; a needle after the limit is too late, whatever the chunks.
    JsonlLineFilter filter{{"\"assistant\""}, std::nullopt};
    filter.needlelessLineBytes = 1000;
    const std::string wanted = std::string(980, 'a') + "\"assistant\"" + std::string(4000, 'c');
    const std::string late = std::string(3000, 'x') + "\"assistant\"";
    const std::string input = std::string(50000, 'x') + "\n" + wanted + "\n" + late + "\nshort \"assistant\"\n";
    for (std::size_t size : {std::size_t(7), std::size_t(512), std::size_t(65536)}) {
        const WalkResult r = walk(input, size, filter, false, 0, 50001);  // the carry of the first line
        EXPECT_LE(r.maxCarry, 1000u + size) << "the needleless first line was never buffered whole";
        EXPECT_EQ(r.lines, (std::vector<std::string>{wanted, "short \"assistant\""})) << size;
        EXPECT_EQ(r.state.committedOffset, input.size());
    }
}

TEST(JsonlLineScanner, AWantedLineLongerThanTheCompactionLimitIsBufferedCompacted) {
    // A line with the needle at its start and megabytes of tool output in one string: it is
    // buffered compacted (never more than the limit and a chunk) and delivered with its short
    // fields intact; past the line cap it is still abandoned; a line whose structure alone is
    // longer than the limit is abandoned too. The lines after them are unaffected.
    JsonlLineFilter filter{{"\"assistant\""}, std::nullopt};
    filter.maxLineBytes = 6u << 20;
    const std::string big(3u << 20, 'x');
    const std::string wanted = R"({"type":"assistant","message":{"content":")" + big + R"(","usage":{"output_tokens":7}}})";
    const std::string overCap = R"({"type":"assistant","content":")" + std::string(7u << 20, 'y') + R"("})";
    std::string numbers = R"({"type":"assistant","values":[1)";
    while (numbers.size() < (3u << 20)) {
        numbers += ",1";
    }
    numbers += "]}";
    const std::string input = wanted + "\n" + overCap + "\n" + numbers + "\n" + "short \"assistant\"\n" + wanted;
    const std::string delivered = R"({"type":"assistant","message":{"content":"","usage":{"output_tokens":7}}})";
    for (std::size_t size : {std::size_t(4096), std::size_t(65536), input.size()}) {
        SCOPED_TRACE(size);
        WalkResult r = walk(input, size, filter);
        if (size < input.size()) {
            EXPECT_LE(r.maxCarry, filter.compactedLineBytes + size);
        }
        EXPECT_EQ(r.lines, (std::vector<std::string>{delivered, "short \"assistant\""}));
        EXPECT_EQ(r.state.committedOffset, input.size() - wanted.size());
        std::vector<std::string> last;
        EXPECT_TRUE(r.state.deliverFinalLine(filter, [&](std::string_view l) { last.emplace_back(l); }));
        EXPECT_EQ(last, std::vector<std::string>{delivered}) << "the final line is judged alike";
    }
}

TEST(JsonlLineScanner, NeedleSearchRules) {
    EXPECT_TRUE(bytesContainNeedle("", ""));
    EXPECT_FALSE(bytesContainNeedle("a", ""));
    EXPECT_FALSE(bytesContainAnyNeedle("abc", {}));
    EXPECT_TRUE(bytesContainAnyNeedle("xxturn_contextyy", {"token_count", "turn_context"}));
    EXPECT_TRUE(lineMatchesAnyNeedle("anything", {}, 4));
    EXPECT_FALSE(lineMatchesAnyNeedle("0123456789needle", {"needle"}, 10));
    EXPECT_TRUE(lineMatchesAnyNeedle("0123456789needle", {"needle"}, 16));
    // The search jumps between the needle's rarest bytes and hands texts full of them to a
    // general search: every place of the needle is found either way.
    const std::string quotes(5000, '"');
    const std::string underscores(5000, '_');
    std::string dense;
    while (dense.size() < 5000) {
        dense += "\"xxxxsxxxx";
    }
    const struct {
        std::string needle, bytes;
        bool found;
    } cases[] = {
        {"\"assistant\"", "\"assistant\"", true},
        {"\"assistant\"", "x\"assistant\"", true},
        {"\"assistant\"", "\"assistant", false},
        {"\"assistant\"", "assistant\"", false},
        {"token_count", "the token_count", true},
        {"token_count", "token_coun", false},
        {"token_count", "token count token-count _count token_", false},
        {"\"assistant\"", quotes + "\"assistant\"" + quotes, true},
        {"\"assistant\"", quotes + "\"assistan\"" + quotes, false},
        {"token_count", underscores + "token_count", true},
        {"token_count", "token_count" + underscores, true},
        {"token_count", underscores + "token_coun" + underscores, false},
        {"aaab", std::string(3000, 'a') + "b", true},
        // Text in which the needle's first, middle and last bytes stand in place everywhere.
        {"\"assistant\"", dense + "\"assistant\"", true},
        {"\"assistant\"", dense + "\"assistan\"" + dense, false},
        {"\"assistant\"", "\"assistant\"" + dense, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytesContainNeedle(c.needle, c.bytes), c.found) << c.needle << " in " << c.bytes.substr(0, 40);
    }
}

// Every needle shape (rarest byte first, inside, last; one or two bytes) at every place of texts
// built from the needle's own bytes, so that near-misses and hits fall on both sides of every
// 16-byte step of the search: the answer is always that of a plain search.
TEST(JsonlLineScanner, NeedleSearchAgreesWithAPlainSearchEverywhere) {
    const std::string needles[] = {"\"assistant\"", "token_count", "count_", "_x", "\"", "a\"", "payload"};
    std::mt19937 rng(7);
    for (const std::string& needle : needles) {
        const std::string alphabet = needle + "x\"_";
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        for (std::size_t length = 0; length <= 80; ++length) {
            for (int round = 0; round < 20; ++round) {
                std::string text(length, ' ');
                for (char& c : text) {
                    c = alphabet[pick(rng)];
                }
                if (round % 2 == 1 && length >= needle.size()) {
                    text.replace(rng() % (length - needle.size() + 1), needle.size(), needle);
                }
                ASSERT_EQ(bytesContainNeedle(needle, text), text.find(needle) != std::string::npos)
                    << needle << " in " << text;
            }
        }
        // The needle once, at every place of a long text of near-misses.
        const std::string nearMiss = needle.substr(0, needle.size() - 1) + "#";
        for (std::size_t at = 0; at <= 70; ++at) {
            std::string text;
            while (text.size() < 140) {
                text += nearMiss;
            }
            ASSERT_FALSE(bytesContainNeedle(needle, text)) << needle << " in " << text;
            text.replace(at, needle.size(), needle);
            ASSERT_EQ(bytesContainNeedle(needle, text), text.find(needle) != std::string::npos) << needle << " at " << at;
        }
    }
}

// Several needles searched together (the rollout markers; needles of unequal lengths) at every
// place of texts built from their bytes: the answer is always that of plain searches.
TEST(JsonlLineScanner, SeveralNeedlesAgreeWithPlainSearchesEverywhere) {
    const std::vector<std::vector<std::string>> sets = {{"token_count", "turn_context", "session_meta"},
                                                        {"abc", "\"assistant\""}};
    std::mt19937 rng(11);
    for (const std::vector<std::string>& set : sets) {
        const JsonlNeedles needles(set);
        std::string alphabet = "x\"_";
        for (const std::string& needle : set) {
            alphabet += needle;
        }
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
        const auto plain = [&](const std::string& text) {
            return std::any_of(set.begin(), set.end(),
                               [&](const std::string& needle) { return text.find(needle) != std::string::npos; });
        };
        for (std::size_t length = 0; length <= 100; ++length) {
            for (int round = 0; round < 20; ++round) {
                std::string text(length, ' ');
                for (char& c : text) {
                    c = alphabet[pick(rng)];
                }
                const std::string& needle = set[rng() % set.size()];
                if (round % 2 == 1 && length >= needle.size()) {
                    text.replace(rng() % (length - needle.size() + 1), needle.size(), needle);
                }
                ASSERT_EQ(needles.anyIn(text), plain(text)) << text;
            }
        }
        for (const std::string& needle : set) {
            const std::string nearMiss = needle.substr(0, needle.size() - 1) + "#";
            for (std::size_t at = 0; at <= 90; ++at) {
                std::string text;
                while (text.size() < 150) {
                    text += nearMiss;
                }
                ASSERT_FALSE(needles.anyIn(text)) << text;
                text.replace(at, needle.size(), needle);
                ASSERT_EQ(needles.anyIn(text), plain(text)) << needle << " at " << at;
            }
        }
    }
}

// ---- The safe file reader ----

class LogFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& data) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
};

TEST_F(LogFileTest, ReadsRangeAndReportsCommittedOffset) {
    const QString path = write("a.jsonl", "one\ntwo\nthr");
    std::vector<std::string> lines;
    JsonlReadOutcome out = readJsonlFile(path, 4, std::nullopt, false, {}, nullptr,
                                         [&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(out.status, JsonlReadOutcome::Status::finished);
    EXPECT_EQ(lines, std::vector<std::string>{"two"});
    EXPECT_EQ(out.endOffset, 11u);
    EXPECT_EQ(out.state.resumeOffset(out.endOffset), 8u);
    EXPECT_EQ(out.infoAtOpen.size, 11u);
}

TEST_F(LogFileTest, RefusesSymlinksFifosAndDirectories) {
    const QString target = write("real.jsonl", "assistant\n");
    const QString link = dir.filePath("link.jsonl");
    ASSERT_TRUE(QFile::link(target, link));
    const QString fifo = dir.filePath("fifo.jsonl");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(statRegularLogFile(target).has_value());
    for (const QString& bad : {link, fifo, dir.path()}) {
        EXPECT_FALSE(statRegularLogFile(bad).has_value()) << bad.toStdString();
        int delivered = 0;
        JsonlReadOutcome out = readJsonlFile(bad, 0, std::nullopt, false, {}, nullptr,
                                             [&](std::string_view) { ++delivered; });
        EXPECT_EQ(out.status, JsonlReadOutcome::Status::failed) << bad.toStdString();
        EXPECT_EQ(delivered, 0);
    }
}

TEST_F(LogFileTest, CancellationStopsBeforeTheNextChunk) {
    const QString path = write("big.jsonl", QByteArray(200000, 'x') + "\n");
    CancellationToken token;
    token.cancel();
    JsonlReadOutcome out = readJsonlFile(path, 0, std::nullopt, false, {}, &token, [](std::string_view) {});
    EXPECT_EQ(out.status, JsonlReadOutcome::Status::cancelled);
    EXPECT_EQ(out.endOffset, 0u);
}

// A file several chunks long, with lines of every length on both sides of the chunk and of the
// cancellation checks: a read delivers each wanted line once and whole, also when a line handler
// makes a read of its own (the thread's buffer is not shared with it); a read cancelled after any
// line resumes at the end of the lines it delivered, so nothing is lost or counted twice.
TEST_F(LogFileTest, AReadAcrossChunksDeliversEveryLineOnceAndResumesAfterACancel) {
    const std::size_t lengths[] = {1, 90, 7000, kJsonlCancelCheckBytes + 3, 40, kJsonlChunkBytes + 11, 2,
                                   kJsonlCancelCheckBytes - 9, 300000};
    std::string data;
    std::vector<std::string> wanted;
    for (int i = 0; i < 36; ++i) {
        std::string line = (i % 3 == 2 ? "drop-" : "keep-") + std::to_string(i) + "-";
        line.append(lengths[i % std::size(lengths)], static_cast<char>('a' + i % 26));
        if (i % 3 != 2) {
            wanted.push_back(line);
        }
        data += line + "\n";
    }
    ASSERT_GT(data.size(), 4 * kJsonlChunkBytes);
    const QString path = write("long.jsonl", QByteArray::fromStdString(data));
    const QString small = write("small.jsonl", "keep-inner-1\ndrop\nkeep-inner-2\n");
    const JsonlLineFilter filter{{"keep"}, std::nullopt};

    std::vector<std::string> lines;
    std::vector<std::string> inner;
    const std::uint64_t bytesBefore = jsonlBytesReadTotal();
    JsonlReadOutcome out = readJsonlFile(path, 0, std::nullopt, false, filter, nullptr, [&](std::string_view l) {
        lines.emplace_back(l);
        if (lines.size() == 1) {
            readJsonlFile(small, 0, std::nullopt, false, filter, nullptr,
                          [&](std::string_view n) { inner.emplace_back(n); });
        }
    });
    EXPECT_EQ(out.status, JsonlReadOutcome::Status::finished);
    EXPECT_TRUE(lines == wanted) << "lines differ; delivered " << lines.size() << " of " << wanted.size();
    EXPECT_EQ(inner, (std::vector<std::string>{"keep-inner-1", "keep-inner-2"}));
    EXPECT_EQ(out.state.resumeOffset(out.endOffset), data.size());
    // A line that a chunk leaves unfinished is read again from its start, but counted once.
    EXPECT_EQ(jsonlBytesReadTotal() - bytesBefore, data.size() + QFileInfo(small).size());

    for (std::size_t stopAfter = 0; stopAfter < wanted.size(); ++stopAfter) {
        SCOPED_TRACE(stopAfter);
        CancellationToken token;
        std::vector<std::string> got;
        JsonlReadOutcome first = readJsonlFile(path, 0, std::nullopt, false, filter, &token, [&](std::string_view l) {
            got.emplace_back(l);
            if (got.size() == stopAfter + 1) {
                token.cancel();
            }
        });
        if (stopAfter == 0) {
            EXPECT_EQ(first.status, JsonlReadOutcome::Status::cancelled);
            EXPECT_LT(first.endOffset, kJsonlChunkBytes) << "stopped within the first chunk";
        }
        const std::uint64_t resume = first.state.resumeOffset(first.endOffset);
        readJsonlFile(path, resume, std::nullopt, false, filter, nullptr,
                      [&](std::string_view l) { got.emplace_back(l); });
        EXPECT_TRUE(got == wanted) << "lines differ; delivered " << got.size() << " of " << wanted.size();
    }
}

TEST_F(LogFileTest, SeekToNextLineStart) {
    const QString path = write("s.jsonl", "ab\ncd\nef");
    EXPECT_EQ(seekToNextLineStart(path, 0).offset, std::optional<std::uint64_t>(3));
    EXPECT_EQ(seekToNextLineStart(path, 3).offset, std::optional<std::uint64_t>(6));  // first byte of a line
    EXPECT_FALSE(seekToNextLineStart(path, 6).offset.has_value());                     // inside the last line
    EXPECT_FALSE(seekToNextLineStart(path, 8).offset.has_value());                     // at the length
    EXPECT_TRUE(seekToNextLineStart(path, 8).ok);
    EXPECT_FALSE(seekToNextLineStart(dir.filePath("missing.jsonl"), 0).ok);
}
