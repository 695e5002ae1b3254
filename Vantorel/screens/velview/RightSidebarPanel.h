#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

#include "records/Note.h"
#include "screens/velview/QuickClipList.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantorel {

class KeymapText;
class NavigationState;
class ProjectContext;
struct ThemeColors;

// The VelView workspace's right sidebar: the game's quick clips (paged, multi-selected, jumped
// to, opened in the clip player or the annotation window, deleted), the drawing tools, and the
// analysis's general notes with a composer.
class RightSidebarPanel final : public QWidget {
    Q_OBJECT
public:
    // `toolsSlot` makes the drawing tools for the panel's width; none leaves the slot empty.
    RightSidebarPanel(ProjectContext& context, NavigationState& navigation, double width,
                      std::function<QWidget*(QWidget* parent, double width)> toolsSlot, QWidget* parent = nullptr);

    void loadClips();
    void loadNotes();
    void reloadIfActive(void (RightSidebarPanel::*loader)());
    void toggleClipsExpanded();
    void showMoreClips();
    void revealSelectedClip(const std::string& clipId);
    void handleClipClick(const std::string& clipId, Qt::KeyboardModifiers modifiers);
    void jumpToClip(const Clip& clip);
    void openSelectedClipsInPlayer();
    void openClipInPlayer(const Clip& clip);
    void annotateClip(const Clip& clip);
    // Asks first when the settings say so; tells the user what could not be deleted.
    void deleteClip(const std::string& clipId);
    // Stores the composer's text as a general note of the current game; false (and said) when it
    // could not, the typed text kept.
    bool addNote();
    // Whether the window's drawings hold one inside the clip's span: its pencil is then filled.
    bool hasDrawings(const Clip& clip) const;

    QuickClipList& clipList() { return list_; }
    const std::vector<Note>& notes() const { return notes_; }
    QPlainTextEdit* noteEditor() const { return editor_; } // for tests
    QLineEdit* tagField() const { return tag_; } // for tests
    QPushButton* showMoreButton() const { return showMore_; } // for tests
    QPushButton* openButton() const { return open_; } // for tests
    QLabel* moreNotesLabel() const { return moreNotes_; } // for tests
    KeymapText* markHint() const { return markHint_; }
    std::vector<QWidget*> clipRows() const { return rows_; }
    std::vector<QWidget*> noteCards() const { return noteCards_; } // for tests

    // A general note's text with the composer's tag kept in it: "#tag text".
    static std::string noteContent(const std::string& text, const std::string& tag);

private:
    // The panel's sections, built once by the constructor: the quick clips card, the general notes
    // card, and what reloads them.
    QWidget* buildClipsCard(QWidget* body, const ThemeColors& c, double t);
    QWidget* buildNotesCard(QWidget* body, const ThemeColors& c, double t);
    void connectSources();
    void rebuildClips();
    void rebuildNotes();
    QWidget* clipRow(const Clip& clip, bool highlighted);
    void showClipMenu(const Clip& clip, const QPoint& at);
    void refreshDrawingMarks();

    ProjectContext& context_;
    NavigationState& navigation_;
    double width_;
    QuickClipList list_;
    std::vector<Note> notes_;
    bool clipsExpanded_ = true;
    QLabel* clipCount_ = nullptr;
    QLabel* chevron_ = nullptr;
    QWidget* clipsBody_ = nullptr;
    QVBoxLayout* clipRowsLayout_ = nullptr;
    QPushButton* showMore_ = nullptr;
    QPushButton* open_ = nullptr;
    QWidget* emptyClips_ = nullptr;
    std::vector<QWidget*> rows_;
    std::vector<std::pair<QToolButton*, Clip>> pencils_;
    KeymapText* markHint_ = nullptr;
    QVBoxLayout* notesLayout_ = nullptr;
    std::vector<QWidget*> noteCards_;
    QLabel* moreNotes_ = nullptr;
    QLineEdit* tag_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QPushButton* addNote_ = nullptr;
};

} // namespace vantorel
