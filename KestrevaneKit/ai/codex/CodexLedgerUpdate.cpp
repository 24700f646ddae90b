#include "ai/codex/CodexCostLedger.h"

#include "ai/LogFile.h"
#include "ai/codex/CodexRolloutWalk.h"
#include "core/Log.h"

#include <absl/container/flat_hash_map.h>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <vector>

namespace kestrevane {

namespace {

bool sameDay(const AICalendar& calendar, Date a, Date b) { return calendar.localDate(a) == calendar.localDate(b); }

// Drops the entries dated before `start` (without copying a list that has none).
void pruneBefore(QList<CodexCostLedger::Entry>& entries, Date start) {
    const auto old = [start](const CodexCostLedger::Entry& entry) { return entry.date < start; };
    if (std::any_of(entries.cbegin(), entries.cend(), old)) {
        entries.removeIf(old);
    }
}

// Keeps the first `room` entries of a file that holds more.
void capTo(CodexCostLedger::FileCache& file, qsizetype room, Date now) {
    if (file.entries.size() > room) {
        file.entries.resize(room);
        file.markIncomplete(now, now);
    }
}

bool shouldReset(const CodexCostLedger::FileCache& stored, const CodexRolloutItem& item) {
    return stored.inode != item.inode || item.size < stored.size ||
           (item.size == stored.size && item.modified != stored.modified);
}

// The de-duplicated entries of the window from all files (paths in ascending order, each file
// in file order): the first entry of an id wins, unless a later one has a breakdown it lacks.
// The choice and the sort work on pointers to the files' entries; each chosen entry is copied once.
QList<CodexCostLedger::Entry> rebuildEntries(const CodexCostLedger::Files& files, Date windowStart, Date now,
                                             bool& complete) {
    using Entry = CodexCostLedger::Entry;
    qsizetype total = 0;
    for (const auto& [path, file] : files) {
        total += file.entries.size();
    }
    total = std::min<qsizetype>(total, CodexCostLedger::kMaxEntries);
    // Each chosen entry with its date, so that the sort reads no entry.
    std::vector<std::pair<Date, const Entry*>> chosen;
    chosen.reserve(static_cast<std::size_t>(total));
    absl::flat_hash_map<std::string_view, std::size_t> index;  // views of ids held by the files' entries
    index.reserve(static_cast<std::size_t>(total));
    for (const auto& [path, file] : files) {
        for (const Entry& entry : file.entries) {
            if (entry.date < windowStart || entry.date > now) {
                continue;
            }
            const auto [it, added] = index.try_emplace(std::string_view(entry.id), chosen.size());
            if (!added) {
                std::pair<Date, const Entry*>& kept = chosen[it->second];
                if (!kept.second->tokens && entry.tokens) {
                    kept = {entry.date, &entry};
                }
                continue;
            }
            if (chosen.size() >= static_cast<std::size_t>(CodexCostLedger::kMaxEntries)) {
                complete = false;
                goto done;
            }
            chosen.emplace_back(entry.date, &entry);
        }
    }
done:
    std::stable_sort(chosen.begin(), chosen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Entry> collected;
    collected.reserve(static_cast<qsizetype>(chosen.size()));
    for (const auto& [date, entry] : chosen) {
        collected.push_back(*entry);
    }
    return collected;
}

} // namespace

Date CodexCostLedger::windowStart(Date now, const AICalendar& calendar) {
    const Date month = calendar.startOfMonth(now);
    const Date back14 = calendar.startOfDayAdding(now, -14);
    return std::min(month, back14);
}

bool CodexCostLedger::reusable(const CodexCostLedger& previous, Date now, const AICalendar& calendar) {
    const double age = now.secondsSince(previous.scannedAt);
    return age >= 0 && age < kReuseInterval && sameDay(calendar, now, previous.scannedAt);
}

CodexCostLedger CodexCostLedger::update(const QString& root, const std::optional<CodexCostLedger>& previous, Date now,
                                        std::int64_t byteBudget, const std::optional<QString>& fileURL,
                                        const CancellationToken* cancel, const AICalendar& calendar,
                                        const CodexRolloutTree* walked) {
    // 1. Reuse a scan of the last minute on the same day.
    if (previous && reusable(*previous, now, calendar)) {
        return *previous;
    }
    CodexCostLedger ledger = previous ? *previous : CodexCostLedger{};
    if (!previous && fileURL) {
        ledger.files = load(*fileURL, root, cancel);
    }
    ledger.scannedAt = now;
    ledger.complete = true;
    const Date start = windowStart(now, calendar);

    const JsonlLineFilter filter{{kCodexTokenCountMarker, kCodexTurnContextMarker, kCodexSessionMetaMarker},
                                 kCodexNeedleWindow};
    CodexLineDecoder decoder;
    // The turns of the file being read; kept between files, so its memory is reused.
    std::vector<Entry> gathered;
    LineContext context{start, kMaxEntries, now, &decoder, &gathered, true};

    bool changed = false;
    int filesTaken = 0;
    qsizetype entriesKept = 0;
    std::int64_t bytesPlanned = 0;
    QSet<QString> seen;

    const auto finishFile = [&](const FileCache& file, const CodexRolloutItem& item) {
        entriesKept += file.entries.size();
        // Bytes left unread make the ledger incomplete, unless the file was read to its end and
        // they are only an unfinished last line (a crash mid-write): the file then counts as
        // complete up to its last full line, and the line is read once it is finished.
        const bool unread = file.offset < item.size && !(file.size == item.size && file.modified == item.modified);
        if ((!file.complete && (!file.incompleteAt || *file.incompleteAt >= start)) || unread) {
            ledger.complete = false;
        }
    };

    const auto visit = [&](const CodexRolloutItem& item) {
        if (cancel != nullptr && cancel->isCancelled()) {
            return false;
        }
        if (!item.statOk) {
            ledger.complete = false;
            logLine(CodexTexts::metadataUnavailable(item.error));
            return true;
        }
        if (!item.isRegular || item.isSymlink || item.modified < start) {
            return true;
        }
        if (++filesTaken > kMaxFiles) {
            return false;
        }
        seen.insert(item.path);

        const auto found = ledger.files.find(item.path);
        const bool reset = found == ledger.files.end() || shouldReset(found->second, item);
        const FileCache base = reset ? FileCache::fresh(item.inode) : FileCache{};
        const FileCache& current = reset ? base : found->second;
        const qsizetype room = std::max<qsizetype>(0, kMaxEntries - entriesKept);

        // Unchanged files are not opened; a grown one is read on from its offset, within the budget.
        std::uint64_t readLength = 0;
        std::uint64_t readStart = 0;
        bool reachesEnd = false;
        if (!(current.size == item.size && current.modified == item.modified)) {
            readStart = item.size < current.offset ? 0 : current.offset;
            const std::int64_t budgetLeft = byteBudget - bytesPlanned;
            const std::uint64_t rest = item.size - readStart;
            if (budgetLeft > 0 && rest > 0) {
                readLength = std::min<std::uint64_t>(static_cast<std::uint64_t>(budgetLeft), rest);
                reachesEnd = rest <= static_cast<std::uint64_t>(budgetLeft);
                bytesPlanned += static_cast<std::int64_t>(readLength);
            }
        }

        if (readLength == 0) {
            FileCache& stored = found != ledger.files.end() ? found->second : ledger.files[item.path];
            if (reset) {
                stored = base;
            }
            pruneBefore(stored.entries, start);
            capTo(stored, room, now);
            if (!(stored.size == item.size && stored.modified == item.modified) && item.size == readStart) {
                stored.size = item.size;
                stored.modified = item.modified;
            }
            finishFile(stored, item);
            return true;
        }

        FileCache work = current;
        pruneBefore(work.entries, start);
        capTo(work, room, now);
        context.room = static_cast<int>(room);
        const JsonlReadOutcome outcome =
            readJsonlFile(item.path, readStart, readLength, false, filter, cancel,
                          [&](std::string_view line) { handleLine(line, work, context); });
        changed = true;
        // The file's list grows once, by exactly the turns read.
        if (!gathered.empty()) {
            work.entries.reserve(work.entries.size() + static_cast<qsizetype>(gathered.size()));
            std::move(gathered.begin(), gathered.end(), std::back_inserter(work.entries));
            gathered.clear();
        }
        if (outcome.status != JsonlReadOutcome::Status::finished) {
            ledger.complete = false;
            logLine(CodexTexts::metadataUnavailable(
                outcome.status == JsonlReadOutcome::Status::cancelled ? QStringLiteral("%1: cancelled").arg(item.path)
                                                                      : outcome.error));
            return true;  // the stored state of the file stays as it was
        }
        // Always a line start: an unfinished last line (also one being skipped) is read again.
        work.offset = outcome.state.resumeOffset(outcome.endOffset);
        if (reachesEnd) {
            work.size = item.size;
            work.modified = item.modified;
        }
        FileCache& stored = ledger.files[item.path];
        stored = std::move(work);
        finishFile(stored, item);
        return true;
    };
    const CodexWalkResult walk =
        walked ? replayCodexRollouts(*walked, visit) : walkCodexRollouts(codexSessionsFolder(root), visit);

    // 6. A sessions folder that cannot be read empties the ledger. Its entries are replaced, so
    // the revision moves on and no stale cost stays on screen as available.
    if (!walk.opened) {
        const bool alreadyEmpty = previous && previous->files.empty() && previous->entries.isEmpty() && !previous->complete;
        ledger.files.clear();
        ledger.entries.clear();
        ledger.complete = false;
        if (!alreadyEmpty) {
            ledger.revision = (previous ? previous->revision : 0) + 1;
        }
        return ledger;
    }

    bool removedAny = false;
    if (walk.stopped) {
        ledger.complete = false;  // cancelled or over the file limit: keep every path, save nothing
    } else {
        if (walk.hadErrors) {
            ledger.complete = false;
        }
        for (auto it = ledger.files.begin(); it != ledger.files.end();) {
            if (!seen.contains(it->first)) {
                it = ledger.files.erase(it);
                removedAny = true;
            } else {
                ++it;
            }
        }
        // A clock set back makes the save due at once rather than stalling it for as long.
        const double sinceSave = now.secondsSince(ledger.persistedAt);
        if (fileURL && (changed || removedAny) && !walk.hadErrors && (sinceSave >= kSaveInterval || sinceSave < 0)) {
            ledger.persistedAt = now;
            save(ledger.files, *fileURL, root);
        }
    }

    // 11. Keep the entry list when nothing could have changed it.
    if (previous && !changed && ledger.files.size() == previous->files.size() && !walk.stopped &&
        ledger.complete == previous->complete && sameDay(calendar, now, previous->scannedAt)) {
        qsizetype leading = 0;
        // Read through the const accessor: the list is shared with the previous ledger, and a
        // writable access would copy every entry.
        while (leading < ledger.entries.size() && ledger.entries.at(leading).date < start) {
            ++leading;
        }
        if (leading > 0) {
            ledger.entries.remove(0, leading);
            ledger.revision += 1;
        }
        return ledger;
    }
    ledger.revision = (previous ? previous->revision : 0) + 1;
    ledger.entries = rebuildEntries(ledger.files, start, now, ledger.complete);
    return ledger;
}

} // namespace kestrevane
