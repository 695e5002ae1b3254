#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace vantorel {

class BlueprintCanvasSurface;
class BlueprintEditorViewModel;

// The centre column of the blueprint editor: the toolbar (zoom, zoom tool, the grid, snap, link
// and type-icon toggles, "Organize into grid" and "Place all") over the canvas.
class BlueprintCanvasView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactWidth = 600;

    explicit BlueprintCanvasView(BlueprintEditorViewModel& model, QWidget* parent = nullptr);
    BlueprintCanvasSurface* surface() const { return surface_; }

    // The percentage the toolbar shows for a zoom: its whole-number part, e.g. "125%".
    static QString zoomPercentText(double zoom);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QToolButton* toolButton(const QString& symbol, const QString& tip);

    BlueprintEditorViewModel& model_;
    BlueprintCanvasSurface* surface_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QHBoxLayout* controls_ = nullptr;
    QLabel* percent_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QToolButton* zoomTool_ = nullptr;
    QToolButton* grid_ = nullptr;
    QToolButton* snap_ = nullptr;
    QToolButton* links_ = nullptr;
    QToolButton* icons_ = nullptr;
    QToolButton* placeAll_ = nullptr;
};

} // namespace vantorel
