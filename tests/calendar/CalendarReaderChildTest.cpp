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
// in a new reader, and after a second such end it waits for a later run, still not blamed. A line
// outside the protocol between jobs costs no job anything; a reader that fails so (or ends) before
// every job is named as such, its jobs unanswered.
TEST(CalendarReaderChild, BlamesAJobOnlyForItsOwnEnd) {
    using Failure = CalendarReaderChild::Failure;
    struct Case {
        const char* name;
        std::vector<std::string> actions;  // of each run of the reader
        std::string outcomes;
        int runs;
        Failure failure = Failure::none;
    };
    const Case cases[] = {
        {"killed from outside", {"kill:KILL", "ok"}, "read read ", 2},
        {"terminated from outside", {"kill:TERM", "ok"}, "read read ", 2},
        {"stopped until the wall limit", {"stop", "ok"}, "read read ", 2},
        {"killed from outside twice", {"kill:KILL", "kill:KILL", "ok"}, "deferred read ", 3},
        {"stopped from outside twice", {"stop", "stop", "ok"}, "deferred read ", 3},
        {"crashed", {"kill:SEGV", "ok"}, "costly read ", 2},
        {"aborted", {"kill:ABRT", "ok"}, "costly read ", 2},
        {"its CPU limit", {"kill:XCPU", "ok"}, "costly read ", 2},
        {"outside the protocol between jobs", {"garbage", "ok"}, "read read ", 2},
        {"outside the protocol at every start", {"garbage"}, "unanswered unanswered ", 2, Failure::outsideProtocol},
        {"ends before any job", {"exit"}, "unanswered unanswered ", 2, Failure::exited},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInReader reader(c.actions);
        CalendarReaderChild child(reader.options(3000));
        const auto outcomes = child.run(request, jobs(2), 60'000'000'000, nullptr);
        EXPECT_EQ(statuses(outcomes), c.outcomes);
        EXPECT_EQ(child.runsStarted(), c.runs);
        EXPECT_EQ(child.lastFailure(), c.failure);
    }
}

// A job past its slice of this run is cut there, not blamed, and the run goes on with the next one:
// the calendar reader stops it itself and stays (no new reader); a reader that does not stop it is
// ended a little past the slice. At its whole budget a job is too costly as before.
TEST(CalendarReaderChild, CutsAJobAtItsSliceBlamingItNot) {
    // 16 events every fourth hour on the hour, counted from 1970: each step searches minute by minute.
    QByteArray costly = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (int i = 0; i < 16; ++i) {
        costly += "BEGIN:VEVENT\r\nUID:c" + QByteArray::number(i) +
                  "\r\nSUMMARY:Costly\r\nDTSTART:19700101T000000Z\r\nDURATION:PT1M\r\n"
                  "RRULE:FREQ=MINUTELY;BYHOUR=0,4,8,12,16,20;BYMINUTE=0;COUNT=2000000000\r\nEND:VEVENT\r\n";
    }
    costly += "END:VCALENDAR\r\n";
    const QByteArray plain = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:p\r\nSUMMARY:Plain\r\n"
                             "DTSTART:19700101T000100Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    CalendarReaderChild::Options options;
    options.program = QStringLiteral(KESTREVANE_CALENDAR_READER);
#if defined(__SANITIZE_ADDRESS__)
    options.addressSpaceBytes = 0;
#endif
    CalendarReaderChild child(options);
    const std::vector<CalendarJob> batch{{costly, 30'000'000'000, 20'000'000}, {plain, 30'000'000'000, 0}};
    const auto outcomes = child.run(request, batch, 60'000'000'000, nullptr);
    EXPECT_EQ(statuses(outcomes), "deferred read ");
    EXPECT_TRUE(outcomes[0].cut && outcomes[0].sliced);
    EXPECT_EQ(child.runsStarted(), 1);  // the reader stopped the job itself
    EXPECT_LT(outcomes[0].cpuNs, CalendarReaderRun::sliceGraceNs(20'000'000));

    StandInReader stubborn({"ok"}, 300);  // never stops at a slice
    CalendarReaderChild other(stubborn.options());
    const auto ended = other.run(request, {{plain, 2'000'000'000, 30'000'000}, {plain, 2'000'000'000, 0}},
                                 60'000'000'000, nullptr);
    EXPECT_EQ(statuses(ended), "deferred read ");
    EXPECT_TRUE(ended[0].sliced);
    EXPECT_EQ(other.runsStarted(), 2);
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
    // Let go, it is ended and reaped at once: no process of it is left.
    ASSERT_TRUE(child.keepsReader());
    child.release();
    EXPECT_FALSE(child.keepsReader());
    EXPECT_EQ(calendartest::childProcesses(), 0);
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
