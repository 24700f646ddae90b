// The calendar's costs. Reading a folder of 20 calendars holding 5,000 events (a third of them
// recurring) and expanding the coming week: goal under 100 ms CPU on the reader's thread. A vdir
// folder of 5,000 one-event files (as calendar sync tools write them): the first read under
// 100 ms, a refresh with nothing changed under 10 ms, and the main thread's handling of a read's
// result (publishing it and following the files) under 1 ms. A world-clock search over the whole
// catalogue: goal under 1 ms. Opening the clock panel (build, measure, paint once offscreen): goal
// under 16 ms.
#include "calendar/CalendarFolderStore.h"
#include "calendar/CalendarPanel.h"
#include "calendar/CalendarProvider.h"
#include "calendar/WorldClockCatalogue.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "theme/Chrome.h"
#include "theme/FontRegistration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kestrevane;

namespace {

const Date now = Date::fromUnix(1772445600.0);  // Monday 2 March 2026, 10:00 UTC

QString stamp(Date date) { return date.toQDateTime().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); }

// 20 calendars of 250 events each, spread over a year around `now`; every third event recurs
// (weekly, daily or monthly, since up to a year ago), some in a named zone.
struct CalendarCorpus {
    QTemporaryDir dir;
    CalendarCorpus() {
        const char* rules[] = {"FREQ=WEEKLY;BYDAY=MO,WE", "FREQ=DAILY;INTERVAL=2", "FREQ=MONTHLY;BYMONTHDAY=3"};
        int n = 0;
        for (int calendar = 0; calendar < 20; ++calendar) {
            const QString folder = dir.path() + QStringLiteral("/cal%1").arg(calendar);
            QDir().mkpath(folder);
            QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
            for (int i = 0; i < 250; ++i, ++n) {
                const Date start = now.adding(((n * 7919) % (365 * 24)) * 3600.0 - 180 * 86400.0);
                text += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(n) + "@bench\r\nSUMMARY:Event " +
                        QByteArray::number(n) + "\r\nLOCATION:Room " + QByteArray::number(n % 40) + "\r\n";
                if (n % 5 == 0) {
                    const QDateTime local = start.toQDateTime().toUTC();
                    text += "DTSTART;TZID=Europe/Berlin:" + local.toString("yyyyMMdd'T'HHmmss").toLatin1() + "\r\n";
                } else {
                    text += "DTSTART:" + stamp(start).toLatin1() + "\r\n";
                }
                text += "DURATION:PT45M\r\n";
                if (n % 3 == 0) {
                    text += QByteArray("RRULE:") + rules[(n / 3) % 3] + "\r\n";
                }
                text += "END:VEVENT\r\n";
            }
            text += "END:VCALENDAR\r\n";
            QFile file(folder + QStringLiteral("/calendar.ics"));
            file.open(QIODevice::WriteOnly);
            file.write(text);
        }
    }
};

CalendarFolderStore::Environment benchEnvironment() {
    return {[] { return QStringLiteral("en_US"); }, [] { return QStringLiteral("Europe/Berlin"); },
            QStringLiteral("me@example.org")};
}

void BM_ReadCalendarFolder(benchmark::State& run) {
    static CalendarCorpus corpus;
    std::size_t events = 0;
    for (auto _ : run) {
        CalendarFolderStore store(benchEnvironment());  // a first read: nothing kept from before
        const CalendarReadOutcome outcome = store.read({corpus.dir.path(), now, nullptr});
        events = std::get<CalendarSnapshot>(outcome.value).events.size();
        benchmark::DoNotOptimize(events);
    }
    run.counters["events"] = static_cast<double>(events);
}

