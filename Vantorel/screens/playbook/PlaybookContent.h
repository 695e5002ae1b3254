#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QUuid>

#include "engines/annotation/DrawingPlace.h"
#include "engines/playbook/PlaybookManager.h"
#include "engines/voicenotes/VoiceNoteTake.h"
#include "playbook/PlaybookDragPayload.h"
#include "playbook/PlaybookItemKey.h"
#include "playlist/CustomItemEdit.h"
#include "screens/playbook/PlaybookRowMenus.h"
#include "screens/playbook/PlaybookTrimTarget.h"
#include "state/TrimTarget.h"
#include "screens/playbook/PlaybookMultiSelection.h"
#include "screens/playbook/PlaybookReorderDelegates.h"
#include "screens/playbook/PresentationEndAdvance.h"
#include "screens/presentation/PresentationSession.h"
#include "screens/video/FootageStage.h"
#include "state/SlidePresentationTimer.h"

namespace vantorel {

class AnnotationHoldRuntime;
class CompareHost;
class LaserPointerState;
struct RoutedKey;
class CompareHost;
class PlaybookVoiceNotes;
class WindowKeyRouter;

// What the centre of a playbook window shows, first match wins.
// clipVideoMissing: a clip is selected whose video the playlist does not hold (a playlist file
// saved without its clips' videos).
enum class PlaybookStageMode { player, slide, clipsReady, slidesOnly, preparing, noSelection, noPlaylists, clipVideoMissing };

// The state of one playbook window and what its controls do: which item is selected, the stage
// that plays it, the window's sound, and keeping all of it consistent when the playbook changes
// under the window. The widgets only show it and forward clicks. Main thread only.
class PlaybookContent : public QObject {
    Q_OBJECT
public:
    using Stage = video::FootageStage<PlaybookItemKey>;
    static constexpr double kNearEndSeconds = 0.1;
    static constexpr double kOutMarkerGrace = 0.05;
    static constexpr double kSkipSeconds = 5;
    static constexpr float kMinimumRate = 0.25f;
    static constexpr float kMaximumRate = 8.0f;

    explicit PlaybookContent(PlaybookManager& manager, WindowKeyRouter* keyRouter = nullptr, QObject* parent = nullptr);
    ~PlaybookContent() override;

    PlaybookManager& manager() const { return manager_; }
    Stage& stage() { return stage_; }
    const Stage& stage() const { return stage_; }
    SlidePresentationTimer& slideTimer() { return slideTimer_; }
    const QUuid& presentationOwner() const { return presentationOwner_; } // for tests

    // Called with every player before its file opens, so the window's picture can draw it.
    std::function<void(MediaPlayer*)> attachPicture;

    // ---- State ----
    bool isAtEnd() const { return isAtEnd_; }
    double currentTime() const { return currentTime_; }
    double duration() const { return duration_; }
    float volume() const { return volume_; }
    float rate() const { return rate_; }
    bool isDraggingScrubber() const { return isDraggingScrubber_; } // for tests
    const std::optional<PlaybookItemKey>& selectedClipKey() const { return selectedClipKey_; } // for tests
    const std::optional<PlaybookItemKey>& selectedCustomItemKey() const { return selectedCustomItemKey_; }

    // ---- Derived ----
    std::optional<int64_t> selectedClipRow() const;
    std::optional<int64_t> selectedCustomRow() const;
    std::optional<PlaylistFileManifest::CustomItemInfo> selectedCustomItem() const;
    std::optional<PlaylistFileManifest::CustomItemInfo> selectedVideoItem() const;
    bool isPlayableVideo(const PlaylistFileManifest::CustomItemInfo& item) const;
    // The merged position of the selected item: the custom item's, else the clip's.
    std::optional<int> currentMergedPosition() const;
    // Where a presentation of the open playlist stands: the current item among the merged items.
    std::optional<PresentationPosition> presentationPosition() const;
    static std::optional<PresentationPosition> presentationPosition(std::optional<int> position,
                                                                    const std::vector<PlaybookItemKind>& merged);
    // How each merged row presents: a clip, a video (item type exactly "video") or else a slide.
    static std::vector<PresentationItemKind> kindCodes(const std::vector<PlaybookItemKind>& merged);
    // "clip:<id>" / "custom:<id>" of the selected item.
    std::optional<std::string> selectedItemID() const; // for tests
    PlaybookStageMode stageMode() const;
    // The playable range of the item on the stage, in seconds of its player.
    std::pair<double, double> stageBounds() const;
    bool isPresenting() const;

