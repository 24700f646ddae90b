/*
 * Puts a list of calendar jobs through reader processes and records their outcomes. run takes a
 * kept reader or starts one; serve queues the jobs from from_ on, then polls, writes, takes reply
 * lines and checks limits until some step sets next_. That value says whether all is answered, a
 * new reader is needed or the run is over. A reader that breaks the protocol or overspends is
 * killed, and its successor begins at restartAt_, so answers already taken are kept. After a fully
 * answered run the reader still held can be had from takeReader.
 */
#include "calendar/CalendarReaderRun.h"

#include "calendar/CalendarReaderProcess.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>

namespace kestrevane {

namespace {

// The most events with occurrences and notes one job may give.
constexpr std::size_t maxEventsPerJob = 200'000;

} // namespace

CalendarReaderRun::CalendarReaderRun(Limits limits, const calendarreader::Request& request,
                                     const std::vector<CalendarJob>& jobs, qint64 allowanceNs,
                                     const std::atomic<bool>* cancelled)
    : limits_(std::move(limits)),
      request_(request),
      jobs_(jobs),
      allowanceNs_(allowanceNs),
      cancelled_(cancelled),
      outcomes_(jobs.size()),
      outsideEnds_(jobs.size(), 0) {}

CalendarReaderRun::~CalendarReaderRun() = default;

// Call it after run. The last CPU is counted here because the next run discards whatever its kept
// reader has not counted yet. The result is null when no reader is left.
std::unique_ptr<CalendarReaderProcess> CalendarReaderRun::takeReader() {
    if (reader_) {
        spentNs_ += reader_->takeUncounted();
    }
    return std::move(reader_);
}

void CalendarReaderRun::run(std::unique_ptr<CalendarReaderProcess> kept) {
    reader_ = std::move(kept);
    if (reader_) {
        reader_->takeUncounted();  // counted in the run before
    }
    const auto isCancelled = [this] { return cancelled_ != nullptr && cancelled_->load(); };
    from_ = 0;
    while (from_ < jobs_.size() && !limits_.program.isEmpty() && !isCancelled()) {
        if (allowanceNs_ - spentNs_ <= 0) {
            deferFrom(from_, false);
            break;
        }
        // True on the first pass at most: each path that asks for a new reader has finished the
        // old one first.
        const bool reused = reader_ != nullptr;
        if (!reused) {
            reader_ = std::make_unique<CalendarReaderProcess>(limits_.program, limits_.addressSpaceBytes);
            if (!reader_->alive()) {
                reader_.reset();
                failure_ = CalendarReaderFailure::notStarted;
                break;
            }
            ++started_;
        }
        const Next next = serve(reused);
        if (next != Next::newReader) {
            break;
        }
        from_ = restartAt_;
    }
    // A cancel seen outside serve, as before the first pass, can leave a reader in hand, which is
    // ended here. If serve has ended it already, this does nothing.
    if (isCancelled()) {
        finishReader();
    }
}

// Writes the jobs from `from_` to the reader in use and takes its answers until every one is
// answered or this reader's share ends.
CalendarReaderRun::Next CalendarReaderRun::serve(bool reused) {
    // Nothing of an earlier reader may carry over: a half-written text or half-read line would put
    // the new one out of step. outputBytes_ and spentNs_ are left alone, as they count for the
    // whole run.
    output_.clear();
    written_ = 0;
    pending_.clear();
    current_.reset();
    expected_ = from_;
    lastEvent_ = -1;
    next_.reset();
    // A kept reader had its header in an earlier run; it gets the new window, but zone and email
    // are not sent again.
    output_.push_back(reused ? calendarreader::windowLine(request_.windowStart, request_.windowEnd)
                             : calendarreader::requestHeader(request_));
    if (!reader_->limitCpu(allowanceNs_ - spentNs_)) {
        finishReader();
        stop(CalendarReaderFailure::notStarted);
        return *next_;
    }
    for (std::size_t i = from_; i < jobs_.size(); ++i) {
        // The text itself, not a copy: a read's texts are in memory once however large.
        output_.push_back(calendarreader::jobHead(jobs_[i].text.size(), jobs_[i].sliceNs));
        if (!jobs_[i].text.isEmpty()) {
            output_.push_back(jobs_[i].text);
        }
    }
    wall_.start();
    while (!next_) {
        if (cancelled_ != nullptr && cancelled_->load()) {
            finishReader();
            stop(CalendarReaderFailure::none);
            break;
        }
        // Asking for POLLOUT with nothing to write would make poll return at once, over and over,
        // since an idle socket is writable.
        pollfd watch{reader_->fd(), short(POLLIN | (output_.empty() ? 0 : POLLOUT)), 0};
        const int ready = ::poll(&watch, 1, limits_.pollMs);
        if (ready < 0 && errno != EINTR) {
            finishReader();
            stop(CalendarReaderFailure::none);
            break;
        }
        bool ended = false;
        if (ready > 0 && (watch.revents & POLLOUT) != 0) {
            write();
        }
        if (ready > 0 && (watch.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            ended = readLines();
        }
        // Comes before the test of ended: a reader that gives its last answer and closes in the
        // same round has done its work.
        if (next_) {
            break;
        }
        if (ended) {
            readerEnded();
            break;
        }
        checkLimits();
    }
    return *next_;
}

// Sends what the socket takes at once; written_ remembers how far into the front block it got.
// Blocking here could lock both sides, each waiting for the other to read. MSG_NOSIGNAL keeps a
// closed socket from raising SIGPIPE in the app.
bool CalendarReaderRun::write() {
    while (!output_.empty()) {
        const QByteArray& block = output_.front();
        const ssize_t n = ::send(reader_->fd(), block.constData() + written_, std::size_t(block.size() - written_),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            return false;  // full for now, or the reader is gone (seen on reading)
        }
        written_ += n;
        if (written_ == block.size()) {
            output_.pop_front();
            written_ = 0;
        }
    }
    return true;
}

// Takes what the reader wrote, line by line; true when its output has ended.
bool CalendarReaderRun::readLines() {
    bool ended = false;
    char block[65536];
    for (;;) {
        const ssize_t n = ::recv(reader_->fd(), block, sizeof block, MSG_DONTWAIT);
        if (n > 0) {
            pending_.append(block, n);
            outputBytes_ += n;
            jobOutput_ += current_ ? n : 0;
            if (pending_.size() > calendarreader::maxLineBytes + qsizetype(sizeof block)) {
                break;  // cut into lines first
            }
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            ended = true;
        }
        break;
    }
    qsizetype at = 0;
    // Of "ab\ncd" it takes "ab" and keeps "cd" for the next read. Once a line has set next_, the
    // rest is not looked at.
    for (qsizetype end = 0; !next_ && (end = pending_.indexOf('\n', at)) >= 0; at = end + 1) {
        take(QByteArrayView(pending_).sliced(at, end - at));
    }
    pending_.remove(0, at);
    // A line still without its end past the limit would be refused anyway, and waiting for its
    // newline would let pending_ grow without bound.
    if (!next_ && pending_.size() > calendarreader::maxLineBytes) {
        violation();
    }
    return ended;
}

// Holds the replies to their order: a job's file line, then its events, notes and errors, then its
// done line. A reply out of place ends the reader through violation.
void CalendarReaderRun::take(QByteArrayView line) {
    using namespace calendarreader;
    const std::optional<Reply> reply = parseReaderLine(line);
    if (!reply) {
        violation();
        return;
    }
    if (const auto* started = std::get_if<FileStarted>(&*reply)) {
        // Job numbers count from 0 in each serve: if from_ is 3, the reader's job 0 is jobs_[3].
        if (current_ || from_ + std::size_t(started->job) != expected_ || expected_ >= jobs_.size()) {
            violation();
            return;
        }
        current_ = expected_;
        outcomes_[*current_].events = IcsFileEvents{};
        lastEvent_ = -1;
        jobOutput_ = 0;
        jobCpuStart_ = reader_->cpuNs();
        wall_.start();
        return;
    }
    if (!current_) {
        violation();
        return;
    }
    CalendarJobOutcome& outcome = outcomes_[*current_];
    IcsFileEvents& events = outcome.events;
    if (auto* event = std::get_if<EventRead>(&*reply)) {
        // Indexes must rise, so no event comes twice; gaps are allowed. lastEvent_ starts at -1 to
        // let 0 in.
        if (event->event.index <= lastEvent_ || events.events.size() >= maxEventsPerJob) {
            violation();
            return;
        }
        lastEvent_ = event->event.index;
        if (event->event.capped) {
            events.cappedFrom =
                events.capped ? std::min(events.cappedFrom, event->event.cappedFrom) : event->event.cappedFrom;
            events.capped = true;
        }
        events.events.push_back(std::move(event->event));
    } else if (const auto* note = std::get_if<Note>(&*reply)) {
        if (std::size_t(events.notes.size()) >= maxEventsPerJob) {
            violation();
            return;
        }
        events.notes.append(note->text);
    } else if (const auto* error = std::get_if<FileError>(&*reply)) {
        events.ok = false;
        events.error = error->text;
    } else if (const auto* finished = std::get_if<FileDone>(&*reply)) {
        // Indexes start at 0, so after event 4 the count must be at least 5.
        if (from_ + std::size_t(finished->job) != *current_ || finished->events <= lastEvent_) {
            violation();
            return;
        }
        outcome.cpuNs = reader_->cpuNs() - jobCpuStart_;
        if (finished->cut) {
            // Stopped at its own slice: what it gave is not the whole text's.
            outcome.status = CalendarJobOutcome::Status::deferred;
            outcome.events = IcsFileEvents{};
            outcome.cut = true;
            outcome.sliced = true;
            // reached can be ahead of the last event sent: with event 6 the last and 10 gone
            // through, answered is 10.
            outcome.answered = std::max(lastEvent_ + 1, finished->reached);
        } else {
            events.eventCount = finished->events;
            events.complete = finished->complete;
            if (!events.ok) {
                events.events.clear();
            }
            outcome.status = CalendarJobOutcome::Status::read;
        }
        current_.reset();
        wall_.start();
        ++expected_;
        if (expected_ == jobs_.size()) {
            next_ = Next::answered;
        }
    }
}

// The run's bounds, and the job under way's, after each poll.
void CalendarReaderRun::checkLimits() {
    spentNs_ += reader_->takeUncounted();
    if (current_ && jobOutput_ > maxJobOutputBytes(jobs_[*current_].text.size())) {
        tooCostly();  // its answer alone is past what its size may give
        return;
    }
    if (outputBytes_ > limits_.maxOutputBytes) {
        finishReader();
        deferFrom(current_.value_or(expected_), false);
        stop(CalendarReaderFailure::none);
        return;
    }
    if (!current_) {
        if (spentNs_ > allowanceNs_) {
            finishReader();
            deferFrom(expected_, false);
            stop(CalendarReaderFailure::none);
        } else if (wall_.elapsed() > limits_.wallDeadlineMs) {
            finishReader();  // stalled between jobs
            if (!restartedBetweenJobs_) {
                restartedBetweenJobs_ = true;
                restartAt(expected_);
            } else {
                stop(CalendarReaderFailure::hung);
            }
        }
        return;
    }
    const CalendarJob& job = jobs_[*current_];
    const qint64 cpu = reader_->cpuNs() - jobCpuStart_;
    // The order of these tests decides who is blamed: a job past its own budget is tooCostly even
    // when the run's allowance is spent too.
    if (cpu > job.cpuBudgetNs) {
        tooCostly();
    } else if (job.sliceNs > 0 && job.sliceNs < job.cpuBudgetNs && cpu > sliceGraceNs(job.sliceNs)) {
        // Past its slice and not stopping: cut here, and a new reader for the jobs after it.
        const std::size_t cut = *current_;
        finishReader();
        CalendarJobOutcome& outcome = outcomes_[cut];
        outcome.status = CalendarJobOutcome::Status::deferred;
        outcome.events = IcsFileEvents{};
        outcome.cut = true;
        outcome.sliced = true;
        outcome.answered = lastEvent_ + 1;
        outcome.cpuNs = cpu;
        restartAt(cut + 1);
    } else if (spentNs_ > allowanceNs_) {
        // deferFrom leaves cpuNs alone, so the job keeps the figure for what it took although its
        // events are dropped.
        outcomes_[*current_].cpuNs = cpu;
        finishReader();
        deferFrom(*current_, true);
        stop(CalendarReaderFailure::none);
    } else if (wall_.elapsed() > limits_.wallDeadlineMs) {
        // With a budget of 10 s, a job at the deadline with 3 s of CPU is put down to outside
        // causes, and one with 6 s is tooCostly.
        if (cpu < job.cpuBudgetNs / 2) {
            endedFromOutside();  // stopped or starved from outside, not busy on it
        } else {
            tooCostly();
        }
    }
}

// The reader's output ended.
void CalendarReaderRun::readerEnded() {
    // Waits until the process is reaped, as how it ended must be known before endedOfOwnFault is
    // asked.
    reader_->reap(0);
    if (current_) {
        if (reader_->endedOfOwnFault()) {
            tooCostly();  // a fault or a limit of its own on this job
        } else {
            endedFromOutside();
        }
        return;
    }
    finishReader();
    // This one restart is shared by the whole run with the stalled and the out-of-protocol cases
    // between jobs. Without that limit, a reader that fails at once would be started over and
    // over.
    if (expected_ < jobs_.size() && !restartedBetweenJobs_) {
        restartedBetweenJobs_ = true;  // e.g. the kept reader ended as it was given work
        restartAt(expected_);
    } else {
        stop(CalendarReaderFailure::exited);
    }
}

void CalendarReaderRun::tooCostly() {
    // Needs a job under way. The CPU must be read before finishReader lets the reader go.
    const std::size_t job = *current_;
    outcomes_[job].cpuNs = reader_ ? reader_->cpuNs() - jobCpuStart_ : 0;
    finishReader();
    outcomes_[job].status = CalendarJobOutcome::Status::tooCostly;
    outcomes_[job].events = IcsFileEvents{};
    restartAt(job + 1);
}

// Not the job's doing, perhaps: once more in a new reader; after a second such end it waits for a
// later run, blamed on nothing.
void CalendarReaderRun::endedFromOutside() {
    const std::size_t job = *current_;
    finishReader();
    outcomes_[job].events = IcsFileEvents{};
    if (++outsideEnds_[job] >= 2) {
        outcomes_[job].status = CalendarJobOutcome::Status::deferred;
        restartAt(job + 1);
    } else {
        restartAt(job);
    }
}

void CalendarReaderRun::violation() {
    // The job is not tried again: its outcome is read, with an error in place of events, and the
    // jobs after it go to a new reader.
    if (current_) {
        const std::size_t job = *current_;
        finishReader();
        CalendarJobOutcome& outcome = outcomes_[job];
        outcome.status = CalendarJobOutcome::Status::read;
        outcome.events = IcsFileEvents{};
        outcome.events.ok = false;
        outcome.events.error = QStringLiteral("the calendar reader's answer could not be read");
        restartAt(job + 1);
        return;
    }
    finishReader();
    if (!restartedBetweenJobs_) {
        restartedBetweenJobs_ = true;  // no job's: the next one goes to a new reader
        restartAt(expected_);
    } else {
        stop(CalendarReaderFailure::outsideProtocol);
    }
}

// Partial events are dropped, so a deferred job holds none. With underWay, the first job was
// interrupted and is marked cut; the ones after it are not.
void CalendarReaderRun::deferFrom(std::size_t first, bool underWay) {
    for (std::size_t i = first; i < jobs_.size(); ++i) {
        outcomes_[i].status = CalendarJobOutcome::Status::deferred;
        outcomes_[i].events = IcsFileEvents{};
        outcomes_[i].cut = underWay && i == first;
    }
}

// What the run spent with the reader it is done with.
void CalendarReaderRun::finishReader() {
    if (reader_) {
        // Killed and reaped first, so that the count takes in all the CPU it used.
        reader_->kill();
        spentNs_ += reader_->takeUncounted();
        reader_.reset();
    }
}

void CalendarReaderRun::restartAt(std::size_t job) {
    restartAt_ = job;
    // Past the last job there is nothing to restart for, and the run stops with failure_ as it
    // was.
    next_ = job < jobs_.size() ? Next::newReader : Next::stop;
}

void CalendarReaderRun::stop(CalendarReaderFailure failure) {
    if (failure != CalendarReaderFailure::none) {
        failure_ = failure;
    }
    next_ = Next::stop;
}

} // namespace kestrevane
