/*
 * Turns a click or keyboard step on a moment into the selected ids, the range anchor, the current
 * moment and, for a plain one, the clip to play. The anchor set by a plain click is what a later
 * extending click measures from, so the calls build on each other.
 */
#include "state/PlaybackSelection.h"

#include <algorithm>

#include "engines/tagging/MomentClipboard.h"

namespace vantorel {

namespace {

std::optional<size_t> rowOf(const std::vector<Moment>& rows, const std::string& id) {
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const Moment& row) { return row.id == id; });
    if (it == rows.end()) return std::nullopt;
    return static_cast<size_t>(it - rows.begin());
}

} // namespace

std::optional<Clip> clipForMoment(const Moment& moment, const std::string& gameId) {
    return MomentClipboard::clipFor(moment, gameId);
}

std::optional<Clip> PlaybackSelection::select(const Moment& moment, Click click, NavigationDirection direction,
                                              const std::vector<Moment>& tableRows,
                                              const std::optional<std::string>& currentGameId) {
    lastNavigationDirection = direction;
    switch (click) {
    case Click::extend: {
        const auto anchorRow = selectionAnchorId.get() ? rowOf(tableRows, *selectionAnchorId.get()) : std::nullopt;
        const auto clickedRow = rowOf(tableRows, moment.id);
        if (anchorRow && clickedRow) {
            // The anchor may lie below the click: anchor row 5 and clicked row 2 select rows 2 to
            // 5. The anchor stays, so extending to row 7 next selects 5 to 7.
            const auto [low, high] = std::minmax(*anchorRow, *clickedRow);
            std::set<std::string> ids;
            for (size_t row = low; row <= high; ++row) ids.insert(tableRows[row].id);
            selectedMomentIds = std::move(ids);
        } else {
            // Without an anchor, or when either row is not in the table, the click starts a new
            // selection and anchor.
            selectedMomentIds = std::set<std::string>{moment.id};
            selectionAnchorId = moment.id;
        }
        selectedMoment = moment;
        return std::nullopt;
    }
    case Click::toggle:
        selectedMomentIds.modify([&](auto& ids) {
            // erase answers 0 when the id was not selected, and then it is added. The anchor does
            // not move.
            if (!ids.erase(moment.id)) ids.insert(moment.id);
        });
        selectedMoment = moment;
        return std::nullopt;
    case Click::plain:
        break;
    }
    selectedMoment = moment;
    selectedMomentIds = std::set<std::string>{moment.id};
    selectionAnchorId = moment.id;
    if (!currentGameId) return std::nullopt;
    auto clip = clipForMoment(moment, *currentGameId);
    if (clip) selectedClip = *clip; // a running moment keeps the clip shown
    return clip;
}

PlaybackSelection& PlaybackSelection::fallback() {
    // Never deleted, so it does not depend on the order in which statics are destroyed at exit.
    static auto* selection = new PlaybackSelection();
    return *selection;
}

} // namespace vantorel
