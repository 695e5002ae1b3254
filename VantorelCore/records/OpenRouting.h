#pragma once

#include <optional>
#include <string>

namespace vantorel {

enum class OpenDecision { focusExisting, fillInPlace, spawnNewTab };

// How something the user opens is shown.
struct OpenRouting {
    static OpenDecision decide(bool alreadyOpen, bool canFillInPlace) {
        if (alreadyOpen) return OpenDecision::focusExisting;
        return canFillInPlace ? OpenDecision::fillInPlace : OpenDecision::spawnNewTab;
    }
};

enum class VideoPlayerType { mainPlayer, clipPopup, momentsPlayer, capturePlayer, annotationPlayer };

// Which video player holds the focus, and which screen and context are active. The changes
// answer nothing when they would change nothing.
struct FocusRouting {
    struct State {
        VideoPlayerType focusedPlayer = VideoPlayerType::mainPlayer;
        std::string activeScreen;
        std::string activeContextId; // may be empty
        bool operator==(const State&) const = default;
    };

    static std::optional<State> focus(VideoPlayerType player, const State& state);
    // An empty context keeps the current one.
    static std::optional<State> activate(const std::string& screen, const std::string& contextId, const State& state);
    static bool isActive(const std::string& screen, const std::string& contextId, const State& state);
    static bool isFocused(VideoPlayerType player, const State& state) { return state.focusedPlayer == player; }
    static bool isFocused(VideoPlayerType player, const std::string& screen, const State& state) {
        return state.focusedPlayer == player && state.activeScreen == screen;
    }
};

} // namespace vantorel
