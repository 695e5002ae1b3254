#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "records/MomentNoteTargets.h"

class QDialog;
class QWidget;

namespace vantorel {

class DatabaseManager;
class MomentNotesEditor;
class NavigationState;
class WindowUndoStack;

// The moment whose notes the window's sheet edits.
struct NoteEditorTarget {
    std::string momentId;
    std::string gameId;
    bool operator==(const NoteEditorTarget&) const = default;
};

// A project window's answer to "EditMomentNote": one window-modal sheet, centred on the window,
// holding the notes editor of the moment asked for. Only posts whose object is this window's
// navigation state count; a second post while the sheet is up shows the other moment in it.
class MomentNoteSheet : public QObject {
    Q_OBJECT
public:
    using DatabaseSource = std::function<DatabaseManager*()>;

    MomentNoteSheet(NavigationState& navigation, QWidget& window, DatabaseSource database, WindowUndoStack* undo,
                    QObject* parent = nullptr);
    ~MomentNoteSheet() override;

    // The notification's handler; posts of other windows and malformed ones are ignored.
    void openNoteEditor(const QVariantMap& userInfo);
    // Closes the sheet; the text field left focused in the window then gives its focus up.
    void closeNoteEditor();

    const std::optional<NoteEditorTarget>& noteEditorTarget() const { return target_; } // for tests
    const std::optional<NoteExpandRequest>& noteExpandRequest() const { return expandRequest_; }
    QDialog* sheet() const;
    // The editor on the sheet; none when closed or when the moment no longer exists.
    MomentNotesEditor* editor() const;

    static constexpr int kReleaseFocusDelayMs = 300;

private:
    void showSheet();
    QWidget* noteEditorSheet(const NoteEditorTarget& target);

    NavigationState& navigation_;
    QWidget& window_;
    DatabaseSource database_;
    QPointer<WindowUndoStack> undo_;
    std::optional<NoteEditorTarget> target_;
    std::optional<NoteExpandRequest> expandRequest_;
    QPointer<QDialog> sheet_;
    QPointer<QWidget> content_;
    QPointer<MomentNotesEditor> editor_;
};

} // namespace vantorel
