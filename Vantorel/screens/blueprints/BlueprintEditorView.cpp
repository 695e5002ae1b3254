/*
 * Assembles the blueprint editor screen from the navigation bar, the header, and a splitter
 * holding the sidebar and the canvas, and connects them through one view model. The sheets for a
 * moment, a layer and a new category are driven by the model's state: an edit raises changed, and
 * the handler here refreshes each sheet. Drags reported by the canvas are translated into the
 * body's coordinates, tested against the sidebar and mirrored by a floating overlay. Showing the
 * screen registers the key handlers once and loads or refreshes the blueprints.
 */
#include "screens/blueprints/BlueprintEditorView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/blueprints/ProjectBlueprint.h"
#include "keys/KeyHandlers.h"
#include "keys/RoutedKey.h"
#include "screens/blueprints/BlueprintCanvasSurface.h"
#include "screens/blueprints/BlueprintCanvasView.h"
#include "screens/blueprints/BlueprintHeaderView.h"
#include "screens/blueprints/BlueprintSidebarView.h"
#include "screens/blueprints/ButtonEditorSheets.h"
#include "screens/blueprints/ButtonFaces.h"
#include "screens/shell/MainNavigationBar.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "ui/Alerts.h"
#include "ui/Binding.h"
#include "ui/ColorControls.h"
#include "ui/DismissableSheet.h"
#include "ui/ScaledFont.h"
#include "ui/SegmentedChoice.h"
#include "ui/StandardDialog.h"
#include "ui/ThemeColors.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

using VM = BlueprintEditorViewModel;
// Limits for the sidebar's width, which the splitter respects when its handle is dragged.
constexpr int kSidebarMin = 240, kSidebarMax = 450;

// The floating copy of the button being dragged, drawn over both columns; clicks pass through.
class DragOverlay : public QWidget {
public:
    // Both arguments are kept as references and read at paint time, so the owner only has to
    // change its frame and call update() to move the copy.
    DragOverlay(const VM& model, const QRectF& frame, QWidget* parent)
        : QWidget(parent), model_(model), frame_(frame) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Nothing is filled behind the copy, so the columns stay visible around it.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (frame_.isEmpty()) return;
        const auto& s = model_.state();
        std::optional<ButtonFace> face;
        // The id is looked up again at each paint, the moments first and the layers only if no
        // moment matched. If neither list holds the button, nothing is drawn.
        if (s.draggedMomentId)
            for (const auto& b : s.currentBlueprint.moments)
                if (b.id == *s.draggedMomentId) face = ButtonFace{localizedText(b.name), b.color, b.hotkey, true, false};
        if (!face && s.draggedLayerId)
            for (const auto& b : s.currentBlueprint.layers)
                if (b.id == *s.draggedLayerId) face = ButtonFace{localizedText(b.layerType), b.color, b.hotkey, false, false};
        if (!face) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The frame is already in zoomed pixels, so the corner radius has to be multiplied too: 6
        // becomes 9 at a zoom of 1.5.
        shape.addRoundedRect(frame_, 6 * s.canvasZoom, 6 * s.canvasZoom);
        p.fillPath(shape.translated(0, 4), QColor(0, 0, 0, 77));
        // Any # in the stored colour is removed before one is put in front, so both spellings of a
        // hex colour work.
        p.fillPath(shape, QColor(QStringLiteral("#") + QString::fromStdString(face->colorHex).remove(QLatin1Char('#'))));
        p.save();
        p.translate(frame_.topLeft());
        // The face is painted in unzoomed canvas points and enlarged by the painter. At a zoom of
        // 1.5 a frame of 180 by 60 becomes a face of 120 by 40, scaled back up, so text and icons
        // grow with the button.
        p.scale(s.canvasZoom, s.canvasZoom);
        face->paint(p, QRectF(QPointF(0, 0), frame_.size() / s.canvasZoom), ButtonFace::showButtonIcons());
        p.restore();
    }

private:
    const VM& model_;
    const QRectF& frame_;
};

} // namespace

