/*
 * Folds the kernel's per-CPU counters and boot time into a ProcStat. read passes hasEnough to the
 * kept file as its stopping rule, then gives the text to parse, which needs no file and holds no
 * state.
 */
#include "platform/ProcStatReader.h"

#include "platform/ProcText.h"

namespace kestrevane::platform {

ProcStatReader::ProcStatReader(QString root) : file_(rootedPath(root, QStringLiteral("proc/stat"))) {}

std::optional<ProcStat> ProcStatReader::read() const {
    const auto text = file_.readBytes(1 << 20, &ProcStatReader::hasEnough);
    if (!text) return std::nullopt;
    return parse(*text);
}

// The processor lines come first and the boot time after them.
bool ProcStatReader::hasEnough(QByteArrayView soFar) { return holdsWholeLines(soFar, {"\nbtime "}); }

std::optional<ProcStat> ProcStatReader::parse(const QByteArray& text) {
    ProcStat stat;
    forEachLine(text, [&](QByteArrayView line) {
        // The digit test skips the "cpu" line that sums all processors.
        if (line.startsWith("cpu") && line.size() > 3 && line[3] >= '0' && line[3] <= '9') {
            const auto fields = splitFields(line);
            // cpuN user nice system idle [iowait irq softirq steal guest guest_nice]
            if (fields.size() < 5) return;
            const auto id = parseUnsigned(fields[0].sliced(3));
            if (!id || *id > 4096) return;
            std::uint64_t v[8] = {};
            bool ok = true;
            // Columns a kernel does not write stay 0, and the guest columns after the eighth are
            // left out because user already includes them.
            const qsizetype count = std::min<qsizetype>(fields.size() - 1, 8);
            for (qsizetype i = 0; i < count; ++i) {
                const auto n = parseUnsigned(fields[i + 1]);
                if (!n) { ok = false; break; }
                v[i] = *n;
            }
            // One bad number drops this processor's line only; the others still count.
            if (!ok) return;
            CpuTicks ticks;
            ticks.cpu = static_cast<int>(*id);
            ticks.user = v[0];
            ticks.nice = v[1];
            // For "cpu0 10 1 5 80 4 1 2 0" system is 5 + 1 + 2 + 0 = 8 and idle is 80 + 4 = 84.
            ticks.system = v[2] + v[5] + v[6] + v[7];
            ticks.idle = v[3] + v[4];
            stat.cpus.push_back(ticks);
        } else if (line.startsWith("btime ")) {
            const auto fields = splitFields(line);
            if (fields.size() >= 2) {
                if (const auto t = parseSigned(fields[1]); t && *t > 0) stat.bootTime = *t;
            }
        }
    });
    if (stat.cpus.empty()) return std::nullopt;
    return stat;
}

} // namespace kestrevane::platform
