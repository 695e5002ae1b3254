#pragma once

#include <optional>

#include <QSizeF>
#include <QWidget>

namespace vantorel {

class FilterSidebar;
class PlaybackController;

// The filter sidebar in a popup at its button, in a box the user sizes with the grip at its
// bottom-right corner; the size is kept in the settings.
class FilterPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kWidthKey = "playbackFilterWidth";
    static constexpr const char* kHeightKey = "playbackFilterHeight";

    explicit FilterPopover(PlaybackController& controller, QWidget* parent = nullptr);

    // Opens below the button.
    void popUp(QWidget* anchor);
    // The stored size within its limits (the stored values stay as they are).
    static QSizeF storedSize();
    // A grip drag moved by this much since it began; the first move of a drag takes the start.
    void resizeBy(QPointF translation);
    void endResize();
    FilterSidebar* sidebar() const { return sidebar_; }

private:
    FilterSidebar* sidebar_ = nullptr;
    std::optional<QSizeF> resizeStart_;
};

} // namespace vantorel