// The model is taken from the context and not made here, so it may already be loaded when this
// view first appears; handleAppear() checks for that.
BlueprintEditorView::BlueprintEditorView(ProjectContext& context, NavigationState& navigation, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation), model_(context.blueprintEditorModel()) {
    setObjectName(QStringLiteral("blueprintEditor"));
    const auto theme = ThemeColors::current();
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#blueprintEditor { background: %1; }").arg(theme.primaryBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new MainNavigationBar(navigation_, this));
    column->addWidget(new ShowNavButton(this), 0, Qt::AlignHCenter);
    header_ = new BlueprintHeaderView(model_, this);
    column->addWidget(header_);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("blueprintEditorSpace"));
    auto* bodyLayout = new QHBoxLayout(body_);
    bodyLayout->setContentsMargins(6, 6, 6, 6);
    columns_ = new QSplitter(Qt::Horizontal, body_);
    // Dragging the handle stops at a column's minimum width instead of closing the column.
    columns_->setChildrenCollapsible(false);
    columns_->setHandleWidth(8);
    sidebar_ = new BlueprintSidebarView(model_, columns_);
    sidebar_->setMinimumWidth(kSidebarMin);
    sidebar_->setMaximumWidth(kSidebarMax);
    canvas_ = new BlueprintCanvasView(model_, columns_);
    canvas_->setMinimumWidth(400);
    columns_->addWidget(sidebar_);
    columns_->addWidget(canvas_);
    // When the window grows, the canvas takes the extra width and the sidebar keeps its own.
    columns_->setStretchFactor(1, 1);
    columns_->setSizes({static_cast<int>(model_.state().leftSidebarWidth), 1000});
    // The signal comes from moving the handle and not from resizing the window, so the model
    // stores only a width that was set by the handle.
    connect(columns_, &QSplitter::splitterMoved, this, [this] {
        const double width = columns_->sizes().value(0);
        model_.edit([&](auto& s) { s.leftSidebarWidth = width; });
    });
    bodyLayout->addWidget(columns_);
    column->addWidget(body_, 1);

    // A child of the body, so that it can cover both columns. No layout manages it, which is why
    // resizeEvent() and trackDrag() set its geometry by hand.
    dragOverlay_ = new DragOverlay(model_, draggedFrame_, body_);
    dragOverlay_->hide();
    canvas_->surface()->onDraggedFrame = [this](const QRectF& frame) { trackDrag(frame); };

    // The sheet reads and writes editingMoment through the binding, so an editor is opened by
    // setting that value in the model and closed by clearing it.
    momentSheet_ = DismissableSheet::forItem<MomentButton>(
        this,
        Binding<std::optional<MomentButton>>{[this] { return model_.state().editingMoment; },
                                             [this](std::optional<MomentButton> b) {
                                                 model_.edit([&](auto& s) { s.editingMoment = std::move(b); });
                                             }},
        [this](const MomentButton& editing) -> QWidget* {
            const auto& s = model_.state();
            MomentConfigModal::Inputs in;
            in.moment = editing;
            in.existingMoments = s.currentBlueprint.moments;
            in.existingLayers = s.currentBlueprint.layers;
            in.knownCategories.assign(s.availableMomentCategories.begin(), s.availableMomentCategories.end());
            // Tests whether the id starts with the prefix: new-moment-7 counts as new, while
            // my-new-moment-7 does not.
            in.isNewMoment = editing.id.rfind("new-moment-", 0) == 0;
            // The id is captured when the editor opens and passed along with the result, so the
            // model receives the original id even if the saved button carries another.
            in.onSave = [this, opened = editing.id](const MomentButton& b) { model_.saveEditedMoment(b, opened); };
            in.onClose = [this] { model_.edit([](auto& st) { st.editingMoment.reset(); }); };
            return new MomentConfigModal(std::move(in));
        });
    // While a moment is being edited this binding reads as empty although editingLayer may be set.
    // The layer stays in the model, so its editor can appear once the moment's is closed.
    layerSheet_ = DismissableSheet::forItem<LayerButton>(
        this,
        Binding<std::optional<LayerButton>>{
            // One editor at a time: the moment editor first.
            [this] { return model_.state().editingMoment ? std::nullopt : model_.state().editingLayer; },
            [this](std::optional<LayerButton> b) { model_.edit([&](auto& s) { s.editingLayer = std::move(b); }); }},
        [this](const LayerButton& editing) -> QWidget* {
            const auto& s = model_.state();
            LayerConfigModal::Inputs in;
            in.layer = editing;
            in.existingMoments = s.currentBlueprint.moments;
            in.existingLayers = s.currentBlueprint.layers;
            in.knownCategories.assign(s.availableLayerCategories.begin(), s.availableLayerCategories.end());
            in.onSave = [this](const LayerButton& b) { model_.saveEditedLayer(b); };
            in.onClose = [this] { model_.edit([](auto& st) { st.editingLayer.reset(); }); };
            return new LayerConfigModal(std::move(in));
        });
    // Shown only when neither button editor is open. The setter ignores a request to open, so the
    // dialog appears only through the model's flag.
    categorySheet_ = new DismissableSheet(
        this,
        Binding<bool>{[this] {
                          const auto& s = model_.state();
                          return s.showingAddCategorySheet && !s.editingMoment && !s.editingLayer;
                      },
                      // The surround hides the dialog and keeps what was typed.
                      [this](bool open) {
                          if (!open) model_.edit([](auto& s) { s.showingAddCategorySheet = false; });
                      }},
        [this] { return categoryDialog(); });

    connect(&model_, &BlueprintEditorViewModel::changed, this, [this] {
        momentSheet_->refresh();
        layerSheet_->refresh();
        categorySheet_->refresh();
        // The type choice keeps no selection of its own: it shows the model's.
        if (categoryType_)
            categoryType_->update(localized("Type"), QVariant(static_cast<int>(model_.state().newCategoryType)),
                                  categoryTypeSegments(), [this](const QVariant& v) { chooseCategoryType(v); });
        // The question is put off to the next turn of the event loop, so that the modal alert does
        // not run inside the model's change signal. Several changes may queue several calls;
        // confirmDeleteIfAsked() checks the conditions again and lets only one through.
        if (model_.state().showingDeleteConfirmation && !askingToDelete_)
            QTimer::singleShot(0, this, &BlueprintEditorView::confirmDeleteIfAsked);
    });
    // The signal may arrive although the project's id is unchanged. Comparing with the id last
    // loaded avoids reloading the blueprints in that case.
    connect(&navigation_, &NavigationState::currentProjectChanged, this, [this] {
        const auto& project = navigation_.currentProject();
        const std::optional<std::string> id = project ? std::optional(project->id) : std::nullopt;
        if (id == loadedProjectId_) return;
        loadedProjectId_ = id;
        model_.loadBlueprints();
        model_.refreshCategoryLists();
    });
}

