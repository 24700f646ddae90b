/*
 * Turns the lines of one rollout file into ledger entries, one line per call. Metadata lines set
 * the model, project and inherited-history flag on the file's cache, and each later token-count
 * line copies the model and project into its entry. Lines must arrive in file order, because a
 * count is compared with the cumulative total stored by an earlier one. A line that cannot be
 * decoded or counted marks the file incomplete instead of stopping the read.
 */
#include "ai/codex/CodexCostLedger.h"

#include "ai/RFC3339.h"
#include "ai/codex/Sha256.h"

#include <QAnyStringView>
#include <charconv>
#include <cmath>

namespace kestrevane {

namespace {

// Whole values print as plain integers because the shortest floating form may use an exponent:
// 100000.0 gives 100000 here, not 1e+05. The bound also keeps the cast to long long in range.
void appendNumber(std::string& out, double value) {
    char buffer[64];
    std::to_chars_result result{};
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15) {
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    } else {
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    out.append(buffer, result.ptr);
}

// Keeps `target` (and the memory it shares) when it already holds the text.
void assignIfChanged(QString& target, std::string_view utf8) {
    const QUtf8StringView text(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Invalid UTF-8 skips the comparison and is converted again each time.
    if (!(text.isValidUtf8() && QAnyStringView::equal(target, text))) {
        target = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
}

bool nonEmpty(std::optional<std::string_view> value) { return value && !value->empty(); }

} // namespace

// Equal inputs give equal ids, which is how rebuildEntries finds the same turn in several files.
// Any change to the text built here changes the ids, so entries already stored would no longer
// match.
std::string CodexCostLedger::entryId(double cumulative, std::string_view model, std::string_view timestamp,
                                     std::string_view canonicalUsage) {
    // The id input: {"cumulative":…,"model":…,"timestamp":…,"usage":…}, compact, keys sorted.
    // One turn after another, so the text and the digest keep their memory on the reading thread.
    thread_local std::string input;
    input.clear();
    input.append("{\"cumulative\":");
    appendNumber(input, cumulative);
    input.append(",\"model\":");
    appendCodexJsonString(input, model);
    input.append(",\"timestamp\":");
    appendCodexJsonString(input, timestamp);
    input.append(",\"usage\":");
    input.append(canonicalUsage);
    input.push_back('}');
    const Sha256Digest digest = sha256(input);
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string id(15, '0');
    for (std::size_t i = 0; i < id.size(); ++i) {
        const unsigned char byte = digest[i / 2];
        // High half first: a first byte of 0xa3 gives "a3". The fifteenth digit is the high half
        // of the eighth byte.
        id[i] = hexDigits[i % 2 == 0 ? byte >> 4 : byte & 0x0f];
    }
    return id;
}

void CodexCostLedger::handleLine(std::string_view line, FileCache& file, LineContext& context) {
    const CodexLineDecoder::Wants wants{true, false};
    const std::optional<CodexDecodedLine> decoded =
        context.linesPadded ? context.decoder->decodeInPlace(line, wants) : context.decoder->decode(line, wants);
    if (!decoded || !decoded->payloadIsObject) {
        file.markIncomplete(std::nullopt, context.now);
        return;
    }
    if (!decoded->type) {
        return;
    }
    const std::string_view type = *decoded->type;
    if (type == "session_meta" &&
        (nonEmpty(decoded->forkedFromId) || nonEmpty(decoded->parentThreadId) || decoded->historyBaseNonEmpty)) {
        file.inheritsHistory = true;
    }
    if (type == "session_meta" || type == "turn_context") {
        // An empty model replaces the old one, whereas an empty cwd leaves the project as it was.
        if (decoded->model) {
            assignIfChanged(file.model, *decoded->model);
        }
        if (nonEmpty(decoded->cwd)) {
            assignIfChanged(file.project, *decoded->cwd);
        }
        return;
    }
    if (type != "event_msg" || !decoded->payloadType || *decoded->payloadType != "token_count" ||
        !decoded->infoIsObject) {
        return;
    }
    const std::string_view timestamp = decoded->timestamp.value_or(std::string_view());
    const std::optional<Date> date = parseRFC3339(timestamp);

    const CodexUsageFields& last = decoded->lastUsage;
    const std::optional<double> lastTotal = last.isObject ? tokenCount(last.total) : std::nullopt;
    // Returns before the cumulative total is stored, so the next count is still measured from the
    // earlier one.
    if (!lastTotal) {
        file.markIncomplete(date, context.now);
        return;
    }
    const std::optional<double> cumulative =
        decoded->totalUsage.isObject ? tokenCount(decoded->totalUsage.total) : std::nullopt;
    if (cumulative && file.cumulative && *cumulative == *file.cumulative) {
        return;  // a repeat of an event already counted
    }
    const std::optional<double> previous = file.cumulative;
    // Stored before the date and window checks, so a skipped turn still serves as the baseline.
    // After an old turn at 5000, one at 5200 adds 200.
    file.cumulative = cumulative;

    if (!date) {
        file.markIncomplete(std::nullopt, context.now);
        return;
    }
    if (*date < context.windowStart || !(*lastTotal > 0)) {
        return;
    }
    // Turns wait in the gathered list until update moves them into the file, so both lists count
    // against the room.
    const std::size_t held =
        static_cast<std::size_t>(file.entries.size()) + (context.gathered != nullptr ? context.gathered->size() : 0);
    if (held >= static_cast<std::size_t>(std::max(0, context.room))) {
        file.markIncomplete(date, context.now);
        return;
    }

    std::optional<AITokenBreakdown> breakdown;
    const std::optional<double> input = tokenCount(last.input);
    const std::optional<double> cached = tokenCount(last.cached);
    const std::optional<double> output = tokenCount(last.output);
    // Cached tokens are part of the input. Input 1000, cached 400, output 200 and total 1200 split
    // into 600 fresh input, 200 output and 400 cached.
    if (input && cached && output && *cached <= *input && std::fabs(*input + *output - *lastTotal) <= 0.5) {
        breakdown = AITokenBreakdown{*input - *cached, *output, 0, *cached};
    }
    double recorded = *lastTotal;
    if (cumulative) {
        double delta = 0;
        if (!previous) {
            // A first total with no inherited history counts in full; otherwise it may include the
            // parent's turns, so just the last turn counts.
            delta = file.inheritsHistory ? *lastTotal : *cumulative;
        } else if (*previous > *cumulative) {
            delta = *lastTotal;  // the counter went back
        } else {
            delta = *cumulative - *previous;
        }
        // With totals 5000 then 5900 and a last turn of 300, the difference of 900 is recorded. A
        // difference below the last turn keeps the last turn's count.
        if (delta - *lastTotal > 0.5) {
            recorded = delta;  // turns were missed; one turn's breakdown would not explain the count
            breakdown.reset();
        }
    }

    // The model's UTF-8 bytes, made again only when the file's model changes.
    if (context.idModel != file.model || context.idModel.isNull()) {
        context.idModel = file.model;
        const QByteArray bytes = file.model.toUtf8();
        context.idModelUtf8.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    Entry entry;
    // The timestamp is hashed as written, not as parsed, and -1 stands in for an absent cumulative
    // total.
    entry.id = entryId(cumulative.value_or(-1), context.idModelUtf8, timestamp, last.canonical);
    entry.date = *date;
    entry.model = file.model;
    entry.project = file.project;
    entry.recordedTokens = recorded;
    entry.tokens = breakdown;
    if (context.gathered != nullptr) {
        context.gathered->push_back(std::move(entry));
    } else {
        file.entries.push_back(std::move(entry));
    }
}

} // namespace kestrevane
