#pragma once

#include "court/CourtCalibration.h"
#include "court/CourtRules.h"
#include "database/DatabaseError.h"
#include "engines/annotation/AnnotationToolType.h"
#include "engines/annotation/AnnotationUndoPublisher.h"
#include "engines/annotation/DrawingPlace.h"
#include "engines/annotation/StyleEditCoalescer.h"
#include "engines/annotation/VideoFrameTiming.h"
#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/base/ResizeHandle.h"
#include "engines/annotation/cutout/PlayerCutoutSource.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "engines/annotation/kinds/FloorMarker.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <nlohmann/json.hpp>

namespace vantorel {

struct RecognizedShape;
class AnnotationStore;
class DatabaseManager;
class PlayerLinkAnnotation;
class SettingsManager;
class TextAnnotation;

using AnnotationPtr = std::shared_ptr<Annotation>;
// A drawing's flat stored form (Part of the project's `annotations` rows, undo snapshots and
// playbook files); a snapshot is the rows of all drawings.
using AnnotationRow = nlohmann::json;

// One undo state: copies of all drawings, in drawing order. The copies are never shown or edited,
// so later edits of the drawings cannot reach them; restoring copies them again. Copying keeps
// every field as it was, which encoding every drawing into rows did at many times the cost.
class AnnotationSnapshot {
public:
    AnnotationSnapshot() = default;
    explicit AnnotationSnapshot(const std::vector<AnnotationPtr>& drawings);

    size_t size() const { return drawings_.size(); }
    bool empty() const { return drawings_.empty(); }
    const std::vector<std::shared_ptr<const Annotation>>& drawings() const { return drawings_; }
    // Editable copies of the drawings, for the list that is shown.
    std::vector<AnnotationPtr> copies() const;
    void append(const std::vector<AnnotationPtr>& drawings);

private:
    std::vector<std::shared_ptr<const Annotation>> drawings_;
};

// A re-cut of the picked player that is running.
struct PlayerMoveRecut {
    PlayerCutoutSource source; // kept if the re-cut fails
    std::vector<QPointF> outline;
    std::string pull;          // identifies the request
    int routePoints = 0;
    bool finishing = false;
    bool operator==(const PlayerMoveRecut&) const = default;
};

// The pick of the player a pending player move starts from.
struct PlayerMovePick {
    enum class Case { finding, picked, recutting, nobody };
    Case kind = Case::finding;
    QPointF seed;                              // finding, nobody
    std::optional<PlayerCutoutSource> source;  // picked
    std::optional<PlayerMoveRecut> recut;      // recutting

    static PlayerMovePick finding(QPointF seed) { return {Case::finding, seed, {}, {}}; }
    static PlayerMovePick nobody(QPointF seed) { return {Case::nobody, seed, {}, {}}; }
    static PlayerMovePick picked(PlayerCutoutSource s) { return {Case::picked, {}, std::move(s), {}}; }
    static PlayerMovePick recutting(PlayerMoveRecut r) { return {Case::recutting, {}, {}, std::move(r)}; }
    bool operator==(const PlayerMovePick&) const = default;
};

// A re-cut that can be taken back.
struct PlayerMovePull {
    PlayerCutoutSource before;
    int routePoints = 0;
    bool operator==(const PlayerMovePull&) const = default;
};

enum class PlayerMoveStrokeKind { loop, click, route };
enum class PlayerMoveDragPreview { none, loop, openStroke, route };

// A court calibration being marked on one measuring drawing.
struct CourtCalibrationSession {
    std::string shapeId;
    std::string angleId;
    DrawingHost host = DrawingHost::annotationTab;
    MeasuredFrame frame;
    std::vector<std::vector<QPointF>> spans;
    CourtRules rules = CourtRules::nba;
    std::map<std::string, QPointF> placed;
    std::set<std::string> skipped;
    std::vector<std::string> order;
    std::optional<std::string> chosen;
    bool isOffFrame = false;
    bool operator==(const CourtCalibrationSession&) const = default;

