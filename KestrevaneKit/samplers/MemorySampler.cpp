#include "samplers/MemorySampler.h"

#include "core/MetricStore.h"
#include "platform/ProcessListReader.h"
#include "platform/ProcessMemoryReader.h"
#include "samplers/SamplerTexts.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace kestrevane {
namespace {

constexpr double bytesPerGiB = 1073741824.0;
constexpr std::size_t pagingWindow = 6;

double gib(std::uint64_t bytes) { return static_cast<double>(bytes) / bytesPerGiB; }
std::uint64_t orZero(const std::optional<std::uint64_t>& v) { return v.value_or(0); }
std::uint64_t minus(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

} // namespace

MemorySampler::MemorySampler(const QString& root, QObject* parent)
    : QObject(parent),
      memInfo_(root),
      vmStat_(root),
      pressure_(root),
      root_(root),
      footprints_(std::make_shared<platform::ProcessMemoryReader>(root)) {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) pageSize_ = static_cast<std::uint64_t>(page);
}

std::optional<MemorySampler::PagingRates> MemorySampler::pagingRates(const std::vector<PagingCounters>& counters,
                                                                      std::uint64_t pageSize) {
    if (counters.empty()) return std::nullopt;
    const PagingCounters& oldest = counters.front();
    const PagingCounters& newest = counters.back();
    const double dt = newest.at - oldest.at;
    if (!(dt > 0.2)) return std::nullopt;
    if (newest.swapIns < oldest.swapIns || newest.swapOuts < oldest.swapOuts ||
        newest.pageIns < oldest.pageIns || newest.pageOuts < oldest.pageOuts) {
        return std::nullopt;
    }
    const auto rate = [&](std::uint64_t PagingCounters::*counter) {
        return static_cast<double>(pageSize) * static_cast<double>(newest.*counter - oldest.*counter) / dt;
    };
    return PagingRates{rate(&PagingCounters::swapIns), rate(&PagingCounters::swapOuts), rate(&PagingCounters::pageIns),
                       rate(&PagingCounters::pageOuts)};
}

MemSnapshot MemorySampler::figuresFrom(const platform::MemInfo& info) {
    MemSnapshot s;
    const std::uint64_t total = orZero(info.total);
    const std::uint64_t free = orZero(info.free);
    const std::uint64_t shmem = orZero(info.shmem);
    const std::uint64_t compressed = orZero(info.zswap);
    // Anonymous memory including shared memory; the anon LRU lists when AnonPages is missing.
    const std::uint64_t app = orZero(info.anonPages) != 0 ? orZero(info.anonPages) + shmem
                                                          : orZero(info.activeAnon) + orZero(info.inactiveAnon);
    // File-backed pages (less tmpfs/shared memory, which cannot be dropped) and reclaimable caches.
    const std::uint64_t cached = orZero(info.buffers) + minus(orZero(info.cached), shmem) + orZero(info.sReclaimable);
    const std::uint64_t swapUsed = minus(orZero(info.swapTotal), orZero(info.swapFree));

    // What the kernel could hand out without swapping; without MemAvailable, free plus caches.
    const std::uint64_t available = std::min(info.available ? *info.available : free + cached, total);
    // Used is everything that is not available, so the figure agrees with the used share. It is
    // made of application memory, the compressed pool and, as wired, the rest the kernel cannot
    // reclaim (slab, stacks, page tables, but also driver and GPU buffers that meminfo does not
    // itemise); where application and compressed memory alone exceed it, they are trimmed so the
    // parts still add up.
    const std::uint64_t used = total - available;
    const std::uint64_t shownCompressed = std::min(compressed, used);
    const std::uint64_t shownApp = std::min(app, used - shownCompressed);
    const std::uint64_t shownWired = used - shownCompressed - shownApp;

    s.totalGB = gib(total);
    s.freeGB = gib(free);
    s.wiredGB = gib(shownWired);
    s.compressedGB = gib(shownCompressed);
    s.appGB = gib(shownApp);
    s.cachedGB = gib(cached);
    s.usedGB = gib(used);
    s.swapUsedGB = gib(swapUsed);
    s.swapTotalGB = gib(orZero(info.swapTotal));

    if (total > 0) {
        s.usedPct = std::clamp(static_cast<double>(used) / static_cast<double>(total) * 100.0, 0.0, 100.0);
    }
    if (info.available && total > 0) {
        // The share of memory still available, as a whole percent, turned into pressure.
        const std::uint64_t level = std::min<std::uint64_t>(*info.available, total) * 100 / total;
        s.pressurePct = 100.0 - static_cast<double>(level);
    } else if (total > 0) {
        const double pct = static_cast<double>(swapUsed + compressed) / static_cast<double>(total) * 100.0 * 2.0;
        s.pressurePct = std::clamp(pct, 0.0, 49.0);
    }
    s.pressureAvailable = true;
    return s;
}

