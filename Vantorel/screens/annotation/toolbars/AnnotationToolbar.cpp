/*
 * Draws a horizontal bar of drawing tools and style controls over the annotation manager, which
 * holds the current tool, the style values and the undo history. A left press on a tool button is
 * timed against a clock, becomes a single or double click callback, and reaches the manager
 * through choose(). Changes come back through the manager's signals, or through direct calls after
 * a local edit, into refresh(), which repaints the badge, buttons, swatch and undo state from what
 * the manager reports. A resize runs placeGroups(), which decides how many tool groups stay inline
 * and moves the others into the overflow menu. Style popovers are built in a fixed order: open,
 * fill, then show.
 */
#include "screens/annotation/toolbars/AnnotationToolbar.h"

#include "screens/annotation/toolbars/CurrentToolPanel.h"

#include <chrono>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "screens/annotation/toolbars/AnnotationPropertiesPopover.h"
#include "services/AppLanguage.h"
#include "ui/ColorControls.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

namespace BarRules = AnnotationToolbarRules;

// The steady clock does not jump when the system time is changed, so the gap between two presses
// stays true. Its epoch is arbitrary; just the differences between readings have meaning.
double toolbarSteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The line is created without a parent; the layout it is added to gives it one and thereby its
// owner.
QFrame* toolbarDivider(int height) {
    auto* line = new QFrame;
    line->setFixedSize(1, height);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ThemeColors::current().secondaryBorder.name()));
    return line;
}

} // namespace

// May be called again and again on the same button: both branches set the text and the button
// style, so a switch between icon and initials leaves nothing visible of the earlier look.
void dressToolButton(QToolButton* button, const char* symbol, const char* name, const QColor& colour) {
    const QIcon icon = Symbols::tintedIcon(QString::fromLatin1(symbol), colour);
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setText(QString());
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        // Takes the first letter of each word and keeps at most two: "Free Hand Line" gives "FHL",
        // shown as "FH". SkipEmptyParts drops the empty pieces double spaces would produce, on
        // which front() would be invalid.
        QString initials;
        for (const QString& word : QString::fromLatin1(name).split(u' ', Qt::SkipEmptyParts)) initials += word.front();
        button->setText(initials.left(2));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
}

AnnotationToolButton::AnnotationToolButton(AnnotationToolType tool, QWidget* parent)
    : QToolButton(parent), clock(&toolbarSteadySeconds), tool_(tool) {
    // The object name is built from the untranslated tool name, so style sheets and lookups by
    // name do not depend on the interface language, unlike the tooltip and accessible name below.
    setObjectName(QStringLiteral("tool-%1").arg(QString::fromLatin1(BarRules::toolName(tool))));
    setFixedSize(36, 36);
    setFont(scaledSystemFont(11, QFont::DemiBold));
    setToolTip(AppLanguage::string(BarRules::toolName(tool)));
    setAccessibleName(AppLanguage::string(BarRules::toolName(tool)));
    setIconSize(QSize(18, 18));
    // Gives the button its first icon and style sheet; without this call it would stay bare until
    // someone chose or refreshed it.
    setChosen(false);
}

// Reapplies the stored chosen state, because the look depends on both flags and setChosen() is
// where the style is built.
void AnnotationToolButton::setOverVideo(bool overVideo) {
    overVideo_ = overVideo;
    setChosen(chosen_);
}

void AnnotationToolButton::setChosen(bool chosen) {
    chosen_ = chosen;
    const ThemeColors theme = ThemeColors::current();
    if (overVideo_) {
        // The unchosen ink is white at 178 of 255, about 70% opaque. It is written as HexArgb
        // below because the plain colour name would drop the alpha.
        const QColor ink = chosen ? QColor(Qt::white) : QColor(255, 255, 255, 178);
        dressToolButton(this, BarRules::toolSymbol(tool_), BarRules::toolName(tool_), ink);
        setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; margin: 2px; background: %1; color: %2; }")
                          .arg(chosen ? QStringLiteral("rgba(255,255,255,51)") : QStringLiteral("transparent"),
                               ink.name(QColor::HexArgb)));
        return;
    }
    dressToolButton(this, BarRules::toolSymbol(tool_), BarRules::toolName(tool_),
                    chosen ? QColor(Qt::white) : theme.tertiaryText);
    // The radius of 18 is half the 36 pixel side, so the accent background becomes a full circle,
    // where the look over video is a rounded square inset by a 2 pixel margin.
    setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; background: %1; color: %2; }")
                      .arg(chosen ? theme.accent.name() : QStringLiteral("transparent"),
                           chosen ? QStringLiteral("white") : theme.tertiaryText.name()));
}

