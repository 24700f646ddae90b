#include "platform/VmStatReader.h"

#include "platform/ProcText.h"

namespace kestrevane::platform {

VmStatReader::VmStatReader(QString root) : file_(rootedPath(root, QStringLiteral("proc/vmstat"))) {}

std::optional<VmStat> VmStatReader::read() const {
    // The paging counters sit in the file's first few kilobytes: once each has its whole line,
    // the rest (which the kernel would build again for every further read) is not asked for.
    const auto text = file_.readBytes(256 * 1024, [](QByteArrayView soFar) {
        for (const char* key : {"\npgpgin ", "\npgpgout ", "\npswpin ", "\npswpout "}) {
            const qsizetype at = soFar.indexOf(QByteArrayView(key));
            if (at < 0 || soFar.indexOf('\n', at + 1) < 0) return false;
        }
        return true;
    });
    if (!text) return std::nullopt;
    return parse(*text);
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