MemoryPressureLevel MemorySampler::levelFrom(const std::optional<platform::MemoryPressure>& pressure) {
    if (!pressure) return MemoryPressureLevel::normal;
    if (pressure->fullAvg10 >= 10.0) return MemoryPressureLevel::critical;
    if (pressure->someAvg10 >= 10.0) return MemoryPressureLevel::warning;
    return MemoryPressureLevel::normal;
}

std::vector<NamedValue> MemorySampler::rankTopApps(platform::ProcessMemoryReader& footprints, const QString& root,
                                                  int limit) {
    std::vector<platform::ProcessFootprint> ranked = footprints.footprints();
    const std::size_t shown = std::min<std::size_t>(ranked.size(), static_cast<std::size_t>(std::max(limit, 0)));
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(shown), ranked.end(),
                      [](const auto& a, const auto& b) { return a.bytes > b.bytes || (a.bytes == b.bytes && a.pid < b.pid); });
    const platform::ProcessListReader processes(root);
    std::vector<NamedValue> list;
    for (std::size_t i = 0; i < shown; ++i) {
        NamedValue value;
        value.name = processes.name(ranked[i].pid).value_or(memorytexts::processFallbackName(ranked[i].pid));
        value.value = gib(ranked[i].bytes);
        list.push_back(std::move(value));
    }
    return list;
}

std::vector<NamedValue> MemorySampler::rankTopApps(const QString& root, int limit) {
    platform::ProcessMemoryReader footprints(root);
    return rankTopApps(footprints, root, limit);
}

void MemorySampler::startTopAppsRead() {
    topAppsRunning_ = true;
    const QPointer<MemorySampler> self(this);
    const QString root = root_;
    // The reader (and the descriptors it keeps open) goes to the worker and back; one read runs
    // at a time, so nothing else touches it meanwhile.
    QThreadPool::globalInstance()->start([self, root, footprints = footprints_] {
        std::vector<NamedValue> list = rankTopApps(*footprints, root, 3);
        if (!QCoreApplication::instance()) return; // no event loop to hand the result to
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, list = std::move(list)] {
                if (!self) return;
                self->topAppsRunning_ = false;
                self->lastPerApp_ = list;
            },
            Qt::QueuedConnection);
    });
}

std::vector<NamedValue> MemorySampler::refreshTopApps(const MetricStore& store) {
    // Reading every process's footprint takes a few microseconds each, so the list is ranked on
    // a worker and shows from the sample after it arrives.
    if ((store.openPanel() == ModuleID::mem || ticks_ % 5 == 0 || lastPerApp_.empty()) && !topAppsRunning_) {
        startTopAppsRead();
    }
    ++ticks_;
    return lastPerApp_;
}

void MemorySampler::sample(MetricStore& store) {
    const auto info = memInfo_.read();
    if (!info) {
        MemSnapshot reduced;
        reduced.perApp = refreshTopApps(store);
        store.setMem(reduced);
        return;
    }
    MemSnapshot snapshot = figuresFrom(*info);
    snapshot.pressureLevel = levelFrom(pressure_.read());

    if (const auto vm = vmStat_.read()) {
        PagingCounters counters;
        counters.at = store.monotonicNow();
        counters.swapIns = vm->swapInPages;
        counters.swapOuts = vm->swapOutPages;
        counters.pageIns = vm->pageIns;
        counters.pageOuts = vm->pageOuts;
        if (paging_.size() >= pagingWindow) paging_.erase(paging_.begin(), paging_.end() - (pagingWindow - 1));
        paging_.push_back(counters);
        if (const auto rates = pagingRates(paging_, pageSize_)) {
            snapshot.swapInRate = (*rates)[0];
            snapshot.swapOutRate = (*rates)[1];
            snapshot.pageInRate = (*rates)[2];
            snapshot.pageOutRate = (*rates)[3];
        }
    }

    snapshot.perApp = refreshTopApps(store);
    store.setMem(snapshot);
    store.push(HistoryKey::mem, snapshot.pressurePct);
    if (snapshot.totalGB > 0) {
        store.push(HistoryKey::memUsed, std::min(snapshot.usedGB / snapshot.totalGB * 100.0, 100.0));
    }
}

} // namespace kestrevane
