#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "engines/blueprints/BlueprintCanvasRules.h"
#include "engines/blueprints/BlueprintEditorDatabase.h"
#include "engines/blueprints/BlueprintStore.h"
#include "services/EngineScheduler.h"
#include "engines/tagging/EngineToast.h"
#include "records/Blueprint.h"
#include "records/LocalizedFailure.h"
#include "records/CanvasGeometry.h"

namespace vantorel {

// The state behind the blueprint editor screen: the blueprint on screen and its place in the
// library, the selection, the sidebar's categories, the canvas's zoom and gestures, the undo
// history and the editor's own clipboard. Widgets show it and call its operations; every
// change is announced by `changed()`.
class BlueprintEditorViewModel : public QObject {
    Q_OBJECT

public:
    struct SaveStatus {
        enum class Kind { none, saving, success, failure };
        Kind kind = Kind::none;
        std::string message; // failure
        bool operator==(const SaveStatus&) const = default;
    };
    enum class CategorySectionType { moments, layers };
    enum class CanvasMode { edit, code };
    using ResizeEdge = vantorel::ResizeEdge;
    enum class LinkCreationType { activation, deactivation };
    // The drop target a dragged button hovers; the editor stores only `sidebar` there.
    struct DropZone {
        enum class Kind { categoryRow, sidebar, newCategory, extendRow };
        Kind kind = Kind::sidebar;
        std::string category; // categoryRow
        bool operator==(const DropZone&) const = default;
    };
    // A category section of the sidebar and where it lies, in the editor's coordinates.
    struct SidebarCategoryFrame {
        std::string name;
        bool isMomentCategory = true;
        CanvasRect frame;
        bool operator==(const SidebarCategoryFrame&) const = default;
    };
    // What the user chose when edits not yet stored would be dropped.
    enum class UnsavedEditsChoice { save, discard, cancel };

    struct UndoSnapshot {
        Blueprint blueprint;
        std::set<std::string> selectedIds;
    };

    // Where the editor's window stands: the sport of the open analysis and the game shown.
    struct Navigation {
        std::function<std::optional<std::string>()> currentSport;
        std::function<std::optional<std::string>()> currentGameId;
    };

    // A key as the window's key router hands it over: the character in upper case or a delete key,
    // the modifier bits, and the hardware key code when known.
    struct Key {
        static constexpr unsigned kCommand = 1, kShift = 2, kOption = 4, kControl = 8;
        // The key labelled 0 on the main keyboard, as X11 and Wayland number it (evdev's KEY_0
        // plus 8) on every layout: AZERTY types "à" there and "0" only with Shift.
        static constexpr int kZeroKeyCode = 19;
        std::string character;
        bool isDelete = false;
        unsigned modifiers = 0;
        std::optional<int> keyCode;
    };

    static constexpr size_t kMaximumUndoStackSize = 30;
    static constexpr double kButtonWidth = 120;
    static constexpr double kButtonHeight = 40;
    static constexpr double kMinSpacing = 10;
    static constexpr double kSnapStep = 50;
    static constexpr double kSaveSuccessResetSeconds = 2.0;
    static constexpr double kSaveFailureResetSeconds = 3.0;
    static constexpr const char* kUncategorized = "Uncategorized";
    static constexpr const char* kUngrouped = "Ungrouped";
    static constexpr const char* kPlaceholderPrefix = "placeholder-";
    static constexpr const char* kLayerPlaceholderPrefix = "placeholder-layer-";
    static constexpr const char* kGroupDragId = "__group__";

    // Every field the views read, with its initial value. Views change the fields they own
    // (gestures, sheets, text being typed) through `edit()`.
    struct State {
        Blueprint currentBlueprint;
        std::optional<MomentButton> selectedMoment;
        std::optional<LayerButton> selectedLayer;
        std::optional<MomentButton> editingMoment;
        std::optional<LayerButton> editingLayer;
        bool snapToGrid = false;
        bool showGrid = false;
        bool showLinks = true;
        std::set<std::string> expandedCategories{"Offense"};
        std::set<std::string> expandedLayerCategories;
        std::set<std::string> availableMomentCategories;
        bool showingAddCategorySheet = false;
        std::string newCategoryName;
        std::string newCategoryColor = "2979ff";
        CategorySectionType newCategoryType = CategorySectionType::moments;
        std::optional<std::string> renamingCategory;
        std::string renamingCategoryText;
        std::set<std::string> availableLayerTypes;
        std::set<std::string> availableLayerCategories;
        std::map<std::string, std::string> categoryColors;
        double canvasZoom = 1.0;
        std::optional<std::string> draggedLayerId;
        std::optional<std::string> draggedMomentId;
        std::map<std::string, CanvasPoint> dragStartPositions;
        bool isZoomToolActive = false;
        CanvasPoint zoomFocusPoint{1000, 750};
        CanvasPoint lastDropLocation{500, 400};
        std::vector<Blueprint> availableBlueprints;
        bool showingDeleteConfirmation = false;
        SaveStatus saveStatus;
        std::optional<Blueprint> savedBlueprint;
        bool isDraft = false;
        bool editingBlueprintName = false;
        std::string blueprintNameText;
        std::optional<std::string> hoveredDropCategory;
        CanvasMode canvasMode = CanvasMode::edit;
        std::optional<std::string> resizingButtonId;
        std::optional<ResizeEdge> activeResizeEdge;
        std::set<std::string> selectedIds;
        std::optional<CanvasRect> selectionRect;
        std::optional<CanvasPoint> selectionStart;
        double pinchStartZoom = 1.0;
        std::optional<DropZone> hoveredDropZone;
        CanvasRect sidebarGlobalFrame;
        std::vector<SidebarCategoryFrame> sidebarCategoryFrames;
        CanvasSize resizeStartSize;
        CanvasPoint resizeStartPosition;
        LinkCreationType linkCreationType = LinkCreationType::activation;
        std::vector<UndoSnapshot> undoStack;
        std::vector<UndoSnapshot> redoStack;
        std::vector<MomentButton> clipboardMoments;
        std::vector<LayerButton> clipboardLayers;
        double leftSidebarWidth = 320;
        bool hasLoaded = false;
        std::optional<std::string> analysisBlueprintId;
        std::optional<std::string> pickedBlueprintId;
    };

