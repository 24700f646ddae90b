#include "calendar/CalendarProvider.h"

#include "ai/ExternalResourceAccessButton.h"
#include "calendar/CalendarFolderStore.h"
#include "calendar/CalendarTexts.h"
#include "core/AppState.h"
#include "core/Log.h"
#include "core/MetricStore.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>
#include <vector>

namespace kestrevane {

CalendarProvider::Options CalendarProvider::standardOptions() {
    Options options;
    options.store = std::make_shared<CalendarFolderStore>();
    options.chooser = makeFolderDialogPanel;
    return options;
}

CalendarProvider::CalendarProvider(Options options)
    : options_(std::move(options)), pool_(std::make_unique<QThreadPool>()) {
    pool_->setMaxThreadCount(1);
    pool_->setExpiryTimeout(-1); // a read every minute: the worker is kept, not started anew
    coalesce_.setSingleShot(true);
    coalesce_.setInterval(options_.changeCoalesceMs);
    connect(&coalesce_, &QTimer::timeout, this, [this] {
        if (inFlight_) {
            changePending_ = true;
        } else {
            refreshIfIdle();
        }
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { filesChanged(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { filesChanged(); });
}

CalendarProvider::~CalendarProvider() {
    if (cancelled_) {
        cancelled_->store(true);
    }
    if (!pool_->waitForDone(quitWaitMs)) {
        // The read holds only what it shares with this provider through its own references; it
        // finishes (or not) on its own, and its result finds no provider.
        logLine(QString::fromUtf8(calendartexts::quitWithoutReadLog));
        static std::mutex mutex;
        static std::vector<std::unique_ptr<QThreadPool>> abandoned;
        const std::lock_guard lock(mutex);
        abandoned.push_back(std::move(pool_));
    }
}

void CalendarProvider::start(MetricStore& store, AppState& state) {
    metricStore_ = &store;
    appState_ = &state;
    QPointer<CalendarProvider> self(this);
    state.requestCalendarAccess = [self] {
        if (self) {
            self->refresh(true);
        }
    };
    refresh(false);
    timer_ = scheduleRepeatingTimer(std::nullopt, options_.refreshSeconds, [self](RepeatingTimer&) {
        if (self) {
            self->refreshIfIdle();
        }
    });
    timer_->setTolerance(options_.refreshSeconds / 10);
}

void CalendarProvider::stop() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    coalesce_.stop();
    watch({});
    ++requestID_;
    cancelInFlight();
    if (appState_) {
        appState_->setCalendarAccessIsBusy(false);
        appState_->requestCalendarAccess = [] {};
    }
}

void CalendarProvider::cancelInFlight() {
    if (cancelled_) {
        cancelled_->store(true);
        cancelled_.reset();
    }
    if (auto chooser = std::move(chooser_)) {
        chooser->cancel();  // its completion carries an old id and changes nothing
    }
    inFlight_ = false;
    changePending_ = false;
}

void CalendarProvider::refresh(bool requestingAccess) {
    if (inFlight_) {
        if (!requestingAccess) {
            return;
        }
        ++requestID_;
        cancelInFlight();
    }
    const quint64 id = ++requestID_;
    inFlight_ = true;
    if (!requestingAccess) {
        startRead(id, false);
        return;
    }
    if (appState_) {
        appState_->setCalendarAccessIsBusy(true);
        appState_->setCalendarAccessMessage(std::nullopt);
    }
    if (!options_.chooser) {
        startRead(id, true);
        return;
    }
    chooser_ = options_.chooser();
    QString directory = QDir::homePath();
    if (appState_ && appState_->externalAccess().calendarFolder) {
        directory = *appState_->externalAccess().calendarFolder;
    }
    QPointer<CalendarProvider> self(this);
    chooser_->begin(nullptr, directory, QString::fromUtf8(calendartexts::chooserMessage),
                    [self, id](std::optional<QString> folder) {
                        if (self) {
                            self->chosen(id, folder);
                        }
                    });
}

void CalendarProvider::refreshIfIdle() {
    if (inFlight_) {
        return;
    }
    refresh(false);
}

void CalendarProvider::chosen(quint64 id, const std::optional<QString>& folder) {
    if (id != requestID_) {
        return;
    }
    if (folder && appState_) {
        // The grant is the folder's real path, so later reads never pass through a link.
        const QString real = QFileInfo(*folder).canonicalFilePath();
        if (!real.isEmpty()) {
            appState_->modifyExternalAccess([&](ExternalAccessConfig& access) { access.calendarFolder = real; });
        }
    }
    // The chooser has finished (it may still be on the call stack): drop it later.
    if (chooser_) {
        std::shared_ptr<FolderChooserPanel> finished(std::move(chooser_));
        QTimer::singleShot(0, this, [finished] {});
    }
    startRead(id, true);
}

void CalendarProvider::startRead(quint64 id, bool requestingAccess) {
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    CalendarReadRequest request;
    if (appState_) {
        request.folder = appState_->externalAccess().calendarFolder;
    }
    request.now = options_.now();
    request.cancelled = cancelled_;
    std::shared_ptr<CalendarStore> store = options_.store;
    QPointer<CalendarProvider> self(this);
    auto job = [self, store, request, id, requestingAccess] {
        CalendarReadOutcome outcome = store ? store->read(request)
                                            : CalendarReadOutcome{QStringLiteral("no calendar store"), {}};
        if (request.cancelled->load()) {
            return;
        }
        QMetaObject::invokeMethod(
            self.data(),
            [self, id, requestingAccess, outcome = std::move(outcome), cancelled = request.cancelled] {
                if (self && !cancelled->load()) {
                    self->finish(id, requestingAccess, outcome);
                }
            },
            Qt::QueuedConnection);
    };
    if (options_.runner) {
        options_.runner(std::move(job));
    } else {
        pool_->start(std::move(job));
    }
}

void CalendarProvider::finish(quint64 id, bool requestingAccess, const CalendarReadOutcome& outcome) {
    if (id != requestID_) {
        return;  // a newer read owns the state
    }
    if (const auto* failure = std::get_if<QString>(&outcome.value)) {
        if (appState_) {
            appState_->setCalendarAccessMessage(QString::fromUtf8(calendartexts::requestFailed));
        }
        logLine(QString::fromUtf8(calendartexts::requestFailedLog) + *failure);
    } else {
        const CalendarSnapshot& snapshot = std::get<CalendarSnapshot>(outcome.value);
        std::optional<CalendarAuthorization> before;
        if (metricStore_) {
            before = metricStore_->calendar().authorization;
            metricStore_->setCalendar(snapshot);
        }
        if (appState_) {
            if (requestingAccess) {
                const char* message = snapshot.authorized ? calendartexts::accessGranted
                                      : snapshot.authorization == CalendarAuthorization::denied
                                          ? calendartexts::accessDenied
                                          : calendartexts::accessOff;
                appState_->setCalendarAccessMessage(QString::fromUtf8(message));
            } else if (!before || *before != snapshot.authorization) {
                appState_->setCalendarAccessMessage(std::nullopt);
            }
        }
        watch(outcome.watchedPaths);
    }
    if (appState_) {
        appState_->setCalendarAccessIsBusy(false);
    }
    inFlight_ = false;
    cancelled_.reset();
    if (changePending_) {
        changePending_ = false;
        refreshIfIdle();
    }
}

QStringList CalendarProvider::watchedPaths() const { return watcher_.directories() + watcher_.files(); }

void CalendarProvider::watch(const QStringList& paths) {
    if (paths == watched_) {
        return;  // the usual case: nothing came or went
    }
    const QSet<QString> wanted(paths.cbegin(), paths.cend());
    const QSet<QString> current(watched_.cbegin(), watched_.cend());
    QStringList gone;
    for (const QString& path : watched_) {
        if (!wanted.contains(path)) {
            gone.append(path);
        }
    }
    if (!gone.isEmpty()) {
        watcher_.removePaths(gone);
    }
    QStringList added;
    for (const QString& path : paths) {
        if (!current.contains(path)) {
            added.append(path);
        }
    }
    if (!added.isEmpty()) {
        watcher_.addPaths(added);
    }
    watched_ = paths;
}

void CalendarProvider::filesChanged() { coalesce_.start(); }

} // namespace kestrevane
