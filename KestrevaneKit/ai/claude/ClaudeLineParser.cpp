/*
 * Turns one log line into changes to a log's record: the parsed JSON is walked once into a flat
 * struct of views, and countLine then applies its rules to that struct. A message can span several
 * lines; the line that first counts it books all its token counts and leaves a claim, and later
 * ones with the same hash add only the growth of their output. What lasts between lines lives with
 * the caller: claims and ids in the record, hashes in the seen set, parser and cutoffs in the
 * context.
 */
#include "ai/claude/ClaudeLineParser.h"

#include "ai/JsonLineDocument.h"
#include "ai/JsonlLineScanner.h"
#include "ai/RFC3339.h"
#include "ai/claude/ClaudeLineDecoder.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <optional>
#include <string>

namespace kestrevane {

namespace {

using jsonline::numberMember;

// A usage number: the JSON number as a double, or nothing (missing key or another type).
using MaybeNumber = std::optional<double>;

// Everything of a line that the accounting looks at, decoded before any rule runs. The texts are
// views into the decoder's document, valid until the next line is decoded.
struct DecodedLine {
    bool isAssistant = false;
    bool messageIsObject = false;
    std::optional<std::string_view> model;
    std::string_view requestId;
    std::string_view messageId;
    bool usageIsObject = false;
    MaybeNumber input, output, cacheRead, cacheCreation, oneHour;
    bool fast = false;
    std::optional<std::string_view> timestamp;
    std::optional<std::string_view> cwd;
};

// Each object is passed over once, its keys matched as they come; for each key the first
// occurrence counts (as a look-up by key would find it), and a value of another type than the
// one read counts as absent.

// True the first time `bit` is asked for.
bool firstOf(unsigned& seen, unsigned bit) {
    // Each object needs its own `seen`, with a separate power of two per key. Starting from 0, bit
    // 4 gives true and leaves 4; asked again, it gives false.
    const bool first = (seen & bit) == 0;
    seen |= bit;
    return first;
}

std::optional<std::string_view> textOf(jsonline::dom::element value) {
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return text;
}

MaybeNumber numberOf(jsonline::dom::element value) {
    double number = 0;
    if (value.get_double().get(number) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return number;
}

void decodeUsage(jsonline::dom::object usage, DecodedLine& line) {
    unsigned seen = 0;
    for (const jsonline::dom::key_value_pair field : usage) {
        const std::string_view key = field.key;
        if (key == "input_tokens") {
            if (firstOf(seen, 1)) line.input = numberOf(field.value);
        } else if (key == "output_tokens") {
            if (firstOf(seen, 2)) line.output = numberOf(field.value);
        } else if (key == "cache_read_input_tokens") {
            if (firstOf(seen, 4)) line.cacheRead = numberOf(field.value);
        } else if (key == "cache_creation_input_tokens") {
            if (firstOf(seen, 8)) line.cacheCreation = numberOf(field.value);
        } else if (key == "cache_creation") {
            jsonline::dom::object creation;
            // firstOf stands before the type test so that the bit is set even when the value is
            // not an object; swapped, a second cache_creation could be taken after a wrongly typed
            // first one.
            if (firstOf(seen, 16) && field.value.get_object().get(creation) == simdjson::SUCCESS) {
                line.oneHour = numberMember(creation, "ephemeral_1h_input_tokens");
            }
        } else if (key == "speed") {
            if (firstOf(seen, 32)) {
                const auto speed = textOf(field.value);
                line.fast = speed && *speed == "fast";
            }
        }
    }
}

void decodeMessage(jsonline::dom::object message, DecodedLine& line) {
    unsigned seen = 0;
    for (const jsonline::dom::key_value_pair field : message) {
        const std::string_view key = field.key;
        if (key == "model") {
            if (firstOf(seen, 1)) line.model = textOf(field.value);
        } else if (key == "id") {
            if (firstOf(seen, 2)) line.messageId = textOf(field.value).value_or(std::string_view());
        } else if (key == "usage") {
            jsonline::dom::object usage;
            if (firstOf(seen, 4) && field.value.get_object().get(usage) == simdjson::SUCCESS) {
                line.usageIsObject = true;
                decodeUsage(usage, line);
            }
        }
    }
}

static_assert(jsonline::kLinePadding <= kJsonlLinePadding, "lines are parsed in place within the scanner's padding");

// How a line reaches the decoder: copied first, or where it lies (followed by kJsonlLinePadding
// readable bytes).
enum class LineMemory { copied, inPlace };

// The line parsed and validated whole; absent when it is not a JSON object.
std::optional<DecodedLine> decode(std::string_view bytes, ClaudeParseCtx& ctx, LineMemory memory) {
    // The parser belongs to the context and is reused from line to line, which is why a second
    // decode ends the life of the first one's views.
    jsonline::LineDocumentParser& parser = ctx.decoder().parser;
    const std::optional<jsonline::dom::object> root =
        memory == LineMemory::inPlace ? parser.parseObjectInPlace(bytes) : parser.parseObject(bytes);
    if (!root) {
        return std::nullopt;
    }
    DecodedLine line;
    unsigned seen = 0;
    for (const jsonline::dom::key_value_pair field : *root) {
        const std::string_view key = field.key;
        if (key == "type") {
            if (firstOf(seen, 1)) {
                const auto type = textOf(field.value);
                line.isAssistant = type && *type == "assistant";
            }
        } else if (key == "message") {
            jsonline::dom::object message;
            if (firstOf(seen, 2) && field.value.get_object().get(message) == simdjson::SUCCESS) {
                line.messageIsObject = true;
                decodeMessage(message, line);
            }
        } else if (key == "requestId") {
            if (firstOf(seen, 4)) line.requestId = textOf(field.value).value_or(std::string_view());
        } else if (key == "timestamp") {
            if (firstOf(seen, 8)) line.timestamp = textOf(field.value);
        } else if (key == "cwd") {
            if (firstOf(seen, 16)) line.cwd = textOf(field.value);
        }
    }
    return line;
}

// A present usage number that is finite and not negative.
MaybeNumber optionalTokenCount(const MaybeNumber& value) {
    if (value && std::isfinite(*value) && *value >= 0) {
        return value;
    }
    return std::nullopt;
}

double tokenCount(const MaybeNumber& value) { return value.value_or(0); }

// The (day, model) bucket, made when missing.
ClaudeTokens& bucketOf(ClaudeFileAgg& record, Date day, std::string_view model) {
    ClaudeDayBuckets& buckets = record.byDayModel[day];
    // The look-up goes by view, so a std::string is built only for a model new to that day; the
    // stored key then owns its text and outlives the line.
    auto it = buckets.find(model);
    if (it == buckets.end()) {
        it = buckets.emplace(std::string(model), ClaudeTokens{}).first;
    }
    return it->second;
}

std::optional<Date> lineDate(const DecodedLine& line) {
    if (!line.timestamp) {
        return std::nullopt;
    }
    return parseRFC3339(*line.timestamp);
}

QString lastPathComponent(std::string_view path) {
    // cleanPath drops a trailing slash, with which fileName would be empty: "/work/shop/" gives
    // "shop".
    QString p = QDir::cleanPath(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    return QFileInfo(p).fileName();
}

// Adds what a later line of an already counted message has on top of its claim. With a claim at 10
// output tokens, a line saying 25 adds 15 and raises the claim to 25; a repeat of 25, or a lower
// number, adds nothing. Input and cache counts are left alone, since the first counted line booked
// them.
void creditGrowth(const DecodedLine& line, ClaudeClaim& claim, ClaudeFileAgg& record, ClaudeParseCtx& ctx) {
    if (!line.usageIsObject) {
        return;
    }
    const MaybeNumber newOutput = optionalTokenCount(line.output);
    if (!newOutput || !(*newOutput > claim.output)) {
        return;
    }
    const double growth = *newOutput - claim.output;
    // The growth goes to the day and model of the claim, not of this line, so a message that runs
    // past midnight stays in one bucket.
    bucketOf(record, claim.day, claim.model).output += growth;
    claim.output = *newOutput;
    // The recent sample carries this line's own time; without a date only the sample is left out,
    // and the bucket keeps the growth.
    const std::optional<Date> date = lineDate(line);
    if (date && *date >= ctx.recentCutoff) {
        record.recent.push_back(ClaudeRecent{*date, growth});
    }
}

// Counts one line (see parseClaudeLine).
void countLine(std::string_view bytes, LineMemory memory, ClaudeFileAgg& record, ClaudeSeenIDs& seen,
               ClaudeParseCtx& ctx) {
    std::optional<DecodedLine> decoded = decode(bytes, ctx, memory);
    if (!decoded) {
        return;
    }
    const DecodedLine& line = *decoded;
    // These tests come before the hash is touched, so a line rejected here does not use up an id
    // that a later line may need.
    if (!line.isAssistant || !line.messageIsObject || !line.model || line.model->empty() ||
        *line.model == "<synthetic>") {
        return;
    }
    std::optional<std::uint64_t> hash;
    // With both ids empty there is nothing to tell duplicates by: the line goes on without
    // de-duplication and leaves no claim.
    if (!(line.requestId.empty() && line.messageId.empty())) {
        hash = claudeMessageHash(line.requestId, line.messageId);
        // The claims are asked before the seen set. A claimed message put its hash into that set
        // when it was first counted, so the other order would drop its later lines as duplicates
        // and lose the growth.
        if (auto claim = record.claims.find(*hash); claim != record.claims.end()) {
            creditGrowth(line, claim->second, record, ctx);
            return;
        }
        if (!seen.insert(*hash)) {
            return;
        }
        record.ids.insert(*hash);  // the hash is spent from here on
    }
    if (!line.usageIsObject) {
        return;
    }
    const std::optional<Date> date = lineDate(line);
    if (!date) {
        return;
    }
    // An unpriced line still adds its tokens; only the bucket's completeness flag suffers. An
    // output of 0 does not stand in the way of pricing, a missing one does.
    const bool priced = optionalTokenCount(line.input) && optionalTokenCount(line.output) && !line.fast;
    const double input = tokenCount(line.input);
    const double output = tokenCount(line.output);
    const double cacheRead = tokenCount(line.cacheRead);
    const double cacheWrites = tokenCount(line.cacheCreation);
    const MaybeNumber oneHourValue = optionalTokenCount(line.oneHour);
    // The one-hour part is cut to the total, so it cannot take more than was written: 1000 written
    // with 300 one-hour gives 300 and 700, with 1500 one-hour it gives 1000 and 0.
    const double oneHour = oneHourValue ? std::min(cacheWrites, *oneHourValue) : 0.0;
    const double fiveMinute = cacheWrites - oneHour;

    const Date day = ctx.startOfDay(*date);
    ClaudeTokens& bucket = bucketOf(record, day, *line.model);
    bucket.input += input;
    bucket.output += output;
    bucket.cacheCreate += fiveMinute;
    bucket.cacheCreate1h += oneHour;
    bucket.cacheRead += cacheRead;
    // The flag can only go from true to false here, so one unpriced line marks the whole bucket.
    bucket.pricingComplete = bucket.pricingComplete && priced;

    if (hash) {
        // The claim outlasts this line's views, so its model name comes from the context instead
        // of straight from line.model. Its output is the base that creditGrowth measures from.
        record.claims[*hash] = ClaudeClaim{day, ctx.modelName(*line.model), output};
    }
    if (*date >= ctx.recentCutoff) {
        record.recent.push_back(ClaudeRecent{*date, input + output + fiveMinute + oneHour + cacheRead});
    }
    // The first fully counted line with a cwd settles the project; later directories do not change
    // it.
    if (!record.projectResolved && line.cwd && !line.cwd->empty()) {
        record.project = lastPathComponent(*line.cwd);
        record.projectResolved = true;
    }
}

} // namespace

void parseClaudeLine(std::string_view line, ClaudeFileAgg& record, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx) {
    countLine(line, LineMemory::copied, record, seen, ctx);
}

void parseClaudeLineInPlace(std::string_view line, ClaudeFileAgg& record, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx) {
    countLine(line, LineMemory::inPlace, record, seen, ctx);
}

} // namespace kestrevane
