/*
 * Lays out a narrow vertical column of drawing controls and keeps it in step with the annotation
 * manager. The constructor builds the widgets once; density and the two optional callbacks decide
 * which of them exist, and the pointers of those left out stay null. A press or drag goes straight
 * to the manager, whose change signals lead back to refresh(), which reads the current values
 * again and repaints the controls from them. Undo, redo and the pending-click checks pass along
 * the host given at construction, so they concern that drawing surface.
 */
#include "screens/annotation/toolbars/AnnotationToolbarPanel.h"

#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "records/AnnotationStrokeStyle.h"
#include "screens/annotation/toolbars/AnnotationToolbar.h"
#include "services/AppLanguage.h"
#include "ui/Binding.h"
#include "ui/ColorControls.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Pixel sizes of one density. The column runs downwards, so insetAlong is the top and bottom
// margin and insetAcross the left and right one. sizesFor() fills the fields by position, so a new
// or moved field means changing both of its lists: for full, {8, 16, 8, 16, 36, ...} gives spacing
// 8, insetAlong 16, insetAcross 8, radius 16 and toolSquare 36.
struct PanelSizes {
    int spacing, insetAlong, insetAcross, radius, toolSquare, buttonSquare, wellSquare, separator;
};

PanelSizes sizesFor(AnnotationToolbarPanel::Density density) {
    if (density == AnnotationToolbarPanel::Density::full) return {8, 16, 8, 16, 36, 32, 32, 30};
    return {5, 10, 5, 12, 30, 28, 28, 24};
}

// The switch has no default, so a compiler that checks enum switches can point out a style added
// later. The return after it covers a value outside the enum and falls back to the solid line's
// symbol.
const char* styleSymbol(AnnotationStrokeStyle style) {
    switch (style) {
    case AnnotationStrokeStyle::solid: return "line.diagonal";
    case AnnotationStrokeStyle::dashed: return "line.diagonal.arrow";
    case AnnotationStrokeStyle::shaded: return "square.fill";
    }
    return "line.diagonal";
}

// The parent owns the button, so callers keep a plain pointer. The style sheet also hides the
// arrow Qt draws on a button with a menu, which would otherwise crowd the symbol of the line style
// button.
QToolButton* squareButton(QWidget* parent, const char* symbol, const char* name, int square) {
    auto* b = new QToolButton(parent);
    b->setFixedSize(square, square);
    b->setAutoRaise(true);
    dressToolButton(b, symbol, name, Qt::white);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 8px; color: white; background: rgba(255,255,255,38); }"
                                    " QToolButton:disabled { color: rgba(255,255,255,102); }"
                                    " QToolButton::menu-indicator { image: none; }"));
    return b;
}

} // namespace

// Picks the first step strictly above the width, so a width between steps moves up to the next
// one: 2 gives 4, 3 also gives 4, and 7.5 gives 8. At 8 or more no step is larger and the cycle
// starts again at 2, so a width of 20 set elsewhere goes to 2 as well.
double AnnotationToolbarPanel::nextStrokeWidth(double w) {
    for (double step : {2.0, 4.0, 6.0, 8.0})
        if (w < step) return step;
    return 2;
}

