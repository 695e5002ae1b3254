#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <QWidget>

#include "screens/timeline/DoubleClickWindow.h"

class QScrollArea;
class QVBoxLayout;

namespace vantorel {

class BlueprintEditorViewModel;
struct MomentButton;
struct LayerButton;

// The left column of the blueprint editor: the buttons that are not on the canvas, by moment
// category and, under "LAYERS", by layer category. Rows are dragged onto the canvas or into
// another category; categories are expanded, renamed, moved between the lists and deleted here.
class BlueprintSidebarView : public QWidget {
    Q_OBJECT
public:
    // A click target of a category title: a moment or a layer category of that name.
    struct CategoryClick {
        bool isMoment = true;
        std::string name;
        bool operator==(const CategoryClick&) const = default;
    };

    explicit BlueprintSidebarView(BlueprintEditorViewModel& model, QWidget* parent = nullptr);

    // The header's side padding for a sidebar width: 8 at 240 and less, 16 at 320 and more.
    static double headerPadding(double width);
    // The moment category names in the order the sidebar lists them (plain code-point order).
    static std::vector<std::string> sortedCategoryNames(const std::vector<std::string>& names);

    // Tells the view model where the sidebar and its category sections lie, in `space`'s coordinates.
    void reportFrames(QWidget* space);

    void startNewMoment();
    void startNewLayer();
    void addMoment(const std::string& category, const std::string& color);
    void addLayer(const std::string& category, const std::string& color);
    void toggleExpansion(const std::string& name, bool isMoment);
    void categoryTitleClicked(const CategoryClick& click, bool modified);
    void startCategoryRename(const std::string& name);
    void deleteMomentButton(const std::string& id);
    void deleteLayerButton(const std::string& id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildIfNeeded();
    void rebuild();
    std::string shownSignature() const;
    QWidget* section(const std::string& name, bool isMoment, size_t count, const std::string& colour, bool expanded,
                     bool highlighted, const std::function<void(QVBoxLayout&, QWidget&)>& addRows);
    QWidget* momentSection(const std::string& name);
    QWidget* layerSection(const std::string& name);
    QWidget* momentRow(const MomentButton& button);
    QWidget* layerRow(const LayerButton& button);
    QWidget* sectionHeader(const std::string& name, bool isMoment, size_t count, const std::string& color,
                           bool expanded, bool highlighted);

    BlueprintEditorViewModel& model_;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* lists_ = nullptr;
    std::string signature_;
    bool rebuildPending_ = false;
    DoubleClickWindow<CategoryClick> categoryTitleClicks_;
};

} // namespace vantorel
