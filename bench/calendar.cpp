// The calendar's costs. Reading a folder of 20 calendars holding 5,000 events (a third of them
// recurring) and expanding the coming week: goal under 100 ms CPU on the reader's thread. A vdir
// folder of 5,000 one-event files (as calendar sync tools write them): the first read under
// 100 ms, a refresh with nothing changed under 10 ms, and the main thread's handling of a read's
// result (publishing it and following the files) under 1 ms. A world-clock search over the whole
// catalogue: goal under 1 ms. Opening the clock panel (build, measure, paint once offscreen): goal
// under 16 ms.
//
// Hostile folders: one rule libical cannot expand (parts that never meet), read alone: goal well
// under 10 ms; a file of 2,000 such events: goal under a second; a refresh of 21 files of
// never-ending rules (every second since 1970, every minute until 9999, COUNT=2e9) with nothing
// changed: goal under 10 ms. A folder of 20,000 files: the main thread's handling of the first read
// (publishing it and following the folder's changes) and of a quit: goal under 10 ms each (the
// CPU column is the main thread's; the read runs on the provider's worker).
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
            QStringLiteral("me@example.org"), CalendarReaderChild::Options{QStringLiteral(KESTREVANE_CALENDAR_READER)}};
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
        benchmark::DoNotOptimize(outcome.value.index());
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

QByteArray hostileCalendar(const QByteArray& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n" + events + "END:VCALENDAR\r\n";
}

QByteArray ruleEvent(int n, const char* rule, const char* start = "20260227T090000Z") {
    return "BEGIN:VEVENT\r\nUID:" + QByteArray::number(n) + "@bench\r\nSUMMARY:Rule " + QByteArray::number(n) +
           "\r\nDTSTART:" + start + "\r\nDURATION:PT1H\r\nRRULE:" + rule + "\r\nEND:VEVENT\r\n";
}

// One event of a rule whose parts never meet, in a folder of its own: a first read.
void BM_ReadImpossibleRule(benchmark::State& run, const char* rule) {
    QTemporaryDir dir;
    QFile file(dir.path() + QStringLiteral("/invitation.ics"));
    file.open(QIODevice::WriteOnly);
    file.write(hostileCalendar(ruleEvent(0, rule)));
    file.close();
    for (auto _ : run) {
        CalendarFolderStore store(benchEnvironment());
        const CalendarReadOutcome outcome = store.read({dir.path(), now, nullptr});
        benchmark::DoNotOptimize(outcome.value.index());
    }
}

// One file of `range(0)` events of such rules (2,000: about 290 KB), a first read.
void BM_ReadImpossibleRuleFile(benchmark::State& run) {
    const char* rules[] = {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30",
                           "FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=2"};
    QTemporaryDir dir;
    QByteArray events;
    for (int n = 0; n < run.range(0); ++n) {
        events += ruleEvent(n, rules[n % 3]);
    }
    QFile file(dir.path() + QStringLiteral("/invitations.ics"));
    file.open(QIODevice::WriteOnly);
    file.write(hostileCalendar(events));
    file.close();
    for (auto _ : run) {
        CalendarFolderStore store(benchEnvironment());
        const CalendarReadOutcome outcome = store.read({dir.path(), now, nullptr});
        benchmark::DoNotOptimize(outcome.value.index());
    }
    run.counters["bytes"] = static_cast<double>(events.size());
}

// 21 files of never-ending rules, 20 events each; the minute's refresh when nothing changed.
void BM_RefreshNeverEndingRules(benchmark::State& run) {
    const char* rules[][2] = {{"FREQ=SECONDLY", "19700101T000000Z"},
                              {"FREQ=MINUTELY;UNTIL=99991231T000000Z", "19700101T000000Z"},
                              {"FREQ=DAILY;COUNT=2000000000", "19700101T000000Z"},
                              {"FREQ=SECONDLY;COUNT=2000000000", "19700101T000000Z"},
                              {"FREQ=HOURLY;COUNT=2000000000", "19700101T000000Z"},
                              {"FREQ=MINUTELY;INTERVAL=7;COUNT=2000000000", "19700101T000000Z"},
                              {"FREQ=SECONDLY;INTERVAL=3;UNTIL=99991231T235959Z", "19700101T000000Z"}};
    QTemporaryDir dir;
    for (int f = 0; f < 21; ++f) {
        QByteArray events;
        for (int n = 0; n < 20; ++n) {
            events += ruleEvent(f * 100 + n, rules[f % 7][0], rules[f % 7][1]);
        }
        QFile file(dir.path() + QStringLiteral("/attack-%1.ics").arg(f));
        file.open(QIODevice::WriteOnly);
        file.write(hostileCalendar(events));
    }
    CalendarFolderStore store(benchEnvironment());
    store.read({dir.path(), now, nullptr});
    Date at = now;
    for (auto _ : run) {
        at = at.adding(60);
        const CalendarReadOutcome outcome = store.read({dir.path(), at, nullptr});
        benchmark::DoNotOptimize(outcome.value.index());
    }
}