BlueprintEditorView::~BlueprintEditorView() = default;

// Translates a routed key into the model's own form. Letters are upper-cased, so Command-Shift-d
// arrives as D with the command and shift bits set, and both delete keys set the same flag.
VM::Key BlueprintEditorView::editorKey(const RoutedKey& key) {
    VM::Key k;
    if (const auto* named = key.chord.namedKey())
        k.isDelete = *named == NamedKey::delete_ || *named == NamedKey::forwardDelete;
    if (const auto* text = key.chord.characterText()) k.character = QString::fromStdString(*text).toUpper().toStdString();
    const auto m = key.chord.modifiers;
    if (m.contains(KeyModifiers::command)) k.modifiers |= VM::Key::kCommand;
    if (m.contains(KeyModifiers::shift)) k.modifiers |= VM::Key::kShift;
    if (m.contains(KeyModifiers::option)) k.modifiers |= VM::Key::kOption;
    if (m.contains(KeyModifiers::control)) k.modifiers |= VM::Key::kControl;
    k.keyCode = key.keyCode;
    return k;
}

// The handlers are registered once, on the first show at which the window's key router can be
// reached; if it cannot, the next show tries again. The same handler serves the blueprints and the
// templates screens.
void BlueprintEditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!blueprintKeys_) {
        WindowKeyRouter* router = nullptr;
        if (WindowState* state = WindowState::of(context_.services())) router = &state->keyRouter();
        if (router) {
            // The guarded pointer makes the handler report a key as not handled once the view is
            // gone.
            QPointer<BlueprintEditorView> self(this);
            const auto handle = [self](const RoutedKey& key) { return self && self->model_.handleKey(editorKey(key)); };
            blueprintKeys_ = new HandlesKeys(this, router, AppScreen::blueprints, handle);
            templateKeys_ = new HandlesKeys(this, router, AppScreen::templates, handle);
        }
    }
    handleAppear();
}