    // ---- Selection ----
    // The one way an item is selected: clicks, stepping, presenting and edits all come here.
    void selectItem(int mergedIndex, bool autoplay);
    void playFirstClip();
    // Next and previous: no wrap-around while presenting, around the ends otherwise.
    void stepToNextItem();
    void stepToPreviousItem();
    void endAnnotating();

    // ---- Drawing (PlaybookContent+Drawing.cpp) ----
    bool isAnnotating() const { return isAnnotating_; }
    AnnotationHoldRuntime& holdRuntime() const { return *holdRuntime_; }
    // The laser the stage draws into, shared with the audience display while presenting.
    LaserPointerState& laserState() const { return *laserState_; }
    // "item_playbook_" and the id of the selected item: the window's drawings are stored and held
    // under it. None while the item has no id.
    std::optional<std::string> drawingKey() const;
    AnnotationSurface drawingSurface() const;
    // Drawing mode, with the stage loading or showing the selected item.
    bool canvasTakesInput() const;
    // The annotate toggle: leaves drawing mode, or enters it on the selected clip or video item,
    // at once or as soon as its loading footage lands.
    void toggleAnnotating();
    void startAnnotating();
    // Enters drawing mode on the item's first frame: ids stamped first, playback paused.
    void beginAnnotating(MediaPlayer* player);
    // The drawing canvas's exact seek, in milliseconds of the stage's player.
    void seekStageToMs(double ms);
    // The Delete keys in drawing mode: the selected drawing of the item on the stage goes.
    bool deleteSelectedDrawing();

    // ---- Transport ----
    void togglePlayback();
    void seekStage(double bySeconds);
    void beginScrub();
    void scrub(double seconds);
    void endScrub();
    void setRate(float rate);
    void stepFrames(int frames);
    // The step keys: the frames the seconds span at the footage's rate, never none.
    void stepBySeconds(double seconds);
    void setVolume(float volume);
    void toggleMute();
    void exitPresenting();

    // ---- Presenting ----
    using EndAdvance = PresentationEndAdvance<PlaybookItemKey>;
    // Where the end-of-item wait is timed; tests drive it by hand.
    std::shared_ptr<EngineScheduler> scheduler = QtEngineScheduler::mainThread();
    // Starts the open playlist on the audience display, from the selection or the first item.
    void presentPlaylist();
    void startPresenting();
    void togglePresenting();
    // Shows the current item on the audience display while this window presents.
    void projectCurrentItem();
    // Brings the audience display in step with the stage after an update of the window: the
    // position, the clip's range and, once nothing is loading, the item. Only while presenting.
    void pushAudienceState();
    // Lays the stage's drawings, then the current item's clip facts or notes as configured, over
    // the audience picture.
    void refreshProjectedOverlay();
    PresentationSession makePresentationSession();
    // Only when the footage on stage is cut: its range.
    std::optional<std::pair<double, double>> presentationClipBounds() const;
    // The item after `from` worth showing: clips never extracted are passed over.
    void presentationAdvance(int from);
    std::optional<PlaybookItemKey> currentItemKey() const;
    const EndAdvance* endAdvance() const { return endAdvance_.get(); } // for tests
    // What the audience video window shows for the selection, the player given for clips and
    // videos; a picture or video whose file is gone says so. None with nothing selected.
    std::optional<ProjectedContent> audienceContent(MediaPlayer* player) const;
    std::optional<PlaybookItemKind> currentMergedItem() const;
    // For the audience, in place of a selected clip whose video the playlist lacks: its title and
    // why it does not play; none for any other selection.
    std::optional<QImage> missingVideoPicture() const;
    // Where a missing clip video can come from, by how the playlist file was written: a reference
    // file never carries videos, so exporting it again brings none.
    QString missingVideoAdvice() const;

    // ---- Saving ----
    // Saves where the playbook was saved before, else asks where; the outcome is reported.
    void savePlaybook();
    static void reportSave(const PlaybookManager::SaveOutcome& outcome, bool exported);

    // ---- Removing ----
    // A question waiting for the user's answer; `perform` removes what it asks about.
    struct RemovalQuestion {
        QUuid id;
        QString title;
        QString message;
        std::function<void()> perform;
    };
    const std::optional<RemovalQuestion>& pendingRemoval() const { return pendingRemoval_; }
    // Answers the pending question; true performs it.
    void answerRemoval(bool remove);
    void askToRemoveClip(int64_t sourceIndex);
    // The clip the key names now; nothing when it is gone or another playlist is open.
    void removeClip(const PlaybookItemKey& key);
    void askToRemoveCustomItem(int64_t sourceIndex);
    void removeCustomItem(const PlaybookItemKey& key);
    // The Delete key over the list: the selected item, asked first when the settings say so.
    bool askToRemoveSelectedItem();