    // The rule set's landmarks, in the order they are asked for.
    std::vector<FloorLandmark> catalogue() const;
    // The chosen landmark, else the first neither placed nor skipped; none when all are done.
    std::optional<FloorLandmark> target() const;
    void place(double x, double y);
    void choose(const std::string& landmarkId);
    void skipTarget();
    void undoLastPlacement();
    // Another rule set starts over; the same one keeps everything.
    void setRules(CourtRules newRules);
    // The calibration of the clicks so far, and how well they agree on the drawing's spans.
    std::optional<CourtCalibration> calibration() const;
    CalibrationCheck check(const CourtCalibration& calibration) const;
};

// The court fit the calibration flow needs. The manager starts with the floor-landmark fit; tests
// may hand in another.
class CourtCalibrationFit {
public:
    virtual ~CourtCalibrationFit() = default;
    // The landmark the session asks for next; none when every landmark is placed or skipped.
    virtual std::optional<std::string> nextLandmark(const CourtCalibrationSession& session) const = 0;
    // The calibration from the placed points; none with too few usable points.
    virtual std::optional<CourtCalibration> build(const CourtCalibrationSession& session) const = 0;
    // Whether the placed points agree with what the drawing shows (the check before storing).
    virtual bool agrees(const CourtCalibration& calibration, const CourtCalibrationSession& session) const = 0;
};

// The homography of the session's landmark clicks, refused unless every refit without one click
// keeps the drawing's lengths (excellent or good).
class FloorLandmarkFit final : public CourtCalibrationFit {
public:
    std::optional<std::string> nextLandmark(const CourtCalibrationSession& session) const override;
    std::optional<CourtCalibration> build(const CourtCalibrationSession& session) const override;
    bool agrees(const CourtCalibration& calibration, const CourtCalibrationSession& session) const override;
};

// Drawings kept outside the project database (a playbook playlist's file).
class AnnotationStore {
public:
    virtual ~AnnotationStore() = default;
    struct Contents {
        std::vector<AnnotationRow> rows;
        bool carriedOver = false;
    };
    // None when the file cannot be read or holds no JSON object; empty contents when it is missing.
    virtual std::optional<Contents> read() = 0;
    virtual bool write(const std::vector<AnnotationRow>& rows, bool carriedOver) = 0;
    virtual void noteEdit() = 0;
};

// The model behind every drawing surface: the drawings of the item on screen, the tool and its
// style defaults, the selection, undo, multi-click placements and court calibration, and the
// saving of the drawings to the project database or a playbook store. Main thread only; signals
// only announce changes.
class AnnotationManager : public QObject, public AnnotationUndoHistory {
    Q_OBJECT
public:
    static constexpr int kUndoLimit = 20;
    static constexpr int kSaveDebounceMs = 1000;
    static constexpr int kClosingFlourishMs = 600;
    static constexpr double kHitTolerance = 20;

    // `settings` absent: the application's settings.
    explicit AnnotationManager(DatabaseManager* database, SettingsManager* settings = nullptr,
                               QObject* parent = nullptr);
    ~AnnotationManager() override;

    // ---- State ----
    DatabaseManager* database() const { return database_; }
    void setDatabase(DatabaseManager* database);
    const std::optional<std::string>& currentProjectId() const { return currentProjectId_; }
    void setCurrentProjectId(std::optional<std::string> projectId) { currentProjectId_ = std::move(projectId); }

    const std::vector<AnnotationPtr>& annotations() const { return annotations_; }
    // Replaces the drawings wholesale (a playbook's own handing over); no undo step, no save.
    void setAnnotations(std::vector<AnnotationPtr> annotations);

    AnnotationToolType currentTool() const { return currentTool_; }
    void setCurrentTool(AnnotationToolType tool);
    // The user's pick from a toolbar or a key, with the lock rule of `toolChoice`.
    void chooseTool(AnnotationToolType tool, bool locked);
    bool toolLocked = false;
    bool shapeRecognitionEnabled = true;
    double strokeWidth = 4;
    double opacity = 0.7;
    QColor selectedColor;
    EndCapStyle endCapStyle = EndCapStyle::rounded;
    double annotationDurationSeconds = 5;
    double holdSecondsDefault = 2;
    double freezeDuration = 2;
    double keyframeToleranceMs = 1000.0 / 30;
    bool animateKeyframes = true;
    bool isRecordingArmed = false;
    bool isDrawing = false;
    bool isDragging = false;
    std::vector<QPointF> currentDrawingPoints;
    std::optional<std::string> shapeRecognitionFeedback;
    QPointer<QObject> clockOwner;
    StyleEditCoalescer styleCoalescer;
    // The wall clock style edits are coalesced by (replaceable in tests).
    std::function<Date()> now = &Date::now;

    const std::optional<std::string>& selectedAnnotationId() const { return selectedAnnotationId_; }
    void setSelectedAnnotationId(std::optional<std::string> id);
    const std::optional<std::string>& selectedKeyframeId() const { return selectedKeyframeId_; }
    void setSelectedKeyframeId(std::optional<std::string> id);
    AnnotationPtr selectedAnnotation() const;

