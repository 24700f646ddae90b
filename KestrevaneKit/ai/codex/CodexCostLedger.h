#pragma once
// The Codex cost ledger: per rollout file, how far it was read and the priced turns it held; and
// from all files together the de-duplicated turns of the accounting window (the month to date and
// at least the last 14 days). Only the per-file state is stored, in "codex-cost-ledger.json".
//
//   update       CodexLedgerUpdate.cpp   incremental walk and read of the rollouts
//   handleLine   CodexLedgerLine.cpp     what one rollout line does to its file's state
//   load / save  CodexLedgerFile.cpp     the ledger file
//   costSummary  CodexCostSummary.cpp    the cost fields of the snapshot
#include "ai/AICalendar.h"
#include "ai/AITexts.h"
#include "ai/CancellationToken.h"
#include "ai/codex/CodexLineDecoder.h"
#include "ai/codex/CodexRolloutFormat.h"
#include "core/AITokenBreakdown.h"
#include "core/CodexSnapshot.h"
#include "core/Date.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrevane {

struct CodexRolloutTree;

struct CodexCostLedger {
    // One priced turn.
    struct Entry {
        std::string id;      // 15 lower-case hex digits, equal for the same turn in any file (held inline)
        Date date;
        QString model;
        QString project;
        double recordedTokens = 0;
        std::optional<AITokenBreakdown> tokens;  // present when the turn's breakdown is consistent

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // The state of one rollout file.
    struct FileCache {
        std::uint64_t inode = 0;
        std::uint64_t size = 0;      // size when last read to its end
        std::uint64_t offset = 0;    // where the next read starts; always a line start
        Date modified = kCodexDistantPast;  // date when last read to its end
        QString model = CodexTexts::unknownModel();
        QString project = CodexTexts::unattributed();
        std::optional<double> cumulative;
        QList<Entry> entries;  // in file order (shared on copy)
        bool complete = true;
        std::optional<Date> incompleteAt;
        bool inheritsHistory = false;

        static FileCache fresh(std::uint64_t inode) {
            FileCache cache;
            cache.inode = inode;
            return cache;
        }

        // The file lost a turn at `at` (the current time `now` when absent).
        void markIncomplete(std::optional<Date> at, Date now) {
            const Date when = at.value_or(now);
            complete = false;
            incompleteAt = incompleteAt && *incompleteAt > when ? *incompleteAt : when;
        }

        friend bool operator==(const FileCache&, const FileCache&) = default;
    };

    using Files = std::map<QString, FileCache>;

    Files files;
    QList<Entry> entries;  // the window's turns, by date ascending, at most kMaxEntries (shared on copy)
    bool complete = false;
    Date scannedAt = kCodexDistantPast;
    std::int64_t revision = 0;   // raised whenever `entries` may have changed
    Date persistedAt = kCodexDistantPast;

    friend bool operator==(const CodexCostLedger&, const CodexCostLedger&) = default;

    static constexpr int kMaxFiles = 2000;
    static constexpr int kMaxEntries = 200000;
    // What the ledger file holds in all, over every root: the roots are Codex folders of one user,
    // whose sessions of a window are one person's work, so the file holds at most twice what one
    // update keeps, in at most as many roots as the Claude usage cache.
    static constexpr int kMaxStoredRoots = 64;
    static constexpr int kMaxStoredFiles = 2 * kMaxFiles;
    static constexpr int kMaxStoredEntries = 2 * kMaxEntries;
    static constexpr std::int64_t kServiceByteBudget = 268435456;
    static constexpr std::uint64_t kMaxFileBytes = 134217728;
    static constexpr double kSaveInterval = 300;
    static constexpr double kReuseInterval = 60;

    // --- update (CodexLedgerUpdate.cpp)

    // Brings `previous` up to date with the rollouts under `root`. Never fails; problems are
    // logged and show in `complete`. Its one write is the ledger file (`fileURL`, when given).
    // `walked`, when given, is a walk of the root's sessions folder made in this poll, used
    // instead of walking again.
    static CodexCostLedger update(const QString& root, const std::optional<CodexCostLedger>& previous, Date now,
                                  std::int64_t byteBudget, const std::optional<QString>& fileURL,
                                  const CancellationToken* cancel = nullptr,
                                  const AICalendar& calendar = AICalendar::current(),
                                  const CodexRolloutTree* walked = nullptr);

    // True when `update` hands `previous` back as it is: it was made in the last minute, on the
    // same day.
    static bool reusable(const CodexCostLedger& previous, Date now, const AICalendar& calendar);

    // The first instant of the accounting window: the start of the month, or 14 days before the
    // start of today when that is earlier.
    static Date windowStart(Date now, const AICalendar& calendar);

    // --- one line (CodexLedgerLine.cpp)

    struct LineContext {
        Date windowStart;
        int room = kMaxEntries;  // entries the file may hold in this update
        Date now;
        CodexLineDecoder* decoder = nullptr;
        // When set, the turns a read finds are gathered here (after the file's own) rather than
        // in the file's list, which the reader then grows once by all of them.
        std::vector<Entry>* gathered = nullptr;
        // True when the kJsonlLinePadding bytes after each line are readable (lines delivered by
        // readJsonlFile), so a line is decoded where it lies.
        bool linesPadded = false;
        // The model whose UTF-8 bytes the turn ids were last made with.
        QString idModel{};
        std::string idModelUtf8{};
    };

    static void handleLine(std::string_view line, FileCache& file, LineContext& context);

    // A count: a finite number within 0 … 2^63.
    static std::optional<double> tokenCount(CodexJsonNumber value) { return CodexValues::tokenCount(value); }

    // The turn id: the first 15 hex digits of the SHA-256 of the id input (`model` in UTF-8).
    static std::string entryId(double cumulative, std::string_view model, std::string_view timestamp,
                               std::string_view canonicalUsage);

    // --- the file (CodexLedgerFile.cpp)

    // $XDG_DATA_HOME/Kestrevane/codex-cost-ledger.json
    static QString fileURL();
    // The stored files of `rootPath`; none when the file is unusable, a root of it holds more files
    // or turns than an update keeps (kMaxFiles, kMaxEntries), all its roots more than a file holds
    // (kMaxStoredRoots, kMaxStoredFiles, kMaxStoredEntries: counted as the read meets them), or the
    // read was cancelled.
    // `step`, when given, is called at each member the read checks `cancel` at, right after it.
    static Files load(const QString& file, const QString& rootPath, const CancellationToken* cancel = nullptr,
                      const ReadStep& step = {});
    // Writes `files` as the root's member, keeping the other roots, in the file's order, while with
    // it they stay within what a load takes (the others are left out of a file past those bounds),
    // a block at a time. False (logged) on failure.
    static bool save(const Files& files, const QString& file, const QString& rootPath);

    // --- costs (CodexCostSummary.cpp)

    // The snapshot with its cost fields computed from the ledger's entries.
    static CodexSnapshot costSummary(const CodexSnapshot& snapshot, Date now, const AICalendar& calendar,
                                     const CodexCostLedger& ledger);
    // Copies exactly the cost fields.
    static void copyCostFields(CodexSnapshot& destination, const CodexSnapshot& source);
};

} // namespace kestrevane