    // ---- Copy and paste ----
    struct Clipboard {
        std::vector<PlaylistFileManifest::ClipInfo> clips;
        std::optional<std::filesystem::path> from;
    };
    const std::optional<Clipboard>& clipboard() const { return clipboard_; }
    // The multi-selection's clips, else the selected clip; false when there is none.
    bool copySelectedClips();
    // Pastes run one after another; each lands after the selected clip when the user is still
    // where it was asked for, and then selects its first clip.
    bool pasteClips();
    bool isPasting() const { return pasting_; } // for tests

    // ---- Stage header ----
    // The open playlist's name ("Playlist" when its entry is gone), clip count and running time.
    QString playlistName() const;
    int64_t runningTimeMs() const;
    void exportBundle();

    // ---- Playlists ----
    void selectPlaylist(const std::string& playlistId);
    void renamePlaylist(const std::string& playlistId, const std::string& name);
    void createPlaylist(const std::string& name, const std::string& purpose);
    // The playlist whose sidebar row shows the rename field (one at a time), and its text.
    std::optional<std::string> renamingPlaylistId;
    std::string renamingPlaylistText;
    void beginPlaylistRename(const std::string& playlistId);
    // Renames to the text as typed; a playlist gone meanwhile is left alone. The field closes.
    void commitPlaylistRename(const std::string& playlistId);
    void cancelPlaylistRename();

    // ---- Clip titles edited in their rows ----
    // The clip whose row shows the title field (resolved again on commit), and its text.
    std::optional<PlaybookItemKey> editingTitleClipKey;
    std::string editingTitleText;
    std::optional<int64_t> editingTitleRow() const;
    void beginTitleEdit(int64_t sourceIndex);
    // The row's own edit action: the stage stops first, so the clip does not run on meanwhile.
    void pauseAndEditTitle(int64_t sourceIndex);
    // Renames the clip the key names now, as typed; a clip removed meanwhile is left alone.
    void commitTitleEdit();
    void cancelTitleEdit();

    // ---- Several rows at once ----
    // Rows picked with Ctrl and Shift, apart from the one on the stage.
    using ClickMode = PlaybookMultiSelection::Click;
    static ClickMode clickMode(Qt::KeyboardModifiers modifiers);
    const PlaybookMultiSelection& multiSelection() const { return multiSelection_; }
    void setMultiSelection(PlaybookMultiSelection selection);
    // The merged positions of the multi-selection that still resolve, ascending.
    std::vector<int> multiSelectedPositions() const;
    // True for a plain click, after which the caller selects the row.
    bool handleRowClick(int mergedPosition, ClickMode mode);
    void clearMultiSelection();

    // Asks the question, or answers it at once when the settings say not to ask.
    void askRemoval(RemovalQuestion question);
    // The window's compare slot; while it holds a compare the window's keys are the compare's.
    CompareHost* compareHost = nullptr;
    // The window's voice-note take; while one is open the window's keys are the take's.
    PlaybookVoiceNotes* voiceNotes = nullptr;
    // Two clips with footage side by side; nothing for any other pick.
    void openCompare(const std::vector<PlaylistFileManifest::ClipInfo>& clips);

    // ---- Reordering rows ----
    // The order of the open playlist's rows as shown.
    std::vector<PlaybookItemID> mergedOrder() const;
    static std::string orderText(const std::vector<PlaybookItemID>& order);
    // Starts a row's drag: the text it carries (a drag of the multi-selection when the row is in it).
    QString beginItemDrag(int mergedPosition);
    // The drag ended wherever it was dropped, or nowhere.
    void endItemDrag();
    const std::optional<PlaybookManager::ItemArrangement>& arrangementBeforeDrag() const { return arrangementBeforeDrag_; }
    const std::optional<PlaybookItemID>& draggingItemID() const { return draggingItemID_; }
    // The item list's drop handling for the running row drag, over the rows' frames as they stood
    // when it started; its drop writes the order through commitItemDrop.
    PlaybookItemListDropDelegate itemListDrop(std::map<PlaybookItemID, QRectF> frames, PlaybookDropIndicator& indicator,
                                              double rowSpacing);
    // The drop of a row drag on the item list: writes the order unless it is the one from before.
    void commitItemDrop(const std::vector<PlaybookItemID>& order, const PlaybookManager::ItemArrangement& before);
    // Writes the order with its undo step; the selection and the stage stay on their items.
    bool applyItemOrder(const std::vector<PlaybookItemID>& order,
                        const std::optional<std::vector<PlaybookItemID>>& previous = std::nullopt);
    void moveItem(int mergedPosition, int by);

