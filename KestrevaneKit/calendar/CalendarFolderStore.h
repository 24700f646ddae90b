#pragma once
// The calendar store over a granted folder of iCalendar files: one sub-folder per calendar (as
// calendar sync tools write them) or single files such as Evolution's calendar.ics.
//
// Access: no folder → not determined; a folder that is not a readable real directory → denied;
// otherwise authorized. Only regular files named *.ics are read, at most 3 levels deep (files in
// the folder itself are level 1), at most 64 MiB each; symbolic links are never followed. A file
// that cannot be read or parsed is skipped with one log line and never stops the others.
//
// No libical call runs in the app: the files' bytes (read here, as core/DataFile reads) go to the
// calendar reader program (CalendarReaderChild), which gives back each event's occurrences, in runs
// of at most `maxRunBytes` of text so that a large folder is never in memory whole.
//
// What the reads gave is kept across starts (CalendarEventCache): a start lists it at once and reads
// only the files whose identity changed or whose window went stale.
//
// Its CPU comes out of one allowance for the whole calendar (CalendarCpuAllowance: a burst, a grant
// for the first read of what the folder has not held before, in proportion to its files and bytes,
// then a little a minute), charged with what each run of the reader measured. A read has three
// steps, each over one state per file (CalendarFileWork):
// - plan: what each file needs (its kept events as they are, some read again alone, or a read of
//   the whole file) and in what order and with what slice of CPU files are read whole
//   (CalendarReadPlan: files that gave events before, then files not tried yet, largest first, then
//   files cut short at their slice, the most nearly done first);
// - run: the reader's jobs, in runs that go on while files wait and the allowance lasts; work that
//   does not fit waits for a later read, blaming no file (a changed file keeps what it gave before
//   until then);
// - merge: each answer taken in (`takeAnswer`, the one place), then the folder's kept bounds
//   (CalendarKeptBounds: the latest occurrences of the whole folder go first, never a whole file).
// Each file has a CPU budget of its own too: a file that goes past it, or whose reader dies of a
// fault inside it, is left out as "too costly to read" with one log line and stays so until it
// changes.
//
// A file whose identity (device and inode), size, modification and status change times are
// unchanged since the last read is not read again, whatever it gave (unreadable, too costly, events
// cut short included): each of its events' occurrences is kept, read for a window a day longer than
// asked, and reused while the asked window lies inside it. An event that had more occurrences than
// are kept (a rule finer than a day) is good only up to its last kept one; after that it is carried
// on along its beat where its starts keep one (EventBeat), and otherwise read again alone from the
// short text the reader kept of it (itself and the zones it names; all of a file's together no
// longer than the file). An event that cannot be followed so — no such text, or its kept
// occurrences last less than `minFollowSeconds` — is left out with one log line for its file until
// the file changes. The panel is told how many files are left out, wholly or in part, and how many
// wait to be read with nothing shown yet.
//
// Each folder's listing is kept too, with an inotify watch on the folder (on local file systems):
// a folder in which nothing was made, removed, renamed, written or touched since its listing is not
// listed again, and its kept files are used as they are. For the changes a watch cannot see (a file
// written through a hard link elsewhere), each read also looks at a `fullCheckEvery`th of the files
// (chosen by name) and lists a `fullCheckEvery`th of the folders, so every one is looked at once in
// that many reads.
#include "calendar/CalendarCpuAllowance.h"
#include "calendar/CalendarEventCache.h"
#include "calendar/CalendarFileWork.h"
#include "calendar/CalendarKeptBounds.h"
#include "calendar/CalendarKeptFile.h"
#include "calendar/CalendarReadPlan.h"
#include "calendar/CalendarOccurrence.h"
#include "calendar/CalendarReaderChild.h"
#include "calendar/CalendarStore.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace kestrevane {

namespace platform {
class FolderChangeWatch;
}

