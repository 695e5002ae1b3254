#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "engines/assistant/AssistantNavigation.h"
#include "engines/assistant/ProposedAction.h"
#include "records/MomentButton.h"
#include "records/Moment.h"
#include "ui/GlobalToast.h"

namespace vantorel {

class DatabaseManager;
class PlaylistManager;

// Carries out what an assistant reply proposes, on the analysis open in one window, once the
// analyst confirmed it; the preview only reads. Games are named by their labels. Main thread only.
class AIActionExecutor {
public:
    struct Preview {
        std::string summary; // English, built here
        bool executable = false;
    };
    struct Executed {
        ToastText message;
    };
    struct ExecutionFailure {
        ToastText message;
    };
    using Result = std::expected<Executed, ExecutionFailure>;

    struct Matches {
        std::vector<Moment> moments;
        std::vector<std::string> problems; // names that resolved to nothing, for previews
    };

    // Opens the window's clip player on moments, starting at one of them.
    using ClipPlayerOpener = std::function<void(const std::vector<std::string>& momentIds, const std::string& startingAt)>;

    static constexpr const char* kDraftPalette[] = {"2979ff", "5adc8c", "ff9800", "9c27b0", "e53935", "00acc1"};
    static constexpr size_t kNotePreviewLength = 120;

    static constexpr const char* kNoProjectOpen = "No project open";
    static constexpr const char* kNoMomentsMatch = "No moments match those filters";
    static constexpr const char* kPlaylistNotCreated = "Couldn't create the playlist.";
    static constexpr const char* kNoGameCalled = "No game called \u201c%@\u201d in this analysis";
    static constexpr const char* kNoteNotSaved = "Couldn't save the note";
    static constexpr const char* kUnsupportedAction = "Unsupported action";
    static constexpr const char* kPlaylistCreated = "Created \u201c%1$@\u201d with %2$lld clips";
    static constexpr const char* kPlayingOne = "Playing %lld moment";
    static constexpr const char* kPlaying = "Playing %lld moments";
    static constexpr const char* kJumped = "Jumped to %@";
    static constexpr const char* kOpenedAt = "Opened %1$@ at %2$@";
    static constexpr const char* kDraftOpen = "Draft \u201c%@\u201d is open in the Blueprint editor \u2014 review and Save";
    static constexpr const char* kNoteAdded = "Note added to %@";

    // The window that builds it hands in how its clip player opens.
    AIActionExecutor(DatabaseManager& database, AssistantNavigation& navigation, PlaylistManager& playlists,
                     ClipPlayerOpener openClipPlayer);

    Preview preview(const ProposedAction& action) const;
    Result execute(const ProposedAction& action) const;

    Matches matchingMoments(const ProposedActionFilters& filters) const;
    static std::vector<Moment> orderedAndLimited(std::vector<Moment> moments, const ProposedActionFilters& filters);
    // "m:ss", or "h:mm:ss" from an hour on; rounded to whole seconds, negative as 0.
    static std::string timecode(double seconds);
    static MomentButton momentButton(const ProposedAction::BlueprintMomentButton& proposed, size_t index);

private:
    std::optional<std::string> gameId(const std::string& label) const;
    bool isCurrentGame(const std::string& gameId) const;

    Result createPlaylist(const ProposedAction::CreatePlaylist& action) const;
    Result playMoments(const ProposedAction::PlayMoments& action) const;
    Result jumpToTime(const ProposedAction::JumpToTime& action) const;
    Result draftBlueprint(const ProposedAction::DraftBlueprint& action) const;
    Result addGameNote(const ProposedAction::AddGameNote& action) const;

    DatabaseManager& database_;
    AssistantNavigation& navigation_;
    PlaylistManager& playlists_;
    ClipPlayerOpener openClipPlayer_;
};

} // namespace vantorel
