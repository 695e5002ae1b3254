/*
 * Shows the settings of the current tool or selected drawing in a collapsible card and sends edits
 * to the annotation manager. The constructor builds the sections once, top to bottom, and then
 * calls refresh(), which sets the values, texts and visibility from the manager. An edit follows
 * the same round: a control calls the manager, then refresh() reads back what the manager now
 * holds. Because refresh() moves sliders itself, the refreshing_ flag and the signal blocker in
 * SliderControl keep those moves from being taken for edits by the user.
 */
#include "screens/annotation/toolbars/CurrentToolPanel.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationHoldCue.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "screens/annotation/toolbars/AnnotationToolbar.h"
#include "screens/annotation/toolbars/AnnotationToolbarRules.h"
#include "screens/annotation/toolbars/LayersPanel.h"
#include "services/AppLanguage.h"
#include "ui/Binding.h"
#include "ui/ColorControls.h"
#include "ui/CustomCheckbox.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"
#include "ui/ThemedText.h"

namespace vantorel {

namespace CurrentToolRules {

// Decimals are cut off, not rounded: the stroke slider moves in tenths, and 4.7 reads "4 px".
std::string strokeText(double width) { return fmt::format("{} px", static_cast<long long>(std::trunc(width))); }

// The stop is tested first, so it wins whatever the seconds are. Zero isn't a length but means
// that the drawing has no end of its own; 2.5 gives "2.5s".
std::string durationValueText(double seconds, bool endsWithItsStop) {
    if (endsWithItsStop) return AppLanguage::utf8("Its stop");
    if (seconds != 0) return fmt::format("{:.1f}s", seconds);
    return AppLanguage::utf8("Until end");
}

// Either side is enough, so the section stays visible for a selected arrow while another tool,
// such as select, is current. A null selection is accepted.
bool showsEndCap(AnnotationToolType tool, const Annotation* selected) {
    return tool == AnnotationToolType::arrow || tool == AnnotationToolType::pen ||
           (selected && selected->kind() == AnnotationKind::arrow);
}

} // namespace CurrentToolRules

namespace {

namespace ToolPanelRules = CurrentToolRules;

// The returned pointer owns nothing, and the local handle is gone once this returns. The caller
// must hold the drawing itself while using the pointer, as refresh() does with its own `selected`.
// The kind is checked before the cast, and other kinds or no selection give null.
const PlayerMoveAnnotation* selectedMove(const AnnotationManager& manager) {
    const auto a = manager.selectedAnnotation();
    return a && a->kind() == AnnotationKind::playerMove ? static_cast<const PlayerMoveAnnotation*>(a.get()) : nullptr;
}


// The symbol is stored on the button as a property because dressSquareToggle() draws it again in
// another colour whenever the state changes.
QToolButton* squareToggle(const char* symbol, const char* tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setFixedSize(24, 22);
    b->setIconSize(QSize(12, 12));
    b->setToolTip(AppLanguage::string(tip));
    b->setProperty("symbol", QString::fromLatin1(symbol));
    return b;
}

// Works on buttons from squareToggle(), whose "symbol" property it reads. An active button gets
// the accent colour for its symbol and the same colour at 15% behind it; HexArgb keeps that alpha
// in the style sheet.
void dressSquareToggle(QToolButton* b, bool active, const ThemeColors& theme) {
    QColor back = active ? theme.accent : theme.surfaceBackground;
    if (active) back.setAlphaF(0.15f);
    const QColor ink = active ? theme.accent : theme.tertiaryText;
    dressToolButton(b, b->property("symbol").toString().toLatin1().constData(), "", ink);
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; background: %1; color: %2; }")
                         .arg(back.name(QColor::HexArgb), ink.name()));
}

// The duration and pause sliders hold whole numbers of half seconds: position 5 is 2.5 s, and a
// range of 30 s ends at 60.
constexpr int kHalfSteps = 2; // sliders move in steps of 0.5 s

} // namespace

