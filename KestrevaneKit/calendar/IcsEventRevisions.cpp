/*
 * Picks the standing VEVENTs in two passes: the first settles every UID and instance pair by
 * SEQUENCE, and the second, which needs those winners, drops instances that their series has since
 * left out.
 */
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
            // For one key, sequences 1, 3, 2, 3 in file order leave the fourth standing: 3 beats
            // 1, 2 changes nothing, and the equal 3 takes over.
            standing[at->second] = false;
            standing[i] = true;
            at->second = i;
        }
    }
    // An instance deleted by a later revision of its series.
    for (const auto& [key, i] : best) {
        if (!key.second) {
            continue;
        }
        auto series = best.find({key.first, std::nullopt});
        if (series == best.end()) {
            continue;
        }
        const IcsEventRevision& master = revisions[series->second];
        // The comparison is strict, so an instance with the same SEQUENCE as its series stays.
        if (master.sequence > revisions[i].sequence && master.leftOut.contains(*key.second)) {
            standing[i] = false;
        }
    }
    return standing;
}

} // namespace kestrevane