    // ---- Dragging playlists ----
    // Finds the manager of another open playbook window by its playbook's id; the window sets it.
    std::function<PlaybookManager*(const std::string& playbookId)> managerForPlaybook;
    // Starts a playlist row's drag: the text it carries.
    QString beginPlaylistDrag(const std::string& playlistId);
    void endPlaylistDrag() { draggingPlaylistId_.reset(); }
    const std::optional<std::string>& draggingPlaylistId() const { return draggingPlaylistId_; }
    // The drop handling of the sidebar row at `targetIndex`; `isTargeted` shows a foreign drag
    // hovering over it.
    PlaylistRowDropDelegate playlistRowDrop(int targetIndex, Binding<bool> isTargeted = {});
    // A drag of this window's playlist entering the row at `targetIndex` moves it there.
    void playlistDragEntered(int targetIndex); // for tests
    // A drop on a playlist row: this window's playlist drag ends, anything else must be a playbook
    // payload; false refuses the drop.
    bool dropOnPlaylistRow(const QString& text, int targetIndex); // for tests
    // A drop on the list below the rows: only a playlist of another playbook is taken in.
    bool acceptListDrop(const QString& text);

    // ---- Voice notes and compare ----
    // A voice note's span over a clip: its effective start and end in game time, and the picture
    // range in seconds of the clip's own file, which begins at its start time.
    struct VoiceNoteSpan {
        int64_t startMs = 0, endMs = 0;
        double pictureFrom = 0, pictureTo = 0;
        bool operator==(const VoiceNoteSpan&) const = default;
    };
    static VoiceNoteSpan voiceNoteSpan(const PlaylistFileManifest::ClipInfo& clip);
    // Why a take over the clip cannot start now, checked in order; none when it can.
    std::optional<VoiceNoteRefusal> voiceNoteRefusal(const PlaylistFileManifest::ClipInfo& clip) const;
    // Opens a take over the clip in `voiceNotes`, or tells the user why not.
    void startVoiceNoteTake(const PlaylistFileManifest::ClipInfo& clip);
    // Keeps the open take beside its clip; none without a take. A kept note plays over the clip
    // on the stage at once.
    std::optional<VoiceNoteReport> keepVoiceNoteTake();
    // Deletes the clip's voice note in the open playlist; the stage drops it when it plays there.
    void deleteVoiceNote(const std::optional<std::string>& clipId);
    // Arms the stage's voice-over anew when the clip it shows is `clipId`'s.
    void rearmVoiceOver(const std::optional<std::string>& clipId);
    // Opens the two selected clips side by side in `host`; nothing unless both can be compared.
    bool compareClips(const std::vector<PlaylistFileManifest::ClipInfo>& clips, CompareHost& host,
                      const std::function<void()>& pause);

    // ---- Row actions and sheets ----
    // The merged position of a clip or custom item by its source index; none when it has none.
    std::optional<int> mergedPosition(PlaybookItemID::Kind kind, int64_t sourceIndex) const;
    void moveItem(PlaybookItemID item, int by);
    // A row's notes, title or menu on an unselected row: the item comes on the stage, paused;
    // while presenting the audience keeps what it sees.
    void focusItem(PlaybookItemID item);
    void setClipColor(const std::optional<std::string>& hex, int64_t sourceIndex);
    void toggleClipStar(int64_t sourceIndex);
    // The clip row's context menu: its entries act on the clip by its index at the moment they run.
    PlaybookRowMenus::ClipMenu clipMenu(int64_t sourceIndex, std::function<void()> onRemove,
                                        std::function<void(int64_t)> onRename);

    // The notes sheet, open while the key is set: saving writes to the clip the key names then.
    std::optional<PlaybookItemKey> editingNotesClipKey;
    std::string editingNotesText;
    void openClipNotes(int64_t sourceIndex);
    std::optional<int64_t> editingNotesRow() const;
    // The clip's title, "Clip" once its row is gone.
    std::string editingNotesTitle() const;
    void saveClipNotes(const std::string& text);

    // The slide editor, open while the key is set.
    std::optional<PlaybookItemKey> editingSlideKey;
    void editSlide(int64_t customRow);
    std::optional<int64_t> editingSlideRow() const;
    // Stores the edit on the slide the key names now; a slide removed meanwhile is told.
    void saveSlideEdit(const CustomItemEdit& edit);

