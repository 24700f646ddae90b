#include "platform/VmStatReader.h"

#include "platform/ProcText.h"

namespace kestrevane::platform {

VmStatReader::VmStatReader(QString root) : file_(rootedPath(root, QStringLiteral("proc/vmstat"))) {}

std::optional<VmStat> VmStatReader::read() const {
    // The rest of the file is not asked for: the kernel would build it again for every further read.
    const auto text = file_.readBytes(256 * 1024, &VmStatReader::hasEnough);
    if (!text) return std::nullopt;
    return parse(*text);
}

// The counters sit in the file's first few kilobytes (pgmajfault, the last of them, about halfway).
bool VmStatReader::hasEnough(QByteArrayView soFar) {
    return holdsWholeLines(soFar, {"\nnr_vmscan_write ", "\npswpin ", "\npswpout ", "\npgmajfault "});
}

std::optional<VmStat> VmStatReader::parse(const QByteArray& text) {
    VmStat stat;
    int found = 0;
    bool bad = false;
    forEachLine(text, [&](QByteArrayView line) {
        if (!line.startsWith("nr_vmscan_write") && !line.startsWith("pswp") && !line.startsWith("pgmajfault")) return;
        const auto parts = splitFields(line);
        if (parts.size() != 2) return;
        std::uint64_t* target = nullptr;
        if (parts[0] == "pgmajfault") target = &stat.pageIns;
        else if (parts[0] == "nr_vmscan_write") target = &stat.pageOuts;
        else if (parts[0] == "pswpin") target = &stat.swapInPages;
        else if (parts[0] == "pswpout") target = &stat.swapOutPages;
        if (!target) return;
        const auto value = parseUnsigned(parts[1]);
        if (!value) { bad = true; return; }
        *target = *value;
        ++found;
    });
    if (bad || found != 4) return std::nullopt;
    return stat;
}

} // namespace kestrevane::platform
