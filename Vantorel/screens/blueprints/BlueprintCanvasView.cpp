/*
 * Builds the toolbar above the canvas surface and keeps it in step with the editor's view model. A
 * click edits the model, or the shared icon setting, and the change signal that follows runs
 * refresh(), which writes the state back into the percentage, the check marks and the enabled
 * states. The toolbar keeps no zoom or toggle values of its own, so a change made elsewhere shows
 * up the same way as a click here. Width changes only affect spacing and the subtitle.
 */
#include "screens/blueprints/BlueprintCanvasView.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "screens/blueprints/BlueprintCanvasSurface.h"
#include "screens/blueprints/ButtonFaces.h"
#include "services/AppLanguage.h"
#include "services/Tips.h"
#include "ui/HoverProbe.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

// Rounds down instead of to the nearest whole number, so 1.256 shows 125%, not 126%. The integer
// cast makes the number print as plain digits without a fraction.
QString BlueprintCanvasView::zoomPercentText(double zoom) {
    // A small epsilon keeps 1.15 × 100 = 114.999… from showing 114%, while 0.8999 shows 89%.
    return QString::number(static_cast<long long>(std::floor(zoom * 100 + 1e-9))) + QLatin1Char('%');
}

// The widgets are made first, then the connections, and refresh() runs last because it writes to
// nearly all of them. The model is held by reference and has to outlive this view.
BlueprintCanvasView::BlueprintCanvasView(BlueprintEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    // The style sheet below selects this widget by its object name, so the two must change
    // together.
    setObjectName(QStringLiteral("blueprintCanvasView"));
    const auto theme = ThemeColors::current();
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // sets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#blueprintCanvasView { background: %1; border-radius: 8px; }"
                                 "QToolButton { color: %2; border: none; padding: 3px; border-radius: 4px; }"
                                 "QToolButton:checked { background: %3; }")
                      .arg(theme.secondaryBackground.name(), theme.primaryText.name(), theme.surfaceBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("canvasToolbar"));
    // The row's margins take 10 above and 10 below, which leaves 36 for the controls out of 56.
    bar->setFixedHeight(36 + 20);
    row_ = new QHBoxLayout(bar);
    row_->setContentsMargins(12, 10, 12, 10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(localized("Blueprint Canvas"), bar);
    title->setFont(scaledSystemFont(12, QFont::DemiBold));
    title_ = title;
    subtitle_ = new QLabel(localized("Drag to position, double-click to configure"), bar);
    subtitle_->setFont(scaledSystemFont(9));
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    titles->addWidget(title);
    titles->addWidget(subtitle_);
    // The stretch gives the titles all spare width, which pushes the controls to the right edge.
    row_->addLayout(titles, 1);
    row_->addSpacing(8);
    // A layout of its own, kept as a field, lets resizeEvent() tighten the controls separately
    // from the outer row.
    controls_ = new QHBoxLayout;
    row_->addLayout(controls_);
    QHBoxLayout* row = controls_;

    auto* zoomBox = new QWidget(bar);
    zoomBox->setAttribute(Qt::WA_StyledBackground);
    zoomBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(theme.surfaceBackground.name()));
    auto* zoomRow = new QHBoxLayout(zoomBox);
    zoomRow->setContentsMargins(6, 3, 6, 3);
    zoomRow->setSpacing(3);
    zoomOut_ = toolButton(QStringLiteral("minus.magnifyingglass"), localized("Zoom out"));
    percent_ = new QLabel(zoomBox);
    percent_->setFont(scaledSystemFont(9));
    // A fixed width keeps the buttons beside it from shifting when the text goes from 90% to 100%.
    percent_->setFixedWidth(34);
    percent_->setAlignment(Qt::AlignCenter);
    percent_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    zoomIn_ = toolButton(QStringLiteral("plus.magnifyingglass"), localized("Zoom in"));
    auto* reset = toolButton(QStringLiteral("arrow.counterclockwise"), localized("Reset zoom"));
    zoomTool_ = toolButton(QStringLiteral("scope"), localized("Zoom tool"));
    zoomTool_->setCheckable(true);
    // The element type is spelled out because the list mixes a label with buttons, from which no
    // common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{zoomOut_, percent_, zoomIn_, reset}) zoomRow->addWidget(w);
    auto* divider = new QWidget(zoomBox);
    divider->setFixedSize(1, 14);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.primaryBorder.name()));
    zoomRow->addWidget(divider);
    zoomRow->addWidget(zoomTool_);
    row->addWidget(zoomBox);

    grid_ = toolButton(QStringLiteral("grid"), localized("Show grid (visual only)"));
    snap_ = toolButton(QStringLiteral("square.grid.3x3.square"), localized("Snap buttons to grid"));
    links_ = toolButton(QStringLiteral("link"), localized("Show links"));
    icons_ = toolButton(QStringLiteral("diamond.fill"), localized("Show type icons"));
    for (auto* t : {grid_, snap_, links_, icons_}) {
        t->setCheckable(true);
        row->addWidget(t);
    }
    auto* organize = toolButton(QStringLiteral("square.grid.3x3"), localized("Organize into grid"));
    row->addWidget(organize);
    placeAll_ = new QToolButton(bar);
    placeAll_->setObjectName(QStringLiteral("placeAll"));
    placeAll_->setIcon(Symbols::tintedIcon(QStringLiteral("square.grid.3x3.fill.square"), Qt::white));
    placeAll_->setText(localized("Place all"));
    placeAll_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    placeAll_->setFont(scaledSystemFont(10, QFont::DemiBold));
    placeAll_->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: white; padding: 3px 8px; }")
                                 .arg(theme.accent.name()));
    setHoverTip(placeAll_,
                localized("Put every unplaced moment and layer on the canvas — Capture only shows positioned buttons"),
                false);
    row->addWidget(placeAll_);
    column->addWidget(bar);

    surface_ = new BlueprintCanvasSurface(model_, this);
    column->addWidget(surface_, 1);

    // The surface is asked to hold the middle of the view before the zoom changes, so the point to
    // keep is already known when the new zoom arrives. The other two zoom buttons follow the same
    // order.
    connect(zoomOut_, &QToolButton::clicked, this, [this] {
        surface_->focusOnViewCentre();
        model_.stepZoomOut();
    });
    connect(zoomIn_, &QToolButton::clicked, this, [this] {
        surface_->focusOnViewCentre();
        model_.stepZoomIn();
    });
    connect(reset, &QToolButton::clicked, this, [this] {
        surface_->focusOnViewCentre();
        model_.resetZoom();
    });
    // A checkable button has already toggled itself when clicked fires. The handler flips the
    // model's value, and refresh() then sets the check mark from the model.
    connect(zoomTool_, &QToolButton::clicked, this,
            [this] { model_.edit([](auto& s) { s.isZoomToolActive = !s.isZoomToolActive; }); });
    connect(grid_, &QToolButton::clicked, this, [this] { model_.edit([](auto& s) { s.showGrid = !s.showGrid; }); });
    connect(snap_, &QToolButton::clicked, this, [this] { model_.edit([](auto& s) { s.snapToGrid = !s.snapToGrid; }); });
    connect(links_, &QToolButton::clicked, this, [this] { model_.edit([](auto& s) { s.showLinks = !s.showLinks; }); });
    // This choice lives in a shared setting and not in the model, so it comes back through
    // showIconsChanged below and not through the model's changed signal.
    connect(icons_, &QToolButton::clicked, this, [] { ButtonFace::setShowButtonIcons(!ButtonFace::showButtonIcons()); });
    // Every open editor follows the choice, whichever window it was made in.
    connect(&ButtonFaceSetting::shared(), &ButtonFaceSetting::showIconsChanged, this, [this] {
        refresh();
        surface_->viewport()->update();
    });
    connect(organize, &QToolButton::clicked, this, [this] { model_.organizeIntoGrid(); });
    connect(placeAll_, &QToolButton::clicked, this, [this] { model_.placeAll(); });
    connect(&model_, &BlueprintEditorViewModel::changed, this, &BlueprintCanvasView::refresh);
    refresh();
}

