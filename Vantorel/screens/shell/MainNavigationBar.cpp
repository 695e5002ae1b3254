/*
 * Builds the strip of navigation pills along the top of a screen and the floating button that
 * brings the strip back once hidden. Switch functions map pills to screens, and screens back to
 * the pill to highlight. A click defers the move to NavigationState, whose change signal then
 * recolours the pills and scrolls the active one into view. Hiding goes through one stored
 * setting, and NavigationBarVisibility relays its changes so that bars and their buttons switch
 * together. Resizing chooses between full and compact pills, and styling reads the screen and mode
 * stored just before it.
 */
#include "screens/shell/MainNavigationBar.h"

#include <cstdlib>

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QVBoxLayout>
#include <QSettings>
#include <QTimer>

#include "services/SettingsManager.h"
#include "services/Tips.h"
#include "services/AppLanguage.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// Minimum widths of the full pills; a pill that opens a window starts wider because its label
// carries an arrow. Compact pills ignore both.
constexpr int kPillWidth = 78;
constexpr int kWindowPillWidth = 94;
constexpr int kPillHeight = 28;
constexpr int kPillSpacing = 6;
// The pills' text inset, and the narrower one of a window too narrow for the full pills.
constexpr int kPillPadding = 10, kCompactPillPadding = 5;

// Measures the label in the button's own font, so the font must be set first. A label 50 pixels
// wide needs 50 + 20 + 4 = 74 when full, which is raised to 78, or to 94 for a window pill;
// compact, it takes 50 + 10 + 4 = 64.
int pillWidth(const QPushButton* button, bool opensWindow, bool compact) {
    const int padding = compact ? kCompactPillPadding : kPillPadding;
    const int text = QFontMetrics(button->font()).horizontalAdvance(button->text()) + 2 * padding + 4;
    return compact ? text : std::max(opensWindow ? kWindowPillWidth : kPillWidth, text);
}

// The pill strip's view: the wheel, which turns vertically on most mice, scrolls it across.
class PillScroller : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        QScrollBar* across = horizontalScrollBar();
        // When the whole strip fits there is nothing to scroll, so the event gets the default
        // handling.
        if (across->maximum() == 0) return QScrollArea::wheelEvent(event);
        // The axis with the larger turn wins, and half of it is applied: a usual notch of 120
        // shifts the strip by 60 pixels, towards the left when positive.
        across->setValue(across->value() - (std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y()) / 2);
        event->accept();
    }
};

QWidget* separator(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    // The side margins make the 1-pixel line take 17 pixels of the strip, besides the layout's own
    // spacing.
    layout->setContentsMargins(8, 0, 8, 0);
    auto* line = new QWidget(holder);
    line->setFixedSize(1, 24);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ThemeColors::current().primaryBorder.name()));
    layout->addWidget(line);
    return holder;
}

} // namespace

// Static, so one pair of hooks serves every bar. While a hook is empty, a click on its pill does
// nothing.
std::function<void()> MainNavigationBar::openLiveCaptureStudio;
std::function<void()> MainNavigationBar::openPlaybookWindow;

// These strings do three jobs: key for the translated label, object name of the pill, and the text
// that fromRawValue accepts. Some differ from the enumerator, such as "Capture" for tagging.
const char* MainNavItems::rawValue(MainNavItem item) {
    switch (item) {
    case MainNavItem::velView: return "VelView";
    case MainNavItem::tagging: return "Capture";
    case MainNavItem::playback: return "Playback";
    case MainNavItem::notes: return "Notes";
    case MainNavItem::playlist: return "Playlist";
    case MainNavItem::annotation: return "Annotation";
    case MainNavItem::sorter: return "Sorter";
    case MainNavItem::codeWindow: return "Code Window";
    case MainNavItem::templates: return "Blueprints";
    case MainNavItem::roster: return "Roster";
    case MainNavItem::liveCapture: return "Live Capture";
    case MainNavItem::playbook: return "Playbook";
    }
    return "";
}

// The match is exact and case-sensitive; unknown text gives no item.
std::optional<MainNavItem> MainNavItems::fromRawValue(std::string_view raw) {
    for (auto item : all)
        if (raw == rawValue(item)) return item;
    return std::nullopt;
}