// 5,000 one-event files in 5 calendars of 1,000, over a year around `now`; every tenth weekly.
struct VdirCorpus {
    QTemporaryDir dir;
    VdirCorpus() {
        for (int n = 0; n < 5000; ++n) {
            const QString folder = dir.path() + QStringLiteral("/calendar-%1").arg(n % 5);
            if (n < 5) {
                QDir().mkpath(folder);
            }
            const Date start = now.adding(((n * 7919) % (365 * 24)) * 3600.0 - 180 * 86400.0);
            QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:" +
                              QByteArray::number(n) + "@bench\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Event " +
                              QByteArray::number(n) + "\r\nDTSTART:" + stamp(start).toLatin1() + "\r\nDURATION:PT45M\r\n";
            if (n % 10 == 0) {
                text += "RRULE:FREQ=WEEKLY\r\n";
            }
            text += "END:VEVENT\r\nEND:VCALENDAR\r\n";
            QFile file(folder + QStringLiteral("/%1.ics").arg(n, 8, 16, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
            file.write(text);
        }
    }
};

// A first read: a store that has read nothing before.
void BM_ReadVdirFirst(benchmark::State& run) {
    static VdirCorpus corpus;
    std::size_t events = 0;
    for (auto _ : run) {
        CalendarFolderStore store(benchEnvironment());
        const CalendarReadOutcome outcome = store.read({corpus.dir.path(), now, nullptr});
        events = std::get<CalendarSnapshot>(outcome.value).events.size();
        benchmark::DoNotOptimize(events);
    }
    run.counters["events"] = static_cast<double>(events);
}

// The minute's refresh when nothing changed.
void BM_ReadVdirUnchanged(benchmark::State& run) {
    static VdirCorpus corpus;
    CalendarFolderStore store(benchEnvironment());
    store.read({corpus.dir.path(), now, nullptr});
    Date at = now;
    for (auto _ : run) {
        at = at.adding(60);
        const CalendarReadOutcome outcome = store.read({corpus.dir.path(), at, nullptr});
        benchmark::DoNotOptimize(outcome.watchedPaths.size());
    }
}

// What the main thread does with a read's result: a refresh whose read (done beforehand) is
// handed back at once, published and its 5,000 files followed.
void BM_HandleVdirResult(benchmark::State& run) {
    static VdirCorpus corpus;
    struct Answer : CalendarStore {
        CalendarReadOutcome outcome;
        CalendarReadOutcome read(const CalendarReadRequest&) override { return outcome; }
    };
    auto answer = std::make_shared<Answer>();
    answer->outcome = CalendarFolderStore(benchEnvironment()).read({corpus.dir.path(), now, nullptr});
    MetricStore store;
    AppState state{false};
    state.modifyExternalAccess([&](ExternalAccessConfig& access) { access.calendarFolder = corpus.dir.path(); });
    CalendarProvider::Options options;
    options.store = answer;
    options.runner = [](std::function<void()> job) { job(); };
    options.refreshSeconds = 3600;
    CalendarProvider provider(std::move(options));
    provider.start(store, state);
    QCoreApplication::processEvents();  // the first result: every file is watched from now on
    for (auto _ : run) {
        provider.refresh(false);
        QCoreApplication::processEvents();
    }
    provider.stop();
}

void BM_WorldClockSearch(benchmark::State& run, const char* query) {
    const WorldClockCatalogue& catalogue = WorldClockCatalogue::catalogue();
    const QString text = QString::fromUtf8(query);
    for (auto _ : run) {
        auto found = catalogue.find(text, WorldClockCatalogue::defaults(), 40);
        benchmark::DoNotOptimize(found.data());
    }
    run.counters["cities"] = static_cast<double>(catalogue.cities().size());
}

void BM_OpenClockPanel(benchmark::State& run) {
    MetricStore store;
    AppState state{false};
    store.setNow(now);
    CalendarSnapshot calendar;
    calendar.authorized = true;
    calendar.authorization = CalendarAuthorization::authorized;
    for (int i = 0; i < 3; ++i) {
        CalendarSnapshot::Event event;
        event.title = QStringLiteral("Event %1").arg(i);
        event.location = i == 0 ? QStringLiteral("Room 4") : QString();
        event.start = now.adding(3600.0 * (i + 1));
        event.end = event.start->adding(1800);
        event.hue = i;
        calendar.events.push_back(event);
    }
    store.setCalendar(calendar);
    ViewEnvironment env;
    env.theme = state.theme();
    env.fonts = Fonts{state.skin()};
    for (auto _ : run) {
        CalendarPanel panel(store, state, env);
        const int height = panel.heightForWidth(276);
        panel.resize(276, height);
        QImage image(QSize(276, height), QImage::Format_ARGB32_Premultiplied);
        image.fill(chromeBackground(env.theme));
        panel.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_ReadCalendarFolder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReadVdirFirst)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReadVdirUnchanged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_HandleVdirResult)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WorldClockSearch, blank, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WorldClockSearch, prefix_new, "new")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WorldClockSearch, many_a, "a")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WorldClockSearch, none_zzz, "zzz")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenClockPanel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