// The parent owns the label. A spacing of 0 leaves the font's own letter spacing alone.
QLabel* toolPanelCaption(const QString& text, double size, QFont::Weight weight, const QColor& colour, QWidget* parent,
                         double spacing) {
    auto* l = new QLabel(text, parent);
    QFont f = scaledSystemFont(size, weight);
    if (spacing > 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return l;
}

// Puts a range of decimals on a QSlider, which holds whole numbers: position 0 is min and position
// steps is max. max must be above min and steps above 0, since the conversions divide by both the
// range and the step count.
SliderControl::SliderControl(const char* labelKey, double min, double max, int steps, QWidget* parent)
    : QWidget(parent), min_(min), max_(max), steps_(steps) {
    const ThemeColors theme = ThemeColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->addWidget(toolPanelCaption(AppLanguage::string(labelKey), 11, QFont::DemiBold, theme.tertiaryText, this));
    row->addStretch();
    value_ = toolPanelCaption(QString(), 11, QFont::DemiBold, theme.primaryText, this);
    row->addWidget(value_);
    column->addLayout(row);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, steps_);
    column->addWidget(slider_);
    // signalsBlocked() here asks the control, not the slider inside it, so blocking signals on the
    // whole control silences onChange as well. onChange may also be left unset.
    connect(slider_, &QSlider::valueChanged, this, [this] {
        if (onChange && !signalsBlocked()) onChange(value());
    });
}

// Shows a value without calling onChange, thanks to the blocker on the inner slider. For a range
// of 1 to 20 in 190 steps, 4.5 lands on (4.5 - 1) / 19 * 190 = 35, and value() turns 35 back into
// 4.5. A value outside the range puts the thumb at the nearer end, while the label shows the text
// as passed in.
void SliderControl::setValue(double value, const QString& valueLabel) {
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(std::lround((std::clamp(value, min_, max_) - min_) / (max_ - min_) * steps_)));
    value_->setText(valueLabel);
}

// The multiplication comes first and is done in double, so the division by the step count keeps
// its fraction.
double SliderControl::value() const { return min_ + (max_ - min_) * slider_->value() / steps_; }

// The manager is kept by reference and must outlive the panel.
CurrentToolPanel::CurrentToolPanel(AnnotationManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
    setObjectName(QStringLiteral("currentToolPanel"));
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    // Keyed on the object name so that the background and rounded corners don't spread to the
    // child widgets.
    setStyleSheet(QStringLiteral("#currentToolPanel { background: %1; border-radius: 10px; }").arg(theme.surfaceBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    header_ = new SideCardHeader(AppLanguage::string("CURRENT TOOL"), this, nullptr, 0.5);
    header_->setCursor(Qt::PointingHandCursor);
    connect(header_, &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });
    column->addWidget(header_);
    // Everything below the header sits in this one widget, so collapsing the card means hiding
    // just body_.
    body_ = new QWidget(this);
    auto* sections = new QVBoxLayout(body_);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(12);
    column->addWidget(body_);

    // The order of these calls is the order on screen. They create the widgets that refresh() uses
    // without null tests, so all of them must run before it.
    addToolSection(sections, theme);
    addStrokeSections(sections);
    addDurationSection(sections, theme);
    addPauseSection(sections, theme);
    addKeyframeSection(sections, theme);
    addColourSection(sections, theme);
    addEndCapSection(sections, theme);

    connect(&manager_, &AnnotationManager::toolChanged, this, &CurrentToolPanel::refresh);
    connect(&manager_, &AnnotationManager::selectionChanged, this, &CurrentToolPanel::refresh);
    connect(&manager_, &AnnotationManager::annotationsChanged, this, &CurrentToolPanel::refresh);
    refresh();
}

// Active tool.
void CurrentToolPanel::addToolSection(QVBoxLayout* sections, const ThemeColors& theme) {
    sections->addWidget(toolPanelCaption(AppLanguage::string("Active Tool"), 11, QFont::DemiBold, theme.tertiaryText, body_));
    tool_ = new QPushButton(body_);
    tool_->setObjectName(QStringLiteral("activeToolMenu"));
    tool_->setFont(scaledSystemFont(13, QFont::DemiBold));
    tool_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 11px 13px; color: %1; background: %2;"
                                        " border: 1px solid %3; border-radius: 8px; } QPushButton::menu-indicator { subcontrol-position: right center; right: 10px; }")
                             .arg(theme.primaryText.name(), theme.surfaceBackground.name(), theme.secondaryBorder.name()));
    auto* menu = new QMenu(tool_);
    // Runs over the enum's numeric values, so it relies on them being contiguous from 0 with
    // highlight last. A tool added after highlight would be missing from the menu until this limit
    // is moved.
    for (int i = 0; i <= static_cast<int>(AnnotationToolType::highlight); ++i) {
        const auto tool = static_cast<AnnotationToolType>(i);
        menu->addAction(AppLanguage::string(AnnotationToolbarRules::toolName(tool)), this, [this, tool] {
            manager_.chooseTool(tool, false);
            refresh();
        });
    }
    tool_->setMenu(menu);
    sections->addWidget(tool_);
}

