/*
 * Decides how playlist rows react to clicks, menus, title edits and drags, taking plain values and
 * returning plain values. The one thing changed from outside is the caller's click window, in
 * clipRowClick. Title edits rest on clipTitles, which brings three kinds of target to one list of
 * ids and titles; clipIds, commonTitle and id read that list, and savedTitle then settles what the
 * typed text becomes. For drags, draggedSet yields the ids that nearestTarget and edgeReveal pass
 * over.
 */
#include "screens/playlists/PlaylistRowRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantorel::PlaylistRowRules {

namespace {
// Depth of the band at both the top and the bottom edge, in the units of the row frames. In a
// container 400 high, edgeReveal reacts to a bottom beyond 372 or a top under 28.
constexpr double kEdgeBand = 28;
constexpr const char* kMadeOutcome = "Made";

// Compares with fixed ASCII characters, so the locale plays no part and the bytes of a multi-byte
// UTF-8 character never count as space.
bool isTitleSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmedTitle(const std::string& text) {
    // The text kept is the half-open range from `from` to `to`. Blank text ends with both equal,
    // which gives an empty string.
    size_t from = 0, to = text.size();
    while (from < to && isTitleSpace(text[from])) ++from;
    while (to > from && isTitleSpace(text[to - 1])) --to;
    return text.substr(from, to - from);
}
} // namespace

ClickResult clipRowClick(DoubleClickWindow<ClickTarget>& clicks, ClickTarget target, double now, bool modifierHeld) {
    // The window hears of each click, also one with a modifier, before the target is looked at.
    if (!clicks.registerClick(target, now, modifierHeld)) return ClickResult::select;
    return target == ClickTarget::row ? ClickResult::play : ClickResult::editTitle;
}

std::vector<RowMenuItem> standardItems(std::function<void()> play, std::function<void()> rename,
                                       std::function<void()> remove) {
    std::vector<RowMenuItem> items;
    // An empty function leaves its entry out, so the test has to come before the move.
    if (play) items.push_back({"play.fill", "Play", false, std::move(play)});
    if (rename) items.push_back({"pencil", "Rename\u2026", false, std::move(rename)});
    items.push_back({"trash", "Remove", true, std::move(remove)});
    return items;
}

bool dividerBefore(const std::vector<RowMenuItem>& items, size_t position) {
    // The first entry gets no divider, since nothing stands above it: "Remove" alone has none,
    // while after "Play" and "Rename…" it sits at position 2 and has one.
    return position > 0 && position < items.size() && items[position].isDestructive;
}

const std::vector<RowColor>& rowColorPalette() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The hex values carry no leading "#".
    static const std::vector<RowColor> palette = {{"Red", "ff5252"},    {"Orange", "ff9800"}, {"Yellow", "ffd700"},
                                                  {"Green", "4caf50"},  {"Blue", "2979ff"},   {"Purple", "9c27b0"},
                                                  {"White", "ffffff"},  {"Black", "000000"}};
    return palette;
}

std::optional<ClipDetailBadge> outcomeBadge(const std::optional<std::string>& outcome) {
    if (!outcome) return std::nullopt;
    // The match is case-sensitive: "made" or an empty outcome gets the red cross.
    if (*outcome == kMadeOutcome) return ClipDetailBadge{"checkmark.circle.fill", *outcome, "5adc8c"};
    return ClipDetailBadge{"xmark.circle.fill", *outcome, "ff5252"};
}

std::vector<ClipDetailLine> detailLines(const std::string& layers, const std::string& players,
                                        const std::string& notes) {
    std::vector<ClipDetailLine> lines;
    if (!layers.empty()) lines.push_back({"Layers", layers});
    if (!players.empty() && players != "\u2014") lines.push_back({"Players", players});
    if (!notes.empty()) lines.push_back({"Notes", notes});
    return lines;
}

std::vector<PlaylistClipTitleTarget::ClipTitle> PlaylistClipTitleTarget::clipTitles() const {
    // Takes the title as displayed, so commonTitle compares what the user sees.
    const auto pair = [](const PlaylistClipWithMetadata& e) { return ClipTitle{e.clip.id, e.displayTitle()}; };
    if (const auto* single = std::get_if<Single>(&value)) return {pair(single->entry)};
    if (const auto* bulk = std::get_if<Bulk>(&value)) {
        std::vector<ClipTitle> titles;
        for (const auto& e : bulk->entries) titles.push_back(pair(e));
        return titles;
    }
    // With the other two alternatives ruled out, std::get finds its type. A fourth alternative in
    // the variant would need its own branch above, or this throws.
    return std::get<BulkTitles>(value).titles;
}