// An item with no screen of its own returns nothing, and select must handle it before it reads the
// target.
std::optional<AppScreen> MainNavItems::target(MainNavItem item) {
    switch (item) {
    case MainNavItem::velView: return AppScreen::velView;
    case MainNavItem::tagging: return AppScreen::moments;
    case MainNavItem::playback: return AppScreen::playback;
    case MainNavItem::notes: return AppScreen::notes;
    case MainNavItem::playlist: return AppScreen::playlist;
    case MainNavItem::annotation: return AppScreen::annotation;
    case MainNavItem::sorter: return AppScreen::sorter;
    case MainNavItem::codeWindow: return AppScreen::codeWindow;
    case MainNavItem::templates: return AppScreen::blueprints;
    case MainNavItem::roster: return AppScreen::rosterManagement;
    case MainNavItem::liveCapture:
    case MainNavItem::playbook: return std::nullopt;
    }
    return std::nullopt;
}

// Several screens can share a pill, so this is not a plain inverse of target: home and the wizard
// light up velView, though that pill leads to AppScreen::velView.
MainNavItem MainNavItems::activeItem(AppScreen screen) {
    switch (screen) {
    case AppScreen::home:
    case AppScreen::createAnalysisWizard:
    case AppScreen::velView: return MainNavItem::velView;
    case AppScreen::tagging:
    case AppScreen::moments: return MainNavItem::tagging;
    case AppScreen::playback: return MainNavItem::playback;
    case AppScreen::notes: return MainNavItem::notes;
    case AppScreen::playlist: return MainNavItem::playlist;
    case AppScreen::annotation: return MainNavItem::annotation;
    case AppScreen::sorter: return MainNavItem::sorter;
    case AppScreen::codeWindow: return MainNavItem::codeWindow;
    case AppScreen::blueprints:
    case AppScreen::templates: return MainNavItem::templates;
    case AppScreen::rosterManagement: return MainNavItem::roster;
    case AppScreen::liveCapture: return MainNavItem::liveCapture;
    }
    return MainNavItem::velView;
}

NavigationBarVisibility& NavigationBarVisibility::shared() {
    // Created on first use and never deleted, so it outlives the bars and buttons connected to it.
    static NavigationBarVisibility* instance = [] {
        auto* visibility = new NavigationBarVisibility();
        // The menu's command, the bar's own button and "Show Nav" all write the one setting.
        QObject::connect(&SettingsManager::shared(), &SettingsManager::changed, visibility, [visibility](const QString& key) {
            if (key == QLatin1String(MainNavigationBar::kHiddenSetting)) emit visibility->changed(MainNavigationBar::isHiddenEverywhere());
        });
        return visibility;
    }();
    return *instance;
}

bool MainNavigationBar::isHiddenEverywhere() { return SettingsManager::shared().navigationBarHidden(); }

// Only writes the setting. The bars and "Show Nav" buttons react to the signal that follows, so
// none of them needs to be known here.
void MainNavigationBar::setHiddenEverywhere(bool hidden) {
    NavigationBarVisibility::shared(); // listens from now on
    SettingsManager::shared().setNavigationBarHidden(hidden);
}