// Stroke and opacity.
void CurrentToolPanel::addStrokeSections(QVBoxLayout* sections) {
    // 190 steps over 1 to 20 make one step 0.1 px.
    stroke_ = new SliderControl("Stroke Thickness", 1, 20, 190, body_);
    // Calls refresh() directly after the edit, so the value text follows the drag without
    // depending on a signal from the manager. Other edit handlers in this class do the same.
    stroke_->onChange = [this](double v) {
        manager_.setActiveStrokeWidth(v);
        refresh();
    };
    sections->addWidget(stroke_);
    // Steps of 0.001, and unlike the slider of the small toolbar panel this one goes down to 0.
    opacity_ = new SliderControl("Opacity", 0, 1, 1000, body_);
    opacity_->onChange = [this](double v) {
        manager_.setActiveOpacity(v);
        refresh();
    };
    sections->addWidget(opacity_);
}

// How long it stays.
void CurrentToolPanel::addDurationSection(QVBoxLayout* sections, const ThemeColors& theme) {
    sections->addWidget(toolPanelCaption(AppLanguage::string("HOW LONG IT STAYS"), 9, QFont::Bold, theme.quaternaryText, body_, 0.4));
    auto* durationRow = new QHBoxLayout;
    durationRow->setSpacing(12);
    duration_ = new QSlider(Qt::Horizontal, body_);
    duration_->setObjectName(QStringLiteral("durationSlider"));
    duration_->setRange(0, 30 * kHalfSteps);
    // refresh() moves this slider too, and the flag keeps such a move from being stored. Without
    // it, a lifetime of 2.3 s would be placed at position 5 and written back as 2.5 s just by
    // being shown, and 45 s would be cut to 30 s.
    connect(duration_, &QSlider::valueChanged, this, [this](int v) {
        if (!refreshing_) setDuration(static_cast<double>(v) / kHalfSteps);
    });
    durationRow->addWidget(duration_, 1);
    durationValue_ = toolPanelCaption(QString(), 11, QFont::DemiBold, theme.primaryText, body_);
    {
        // As wide as the longest value it shows, in this font and language.
        const QFontMetrics metrics(durationValue_->font());
        // Starts from a minimum of 56 px and leaves 2 px to spare beyond the text. "30.0s" stands
        // for the numbers because the slider ends there.
        int widest = 56;
        for (const QString& text : {AppLanguage::string("Its stop"), AppLanguage::string("Until end"), QStringLiteral("30.0s")})
            widest = std::max(widest, metrics.horizontalAdvance(text) + 2);
        // The width is fixed so that the slider next to it doesn't change length while the text
        // switches between numbers and words.
        durationValue_->setFixedWidth(widest);
    }
    durationValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    durationRow->addWidget(durationValue_);
    untilEnd_ = squareToggle("infinity", "Let the drawing stay until the end of the clip", body_);
    // Zero is the value for staying until the end, the same one the slider gives at its left end.
    connect(untilEnd_, &QToolButton::clicked, this, [this] { setDuration(0); });
    durationRow->addWidget(untilEnd_);
    itsStop_ = squareToggle("figure.run", "Gone once the player's run is over and the video plays on", body_);
    // Also passes 0, but as a lifetime style edit and not through setDuration() as the button
    // before it does. The two go through different manager calls and are shown as different
    // states, so they shouldn't be merged.
    connect(itsStop_, &QToolButton::clicked, this, [this] {
        manager_.applyStyleEdit(StyleEditCoalescer::Property::lifetime, 0.0);
        refresh();
    });
    durationRow->addWidget(itsStop_);
    sections->addLayout(durationRow);
    durationCaption_ = toolPanelCaption(QString(), 9, QFont::Medium, theme.quaternaryText, body_);
    durationCaption_->setWordWrap(true);
    sections->addWidget(durationCaption_);
}