// The manager is kept by reference, so it must outlive the panel. Optional parts are built under
// the same conditions that refresh() relies on when it tests their pointers for null.
AnnotationToolbarPanel::AnnotationToolbarPanel(AnnotationManager& manager, DrawingHost host, Density density,
                                               std::function<void()> onClose, std::function<void()> onOpenFullSuite,
                                               QWidget* parent)
    : QWidget(parent), manager_(manager), host_(host), density_(density), onClose_(std::move(onClose)),
      onOpenFullSuite_(std::move(onOpenFullSuite)) {
    const PanelSizes size = sizesFor(density_);
    const bool full = density_ == Density::full;
    setObjectName(QStringLiteral("annotationToolbarPanel"));
    // A QWidget subclass doesn't paint a style sheet background by itself; without this attribute
    // the panel's fill, border and rounded corners would be missing.
    setAttribute(Qt::WA_StyledBackground);
    // Keyed on the type, so a screen may rename its panel and keep the background.
    setStyleSheet(QStringLiteral("vantorel--AnnotationToolbarPanel { background: rgba(0,0,0,217);"
                                 " border: 1px solid rgba(255,255,255,51); border-radius: %1px; }")
                      .arg(size.radius));
    // The surface's drawing pointer stops at the panel.
    setCursor(Qt::ArrowCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(size.insetAcross, size.insetAlong, size.insetAcross, size.insetAlong);
    column->setSpacing(size.spacing);
    // Ties the panel's size to the layout's size hint, so the panel shrinks and grows by itself
    // when refresh() hides or shows the line style section.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Captures the constructor's locals by reference, so it must not be stored or called after the
    // constructor returns.
    const auto separator = [&] {
        auto* line = new QFrame(this);
        line->setFixedSize(size.separator, 1);
        line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,77);"));
        column->addWidget(line, 0, Qt::AlignHCenter);
        return line;
    };

    // An empty callback means no close button at all. That is why the click handler can call
    // onClose_ without a test, where calling an empty std::function would throw.
    if (onClose_) {
        close_ = squareButton(this, "xmark", "Close", size.buttonSquare);
        close_->setObjectName(QStringLiteral("panelClose"));
        close_->setToolTip(AppLanguage::string("Done annotating"));
        connect(close_, &QToolButton::clicked, this, [this] { onClose_(); });
        column->addWidget(close_, 0, Qt::AlignHCenter);
        separator();
    }
    // The badge is created without text; refresh() fills in the word and the colours.
    if (full) {
        badge_ = new QLabel(this);
        badge_->setObjectName(QStringLiteral("panelModeBadge"));
        badge_->setFont(scaledSystemFont(8, QFont::Bold));
        badge_->setAlignment(Qt::AlignCenter);
        column->addWidget(badge_, 0, Qt::AlignHCenter);
        separator();
    }
    // This order is also the index order of button(): 0 is select, 1 arrow, 2 pen, 3 circle, and
    // in the full density 4 rectangle and 5 ruler. Index 4 throws in the compact one, as button()
    // reads through at().
    std::vector<AnnotationToolType> tools = {AnnotationToolType::select, AnnotationToolType::arrow, AnnotationToolType::pen,
                                             AnnotationToolType::circle};
    if (full) tools.insert(tools.end(), {AnnotationToolType::rectangle, AnnotationToolType::ruler});
    for (AnnotationToolType tool : tools) {
        auto* b = new AnnotationToolButton(tool, this);
        b->setOverVideo(true);
        b->setFixedSize(size.toolSquare, size.toolSquare);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(QString());
        // Every press chooses the tool, unlocked; the chosen tool's press goes back to select.
        const auto choose = [this, tool] { manager_.chooseTool(tool, false); };
        // Both callbacks run the same action, so how the button tells single from double clicks
        // makes no difference on this panel.
        b->onSingleClick = choose;
        b->onDoubleClick = choose;
        buttons_.push_back(b);
        column->addWidget(b, 0, Qt::AlignHCenter);
    }
    separator();

    // The well reads and writes through the two lambdas. They capture this, which is valid for as
    // long as the well can use them because the well is a child of the panel.
    color_ = new CompactColorWell(Binding<QColor>{[this] { return manager_.activeColor(); },
                                                  [this](QColor c) { manager_.setActiveColor(c); }},
                                  size.wellSquare, this);
    color_->setObjectName(QStringLiteral("panelColorWell"));
    column->addWidget(color_, 0, Qt::AlignHCenter);
    if (full) {
        // Carries no symbol: the button shows the width itself as text, written by refresh(). Each
        // press moves one step on, for example from 4 to 6.
        width_ = squareButton(this, "", "Stroke width", size.buttonSquare);
        width_->setObjectName(QStringLiteral("panelStrokeWidth"));
        width_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        width_->setFont(scaledSystemFont(10, QFont::Bold));
        width_->setToolTip(AppLanguage::string("Stroke width"));
        connect(width_, &QToolButton::clicked, this,
                [this] { manager_.setActiveStrokeWidth(nextStrokeWidth(manager_.activeStrokeWidth())); });
        column->addWidget(width_, 0, Qt::AlignHCenter);

        // A box of its own keeps the half-circle label 2 px from the slider, whatever spacing the
        // outer column uses.
        auto* opacityBox = new QWidget(this);
        auto* opacityColumn = new QVBoxLayout(opacityBox);
        opacityColumn->setContentsMargins(0, 0, 0, 0);
        opacityColumn->setSpacing(2);
        auto* half = new QLabel(QStringLiteral("◐"), opacityBox);
        half->setFont(scaledSystemFont(10));
        half->setStyleSheet(QStringLiteral("color: rgba(255,255,255,178);"));
        half->setAlignment(Qt::AlignCenter);
        opacityColumn->addWidget(half, 0, Qt::AlignHCenter);
        opacity_ = new QSlider(Qt::Vertical, opacityBox); // low end at the bottom
        opacity_->setObjectName(QStringLiteral("panelOpacity"));
        // The slider counts in thousandths, so 550 stands for an opacity of 0.55. Its low end is
        // 100, which keeps a drag here from going below 0.1.
        opacity_->setRange(100, 1000);
        opacity_->setFixedSize(32, 50);
        connect(opacity_, &QSlider::valueChanged, this, [this](int v) {
            if (!opacity_->signalsBlocked()) manager_.setActiveOpacity(v / 1000.0);
        });
        opacityColumn->addWidget(opacity_, 0, Qt::AlignHCenter);
        column->addWidget(opacityBox, 0, Qt::AlignHCenter);

        // The separator line is part of this section, so hiding the section takes the line with it
        // and doesn't leave two separators next to each other.
        lineSection_ = new QWidget(this);
        auto* lineColumn = new QVBoxLayout(lineSection_);
        lineColumn->setContentsMargins(0, 0, 0, 0);
        lineColumn->setSpacing(size.spacing);
        auto* lineSeparator = new QFrame(lineSection_);
        lineSeparator->setFixedSize(size.separator, 1);
        lineSeparator->setStyleSheet(QStringLiteral("background: rgba(255,255,255,77);"));
        lineColumn->addWidget(lineSeparator, 0, Qt::AlignHCenter);
        lineStyle_ = squareButton(lineSection_, "line.diagonal", "Solid", 32);
        lineStyle_->setObjectName(QStringLiteral("panelLineStyle"));
        lineStyle_->setPopupMode(QToolButton::InstantPopup);
        // setMenu() doesn't take ownership, so the menu gets the button as its parent to be
        // deleted with it. It starts empty, and refresh() fills it for the selected drawing.
        lineStyle_->setMenu(new QMenu(lineStyle_));
        lineColumn->addWidget(lineStyle_, 0, Qt::AlignHCenter);
        column->addWidget(lineSection_, 0, Qt::AlignHCenter);
    }
    separator();
    undo_ = squareButton(this, "arrow.uturn.backward", "Undo", size.buttonSquare);
    undo_->setObjectName(QStringLiteral("panelUndo"));
    connect(undo_, &QToolButton::clicked, this, [this] { manager_.undo(host_); });
    column->addWidget(undo_, 0, Qt::AlignHCenter);
    if (full) {
        redo_ = squareButton(this, "arrow.uturn.forward", "Redo", size.buttonSquare);
        redo_->setObjectName(QStringLiteral("panelRedo"));
        connect(redo_, &QToolButton::clicked, this, [this] { manager_.redo(host_); });
        column->addWidget(redo_, 0, Qt::AlignHCenter);
    }
    if (onOpenFullSuite_) {
        separator();
        fullSuite_ = squareButton(this, "arrow.up.left.and.arrow.down.right", "Full editor", size.buttonSquare);
        fullSuite_->setObjectName(QStringLiteral("panelFullSuite"));
        fullSuite_->setToolTip(AppLanguage::string("Full editor — every drawing tool, layers and the timeline"));
        // The pending clicks move before the callback runs, so whatever the callback opens already
        // finds them under annotationTab.
        connect(fullSuite_, &QToolButton::clicked, this, [this] {
            // A gesture under way here carries over to the full editor.
            manager_.movePendingClicks(host_, DrawingHost::annotationTab);
            onOpenFullSuite_();
        });
        column->addWidget(fullSuite_, 0, Qt::AlignHCenter);
    }
    connect(&manager_, &AnnotationManager::toolChanged, this, &AnnotationToolbarPanel::refresh);
    // The braced list compiles only while its signals share one signature; a signal with other
    // parameters needs a connect of its own.
    for (auto signal : {&AnnotationManager::historyChanged, &AnnotationManager::pendingClicksChanged,
                        &AnnotationManager::selectionChanged, &AnnotationManager::annotationsChanged})
        connect(&manager_, signal, this, &AnnotationToolbarPanel::refresh);
    connect(&manager_, &AnnotationManager::redrawTriggerChanged, this, &AnnotationToolbarPanel::refresh);
    // Has to come last: refresh() uses color_ and undo_ without a null test, and it gives the
    // badge, the width button and the line style menu their first content.
    refresh();
}

