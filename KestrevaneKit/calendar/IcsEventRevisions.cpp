#include "calendar/IcsEventRevisions.h"

#include <map>
#include <utility>

namespace kestrevane {

std::vector<bool> standingRevisions(const std::vector<IcsEventRevision>& revisions) {
    std::vector<bool> standing(revisions.size(), false);
    // UID and instance → the revision standing so far.
    std::map<std::pair<QString, std::optional<double>>, std::size_t> best;
    for (std::size_t i = 0; i < revisions.size(); ++i) {
        const IcsEventRevision& revision = revisions[i];
        if (revision.uid.isEmpty()) {
            standing[i] = true;
            continue;
        }
        auto [at, added] = best.try_emplace({revision.uid, revision.instance}, i);
        if (added) {
            standing[i] = true;
        } else if (revision.sequence >= revisions[at->second].sequence) {
            standing[at->second] = false;
            standing[i] = true;
            at->second = i;
        }
    }
    return standing;
}

} // namespace kestrevane