// Pause on it.
void CurrentToolPanel::addPauseSection(QVBoxLayout* sections, const ThemeColors& theme) {
    auto* pauseHead = new QHBoxLayout;
    pauseHead->addWidget(toolPanelCaption(AppLanguage::string("PAUSE ON IT"), 9, QFont::Bold, theme.quaternaryText, body_, 0.4));
    pauseHead->addStretch();
    // The switch has no value of its own: it is on while the pause is above 0. Turning it on
    // starts with 3 s, turning it off sets 0.
    pauseSwitch_ = new CustomToggle(Binding<bool>{[this] { return holdShown() > 0; },
                                                  [this](bool on) { setHold(on ? 3.0 : 0.0); }},
                                    nullptr, body_);
    pauseHead->addWidget(pauseSwitch_);
    sections->addLayout(pauseHead);
    // In a widget of its own so that refresh() can hide the slider together with its value when
    // there is no pause.
    pauseRow_ = new QWidget(body_);
    auto* pauseRow = new QHBoxLayout(pauseRow_);
    pauseRow->setContentsMargins(0, 0, 0, 0);
    pauseRow->setSpacing(12);
    pause_ = new QSlider(Qt::Horizontal, pauseRow_);
    pause_->setObjectName(QStringLiteral("pauseSlider"));
    pause_->setRange(0, 10 * kHalfSteps);
    // The same guard as on the duration slider. Dragging to 0 is the same edit as turning the
    // switch off, and the row disappears once holdShown() reads 0.
    connect(pause_, &QSlider::valueChanged, this, [this](int v) {
        if (!refreshing_) setHold(static_cast<double>(v) / kHalfSteps);
    });
    pauseRow->addWidget(pause_, 1);
    pauseValue_ = toolPanelCaption(QString(), 11, QFont::DemiBold, theme.primaryText, pauseRow_);
    pauseValue_->setFixedWidth(56);
    pauseValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pauseRow->addWidget(pauseValue_);
    sections->addWidget(pauseRow_);
    pauseCaption_ = toolPanelCaption(QString(), 9, QFont::Medium, theme.quaternaryText, body_);
    pauseCaption_->setWordWrap(true);
    sections->addWidget(pauseCaption_);
}

// Keyframe animation.
void CurrentToolPanel::addKeyframeSection(QVBoxLayout* sections, const ThemeColors& theme) {
    auto* keyRow = new QHBoxLayout;
    auto* keyText = new QVBoxLayout;
    keyText->setSpacing(2);
    keyText->addWidget(wrapByWords(
        toolPanelCaption(AppLanguage::string("Keyframe Animation"), 11, QFont::DemiBold, theme.tertiaryText, body_)));
    keyText->addWidget(wrapByWords(toolPanelCaption(AppLanguage::string("Move annotations frame-by-frame"), 9,
                                                    QFont::Medium, theme.quaternaryText, body_)));
    keyRow->addLayout(keyText, 1);
    keyRow->addStretch();
    // animateKeyframes is a plain field that announces nothing when written, so the setter emits
    // annotationsChanged itself. That signal also brings this panel back to refresh(), where the
    // pause caption depends on the flag.
    keyframes_ = new CustomToggle(Binding<bool>{[this] { return manager_.animateKeyframes; },
                                                [this](bool on) {
                                                    manager_.animateKeyframes = on;
                                                    emit manager_.annotationsChanged();
                                                }},
                                  nullptr, body_);
    keyRow->addWidget(keyframes_);
    sections->addLayout(keyRow);
}