    int64_t currentTimeMs() const { return currentTimeMs_; }
    void setCurrentTimeMs(int64_t timeMs);
    int visibleRevision() const { return visibleRevision_; } // for tests: counts visible-set changes
    int redrawTrigger() const { return redrawTrigger_; }

    const std::vector<AnnotationSnapshot>& undoStack() const { return undoStack_; }
    const std::vector<AnnotationSnapshot>& redoStack() const { return redoStack_; }
    const std::optional<AnnotationSnapshot>& openEdit() const { return openEdit_; }

    // For tests: the save and load state, read where no screen shows it.
    bool isSaving() const { return isSaving_; }
    bool sawLegacyHold() const { return sawLegacyHold_; }
    const std::optional<std::string>& pendingSaveProjectId() const { return pendingSaveProjectId_; }
    AnnotationStore* annotationStore() const { return annotationStore_.get(); }
    bool hasPendingStoreSave() const { return pendingStoreSave_ != nullptr; }
    // Stored rows this build could not read: written back as they were with every save.
    const std::vector<AnnotationRow>& keptRows() const { return keptRows_; }
    // The project whose drawings could not be read; nothing is saved over it until a load succeeds.
    const std::optional<std::string>& unreadProjectId() const { return unreadProjectId_; }

    // ---- Loading and saving ----
    void loadAnnotations(const std::string& projectId);
    void triggerImmediateSave();
    void flushPendingSaves();
    bool saveAnnotations(const std::string& projectId);
    void forceSaveAnnotationsSync(const std::string& projectId);

    // ---- Playbook store ----
    void attachStore(std::shared_ptr<AnnotationStore> store);
    void scheduleStoreSave(std::shared_ptr<AnnotationStore> store);
    void flushPendingStoreSave();
    // Appends drawings made elsewhere; they join every undo state. Throws nlohmann's error when
    // the rows cannot be serialised.
    void appendAnnotations(const std::vector<AnnotationRow>& rows);

    // ---- Rows ----
    std::optional<AnnotationRow> encodeAnnotation(const Annotation& annotation) const;
    std::vector<AnnotationRow> encodeAnnotations(const std::vector<AnnotationPtr>& annotations) const;
    // One drawing from a row, its id chosen apart from `takenIds` (which gains it); none when the
    // row does not read. Sets `sawLegacyHold` for a row without a stored hold.
    AnnotationPtr annotation(const AnnotationRow& row, std::set<std::string>& takenIds);
    std::vector<AnnotationPtr> decodeAnnotations(const std::vector<AnnotationRow>& rows,
                                                 std::set<std::string> takenIds = {},
                                                 std::vector<AnnotationRow>* unread = nullptr);
    static std::string keyframeText(const Keyframe& keyframe);
    static std::vector<Keyframe> keyframes(const nlohmann::json& rowKeyframes);
    static std::string rowId(const nlohmann::json* value, std::set<std::string>& takenIds);
    static double finiteNumber(const nlohmann::json& value, double fallback);
    // `createAnnotation`'s and recognised shapes' end: 0 (no end) unless the seconds are positive.
    static int64_t endTimeMs(int64_t startMs, double durationSeconds);

    // ---- Creation ----
    AnnotationPtr createAnnotation(const std::string& angleId, QPointF start, QPointF end) const;
    AnnotationPtr makeAnnotation(const RecognizedShape& shape, const std::string& angleId) const;
    AnnotationPtr annotation(const RecognizedShape& shape, const std::string& angleId,
                             const std::optional<std::string>& gameId) const;
    void returnToSelectToolUnlessLocked();

    // ---- Geometry (pure) ----
    static void translate(Annotation& annotation, double dx, double dy);
    static std::vector<Keyframe> offsetKeyframes(const std::vector<Keyframe>& keyframes, QPointF by);
    static std::vector<Keyframe> shiftKeyframes(const std::vector<Keyframe>& keyframes, QPointF anchorMove);
    QPointF drawingPoint(QPointF point, const Annotation& annotation) const;

    // ---- List edits ----
    void addAnnotation(AnnotationPtr annotation);
    void deleteAnnotation(const Annotation& annotation);
    void toggleVisibility(const Annotation& annotation);
    void toggleLock(const Annotation& annotation);
    void moveSelected(double dx, double dy);
    void duplicateAnnotation(const Annotation& annotation);
    void assignGameId(const std::optional<std::string>& gameId, const std::string& annotationId);
    std::optional<CourtCalibration> borrowedCalibration(const Annotation& measured, const Annotation& other,
                                                        int64_t atMs) const;

