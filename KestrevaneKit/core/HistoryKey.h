#pragma once
// The short series the metric store keeps, one ring per key.
#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <array>
#include <functional>
#include <optional>

namespace kestrevane {

enum class HistoryKey {
    cpu,
    gpu,
    mem,
    dskR,
    dskW,
    dn,
    up,
    watts,
    tmp,
    charge,
    cxWeek,
    gpuTmp,
    fan,
    memUsed,
    tmpHot,
    cpuEfficiency,
};

inline constexpr std::array<HistoryKey, 16> allHistoryKeys{
    HistoryKey::cpu,    HistoryKey::gpu,    HistoryKey::mem,     HistoryKey::dskR,   HistoryKey::dskW,
    HistoryKey::dn,     HistoryKey::up,     HistoryKey::watts,   HistoryKey::tmp,    HistoryKey::charge,
    HistoryKey::cxWeek, HistoryKey::gpuTmp, HistoryKey::fan,     HistoryKey::memUsed, HistoryKey::tmpHot,
    HistoryKey::cpuEfficiency};

// The case name.
QString rawValue(HistoryKey key);
// Exact match; nothing for any other text.
std::optional<HistoryKey> historyKeyFromRaw(QStringView raw);

} // namespace kestrevane
