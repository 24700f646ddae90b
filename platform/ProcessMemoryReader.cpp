/*
 * Works out how much memory each process holds itself, in bytes, and skips the status read where
 * the last pass already settles it. footprints() drives a pass: it takes the listed ids, tries the
 * two maps left by the pass before, and only then hands a status text to footprintFromStatus().
 * Both maps are built anew during a pass and replace the old ones at its end, so an id that is no
 * longer listed drops out by itself. The text parsers keep no state.
 */
#include "platform/ProcessMemoryReader.h"

#include "platform/ProcText.h"

#include <string_view>

namespace kestrevane::platform {

ProcessMemoryReader::ProcessMemoryReader(QString root)
    : root_(std::move(root)),
      processes_(root_),
      statuses_(rootedPath(root_, QStringLiteral("proc")).toLocal8Bit(), QByteArrayLiteral("status")),
      statms_(rootedPath(root_, QStringLiteral("proc")).toLocal8Bit(), QByteArrayLiteral("statm")) {}

namespace {

// The value of a "<key>:<spaces><n> kB" line in bytes, or nothing when the line is not that key's.
std::optional<std::uint64_t> kiBValue(QByteArrayView line, QByteArrayView key) {
    if (!line.startsWith(key)) return std::nullopt;
    const QByteArrayView rest = line.sliced(key.size());
    // The colon must follow the key directly, so a key that is only the start of a longer field
    // name doesn't match.
    if (!rest.startsWith(':')) return std::nullopt;
    const auto parts = splitFields(rest.sliced(1));
    if (parts.size() != 2 || parts[1] != "kB") return std::nullopt;
    const auto value = parseUnsigned(parts[0]);
    // The bound is tighter than the multiplication needs: a result is at most a quarter of the
    // 64-bit range, so adding three such fields in footprintFromStatus() can't overflow either.
    if (!value || *value > UINT64_MAX / 4096) return std::nullopt;
    return *value * 1024;
}

} // namespace

std::optional<std::uint64_t> ProcessMemoryReader::parseKiBField(const char* text, std::size_t length,
                                                                const char* key) {
    std::optional<std::uint64_t> result;
    forEachLine(QByteArrayView(text, static_cast<qsizetype>(length)), [&](QByteArrayView line) {
        if (!result) result = kiBValue(line, key);
    });
    return result;
}

std::optional<std::uint64_t> ProcessMemoryReader::footprintFromStatus(const char* text, std::size_t length) {
    // One pass over the lines; the fields sit in the upper half of the file, in this order.
    std::optional<std::uint64_t> resident, anon, shmem, swap;
    forEachLine(QByteArrayView(text, static_cast<qsizetype>(length)), [&](QByteArrayView line) {
        // Drops most lines on their first letter; the length test comes first, so an empty line is
        // never indexed.
        if (line.size() < 6 || (line[0] != 'V' && line[0] != 'R')) return;
        if (!resident && (resident = kiBValue(line, "VmRSS"))) return;
        if (!anon && (anon = kiBValue(line, "RssAnon"))) return;
        if (!shmem && (shmem = kiBValue(line, "RssShmem"))) return;
        if (!swap) swap = kiBValue(line, "VmSwap");
    });
    // Kernels before 4.5 have no RssAnon: the whole resident size stands in for it.
    const std::optional<std::uint64_t> own = anon ? std::optional<std::uint64_t>(*anon + shmem.value_or(0)) : resident;
    if (!own && !swap) return std::nullopt;
    // RssAnon 1000 kB, RssShmem 24 kB and VmSwap 0 kB give 1024 kB, that is 1048576 bytes; VmRSS
    // is then left unused.
    return own.value_or(0) + swap.value_or(0);
}

bool ProcessMemoryReader::statmShowsNoMemory(const char* text, std::size_t length) {
    const QByteArrayView view(text, static_cast<qsizetype>(length));
    const auto fields = splitFields(view.trimmed());
    return !fields.isEmpty() && parseUnsigned(fields[0]) == 0u;
}

std::vector<ProcessFootprint> ProcessMemoryReader::footprints() {
    std::vector<ProcessFootprint> list;
    std::unordered_map<std::int32_t, std::uint64_t> withoutMemory;
    std::unordered_map<std::int32_t, Known> known;
    char buffer[4096];
    char statm[256];
    statuses_.beginPass();
    statms_.beginPass();
    for (const auto [pid, folder] : processes_.listedIds()) {
        // Kernel threads, most of the ids on many machines, never gain memory: one seen before
        // under the same folder is passed over without a read.
        if (const auto it = withoutMemory_.find(pid); folder != 0 && it != withoutMemory_.end() && it->second == folder) {
            withoutMemory.emplace(pid, folder);
            continue;
        }
        const ssize_t statmLength = statms_.read(pid, statm, sizeof statm);
        const std::string_view statmText =
            statmLength > 0 ? std::string_view(statm, static_cast<std::size_t>(statmLength)) : std::string_view();
        // Reached when the folder number is 0 or has changed: a statm that still shows no memory
        // keeps the id in the map under its present number, anything else goes on to the reads
        // below.
        if (withoutMemory_.count(pid) != 0 && !statmText.empty() &&
            statmShowsNoMemory(statmText.data(), statmText.size())) {
            withoutMemory.emplace(pid, folder);
            continue;
        }
        if (const auto it = known_.find(pid); it != known_.end() && !statmText.empty() && it->second.statm == statmText) {
            list.push_back({pid, it->second.bytes});
            known.emplace(pid, std::move(it->second));
            continue;
        }
        // Read after statm on purpose: if the sizes change in between and stay changed, the older
        // statm text is stored and won't match at the next pass.
        const ssize_t n = statuses_.read(pid, buffer, sizeof buffer);
        // A process that can't be read enters neither map, so the next pass starts afresh with its
        // id.
        if (n <= 0) continue;
        const auto bytes = footprintFromStatus(buffer, static_cast<std::size_t>(n));
        if (!bytes) {
            withoutMemory.emplace(pid, folder);
            continue;
        }
        if (*bytes > 0) list.push_back({pid, *bytes});
        if (!statmText.empty()) known.emplace(pid, Known{std::string(statmText), *bytes});
    }
    statuses_.endPass();
    statms_.endPass();
    withoutMemory_ = std::move(withoutMemory);
    known_ = std::move(known);
    return list;
}

} // namespace kestrevane::platform
