/*
 * Takes battery readings in on the main thread, turns them into closed unplugged periods and daily
 * health points, and keeps both in one file. The first reading queues a load on the worker; its
 * outcome returns through a queued call and is merged with what was collected meanwhile. Until
 * then a requested save does nothing, so an existing file can't be replaced by a partial history.
 * Later saves encode the whole archive on the main thread and only write it on the worker. A state
 * change goes out as its own signal followed by the general one.
 */
#include "history/BatteryHistoryStore.h"

#include "core/AppState.h"
#include "core/DataFile.h"
#include "core/KeepNewest.h"
#include "core/Log.h"
#include "core/SetAsideName.h"
#include "history/BatteryHistoryTexts.h"

#include <QFileInfo>
#include <QMetaObject>

#include <cmath>
#include <mutex>

namespace kestrevane {

// What the read found: an archive, nothing, or an unreadable file (with the name of its copy when
// one could be made).
struct BatteryHistoryStore::LoadOutcome {
    // Same order as the numbers in readOutcome's result, because loadIfNeeded casts from one to
    // the other.
    enum class Kind { archive, missing, unreadable };
    Kind kind = Kind::missing;
    BatteryHistoryArchive archive;
    std::optional<QString> keptAs;
};

// The load's outcome, handed from the worker to the main thread.
struct BatteryHistoryStore::LoadJob {
    // Held by the worker while it stores the outcome and by the main thread while it takes it out.
    std::mutex mutex;
    std::optional<LoadOutcome> outcome;
    bool applied = false;
};

namespace {

// Reads the file; an unreadable one is kept aside (copied, or renamed when oversized). Setting a
// file aside, or failing to and so turning saving off, is logged in one line.
auto readOutcome(const QString& path, const Date& now) {
    // LoadOutcome is private to the store and can't be named in a free function, so the result
    // travels in this local type and loadIfNeeded moves it over field by field.
    struct Result {
        int kind;  // 0 archive, 1 missing, 2 unreadable
        BatteryHistoryArchive archive;
        std::optional<QString> keptAs;
    };
    const DataFileRead read = readDataFile(path, BatteryHistoryStore::maxFileBytes);
    const QFileInfo info(path);
    const auto asideName = [&](const char* reason) {
        return setAsideName(info.fileName(), QString::fromLatin1(reason), now);
    };
    // An unreadable result with a name: the old data survives elsewhere, so applyLoad leaves
    // saving on.
    const auto kept = [&](const QString& name) {
        logLine(QStringLiteral("battery history kept as ") + name);
        return Result{2, {}, name};
    };
    // An unreadable result without a name is what makes applyLoad turn saving off.
    const auto savingOff = [](const QString& why) {
        logLine(QStringLiteral("battery history saving is off for this run: ") + why);
        return Result{2, {}, std::nullopt};
    };
    switch (read.status) {
    case DataFileRead::Status::missing:
        return Result{1, {}, std::nullopt};
    case DataFileRead::Status::ok: {
        if (std::optional<BatteryHistoryArchive> archive = BatteryHistoryArchive::decode(read.bytes)) {
            return Result{0, std::move(*archive), std::nullopt};
        }
        const QString name = asideName("unreadable");
        // Only the owner's read and write bits are passed on: for a file with mode 0644 the copy
        // is asked for with 0600.
        const DataFileWrite copy =
            writeDataFile(info.absolutePath() + QLatin1Char('/') + name, read.bytes, read.permissions & 0600, false);
        if (copy.ok) {
            return kept(name);
        }
        return savingOff(QStringLiteral("the unreadable file could not be copied aside (%1)")
                             .arg(copy.refused || copy.error.isEmpty() ? QStringLiteral("the name is taken") : copy.error));
    }
    case DataFileRead::Status::tooLarge: {
        // Never read whole: the file itself moves aside and the name is free for new readings.
        const QString name = asideName("oversized");
        // A returned text means failure; an empty optional means the rename went through.
        if (const std::optional<QString> error = renameDataFileAside(path, info.absolutePath() + QLatin1Char('/') + name)) {
            return savingOff(QStringLiteral("the oversized file could not be set aside (%1)").arg(*error));
        }
        return kept(name);
    }
    default:
        // A link, folder, FIFO or device under the name, or a file that can't be read: left alone.
        return savingOff(read.reason(info.fileName(), BatteryHistoryStore::maxFileBytes));
    }
}

} // namespace

BatteryHistoryStore::BatteryHistoryStore(std::optional<QString> filePath, std::shared_ptr<const Clock> clock,
                                         QObject* parent)
    : BatteryHistorySink(parent), filePath_(std::move(filePath)), clock_(std::move(clock)) {}

BatteryHistoryStore::~BatteryHistoryStore() = default;

// Also null when the state holds another kind of sink, since the cast checks the type at run time.
BatteryHistoryStore* BatteryHistoryStore::of(const AppState& state) {
    return qobject_cast<BatteryHistoryStore*>(state.batteryHistory());
}

// Callers change the member first, so a slot on either signal already reads the new value.
void BatteryHistoryStore::announce(void (BatteryHistoryStore::*signal)()) {
    emit(this->*signal)();
    emit changed();
}

void BatteryHistoryStore::announceTrackerIfChanged(const BatterySessionTracker& before) {
    // Without a battery, or on external power, every tick leaves the tracker as it was: nothing to
    // repaint then.
    if (tracker_ != before) {
        announce(&BatteryHistoryStore::trackerChanged);
    }
}

// The load is requested first but not waited for; the tracker takes the reading at once. A tick
// saves at most once: a closed period and a health point taken together share one save.
void BatteryHistoryStore::record(const BatterySnapshot& battery, const Date& now) {
    loadIfNeeded();
    const BatterySessionTracker before = tracker_;
    const std::optional<BatterySession> closed = tracker_.ingest(battery, now);
    announceTrackerIfChanged(before);
    if (closed) {
        storeClosed(*closed);
        // Without a battery there is no health to read, so the period that just ended is saved
        // here and the rest is skipped.
        if (!battery.present) {
            scheduleSave();
            return;
        }
    } else if (!battery.present) {
        return;
    }
    // Accepted readings are at least 3600 s apart: after one at 10:00:00, 10:59:59 is passed over
    // and 11:00:00 is taken. lastHealthDate_ starts empty in each run and isn't filled from the
    // file, so the first valid reading after launch counts at once.
    const bool takeHealth = std::isfinite(battery.healthPct) && battery.healthPct > 0 &&
                            battery.healthPct <= BatteryHistoryArchive::highestHealth && battery.cycleCount >= 0 &&
                            std::isfinite(now.secondsSinceReference) &&
                            (!lastHealthDate_ || now.secondsSince(*lastHealthDate_) >= healthIntervalSeconds);
    if (takeHealth) {
        // Local midnight identifies the day. Readings of 91% at 10:00 and 90% at 11:00 get the
        // same date, so the second replaces the first.
        const Date day = Date::fromQDateTime(now.toQDateTime().toLocalTime().date().startOfDay());
        const BatteryHealthPoint point{day, battery.healthPct, battery.cycleCount};
        if (!health_.empty() && health_.back().date == day) {
            health_.back() = point;
        } else {
            health_.push_back(point);
        }
        keepNewest(health_, BatteryHistoryArchive::maxHealthPoints);
        announce(&BatteryHistoryStore::healthChanged);
        lastHealthDate_ = now;
        scheduleSave();
    } else if (closed) {
        scheduleSave();
    }
}

// Leaves saving to the caller, so that record can join it with the save of a health point.
void BatteryHistoryStore::storeClosed(const BatterySession& session) {
    sessions_.push_back(session);
    keepNewest(sessions_, BatteryHistoryArchive::maxSessions);
    announce(&BatteryHistoryStore::sessionsChanged);
}

void BatteryHistoryStore::loadIfNeeded() {
    // Either one stops a second read: loadJob_ while the first is under way, loaded_ once its
    // outcome was applied.
    if (loaded_ || loadJob_) {
        return;
    }
    if (!filePath_) {
        // With no path there is nothing to wait for, and scheduleSave still stops at the missing
        // path.
        loaded_ = true;
        return;
    }
    setIsLoading(true);
    // Owned by both the member and the task, so the mutex outlives whichever lets go first.
    auto job = std::make_shared<LoadJob>();
    loadJob_ = job;
    // Path and time are copied on the main thread; the task uses the store only to post its result
    // back.
    const QString path = *filePath_;
    const Date now = clock_->now();
    worker_.enqueue([this, job, path, now] {
        auto result = readOutcome(path, now);
        {
            std::lock_guard lock(job->mutex);
            LoadOutcome outcome;
            outcome.kind = static_cast<LoadOutcome::Kind>(result.kind);
            outcome.archive = std::move(result.archive);
            outcome.keptAs = std::move(result.keptAs);
            job->outcome = std::move(outcome);
        }
        QMetaObject::invokeMethod(this, [this] { applyLoad(); }, Qt::QueuedConnection);
    });
}

// Reached from the worker's queued call and from finishForTermination; whichever comes second
// finds no job and returns.
void BatteryHistoryStore::applyLoad() {
    if (!loadJob_) {
        return;
    }
    std::optional<LoadOutcome> outcome;
    {
        std::lock_guard lock(loadJob_->mutex);
        // There is no outcome yet when the wait at termination ran out. loaded_ then stays false,
        // so the final save is skipped and the file keeps its contents.
        if (!loadJob_->outcome || loadJob_->applied) {
            return;
        }
        loadJob_->applied = true;
        outcome = std::move(loadJob_->outcome);
    }
    switch (outcome->kind) {
    case LoadOutcome::Kind::unreadable:
        archiveUnreadable_ = !outcome->keptAs.has_value();
        setStorageMessage(outcome->keptAs ? batteryhistorytexts::keptAsMessage(*outcome->keptAs)
                                          : QString::fromUtf8(batteryhistorytexts::unreadableMessage));
        break;
    case LoadOutcome::Kind::archive: {
        // The members hold what was recorded during the read; assigning the file's lists alone
        // would lose it.
        const BatteryHistoryArchive merged =
            BatteryHistoryArchive::merged(outcome->archive, BatteryHistoryArchive{sessions_, health_});
        setSessions(merged.sessions);
        setHealth(merged.health);
        break;
    }
    case LoadOutcome::Kind::missing:
        break;
    }
    // After a missing or unreadable file the lists in memory stand as they are. From here on
    // scheduleSave may write, unless saving was turned off above.
    loaded_ = true;
    setIsLoading(false);
    loadJob_.reset();
}

void BatteryHistoryStore::scheduleSave() {
    if (!loaded_ || archiveUnreadable_ || !filePath_) {
        return;
    }
    // A snapshot, so the worker never touches the lists. Since tasks run in order, the last one
    // queued writes the newest state.
    const QByteArray bytes = BatteryHistoryArchive{sessions_, health_}.encode();
    const QString path = *filePath_;
    worker_.enqueue([this, bytes, path] {
        std::optional<QString> error = makeDataFolder(QFileInfo(path).absolutePath());
        if (!error) {
            const DataFileWrite write = writeDataFile(path, bytes);
            if (!write.ok) {
                error = write.error.isEmpty() ? QStringLiteral("the name is taken") : write.error;
            }
        }
        if (error) {
            logLine(QStringLiteral("battery history save failed: ") + *error);
        }
        const bool ok = !error;
        QMetaObject::invokeMethod(
            this,
            [this, ok] {
                // The message is changed on the main thread only. A success withdraws whatever
                // message stands, whether from an earlier failure or from the load.
                if (!ok) {
                    setStorageMessage(QString::fromUtf8(batteryhistorytexts::saveFailedMessage));
                } else if (storageMessage_) {
                    setStorageMessage(std::nullopt);
                }
            },
            Qt::QueuedConnection);
    });
}

void BatteryHistoryStore::finishForTermination(int loadWaitMs) {
    if (loadJob_) {
        // The read runs on the worker, ahead of any write: once it is idle the outcome is there.
        worker_.waitForIdle(loadWaitMs);
        // Called directly, because the queued call can't run while this thread is blocked in the
        // wait. It has to precede the save below, which needs loaded_.
        applyLoad();
    }
    const BatterySessionTracker before = tracker_;
    const std::optional<BatterySession> closed = tracker_.finish();
    announceTrackerIfChanged(before);
    if (closed) {
        storeClosed(*closed);
    }
    scheduleSave();
}

bool BatteryHistoryStore::writesFinished() const { return worker_.isIdle(); }

bool BatteryHistoryStore::waitForWrites(int timeoutMs) { return worker_.waitForIdle(timeoutMs); }

void BatteryHistoryStore::setSessions(std::vector<BatterySession> value) {
    // An equal list raises no signal, so a load that adds nothing causes no repaint of the list.
    if (value != sessions_) {
        sessions_ = std::move(value);
        announce(&BatteryHistoryStore::sessionsChanged);
    }
}

void BatteryHistoryStore::setHealth(std::vector<BatteryHealthPoint> value) {
    if (value != health_) {
        health_ = std::move(value);
        announce(&BatteryHistoryStore::healthChanged);
    }
}

void BatteryHistoryStore::setIsLoading(bool value) {
    if (value != isLoading_) {
        isLoading_ = value;
        announce(&BatteryHistoryStore::isLoadingChanged);
    }
}

void BatteryHistoryStore::setStorageMessage(const std::optional<QString>& value) {
    if (value != storageMessage_) {
        storageMessage_ = value;
        announce(&BatteryHistoryStore::storageMessageChanged);
    }
}

} // namespace kestrevane
