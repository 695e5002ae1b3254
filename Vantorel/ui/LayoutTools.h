#pragma once

#include <algorithm>

#include <vector>

#include <QLayout>
#include <QRect>
#include <QWidget>

namespace vantorel {

// Empties `layout` before it is filled again: its widgets go (later, so a widget may empty the
// layout it sits in) and nested layouts are emptied and deleted.
inline void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

// A row of buttons side by side when they all fit at their own sizes, the width left over going to
// the items added with a stretch; one above the other, each as wide as the row, when they do not,
// so that a longer translation never cuts a label.
class StackingRowLayout final : public QLayout {
public:
    explicit StackingRowLayout(int spacing = 8) : gap_(spacing) { setContentsMargins(0, 0, 0, 0); }
    ~StackingRowLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void add(QWidget* widget, int stretch = 0) {
        addChildWidget(widget);
        items_.push_back({new QWidgetItem(widget), stretch});
        invalidate();
    }
    void addItem(QLayoutItem* item) override { items_.push_back({item, 0}); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < count() ? items_[static_cast<size_t>(index)].item : nullptr;
    }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= count()) return nullptr;
        QLayoutItem* item = items_[static_cast<size_t>(index)].item;
        items_.erase(items_.begin() + index);
        return item;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        int height = 0;
        for (const Entry& e : items_)
            if (!e.item->isEmpty()) height = std::max(height, e.item->sizeHint().height());
        return {sideBySideWidth(), height + m.top() + m.bottom()};
    }
    QSize minimumSize() const override {
        QSize size;
        for (const Entry& e : items_)
            if (!e.item->isEmpty()) size = size.expandedTo(e.item->minimumSize());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    // Whether the items stand side by side at `width`.
    bool sideBySideAt(int width) const { return width >= sideBySideWidth(); }

private:
    struct Entry {
        QLayoutItem* item;
        int stretch;
    };

    int sideBySideWidth() const {
        const QMargins m = contentsMargins();
        int width = 0;
        int shown = 0;
        for (const Entry& e : items_) {
            if (e.item->isEmpty()) continue;
            width += e.item->sizeHint().width();
            ++shown;
        }
        return width + gap_ * std::max(0, shown - 1) + m.left() + m.right();
    }

    // Lays the items out in `rect` (when `place`) and gives the height they take.
    int arrange(const QRect& rect, bool place) const {
        const QMargins m = contentsMargins();
        const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
        int y = area.y();
        if (sideBySideAt(rect.width())) {
            int stretches = 0;
            int height = 0;
            for (const Entry& e : items_)
                if (!e.item->isEmpty()) {
                    stretches += e.stretch;
                    height = std::max(height, e.item->sizeHint().height());
                }
            int spare = rect.width() - sideBySideWidth();
            int x = area.x();
            for (const Entry& e : items_) {
                if (e.item->isEmpty()) continue;
                int width = e.item->sizeHint().width();
                if (stretches > 0 && e.stretch > 0) {
                    const int share = spare * e.stretch / stretches;
                    width += share;
                    spare -= share;
                    stretches -= e.stretch;
                }
                if (place) e.item->setGeometry(QRect(x, y, width, height));
                x += width + gap_;
            }
            return height + m.top() + m.bottom();
        }
        bool first = true;
        for (const Entry& e : items_) {
            if (e.item->isEmpty()) continue;
            if (!first) y += gap_;
            first = false;
            const int height = e.item->sizeHint().height();
            if (place) e.item->setGeometry(QRect(area.x(), y, area.width(), height));
            y += height;
        }
        return y - rect.y() + m.bottom();
    }

    std::vector<Entry> items_;
    int gap_;
};

// A bottom strip of controls (a transport, a status line) that floating buttons stay above: set
// as a true dynamic property on the strip.
inline constexpr const char* kKeepsFloatingClear = "keepsFloatingClear";

// Where a new main window opens: nine tenths of the screen's free area in each direction,
// centred in it, never smaller than `minimum` unless the area itself is.
inline QRect fittedWindowFrame(const QRect& available, const QSize& minimum) {
    const int width = std::min(available.width(), std::max(minimum.width(), available.width() * 9 / 10));
    const int height = std::min(available.height(), std::max(minimum.height(), available.height() * 9 / 10));
    return {available.left() + (available.width() - width) / 2, available.top() + (available.height() - height) / 2,
            width, height};
}

} // namespace vantorel