    BlueprintEditorViewModel(std::shared_ptr<BlueprintEditorDatabase> database, bool holdsAnalysis,
                             std::optional<Blueprint> initialBlueprint, BlueprintStore library,
                             std::shared_ptr<EngineScheduler> scheduler = QtEngineScheduler::mainThread(),
                             QObject* parent = nullptr);
    ~BlueprintEditorViewModel() override;

    const State& state() const { return state_; }
    const Blueprint& currentBlueprint() const { return state_.currentBlueprint; }
    // Changes view-owned fields and announces the change.
    void edit(const std::function<void(State&)>& change);
    void setNavigation(Navigation navigation) { navigation_ = std::move(navigation); }
    // Where notices go instead of the application's toasts (postGlobalToast), for tests.
    void setToastHook(EngineToastHook hook) { toast_ = std::move(hook); }
    // Asked before edits not yet stored are dropped by opening another blueprint; without one
    // the shell's alert asks.
    void setUnsavedEditsQuestion(std::function<UnsavedEditsChoice()> ask) { askAboutUnsavedEdits_ = std::move(ask); }
    bool holdsAnalysis() const { return holdsAnalysis_; }

    // History and keys.
    void pushUndoSnapshot();
    void undo();
    void redo();
    bool handleKey(const Key& key);
    void resetZoom();

    // Lifecycle.
    void loadBlueprints();
    void refreshFromLibrary();
    std::optional<Blueprint> chosenBlueprint() const;
    void showBlueprint(const std::optional<Blueprint>& blueprint);
    void adoptLibraryCopy(const Blueprint& stored);
    void persistCurrentBlueprint(const std::optional<std::string>& selecting, bool commitDraft);
    void saveBlueprint();
    void revertBlueprint();
    void pickBlueprint(const std::string& id);
    void setDefaultBlueprint(const std::string& id);
    void createNewBlueprint();
    void deleteCurrentBlueprint();
    void leaveBlueprintDeletedElsewhere();
    // Writes the blueprint on screen to a blueprint file; tells the user either way.
    bool exportBlueprint(const std::filesystem::path& file);
    // Adds a blueprint file to the library as a new entry and shows it; tells the user either way.
    bool importBlueprint(const std::filesystem::path& file);
    // Open and save panels, not blocking; they call the two above.
    void presentExportPanel();
    void presentImportPanel();
    static bool isUnchanged(const Blueprint& blueprint, const std::optional<Blueprint>& saved);

    // Categories.
    void refreshCategoryLists();
    std::map<std::string, std::vector<MomentButton>> momentButtonGroups() const;
    std::map<std::string, std::vector<LayerButton>> layerButtonGroups() const;
    std::vector<LayerButton> layerGroupButtons() const;
    void addCategory();
    void registerCategory(const std::string& name, const std::string& color);
    void mirrorExclusions(const MomentButton& button);
    void deleteMomentCategory(const std::string& name);
    void deleteLayerCategory(const std::string& name);
    void commitCategoryRename();
    void moveCategoryToLayers(const std::string& name);
    void moveCategoryToMoments(const std::string& name);
    bool isCategoryUnused(const std::string& name) const;
    std::optional<std::pair<std::string, std::string>> resolveCategory(const std::string& name,
                                                                       const std::string& color);
    void deleteCategoryRowIfUnused(const std::string& name);