    // The comment sheet's texts belong to the window: they stay while the sheet is only closed.
    bool showAddCommentSheet = false;
    std::string newCommentTitle, newCommentContent;
    // Adds the comment to the open playlist and selects it, then closes the sheet and empties its
    // texts; false when nothing was added, the reason told.
    bool addComment();
    // The add menu's picture and video imports into the open playlist.
    void addPhotoSlide();
    void importVideoItems();

    // ---- Trims ----
    // The selected video item, else the selected clip, as the trim commands' subject; none
    // without either.
    std::optional<TrimSubject> trimSubject();
    // The window's trim target: inactive while a compare or a voice-note take covers the window.
    TrimTarget trimTarget();
    // Whether the pinned item is the one on the stage; a trimmed item there is cut again.
    bool isShowingTrimItem(const PlaybookTrimTarget::Item& item) const;
    // A stored trim of the selected item reaches the stage: a load in progress starts over with
    // it; footage shown is cut again, rests on the new start and pauses.
    void recutStage(const PlaybackCut::Trim& trim);

    // ---- Keys ----
    bool handleKey(const RoutedKey& key);

    // Stage hooks, public so the window's stage and tests can drive them.
    void stageTick(double seconds);
    void stageShown(const Stage::Shown& shown);
    void stageEnded();

signals:
    // Anything the window shows changed.
    void changed();

private:
    void loadClip(const PlaylistFileManifest::ClipInfo& clip, bool autoplay);
    void loadVideoItem(const PlaylistFileManifest::CustomItemInfo& item, bool autoplay);
    void showOnStage(Stage::Request request, bool playOnArrival);
    void emptyStage();
    void armSlideTimer(bool autoplay);
    void resetSlideTimer();
    void slideTimerDidComplete(int64_t customIndex, std::optional<std::string> itemId);
    void managerChanged();
    void rowsChanged();
    void playlistReset();
    void applySound(MediaPlayer& player) const;
    double clipSoundFactor() const;
    void applyLevel();
    // A selection changes the stage and re-arms the slide timer in several steps: it publishes
    // once, at its end.
    void publish() {
        if (!selecting_) emit changed();
    }
    // The hold runtime follows the player of each item that lands on the stage.
    void armHold(const Stage::Shown& shown);
    // The audience's drawings follow the stage's clock: drawn again on each tick and hold step.
    void repaintAudienceDrawings();
    // The stage's drawings as the audience sees them; none without drawings to show.
    std::function<void(QPainter&, const QRectF&)> audienceDrawings() const;

    PlaybookManager& manager_;
    WindowKeyRouter* keyRouter_;
    Stage stage_;
    SlidePresentationTimer slideTimer_;
    bool selecting_ = false; // inside selectItem
    const QUuid presentationOwner_ = QUuid::createUuid();
    AnnotationHoldRuntime* holdRuntime_ = nullptr;
    LaserPointerState* laserState_ = nullptr;

    bool isAtEnd_ = false;
    double currentTime_ = 0;
    double duration_ = 0;
    float volume_ = 1.0f;
    float rate_ = 1.0f;
    bool isAnnotating_ = false;
    bool isDraggingScrubber_ = false;
    bool wasPlayingBeforeScrub_ = false;
    double lastSeekAt_ = -1e9;
    std::optional<PlaybookItemKey> selectedClipKey_;
    std::optional<PlaybookItemKey> selectedCustomItemKey_;
    std::optional<std::string> shownPlaylistId_;
    PlaybookRowIdentities shownRows_;
    std::unique_ptr<EndAdvance> endAdvance_;
    std::optional<RemovalQuestion> pendingRemoval_;
    PlaybookMultiSelection multiSelection_;
    std::optional<Clipboard> clipboard_;
    struct Paste {
        Clipboard clipboard;
        PlaybookManager::PasteTarget target;
    };
    std::vector<Paste> pastesWaiting_;
    bool pasting_ = false;
    void runNextPaste();
    std::optional<PlaybookItemID> draggingItemID_;
    std::optional<PlaybookManager::ItemArrangement> arrangementBeforeDrag_;
    std::optional<std::string> draggingPlaylistId_;

    void handleDrop(const PlaybookDragPayload& payload, const std::string& targetPlaylistId);
    void copyPlaylistFromOtherPlaybook(const std::string& playbookId, const std::string& playlistId);
};

} // namespace vantorel