MainNavigationBar::MainNavigationBar(NavigationState& navigation, QWidget* parent)
    : QWidget(parent), navigation_(navigation) {
    const auto theme = ThemeColors::current();
    setObjectName(QStringLiteral("mainNavigationBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kContainerHeight);
    setStyleSheet(QStringLiteral("#mainNavigationBar { background: %1; border-bottom: 1px solid %2; }")
                      .arg(theme.secondaryBackground.name(), theme.primaryBorder.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(0);
    // This stretch and the one after the scroller share the space left once the scroller has
    // reached its maximum width, which centres the pills.
    row->addStretch();

    auto* strip = new QWidget(this);
    auto* pills = new QHBoxLayout(strip);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(kPillSpacing);
    const auto addPill = [&](MainNavItem item) {
        auto* button = new QPushButton(strip);
        const QString label = AppLanguage::string(MainNavItems::rawValue(item));
        button->setText(MainNavItems::opensWindow(item) ? QStringLiteral("\u2197 ") + label : label);
        // The object name stays untranslated, so a lookup by name works in any language.
        button->setObjectName(QString::fromLatin1(MainNavItems::rawValue(item)));
        button->setFont(scaledSystemFont(10, QFont::DemiBold));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(kPillHeight);
        // Measured after the text and font are set, and always as a full pill; the first resize
        // event switches to compact if the room is short.
        button->setMinimumWidth(pillWidth(button, MainNavItems::opensWindow(item), false));
        if (MainNavItems::opensWindow(item)) {
            const QString tip = AppLanguage::string("%@ opens in its own window", std::nullopt,
                                                    {AppLanguage::lookup(MainNavItems::rawValue(item))});
            button->setToolTip(tip);
            button->setAccessibleDescription(tip);
        }
        connect(button, &QPushButton::clicked, this, [this, item] { select(item); });
        pills->addWidget(button);
        pills_.emplace_back(item, button);
    };
    for (auto item : {MainNavItem::velView, MainNavItem::tagging, MainNavItem::playback, MainNavItem::notes,
                      MainNavItem::playlist, MainNavItem::annotation})
        addPill(item);
    pills->addWidget(separator(strip));
    addPill(MainNavItem::templates);
    addPill(MainNavItem::roster);
    pills->addWidget(separator(strip));
    addPill(MainNavItem::liveCapture);
    addPill(MainNavItem::playbook);

    auto* scroll = new PillScroller(this);
    scroll_ = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(strip);
    // The strip fills the view when there is room but does not shrink below its minimum, and the
    // excess becomes the scroll range. With both scroll bars off, the wheel and
    // ensureWidgetVisible move it.
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(kContainerHeight - 4);
    scroll->setMinimumWidth(0);
    // Caps the scroller at the strip's preferred width, so that spare room goes to the stretches.
    // fitPills sets the cap again when the pill widths change.
    scroll->setMaximumWidth(strip->sizeHint().width() + 4);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    row->addWidget(scroll, 1);
    row->addStretch();

    auto* hide = new QPushButton(QStringLiteral("\u2303"), this);
    hide->setObjectName(QStringLiteral("hideNavigation"));
    hide->setFixedSize(24, 24);
    hide->setCursor(Qt::PointingHandCursor);
    hide->setToolTip(AppLanguage::string("Hide navigation"));
    QColor hideFill = theme.cardBackground;
    // The alpha needs the HexArgb form below, since the plain colour name would drop it and draw
    // the circle opaque.
    hideFill.setAlphaF(0.6);
    hide->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 12px; background: %1; color: %2; }")
                            .arg(hideFill.name(QColor::HexArgb), theme.tertiaryText.name()));
    connect(hide, &QPushButton::clicked, this, [] { setHiddenEverywhere(true); });
    row->addWidget(hide);
    hide_ = hide;

    connect(&navigation_, &NavigationState::screenDidChange, this, &MainNavigationBar::follow);
    connect(&NavigationBarVisibility::shared(), &NavigationBarVisibility::changed, this, &MainNavigationBar::applyHidden);
    // The signals report later changes only, so the present screen and hidden state are applied by
    // hand, once the pills, the scroller and the hide button exist.
    follow(navigation_.currentScreen());
    applyHidden();
    // The screen-shortcut hint shows by the bar once its rule is met.
    QPointer<MainNavigationBar> self(this);
    QTimer::singleShot(1500, this, [self] {
        if (self && self->isVisible()) Tips::showIfEligible(Tip::screenShortcuts, self);
    });
}

// Returns null for an item that has no pill on the bar, such as the sorter or the code window, so
// callers must check.
QPushButton* MainNavigationBar::pill(MainNavItem item) const {
    for (const auto& [candidate, button] : pills_)
        if (candidate == item) return button;
    return nullptr;
}

void MainNavigationBar::select(MainNavItem item) {
    if (item == MainNavItem::liveCapture) {
        if (openLiveCaptureStudio) openLiveCaptureStudio();
        return;
    }
    if (item == MainNavItem::playbook) {
        if (openPlaybookWindow) openPlaybookWindow();
        return;
    }
    // The two items without a target have returned above. A new item with no screen needs its own
    // branch there, or this would read an empty optional.
    const AppScreen screen = *MainNavItems::target(item);
    QPointer<NavigationState> navigation(&navigation_);
    // The tip's event counts first, then the move happens once the press is handled.
    Tips::donate(Tips::kScreenPillClicked);
    // Runs from the event loop after the click handler has returned. The timer is tied to the
    // navigation state and not to the bar, so the move still happens if the bar is gone by then.
    QTimer::singleShot(0, &navigation_, [navigation, screen] {
        if (navigation) navigation->navigate(screen);
    });
}

// The screen is stored first because restyle reads it. A screen whose pill is not on the bar
// leaves the scroll position alone.
void MainNavigationBar::follow(AppScreen screen) {
    activeScreen_ = screen;
    restyle();
    if (QPushButton* shown = pill(MainNavItems::activeItem(screen)); shown && scroll_) scroll_->ensureWidgetVisible(shown, 8, 0);
}

void MainNavigationBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitPills();
}

// Picks full or compact pills for the current width. The test always uses the full widths,
// whichever mode is on, so the choice depends only on the room and cannot flicker between the two.
void MainNavigationBar::fitPills() {
    if (!scroll_ || !scroll_->widget()) return;
    const auto needed = [this](bool compact) {
        int total = 0;
        for (const auto& [item, button] : pills_) total += pillWidth(button, MainNavItems::opensWindow(item), compact);
        return total;
    };
    const QMargins margins = layout()->contentsMargins();
    // For a bar 900 wide, the right margin of 12, the hide button's 24 and the 4 spare pixels
    // leave 860.
    const int room = width() - margins.left() - margins.right() - (hide_ ? hide_->width() : 0) - 4;
    // What remains of the strip after its pills: spacing and separators. The size hint reflects
    // the present mode, so the pills must be summed in that same mode. If the hint is 900 and the
    // pills take 810, fixed is 90, and a room of 850 calls for compact because 90 + 810 exceeds
    // it.
    const int fixed = scroll_->widget()->sizeHint().width() - needed(compact_);
    const bool compact = fixed + needed(false) > room;
    // Most resizes keep the mode, and leaving here spares them new style sheets and another layout
    // pass.
    if (compact == compact_) return;
    // Stored before restyle, which takes the text padding from it.
    compact_ = compact;
    for (const auto& [item, button] : pills_) button->setMinimumWidth(pillWidth(button, MainNavItems::opensWindow(item), compact));
    restyle();
    // Recomputes the strip's layout at once; otherwise the size hint read next could still hold
    // the old pill widths.
    scroll_->widget()->layout()->activate();
    scroll_->setMaximumWidth(scroll_->widget()->sizeHint().width() + 4);
    if (QPushButton* shown = pill(MainNavItems::activeItem(activeScreen_))) scroll_->ensureWidgetVisible(shown, 8, 0);
}

void MainNavigationBar::applyHidden() {
    const bool hidden = isHiddenEverywhere();
    setVisible(!hidden);
    // The zero height keeps the bar from taking room even if something else shows it while the
    // setting says hidden.
    setFixedHeight(hidden ? 0 : kContainerHeight);
}

// Live capture and the playbook have colours of their own, while the other pills share the theme's
// accent when active. Live capture keeps the same border in both states, so only its fill and text
// change.
MainNavItems::Colors MainNavItems::colors(MainNavItem item, bool isActive, bool isLight, const ThemeColors& theme) {
    const auto pick = [isLight](const QColor& light, const QColor& dark) { return isLight ? light : dark; };
    const auto hex = [](const char* digits) { return QColor(QLatin1Char('#') + QLatin1String(digits)); };
    const QColor white(Qt::white), none(Qt::transparent);
    if (item == MainNavItem::liveCapture) {
        const QColor border = pick(hex("c08090"), hex("ff5252"));
        if (isActive) return {pick(hex("e8c5cb"), hex("7a3340")), pick(hex("7a2030"), white), border};
        return {pick(hex("f0dde0"), hex("52242b")), pick(hex("8a4050"), hex("e0a0a8")), border};
    }
    if (item == MainNavItem::playbook) // no screen highlights it
        return {pick(hex("e5d8f0"), hex("3d2258")), pick(hex("6a3890"), hex("c0a0d8")), pick(hex("a080c0"), hex("8b5fbf"))};
    if (isActive) return {theme.accent, white, none};
    return {pick(hex("e0e0e4"), theme.accentSecondary), pick(hex("5a5a60"), theme.primaryText), none};
}

// Reads activeScreen_ and compact_, so callers update those first. It replaces the whole style
// sheet of each pill.
void MainNavigationBar::restyle() {
    const auto theme = ThemeColors::current();
    const bool isLight = ThemeManager::shared().isLightMode();
    const MainNavItem active = MainNavItems::activeItem(activeScreen_);
    for (const auto& [item, button] : pills_) {
        const bool isActive = item == active;
        const MainNavItems::Colors c = MainNavItems::colors(item, isActive, isLight, theme);
        button->setProperty("active", isActive);
        // HexArgb keeps the transparent border invisible; without alpha it would be drawn black.
        // That border still takes its pixel, so pills with and without a visible one have the same
        // size. The padding is a number and goes in a second arg call, which fills the remaining
        // %4.
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                             "border-radius: 14px; padding: 0 %4px; }")
                                  .arg(c.background.name(QColor::HexArgb), c.text.name(QColor::HexArgb),
                                       c.border.name(QColor::HexArgb))
                                  .arg(compact_ ? kCompactPillPadding : kPillPadding));
    }
}

