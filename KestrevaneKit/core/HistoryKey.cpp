/*
 * Converts history keys to their text and back. The way back compares against rawValue for the
 * keys in allHistoryKeys, so the spelling lives in the switch alone, and a key left out of that
 * array could be written but not read.
 */
#include "core/HistoryKey.h"

namespace kestrevane {

QString rawValue(HistoryKey key) {
    switch (key) {
    case HistoryKey::cpu: return QStringLiteral("cpu");
    case HistoryKey::gpu: return QStringLiteral("gpu");
    case HistoryKey::mem: return QStringLiteral("mem");
    case HistoryKey::dskR: return QStringLiteral("dskR");
    case HistoryKey::dskW: return QStringLiteral("dskW");
    case HistoryKey::dn: return QStringLiteral("dn");
    case HistoryKey::up: return QStringLiteral("up");
    case HistoryKey::watts: return QStringLiteral("watts");
    case HistoryKey::tmp: return QStringLiteral("tmp");
    case HistoryKey::charge: return QStringLiteral("charge");
    case HistoryKey::cxWeek: return QStringLiteral("cxWeek");
    case HistoryKey::gpuTmp: return QStringLiteral("gpuTmp");
    case HistoryKey::fan: return QStringLiteral("fan");
    case HistoryKey::memUsed: return QStringLiteral("memUsed");
    case HistoryKey::tmpHot: return QStringLiteral("tmpHot");
    case HistoryKey::cpuEfficiency: return QStringLiteral("cpuEfficiency");
    }
    // Reached only by a number cast to the enum that matches no case; it then reads as "cpu".
    return QStringLiteral("cpu");
}

std::optional<HistoryKey> historyKeyFromRaw(QStringView raw) {
    for (HistoryKey key : allHistoryKeys) {
        if (rawValue(key) == raw) {
            return key;
        }
    }
    return std::nullopt;
}

} // namespace kestrevane
