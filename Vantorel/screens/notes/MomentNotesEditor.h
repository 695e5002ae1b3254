#pragma once

#include <vector>
#include <string>

#include <QWidget>

#include "screens/notes/MomentNotesEditorModel.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantorel {

class ReturnSavingTextEditor;

// The notes of one moment under "NOTES": one collapsible row per target (the moment, each layer,
// each linked player); an open row holds the text, the date of its last change, a delete button
// when a note is stored and "Save". Shows `model()` and forwards the user's acts to it.
class MomentNotesEditor : public QWidget {
    Q_OBJECT
public:
    MomentNotesEditor(MomentNotesEditorModel::StoreSource stores, WindowUndoStack* undo,
                      QWidget* parent = nullptr);

    MomentNotesEditorModel& model() { return model_; }

    // For tests and hosts: the parts of one row, none when the target has no row.
    struct Row {
        QWidget* frame = nullptr;
        QPushButton* header = nullptr;
        QLabel* dot = nullptr;
        QLabel* label = nullptr;
        QLabel* sublabel = nullptr;
        QLabel* noteMark = nullptr;
        QLabel* chevron = nullptr;
        QWidget* body = nullptr;
        ReturnSavingTextEditor* field = nullptr;
        QLabel* date = nullptr;
        QLabel* failure = nullptr;
        QToolButton* trash = nullptr;
        QPushButton* save = nullptr;
        std::string targetId; // the target the row shows
    };
    const Row* row(const std::string& targetId) const;
    QLabel* emptyText() const { return empty_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void fitRows();
    Row makeRow(size_t index);
    void dressRow(const NoteTarget& target, Row& row);
    void showRow(const NoteTarget& target, Row& row);

    MomentNotesEditorModel model_;
    QVBoxLayout* rowsLayout_ = nullptr;
    QLabel* empty_ = nullptr;
    std::vector<std::string> shownIds_;
    std::vector<Row> rows_; // one per shown id, in order
};

} // namespace vantorel
