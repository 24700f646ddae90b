#pragma once
// The built-in API list prices of the Codex models (US dollars per million tokens).
#include "ai/AICalc.h"

#include <QString>
#include <optional>

namespace kestrevane {

// The price of exactly this model name (case-sensitive, no prefix or suffix matching); absent
// for a model that is not in the table.
namespace codex {
std::optional<AICalc::PricePerMillion> price(const QString& model);
} // namespace codex

} // namespace kestrevane
