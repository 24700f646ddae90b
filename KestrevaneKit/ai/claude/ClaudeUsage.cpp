/*
 * Polls a log folder and publishes what it finds. start() opens the folder and runs the first
 * poll, the timer repeats it, and refresh() packs the service's scan state into a request for the
 * worker. applyParseResult() puts that state back and writes the store. While a scan is out, the
 * members it took are empty here, and isRefreshing_, parseToken_ and parseGeneration_ together
 * decide whether another scan may start and whether a result may still be adopted.
 */
#include "ai/claude/ClaudeUsage.h"

#include "ai/AICalc.h"
#include "ai/LogFile.h"
#include "ai/claude/ClaudeCacheFile.h"
#include "ai/claude/ClaudeSnapshotBuilder.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/Persistence.h"
#include "core/RepeatingTimer.h"
#include "core/TimeZoneId.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <algorithm>

namespace kestrevane {

ClaudeUsage::ClaudeUsage(QObject* parent) : ClaudeUsage(Environment{}, parent) {}

ClaudeUsage::ClaudeUsage(Environment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)), cacheTimeZone_(currentTimeZoneId()) {
    if (!env_.clock) {
        env_.clock = Clock::system();
    }
}

// The scan under way is cancelled here; the worker then waits for it at most kQuitWaitMs.
ClaudeUsage::~ClaudeUsage() { stop(); }

std::vector<ModuleID> ClaudeUsage::modules() const { return {ModuleID::cc}; }

QString ClaudeUsage::cacheFile() const {
    if (env_.cacheFile) {
        return *env_.cacheFile;
    }
    return QDir(PersistencePaths::standard().currentFolder()).filePath(QLatin1String(kClaudeCacheFileName));
}

void ClaudeUsage::start(MetricStore& store, AppState& state) {
    store_ = &store;
    appState_ = &state;
    cacheFilePath_ = cacheFile();
    if (resolveSource()) {
        refresh();
    } else {
        publishEmptySnapshot();
    }
    scheduleTimer();
}

// Cancels the scan and forgets the source. Clearing sourceWasAttempted_ makes the next start()
// open the folder again and begin with an empty cache, which matters because a cancelled scan took
// the cache with it.
void ClaudeUsage::stop() {
    if (pollTimer_) {
        pollTimer_->invalidate();
        pollTimer_.release()->deleteLater();
    }
    if (parseToken_) {
        parseToken_->cancel();
        parseToken_.reset();
    }
    // The cancelled scan's result is turned away before it could clear this flag, so it is cleared
    // here; otherwise refresh() would return at once after a restart.
    isRefreshing_ = false;
    sourceAccess_.reset();
    sourceRoot_.reset();
    sourceBookmark_.reset();
    sourceWasAttempted_ = false;
}

// Opens the folder on the first call and whenever the stored bookmark differs from the one last
// used; otherwise it reports whether a root is known. What was read from the old folder is dropped
// before the new one is opened.
bool ClaudeUsage::resolveSource() {
    const std::optional<QByteArray> bookmark =
        appState_ ? appState_->externalAccess().claudeBookmark : std::optional<QByteArray>();
    // An absent bookmark equals the initial sourceBookmark_, so without sourceWasAttempted_ a
    // first call with no bookmark would look unchanged and open nothing.
    if (sourceWasAttempted_ && bookmark == sourceBookmark_) {
        return sourceRoot_.has_value();
    }
    if (parseToken_) {
        parseToken_->cancel();
    }
    cache_.clear();
    basis_.reset();
    summary_.reset();
    currentFile_.reset();
    lastDirectoryScan_.reset();
    directoryFingerprint_.clear();
    sourceAccess_.reset();
    sourceRoot_.reset();
    sourceBookmark_ = bookmark;
    sourceWasAttempted_ = true;
    openSource(bookmark);
    return true;
}

void ClaudeUsage::openSource(const std::optional<QByteArray>& bookmark) {
    LogFolderSource source = openLogFolder(ExternalResourceKind::claudeFolder, bookmark, env_.home);
    sourceRoot_ = source.root;
    sourceAccess_ = std::move(source.access);
    if (source.refreshedGrant && appState_) {
        // The renewed bookmark is remembered before it is stored, so the next resolveSource()
        // finds the two equal and does not drop the cache and open the folder again.
        sourceBookmark_ = source.refreshedGrant;
        appState_->modifyExternalAccess([&](ExternalAccessConfig& access) { access.claudeBookmark = source.refreshedGrant; });
    }
    if (appState_) {
        appState_->setClaudeAccessError(std::nullopt);
    }
}

// Unlike a change of folder, this keeps the source open. It clears persistenceLoaded_ so that the
// next request asks for the cache file again, now with the new zone, and drops unsavedChanges_
// because those changes went with the old cache.
void ClaudeUsage::resetForTimeZone(const QString& zone) {
    if (parseToken_) {
        parseToken_->cancel();
    }
    isRefreshing_ = false;
    cache_.clear();
    basis_.reset();
    summary_.reset();
    currentFile_.reset();
    lastDirectoryScan_.reset();
    directoryFingerprint_.clear();
    persistenceLoaded_ = false;
    unsavedChanges_ = false;
    cacheTimeZone_ = zone;
}

void ClaudeUsage::publishEmptySnapshot() {
    const ClaudeSnapshot empty = emptyClaudeSnapshot();
    if (store_ && store_->claude() != empty) {
        store_->setClaude(empty);
    }
}