// Colour: the kit's picker, its presets following the theme, noted as the timeline's accent.
void CurrentToolPanel::addColourSection(QVBoxLayout* sections, const ThemeColors&) {
    color_ = new ColorPickerControl(colourBinding(), QString::fromLatin1("Timeline accent"), nullptr, body_); // a lookup key
    color_->setObjectName(QStringLiteral("toolColorPicker"));
    sections->addWidget(color_);
}

// End cap.
void CurrentToolPanel::addEndCapSection(QVBoxLayout* sections, const ThemeColors& theme) {
    // Holds the divider, heading and buttons together so that refresh() can show or hide the
    // section as a whole.
    endCap_ = new QWidget(body_);
    auto* capColumn = new QVBoxLayout(endCap_);
    capColumn->setContentsMargins(0, 0, 0, 0);
    capColumn->setSpacing(8);
    auto* divider = new QFrame(endCap_);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.secondaryBorder.name()));
    capColumn->addWidget(divider);
    auto* capHead = new QHBoxLayout;
    capHead->addWidget(
        wrapByWords(toolPanelCaption(AppLanguage::string("End Cap Style"), 11, QFont::DemiBold, theme.tertiaryText, endCap_)), 1);
    capHead->addWidget(toolPanelCaption(AppLanguage::string("Arrows"), 11, QFont::Medium, theme.quaternaryText, endCap_));
    capColumn->addLayout(capHead);
    auto* caps = new QHBoxLayout;
    caps->setSpacing(8);
    // Each button goes into the member that matches its style, and refresh() pairs the same
    // members with the same styles again. A third style would need a member and an entry in both
    // places.
    for (auto [style, key] : {std::pair{EndCapStyle::rounded, "Rounded"}, std::pair{EndCapStyle::square, "Square"}}) {
        auto* b = new QPushButton(AppLanguage::string(key), endCap_);
        b->setFont(scaledSystemFont(10, QFont::DemiBold));
        connect(b, &QPushButton::clicked, this, [this, style] {
            manager_.setActiveEndCapStyle(style);
            refresh();
        });
        caps->addWidget(b, 1);
        (style == EndCapStyle::rounded ? rounded_ : square_) = b;
    }
    capColumn->addLayout(caps);
    sections->addWidget(endCap_);
}

// Records the state and leaves the showing and hiding of the body to refresh().
void CurrentToolPanel::setExpanded(bool expanded) {
    expanded_ = expanded;
    refresh();
}

// Used when the picker is built and again at each refresh, so both get the same getter and setter.
Binding<QColor> CurrentToolPanel::colourBinding() {
    return {[this] { return manager_.activeColor(); },
            [this](const QColor& colour) {
                manager_.setActiveColor(colour);
                refresh();
            }};
}

double CurrentToolPanel::durationShown() const { return manager_.selectedLifetimeSeconds(); }

// With a drawing selected this is its own pause, stored in milliseconds, so 2500 gives 2.5. With
// none it is the manager's default, already in seconds.
double CurrentToolPanel::holdShown() const {
    const auto a = manager_.selectedAnnotation();
    return a ? static_cast<double>(a->holdMs) / 1000.0 : manager_.holdSecondsDefault;
}

void CurrentToolPanel::setDuration(double seconds) {
    manager_.setSelectedLifetimeSeconds(seconds);
    refresh();
}

// Writes both places that holdShown() can read: the default, and the selection through a style
// edit. The last pause chosen therefore also becomes the default. Negative input counts as 0, and
// the edit takes whole milliseconds, so 2.5 s is passed as 2500.
void CurrentToolPanel::setHold(double seconds) {
    manager_.holdSecondsDefault = std::max(0.0, seconds);
    manager_.applyStyleEdit(StyleEditCoalescer::Property::hold, std::trunc(std::max(0.0, seconds) * 1000));
    refresh();
}

