#include "ai/claude/ClaudeLineParser.h"

#include "ai/OnDemandFields.h"
#include "ai/RFC3339.h"
#include "ai/claude/ClaudeLineDecoder.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <optional>
#include <simdjson.h>
#include <string>

namespace kestrevane {

namespace {

namespace od = simdjson::ondemand;
using ondemand::classify;
using ondemand::Lookup;
using ondemand::member;
using ondemand::objectMember;

// A usage number: the JSON number as a double, or nothing (missing key or another type).
using MaybeNumber = std::optional<double>;

// Everything of a line that the accounting looks at, decoded before any rule runs.
struct DecodedLine {
    bool isAssistant = false;
    bool messageIsObject = false;
    std::optional<std::string> model;
    std::string requestId;
    std::string messageId;
    bool usageIsObject = false;
    MaybeNumber input, output, cacheRead, cacheCreation, oneHour;
    bool fast = false;
    std::optional<std::string> timestamp;
    std::optional<std::string> cwd;
};

Lookup stringField(od::object& object, std::string_view key, std::string& out) {
    od::value value;
    Lookup l = member(object, key, value);
    if (l != Lookup::found) {
        return l;
    }
    std::string_view text;
    l = classify(value.get_string().get(text));
    if (l == Lookup::found) {
        out.assign(text);
    }
    return l;
}

Lookup numberField(od::object& object, std::string_view key, MaybeNumber& out) {
    od::value value;
    Lookup l = member(object, key, value);
    if (l != Lookup::found) {
        return l;
    }
    double number = 0;
    l = classify(value.get_double().get(number));
    if (l == Lookup::found) {
        out = number;
    }
    return l;
}

bool decodeUsage(od::object& usage, DecodedLine& line) {
    if (numberField(usage, "input_tokens", line.input) == Lookup::broken ||
        numberField(usage, "output_tokens", line.output) == Lookup::broken ||
        numberField(usage, "cache_read_input_tokens", line.cacheRead) == Lookup::broken ||
        numberField(usage, "cache_creation_input_tokens", line.cacheCreation) == Lookup::broken) {
        return false;
    }
    od::object creation;
    Lookup l = objectMember(usage, "cache_creation", creation);
    if (l == Lookup::broken) {
        return false;
    }
    if (l == Lookup::found && numberField(creation, "ephemeral_1h_input_tokens", line.oneHour) == Lookup::broken) {
        return false;
    }
    std::string speed;
    l = stringField(usage, "speed", speed);
    if (l == Lookup::broken) {
        return false;
    }
    line.fast = l == Lookup::found && speed == "fast";
    return true;
}

bool decodeMessage(od::object& message, DecodedLine& line) {
    std::string model;
    Lookup l = stringField(message, "model", model);
    if (l == Lookup::broken) {
        return false;
    }
    if (l == Lookup::found) {
        line.model = std::move(model);
    }
    if (stringField(message, "id", line.messageId) == Lookup::broken) {
        return false;
    }
    od::object usage;
    l = objectMember(message, "usage", usage);
    if (l == Lookup::broken) {
        return false;
    }
    if (l == Lookup::found) {
        line.usageIsObject = true;
        if (!decodeUsage(usage, line)) {
            return false;
        }
    }
    return true;
}

// Decodes the keys in the order Claude Code writes them, so that the decoder passes each byte once.
std::optional<DecodedLine> decode(std::string_view bytes, ClaudeParseCtx& ctx) {
    std::vector<char>& scratch = ctx.decoder().scratch;
    scratch.resize(bytes.size() + simdjson::SIMDJSON_PADDING);
    std::memcpy(scratch.data(), bytes.data(), bytes.size());
    std::memset(scratch.data() + bytes.size(), ' ', simdjson::SIMDJSON_PADDING);

    od::document doc;
    if (ctx.decoder().parser.iterate(scratch.data(), bytes.size(), scratch.size()).get(doc) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    od::object root;
    if (doc.get_object().get(root) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    DecodedLine line;
    std::string text;
    Lookup l = stringField(root, "cwd", text);
    if (l == Lookup::broken) {
        return std::nullopt;
    }
    if (l == Lookup::found) {
        line.cwd = text;
    }
    od::object message;
    l = objectMember(root, "message", message);
    if (l == Lookup::broken) {
        return std::nullopt;
    }
    if (l == Lookup::found) {
        line.messageIsObject = true;
        if (!decodeMessage(message, line)) {
            return std::nullopt;
        }
    }
    if (stringField(root, "requestId", line.requestId) == Lookup::broken) {
        return std::nullopt;
    }
    l = stringField(root, "type", text);
    if (l == Lookup::broken) {
        return std::nullopt;
    }
    line.isAssistant = l == Lookup::found && text == "assistant";
    l = stringField(root, "timestamp", text);
    if (l == Lookup::broken) {
        return std::nullopt;
    }
    if (l == Lookup::found) {
        line.timestamp = text;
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

std::optional<Date> lineDate(const DecodedLine& line) {
    if (!line.timestamp) {
        return std::nullopt;
    }
    return parseRFC3339(*line.timestamp);
}

QString lastPathComponent(const std::string& path) {
    QString p = QDir::cleanPath(QString::fromStdString(path));
    return QFileInfo(p).fileName();
}

void creditGrowth(const DecodedLine& line, ClaudeClaim& claim, ClaudeFileAgg& record, ClaudeParseCtx& ctx) {
    if (!line.usageIsObject) {
        return;
    }
    const MaybeNumber newOutput = optionalTokenCount(line.output);
    if (!newOutput || !(*newOutput > claim.output)) {
        return;
    }
    const double growth = *newOutput - claim.output;
    record.byDayModel[claim.day][claim.model].output += growth;
    claim.output = *newOutput;
    const std::optional<Date> date = lineDate(line);
    if (date && *date >= ctx.recentCutoff) {
        record.recent.push_back(ClaudeRecent{*date, growth});
    }
}

} // namespace

void parseClaudeLine(std::string_view bytes, ClaudeFileAgg& record, ClaudeSeenIDs& seen, ClaudeParseCtx& ctx) {
    std::optional<DecodedLine> decoded = decode(bytes, ctx);
    if (!decoded) {
        return;
    }
    const DecodedLine& line = *decoded;
    if (!line.isAssistant || !line.messageIsObject || !line.model || line.model->empty() ||
        *line.model == "<synthetic>") {
        return;
    }
    std::optional<std::uint64_t> hash;
    if (!(line.requestId.empty() && line.messageId.empty())) {
        std::string key;
        key.reserve(line.requestId.size() + 1 + line.messageId.size());
        key.append(line.requestId).append("|").append(line.messageId);
        hash = fnv1a64(key);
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
    const bool priced = optionalTokenCount(line.input) && optionalTokenCount(line.output) && !line.fast;
    const double input = tokenCount(line.input);
    const double output = tokenCount(line.output);
    const double cacheRead = tokenCount(line.cacheRead);
    const double cacheWrites = tokenCount(line.cacheCreation);
    const MaybeNumber oneHourValue = optionalTokenCount(line.oneHour);
    const double oneHour = oneHourValue ? std::min(cacheWrites, *oneHourValue) : 0.0;
    const double fiveMinute = cacheWrites - oneHour;

    const Date day = ctx.startOfDay(*date);
    ClaudeTokens& bucket = record.byDayModel[day][*line.model];
    bucket.input += input;
    bucket.output += output;
    bucket.cacheCreate += fiveMinute;
    bucket.cacheCreate1h += oneHour;
    bucket.cacheRead += cacheRead;
    bucket.pricingComplete = bucket.pricingComplete && priced;

    if (hash) {
        record.claims[*hash] = ClaudeClaim{day, *line.model, output};
    }
    if (*date >= ctx.recentCutoff) {
        record.recent.push_back(ClaudeRecent{*date, input + output + fiveMinute + oneHour + cacheRead});
    }
    if (!record.projectResolved && line.cwd && !line.cwd->empty()) {
        record.project = lastPathComponent(*line.cwd);
        record.projectResolved = true;
    }
}

} // namespace kestrevane
