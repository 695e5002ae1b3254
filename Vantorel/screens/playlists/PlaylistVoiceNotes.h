#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

class QMenu;
class QWidget;

namespace vantorel {

class PlaylistManager;
class PlaylistSession;
class ProjectContext;
class ToastManager;
class VoiceNoteButton;
class VoiceNoteTakeCover;
struct PlaylistClipWithMetadata;
struct VoiceNoteActions;

// The voice notes of the playlist screen: the take that records over the staged clip's picture
// while the rest of the screen waits dimmed, the transport's voice note button, the rows' voice
// note menu items, and keeping or deleting a note.
class PlaylistVoiceNotes final {
public:
    // What the notes ask of the screen that holds them.
    struct Screen {
        std::function<void(int64_t row)> focusRow;
        std::function<void(int64_t row, bool autoplay)> showRow;
        std::function<const PlaylistClipWithMetadata*()> stagedClip;
        // The take plays the clip on a player of its own: the screen's imported video stops.
        std::function<void()> stopImportedVideo;
        // A clip's note changed: its voice is armed again when it is the clip being watched.
        std::function<void(const std::string& clipId)> refreshVoiceOver;
        // Drawing on the staged clip in place: no take starts meanwhile.
        std::function<bool()> isAnnotating;
    };

    PlaylistVoiceNotes(ProjectContext& context, PlaylistManager& manager, PlaylistSession& session,
                       ToastManager& toasts, Screen screen);

    // The take over `videoArea`; `held` waits dimmed while a take is open; `parent` asks before a
    // note is deleted.
    void install(QWidget* parent, QWidget* videoArea, std::initializer_list<QWidget*> held);
    // The take joins the window's covers and keys once the window is there.
    void attach();
    void setButton(VoiceNoteButton* button) { button_ = button; }

    // Opens a take over the entry (refused with a toast while presenting or while another is open).
    void startTake(const PlaylistClipWithMetadata& entry);
    void keepTake();
    void discardTake();
    // When the screen goes: a take that records is kept, any other is thrown away.
    void settleTake();
    void deleteNote(const std::string& clipId);

    void addMenuItems(QMenu& menu, const PlaylistClipWithMetadata& entry, int64_t row);
    void refreshButton();

private:
    VoiceNoteActions actions(const PlaylistClipWithMetadata& entry, int64_t row);

    ProjectContext& context_;
    PlaylistManager& manager_;
    PlaylistSession& session_;
    ToastManager& toasts_;
    Screen screen_;
    VoiceNoteTakeCover* cover_ = nullptr;
    VoiceNoteButton* button_ = nullptr;
    bool attached_ = false;
};

} // namespace vantorel
