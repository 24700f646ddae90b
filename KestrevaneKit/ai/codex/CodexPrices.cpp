/*
 * Looks up a model's price in a fixed table by exact name, so a dated name is found only if it has
 * its own row.
 */
#include "ai/codex/CodexPrices.h"

#include <array>

namespace kestrevane {

namespace {

struct PriceRow {
    const char* model;
    AICalc::PricePerMillion price;  // input, output, cache write, cache read
};

// Cache read prices cannot be derived from the input price: gpt-6-sol and gpt-6.1-sol both have
// input 2 but cache read 0.2 and 0.1. Change the array size along with the rows, as a size too
// large leaves zero-filled rows at the end.
constexpr std::array<PriceRow, 15> kPrices{{
    {"gpt-5", {1.25, 10, 0, 0.125}},
    {"gpt-5-2025-08-07", {1.25, 10, 0, 0.125}},
    {"gpt-5-codex", {1.25, 10, 0, 0.125}},
    {"gpt-5-mini", {0.25, 2, 0, 0.025}},
    {"gpt-5-mini-2025-08-07", {0.25, 2, 0, 0.025}},
    {"gpt-5.3-codex", {1.75, 14, 0, 0.175}},
    {"gpt-5.4", {2.5, 15, 0, 0.25}},
    {"gpt-5.4-2026-03-05", {2.5, 15, 0, 0.25}},
    {"gpt-6-astra", {10, 50, 0, 1}},
    {"gpt-6-sol", {2, 10, 0, 0.2}},
    {"gpt-6.1-sol", {2, 10, 0, 0.1}},
    {"gpt-6-luna", {0.1, 0.5, 0, 0.01}},
    {"gpt-5.6-sol", {4, 20, 0, 0.4}},
    {"gpt-5.6-terra", {2, 12, 0, 0.2}},
    {"gpt-5.6-luna", {0.2, 1.2, 0, 0.02}},
}};

} // namespace

std::optional<AICalc::PricePerMillion> codex::price(const QString& model) {
    for (const PriceRow& row : kPrices) {
        if (model == QLatin1String(row.model)) {
            return row.price;
        }
    }
    return std::nullopt;
}

} // namespace kestrevane
