#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "records/Playlist.h"
#include "playlist/CustomItemEdit.h"
#include "records/PlaylistCustomItem.h"

class QLineEdit;
class QPlainTextEdit;
class QLabel;
class QPushButton;

namespace vantorel {

class CustomItemMediaSection;
class MediaImportPipeline;
class StandardDialog;

// The form that names a new playlist and chooses its type, purpose and description. It only
// cleans the input and hands it on; the caller creates the playlist and closes the sheet.
class CreatePlaylistSheet final : public QWidget {
    Q_OBJECT
public:
    using Save = std::function<void(const std::string& name, PlaylistPurpose purpose, PlaylistType type,
                                    const std::optional<std::string>& description)>;
    CreatePlaylistSheet(Save onSave, std::function<void()> onCancel, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    // For tests: the description field.
    QPlainTextEdit* descriptionField() const { return description_; }
    StandardDialog* dialog() const { return dialog_; }
    void choose(PlaylistPurpose purpose);
    void choose(PlaylistType type);
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    Save onSave_;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    StandardDialog* dialog_ = nullptr;
    PlaylistPurpose purpose_ = PlaylistPurpose::teaching;
    PlaylistType type_ = PlaylistType::reference;
    std::vector<std::pair<PlaylistPurpose, QWidget*>> purposeChips_;
    std::vector<std::pair<PlaylistType, QWidget*>> typeCards_;
};

// The form of a new slide or video: title, notes, the showing time of a slide, and the file.
class NewCustomItemSheet final : public QWidget {
    Q_OBJECT
public:
    struct Result {
        PlaylistItemType itemType = PlaylistItemType::slide;
        std::string title;
        std::string notes;
        double durationSeconds = 3;
        std::optional<std::string> mediaPath;
    };
    NewCustomItemSheet(PlaylistItemType itemType, std::function<void(const Result&)> onSave,
                       std::function<void()> onCancel, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return title_; }
    // For tests: the notes field and the media parts.
    QPlainTextEdit* notesField() const { return notes_; }
    MediaImportPipeline* mediaPipeline() const { return pipeline_; }
    CustomItemMediaSection* mediaSection() const { return media_; }
    // An empty path takes the media away.
    void setMediaPath(const std::string& path);
    void save();
    // "Slide" or "Video" in the chosen language.
    static QString typeLabel(PlaylistItemType itemType);

private:
    PlaylistItemType itemType_;
    std::function<void(const Result&)> onSave_;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    CustomItemMediaSection* media_ = nullptr;
    MediaImportPipeline* pipeline_ = nullptr;
    double duration_ = 3;
    std::optional<std::string> mediaPath_;
};

// Edits a slide or video on a copy of its values: a picked file replaces the media only at Save,
// copied through `copyMedia`; Remove takes the media away. A failed copy keeps the sheet open
// with its values and says so. The sheet never closes itself.
class CustomItemEditorSheet final : public QWidget {
    Q_OBJECT
public:
    using CopyMedia = std::function<std::optional<std::string>(const std::string&)>;
    CustomItemEditorSheet(PlaylistCustomItem item, std::function<void(const CustomItemEdit&)> onSave,
                          std::function<void()> onCancel, CopyMedia copyMedia, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return title_; }
    // For tests: the notes field and the media parts.
    QPlainTextEdit* notesField() const { return notes_; }
    MediaImportPipeline* mediaPipeline() const { return pipeline_; }
    CustomItemMediaSection* mediaSection() const { return media_; }
    void pickMedia(const std::string& path);
    void removeMedia();
    void save();
    QString errorText() const;

private:
    void showMedia();

    PlaylistCustomItem item_;
    std::function<void(const CustomItemEdit&)> onSave_;
    CopyMedia copyMedia_;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    CustomItemMediaSection* media_ = nullptr;
    MediaImportPipeline* pipeline_ = nullptr;
    double duration_ = 3;
    std::string mediaPath_;
    std::optional<std::string> pendingNewMediaPath_;
};

} // namespace vantorel
