#include "ai/claude/ClaudeLineParser.h"

#include "ai/RFC3339.h"
#include "ai/claude/ClaudeLineDecoder.h"
#include "ai/claude/ClaudeLineFields.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <optional>
#include <string>

namespace kestrevane {

namespace {

using DecodedLine = ClaudeLineFields;
using MaybeNumber = ClaudeMaybeNumber;

// The line's fields: from the quick pass when it vouches for the line, else from the full parse;
// absent when the line is not a JSON object.
std::optional<DecodedLine> decode(std::string_view bytes, ClaudeParseCtx& ctx) {
    if (std::optional<DecodedLine> quick = decodeClaudeLineQuickly(bytes)) {
        return quick;
    }
    return decodeClaudeLineFully(bytes, ctx.decoder().parser);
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
    QString p = QDir::cleanPath(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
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
    bucketOf(record, claim.day, claim.model).output += growth;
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
        hash = claudeMessageHash(line.requestId, line.messageId);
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
    ClaudeTokens& bucket = bucketOf(record, day, *line.model);
    bucket.input += input;
    bucket.output += output;
    bucket.cacheCreate += fiveMinute;
    bucket.cacheCreate1h += oneHour;
    bucket.cacheRead += cacheRead;
    bucket.pricingComplete = bucket.pricingComplete && priced;

    if (hash) {
        record.claims[*hash] = ClaudeClaim{day, std::string(*line.model), output};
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
