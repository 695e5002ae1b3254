/*
 * Turns a batch tally into one message by testing its counts from worst outcome to best. Each row
 * relies on the earlier ones having returned, so their order matters.
 */
#include "playlist/PlaylistAddSummary.h"

#include <fmt/format.h>

namespace vantorel {

PlaylistAddSummary::Message PlaylistAddSummary::message(const PlaylistAddCounts& counts,
                                                        const std::string& playlistName) {
    // The message arguments hold long long, the type that %lld in the keys names.
    const long long a = counts.added, b = counts.alreadyThere, f = counts.failed;
    using S = DiagnosticSeverity;
    const std::string alreadyLog = fmt::format("{} clip(s) already in the playlist, none added", b);
    const std::string addedLog = fmt::format("added {} clip(s) to playlist, {} already there", a, b);
    // The first matching row wins; the rows with failures leave the clips already there unsaid.
    if (f > 0 && a > 0)
        return {"Added %1$lld clips, %2$lld failed", {a, f}, S::warning,
                fmt::format("added {} clip(s) to playlist, {} failed", a, f)};
    if (f > 0) return {"Failed to add clips to playlist", {}, S::error, fmt::format("adding {} clip(s) to a playlist failed", f)};
    // From here on f is 0, so a alone tells whether the batch changed the playlist.
    if (a == 0 && b == 1) return {"That clip was already in %@", {playlistName}, S::info, alreadyLog};
    if (a == 0 && b > 1) return {"All %1$lld clips were already in %2$@", {b, playlistName}, S::info, alreadyLog};
    if (a == 1 && b == 0) return {"Added to %@", {playlistName}, S::success, "clip added to playlist"};
    if (b == 0) return {"Added %1$lld clips to %2$@", {a, playlistName}, S::success, addedLog};
    // Both counts are above zero here: 3 added and 2 already there give the arguments 3, the name
    // and 2, matching the numbered placeholders.
    return {"Added %1$lld clips to %2$@ (%3$lld already there)", {a, playlistName, b}, S::success, addedLog};
}

} // namespace vantorel
