#pragma once

#include <functional>
#include <string>

#include <QDialog>

class QPushButton;
class QVBoxLayout;

namespace vantorel {

class PlaybackController;

// Renaming and deleting a custom column, with their confirmations, carried colours and undo,
// are the moments table's; the sheet reaches them through these hooks and shows a custom column's
// buttons only for the hooks it was given.
struct ColumnEditing {
    std::function<void(const std::string& columnName)> rename;
    std::function<void(const std::string& columnName)> remove;
};

// "Configure Columns": every base and layer column with its visibility, a switch per group, and
// a button that adds a custom column.
class ColumnConfigurationDialog : public QDialog {
    Q_OBJECT
public:
    ColumnConfigurationDialog(PlaybackController& controller, ColumnEditing editing, QWidget* parent = nullptr);

    void refresh();
    // For tests: the switch of the base columns, the add button, the row of a column key.
    QPushButton* baseSwitch() const { return baseSwitch_; }
    QPushButton* addColumnButton() const { return addColumn_; }
    QPushButton* rowFor(const QString& key) const;

private:
    PlaybackController& controller_;
    ColumnEditing editing_;
    QPushButton* baseSwitch_ = nullptr;
    QPushButton* layerSwitch_ = nullptr;
    QPushButton* addColumn_ = nullptr;
    QWidget* baseRows_ = nullptr;
    QWidget* layerRows_ = nullptr;
};

} // namespace vantorel