class CalendarFolderStore : public CalendarStore {
public:
    static constexpr qint64 maxFileBytes = qint64(64) << 20;
    static constexpr int maxDepth = 3;
    // The calendar texts one run of the reader is given at most (a larger file goes alone).
    static constexpr qint64 maxRunBytes = qint64(8) << 20;
    // What the kept events of the whole folder may hold.
    using KeptBounds = CalendarKeptBounds;
    // The reader's CPU time one calendar text may take: a base and a share for its size. A 4 MiB
    // file of plain events takes under half a second on a fast machine; the share leaves room for
    // one several times slower.
    struct JobBudget {
        qint64 baseNs = 400'000'000;
        qint64 perMiBNs = 1'000'000'000;
        qint64 forBytes(qint64 bytes) const { return baseNs + perMiBNs * bytes / (1024 * 1024); }
    };
    // Runs of the reader one read makes at most, and the time after which it starts no more: what
    // it found is shown, and the rest read at once by the next read.
    static constexpr int maxRunsPerRead = 64;
    static constexpr qint64 readWallNs = 8'000'000'000;
    // Occurrences each series offers the snapshot: its first ones, and its first ones still listed at
    // the next read (CalendarEventSelection keeps at most three of one series, shows at most two).
    static constexpr int perSeriesOffered = 3;
    static constexpr int perSeriesLasting = 2;
    // What the reads keep is saved at most this often (and after the first read that gives events).
    static constexpr qint64 keptSaveEveryNs = 60'000'000'000;
    // An event read again alone must last at least this long with what one read gives.
    static constexpr double minFollowSeconds = 120;
    // Lines of the calendar's file notes logged in a run at most, and of them, lines that tell of
    // no fault (files waiting), so that faults always have room.
    static constexpr int maxLoggedLines = 4096;
    static constexpr int maxRoutineLines = 256;
    // Within this many reads, every folder is listed and every file looked at whatever the watches say.
    static constexpr int fullCheckEvery = 10;

    struct Environment {
        std::function<QString()> locale;     // ICU locale of the labels
        std::function<QString()> timeZone;   // the local zone
        QString email;                       // the current user's address
        CalendarReaderChild::Options reader; // the calendar reader program and its bounds
        JobBudget budget = {};               // the reader's CPU time for each calendar text
        KeptBounds kept = {};                // what the kept events of the folder may hold
        CalendarCpuAllowance::Rate allowance = {};  // the reader's CPU time for the whole calendar
        // What files cut short that got well on their way may take again once the allowance holds no
        // more (an ordinary file that a busy machine made costlier than its slice): once a file, no
        // more than a few first slices.
        CalendarCpuAllowance::Rate retries = {2'000'000'000, 1'000'000'000, 60'000'000'000, 0, 0};
        CalendarReadPlan::Slices slices = {};       // the slices files are read whole in
        std::function<qint64()> clockNs = {};       // a monotonic clock; empty: the system's
        QString keptFile = {};  // where what the reads gave is kept across starts (CalendarEventCache); empty: nowhere
    };
    // The user's: the clock's locale and zone, $EMAIL, the kept events in the data folder.
    static Environment systemEnvironment();

    explicit CalendarFolderStore(Environment environment = systemEnvironment());
    ~CalendarFolderStore() override;

    CalendarReadOutcome read(const CalendarReadRequest& request) override;
    // The folders' watch: readable from a change until the next read takes it.
    int changeDescriptor() const override;

    // Every occurrence in [start, end) of the folder's files, in file and event order; the folder is
    // assumed readable. Also the paths the walk went through. `earliestOnly`: only those the
    // snapshot may keep (CalendarEventSelection::keptEvents), in order of start.
    std::vector<CalendarOccurrence> occurrences(const QString& folder, Date start, Date end, QStringList* watched,
                                                const std::atomic<bool>* cancelled = nullptr, bool earliestOnly = false);

    // The end of the reading window: the same local time 7 calendar days after `now`.
    static Date windowEnd(Date now, const QString& zone);

