/*
 * Turns chosen moments into the sides of a compare and opens it over the playback screen.
 * compareSources holds the rule for what can be compared; canCompare asks it for a yes or no and
 * openCompare uses its result, so the menu and the action agree. A request from a panel on another
 * screen first switches to playback and then opens from the event loop.
 */
#include "screens/playback/PlaybackView.h"

#include <algorithm>

#include "project/ProjectSource.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "records/CompareSource.h"
#include "screens/compare/CompareSession.h"
#include "state/AppScreen.h"
#include "state/NavigationState.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSession.h"
#include "state/ScreenCompanions.h"

namespace vantorel {

// The moments come by value so that sorting leaves the caller's list alone. Starts of 9000 and
// 4000 ms put the second one first, and equal starts keep their order. Without a current game
// there is no result.
std::optional<std::vector<CompareSource>> PlaybackView::compareSources(std::vector<Moment> moments) const {
    auto& c = *controller_;
    const auto gameId = c.environment().currentGameId ? c.environment().currentGameId() : std::nullopt;
    if (!gameId) return std::nullopt;
    // The earlier moment is side A.
    std::ranges::stable_sort(moments, {}, &Moment::startTimestampMs);
    std::optional<std::string> gameName;
    if (navigation_ && navigation_->currentGame()) gameName = navigation_->currentGame()->displayName();
    return CompareSource::sources(moments, *gameId, gameName, c.tableData().originalMomentNumbers.get(),
                                  firstSelectedAngleIndex());
}

// Ids that match no loaded moment are dropped before the test.
bool PlaybackView::canCompare(const std::set<std::string>& ids) const {
    std::vector<Moment> moments;
    for (const Moment& m : controller_->session().allMoments.get())
        if (ids.contains(m.id)) moments.push_back(m);
    return compareSources(std::move(moments)).has_value();
}

// Follows the order of the available angles, not that of the choice: of A, B and C with B and C
// chosen, the result is 1. No match gives 0, the same as the first angle.
int PlaybackView::firstSelectedAngleIndex() const {
    const auto& session = controller_->session();
    const auto& angles = session.availableAngles.get();
    const auto& chosen = session.selectedAngles.get();
    for (size_t i = 0; i < angles.size(); ++i)
        if (chosen.contains(angles[i])) return static_cast<int>(i);
    return 0;
}

void PlaybackView::openCompare(const std::vector<Moment>& moments) {
    auto& c = *controller_;
    auto sources = compareSources(moments);
    if (!sources) return;
    const auto& env = c.environment();
    if (env.footage == nullptr || !c.hasDatabase()) return;
    // The same guard, log line and toast as every other action that needs the bundle.
    const auto bundle = requireProjectBundle([&env]() -> std::optional<ProjectBundle> {
        const auto path = env.bundlePath ? env.bundlePath() : std::nullopt;
        if (!path) return std::nullopt;
        ProjectBundle found;
        found.bundlePath = *path;
        return found;
    }, BundleAction::openCompare);
    if (!bundle) return;
    // Playback is paused only after every check has passed, so a refused compare leaves it
    // running.
    c.session().pauseEverything();
    auto session = std::make_unique<CompareSession>(std::move(*sources),
                                                    CompareFootage::games(env.footage, c.gameStore(), bundle->bundlePath),
                                                    compareOptions);
    c.session().compare->open(std::move(session));
}

// Opens directly when playback is the current screen or there is no navigation to ask. Otherwise
// the moments are copied into the posted call, as the caller's list may be gone when it runs.
void PlaybackView::compareMomentsFromPanel(const std::vector<Moment>& moments) {
    if (!navigation_ || navigation_->currentScreen() == AppScreen::playback) return openCompare(moments);
    navigation_->navigate(AppScreen::playback);
    QPointer<PlaybackView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, moments] {
            if (self) self->openCompare(moments);
        },
        Qt::QueuedConnection);
}

} // namespace vantorel