namespace {

// Keeps a floating "Show Nav" button at the top centre of its screen, above the content.
class ShowNavPlacement : public QObject {
public:
    // Owned by the button, so it goes when the button does. It watches the screen for changes in
    // size and children, and the button for being shown.
    ShowNavPlacement(ShowNavButton* button, QWidget* screen) : QObject(button), button_(button), screen_(screen) {
        screen->installEventFilter(this);
        button->installEventFilter(this);
    }
    void place() {
        // The size comes first because the centring depends on it: an 80-pixel button on a
        // 1000-pixel screen lands at x = 460.
        button_->adjustSize();
        button_->move((screen_->width() - button_->width()) / 2, 8);
        button_->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        // A child added later would be stacked above the button, so that event also asks for a new
        // placement, which raises it again.
        const bool moves = watched == screen_ ? type == QEvent::Resize || type == QEvent::Show || type == QEvent::ChildAdded
                                              : type == QEvent::Show;
        if (moves && !pending_) {
            pending_ = true; // one placement per turn of the event loop, however many children arrive
            QTimer::singleShot(0, button_, [this] {
                pending_ = false;
                place();
            });
        }
        // The events are only observed, so they go on to the widget as usual.
        return false;
    }

private:
    ShowNavButton* button_;
    QWidget* screen_;
    bool pending_ = false;
};

} // namespace

