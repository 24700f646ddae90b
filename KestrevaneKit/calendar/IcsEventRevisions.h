#pragma once
// Which VEVENTs of one calendar give its answer. A UID names an event and a UID with a
// RECURRENCE-ID one instance of it; a calendar may hold several revisions of either (a series
// written again with a new rule, an instance moved twice). Of each, the highest SEQUENCE is the
// event as it stands, and of equal ones the later in the file. A VEVENT without a UID stands alone.
// An instance the standing series leaves out (EXDATE) and that was last changed before it (a lower
// SEQUENCE) was deleted after it was moved: it stands no more. One changed since stands.
#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace kestrevane {

struct IcsEventRevision {
    QString uid;                     // empty: stands alone
    std::optional<double> instance;  // the instance it replaces (a RECURRENCE-ID); none for the series
    int sequence = 0;
    std::set<double> leftOut;        // a series': the instances its EXDATEs name
};

// For each revision, in the file's order: whether it is the one that stands.
std::vector<bool> standingRevisions(const std::vector<IcsEventRevision>& revisions);

} // namespace kestrevane
