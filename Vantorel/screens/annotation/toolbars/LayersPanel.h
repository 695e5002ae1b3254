#pragma once

#include <QPixmap>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPushButton>
#include <QWidget>

#include "engines/annotation/AnnotationManager.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class QPainter;

namespace vantorel {

// The pause mark of a drawing that stops the video: two bars, drawn rather than taken from the
// font, which may lack the pause sign.
void drawPauseBars(QPainter& painter, const QRectF& box, const QColor& colour);
QPixmap pauseBarsPixmap(int size, const QColor& colour);

// "01:05.432"; minutes are not wrapped into hours.
std::string formatLayerTime(int64_t ms);

// The header of a collapsible card of the drawing side panel: its capitals and a symbol (the
// layers' by default, none for null) on the left; on the right what the card adds (a count) and
// the chevron, down while the card is open and right while it is closed. The whole header is the
// toggle.
class SideCardHeader final : public QPushButton {
    Q_OBJECT
public:
    SideCardHeader(const QString& title, QWidget* parent = nullptr, const char* mark = "m.square.fill",
                   double letterSpacing = 0);

    // Puts `widget` before the chevron.
    void addTrailing(QWidget* widget);
    void setExpanded(bool expanded);
    QLabel* chevron() const { return chevron_; }

private:
    QHBoxLayout* trailing_ = nullptr;
    QLabel* chevron_ = nullptr;
};


// The sidebar card that lists the drawings of the item: select and seek, show or hide, lock,
// delete, and give a drawing without a game to the game on show.
class LayersPanel : public QWidget {
    Q_OBJECT
public:
    explicit LayersPanel(AnnotationManager& manager, QWidget* parent = nullptr);

    // Positions in the manager's list of the drawings listed: not a playlist item's, and of the
    // game on show or of none.
    static std::vector<size_t> visibleLayers(const std::vector<AnnotationPtr>& drawings,
                                             const std::optional<std::string>& gameId);
    static std::string timeSpanText(const Annotation& annotation);

    void setGame(std::optional<std::string> gameId, int gamesInProject);
    std::function<void(int64_t ms)> onSeekToTime;
    int rowCount() const;
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

private:
    void scheduleRebuild();
    void rebuild();

    AnnotationManager& manager_;
    std::optional<std::string> gameId_;
    int gamesInProject_ = 1;
    bool expanded_ = true;
    bool rebuildPending_ = false;
    QLabel* count_ = nullptr;
    SideCardHeader* header_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    int rowCount_ = 0;
};

} // namespace vantorel
