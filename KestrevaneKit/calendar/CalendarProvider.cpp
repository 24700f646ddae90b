#include "calendar/CalendarProvider.h"

#include "ai/ExternalResourceAccessButton.h"
#include "calendar/CalendarFolderStore.h"
#include "calendar/CalendarTexts.h"
#include "core/AppState.h"
#include "core/Log.h"
#include "core/MetricStore.h"

#include <QDir>
#include <QFileInfo>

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
}

CalendarProvider::~CalendarProvider() {
    if (cancelled_) {
        cancelled_->store(true);
    }
    if (!pool_->waitForDone(quitWaitMs)) {
        // The read holds only what it shares with this provider through its own references; it
        // finishes (or not) on its own, and its result finds no provider. Its pool is let go on
        // purpose and never destroyed: destroying a pool waits for its thread, and a read stuck in a
        // file system that does not answer would then hold the process after main returns. This
        // happens once, at quit, and the process's exit ends the thread.
        logLine(QString::fromUtf8(calendartexts::quitWithoutReadLog));
        [[maybe_unused]] QThreadPool* abandoned = pool_.release();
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
    if (const int descriptor = options_.store ? options_.store->changeDescriptor() : -1; descriptor >= 0) {
        changes_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        changes_->setEnabled(false);  // from the end of the first read
        connect(changes_.get(), &QSocketNotifier::activated, this, [this] {
            followChanges(false);  // the descriptor stays readable until the read the change asks for
            coalesce_.start();
        });
    }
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
    changes_.reset();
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
    followChanges(false);  // the read takes what the store's watch told so far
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
                                            : CalendarReadOutcome{QStringLiteral("no calendar store")};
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
    }
    if (appState_) {
        appState_->setCalendarAccessIsBusy(false);
    }
    inFlight_ = false;
    cancelled_.reset();
    if (outcome.readAgainSoon && !changePending_) {
        coalesce_.start();  // the rest of a long first read, after what it found so far is shown
    }
    if (changePending_) {
        changePending_ = false;
        refreshIfIdle();
    } else {
        followChanges(true);  // a change told during the read wakes it at once
    }
}

void CalendarProvider::followChanges(bool follow) {
    if (changes_) {
        changes_->setEnabled(follow);
    }
}

} // namespace kestrevane
