#pragma once

#include <functional>
#include <vector>

#include <QPushButton>
#include <QWidget>

#include "engines/annotation/AnnotationToolType.h"

class QBoxLayout;
class QHBoxLayout;
class QLabel;

namespace vantorel {

class AnnotationManager;
class ColorSwatch;
class CompactColorWell;
class VelViewDrawing;
class SyncedVideoPlayerManager;
class VelViewSession;

// The pill that switches drawing over a screen's video on ("Annotate") and off ("Done").
class AnnotateToggleButton : public QPushButton {
    Q_OBJECT
public:
    explicit AnnotateToggleButton(QWidget* parent = nullptr);
    void setAnnotating(bool annotating);
};

// The VelView sidebar's drawing card: drawing on and off, five tools and the laser, colours,
// the active tool, and the way to the full annotation screen.
class VelViewAnnotationToolsPanel : public QWidget {
    Q_OBJECT
public:
    struct ToolInfo {
        const char* name;
        const char* icon;
        AnnotationToolType tool;
    };
    static const std::vector<ToolInfo>& annotationTools();
    static const std::vector<const char*>& quickAnnotationColors();
    // The card's inset at a sidebar width: 6 up to 180, 14 from 280, linear between.
    static double inset(double width);
    // How many swatches fit beside the well: all six, three or none.
    static int swatchesThatFit(double available);

    VelViewAnnotationToolsPanel(AnnotationManager& manager, VelViewSession& session, VelViewDrawing& drawing,
                                SyncedVideoPlayerManager& players, double width, QWidget* parent = nullptr);

    std::function<void()> onFullView;
    QPushButton* toolPill(int index) const { return pills_.at(static_cast<size_t>(index)); } // for tests
    QPushButton* laserPill() const { return laser_; } // for tests
    AnnotateToggleButton* toggle() const { return toggle_; }
    QLabel* activeLine() const { return active_; } // for tests
    ColorSwatch* swatch(int index) const { return swatches_.at(static_cast<size_t>(index)); }
    void setPanelWidth(double width);
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSwatches();

    AnnotationManager& manager_;
    VelViewSession& session_;
    VelViewDrawing& drawing_;
    SyncedVideoPlayerManager& players_;
    AnnotateToggleButton* toggle_ = nullptr;
    std::vector<QPushButton*> pills_;
    QPushButton* laser_ = nullptr;
    QBoxLayout* header_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* fullView_ = nullptr;
    std::vector<ColorSwatch*> swatches_;
    QWidget* gap_ = nullptr;
    CompactColorWell* well_ = nullptr;
    QLabel* active_ = nullptr;
    QWidget* activeRow_ = nullptr;
    int shownSwatches_ = 6;
};

} // namespace vantorel
