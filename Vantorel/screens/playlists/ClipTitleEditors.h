#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QLineEdit>
#include <QWidget>

#include "screens/playlists/PlaylistRowRules.h"
#include "ui/Binding.h"

class QLabel;

namespace vantorel {

class ReturnSavingTextEditor;
class StandardDialog;

// Renames one clip of a playlist, several at once, or several playbook rows: the title is the
// entry's own in that playlist, the clip's stored title stays. It hands the trimmed title to
// `onSave` and never closes itself; a blank bulk title is refused.
class PlaylistClipTitleEditorSheet final : public QWidget {
    Q_OBJECT
public:
    PlaylistClipTitleEditorSheet(PlaylistRowRules::PlaylistClipTitleTarget target,
                                 std::function<void(const std::string&)> onSave, std::function<void()> onCancel,
                                 QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    StandardDialog* dialog() const { return dialog_; }
    // The confirm button and Return: hands the trimmed title on, unless a bulk title is blank.
    void save();
    // The scope explanation shown in the box.
    static QString scopeText(const PlaylistRowRules::PlaylistClipTitleTarget& target);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshConfirm();

    PlaylistRowRules::PlaylistClipTitleTarget target_;
    std::function<void(const std::string&)> onSave_;
    QLineEdit* field_ = nullptr;
    StandardDialog* dialog_ = nullptr;
};

// Edits one clip's notes in the caller's text, keystroke by keystroke; Return or "Save Notes"
// hands the text on unchanged, Shift+Return makes a new line. It never closes itself.
class ClipNotesEditorSheet final : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        std::optional<std::string> clipTitle;
        std::string scopeNote;   // where the notes apply, shown unchanged
        const char* placeholder; // a localisation key
        Binding<QString> notes;
        std::function<void(const QString&)> onSave;
        std::function<void()> onCancel;
    };
    explicit ClipNotesEditorSheet(Fields fields, QWidget* parent = nullptr);
    ReturnSavingTextEditor* editor() const { return editor_; }
    StandardDialog* dialog() const { return dialog_; }
    // For tests: whether the placeholder and which failure show.
    bool placeholderShown() const;
    QString shownError() const;
    // Why the caller could not store the notes, under the editor; none hides it.
    void setError(const std::optional<QString>& error);

private:
    void refreshPlaceholder();

    Fields fields_;
    ReturnSavingTextEditor* editor_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QLabel* error_ = nullptr;
    StandardDialog* dialog_ = nullptr;
};

// A row's title edited in place: one line on the window's background, Return hands the text on
// as typed, Escape gives up; leaving the field leaves it open. Each keystroke goes to `text`.
class InlineTitleField final : public QLineEdit {
    Q_OBJECT
public:
    struct Fields {
        const char* placeholder; // a localisation key
        QFont::Weight weight = QFont::Medium;
        Binding<std::string> text;
        std::function<void()> onCommit;
        std::function<void()> onCancel;
    };
    explicit InlineTitleField(Fields fields, QWidget* parent = nullptr);
    // Takes the bound text again, keeping the cursor where it is when the text is unchanged.
    void reload();
    // Whether the field takes the focus and selects its text when it appears; a field built again
    // under the typing does neither.
    bool selectsAllOnShow = true;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Fields fields_;
};

} // namespace vantorel
