#pragma once
// The calendar store over a granted folder of iCalendar files: one sub-folder per calendar (as
// calendar sync tools write them) or single files such as Evolution's calendar.ics.
//
// Access: no folder → not determined; a folder that is not a readable real directory → denied;
// otherwise authorized. Only regular files named *.ics are read, at most 3 levels deep (files in
// the folder itself are level 1), at most 4 MiB each; symbolic links are never followed. A file
// that cannot be read or parsed is skipped with one log line and never stops the others.
//
// A read of the whole folder is bounded too: by the bytes of its files and the events in them;
// files past the bound are left out with one log line naming the bound.
//
// No libical call runs in the app: the files' bytes (read here, as core/DataFile reads) go to the
// calendar reader program (CalendarReaderChild), which gives back each event's occurrences.
//
// Its CPU comes out of one allowance for the whole calendar (CalendarCpuAllowance: a burst, then a
// little a minute), charged with what each run of the reader measured, first reads and later ones
// alike. Files not read yet or changed go first, smallest first; then events read again alone;
// work that does not fit waits for a later read (a changed file keeps what it gave before until
// then). Each file has a CPU budget of its own too: a file that goes past it, or whose reader dies
// of a fault inside it, is left out as "too costly to read" with one log line and stays so until it
// changes. A file cut short by the allowance is not blamed: it is read again once the allowance
// holds its whole budget (all of it, for a larger budget: cut short again then, it is too costly).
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
// the file changes. The panel is told how many files are left out, wholly or in part.
//
// Each folder's listing is kept too, with an inotify watch on the folder (on local file systems):
// a folder in which nothing was made, removed, renamed, written or touched since its listing is not
// listed again, and its kept files are used as they are. For the changes a watch cannot see (a file
// written through a hard link elsewhere), each read also looks at a `fullCheckEvery`th of the files
// (chosen by name) and lists a `fullCheckEvery`th of the folders, so every one is looked at once in
// that many reads.
#include "calendar/CalendarCpuAllowance.h"
#include "calendar/CalendarOccurrence.h"
#include "calendar/CalendarReaderChild.h"
#include "calendar/CalendarStore.h"

#include <QHash>
#include <QSet>

#include <functional>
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
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    static constexpr int maxDepth = 3;
    // The bounds of one read of the whole folder.
    static constexpr qint64 maxFolderBytes = 24 * 1024 * 1024;
    static constexpr long maxFolderEvents = 50000;
    // What the kept events of the whole folder may hold, whatever its files hold within the bounds
    // above: occurrences, characters of titles and places (past these, in walk order, a file is
    // left out and what it gave let go), and bytes of texts kept to read events again (past these
    // an event keeps none, and is left out once its kept occurrences run out). About 18, 8 and
    // 8 MiB.
    struct KeptBounds {
        long occurrences = 200000;
        qint64 textChars = 4'000'000;
        qint64 sourceBytes = 8 * 1024 * 1024;
    };
    // The reader's CPU time one calendar text may take: a base and a share for its size. A 4 MiB
    // file of plain events takes under half a second on a fast machine; the share leaves room for
    // one several times slower.
    struct JobBudget {
        qint64 baseNs = 400'000'000;
        qint64 perMiBNs = 1'000'000'000;
        qint64 forBytes(qint64 bytes) const { return baseNs + perMiBNs * bytes / (1024 * 1024); }
    };
    // The least CPU a file's job is taken to cost when a read plans how many files it reads.
    static constexpr qint64 minJobCostNs = 2'000'000;
    // An event read again alone must last at least this long with what one read gives.
    static constexpr double minFollowSeconds = 120;
    // Lines of the calendar's file notes logged in a run at most.
    static constexpr int maxLoggedLines = 4096;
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
        std::function<qint64()> clockNs = {};       // a monotonic clock; empty: the system's
    };
    // The user's: the clock's locale and zone, $EMAIL.
    static Environment systemEnvironment();

    explicit CalendarFolderStore(Environment environment = systemEnvironment());
    ~CalendarFolderStore() override;

    CalendarReadOutcome read(const CalendarReadRequest& request) override;
    // The folders' watch: readable from a change until the next read takes it.
    int changeDescriptor() const override;

    // Every occurrence in [start, end) of the folder's files, in file and event order; the folder is
    // assumed readable. Also the paths the walk went through. `earliestOnly`: only those the
    // snapshot may keep (CalendarEventSelection::shortKept short and longKept long ones, the
    // earliest), in order of start.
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
    // Files whose events the last read left out in all or in part: unreadable, too costly, not read
    // yet for the allowance, past the folder's bounds, or with events too frequent to follow.
    int filesLeftOutLastRead() const { return leftOutFiles_; }

private:
    // One event's occurrences, and the window start they were read for.
    struct KeptEvent {
        IcsEventResult result;
        double windowStart = 0;
        bool leftOut = false;  // not followed until its file changes
    };
    // What one file gave, and the state of the file it was read from.
    struct FileEntry {
        enum class Kind { read, unreadable, tooCostly };
        Kind kind = Kind::read;
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        double windowStart = 0;  // the window it was read for
        double windowEnd = 0;
        int events = 0;          // its VEVENTs, counted against the folder's bound
        int leftOutEvents = 0;   // events not followed until it changes
        bool stale = false;      // the file changed, and what it gives now is still to be read
        bool pastKeptBound = false;  // left out, its events not kept: the folder's kept events were full
        quint64 lastRead = 0;    // the read that last kept it
        std::vector<KeptEvent> kept;  // the events with occurrences in the window
    };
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

    // Leaves `event` of the file at `path` out until the file changes, and logs it once for the file.
    void leaveOut(const QString& path, FileEntry& entry, KeptEvent& event, bool log = true);
    // Drops every listing and watch and what they told: no folder is read now.
    void forget();
    // Logs `line` once for `key` (the file, its state and the reason), while fewer than
    // `maxLoggedLines` keys are known.
    void logOnce(const QString& key, const QString& line);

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
    QSet<QString> logged_;
    CalendarCpuAllowance allowance_;
    CalendarReaderChild reader_;
    // Files a read stopped part way for the allowance (path → their identity then): read again only
    // when the allowance holds their whole budget.
    QHash<QString, QString> cutByAllowance_;
};

} // namespace kestrevane