std::vector<std::string> PlaylistClipTitleTarget::clipIds() const {
    std::vector<std::string> ids;
    for (const auto& t : clipTitles()) ids.push_back(t.id);
    return ids;
}

std::string PlaylistClipTitleTarget::commonTitle() const {
    const auto titles = clipTitles();
    // Must come before titles.front(), which needs at least one element. An empty result can thus
    // mean no clips, differing titles or a shared empty title.
    if (titles.empty()) return {};
    const bool same = std::ranges::all_of(titles, [&](const ClipTitle& t) { return t.title == titles.front().title; });
    return same ? titles.front().title : std::string();
}

// Follows the order of the entries, so the same clips in another order give another id. A bulk
// target of one clip still starts with "bulk-".
std::string PlaylistClipTitleTarget::id() const {
    std::string joined;
    for (const auto& clipId : clipIds()) {
        if (!joined.empty()) joined += '+';
        joined += clipId;
    }
    return (isSingle() ? "single-" : "bulk-") + joined;
}

std::optional<std::string> savedTitle(const PlaylistClipTitleTarget& target, const std::string& typed) {
    std::string title = trimmedTitle(typed);
    // Blank text for a single clip is returned as an empty title, which differs from none: "  "
    // gives "" for a single target and no value for a bulk one.
    if (title.empty() && !target.isSingle()) return std::nullopt;
    return title;
}

std::set<std::string> draggedSet(const std::string& dragged, const std::set<std::string>& multiSelected) {
    // Dragging a row from outside the selection leaves the selection behind: with a and b
    // selected, dragging c moves c alone.
    if (multiSelected.contains(dragged)) return multiSelected;
    return {dragged};
}

std::optional<std::string> nearestTarget(double y, const std::vector<std::string>& rows,
                                         const std::map<std::string, RowFrame>& frames,
                                         const std::set<std::string>& dragged) {
    std::optional<std::string> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const std::string& row : rows) {
        if (dragged.contains(row)) continue;
        const auto frame = frames.find(row);
        if (frame == frames.end()) continue;
        const double distance = std::abs(y - frame->second.middle());
        // Strictly less keeps the earlier row on a tie: with middles at 20 and 60 and y at 40,
        // both are 20 away and the first stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = row;
        }
    }
    return best;
}

std::optional<std::string> edgeReveal(const std::string& target, const std::vector<std::string>& rows,
                                      const std::map<std::string, RowFrame>& viewportFrames, double containerHeight,
                                      const std::set<std::string>& dragged) {
    // Written as a negation so that a NaN height is turned away too.
    if (!(containerHeight > 0)) return std::nullopt;
    const auto frame = viewportFrames.find(target);
    if (frame == viewportFrames.end()) return std::nullopt;
    const auto at = std::ranges::find(rows, target);
    if (at == rows.end()) return std::nullopt;
    // The bottom edge is tested first and settles the answer, so a row tall enough to reach into
    // both bands reveals downwards or not at all.
    if (frame->second.bottom > containerHeight - kEdgeBand) {
        const auto next = std::find_if(at + 1, rows.end(), [&](const std::string& r) { return !dragged.contains(r); });
        return next == rows.end() ? std::nullopt : std::optional(*next);
    }
    if (frame->second.top < kEdgeBand) {
        // A reverse iterator made from `at` points to the element before it, so the walk starts at
        // the row above the target and is empty when the target comes first.
        for (auto it = std::make_reverse_iterator(at); it != rows.rend(); ++it)
            if (!dragged.contains(*it)) return *it;
    }
    return std::nullopt;
}

const char* convertTypeMessage(PlaylistType to) {
    return to == PlaylistType::standalone
               ? "Standalone embeds every clip's video into this playlist so it no longer depends on the original "
                 "game files. This can take a moment and uses extra disk space."
               : "Reference switches clips back to linking their original source files. Playback will require the "
                 "original game video to stay in place.";
}

} // namespace vantorel::PlaylistRowRules