    // ---- Style edits ----
    // One edit of the selected drawing: nothing without one or when locked; one undo step per
    // burst when `coalesce`; then redraw and save.
    void editSelectedAnnotation(StyleEditCoalescer::Property property, bool coalesce,
                                const std::function<void(Annotation&)>& edit);
    using StyleValue = std::variant<double, AnnotationStrokeStyle, EndCapStyle, FloorMarkerShape, FloorMarkerSpin,
                                    bool, std::optional<CourtCalibration>>;
    void applyStyleEdit(StyleEditCoalescer::Property property, const StyleValue& value);
    void applyColor(const QColor& color);
    void applyLifetime(double seconds);
    void applyCalibration(std::optional<CourtCalibration> calibration);
    void applyPlayerNumber(const std::string& number);
    void applyText(const std::string& text);
    void applyZoom(double zoom);
    void applyRunTime(double seconds);
    static void setLinkClosed(Annotation& annotation, bool closed);

    QColor activeColor() const;
    void setActiveColor(const QColor& color);
    double activeStrokeWidth() const;
    void setActiveStrokeWidth(double width);
    double activeOpacity() const;
    void setActiveOpacity(double value);
    // The selected arrow's end cap, else the default; setting it changes the default and the
    // selected drawing only when that is an arrow.
    EndCapStyle activeEndCapStyle() const;
    void setActiveEndCapStyle(EndCapStyle style);
    double activeHoldSeconds() const;
    void setActiveHoldSeconds(double seconds);
    AnnotationStrokeStyle activeStrokeStyle() const;
    void setActiveStrokeStyle(AnnotationStrokeStyle style);

    double selectedZoomFactor() const;
    void setSelectedZoomFactor(double zoom);
    std::string selectedPlayerNumber() const;
    void setSelectedPlayerNumber(const std::string& number);
    std::string selectedText() const;
    void setSelectedText(const std::string& text);
    double selectedRunSeconds() const;
    void setSelectedRunSeconds(double seconds);

    // ---- Handles ----
    void dragHandle(const ResizeHandle& handle, QPointF point);
    void dragLinkHandle(PlayerLinkAnnotation& link, const ResizeHandle& handle, QPointF point);
    bool recordsLinkKeyframes(const PlayerLinkAnnotation& link) const;
    static void shiftLinkNodes(PlayerLinkAnnotation& link, const std::vector<QPointF>& shifts);
    void reanchorKeyframes(size_t index, std::optional<QPointF> oldAnchor);

    // ---- Undo ----
    // The state of all drawings now, for the undo history.
    AnnotationSnapshot snapshot() const { return AnnotationSnapshot(annotations_); }
    void pushUndoSnapshot(AnnotationSnapshot snapshot);
    // Whether the drawings are as `snapshot` holds them, compared in their row form. The drawing
    // at `first` is compared first: an edit usually changed the selected one.
    bool matches(const AnnotationSnapshot& snapshot, std::optional<size_t> first = std::nullopt) const;
    void beginEdit();
    void endEdit();
    void undo(DrawingHost host) override;
    void redo(DrawingHost host) override;
    void restoreSnapshot(const AnnotationSnapshot& snapshot);
    void clearHistory();
    void mergeIntoHistory(const std::vector<AnnotationPtr>& appended);
    // The drawing of the list with the same id, or the given one itself when the list has none.
    AnnotationPtr existingAnnotation(const AnnotationPtr& sameIdAs) const;
    bool hasUndoSteps() const override { return !undoStack_.empty(); }
    bool hasRedoSteps() const override { return !redoStack_.empty(); }

    // ---- Places and picking ----
    std::vector<AnnotationPtr> annotations(const std::string& angleId, const std::optional<std::string>& gameId) const;
    std::vector<AnnotationPtr> visibleAnnotations(const std::string& angleId, const std::optional<std::string>& gameId,
                                                  int64_t atMs) const;
    AnnotationPtr annotation(QPointF at, const std::string& angleId, const std::optional<std::string>& gameId) const;
    bool contains(const Annotation& annotation, QPointF point) const;
    static QRectF paddedBounds(const TextAnnotation& text);
    static std::pair<bool, double> ringHit(const std::vector<QPointF>& ring, QPointF at, double tolerance);
    static bool curveHit(QPointF start, QPointF end, QPointF control1, std::optional<QPointF> control2, QPointF at,
                         double tolerance);
    static double segmentDistance(QPointF point, QPointF a, QPointF b); // infinity for a zero segment

