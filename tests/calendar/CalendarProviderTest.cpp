#include "calendar/CalendarProvider.h"

#include "ai/ExternalResourceAccessButton.h"
#include "calendar/CalendarTexts.h"
#include "core/AppState.h"
#include "core/MetricStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace kestrevane;

namespace {

// Answers each read with the snapshot set for the folder's state at the time.
struct FakeStore : CalendarStore {
    CalendarReadOutcome answer;
    std::vector<CalendarReadRequest> requests;
    CalendarReadOutcome read(const CalendarReadRequest& request) override {
        requests.push_back(request);
        return answer;
    }
};

struct FakeChooser : FolderChooserPanel {
    std::function<void(FakeChooser*)> onBegin;
    Completion done;
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);  // outlives the chooser
    void begin(QWidget*, const QString&, const QString&, Completion completion) override {
        done = std::move(completion);
        if (onBegin) {
            onBegin(this);
        }
    }
    void cancel() override {
        *cancelled = true;
        if (auto completion = std::move(done)) {
            completion(std::nullopt);
        }
    }
};

CalendarSnapshot snapshot(CalendarAuthorization authorization, const QString& title = QString()) {
    CalendarSnapshot s;
    s.authorization = authorization;
    s.authorized = authorization == CalendarAuthorization::authorized;
    if (!title.isEmpty()) {
        CalendarSnapshot::Event event;
        event.title = title;
        s.events.push_back(event);
    }
    return s;
}

struct Harness {
    MetricStore store;
    AppState state{false};
    std::shared_ptr<FakeStore> calendar = std::make_shared<FakeStore>();
    std::deque<std::function<void()>> jobs;  // reads waiting for their worker
    std::vector<FakeChooser*> choosers;           // valid while the provider holds them
    std::vector<std::shared_ptr<bool>> dismissed;  // each chooser's cancelled flag
    std::unique_ptr<CalendarProvider> provider;

