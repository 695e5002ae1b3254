#pragma once

#include <vector>

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "engines/blueprints/BlueprintEditorViewModel.h"

class QSplitter;

namespace vantorel {

class BlueprintCanvasView;
class BlueprintHeaderView;
class BlueprintSidebarView;
class DismissableSheet;
class SegmentedChoice;
struct ChoiceSegment;
class HandlesKeys;
class NavigationState;
class ProjectContext;

// The blueprint editor screen, for both the Blueprints and the Templates screen: the header,
// then the sidebar of categories beside the canvas, a floating copy of a button dragged on the
// canvas, the button editors and the category dialog over the screen, the delete confirmation,
// and the editor's keys.
class BlueprintEditorView : public QWidget {
    Q_OBJECT
public:
    BlueprintEditorView(ProjectContext& context, NavigationState& navigation, QWidget* parent = nullptr);
    ~BlueprintEditorView() override;

    BlueprintEditorViewModel& model() const { return model_; }
    BlueprintCanvasView* canvas() const { return canvas_; }
    BlueprintSidebarView* sidebar() const { return sidebar_; }
    BlueprintHeaderView* header() const { return header_; }

    // A routed key in the editor's own terms.
    static BlueprintEditorViewModel::Key editorKey(const struct RoutedKey& key);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void handleAppear();
    void trackDrag(const QRectF& inCanvas);
    void confirmDeleteIfAsked();
    QWidget* categoryDialog();
    static std::vector<ChoiceSegment> categoryTypeSegments();
    void chooseCategoryType(const QVariant& value);

    ProjectContext& context_;
    NavigationState& navigation_;
    BlueprintEditorViewModel& model_;
    BlueprintHeaderView* header_ = nullptr;
    QWidget* body_ = nullptr;
    QSplitter* columns_ = nullptr;
    BlueprintSidebarView* sidebar_ = nullptr;
    BlueprintCanvasView* canvas_ = nullptr;
    QWidget* dragOverlay_ = nullptr;
    QRectF draggedFrame_;
    DismissableSheet* momentSheet_ = nullptr;
    DismissableSheet* layerSheet_ = nullptr;
    DismissableSheet* categorySheet_ = nullptr;
    QPointer<SegmentedChoice> categoryType_; // the open category dialog's type choice
    HandlesKeys* blueprintKeys_ = nullptr;
    HandlesKeys* templateKeys_ = nullptr;
    std::optional<std::string> loadedProjectId_;
    bool askingToDelete_ = false;
};

} // namespace vantorel