// Setting the sliders below emits their signals, and the flag makes those handlers ignore them; it
// also ends a nested call at once. It is cleared by hand on the last line, so an early return
// added in between would leave it set and the panel would stop updating and ignore the duration
// and pause sliders.
void CurrentToolPanel::refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    const ThemeColors theme = ThemeColors::current();
    header_->setExpanded(expanded_);
    body_->setVisible(expanded_);
    // Held until the end of the method, since `move` below points into the same drawing without
    // owning it.
    const auto selected = manager_.selectedAnnotation();
    tool_->setText(AppLanguage::string(AnnotationToolbarRules::toolName(manager_.currentTool())));
    const double width = manager_.activeStrokeWidth();
    stroke_->setValue(width, QString::fromStdString(ToolPanelRules::strokeText(width)));
    const double opacity = manager_.activeOpacity();
    opacity_->setValue(opacity, QString::fromStdString(AnnotationToolbarRules::opacityPercentText(opacity)));

    // Null unless a player move is selected, hence the test before each use.
    const PlayerMoveAnnotation* move = selectedMove(manager_);
    const bool itsStop = move && move->endsWithinCutoutFrame();
    const double duration = durationShown();
    // The thumb stops at the end of the slider while the text shows the real value: 45 s puts the
    // thumb at 60, the 30 s mark, and reads "45.0s".
    duration_->setValue(static_cast<int>(std::lround(std::clamp(duration, 0.0, 30.0) * kHalfSteps)));
    durationValue_->setText(QString::fromStdString(ToolPanelRules::durationValueText(duration, itsStop)));
    dressSquareToggle(untilEnd_, duration == 0, theme);
    // The button is offered just for a move that starts on its cutout frame; for other drawings it
    // is hidden.
    itsStop_->setVisible(move && move->startsOnCutoutFrame());
    dressSquareToggle(itsStop_, itsStop, theme);
    // Tested in the same order as in durationValueText(), so that the caption and the value
    // describe the same case.
    if (itsStop)
        durationCaption_->setText(AppLanguage::string("On screen while the video stops for it, gone when it plays on. Drag to keep it longer."));
    else if (duration != 0)
        durationCaption_->setText(AppLanguage::string("The drawing is on screen for %.1fs.", std::nullopt, {duration}));
    else
        durationCaption_->setText(AppLanguage::string("The drawing stays until the end of the clip."));

    const double hold = holdShown();
    pauseSwitch_->update(Binding<bool>{[this] { return holdShown() > 0; }, [this](bool on) { setHold(on ? 3.0 : 0.0); }});
    pauseRow_->setVisible(hold > 0);
    pause_->setValue(static_cast<int>(std::lround(std::clamp(hold, 0.0, 10.0) * kHalfSteps)));
    pauseValue_->setText(QString::fromStdString(fmt::format("{:.1f}s", hold)));
    // The run length is passed on just for a move that starts on its cutout frame; otherwise the
    // explanation gets no run time.
    const std::optional<int64_t> runMs =
        move && move->startsOnCutoutFrame() ? std::optional(move->effectiveRunMs()) : std::nullopt;
    // The selection is tested before it is dereferenced. With nothing selected, the caption
    // explains the default pause.
    if (hold > 0 && selected && AnnotationHoldCue::pauseIsIgnored(*selected, manager_.animateKeyframes))
        pauseCaption_->setText(AppLanguage::string("It's animated, so the video doesn't stop for it."));
    else
        pauseCaption_->setText(PlayerMoveAnnotation::holdExplanation(hold, runMs));
    keyframes_->update(Binding<bool>{[this] { return manager_.animateKeyframes; },
                                     [this](bool on) {
                                         manager_.animateKeyframes = on;
                                         emit manager_.annotationsChanged();
                                     }});
    color_->update(colourBinding());
    // get() gives null when nothing is selected, and then the current tool alone decides.
    endCap_->setVisible(ToolPanelRules::showsEndCap(manager_.currentTool(), selected.get()));
    const EndCapStyle cap = manager_.activeEndCapStyle();
    // Both buttons are styled each time, so the one that is no longer chosen loses its accent.
    for (auto [button, style] : {std::pair{rounded_, EndCapStyle::rounded}, std::pair{square_, EndCapStyle::square}}) {
        const bool on = cap == style;
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 0; border-radius: 6px; border: 1px solid %1; background: %2; color: %3; }")
                                  .arg(theme.secondaryBorder.name(), (on ? theme.accent : theme.surfaceBackground).name(),
                                       on ? QStringLiteral("white") : theme.tertiaryText.name()));
    }
    refreshing_ = false;
}

} // namespace vantorel
