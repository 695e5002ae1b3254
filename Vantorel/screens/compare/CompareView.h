#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "keys/FilteredKeys.h"
#include "keys/RoutedKey.h"

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace vantorel {

enum class AppScreen;
class CompareHost;
class CompareLinkedBar;
class CompareSession;
class CompareSideView;
class RaisedCover;
class ScreenCovers;
class SegmentedChoice;
class WindowKeyRouter;

// The compare screen's bar: close, title, speed, link, offset, swap, layout and present.
class CompareTopBar final : public QWidget {
    Q_OBJECT
public:
    CompareTopBar(CompareSession& session, std::function<void()> close, QWidget* parent = nullptr);

    QToolButton* closeButton() const { return close_; }
    QPushButton* linkButton() const { return link_; }
    QToolButton* swapButton() const { return swap_; }
    QPushButton* presentButton() const { return present_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    CompareSession& session_;
    QToolButton* close_;
    SegmentedChoice* speed_;
    QPushButton* link_;
    QLabel* offset_;
    QToolButton* swap_;
    SegmentedChoice* layout_;
    QPushButton* present_;
};

// The compare screen over the screen that opened it: the bar, the linking tip, both sides and,
// while linked, the linked bar. It takes every click and, while it is up, the window's keys.
class CompareView final : public QWidget {
    Q_OBJECT
public:
    CompareView(CompareSession& session, std::optional<AppScreen> screen, std::function<void()> close,
                QWidget* parent = nullptr);
    ~CompareView() override;

    // Gives the view the window's covers and key router (none outside a project window).
    void attach(ScreenCovers* covers, WindowKeyRouter* router);
    // Lowers the view's cover and gives up its keys: the view is going.
    void release();
    // The compare keys; true when the key was used.
    bool handleKey(const RoutedKey& key);

    CompareSession& session() const { return session_; }
    CompareTopBar* topBar() const { return topBar_; } // for tests
    QWidget* hint() const { return hint_; }
    QPushButton* hintButton() const { return hintButton_; } // for tests
    CompareSideView* side(int index) const { return sides_[index]; }
    CompareLinkedBar* linkedBar() const { return linkedBar_; } // for tests
    bool isStacked() const { return stacked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void arrange();
    void refreshHint();

    CompareSession& session_;
    std::optional<AppScreen> screen_;
    std::function<void()> close_;
    CompareTopBar* topBar_;
    QWidget* hint_;
    QPushButton* hintButton_;
    QWidget* area_;
    CompareSideView* sides_[2];
    CompareLinkedBar* linkedBar_;
    std::unique_ptr<RaisedCover> raised_;
    bool stacked_ = false;
    FilteredKeys keys_;
    bool released_ = false;
};

// Shows a compare view over `covered` exactly while `host` holds a session; a new session gets a
// fresh view, which opens it (both loads, then the clock, speed and sound).
class CompareCover final : public QObject {
    Q_OBJECT
public:
    CompareCover(CompareHost& host, QWidget* covered, std::optional<AppScreen> screen);
    ~CompareCover() override;
    void attach(ScreenCovers* covers, WindowKeyRouter* router);
    CompareView* view() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<CompareHost> host_; // a screen may be handed another host
    QWidget* covered_;
    std::optional<AppScreen> screen_;
    CompareView* view_ = nullptr;
    ScreenCovers* covers_ = nullptr;
    WindowKeyRouter* router_ = nullptr;
};

// "Compare Side by Side" in a menu, only when the selection can be compared (no entry at all
// otherwise).
QAction* addCompareMenuItem(QMenu& menu, bool canCompare, std::function<void()> action);

} // namespace vantorel
