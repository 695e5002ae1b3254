#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "playlist/PlaylistFileManifest.h"
#include "screens/playlists/PlaylistRowRules.h"

namespace vantorel {

class AnnotateToggleButton;
class CardOutlineButton;
class ClipDetailsCard;
class LaserSettingsButton;
class PlaybookContent;
class PlaybookVoiceNotes;
class VoiceNoteButton;

// The details card under the playbook transport: the selected clip with its badges, details, voice
// note, laser and annotate buttons, or the selected video item with annotate and "Edit". Hidden
// with neither.
class PlaybookDetailsRow final : public QWidget {
    Q_OBJECT
public:
    enum class Shows { nothing, clip, video };

    // The played part of a clip, in seconds: its trims, else its bounds.
    static double clipSeconds(const PlaylistFileManifest::ClipInfo& clip);
    // The span of a video item, in seconds: its trim held inside its length, else the whole.
    static double videoSeconds(const PlaylistFileManifest::CustomItemInfo& item);
    static std::vector<PlaylistRowRules::ClipDetailBadge> videoBadges(const PlaylistFileManifest::CustomItemInfo& item);

    PlaybookDetailsRow(PlaybookContent& content, PlaybookVoiceNotes* voiceNotes, QWidget* parent = nullptr);
    void refresh();

    Shows shows() const { return shows_; }
    ClipDetailsCard* card() const { return card_; }
    VoiceNoteButton* voiceNoteButton() const { return voice_; } // for tests
    LaserSettingsButton* laserButton() const { return laser_; } // for tests
    AnnotateToggleButton* annotateButton() const { return annotate_; } // for tests
    CardOutlineButton* editButton() const { return edit_; } // for tests

private:
    void showClip(int64_t row, const PlaylistFileManifest::ClipInfo& clip);
    void showVideo(int64_t row, const PlaylistFileManifest::CustomItemInfo& item);

    PlaybookContent& content_;
    PlaybookVoiceNotes* voiceNotes_;
    Shows shows_ = Shows::nothing;
    // What the card was last filled with: it is rebuilt only when that changes.
    std::optional<int64_t> shownRow_;
    std::string shownTitle_;
    std::vector<PlaylistRowRules::ClipDetailBadge> shownBadges_;
    std::vector<PlaylistRowRules::ClipDetailLine> shownLines_;
    std::optional<std::string> shownVoiceNote_;
    ClipDetailsCard* card_ = nullptr;
    VoiceNoteButton* voice_ = nullptr;
    LaserSettingsButton* laser_ = nullptr;
    AnnotateToggleButton* annotate_ = nullptr;
    CardOutlineButton* edit_ = nullptr;
};

} // namespace vantorel