    Harness() {
        CalendarProvider::Options options;
        options.store = calendar;
        options.runner = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
        options.chooser = [this] {
            auto chooser = std::make_unique<FakeChooser>();
            choosers.push_back(chooser.get());
            dismissed.push_back(chooser->cancelled);
            return chooser;
        };
        calendar->answer.value = snapshot(CalendarAuthorization::notDetermined);
        provider = std::make_unique<CalendarProvider>(std::move(options));
    }
    // Runs the oldest waiting read and delivers its result.
    void runRead() {
        ASSERT_FALSE(jobs.empty());
        auto job = std::move(jobs.front());
        jobs.pop_front();
        job();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(CalendarProvider, StartPublishesWithoutAskingAndTheRequestStoresTheChosenFolder) {
    Harness h;
    h.provider->start(h.store, h.state);
    EXPECT_TRUE(h.choosers.empty());  // no chooser until the user asks
    EXPECT_EQ(h.calendar->requests.size(), 0u);
    h.runRead();
    EXPECT_FALSE(h.calendar->requests.back().folder.has_value());
    EXPECT_EQ(h.store.calendar().authorization, CalendarAuthorization::notDetermined);

    h.state.requestCalendarAccess();
    EXPECT_TRUE(h.state.calendarAccessIsBusy());
    ASSERT_EQ(h.choosers.size(), 1u);
    h.calendar->answer.value = snapshot(CalendarAuthorization::authorized, QStringLiteral("Standup"));
    h.choosers.back()->done(QDir::tempPath());
    h.runRead();
    EXPECT_EQ(h.state.externalAccess().calendarFolder, QFileInfo(QDir::tempPath()).canonicalFilePath());
    EXPECT_EQ(h.calendar->requests.back().folder, h.state.externalAccess().calendarFolder);
    EXPECT_EQ(h.store.calendar().events.at(0).title, QStringLiteral("Standup"));
    EXPECT_EQ(h.state.calendarAccessMessage(), QString::fromUtf8(calendartexts::accessGranted));
    EXPECT_FALSE(h.state.calendarAccessIsBusy());
}

TEST(CalendarProvider, RequestOutcomesGiveTheAccessTexts) {
    struct Case {
        bool choose;
        CalendarAuthorization result;
        const char* message;
    };
    const std::vector<Case> cases{
        {false, CalendarAuthorization::notDetermined, calendartexts::accessOff},  // chooser cancelled
        {true, CalendarAuthorization::denied, calendartexts::accessDenied},       // folder unreadable
    };
    for (const Case& c : cases) {
        Harness h;
        h.provider->start(h.store, h.state);
        h.runRead();
        h.state.requestCalendarAccess();
        h.calendar->answer.value = snapshot(c.result);
        if (c.choose) {
            h.choosers.back()->done(QDir::tempPath());
        } else {
            h.choosers.back()->cancel();
        }
        h.runRead();
        EXPECT_EQ(h.state.calendarAccessMessage(), QString::fromUtf8(c.message));
        EXPECT_FALSE(h.state.calendarAccessIsBusy());
    }

    // A failed read leaves the snapshot and says so.
    Harness h;
    h.provider->start(h.store, h.state);
    h.runRead();
    h.state.requestCalendarAccess();
    h.calendar->answer.value = QStringLiteral("disk on fire");
    h.choosers.back()->cancel();
    h.runRead();
    EXPECT_EQ(h.state.calendarAccessMessage(), QString::fromUtf8(calendartexts::requestFailed));
    EXPECT_EQ(h.store.calendar().authorization, CalendarAuthorization::notDetermined);
}

TEST(CalendarProvider, StaleResultsAreDroppedAndPlainRefreshesDoNotPileUp) {
    Harness h;
    h.provider->start(h.store, h.state);
    // A timer tick during the first read starts nothing.
    h.provider->refreshIfIdle();
    h.provider->refresh(false);
    EXPECT_EQ(h.jobs.size(), 1u);

    // An access request overtakes the read in flight: the old result is dropped when it arrives.
    h.state.requestCalendarAccess();
    h.calendar->answer.value = snapshot(CalendarAuthorization::authorized, QStringLiteral("old"));
    h.runRead();
    EXPECT_TRUE(h.store.calendar().events.empty());
    EXPECT_TRUE(h.state.calendarAccessIsBusy());

    // Two requests in a row: the first chooser is dismissed and its answer changes nothing.
    h.state.requestCalendarAccess();
    EXPECT_TRUE(*h.dismissed.at(0));
    EXPECT_TRUE(h.jobs.empty());
    EXPECT_TRUE(h.state.calendarAccessIsBusy());
    h.calendar->answer.value = snapshot(CalendarAuthorization::authorized, QStringLiteral("new"));
    h.choosers.back()->done(QDir::tempPath());
    h.runRead();
    EXPECT_EQ(h.store.calendar().events.at(0).title, QStringLiteral("new"));
    EXPECT_FALSE(h.state.calendarAccessIsBusy());

    // A change of authorization between plain reads clears the message; an unchanged one keeps it.
    h.provider->refreshIfIdle();
    h.runRead();
    EXPECT_EQ(h.state.calendarAccessMessage(), QString::fromUtf8(calendartexts::accessGranted));
    h.calendar->answer.value = snapshot(CalendarAuthorization::denied);
    h.provider->refreshIfIdle();
    h.runRead();
    EXPECT_FALSE(h.state.calendarAccessMessage().has_value());
}

TEST(CalendarProvider, StopEndsEverything) {
    Harness h;
    h.provider->start(h.store, h.state);
    h.runRead();
    h.state.requestCalendarAccess();
    h.provider->stop();
    EXPECT_FALSE(h.state.calendarAccessIsBusy());
    EXPECT_TRUE(*h.dismissed.back());
    const std::size_t choosers = h.choosers.size();
    h.state.requestCalendarAccess();  // does nothing now
    EXPECT_EQ(h.choosers.size(), choosers);
    EXPECT_TRUE(h.jobs.empty());
}

namespace {

// Processes events until `done` holds; false when it has not after a generous while.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void append(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(bytes);
}

} // namespace

// The folder's files are watched: changes close together give one read after a quiet moment, and
// a change while a read runs gives exactly one more read after it; the watch follows the files
// each read names.
TEST(CalendarProvider, FileChangesAreCoalescedIntoReads) {
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.ics");
    const QString b = dir.path() + QStringLiteral("/b.ics");
    append(a, "x");
    append(b, "x");
    Harness h;
    h.calendar->answer.watchedPaths = {dir.path(), a, b};
    h.provider->start(h.store, h.state);
    h.runRead();
    QStringList watched = h.provider->watchedPaths();
    watched.sort();
    EXPECT_EQ(watched, (QStringList{dir.path(), a, b}));

    append(a, "1");
    append(a, "2");
    append(b, "3");
    ASSERT_TRUE(waitUntil([&] { return !h.jobs.empty(); }));
    EXPECT_EQ(h.jobs.size(), 1u);

    // A change while that read is in flight.
    append(a, "4");
    h.calendar->answer.watchedPaths = {dir.path(), a};  // b.ics went away
    QElapsedTimer quiet;  // the coalescing has fired once the change's quiet time has passed
    quiet.start();
    ASSERT_TRUE(waitUntil([&] { return quiet.elapsed() > 3 * 400; }));
    EXPECT_EQ(h.jobs.size(), 1u);
    h.runRead();
    ASSERT_TRUE(waitUntil([&] { return !h.jobs.empty(); }));
    EXPECT_EQ(h.jobs.size(), 1u);
    h.runRead();
    EXPECT_TRUE(h.jobs.empty());
    EXPECT_EQ(h.provider->watchedPaths(), (QStringList{dir.path(), a}));
}

// Quitting cancels the read in flight and waits for it only a short, fixed time: a read stuck in a
// file never keeps the application from saving and exiting.
TEST(CalendarProvider, GoingAwayDoesNotWaitForAStuckRead) {
    struct StuckStore : CalendarStore {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
        CalendarReadOutcome read(const CalendarReadRequest&) override {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            return {};
        }
        void release() {
            const std::lock_guard lock(mutex);
            released = true;
            changed.notify_all();
        }
    };
    auto stuck = std::make_shared<StuckStore>();
    MetricStore store;
    AppState state{false};
    CalendarProvider::Options options;
    options.store = stuck;
    auto provider = std::make_unique<CalendarProvider>(std::move(options));
    provider->start(store, state);
    {
        std::unique_lock lock(stuck->mutex);
        stuck->changed.wait(lock, [&] { return stuck->entered; });
    }
    // Keeps an old build from hanging here for ever: the read is let go after a long while.
    std::atomic<bool> providerGone{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !providerGone.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        stuck->release();
    });
    provider->stop();
    provider.reset();
    bool releasedBeforeGone = false;
    {
        const std::lock_guard lock(stuck->mutex);
        releasedBeforeGone = stuck->released;
    }
    providerGone = true;
    EXPECT_FALSE(releasedBeforeGone);
    watchdog.join();
}
