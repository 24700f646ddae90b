// The calendar reader's runs as the app sees them, with a stand-in reader whose runs each do what a
// test asks (answer, die of a signal, stop, say something outside the protocol, spend CPU), so that
// what the app blames and what it spends is checked for each way a reader can end.
#include "calendar/CalendarCpuAllowance.h"
#include "calendar/CalendarReaderChild.h"
#include "calendar/StandInReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestrevane;
using calendartest::StandInReader;

namespace {

const calendarreader::Request request{Date{0}, Date{86400}, QStringLiteral("UTC"), QString()};

std::vector<CalendarJob> jobs(int count, qint64 budgetNs = 2'000'000'000) {
    return std::vector<CalendarJob>(std::size_t(count), CalendarJob{"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", budgetNs});
}

using Status = CalendarJobOutcome::Status;

std::string statuses(const std::vector<CalendarJobOutcome>& outcomes) {
    std::string out;
    for (const CalendarJobOutcome& o : outcomes) {
        out += o.status == Status::read ? "read " : o.status == Status::tooCostly ? "costly " : o.status == Status::deferred ? "deferred " : "unanswered ";
    }
    return out;
}

} // namespace

// A file is blamed only for what it costs itself: a reader that dies of a fault of its own inside a
// job (a crash, an abort, its CPU limit) leaves the job out at once; one ended or stopped from
// outside (a kill the app did not send, a freezer until the wall limit) has the job tried once more
// in a new reader, and only a second such end leaves it out. A line outside the protocol between
// jobs costs no job anything.
TEST(CalendarReaderChild, BlamesAJobOnlyForItsOwnEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> actions;  // of each run of the reader
        std::string outcomes;
        int runs;
    };
    const Case cases[] = {
        {"killed from outside", {"kill:KILL", "ok"}, "read read ", 2},
        {"terminated from outside", {"kill:TERM", "ok"}, "read read ", 2},
        {"stopped until the wall limit", {"stop", "ok"}, "read read ", 2},
        {"killed from outside twice", {"kill:KILL", "kill:KILL", "ok"}, "costly read ", 3},
        {"crashed", {"kill:SEGV", "ok"}, "costly read ", 2},
        {"aborted", {"kill:ABRT", "ok"}, "costly read ", 2},
        {"its CPU limit", {"kill:XCPU", "ok"}, "costly read ", 2},
        {"outside the protocol between jobs", {"garbage", "ok"}, "read read ", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInReader reader(c.actions);
        CalendarReaderChild child(reader.options(3000));
        const auto outcomes = child.run(request, jobs(2), 60'000'000'000, nullptr);
        EXPECT_EQ(statuses(outcomes), c.outcomes);
        EXPECT_EQ(child.runsStarted(), c.runs);
        EXPECT_EQ(child.lastFailure(), CalendarReaderChild::Failure::none);
    }
}

// The run's allowance bounds what every reader it starts spends together: jobs are read while it
// lasts, the one under way when it runs out (if any) is cut, not blamed, and the later ones wait.
// With no allowance nothing is started at all.
TEST(CalendarReaderChild, StopsAtTheRunsAllowanceBlamingNoJob) {
    StandInReader reader({"ok"}, 150);
    CalendarReaderChild child(reader.options());
    const auto outcomes = child.run(request, jobs(6), 400'000'000, nullptr);
    const std::string got = statuses(outcomes);
    EXPECT_EQ(got.find("costly"), std::string::npos) << got;
    EXPECT_EQ(got.rfind("read ", 0), 0u) << got;  // the first is read
    EXPECT_NE(got.find("deferred"), std::string::npos) << got;
    int cut = 0;
    for (const CalendarJobOutcome& o : outcomes) {
        cut += o.cut ? 1 : 0;
    }
    EXPECT_LE(cut, 1);  // the one under way, unless it ran out between jobs
    EXPECT_GE(child.cpuSpentNs(), 400'000'000);
    EXPECT_LT(child.cpuSpentNs(), 400'000'000 + 250'000'000);  // a poll's overrun, not a job's

    CalendarReaderChild none(reader.options());
    EXPECT_EQ(statuses(none.run(request, jobs(2), 0, nullptr)), "deferred deferred ");
    EXPECT_EQ(none.runsStarted(), 0);
}

// A reader is kept between runs while work keeps coming, so a file changed again and again costs a
// read each, not a reader's start each.
TEST(CalendarReaderChild, KeepsItsReaderForTheNextRun) {
    StandInReader reader({"ok"});
    CalendarReaderChild child(reader.options());
    EXPECT_EQ(statuses(child.run(request, jobs(1), 60'000'000'000, nullptr)), "read ");
    EXPECT_EQ(child.runsStarted(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(statuses(child.run(request, jobs(2), 60'000'000'000, nullptr)), "read read ");
        EXPECT_EQ(child.runsStarted(), 0);
    }
    // Another zone: a new reader.
    calendarreader::Request elsewhere = request;
    elsewhere.zone = QStringLiteral("Europe/Berlin");
    EXPECT_EQ(statuses(child.run(elsewhere, jobs(1), 60'000'000'000, nullptr)), "read ");
    EXPECT_EQ(child.runsStarted(), 1);
}

// The calendar's allowance: a burst at first, then a little each period, charged with what was spent
// (a debt paid back before anything more), never more than the burst.
TEST(CalendarCpuAllowance, HoldsABurstAndFillsSlowly) {
    qint64 clock = 0;
    CalendarCpuAllowance allowance({1000, 100, 60'000}, [&] { return clock; });
    EXPECT_EQ(allowance.availableNs(), 1000);
    allowance.charge(1200);
    EXPECT_EQ(allowance.availableNs(), -200);
    clock += 60'000;
    EXPECT_EQ(allowance.availableNs(), -100);
    clock += 6 * 60'000;
    EXPECT_EQ(allowance.availableNs(), 500);
    clock += 600 * 60'000;
    EXPECT_EQ(allowance.availableNs(), 1000);  // never more than the burst
    clock += 30'000;
    allowance.charge(100);
    EXPECT_EQ(allowance.availableNs(), 900);  // time spent full adds nothing
}
