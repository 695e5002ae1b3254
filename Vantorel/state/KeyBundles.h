#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace vantorel {

// A key as the screens' bundles see it: the chord's named key or upper-cased character, the
// modifiers, whether a text field is being typed in, the keymap's action for the chord in a scope
// (by the action's stored name, "playPause"), and the window chain it was typed in. The window key
// router builds it from the key it routes.
struct BundleKey {
    enum class Named { none, returnKey, tab, escape, deleteKey, forwardDelete, other };

    Named named = Named::none;
    std::optional<char32_t> character;
    bool shift = false;
    bool command = false; // Ctrl here
    bool typing = false;
    std::function<std::optional<std::string>(std::string_view scope)> lookUp;
    std::function<bool(const QWidget*)> involves;

    std::optional<std::string> action(std::string_view scope) const;
    bool isCharacter(char32_t c) const { return character == c; }
};

// The eight transport keys every player answers.
struct VideoTransport {
    std::function<bool()> isPlaying;
    std::function<void()> togglePlayPause;
    std::function<void(double seconds)> seekBy;
    std::function<void(double seconds)> stepByTime;
    std::function<void()> toggleMute; // may be empty

    // Whether `action` was a transport action it handled.
    bool handle(const std::optional<std::string>& action) const;
};

struct AnnotationKeys {
    VideoTransport transport;
    std::function<void(const std::string& action)> tool;
    std::function<bool(bool forward)> stepKeyframe;
    std::function<void()> reload; // may be empty
    std::function<bool(bool isReturn)> inProgress;
    bool handle(const BundleKey& key) const;
};

struct ClipPopupKeys {
    std::function<bool()> isNoteOpen;
    std::function<bool()> isAddToPlaylistOpen;
    std::function<void()> closeNote;
    std::function<void()> closeAddToPlaylist;
    VideoTransport transport;
    std::function<void(bool backward)> step;
    std::function<void()> openNote;
    std::function<void()> close;
    bool handle(const BundleKey& key) const;
};

struct VelViewKeys {
    VideoTransport transport;
    std::function<bool()> deleteSelectedDrawing;
    std::function<void(const std::string& action)> mark;
    std::function<bool()> leaveDrawing;
    std::function<bool(bool isReturn)> inProgress;
    bool handle(const BundleKey& key) const;
};

struct MomentsKeys {
    std::function<bool(const BundleKey& key)> fireHotkey;
    VideoTransport transport;
    std::function<bool()> endActiveTag;
    bool handle(const BundleKey& key) const;
};

struct PlaybackKeys {
    std::function<QWidget*()> poppedOutTable;
    std::function<void(bool shift)> poppedOutTab;
    std::function<void()> poppedOutEditFirstCell;
    std::function<bool()> isEditingCell;
    std::function<void(bool shift)> moveEditingCell;
    std::function<void()> commitOpenCell;
    std::function<void(bool shift)> tabToMoment;
    VideoTransport transport;
    std::function<void()> previousMoment;
    std::function<void()> nextMoment;
    std::function<bool()> editSelectedMoment, deleteSelection, copySelection, cutSelection, paste;
    bool handle(const BundleKey& key) const;
};

struct PlaybookKeys {
    std::function<bool()> isDialogOpen, isAnnotating, deleteSelectedDrawing, exitAnnotate;
    VideoTransport transport;
    std::function<bool()> isPresenting;
    std::function<void()> exitPresenting;
    std::function<bool()> copyClip, pasteClip;
    std::function<void(bool backward)> step;
    std::function<bool(bool isReturn)> inProgress;
    bool handle(const BundleKey& key) const;
};

struct PlaylistKeys {
    std::function<bool()> isPresenting;
    VideoTransport transport;
    std::function<void(bool backward)> step;
    std::function<void(bool forward)> browse;
    std::function<bool(bool isReturn)> inProgress;
    bool handle(const BundleKey& key) const;
};

// What the compare cover's keys drive.
class CompareKeysTarget {
public:
    virtual ~CompareKeysTarget() = default;
    virtual void togglePlayPause() = 0;
    virtual bool isPlaying() const = 0;
    virtual void skip(double seconds) = 0;
    virtual void nudge(double seconds) = 0;
    virtual void toggleMuteAndApply() = 0;
    virtual void toggleLink() = 0;
    virtual void setActiveSide(int side) = 0;
    virtual void swapSides() = 0;
};

bool handleCompareKey(const BundleKey& key, CompareKeysTarget& session, const std::function<bool()>& isPresented,
                      const std::function<void()>& stopPresenting, const std::function<void()>& close);

} // namespace vantorel

namespace vantorel {

struct RoutedKey;

// The bundles' view of a key the window router hands a screen.
BundleKey bundleKey(const RoutedKey& key);

} // namespace vantorel
