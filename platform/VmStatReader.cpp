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

// The paging counters sit in the file's first few kilobytes.
bool VmStatReader::hasEnough(QByteArrayView soFar) {
    return holdsWholeLines(soFar, {"\npgpgin ", "\npgpgout ", "\npswpin ", "\npswpout "});
}

std::optional<VmStat> VmStatReader::parse(const QByteArray& text) {
    VmStat stat;
    int found = 0;
    bool bad = false;
    forEachLine(text, [&](QByteArrayView line) {
        if (!line.startsWith("pgpg") && !line.startsWith("pswp")) return;
        const auto parts = splitFields(line);
        if (parts.size() != 2) return;
        std::uint64_t* target = nullptr;
        if (parts[0] == "pgpgin") target = &stat.pageInKiB;
        else if (parts[0] == "pgpgout") target = &stat.pageOutKiB;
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