    // Canvas editing.
    bool dropOnSidebar(bool hasItems);
    bool returnMomentToSidebar(const std::string& id);
    bool returnLayerToSidebar(const std::string& id);
    bool dropOnMomentCategory(const std::string& category);
    bool dropOnLayerCategory(const std::string& category);
    std::set<std::string> actionTargetIds(const std::string& id) const;
    // These take their ids by value: callers pass the selection itself, which they change.
    void duplicateButtons(std::set<std::string> ids);
    void removeFromCanvas(std::set<std::string> ids);
    void deleteButtons(std::set<std::string> ids);
    void copySelection();
    void pasteButtons(const std::vector<MomentButton>& moments, const std::vector<LayerButton>& layers);
    void deselect(std::set<std::string> ids);
    static std::optional<std::vector<std::string>> remapLinks(const std::optional<std::vector<std::string>>& links,
                                                              const std::map<std::string, std::string>& map);
    bool overlapsPlacedButton(CanvasPoint center, CanvasSize size, const std::optional<std::string>& excluding) const;
    void arrangeInGrid(bool placedOnly);
    void zoomIn(CanvasPoint at);
    bool hasUnsavedChanges() const;

    // Placing and moving on the canvas.
    // A drop that ends on the canvas at a view point: moves a dragged placed button (and saves),
    // else places the button dragged from the sidebar. True when the drop was handled.
    bool dropOnCanvas(CanvasPoint viewPoint, bool hasItems);
    void moveButton(const std::string& id, CanvasPoint to);
    bool placeDroppedButton(bool hasItems);
    CanvasPoint freeDropPoint(const std::optional<std::string>& excluding) const;
    bool hasUnplacedButtons() const;
    // A hash over every button's id, place and links, the places of `placesLeftOut` left out.
    size_t linkLayoutSignature(const std::set<std::string>& placesLeftOut = {}) const;
    // The buttons a drag in progress moves (none while nothing is dragged).
    std::set<std::string> movingButtonIds() const;
    // A hash of everything the canvas shows of the buttons in `ids` (or, with `inIds` false, of
    // the others): place relative to `origin`, size, name, colour, hotkey and links. The canvas
    // keeps them drawn while it stays the same.
    size_t buttonLookSignature(const std::set<std::string>& ids, bool inIds, CanvasPoint origin) const;

    // Canvas gestures, in canvas points; translations as the pointer moved on screen (divided
    // by the zoom here).
    void selectButton(const std::string& id, bool shift);
    void tapCanvas(CanvasPoint at);
    void updateMarquee(CanvasPoint start, CanvasPoint current);
    void endMarquee(bool shift);
    void updateGroupDrag(CanvasPoint screenTranslation);
    void dragButton(const std::string& id, bool isMoment, CanvasPoint screenTranslation);
    // The end of a button or group drag: lands or drops on the sidebar, then saves.
    void endButtonDrag();
    void finishCanvasDrag();
    void dropDraggedButtonsOnSidebar(const std::optional<SidebarCategoryFrame>& target);
    // A handle's drag; `drawn` is the button's size on screen, `minimum` what its label needs.
    // The translation is in canvas units.
    void resizeButton(const std::string& id, bool isMoment, ResizeEdge edge, CanvasPoint translation,
                      CanvasSize drawn, CanvasSize minimum);
    void endResize();
    void setZoom(double zoom);
    void stepZoomIn();
    void stepZoomOut();
    void updatePinch(double magnification);
    void endPinch();
    // The dragged button's rectangle in the editor's coordinates, the zero rectangle when none.
    void trackDragOverSidebar(const CanvasRect& dragged);
    // The toolbar's two arrangements, one undo step each; both save.
    void organizeIntoGrid();
    void placeAll();
    // What the button editors hand back: into the blueprint, one undo step, saved.
    void saveEditedMoment(const MomentButton& button, const std::string& openedId);
    void saveEditedLayer(const LayerButton& button);
    void closeCategoryDialog();

signals:
    void changed();

private:
    // The drop of the dragged button on a category row of the kind `Button`.
    template <typename Button>
    bool dropOnCategoryRow(const std::string& category);
    // The dragged button of the kind, put down where the drop left room.
    template <typename Button>
    bool placeDropped();
    std::vector<MomentButton> momentsFromCategories() const;
    void scheduleSaveStatusReset(double seconds);
    void setSaveStatus(SaveStatus status);
    void notify() { emit changed(); }
    void tell(std::string key, std::vector<std::string> arguments, DiagnosticSeverity severity);
    // A core failure: its key to the hook, else its text rendered from the core's catalogues.
    void tell(const LocalizedFailure& failure, DiagnosticSeverity severity);
    void restore(UndoSnapshot snapshot, std::vector<UndoSnapshot>& pushTo);
    // False when the user keeps the edits on screen; saves or drops them otherwise.
    bool settleUnsavedEdits();
    void openLibraryEntry(const std::string& id);

    State state_;
    std::shared_ptr<BlueprintEditorDatabase> database_;
    bool holdsAnalysis_;
    BlueprintStore library_;
    std::shared_ptr<EngineScheduler> scheduler_;
    Navigation navigation_;
    EngineToastHook toast_;
    std::function<UnsavedEditsChoice()> askAboutUnsavedEdits_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vantorel
