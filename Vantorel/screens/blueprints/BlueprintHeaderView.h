#pragma once

#include <QWidget>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vantorel {

class BlueprintEditorViewModel;

// The bar across the top of the blueprint editor: the blueprint's name with its inline rename,
// the blueprint menu (switch, set as default, create, export, import, delete), the unsaved
// marker with Revert, and the save button coloured by the last save's status.
class BlueprintHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit BlueprintHeaderView(BlueprintEditorViewModel& model, QWidget* parent = nullptr);

    void startRename();
    void commitRename();
    void cancelRename();
    // The delete item: asks first through the screen unless the user turned that off.
    void requestDelete();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fillMenu();

    BlueprintEditorViewModel& model_;
    QLabel* subtitle_ = nullptr;
    QLayout* titles_ = nullptr;
    QStackedWidget* nameStack_ = nullptr;
    QLabel* name_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QLabel* unsaved_ = nullptr;
    QPushButton* revert_ = nullptr;
    QPushButton* save_ = nullptr;
};

} // namespace vantorel
