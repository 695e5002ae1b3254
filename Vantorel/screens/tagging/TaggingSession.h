#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "engines/tagging/MomentStore.h"
#include "keys/RoutedKey.h"
#include "records/Blueprint.h"
#include "records/Moment.h"

namespace vantorel {

class MomentBehaviorEngine;
class MomentsSession;
class ProjectBlueprint;
class ToastManager;
class WindowUndoStack;

// What the tagging screen reads of its window. Every member may be empty; an empty one reads as
// "nothing there" (no database, no game, no video, the user cancels).
struct TaggingEnvironment {
    // The window's moments, which follow its analysis; none while no analysis is open.
    std::function<const MomentStore*()> moments;
    std::function<bool()> hasProject;
    std::function<std::optional<std::string>()> gameId;
    std::function<std::optional<std::string>()> sport;
    // The playhead in seconds; not finite while no video is loaded.
    std::function<double()> currentTime;
    // The length of an angle's footage in seconds; none or not positive when unknown.
    std::function<std::optional<double>(int angleIndex)> mediaDuration;
    // Asks before Clear All; true goes ahead.
    std::function<bool(const QString& title, const QString& text)> confirm;
    std::function<bool()> confirmBeforeDelete;
    std::function<std::optional<std::filesystem::path>()> chooseImportFile;
    std::function<std::optional<std::filesystem::path>(const Blueprint&)> chooseExportFile;
    std::function<void()> openBlueprintEditor;
    // Plays the game's clips in the clip player, from this one on.
    std::function<void(const Clip& clip)> openClipPlayer;
    QPointer<WindowUndoStack> undoStack;
};

// What the tagging screen does: moment buttons start and end moments at the playhead through the
// behaviour engine, layer buttons label moments, hotkeys and Escape reach both, and the blueprint
// is switched, imported, exported and edited. The screen's widgets only forward to it. Every
// change is mirrored in the window's MomentsSession by reading the moments again. Main thread only.
class TaggingSession : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTagCreated = "TagCreated";
    static constexpr const char* kClipCreated = "ClipCreated";
    static constexpr const char* kJumpToTag = "JumpToTag";
    // The user-info key under which "JumpToTag" names the window's navigation state it is for.
    static constexpr const char* kNotificationObject = "object";
    static constexpr const char* kNewMomentPlaceholderId = "new-moment-placeholder";

    TaggingSession(MomentsSession& session, MomentBehaviorEngine& engine, ProjectBlueprint& blueprint,
                   ToastManager& toasts, TaggingEnvironment environment, QObject* parent = nullptr);
    ~TaggingSession() override;

    MomentsSession& session() const { return session_; }
    ToastManager& toasts() const { return toasts_; }
    const TaggingEnvironment& environment() const { return env_; }

    // ---- Loading ----
    void loadTags();
    void loadBlueprint();

    // ---- Moments ----
    void toggleTag(const MomentButton& button);
    void activateMoment(const MomentButton& button, const std::string& gameId, int64_t timestamp, bool isLinked);
    void deactivateMoment(const std::string& category, const std::string& gameId, int64_t timestamp);
    std::pair<int64_t, int64_t> applyLeadLagOffsets(const Moment& moment, int64_t endTimeMs) const;
    void endCurrentTag();
    void stopMoment(const Moment& moment);
    bool isMomentButtonActive(const MomentButton& button) const;
    // The open moments, earliest start first (stable).
    std::vector<Moment> runningMoments() const;
    // Deletes the game's moments after asking, undoably.
    void clearAllTags();

    // ---- Layers ----
    void addLabelToActiveTag(const LayerButton& button);
    void applyLayerLinks(const LayerButton& button, const std::string& momentId);
    std::optional<Moment> momentAt(int64_t timestampMs) const;

    // ---- Keys ----
    bool handleKey(const RoutedKey& key);
    bool fireHotkey(const RoutedKey& key);
    bool endActiveTag();
    // Whether a key with these modifiers and characters fires the hotkey (one character, shift aside).
    static bool hotkeyMatches(const std::optional<std::string>& hotkey, const RoutedKey& key);
    // Transport of the window's player; set by the screen (none in tests without video).
    struct Transport {
        std::function<bool()> isPlaying;
        std::function<void()> togglePlayPause;
        std::function<void(double seconds)> seekBy;
        std::function<void(int frames)> step;
        std::function<double()> frameRate;
        std::function<void()> toggleMute;
        std::function<void(double seconds)> seekTo;
    };
    Transport transport;
    // "JumpToTag": seeks when the notification is for this window (or names none).
    void jumpToTag(const QVariantMap& userInfo, const QObject* ownNavigation);
    // The clip the timeline selected, opened in the clip player; an id the game lacks is logged.
    void openClipPlayerForId(const std::string& clipId);

    // ---- Blueprint ----
    std::vector<MomentButton> filteredMoments() const;
    std::vector<LayerButton> filteredLayers() const;
    void switchBlueprint(const std::string& blueprintId);
    void setDefaultBlueprint(const std::string& blueprintId);
    void deleteMomentButton(const MomentButton& button);
    // Stores an edited button; false (with the toast) when the store refused it, so the editor stays.
    bool saveMomentButton(const MomentButton& button);
    bool saveLayerButton(const LayerButton& button);
    void importBlueprintFromFile();
    void exportBlueprintToFile();
    // A new button for "Create Moment".
    static MomentButton newMomentPlaceholder();

    // The playhead in whole milliseconds (0 when not finite).
    int64_t timestampMs() const;

signals:
    // A button's editor was asked for ("Edit Moment", "Create Moment").
    void editMomentRequested(const vantorel::MomentButton& button);

public:
    // A toast's icon (symbol name) and tint (hex).
    struct Style {
        const char* icon;
        const char* tint;
    };

private:
    // The window's moments now; unbound when there are none.
    MomentStore momentStore() const;
    std::optional<std::string> gameId() const;
    bool hasProject() const;
    void toast(const QString& text, const Style& style, double seconds);
    void report(const std::string& englishKey, const QString& shown, int severity);
    enum class EndCause { press, escape };
    void finishMoment(const Moment& running, const std::string& gameId, int64_t timestamp, EndCause cause);
    void endTimeWarning(int64_t requested, int64_t start);
    void storeClip(const Moment& ended, const std::string& gameId);
    void restoreMoments(const std::vector<Moment>& moments,
                        const std::vector<std::pair<std::string, std::vector<std::string>>>& players);
    void post(const char* name);
    // Mirrors one written moment in the session as a reload would show it.
    void applyStored(const Moment& stored);
    void settleRunning();

    MomentsSession& session_;
    MomentBehaviorEngine& engine_;
    ProjectBlueprint& blueprint_;
    ToastManager& toasts_;
    TaggingEnvironment env_;
};

} // namespace vantorel
