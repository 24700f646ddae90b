/*
 * Turns the head of proc/meminfo into byte counts. The read stops as soon as hasEnough accepts the
 * text so far, and parse then matches each line's name against a table of member pointers. A line
 * that can't be used leaves its field absent, and only the total is required.
 */
#include "platform/MemInfoReader.h"

#include "platform/ProcText.h"

namespace kestrevane::platform {

MemInfoReader::MemInfoReader(QString root) : file_(rootedPath(root, QStringLiteral("proc/meminfo"))) {}

std::optional<MemInfo> MemInfoReader::read() const {
    const auto text = file_.readBytes(64 * 1024, &MemInfoReader::hasEnough);
    if (!text) return std::nullopt;
    return parse(*text);
}

// The kernel lists every figure read here before "PageTables" (zswap's only where it is built in).
bool MemInfoReader::hasEnough(QByteArrayView soFar) {
    return holdsWholeLines(soFar, {"MemTotal:", "\nSwapFree:", "\nPageTables:"});
}

std::optional<MemInfo> MemInfoReader::parse(const QByteArray& text) {
    MemInfo info;
    struct Field {
        const char* key;
        std::optional<std::uint64_t> MemInfo::*member;
    };
    // Each key is paired with the member it fills. A key added here that the kernel lists after
    // PageTables would also need hasEnough to wait for it.
    static const Field fields[] = {
        {"MemTotal", &MemInfo::total},           {"MemFree", &MemInfo::free},
        {"MemAvailable", &MemInfo::available},   {"Buffers", &MemInfo::buffers},
        {"Cached", &MemInfo::cached},            {"Active(anon)", &MemInfo::activeAnon},
        {"Inactive(anon)", &MemInfo::inactiveAnon}, {"AnonPages", &MemInfo::anonPages},
        {"Shmem", &MemInfo::shmem},              {"SReclaimable", &MemInfo::sReclaimable},
        {"SUnreclaim", &MemInfo::sUnreclaim},    {"KernelStack", &MemInfo::kernelStack},
        {"PageTables", &MemInfo::pageTables},    {"SwapTotal", &MemInfo::swapTotal},
        {"SwapFree", &MemInfo::swapFree},        {"Zswap", &MemInfo::zswap},
    };
    forEachLine(text, [&](QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return;
        const QByteArrayView key = line.first(colon);
        for (const Field& field : fields) {
            // The whole name must match, so "SwapCached" does not fill the field for "Cached".
            if (key != field.key) continue;
            const auto parts = splitFields(line.sliced(colon + 1));
            if (parts.isEmpty()) return;
            const auto value = parseUnsigned(parts[0]);
            if (!value) return;
            std::uint64_t scale = 1;
            if (parts.size() > 1) {
                if (parts[1] == "kB") scale = 1024;
                else return; // an unknown unit: leave the field out
            }
            // Checked before multiplying, so the product can't wrap. "MemTotal: 2048 kB" passes
            // and is stored as 2048 * 1024 = 2097152.
            if (*value > UINT64_MAX / scale) return;
            info.*field.member = *value * scale;
            return;
        }
    });
    // Zero counts as missing, so callers may divide by the total.
    if (!info.total || *info.total == 0) return std::nullopt;
    return info;
}

} // namespace kestrevane::platform