// Parented to this view only at first: adding the button to a layout moves it under that layout's
// widget. The tip doubles as the accessible name because the button shows only an icon.
QToolButton* BlueprintCanvasView::toolButton(const QString& symbol, const QString& tip) {
    auto* b = new QToolButton(this);
    b->setIcon(Symbols::tintedIcon(symbol, ThemeColors::current().primaryText));
    b->setIconSize(QSize(14, 14));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    setHoverTip(b, tip, false);
    return b;
}

// Safe to run on every model change, since setChecked() does not emit clicked and so cannot start
// another edit.
void BlueprintCanvasView::refresh() {
    const auto& s = model_.state();
    percent_->setText(zoomPercentText(s.canvasZoom));
    // The comparisons are strict, so a button goes grey exactly when the zoom reaches its limit.
    zoomOut_->setEnabled(s.canvasZoom > BlueprintCanvasRules::kMinZoom);
    zoomIn_->setEnabled(s.canvasZoom < BlueprintCanvasRules::kMaxZoom);
    zoomTool_->setChecked(s.isZoomToolActive);
    zoomTool_->setIcon(Symbols::tintedIcon(s.isZoomToolActive ? QStringLiteral("scope.fill") : QStringLiteral("scope"),
                                           s.isZoomToolActive ? ThemeColors::current().accent
                                                              : ThemeColors::current().primaryText));
    grid_->setChecked(s.showGrid);
    snap_->setChecked(s.snapToGrid);
    links_->setChecked(s.showLinks);
    icons_->setChecked(ButtonFace::showButtonIcons());
    placeAll_->setVisible(model_.hasUnplacedButtons());
}

// At a width of 599 the subtitle disappears and the spacing tightens; at 600 both return.
void BlueprintCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool compact = width() < kCompactWidth;
    subtitle_->setVisible(!compact);
    row_->setSpacing(compact ? 8 : 16);
    controls_->setSpacing(compact ? 4 : 6);
}

void BlueprintCanvasView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once the canvas has settled, its title may teach selecting and arranging several buttons.
    QPointer<QLabel> title(title_);
    // The view may be hidden or destroyed during the wait. The context object cancels the timer
    // with the view, and the visibility check skips the tip when the title is no longer on screen.
    QTimer::singleShot(Tips::kSettleMs, this, [title] {
        if (title && title->isVisible()) Tips::showIfEligible(Tip::blueprintArrange, title);
    });
}

} // namespace vantorel