double ClaudeUsage::pollInterval() const {
    if (!appState_) {
        return 5.0;
    }
    return std::max(static_cast<double>(appState_->prefs().claudePollSeconds), 1.0);
}

void ClaudeUsage::scheduleTimer() {
    if (pollTimer_) {
        // Possibly called from the old timer's own callback: let it finish before it goes.
        pollTimer_->invalidate();
        pollTimer_.release()->deleteLater();
    }
    currentInterval_ = pollInterval();
    QPointer<ClaudeUsage> self(this);
    pollTimer_ = scheduleRepeatingTimer(
        std::nullopt, currentInterval_,
        [self](RepeatingTimer&) {
            if (self) {
                self->onTimerFire();
            }
        },
        env_.clock);
    pollTimer_->setTolerance(0.2 * currentInterval_);
}

void ClaudeUsage::onTimerFire() {
    // A changed setting takes effect when the old timer next fires, so going from 60 s to 5 s can
    // take about a minute to show.
    if (pollInterval() != currentInterval_) {
        scheduleTimer();
    }
    refresh();
}

void ClaudeUsage::refresh() {
    if (isRefreshing_ || !appState_) {
        return;
    }
    if (!resolveSource() || !sourceRoot_) {
        publishEmptySnapshot();
        return;
    }
    const QString zone = currentTimeZoneId();
    if (zone != cacheTimeZone_) {
        resetForTimeZone(zone);
    }
    const double monotonicNow = env_.clock->monotonicSeconds();

    ClaudeScanRequest request;
    // Full scans are 600 s apart: after one started at 1000, a poll at 1595 asks for none and a
    // poll at 1600 does.
    request.fullScanDue = !lastDirectoryScan_ || monotonicNow - *lastDirectoryScan_ >= fullScanInterval;
    // The cache travels with the scan and comes back in its result; every path that discards a
    // result (stop, a new folder, a new zone) also starts from an empty cache.
    request.cache = std::move(cache_);
    cache_.clear();
    request.basis = std::move(basis_);
    basis_.reset();
    request.summary = std::move(summary_);
    summary_.reset();
    // So does the fingerprint: a discarded result is always followed by a full scan.
    request.previousFingerprint = std::move(directoryFingerprint_);
    directoryFingerprint_.clear();
    request.projectsWatch = projectsWatch_;
    request.currentFile = currentFile_;
    request.now = env_.clock->now();
    request.root = *sourceRoot_;
    request.capBytes = 8000000;
    request.headBudget = 67108864;
    request.persistence = ClaudePersistence{cacheFilePath_, !persistenceLoaded_,
                                            !persistedAt_ || monotonicNow - *persistedAt_ >= saveInterval,
                                            unsavedChanges_, zone};
    request.calendar = AICalc::calendar();

    isRefreshing_ = true;
    CancellationToken token;
    parseToken_ = token;
    // Numbers the scans so that a late result of an earlier one is not taken for the current
    // one's, even after parseToken_ has been set again.
    const quint64 generation = ++parseGeneration_;
    request.cancel = token;

    QPointer<ClaudeUsage> self(this);
    auto beforeScan = env_.beforeScan;
    worker_.start([self, generation, zone, monotonicNow, token, beforeScan,
                   request = std::move(request)]() mutable {
        const LogReadPass pass;  // the reads' chunk buffer goes back when the scan is done
        if (beforeScan) {
            beforeScan(token);
        }
        ClaudeParseResult result = claudeScan(std::move(request));
        // Handed to the main thread through the application, which outlives every service: a scan
        // that outlasted the quit wait finishes after the service is gone. Dropped there when
        // the service went before it ran.
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            application,
            [self, generation, zone, monotonicNow, result = std::move(result)]() mutable {
                // Tested inside the queued call, on the application's thread, because the service
                // could be destroyed between a test on the worker and the use.
                if (self) {
                    self->applyParseResult(generation, zone, monotonicNow, std::move(result));
                }
            },
            Qt::QueuedConnection);
    });
}

void ClaudeUsage::applyParseResult(quint64 generation, const QString& zone, double startedMonotonic,
                                   ClaudeParseResult result) {
    if (generation != parseGeneration_ || !parseToken_ || parseToken_->isCancelled()) {
        emit scanFinished(false);  // cancelled: whoever cancelled has already reset the state
        return;
    }
    parseToken_.reset();
    if (currentTimeZoneId() != zone) {
        isRefreshing_ = false;
        emit scanFinished(false);  // the next poll resets the cache for the new zone
        return;
    }
    cache_ = std::move(result.cache);
    basis_ = std::move(result.basis);
    summary_ = std::move(result.summary);
    currentFile_ = result.currentFile;
    directoryFingerprint_ = std::move(result.directoryFingerprint);
    if (result.didFullScan) {
        lastDirectoryScan_ = startedMonotonic;
    }
    persistenceLoaded_ = true;
    // A result that neither saved nor changed anything leaves unsavedChanges_ as it was, so
    // changes from an earlier scan still wait for a save.
    if (result.saved) {
        persistedAt_ = startedMonotonic;
        unsavedChanges_ = false;
    } else if (result.changed) {
        unsavedChanges_ = true;
    }
    // isRefreshing_ is still set during the write, so a refresh() called in answer to the store's
    // change starts no second scan.
    if (store_ && store_->claude() != result.snapshot) {
        store_->setClaude(result.snapshot);
    }
    isRefreshing_ = false;
    emit scanFinished(true);
}

} // namespace kestrevane