// Rereads everything on each call and doesn't look at which signal caused it, so calling it more
// often than needed changes nothing. Widgets of the full density are tested for null because the
// compact one doesn't build them.
void AnnotationToolbarPanel::refresh() {
    for (auto* b : buttons_) b->setChosen(b->tool() == manager_.currentTool());
    if (badge_) {
        const bool moving = manager_.currentTool() == AnnotationToolType::select;
        const QColor ink = moving ? ThemeColors::current().accent : HexColor::color("5adc8c");
        // The badge's background is its text colour at 20% opacity. It is written out as HexArgb
        // below because the plain name() drops the alpha, which would make text and background the
        // same colour.
        QColor back = ink;
        back.setAlphaF(0.2);
        badge_->setText(AppLanguage::string(moving ? "MOVE" : "DRAW"));
        badge_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 3px 6px;")
                                  .arg(ink.name(), back.name(QColor::HexArgb)));
    }
    color_->update(Binding<QColor>{[this] { return manager_.activeColor(); },
                                   [this](QColor c) { manager_.setActiveColor(c); }});
    // The cast cuts off decimals, so a width of 7.5 reads 7 while the next press goes to 8.
    if (width_) width_->setText(QString::number(static_cast<int>(manager_.activeStrokeWidth())));
    if (opacity_) {
        // Without the blocker, setValue() would report the change and write it back to the
        // manager. An opacity of 0.05 becomes 50, which the slider raises to 100, so merely
        // showing a drawing would change its opacity to 0.1.
        const QSignalBlocker quiet(opacity_);
        opacity_->setValue(static_cast<int>(std::lround(manager_.activeOpacity() * 1000)));
    }
    if (lineSection_) {
        // The section follows the selection and the button inside it the styles that the drawing
        // supports. With nothing selected the style list is empty and the current style falls back
        // to solid.
        const auto selected = manager_.selectedAnnotation();
        lineSection_->setVisible(manager_.selectedAnnotationId().has_value());
        const auto styles = selected ? selected->supportedStrokeStyles() : std::vector<AnnotationStrokeStyle>();
        lineStyle_->setVisible(!styles.empty());
        const AnnotationStrokeStyle current = selected ? manager_.activeStrokeStyle() : AnnotationStrokeStyle::solid;
        dressToolButton(lineStyle_, styleSymbol(current), "Line style", Qt::white);
        lineStyle_->setToolTip(AppLanguage::string("Line style — %@", std::nullopt, {displayName(current).toStdString()}));
        QMenu* menu = lineStyle_->menu();
        // The entries belong to the menu, so clear() deletes them; without it every refresh would
        // add the styles again below the old ones.
        menu->clear();
        for (AnnotationStrokeStyle style : styles) {
            QAction* entry = menu->addAction(displayName(style), this, [this, style] { manager_.setActiveStrokeStyle(style); });
            entry->setCheckable(true);
            entry->setChecked(style == current);
        }
    }
    // Clicks of an unfinished drawing on this surface enable undo even when there is no history,
    // and hold redo back until they are finished or undone. With clicks pending and steps in both
    // histories, undo is enabled and redo is not.
    const bool pending = manager_.hasPendingClicks(host_);
    undo_->setEnabled(pending || manager_.hasUndoSteps());
    if (redo_) redo_->setEnabled(!pending && manager_.hasRedoSteps());
}

} // namespace vantorel
