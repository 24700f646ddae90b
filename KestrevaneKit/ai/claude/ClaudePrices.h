#pragma once
// List prices of the Claude models, the optional price file, model-name normalisation and the
// short display names of models.
#include "ai/claude/ClaudeRecords.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kestrevane {

// US dollars per token (the tables are written per million).
struct ClaudePrice {
    double input = 0;
    double output = 0;
    double cacheWrite = 0;    // prices ClaudeTokens::cacheCreate
    double cacheWrite1h = 0;  // prices ClaudeTokens::cacheCreate1h
    double cacheRead = 0;
    friend bool operator==(const ClaudePrice&, const ClaudePrice&) = default;
};

// Model identifier (exact, case-sensitive) -> price.
using ClaudePriceTable = std::unordered_map<std::string, ClaudePrice>;

// The name of the optional price file, looked for directly in the Claude folder.
inline constexpr const char* kClaudePriceFileName = "kestrevane-prices.json";

const ClaudePriceTable& builtInClaudePrices();

// Canonical form of a model identifier: trimmed, lower-cased, without a prefix ending in
// "anthropic.", a trailing "[1m]", a version suffix (-v1, -v2:0) and then an eight-digit date.
std::string normalizeClaudeModelName(std::string_view id);

// The built-in table merged with kClaudePriceFileName in `folder` (none: the built-in table).
// An unreadable or malformed file leaves the built-in table; nothing is logged.
ClaudePriceTable loadClaudePrices(const std::optional<QString>& folder);

// The price of a model as recorded: under its identifier, else under its normalised form.
const ClaudePrice* lookupClaudePrice(const ClaudePriceTable& table, const std::string& model);

// Cost in US dollars of a bucket at a price.
double claudeCost(const ClaudeTokens& tokens, const ClaudePrice& price);

// Short display name, e.g. claude-opus-4-1 -> "Opus 4.1", claude-3-5-haiku -> "Haiku 3.5".
QString claudeModelDisplayName(std::string_view id);

} // namespace kestrevane
