#include "ai/codex/CodexUsage.h"

#include "ai/codex/CodexEventReader.h"
#include "ai/codex/CodexLimitReader.h"
#include "ai/codex/CodexRolloutListing.h"
#include "ai/codex/CodexRolloutWalk.h"
#include "ai/codex/CodexSnapshotAssembly.h"
#include "ai/LogFile.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/RepeatingTimer.h"
#include "core/SecurityScopedResource.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <algorithm>

namespace kestrevane {

namespace {

// The snapshot published when there is no rollout at all.
CodexSnapshot noDataSnapshot() {
    CodexSnapshot snapshot = CodexSnapshot::empty();
    snapshot.scanComplete = true;
    return snapshot;
}

Date timestampOrDistantPast(const std::optional<CodexLimitReading>& reading) {
    return reading && reading->timestamp ? *reading->timestamp : kCodexDistantPast;
}

// The cxWeek series a snapshot's headline percentage belongs to.
std::pair<double, QString> ringValue(const CodexSnapshot& snapshot) {
    return {snapshot.hasWeeklyLimit ? snapshot.weeklyPct : snapshot.sessionPct, snapshot.limitWindowLabel()};
}

} // namespace

CodexUsage::CodexUsage(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), clock_(options_.clock ? options_.clock : Clock::system()) {
    if (options_.home.isEmpty()) {
        options_.home = QDir::homePath();
    }
    if (!options_.ledgerFile) {
        options_.ledgerFile = CodexCostLedger::fileURL();
    }
}

CodexUsage::~CodexUsage() {
    if (timer_) {
        timer_->invalidate();
    }
    cancelScan();  // the worker then waits for the scan at most kQuitWaitMs
}

Date CodexUsage::now() const { return clock_->now(); }

void CodexUsage::cancelScan() {
    if (scanToken_) {
        scanToken_->cancel();
        scanToken_.reset();
    }
}

void CodexUsage::start(MetricStore& store, AppState& state) {
    store_ = &store;
    appState_ = &state;
    if (resolveSource()) {
        refresh();
    } else {
        publish(noDataSnapshot());
        emptyPublished_ = true;
    }
    scheduleTimer();
}

void CodexUsage::stop() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    cancelScan();
    isScanning_ = false;
    sourceAccess_.reset();
    sourceRoot_.reset();
    sourceBookmark_.reset();
    sourceWasAttempted_ = false;
}

double CodexUsage::pollInterval() const {
    if (!appState_) {
        return 5.0;
    }
    return static_cast<double>(std::max<qint64>(appState_->prefs().codexPollSeconds, 1));
}

void CodexUsage::scheduleTimer() {
    if (timer_) {
        timer_->invalidate();
        // The old timer may be the one whose callback runs right now: delete it later.
        timer_.release()->deleteLater();
    }
    currentInterval_ = pollInterval();
    timer_ = scheduleRepeatingTimer(std::nullopt, currentInterval_, [this](RepeatingTimer&) {
        if (pollInterval() != currentInterval_) {
            scheduleTimer();
        }
        refresh();
    }, clock_);
    timer_->setTolerance(0.2 * currentInterval_);
}

bool CodexUsage::resolveSource() {
    const std::optional<QByteArray> bookmark =
        appState_ ? appState_->externalAccess().codexBookmark : std::optional<QByteArray>();
    if (sourceWasAttempted_ && bookmark == sourceBookmark_) {
        return sourceRoot_.has_value();
    }
    // The source changes: everything read from the old one is dropped.
    cancelScan();
    isScanning_ = false;
    if (store_) {
        store_->resetSeries(HistoryKey::cxWeek);
    }
    lastPath_.reset();
    lastMTime_.reset();
    mainLimits_.reset();
    costLedger_.reset();
    cachedLogs_.clear();
    lastWalk_.reset();
    emptyPublished_ = false;
    sourceAccess_.reset();
    sourceRoot_.reset();
    sourceBookmark_ = bookmark;
    sourceWasAttempted_ = true;

    if (bookmark) {
        SecurityScopedResource::OpenResult opened = SecurityScopedResource::open(*bookmark);
        if (opened.resource) {
            sourceRoot_ = opened.resource->url();
            if (opened.resource->refreshedBookmark() && *opened.resource->refreshedBookmark() != *bookmark) {
                sourceBookmark_ = *opened.resource->refreshedBookmark();
                if (appState_) {
                    ExternalAccessConfig access = appState_->externalAccess();
                    access.codexBookmark = sourceBookmark_;
                    appState_->setExternalAccess(access);
                }
            }
            sourceAccess_ = std::move(opened.resource);
            if (appState_) {
                appState_->setCodexAccessError(std::nullopt);
            }
            return true;
        }
    }
    if (appState_) {
        appState_->setCodexAccessError(std::nullopt);
    }
    sourceRoot_ = QDir(options_.home).filePath(QStringLiteral(".codex"));
    return true;
}

