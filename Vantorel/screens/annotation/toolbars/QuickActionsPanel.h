#pragma once

#include <QWidget>

class QPushButton;

namespace vantorel {

class AnnotationManager;

// The card of one-press actions on the selected drawing: delete, duplicate, move, lock.
class QuickActionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit QuickActionsPanel(AnnotationManager& manager, QWidget* parent = nullptr);
    QPushButton* deleteTile() const { return delete_; } // for tests
    QPushButton* duplicateTile() const { return duplicate_; } // for tests
    QPushButton* moveTile() const { return move_; } // for tests

private:
    void refresh();

    AnnotationManager& manager_;
    QWidget* tiles_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* duplicate_ = nullptr;
    QPushButton* move_ = nullptr;
    QPushButton* lock_ = nullptr;
};

} // namespace vantorel