    // ---- Time ranges ----
    void setTimeRange(const std::string& annotationId, int64_t startMs, int64_t endMs);
    void shiftTimeRange(const std::string& annotationId, double byMs, double clipDurationMs);
    double selectedLifetimeSeconds() const;
    void setSelectedLifetimeSeconds(double seconds);

    // ---- Keyframes ----
    void setKeyframe(const std::string& annotationId, double atMs, QPointF position);
    void setLinkKeyframe(const std::string& linkId, const std::vector<QPointF>& nodes, double atMs);
    AnnotationProperties animatedProperties(const Annotation& annotation, const std::vector<Keyframe>& keyframes,
                                            double atMs) const;
    void pinSelectedAnnotation();
    void recordDragKeyframe(bool wasDragged, bool onNodeHandle, QPointF at);
    void removeKeyframe(const std::string& annotationId, double atMs);
    std::optional<double> neighbourKeyframeTime(bool forward) const;
    void moveKeyframe(const std::string& annotationId, double fromMs, double toMs);
    std::optional<std::pair<AnnotationPtr, Keyframe>> selectedKeyframe() const;
    double selectedKeyframeScale() const;
    void setSelectedKeyframeScale(double value);
    double selectedKeyframeRotation() const;
    void setSelectedKeyframeRotation(double value);
    double selectedKeyframeOpacity() const;
    void setSelectedKeyframeOpacity(double value);
    void adjustSelectedKeyframe(StyleEditCoalescer::Property property, double value);
    void resetSelectedKeyframe();
    static void sortByTimestamp(std::vector<Keyframe>& keyframes);

    // ---- Multi-click placements ----
    const std::vector<QPointF>& pendingNodes() const { return pendingNodes_; }
    const std::optional<DrawingPlace>& pendingPlace() const { return pendingPlace_; } // for tests
    const std::optional<PlayerMovePick>& movePick() const { return movePick_; }
    const std::optional<ClosingLinkFlourish>& closingLink() const { return closingLink_; }
    std::vector<QPointF> pendingNodes(const DrawingPlace& place) const;
    bool hasPendingClicks(DrawingHost host) const override;
    std::optional<PlayerMovePick> movePick(const DrawingPlace& place) const;
    // The canvas starts a find: whatever was pending goes, the pick waits for the player at `seed`.
    void startFind(const DrawingPlace& place, QPointF seed);
    void addLinkNode(QPointF point, const DrawingPlace& place);
    void addRouteStroke(const std::vector<QPointF>& stroke, int clickCount, const DrawingPlace& place);
    void addRoutePoint(QPointF point, const DrawingPlace& place);
    void addDraggedRoute(const std::vector<QPointF>& stroke, const DrawingPlace& place);
    void commitPendingClicks(bool closing);
    bool finishPendingClicks(bool keep, DrawingHost host);
    void cancelPendingClicks(DrawingHost host);
    void discardPendingClicks(const DrawingPlace& place);
    void leavePlace(const DrawingPlace& place);
    void movePendingClicks(DrawingHost from, DrawingHost to);
    void undoPendingClick(DrawingHost host);
    void showClosingLinkFlourish(const std::string& linkId);

    bool shouldFindPlayer(const DrawingPlace& place, QPointF point) const;
    bool strokeIsOffRoute(const std::vector<QPointF>& stroke, const DrawingPlace& place) const;
    bool isCutLoop(const std::vector<QPointF>& stroke, const DrawingPlace& place) const;
    PlayerMoveStrokeKind moveStrokeKind(const std::vector<QPointF>& stroke, bool canCut,
                                        const DrawingPlace& place) const;
    PlayerMoveDragPreview moveDragPreview(const std::vector<QPointF>& stroke, bool canCut,
                                          const DrawingPlace& place) const;
    void playerPicked(const std::optional<PlayerCutoutSource>& source, const DrawingPlace& place, QPointF seed);
    std::optional<std::string> beginRecut(const std::vector<QPointF>& outline, const DrawingPlace& place);
    void playerRecut(const std::optional<PlayerCutoutSource>& source, const std::string& pull,
                     const DrawingPlace& place);