void CodexUsage::refresh() {
    // The age of the shown data moves on with every poll, also while a scan runs.
    if (store_) {
        CodexSnapshot aged = store_->codex();
        const std::optional<Date> reference = aged.limitEventAt ? aged.limitEventAt : aged.lastEventAt;
        if (reference) {
            const double age = now().secondsSince(*reference);
            aged.dataAge = codex::ageText(age);
            aged.stale = age > kStaleAge;
            store_->setCodex(aged);
        }
    }
    if (isScanning_) {
        return;
    }
    if (!resolveSource() || !sourceRoot_) {
        if (!emptyPublished_) {
            publish(noDataSnapshot());
            emptyPublished_ = true;
        }
        return;
    }
    const Date started = now();
    // A clock set back walks at once (as the ledger, which then no longer counts as recent).
    const double sinceWalk = lastWalk_ ? started.secondsSince(*lastWalk_) : 0;
    const bool walk = !lastPath_ || !lastWalk_ || sinceWalk < 0 || sinceWalk >= kWalkInterval;
    if (walk) {
        lastWalk_ = started;
    }
    isScanning_ = true;
    cancelScan();
    const CancellationToken token;
    scanToken_ = token;

    const std::optional<QString> lastPath = lastPath_;
    const std::optional<Date> lastMTime = lastMTime_;
    // The event caches travel with the scan and come back in its outcome (a scan runs only while
    // none other does, and a cancelled one is followed by a reset that clears them anyway).
    std::vector<CodexLogCache> cachedLogs = std::move(cachedLogs_);
    cachedLogs_.clear();
    const std::optional<CodexLimitReading> mainLimits = mainLimits_;
    // So does the ledger: a scan that is cancelled belongs to a stop or a new source, after
    // which the ledger starts again from its file.
    std::optional<CodexCostLedger> ledger = std::move(costLedger_);
    costLedger_.reset();
    const QString root = *sourceRoot_;
    const CodexSnapshot current = store_ ? store_->codex() : CodexSnapshot::empty();
    const std::optional<QString> ledgerFile = options_.persistLedger ? options_.ledgerFile : std::nullopt;
    const QPointer<CodexUsage> self(this);

    pool_.start([=, cachedLogs = std::move(cachedLogs), ledger = std::move(ledger)]() mutable {
        const LogReadPass pass;  // the reads' chunk buffer goes back when the pass is done
        const AICalendar calendar = AICalendar::current();
        // A ledger of the last minute is handed back as it is (moved, not copied); otherwise the
        // ledger walks the sessions folder, and when the scan walks too, one walk serves both.
        const bool reuse = ledger && CodexCostLedger::reusable(*ledger, started, calendar);
        std::optional<CodexRolloutTree> walked;
        if (walk && !reuse) {
            walked = recordCodexRollouts(codexSessionsFolder(root), &token);
        }
        const CodexRolloutTree* tree = walked ? &*walked : nullptr;
        ScanOutcome outcome =
            scan(lastPath, lastMTime, walk, root, std::move(cachedLogs), mainLimits, started, &token, tree);
        const std::optional<std::int64_t> previousRevision =
            ledger ? std::optional<std::int64_t>(ledger->revision) : std::nullopt;
        const Date previousScan = ledger ? ledger->scannedAt : kCodexDistantPast;
        CodexCostLedger updated =
            reuse ? std::move(*ledger)
                  : CodexCostLedger::update(root, ledger, started, CodexCostLedger::kServiceByteBudget, ledgerFile,
                                            &token, calendar, tree);
        ledger.reset();
        walked.reset();
        if (token.isCancelled()) {
            return;
        }
        CodexSnapshot final;
        switch (outcome.kind) {
        case ScanOutcome::Kind::parsed: final = outcome.snapshot; break;
        case ScanOutcome::Kind::waiting:
        case ScanOutcome::Kind::unchanged: final = current; break;
        case ScanOutcome::Kind::noData: final = noDataSnapshot(); break;
        }
        if (previousRevision && updated.revision == *previousRevision &&
            calendar.localDate(started) == calendar.localDate(previousScan)) {
            CodexCostLedger::copyCostFields(final, current);
        } else {
            final = CodexCostLedger::costSummary(final, started, calendar, updated);
        }
        if (token.isCancelled()) {
            return;
        }
        // Handed to the main thread through the application, which outlives every service (a scan
        // that outlasted the quit wait finishes after the service is gone); dropped there when
        // the service is gone by then.
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [self, outcome = std::move(outcome), updated = std::move(updated), final = std::move(final), token]() mutable {
                if (self) {
                    self->applyScanOutcome(outcome, std::move(updated), final, token);
                }
            },
            Qt::QueuedConnection);
    });
}

