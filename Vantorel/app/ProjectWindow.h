#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QMainWindow>
#include <QUuid>

#include "app/commands/MenuFocus.h"

class QAction;
class QMenuBar;
class QLabel;
class QToolBar;
class QToolButton;

namespace vantorel {

class AIInsightsButton;
class ContentView;
class DismissableSheet;
class SettingsPresentation;

// A project window: the root with its toolbar and menus. It keeps its context active while the
// user works in it, never turns into a tab, refuses to close while a recording goes into its
// analysis, and deregisters its context when it closes.
class ProjectWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{1440, 910};
    static constexpr QSize kMinimumSize{980, 640};
    static constexpr int kThumbnailSide = 20;

    explicit ProjectWindow(std::optional<std::string> projectId, QWidget* parent = nullptr);
    ~ProjectWindow() override;

    ContentView& content() const { return *content_; }
    // The window's own settings: the toolbar's button and the menus open them over this window,
    // and their Shortcuts tab warns of the window's blueprint hotkeys.
    SettingsPresentation& settings() const { return *settings_; }
    QToolBar* toolbar() const { return toolbar_; }

    // Opens the application's settings window over `window`; the application sets it at launch.
    static std::function<void(QWidget* window)> showSettings;
    // Shows the project configuration of the window's analysis.
    static std::function<void(ContentView& content)> showConfiguration;

    // What the menu bar offers while this window is the key window.
    FocusedValues focusedValues() const;

    // "Present to External Display": the topmost cover's own presenting when one is up, else the
    // window's first angle on the audience display, or the end of the menu's presentation.
    static void presentFromMenu(ContentView& content);
    // The owner of the menu's presentation: one per process.
    static const QUuid& menuPresentationOwner();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    void updateToolbar();
    // The insights hint, or else the shortcuts hint, by its toolbar button.
    void offerToolbarTips();
    void activateContext();
    void publishToMenus();
    // Rebuilds the bar whenever what the window offers it may have changed.
    void followInMenus(QMenuBar* bar);

    ContentView* content_ = nullptr;
    SettingsPresentation* settings_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* projectBadge_ = nullptr;
    QToolButton* importButton_ = nullptr;
    QToolButton* exportButton_ = nullptr;
    QToolButton* settingsButton_ = nullptr;
    QLabel* projectThumbnail_ = nullptr;
    QAction* projectThumbnailAction_ = nullptr;
    AIInsightsButton* insightsButton_ = nullptr;
    // The export sheet, up while `showExportSheet_` holds.
    bool showExportSheet_ = false;
    DismissableSheet* exportSheet_ = nullptr;
};

} // namespace vantorel