// Runs on each show. The navigation readers are installed first, so that the loading further down
// can already ask for the sport and the game; a project with an empty sport counts as having none.
void BlueprintEditorView::handleAppear() {
    NavigationState* nav = &navigation_;
    model_.setNavigation({[nav]() -> std::optional<std::string> {
                              if (const auto& p = nav->currentProject(); p && !p->sport.empty()) return p->sport;
                              return std::nullopt;
                          },
                          [nav] { return nav->currentGameId(); }});
    const auto& held = context_.projectBlueprint().blueprint();
    const std::optional<std::string> analysisId = held ? std::optional(held->id) : std::nullopt;
    // Edits only on a real difference, which spares the listeners a needless change signal.
    if (model_.state().analysisBlueprintId != analysisId)
        model_.edit([&](auto& s) { s.analysisBlueprintId = analysisId; });
    const auto& project = navigation_.currentProject();
    // Recorded here so that a later project signal with the same id does not load everything a
    // second time.
    loadedProjectId_ = project ? std::optional(project->id) : std::nullopt;
    // A model that was loaded earlier only picks up changes from the library; the full load
    // happens the first time.
    if (model_.state().hasLoaded) {
        model_.refreshFromLibrary();
        return;
    }
    // Set before loading, so that another call during the load would take the refresh path above.
    model_.edit([](auto& s) { s.hasLoaded = true; });
    model_.loadBlueprints();
    model_.refreshCategoryLists();
}

void BlueprintEditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dragOverlay_->setGeometry(body_->rect());
}

// Receives the dragged frame in the surface's coordinates; an empty frame ends the drag and hides
// the copy. With the surface at (300, 40) in the body, a button at (-80, 100) lands at (220, 140),
// which can lie over the sidebar.
void BlueprintEditorView::trackDrag(const QRectF& inCanvas) {
    if (inCanvas.isEmpty()) {
        draggedFrame_ = {};
        dragOverlay_->hide();
        return;
    }
    const QPointF topLeft = canvas_->surface()->mapTo(body_, inCanvas.topLeft().toPoint());
    draggedFrame_ = QRectF(topLeft, inCanvas.size());
    // The sidebar's frames are reported relative to the body just before the test, because the
    // dragged frame is measured from the same origin and the two can only be compared that way.
    sidebar_->reportFrames(body_);
    model_.trackDragOverSidebar({draggedFrame_.x(), draggedFrame_.y(), draggedFrame_.width(), draggedFrame_.height()});
    // Over the sidebar the canvas clips the button away: the copy shows it there.
    const bool overSidebar = model_.state().hoveredDropZone.has_value();
    dragOverlay_->setGeometry(body_->rect());
    dragOverlay_->setVisible(overSidebar);
    dragOverlay_->raise();
    dragOverlay_->update();
}

// askingToDelete_ stays set while the alert is open, since model changes can still arrive then and
// would otherwise bring up a second alert.
void BlueprintEditorView::confirmDeleteIfAsked() {
    if (!model_.state().showingDeleteConfirmation || askingToDelete_) return;
    askingToDelete_ = true;
    Alert alert;
    alert.title = localized("Delete Blueprint");
    alert.text = localized("Are you sure you want to delete '%@'? This cannot be undone.", {model_.currentBlueprint().name});
    alert.style = Alert::Style::warning;
    alert.buttons = {localized("Delete"), localized("Cancel")};
    // Cancel is the default, so confirming the alert without choosing deletes nothing.
    alert.defaultButton = 1;
    alert.parent = window();
    const int chosen = Alerts::present(alert);
    // The request is cleared before the deletion, so the change signals that the deletion causes
    // do not ask again.
    model_.edit([](auto& s) { s.showingDeleteConfirmation = false; });
    askingToDelete_ = false;
    if (chosen == 0) model_.deleteCurrentBlueprint();
}