CodexUsage::ScanOutcome CodexUsage::scan(const std::optional<QString>& lastPath, const std::optional<Date>& lastMTime,
                                         bool walk, const QString& root, std::vector<CodexLogCache> cachedLogs,
                                         const std::optional<CodexLimitReading>& previousLimits, Date now,
                                         const CancellationToken* cancel, const CodexRolloutTree* walked) {
    ScanOutcome outcome;
    // 1. The log to follow: the followed one, or the newest on a walk.
    std::optional<codex::RolloutFile> candidate;
    if (!walk && lastPath) {
        if (const std::optional<LogFileInfo> info = statRegularLogFile(*lastPath)) {
            candidate = codex::RolloutFile{*lastPath, Date{info->mtime}};
        }
    }
    if (!candidate) {
        candidate = walk && walked ? codex::newestRollout(*walked) : codex::newestRollout(root, cancel);
    }
    if (!candidate) {
        outcome.kind = ScanOutcome::Kind::noData;
        return outcome;
    }
    // 2. Nothing new in the followed log.
    if (lastPath && candidate->path == *lastPath && lastMTime && *lastMTime == candidate->modified) {
        outcome.kind = ScanOutcome::Kind::unchanged;
        outcome.caches = std::move(cachedLogs);  // handed back as they came
        return outcome;
    }
    // 3. Read it on from its cache.
    std::optional<CodexLogCache> cache;
    for (auto it = cachedLogs.begin(); it != cachedLogs.end(); ++it) {
        if (it->path == candidate->path) {
            cache = std::move(*it);
            cachedLogs.erase(it);
            break;
        }
    }
    std::optional<codex::EventRead> read =
        codex::readEvents(candidate->path, candidate->modified, std::move(cache), false, now, cancel);
    if (!read) {
        outcome.kind = ScanOutcome::Kind::unchanged;
        outcome.caches = std::move(cachedLogs);  // handed back as they came
        return outcome;
    }
    // 4. The followed log's cache first, then up to three others.
    outcome.caches.push_back(std::move(read->cache));
    for (CodexLogCache& entry : cachedLogs) {
        if (outcome.caches.size() >= 4) {
            break;
        }
        if (entry.path != candidate->path) {
            outcome.caches.push_back(std::move(entry));
        }
    }
    outcome.path = candidate->path;
    outcome.mtime = candidate->modified;
    if (!read->snapshot) {
        outcome.kind = ScanOutcome::Kind::waiting;
        return outcome;
    }
    // 6. Limits: the log's own main reading, else the newer of the previous and a fresh search.
    CodexSnapshot snapshot = *read->snapshot;
    std::optional<CodexLimitReading> limits;
    if (read->limits && read->limits->isMain()) {
        limits = read->limits;
    } else {
        std::optional<CodexLimitReading> fresh;
        if (!previousLimits || walk) {
            fresh = codex::readLimits(root, candidate->path, now, cancel);
        }
        limits = previousLimits;
        if (fresh && (!limits || timestampOrDistantPast(fresh) > timestampOrDistantPast(limits))) {
            limits = fresh;
        }
        if (limits) {
            codex::applyLimits(limits, snapshot, now, 0);
        }
    }
    outcome.kind = ScanOutcome::Kind::parsed;
    outcome.snapshot = snapshot;
    outcome.mainLimits = limits;
    return outcome;
}

void CodexUsage::applyScanOutcome(ScanOutcome& outcome, CodexCostLedger&& ledger,
                                  const CodexSnapshot& final, const CancellationToken& token) {
    if (token.isCancelled()) {
        return;
    }
    isScanning_ = false;
    scanToken_.reset();
    bool publishFinal = false;
    switch (outcome.kind) {
    case ScanOutcome::Kind::unchanged:
        cachedLogs_ = std::move(outcome.caches);
        break;
    case ScanOutcome::Kind::noData:
        lastPath_.reset();
        lastMTime_.reset();
        cachedLogs_.clear();
        if (!emptyPublished_) {
            publishFinal = true;
            emptyPublished_ = true;
        }
        break;
    case ScanOutcome::Kind::waiting:
        cachedLogs_ = std::move(outcome.caches);
        if (!lastPath_) {
            lastPath_ = outcome.path;
            lastMTime_ = outcome.mtime;
        }
        break;
    case ScanOutcome::Kind::parsed:
        lastPath_ = outcome.path;
        lastMTime_ = outcome.mtime;
        cachedLogs_ = std::move(outcome.caches);
        if (outcome.mainLimits) {
            mainLimits_ = outcome.mainLimits;
        }
        emptyPublished_ = false;
        publishFinal = true;
        break;
    }
    costLedger_ = std::move(ledger);
    // One write of the finished snapshot (limits and costs together), then its history value.
    if (publishFinal) {
        publish(final);
    } else if (store_) {
        store_->setCodex(final);
    }
    emit scanApplied();
}

void CodexUsage::publish(const CodexSnapshot& snapshot) {
    if (!store_) {
        return;
    }
    store_->setCodex(snapshot);
    if (!snapshot.usageAvailable) {
        store_->resetSeries(HistoryKey::cxWeek);
        return;
    }
    const auto [value, identity] = ringValue(snapshot);
    store_->push(HistoryKey::cxWeek, value, identity);
}

} // namespace kestrevane
