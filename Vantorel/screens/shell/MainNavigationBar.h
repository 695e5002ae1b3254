#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include <QPushButton>
#include <QColor>
#include <QWidget>

#include "ui/ThemeColors.h"

#include "state/AppScreen.h"

class QPushButton;
class QVBoxLayout;

class QScrollArea;

namespace vantorel {

class NavigationState;

// The pills of the navigation bar.
enum class MainNavItem {
    velView, tagging, playback, notes, playlist, annotation, sorter, codeWindow, templates, roster, liveCapture, playbook,
};

struct MainNavItems {
    static constexpr MainNavItem all[] = {
        MainNavItem::velView, MainNavItem::tagging,    MainNavItem::playback,  MainNavItem::notes,
        MainNavItem::playlist, MainNavItem::annotation, MainNavItem::sorter,   MainNavItem::codeWindow,
        MainNavItem::templates, MainNavItem::roster,    MainNavItem::liveCapture, MainNavItem::playbook,
    };
    // The pill's label, also its localisation key ("Capture" for tagging).
    static const char* rawValue(MainNavItem item);
    static std::optional<MainNavItem> fromRawValue(std::string_view raw);
    // The screen a pill shows; none for the two pills that open windows.
    static std::optional<AppScreen> target(MainNavItem item);
    // The pill highlighted while `screen` is shown.
    static MainNavItem activeItem(AppScreen screen);
    static bool opensWindow(MainNavItem item) { return item == MainNavItem::liveCapture || item == MainNavItem::playbook; }

    // A pill's fill, text and outline, by pill, highlight and light or dark appearance; the
    // outline is transparent on screen pills.
    struct Colors {
        QColor background, text, border;
    };
    static Colors colors(MainNavItem item, bool isActive, bool isLight, const ThemeColors& theme);
};

// The strip of pills across the top of a project window's screens. Pressing a pill moves the
// window to its screen; the last two open windows of their own. Hidden in every window at once by
// the "navigationBarHidden" setting.
class MainNavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kHiddenSetting = "navigationBarHidden";
    static constexpr int kContainerHeight = 44;

    // The windows the window pills open; the application installs them.
    static std::function<void()> openLiveCaptureStudio;
    static std::function<void()> openPlaybookWindow;

    static bool isHiddenEverywhere();
    static void setHiddenEverywhere(bool hidden);

    explicit MainNavigationBar(NavigationState& navigation, QWidget* parent = nullptr);

    AppScreen activeScreen() const { return activeScreen_; }
    QPushButton* pill(MainNavItem item) const;
    void select(MainNavItem item);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow(AppScreen screen);
    void applyHidden();
    void restyle();
    // Narrower pills where the full ones do not fit the window; past that the strip scrolls.
    void fitPills();

    NavigationState& navigation_;
    AppScreen activeScreen_ = AppScreen::home;
    std::vector<std::pair<MainNavItem, QPushButton*>> pills_;
    QScrollArea* scroll_ = nullptr;
    QWidget* hide_ = nullptr;
    bool compact_ = false;
};

// Brings the hidden navigation bar back; draws nothing while the bar is shown.
class ShowNavButton : public QPushButton {
    Q_OBJECT
public:
    explicit ShowNavButton(QWidget* parent = nullptr);
};

// Gives a screen its top edge: a column with the window's navigation bar on top, into which the
// screen puts its content, and the "Show Nav" button floating at the top centre over the content
// while the bar is hidden. Installs the column as the screen's layout.
QVBoxLayout* placeNavigationBar(QWidget* screen, NavigationState& navigation);

// Tells every bar and every "Show Nav" button that the setting changed.
class NavigationBarVisibility : public QObject {
    Q_OBJECT
public:
    static NavigationBarVisibility& shared();
signals:
    void changed(bool hidden);
};

} // namespace vantorel