    // Files parsed by the last read (the others were kept from the read before), and the calendar
    // texts of single events read again.
    int filesParsedLastRead() const { return parsedLastRead_; }
    int eventsReadAgainLastRead() const { return eventsReadAgain_; }
    // Runs of the calendar reader the last read started.
    int readerRunsLastRead() const { return readerRuns_; }
    // Files whose events the last read left out in all or in part, for a cause: unreadable, too
    // costly, past the folder's bounds, or with events too frequent to follow.
    int filesLeftOutLastRead() const { return leftOutFiles_; }
    // Files with nothing to show yet, waiting for the allowance (not left out).
    int filesWaitingLastRead() const { return waitingFiles_; }
    // The start from which the files the last read kept let occurrences go for the folder's kept bounds
    // (infinity: none).
    double keptCutFromLastRead() const { return keptCutFrom_; }

private:
    using KeptEvent = CalendarKeptFile::Event;
    using FileEntry = CalendarKeptFile;
    // A folder's entry: a file to read or a folder to go into. `looked` when `state` was taken
    // from the file system at listing time (a file's is otherwise taken when it is opened).
    struct ListedEntry {
        QByteArray name;
        QString path;
        bool folder = false;
        bool looked = false;
        int checkTurn = 0;  // the turn of the rolling check (0 to fullCheckEvery - 1) that looks at it
        dev_t device = 0;
        ino_t inode = 0;  // a folder's: as its parent's listing gave it
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        mode_t mode = 0;
    };
    // A folder as last listed.
    struct Listing {
        dev_t device = 0;  // the folder's identity when it was listed
        ino_t inode = 0;
        int watch = -1;        // its watch; -1: none, so it is listed and looked into at every read
        int checkTurn = 0;     // the turn of the rolling check that lists it
        bool opened = false;   // it could be opened when it was listed
        bool seen = false;     // gone through by the read under way
        // What the read under way makes of it: list it again; whether its files that no change names
        // are as they were (its watch has followed it since they were looked at); the names changed.
        bool relist = true;
        bool trusted = false;
        std::vector<QByteArray> changed;
        std::vector<ListedEntry> entries;  // in the order of their names
    };
    // The entries of the open folder `fd` (named `path`) a read goes through: its *.ics files and its
    // folders (`maxDepth` levels deep), never through a link, in the order of their names.
    static std::vector<ListedEntry> listFolder(int fd, const QString& path, int depth);
    struct FolderHandle;
    // What a read knows of a file it goes through: unchanged since it was last looked at (its folder's
    // watch told nothing of it), named by a change, or neither (to be looked at).
    enum class Known { unchanged, changed, unknown };
    // `listedNow`: its folder was listed by this read, so what the listing looked at is current.
    using VisitFile = std::function<void(FolderHandle& folder, const ListedEntry& file, Known known, bool listedNow)>;
    // Goes through the folder at `path` (whose identity is `device` and `inode`; `replaced`: its name
    // changed in its parent): lists it when it may have changed, hands each file to `visit` with what
    // is known of it and goes into its folders. Each folder's path goes to `folders`.
    void walk(FolderHandle& folder, const QString& path, int depth, dev_t device, ino_t inode, bool replaced,
              QStringList& folders, const VisitFile& visit);

