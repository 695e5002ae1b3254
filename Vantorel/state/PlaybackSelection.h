#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/Clip.h"
#include "records/Moment.h"
#include "services/Published.h"

namespace vantorel {

enum class NavigationDirection { none, up, down };

// What is selected on the playback screen: the current moment, the table's selected ids, the
// anchor of a range, the clip played for the current moment and how it was reached. One per
// window; it survives leaving the screen.
class PlaybackSelection : public SessionObject {
    Q_OBJECT
public:
    // Shift wins when Shift and Ctrl are both held.
    enum class Click { plain, toggle, extend };

    using SessionObject::SessionObject;

    Published<std::optional<Moment>> selectedMoment{this};
    Published<std::set<std::string>> selectedMomentIds{this};
    Published<std::optional<std::string>> selectionAnchorId{this};
    Published<std::optional<Clip>> selectedClip{this};
    Published<NavigationDirection> lastNavigationDirection{this, NavigationDirection::none};

    // A click on a table row or a keyboard step. A plain click or step on a closed moment of the
    // window's current game makes its clip the selected one and answers it, for the screen to
    // pause its player and load it; otherwise none.
    std::optional<Clip> select(const Moment& moment, Click click, NavigationDirection direction,
                               const std::vector<Moment>& tableRows, const std::optional<std::string>& currentGameId);

    // The selection of views outside any project window.
    static PlaybackSelection& fallback();
};

// The clip of a closed moment: same id, the game, its start and end, the category as title.
std::optional<Clip> clipForMoment(const Moment& moment, const std::string& gameId);

} // namespace vantorel