// The first press of a pair has already run onSingleClick by the time the second runs
// onDoubleClick, so the double click action must be able to follow the single one. Either callback
// may be empty. A double click without its callback does nothing and does not fall back to the
// single one. The name hides QAbstractButton's pressed signal inside this class.
void AnnotationToolButton::pressed() {
    if (timer_.press(clock()) == BarRules::ToolClickTimer::Click::doubleClick) {
        if (onDoubleClick) onDoubleClick();
    } else if (onSingleClick) {
        onSingleClick();
    }
}

// Acts when the button goes down, not on release. The base class does not see left presses, so the
// usual clicked signal does not come from them; use the callbacks instead. Other mouse buttons
// keep Qt's default handling.
void AnnotationToolButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QToolButton::mousePressEvent(event);
    pressed();
    event->accept();
}

// The platform's own double-click event is only a second press here: the clock decides.
void AnnotationToolButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

AnnotationToolbar::AnnotationToolbar(AnnotationManager& manager, DrawingHost host, QWidget* parent)
    : QWidget(parent), manager_(manager), host_(host) {
    setObjectName(QStringLiteral("annotationToolbar"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#annotationToolbar { background: %1; border-top: 1px solid %2; }")
                      .arg(theme.primaryBackground.name(), theme.secondaryBorder.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    row->setSpacing(8);
    badge_ = new QLabel(this);
    badge_->setFont(scaledSystemFont(9, QFont::Bold));
    row->addWidget(badge_);
    row->addSpacing(8);
    row->addWidget(toolbarDivider(24));
    row->addSpacing(8);

    const auto addButton = [&](AnnotationToolType tool) {
        auto* button = new AnnotationToolButton(tool, this);
        if (tool == AnnotationToolType::select) {
            button->onSingleClick = [this] { choose(AnnotationToolType::select, false); };
            // The select tool is not lockable from here: a quick second press repeats the unlocked
            // choice instead of asking for a lock.
            button->onDoubleClick = button->onSingleClick;
        } else {
            button->onSingleClick = [this, tool] { choose(tool, false); };
            button->onDoubleClick = [this, tool] { choose(tool, true); };
        }
        buttons_.push_back(button);
        row->addWidget(button);
    };
    addButton(AnnotationToolType::select);
    // Adds one divider and one run of buttons per group, in group order. placeGroups() relies on
    // this: it indexes groupDividers_ by group number and expects button() to find every tool of
    // the three groups.
    for (int g = 0; g < 3; ++g) {
        auto* divider = toolbarDivider(24);
        groupDividers_.push_back(divider);
        row->addWidget(divider);
        for (AnnotationToolType tool : BarRules::toolGroup(g)) addButton(tool);
    }
    more_ = new QToolButton(this);
    more_->setObjectName(QStringLiteral("moreTools"));
    more_->setText(QStringLiteral("⋯"));
    more_->setToolTip(AppLanguage::string("More tools"));
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setFixedSize(32, 32);
    more_->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; font-size: 18px; } QToolButton::menu-indicator { image: none; }")
                             .arg(theme.tertiaryText.name()));
    // Starts empty; placeGroups() fills it with the tools that have no room. The button is the
    // menu's parent, since setMenu() does not take ownership.
    more_->setMenu(new QMenu(more_));
    row->addWidget(more_);
    row->addStretch(1);

    // Style controls.
    const QString plain = QStringLiteral("QToolButton { border: none; color: %1; padding: 4px; } QToolButton::menu-indicator { image: none; }")
                              .arg(theme.secondaryText.name());
    color_ = new QToolButton(this);
    color_->setObjectName(QStringLiteral("colorButton"));
    color_->setFixedSize(28, 28);
    color_->setToolTip(AppLanguage::string("Colour"));
    color_->setStyleSheet(plain);
    connect(color_, &QToolButton::clicked, this, [this] {
        // Must come before the picker is created, because it sets stylePopover_, which the picker
        // takes as its parent.
        QVBoxLayout* column = openStylePopover(color_, "Stroke Color");
        // The control carries the theme's presets and the colour well; it shows its own heading.
        auto* picker = new ColorPickerControl({[this] { return manager_.activeColor(); },
                                               [this](const QColor& c) {
                                                   manager_.setActiveColor(c);
                                                   refresh();
                                               }},
                                              QString(), nullptr, stylePopover_);
        picker->setObjectName(QStringLiteral("strokeColorPicker"));
        column->addWidget(picker);
        showStylePopover(color_);
    });
    width_ = new QToolButton(this);
    width_->setObjectName(QStringLiteral("widthButton"));
    width_->setToolTip(AppLanguage::string("Stroke Width"));
    // The width chip: the number, "px", and the sliders' symbol.
    width_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    width_->setLayoutDirection(Qt::RightToLeft); // the symbol after the text
    width_->setIcon(Symbols::tintedIcon(QStringLiteral("slider.horizontal.3"), theme.tertiaryText));
    width_->setIconSize(QSize(12, 12));
    width_->setFont(scaledSystemFont(12, QFont::DemiBold));
    width_->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; background: %2; border-radius: 6px;"
                                         " padding: 7px 12px; }")
                              .arg(theme.primaryText.name(), theme.surfaceBackground.name()));
    connect(width_, &QToolButton::clicked, this, [this] {
        // The label cuts the fraction off instead of rounding: a width of 4.9 reads "4 px", as it
        // does on the chip in refresh().
        openStyleSlider(width_, "Stroke Width", "Thickness", 1, 20, [this] { return manager_.activeStrokeWidth(); },
                        [this](double w) { manager_.setActiveStrokeWidth(w); },
                        [](double w) { return QStringLiteral("%1 px").arg(static_cast<int>(w)); });
    });
    opacity_ = new QToolButton(this);
    opacity_->setObjectName(QStringLiteral("opacityButton"));
    opacity_->setToolTip(AppLanguage::string("Opacity"));
    opacity_->setStyleSheet(plain);
    opacity_->setFixedSize(32, 32);
    opacity_->setIcon(Symbols::tintedIcon(QStringLiteral("circle.lefthalf.filled"), theme.tertiaryText));
    opacity_->setIconSize(QSize(14, 14));
    connect(opacity_, &QToolButton::clicked, this, [this] {
        openStyleSlider(opacity_, "Opacity", "Transparency", 0, 1, [this] { return manager_.activeOpacity(); },
                        [this](double o) { manager_.setActiveOpacity(o); },
                        [](double o) { return QString::fromStdString(BarRules::opacityPercentText(o)); });
    });
    row->addWidget(color_);
    row->addWidget(width_);
    row->addWidget(opacity_);
    row->addWidget(toolbarDivider(20));
    undo_ = new QToolButton(this);
    undo_->setObjectName(QStringLiteral("undoButton"));
    undo_->setToolTip(AppLanguage::string("Undo"));
    redo_ = new QToolButton(this);
    redo_->setObjectName(QStringLiteral("redoButton"));
    redo_->setToolTip(AppLanguage::string("Redo"));
    for (auto [button, symbol] : {std::pair{undo_, "arrow.uturn.backward"}, std::pair{redo_, "arrow.uturn.forward"}}) {
        // The symbol in the caption colour, dimmed to the theme's disabled colour while unavailable.
        QIcon icon;
        icon.addPixmap(Symbols::tinted(QString::fromLatin1(symbol), 14, theme.tertiaryText, devicePixelRatioF()));
        // Qt picks this pixmap by itself when refresh() disables the button, so no icon change is
        // needed there.
        icon.addPixmap(Symbols::tinted(QString::fromLatin1(symbol), 14, theme.disabled, devicePixelRatioF()),
                       QIcon::Disabled);
        button->setIcon(icon);
        button->setIconSize(QSize(14, 14));
        button->setFixedSize(32, 32);
        button->setStyleSheet(plain);
    }
    connect(undo_, &QToolButton::clicked, this, [this] { manager_.undo(host_); });
    connect(redo_, &QToolButton::clicked, this, [this] { manager_.redo(host_); });
    row->addWidget(undo_);
    row->addWidget(redo_);

    // All of these lead to the same full refresh, which reads everything anew from the manager, so
    // the order in which the signals arrive does not matter.
    for (auto signal : {&AnnotationManager::toolChanged}) connect(&manager_, signal, this, &AnnotationToolbar::refresh);
    connect(&manager_, &AnnotationManager::historyChanged, this, &AnnotationToolbar::refresh);
    connect(&manager_, &AnnotationManager::pendingClicksChanged, this, &AnnotationToolbar::refresh);
    connect(&manager_, &AnnotationManager::selectionChanged, this, &AnnotationToolbar::refresh);
    connect(&manager_, &AnnotationManager::annotationsChanged, this, &AnnotationToolbar::refresh);
    // Shows the manager's present state at once, without waiting for a first signal.
    refresh();
}