    // One read under way.
    struct ReadState;
    void takeWatchChanges();
    // Plan: each file the walk goes through, with what it needs (`visitFile`); files past the kept
    // bound that now fit read again; the order and slices of the files read whole.
    std::vector<CalendarFileWork> walkFiles(const QString& folder, ReadState& read, QStringList* watched);
    void visitFile(FolderHandle& at, const ListedEntry& file, Known known, bool listedNow, ReadState& read,
                   std::vector<CalendarFileWork>& files);
    void planEvents(CalendarFileWork& work, FileEntry& entry, ReadState& read);
    void loadKept(const QString& folder);
    void saveKept(const QString& folder, const ReadState& read);
    void planOrder(std::vector<CalendarFileWork>& files, ReadState& read);
    // Run: the reader's jobs, run after run.
    void runJobs(std::vector<CalendarFileWork>& files, ReadState& read);
    bool open(CalendarFileWork& work, ReadState& read);
    CalendarReadPlan::Candidate candidate(const CalendarFileWork& work) const;
    // Merge: one answer taken in; then the kept bounds; then what the read gives.
    void takeAnswer(CalendarFileWork& work, std::optional<std::size_t> event, CalendarJobOutcome& outcome,
                    ReadState& read);
    void takeFileAnswer(CalendarFileWork& work, CalendarJobOutcome& outcome, ReadState& read);
    void takeEventAnswer(CalendarFileWork& work, std::size_t event, CalendarJobOutcome& outcome, ReadState& read);
    void waitForNextRead(CalendarFileWork& work, ReadState& read, bool forAllowance = true);
    void applyKeptBounds(std::vector<CalendarFileWork>& files, ReadState& read);
    std::vector<CalendarOccurrence> collect(const std::vector<CalendarFileWork>& files, ReadState& read,
                                            bool earliestOnly);
    void finishRead(const QString& folder, const std::vector<CalendarFileWork>& files, ReadState& read);
    void logNotes(const QString& path, const QString& identity, const QStringList& notes);
    qint64 mostFor(qint64 bytes) const;

    // Leaves `event` of the file at `path` out until the file changes, and logs it once for the file.
    void leaveOut(const QString& path, FileEntry& entry, KeptEvent& event, bool log = true);
    // Drops every listing and watch and what they told: no folder is read now.
    void forget();
    // Logs `line` once for `key` (the file, its state and the reason), while fewer than
    // `maxLoggedLines` keys are known (`routine`: `maxRoutineLines`).
    void logOnce(const QString& key, const QString& line, bool routine = false);

    Environment environment_;
    mutable std::mutex mutex_;  // one read at a time over the kept files
    QHash<QString, FileEntry> files_;
    QString filesZone_;  // the local zone the kept files were read in
    std::unordered_map<QString, Listing> listings_;  // by folder path; stable while the walk adds
    std::unique_ptr<platform::FolderChangeWatch> watch_;
    int checkTurn_ = 0;  // this read's turn of the rolling check
    quint64 reads_ = 0;
    int parsedLastRead_ = 0;
    int eventsReadAgain_ = 0;
    int readerRuns_ = 0;
    int leftOutFiles_ = 0;
    int waitingFiles_ = 0;
    QSet<QString> logged_;
    int routineLogged_ = 0;
    int waitingSpells_ = 0;  // times files began to wait, for the log
    CalendarCpuAllowance allowance_;
    CalendarCpuAllowance retries_;
    std::function<qint64()> clockNs_;
    CalendarReaderChild reader_;
    // The most files the granted folder has held, for the allowance's grant.
    QString grantedFolder_;
    long mostFiles_ = 0;
    qint64 mostBytes_ = 0;
    // Files cut short at their slice (path → their identity then, how many times, what they are
    // likely to cost): the next try gets all it may.
    struct Cut {
        QString identity;
        qint64 size = 0;
        int tries = 0;
        qint64 likelyNs = CalendarReadPlan::unknownCost;
        bool retried = false;  // it had its try out of the retries' allowance
        qint64 lastSliceNs = 0;  // the slice it was last cut at
    };
    QHash<QString, Cut> cut_;
    double keptCutFrom_ = CalendarKeptBounds::none;
    bool readAgainSoon_ = false;  // the last read stopped at its time with files still to read
    bool roomForCut_ = false;  // what was let go for the kept bounds would fit again
    long keptOccurrences_ = 0;
    bool keptLoaded_ = false;   // the kept file was looked at (once, at the first read)
    bool keptJustLoaded_ = false;  // and gave what the next read shows before it runs the reader
    long keptFilesAtBounds_ = -1;  // the files kept when the kept bounds were last worked out
    bool keptChanged_ = false;  // what the reads keep changed since it was last saved
    qint64 keptSavedAtNs_ = -1;
};

} // namespace kestrevane
