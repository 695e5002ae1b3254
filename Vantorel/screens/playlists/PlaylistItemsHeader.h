#pragma once

#include <cstdint>
#include <functional>

#include <QToolButton>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QMenu;

namespace vantorel {

// The head of a playlist's item list: a leading slot (the playlist screen's dock button), an
// optional collapse button, "PLAYLIST ITEMS" and the number of items in a pill.
class PlaylistItemsHeader final : public QWidget {
    Q_OBJECT
public:
    PlaylistItemsHeader(int64_t totalCount, double horizontalPadding, std::function<void()> onCollapse = {},
                        QWidget* leading = nullptr, QWidget* parent = nullptr);
    void setTotalCount(int64_t totalCount);
    // The row's inset from then on follows the header's width (the column's).
    void followWidth(std::function<double(double width)> padding);
    int horizontalPadding() const; // for tests: the row's inset
    // For tests: the count pill.
    QLabel* countPill() const { return count_; }
    QAbstractButton* collapseButton() const { return collapse_; } // null without onCollapse

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHorizontalPadding(double padding);

    QLabel* count_ = nullptr;
    QAbstractButton* collapse_ = nullptr;
    QHBoxLayout* line_ = nullptr;
    std::function<double(double width)> paddingForWidth_;
};

// The full-width dashed "Add Slide / Video" button; its menu holds exactly the caller's
// entries, in the caller's order.
class AddSlideVideoMenu final : public QToolButton {
    Q_OBJECT
public:
    explicit AddSlideVideoMenu(QWidget* parent = nullptr);
    // The menu the caller fills (actions, separators).
    QMenu* entries() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace vantorel
