#pragma once

#include <functional>

#include <QToolButton>
#include <QWidget>

class QPushButton;

namespace vantorel {

// The round button of the VelView timeline's header that collapses or expands the timeline.
class CollapseTimelineButton final : public QToolButton {
    Q_OBJECT
public:
    explicit CollapseTimelineButton(QWidget* parent = nullptr);
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return collapsed_; }

private:
    bool collapsed_ = false;
};

// The frame of a panel in its own window: a title row with "Dock In" above the content. Tab and
// Shift+Tab never move focus inside it; the dock-in action is the owner's (the wrapper closes
// nothing itself).
class PoppedOutPanelWrapper final : public QWidget {
    Q_OBJECT
public:
    PoppedOutPanelWrapper(const QString& title, std::function<void()> onDockIn, QWidget* content,
                          QWidget* parent = nullptr);
    QPushButton* dockInButton() const { return dockIn_; } // for tests
    QWidget* content() const { return content_; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    QPushButton* dockIn_;
    QWidget* content_;
};

} // namespace vantorel
