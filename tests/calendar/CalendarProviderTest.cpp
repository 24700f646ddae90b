#include "calendar/CalendarProvider.h"

#include "ai/ExternalResourceAccessButton.h"
#include "calendar/CalendarFolderStore.h"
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
#include <utility>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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


} // namespace

namespace {

// A store whose change descriptor the test writes to (a pipe); a read takes what was written.
struct ChangingStore : FakeStore {
    int pipe[2] = {-1, -1};
    std::function<void()> duringRead;
    ChangingStore() { EXPECT_EQ(::pipe2(pipe, O_NONBLOCK | O_CLOEXEC), 0); }
    ~ChangingStore() override {
        ::close(pipe[0]);
        ::close(pipe[1]);
    }
    void change() const { EXPECT_EQ(::write(pipe[1], "x", 1), 1); }
    int changeDescriptor() const override { return pipe[0]; }
    CalendarReadOutcome read(const CalendarReadRequest& request) override {
        char buffer[64];
        while (::read(pipe[0], buffer, sizeof buffer) > 0) {
        }
        if (auto hook = std::exchange(duringRead, nullptr)) {
            hook();
        }
        return FakeStore::read(request);
    }
};

} // namespace

// The store tells of changes: changes close together give one read after a quiet moment, and a
// change told while a read runs gives exactly one more read after it.
TEST(CalendarProvider, ChangesAreCoalescedIntoReads) {
    auto store = std::make_shared<ChangingStore>();
    store->answer.value = snapshot(CalendarAuthorization::authorized);
    std::deque<std::function<void()>> jobs;
    MetricStore metrics;
    AppState state{false};
    CalendarProvider::Options options;
    options.store = store;
    options.runner = [&](std::function<void()> job) { jobs.push_back(std::move(job)); };
    CalendarProvider provider(std::move(options));
    const auto runRead = [&] {
        ASSERT_FALSE(jobs.empty());
        auto job = std::move(jobs.front());
        jobs.pop_front();
        job();
        QCoreApplication::processEvents();
    };
    provider.start(metrics, state);
    runRead();

    store->change();
    store->change();
    store->change();
    ASSERT_TRUE(waitUntil([&] { return !jobs.empty(); }));
    EXPECT_EQ(jobs.size(), 1u);

    // Told while that read runs: one more read after it, and no more.
    store->duringRead = [&] { store->change(); };
    runRead();
    ASSERT_TRUE(waitUntil([&] { return !jobs.empty(); }));
    EXPECT_EQ(jobs.size(), 1u);
    runRead();
    QElapsedTimer quiet;  // the coalescing would have fired by now
    quiet.start();
    ASSERT_TRUE(waitUntil([&] { return quiet.elapsed() > 3 * 400; }));
    EXPECT_TRUE(jobs.empty());
    provider.stop();
}

namespace {

// The inotify watches the process holds, over all its inotify descriptors.
int inotifyWatches() {
    int count = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget().contains(QStringLiteral("inotify")) || QFile::symLinkTarget(fd.filePath()).contains(QStringLiteral("inotify"))) {
            QFile info(QStringLiteral("/proc/self/fdinfo/") + fd.fileName());
            if (info.open(QIODevice::ReadOnly)) {
                count += int(info.readAll().count("inotify wd:"));
            }
        }
    }
    return count;
}

} // namespace

// However many files the folder holds, the provider and its store watch each folder once.
TEST(CalendarProvider, WatchesOneWatchPerFolder) {
    QTemporaryDir dir;
    const QByteArray empty = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n";
    for (int folder = 0; folder < 4; ++folder) {
        const QString path = dir.path() + QStringLiteral("/cal%1").arg(folder);
        QDir().mkpath(path);
        for (int i = 0; i < 5000; ++i) {
            const QByteArray name = QFile::encodeName(path + QStringLiteral("/%1.ics").arg(i));
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, empty.constData(), std::size_t(empty.size())), empty.size());
            ::close(fd);
        }
    }
    const int before = inotifyWatches();
    MetricStore metrics;
    AppState state{false};
    state.modifyExternalAccess([&](ExternalAccessConfig& access) { access.calendarFolder = dir.path(); });
    CalendarProvider::Options options;
    options.store = std::make_shared<CalendarFolderStore>(CalendarFolderStore::Environment{
        [] { return QStringLiteral("en_US"); }, [] { return QStringLiteral("UTC"); }, QString(),
        CalendarReaderChild::Options{QStringLiteral(KESTREVANE_CALENDAR_READER)}});
    options.runner = [](std::function<void()> job) { job(); };
    CalendarProvider provider(std::move(options));
    provider.start(metrics, state);
    QCoreApplication::processEvents();
    EXPECT_EQ(metrics.calendar().authorization, CalendarAuthorization::authorized);
    EXPECT_EQ(inotifyWatches() - before, 5);
    provider.stop();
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

// A read still stuck when the provider goes away never holds the process's exit (static
// destructors included), whichever way the process ends.
TEST(CalendarProvider, AStuckReadDoesNotHoldTheExit) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct ForeverStore : CalendarStore {
            std::mutex mutex;
            std::condition_variable entered;
            bool inside = false;
            CalendarReadOutcome read(const CalendarReadRequest&) override {
                std::unique_lock lock(mutex);
                inside = true;
                entered.notify_all();
                std::condition_variable never;
                never.wait(lock, [] { return false; });
                return {};
            }
        };
        auto stuck = std::make_shared<ForeverStore>();
        {
            MetricStore store;
            AppState state{false};
            CalendarProvider::Options options;
            options.store = stuck;
            CalendarProvider provider(std::move(options));
            provider.start(store, state);
            std::unique_lock lock(stuck->mutex);
            stuck->entered.wait(lock, [&] { return stuck->inside; });
            lock.unlock();
            provider.stop();
        }
        std::exit(0);  // as main's return does
    }
    // A generous while, then the child counts as hung.
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 300 && done == 0; ++i) {
        done = ::waitpid(child, &status, WNOHANG);
        if (done == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    EXPECT_EQ(done, child) << "the process did not exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
