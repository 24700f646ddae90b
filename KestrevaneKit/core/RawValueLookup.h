/*
 * Finds the enumeration case whose stored name, as given by rawOf, equals a text; the first match
 * in the array wins and an unknown name gives nothing.
 */
#pragma once
// Looks up an enumeration case by its stored name.
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <string_view>

namespace kestrevane::detail {

template <typename Enum, std::size_t N, typename RawOf>
std::optional<Enum> caseFromRaw(const std::array<Enum, N>& cases, QStringView raw, RawOf rawOf) {
    for (Enum value : cases) {
        if (rawOf(value) == raw) {
            return value;
        }
    }
    return std::nullopt;
}

template <typename Enum, std::size_t N, typename RawOf>
std::optional<Enum> caseFromRaw(const std::array<Enum, N>& cases, std::string_view raw, RawOf rawOf) {
    // A string_view need not end in a zero byte, so its length is passed along.
    const QString text = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    return caseFromRaw(cases, QStringView(text), rawOf);
}

} // namespace kestrevane::detail