// Each segment carries the enum value as an int, which chooseCategoryType() casts back, so the two
// must agree on that form.
std::vector<ChoiceSegment> BlueprintEditorView::categoryTypeSegments() {
    return {{QVariant(static_cast<int>(VM::CategorySectionType::moments)), ChoiceSegment::Face::word, QStringLiteral("Moments")},
            {QVariant(static_cast<int>(VM::CategorySectionType::layers)), ChoiceSegment::Face::word, QStringLiteral("Layers")}};
}

// Picking the type already chosen makes no edit and so raises no further change signal.
void BlueprintEditorView::chooseCategoryType(const QVariant& value) {
    const auto type = static_cast<VM::CategorySectionType>(value.toInt());
    if (model_.state().newCategoryType != type) model_.edit([&](auto& st) { st.newCategoryType = type; });
}

// Fills the fields from the model each time the dialog is built, so a name typed before it was
// dismissed by the surround is there again on reopening.
QWidget* BlueprintEditorView::categoryDialog() {
    const auto& s = model_.state();
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    const auto theme = ThemeColors::current();
    const auto label = [&](const char* key) {
        auto* l = new QLabel(localized(key), form);
        l->setFont(scaledSystemFont(12, QFont::DemiBold));
        l->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
        return l;
    };
    column->addWidget(label("Category Name"));
    auto* name = new QLineEdit(QString::fromStdString(s.newCategoryName), form);
    name->setObjectName(QStringLiteral("newCategoryName"));
    name->setPlaceholderText(localized("Enter category name"));
    name->setFont(scaledSystemFont(14));
    name->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 6px; padding: 12px; }")
                            .arg(theme.surfaceBackground.name(), theme.primaryText.name()));
    column->addWidget(name);
    column->addSpacing(8);
    column->addWidget(label("Color"));
    column->addWidget(new ColorSwatchPicker(
        Binding<QString>{[this] { return QString::fromStdString(model_.state().newCategoryColor); },
                         [this](QString v) { model_.edit([&](auto& st) { st.newCategoryColor = v.toStdString(); }); }},
        28, 8, false, nullptr, form));
    column->addSpacing(8);
    column->addWidget(label("Type"));
    // Kept as a field so that the changed handler can push the model's type into it while the
    // dialog is open.
    categoryType_ = new SegmentedChoice(localized("Type"), QVariant(static_cast<int>(s.newCategoryType)),
                                        categoryTypeSegments(), [this](const QVariant& v) { chooseCategoryType(v); }, form);
    column->addWidget(categoryType_);
    StandardDialog::Options options;
    options.title = QString::fromLatin1("Create New Category");
    options.width = 480;
    options.cancelTitle = localized("Cancel");
    options.confirmTitle = localized("Create");
    // Covers only the state at opening; the text handler below keeps the button in step
    // afterwards. A name made of spaces is not empty and leaves the button enabled.
    options.confirmDisabled = s.newCategoryName.empty();
    options.scrollsContent = true;
    options.onClose = [this] { model_.closeCategoryDialog(); };
    options.onConfirm = [this] { model_.addCategory(); };
    auto* dialog = new StandardDialog(options, form);
    // Fires for the user's typing and not for text set by code. With the dialog as context, the
    // connection ends when the dialog is destroyed.
    connect(name, &QLineEdit::textEdited, dialog, [this, dialog](const QString& text) {
        model_.edit([&](auto& st) { st.newCategoryName = text.toStdString(); });
        dialog->footer()->setConfirmDisabled(text.isEmpty());
    });
    // The field is not on screen until the dialog has been returned and shown, so the focus is
    // requested one turn later. If the field is deleted first, the call is dropped.
    QTimer::singleShot(0, name, [name] { name->setFocus(); });
    return dialog;
}

} // namespace vantorel