// 20,000 one-event files in 4 calendars of 5,000.
struct ManyFilesCorpus {
    QTemporaryDir dir;
    ManyFilesCorpus() {
        for (int n = 0; n < 20000; ++n) {
            const QString folder = dir.path() + QStringLiteral("/calendar-%1").arg(n % 4);
            if (n < 4) {
                QDir().mkpath(folder);
            }
            const Date start = now.adding(((n * 7919) % (365 * 24)) * 3600.0 - 180 * 86400.0);
            QFile file(folder + QStringLiteral("/%1.ics").arg(n, 8, 16, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
            file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:" +
                       QByteArray::number(n) + "@bench\r\nSUMMARY:Event " + QByteArray::number(n) + "\r\nDTSTART:" +
                       stamp(start).toLatin1() + "\r\nDURATION:PT45M\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        }
    }
};

// The provider over the folder store of `corpus`, its reads on its own worker.
struct ManyFilesProvider {
    MetricStore store;
    AppState state{false};
    std::unique_ptr<CalendarProvider> provider;
    ManyFilesProvider(const QString& folder, std::shared_ptr<CalendarStore> calendar) {
        state.modifyExternalAccess([&](ExternalAccessConfig& access) { access.calendarFolder = folder; });
        CalendarProvider::Options options;
        options.store = std::move(calendar);
        options.refreshSeconds = 3600;
        provider = std::make_unique<CalendarProvider>(std::move(options));
    }
    // Starts it and handles the first read's result (waiting for it without spinning).
    void startAndTakeFirstRead() {
        provider->start(store, state);
        while (provider->isReading()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    void quit() {
        provider->stop();
        provider.reset();
    }
};

// The main thread's share of a provider's first read over 20,000 files (the files already read
// once by the store, so the worker is quick).
void BM_HandleManyFilesFirstRead(benchmark::State& run) {
    static ManyFilesCorpus corpus;
    auto calendar = std::make_shared<CalendarFolderStore>(benchEnvironment());
    calendar->read({corpus.dir.path(), now, nullptr});
    for (auto _ : run) {
        ManyFilesProvider provider(corpus.dir.path(), calendar);
        provider.startAndTakeFirstRead();
        run.PauseTiming();
        provider.quit();
        run.ResumeTiming();
    }
}

// The main thread's quit of a provider that has read 20,000 files.
void BM_QuitManyFiles(benchmark::State& run) {
    static ManyFilesCorpus corpus;
    auto calendar = std::make_shared<CalendarFolderStore>(benchEnvironment());
    calendar->read({corpus.dir.path(), now, nullptr});
    for (auto _ : run) {
        run.PauseTiming();
        ManyFilesProvider provider(corpus.dir.path(), calendar);
        provider.startAndTakeFirstRead();
        run.ResumeTiming();
        provider.quit();
    }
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
BENCHMARK_CAPTURE(BM_ReadImpossibleRule, yearly_feb30, "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ReadImpossibleRule, daily_feb30, "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ReadImpossibleRule, monthly_feb31, "FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=2")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ReadImpossibleRule, yearly_apr31, "FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=31")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ReadImpossibleRule, yearly_day367, "FREQ=YEARLY;BYYEARDAY=367")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ReadImpossibleRule, monthly_sixth_monday, "FREQ=MONTHLY;BYDAY=6MO")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ReadImpossibleRule, hourly_feb30, "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ReadImpossibleRule, minutely_feb30, "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ReadImpossibleRuleFile)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_RefreshNeverEndingRules)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_HandleManyFilesFirstRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QuitManyFiles)->Unit(benchmark::kMillisecond)->Iterations(5);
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