// Installs the column on the screen, which must not have a layout yet, and returns it so that the
// caller can add the content below the bar.
QVBoxLayout* placeNavigationBar(QWidget* screen, NavigationState& navigation) {
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new MainNavigationBar(navigation, screen));
    // A child of the screen but not part of the column, so it floats over the content and takes no
    // room from it.
    auto* showNav = new ShowNavButton(screen);
    (new ShowNavPlacement(showNav, screen))->place();
    return column;
}

ShowNavButton::ShowNavButton(QWidget* parent) : QPushButton(parent) {
    const auto theme = ThemeColors::current();
    setObjectName(QStringLiteral("showNav"));
    setText(QStringLiteral("\u2304 ") + AppLanguage::string("Show Nav"));
    setFont(scaledSystemFont(9, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                                 "padding: 5px 10px; }")
                      .arg(theme.surfaceBackground.name(), theme.tertiaryText.name(), theme.secondaryBorder.name()));
    connect(this, &QPushButton::clicked, this, [] { MainNavigationBar::setHiddenEverywhere(false); });
    const auto follow = [this](bool hidden) { setVisible(hidden); };
    connect(&NavigationBarVisibility::shared(), &NavigationBarVisibility::changed, this, follow);
    // Sets the starting state, since the signal reports changes only. The button shows exactly
    // when the setting hides the bar.
    setVisible(MainNavigationBar::isHiddenEverywhere());
}

} // namespace vantorel
