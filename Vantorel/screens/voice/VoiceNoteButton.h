#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include <QWidget>

#include "records/VoiceNote.h"

class QMenu;
class QToolButton;

namespace vantorel {

// What a screen does with one clip entry's voice note.
struct VoiceNoteActions {
    std::function<void()> record; // also "Record Again"
    std::function<void()> play;   // play the entry with its voice note
    std::function<void()> askToDelete;
};

// The voice-note control of a player's bar: "Voice Note" to record one; with a note, its play
// button with the length and a menu (play, record again, clip sound, delete). A recording missing
// from this computer shows a warning instead of the play button.
class VoiceNoteButton final : public QWidget {
    Q_OBJECT
public:
    explicit VoiceNoteButton(VoiceNoteActions actions, QWidget* parent = nullptr);

    // The entry's note (none: it has none) and the bundle its stored path lies in.
    void setNote(std::optional<VoiceNote> note, std::optional<std::filesystem::path> bundleFolder);
    void setActions(VoiceNoteActions actions) { actions_ = std::move(actions); }
    // Looks again whether the recording is on this computer.
    void refresh();
    std::optional<double> length() const { return length_; }

    // The whole "Voice Note" label while there is room for it, the microphone alone (the label in
    // its tip) once a bar is squeezed below that.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QToolButton* recordButton() const { return record_; } // for tests
    QToolButton* playButton() const { return play_; } // for tests
    QToolButton* menuButton() const { return menu_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void measure();
    int recordLabelRoom() const;
    void setCompact(bool compact);

    VoiceNoteActions actions_;
    std::optional<VoiceNote> note_;
    std::optional<std::filesystem::path> bundle_;
    std::optional<double> length_;
    uint64_t measuring_ = 0;
    bool compact_ = false;
    mutable int labelRoom_ = -1; // measured once, on first need
    QToolButton* record_;
    QToolButton* play_;
    QToolButton* menu_;
};

// A clip context menu's voice-note items: "Record Voice Note…", or a "Voice Note" submenu.
void addVoiceNoteMenuItems(QMenu& menu, const std::optional<VoiceNote>& note, bool recordingIsHere, bool isEnabled,
                           const VoiceNoteActions& actions);
// "Clip Sound Under Voice" with its three levels, the current one marked; choosing writes the setting.
void addClipSoundUnderVoicePicker(QMenu& menu);

} // namespace vantorel