    // ---- Court calibration ----
    const std::optional<CourtCalibrationSession>& calibrating() const { return calibrating_; }
    void setCalibrating(std::optional<CourtCalibrationSession> session);
    // For tests: a fixed fit in place of the landmark search.
    void setCalibrationFit(std::shared_ptr<const CourtCalibrationFit> fit) { calibrationFit_ = std::move(fit); }
    void beginCalibration(MeasuredFrame frame, CourtRules defaultRules, DrawingHost host);
    std::optional<CourtCalibrationSession> calibrationSession(const DrawingPlace& place) const;
    std::optional<CourtCalibrationSession> activeCalibrationSession() const;
    std::optional<CourtCalibrationSession> calibrationSession(DrawingHost host) const;
    bool placeCalibrationPoint(const DrawingPlace& place, double x, double y);
    void finishCalibration(bool saveAnyway);
    // The calibration panel's actions on the running session; nothing without one.
    void chooseCalibrationLandmark(const std::string& landmarkId);
    void skipCalibrationTarget();
    void undoCalibrationPlacement();
    void setCalibrationRules(CourtRules rules);
    void clearCalibrationOffFrame();
    void useCalibration(const CourtCalibration& calibration);
    void removeCalibration();
    // The point lists a measuring drawing measures as it shows at `atMs`.
    std::vector<std::vector<QPointF>> measuredSpans(const Annotation& annotation, double atMs) const;
    // Cross-checks a stored calibration against the lengths `annotation` measures on its frame.
    CalibrationCheck checkCalibration(const Annotation& annotation, const CourtCalibration& calibration) const;

signals:
    void annotationsChanged();
    void redrawTriggerChanged(int value);
    void visibleRevisionChanged(int value);
    void toolChanged(AnnotationToolType tool);
    void selectionChanged();
    void keyframeSelectionChanged();
    void historyChanged();
    void pendingClicksChanged();
    void closingLinkChanged();
    void calibratingChanged();
    void savingChanged(bool saving);

private:
    friend struct AnnotationManagerTestAccess;

    std::optional<size_t> indexOf(const std::string& id) const;
    // The common edit steps: an undo snapshot unless an edit is open; the commit after the change.
    void takeSnapshot();
    void commit(size_t index);
    void finish();
    void storeBack(size_t index);
    void resetPending();
    std::vector<AnnotationRow> rowsToSave() const;
    bool writeRows(const std::string& projectId, const char* operation, bool guarded);
    void applyDefaults(SettingsManager& settings);
    int64_t defaultHoldMs() const;
    void noteLoadFailure(const std::string& projectId, const DatabaseError& error);
    // Logs a failed save and tells the user once until a save succeeds again.
    void noteSaveFailure(std::string logText);
    void noteSaveSuccess() { saveFailureShown_ = false; }

    DatabaseManager* database_ = nullptr;
    std::vector<AnnotationPtr> annotations_;
    AnnotationToolType currentTool_ = AnnotationToolType::select;
    std::vector<QPointF> pendingNodes_;
    std::optional<DrawingPlace> pendingPlace_;
    std::optional<PlayerMovePick> movePick_;
    std::vector<PlayerMovePull> movePulls_;
    std::optional<ClosingLinkFlourish> closingLink_;
    std::optional<CourtCalibrationSession> calibrating_;
    std::shared_ptr<const CourtCalibrationFit> calibrationFit_ = std::make_shared<FloorLandmarkFit>();
    std::vector<AnnotationSnapshot> undoStack_;
    std::vector<AnnotationSnapshot> redoStack_;
    std::optional<AnnotationSnapshot> openEdit_;
    int64_t currentTimeMs_ = 0;
    std::set<std::string> lastVisibleSignature_;
    int visibleRevision_ = 0;
    std::optional<std::string> selectedAnnotationId_;
    std::optional<std::string> selectedKeyframeId_;
    int redrawTrigger_ = 0;
    QPointer<QTimer> immediateSaveTimer_;
    std::optional<std::string> currentProjectId_;
    bool isSaving_ = false;
    bool sawLegacyHold_ = false;
    std::optional<std::string> pendingSaveProjectId_;
    std::shared_ptr<AnnotationStore> annotationStore_;
    std::shared_ptr<AnnotationStore> pendingStoreSave_;
    QPointer<QTimer> storeSaveTimer_;
    std::vector<AnnotationRow> keptRows_;
    std::optional<std::string> unreadProjectId_;
    bool saveFailureShown_ = false;
    // Whether the attached store's "carriedOver" was last read as true: a later failed read keeps it.
    bool storeCarriedOver_ = false;
};

} // namespace vantorel
