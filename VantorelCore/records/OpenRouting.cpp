/*
 * Computes changes of focus and of the active screen without holding any state: the caller passes
 * the current State and gets back an altered copy to adopt, or nothing when it already fits.
 */
#include "records/OpenRouting.h"

namespace vantorel {

std::optional<FocusRouting::State> FocusRouting::focus(VideoPlayerType player, const State& state) {
    if (state.focusedPlayer == player) return std::nullopt;
    State next = state;
    next.focusedPlayer = player;
    return next;
}

bool FocusRouting::isActive(const std::string& screen, const std::string& contextId, const State& state) {
    return screen == state.activeScreen && (contextId.empty() || contextId == state.activeContextId);
}

std::optional<FocusRouting::State> FocusRouting::activate(const std::string& screen, const std::string& contextId,
                                                          const State& state) {
    if (isActive(screen, contextId, state)) return std::nullopt;
    State next = state;
    next.activeScreen = screen;
    // With screen A and context 7 active, activating B with an empty context gives B with context
    // 7.
    if (!contextId.empty()) next.activeContextId = contextId;
    return next;
}

} // namespace vantorel