// Tool buttons and overflow menu entries both end here. Menu entries pass false for the lock, so
// within this bar a lock comes from a double click on an inline button.
void AnnotationToolbar::choose(AnnotationToolType tool, bool lock) {
    // The manager's rule, which also retires the tool-lock tip once a tool is locked.
    manager_.chooseTool(tool, lock);
    refresh();
}

// Gives null for a tool that has no button on this bar, so check the result unless the tool is
// known to be in one of the groups or is the select tool.
AnnotationToolButton* AnnotationToolbar::button(AnnotationToolType tool) const {
    for (auto* b : buttons_)
        if (b->tool() == tool) return b;
    return nullptr;
}

QString AnnotationToolbar::badgeText() const { return badge_->text(); }

// Returns the column still unshown, with its heading in place. The caller adds its control and
// then calls showStylePopover().
QVBoxLayout* AnnotationToolbar::openStylePopover(QWidget* anchor, const char* title) {
    const ThemeColors theme = ThemeColors::current();
    // At most one style popover is kept. Closing also deletes it through WA_DeleteOnClose, and the
    // QPointer turns null by then, so this test does not touch a dead widget.
    if (stylePopover_) stylePopover_->close();
    auto* popover = new QFrame(anchor, Qt::Popup);
    popover->setObjectName(QStringLiteral("styleSliderPopover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFixedWidth(280);
    popover->setStyleSheet(QStringLiteral("#styleSliderPopover { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(theme.surfaceBackground.name(), theme.secondaryBorder.name()));
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(AppLanguage::string(title), popover);
    heading->setFont(scaledSystemFont(12, QFont::DemiBold));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    column->addWidget(heading);
    stylePopover_ = popover;
    return column;
}

void AnnotationToolbar::showStylePopover(QWidget* anchor) {
    QWidget* popover = stylePopover_;
    // The final height is needed for the placement below, so the size is settled after the content
    // was added and before the move. For a 28 pixel button and a popover 280 wide and 100 high,
    // the offset from the button's corner is 14 - 140 = -126 across and -106 down, which centres
    // it with a gap of 6.
    popover->adjustSize();
    // Above its button: the toolbar lies near the window's foot.
    popover->move(anchor->mapToGlobal(QPoint(anchor->width() / 2 - popover->width() / 2, -popover->height() - 6)));
    popover->show();
}

void AnnotationToolbar::openStyleSlider(QWidget* anchor, const char* title, const char* label, double min, double max,
                                        std::function<double()> read, std::function<void(double)> write,
                                        std::function<QString(double)> valueText) {
    QVBoxLayout* column = openStylePopover(anchor, title);
    auto* control = new SliderControl(label, min, max, 1000, stylePopover_);
    // The value is read just for the start. Afterwards the slider drives the manager, and an open
    // popover does not follow changes made elsewhere.
    control->setValue(read(), valueText(read()));
    // The value follows the slider live, on the selected drawing as on the defaults.
    control->onChange = [this, control, write, valueText](double v) {
        write(v);
        control->setValue(v, valueText(v));
        refresh();
    };
    column->addWidget(control);
    showStylePopover(anchor);
}

// Derives everything shown from the manager and the current theme and stores no copy, so it can be
// called at any time after construction has made the controls.
void AnnotationToolbar::refresh() {
    const ThemeColors theme = ThemeColors::current();
    const bool moving = manager_.currentTool() == AnnotationToolType::select;
    QColor badgeBack = moving ? theme.accent : HexColor::color("5adc8c");
    badgeBack.setAlphaF(0.15);
    badge_->setText(AppLanguage::string(moving ? "MOVE MODE" : "DRAW MODE"));
    // The mode shows in the chip's tint; its words take the primary text colour, which stays
    // readable on the tint in both themes where the tint's own colour does not.
    badge_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 4px 8px;")
                              .arg(theme.primaryText.name(), badgeBack.name(QColor::HexArgb)));
    // A tool whose group sits in the overflow menu is not marked, as its button is hidden. The
    // marks therefore depend on visibility as well as on the current tool.
    for (auto* b : buttons_) b->setChosen(b->tool() == manager_.currentTool() && !b->isHidden());
    QPixmap swatch(18, 18);
    swatch.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is turned into an icon; a pixmap
        // should not be used while it is still being painted on. The circle is inset by 1 so its
        // outline is not clipped at the edge.
        QPainter p(&swatch);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(manager_.activeColor());
        p.setPen(QPen(theme.secondaryBorder, 1));
        p.drawEllipse(QRectF(1, 1, 16, 16));
    }
    color_->setIcon(QIcon(swatch));
    width_->setText(QStringLiteral("%1 %2").arg(static_cast<int>(manager_.activeStrokeWidth())).arg(AppLanguage::string("px")));
    // Clicks of an unfinished drawing on this host count as something to undo, even with an empty
    // history. While they are pending, redo stays disabled although redo steps may exist.
    const bool pending = manager_.hasPendingClicks(host_);
    undo_->setEnabled(pending || manager_.hasUndoSteps());
    redo_->setEnabled(!pending && manager_.hasRedoSteps());
}

void AnnotationToolbar::placeGroups() {
    // Ideal widths of the bar with 3, 2, 1 and 0 groups inline, from the buttons' own sizes.
    const int buttonWidth = 36 + 8;
    // These figures add up to 570 and repeat sizes set in the constructor, such as the 20 pixel
    // side margins, the 36 pixel buttons and the spacing of 8. Change them together, or groups
    // will fold at the wrong width.
    const int fixed = 40 + 120 + 16 + buttonWidth + 200 + 150; // margins, badge, select, controls
    std::array<double, 4> widths{};
    int groupsWidth[3];
    // The extra 9 is the group's divider of 1 plus a spacing of 8: a group of four tools takes 4 *
    // 44 + 9 = 185.
    for (int g = 0; g < 3; ++g) groupsWidth[g] = static_cast<int>(BarRules::toolGroup(g).size()) * buttonWidth + 9;
    widths[0] = fixed + groupsWidth[0] + groupsWidth[1] + groupsWidth[2];
    // From here on at least one group is folded away, so 41 is added as room for the "More tools"
    // button, which the full layout above does not need.
    widths[1] = fixed + groupsWidth[0] + groupsWidth[1] + 41;
    widths[2] = fixed + groupsWidth[0] + 41;
    widths[3] = fixed + 41;
    inlineGroups_ = BarRules::inlineGroupsFor(width(), widths);
    QMenu* menu = more_->menu();
    // The menu is rebuilt on every pass; without clearing it, each resize would add the same tools
    // again.
    menu->clear();
    for (int g = 0; g < 3; ++g) {
        // Groups fold from the last one backwards. With two inline, groups 0 and 1 keep their
        // buttons and group 2 goes into the menu, so a tool is offered in one place or the other.
        const bool shown = g < inlineGroups_;
        groupDividers_[static_cast<size_t>(g)]->setVisible(shown);
        for (AnnotationToolType tool : BarRules::toolGroup(g)) {
            button(tool)->setVisible(shown);
            if (!shown)
                menu->addAction(AppLanguage::string(BarRules::toolName(tool)), this, [this, tool] { choose(tool, false); });
        }
    }
    more_->setVisible(inlineGroups_ < 3);
    // Has to follow the visibility changes above, since the chosen mark is withheld from hidden
    // buttons.
    refresh();
}

// Qt also delivers a resize event before a widget is first shown, so the groups are placed in time
// for the first paint. Until then all three count as inline, as built by the constructor.
void AnnotationToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeGroups();
}

} // namespace vantorel
