#pragma once

#include <QWidget>

#include "records/Note.h"

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace vantorel {

class NavigationState;
class NoteTableModel;
class NotesSession;
class NotesSidebar;
class ProjectContext;
class ResizableSidebarLayout;
class ToastManager;

// The notes screen: every note of the analysis in one table, narrowed by the filters sidebar and
// a search field, and the selected note edited or deleted in the details panel. What the user
// chose lives in the window's notes session, so it survives leaving the screen.
class NotesView final : public QWidget {
    Q_OBJECT
public:
    NotesView(ProjectContext& context, NavigationState& navigation, QWidget* parent = nullptr);
    ~NotesView() override;

    NotesSession& session() const { return session_; }
    ToastManager& toasts() const { return *toasts_; }
    NotesSidebar* sidebar() const { return sidebar_; }
    QListView* table() const { return table_; }
    NoteTableModel* model() const { return model_; }
    QLineEdit* searchField() const { return search_; } // for tests
    QLabel* titleLabel() const { return title_; } // for tests
    QLabel* countLabel() const { return count_; }
    QPlainTextEdit* editor() const { return editor_; }
    QWidget* detailsPanel() const { return details_; } // for tests

    void loadNotes();
    void selectNote(const Note& note);
    void closeNoteDetails();
    void saveNoteChanges();
    void deleteNote(const Note& note);
    void toggleLeftSidebarDock();
    void popOutLeftSidebar();
    void dockLeftSidebar();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCentre();
    QWidget* buildDetails();
    void sessionChanged();
    void showDetails();
    void leftSidebarWindowDidClose();

    ProjectContext& context_;
    NavigationState& navigation_;
    NotesSession& session_;
    ToastManager* toasts_;
    NotesSidebar* sidebar_ = nullptr;
    ResizableSidebarLayout* layout_ = nullptr;
    NoteTableModel* model_ = nullptr;
    QListView* table_ = nullptr;
    QStackedWidget* listOrEmpty_ = nullptr;
    QLabel* emptySubtitle_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QWidget* details_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QLabel* kindIcon_ = nullptr;
    QLabel* kindTitle_ = nullptr;
    QLabel* place_ = nullptr;
    QLabel* created_ = nullptr;
    QLabel* modified_ = nullptr;
    QLabel* modifiedLabel_ = nullptr;
    uint64_t tableRevision_ = ~0ull;
    std::string shownNoteId_;
    bool appeared_ = false;
};

} // namespace vantorel
