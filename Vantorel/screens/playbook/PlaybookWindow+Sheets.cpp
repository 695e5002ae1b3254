/*
 * Creates the window's six sheets and the menus that lead to them or act on a clip. Whether a
 * sheet is open is read from state in the window or in its content, not held by the code that
 * opens it. Openers therefore change that state first and then refresh the sheet at once, while
 * callbacks from inside a sheet change the state and queue the refresh. `makeSheets` has to run
 * before any opener, since they reach the sheets by their place in `sheets_`.
 */
#include "screens/playbook/PlaybookWindow.h"

#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookCopyFromPlaylist.h"
#include "screens/playlists/ClipPickerView.h"
#include "screens/playbook/PlaybookRowMenus.h"
#include "screens/playbook/PlaybookSheets.h"
#include "screens/playbook/PlaybookVideoExportSheet.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/playlists/ClipTitleEditors.h"
#include "screens/playlists/PlaylistItemsHeader.h"
#include "screens/voice/VoiceNoteButton.h"
#include "services/AppLanguage.h"
#include "ui/DismissableSheet.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// Reads the sheet's binding again once the event that changed it is over.
void refreshLater(DismissableSheet* sheet) {
    // The sheet is also the context object, so Qt drops the queued call if the sheet is destroyed
    // first.
    QMetaObject::invokeMethod(sheet, [sheet] { sheet->refresh(); }, Qt::QueuedConnection);
}

} // namespace

// The lambdas look up `sheets_` when they run, which lets them be written before the array is
// filled at the end. They hold the content as a bare pointer, so it must outlive the sheets and
// not be replaced after this call.
void PlaybookWindow::makeSheets() {
    PlaybookContent* content = content_.get();
    auto* create = new DismissableSheet(this, Binding<bool>::of(showCreatePlaylistSheet_), [this, content]() -> QWidget* {
        // The form gets its own binding to the same flag. Its setter also queues a refresh, so
        // that closing from within the form reaches the sheet.
        return PlaybookNewPlaylistSheet::make(
            Binding<bool>{[this] { return showCreatePlaylistSheet_; },
                          [this](bool open) {
                              showCreatePlaylistSheet_ = open;
                              refreshLater(sheets_[0]);
                          }},
            Binding<std::string>::of(newPlaylistName_), Binding<std::string>::of(newPlaylistPurpose_),
            Binding<std::string>::of(newPlaylistDescription_),
            [this, content](const std::string& name) { content->createPlaylist(name, newPlaylistPurpose_); });
    });
    auto* exporting = new DismissableSheet(this, Binding<bool>::of(isExportingVideo_), [this]() -> QWidget* {
        return new PlaybookVideoExportSheet(entry_.manager(), [this] {
            isExportingVideo_ = false;
            refreshLater(sheets_[1]);
        });
    });
    const auto closeNotes = [this, content] {
        content->editingNotesClipKey.reset();
        refreshLater(sheets_[2]);
    };
    // No separate flag exists: the sheet counts as open while a clip key is set. The setter
    // ignores true because opening needs to know which clip, so that is done by setting the key.
    auto* notes = new DismissableSheet(
        this,
        Binding<bool>{[content] { return content->editingNotesClipKey.has_value(); },
                      [content](bool open) {
                          if (!open) content->editingNotesClipKey.reset();
                      }},
        [this, content, closeNotes]() -> QWidget* {
            ClipNotesEditorSheet::Fields fields;
            fields.clipTitle = content->editingNotesTitle();
            fields.scopeNote = AppLanguage::utf8("Saved into this playbook");
            fields.placeholder = "Add notes for this clip...";
            // The draft is held in the content as UTF-8 and converted on each read and write.
            fields.notes = Binding<QString>{[content] { return QString::fromStdString(content->editingNotesText); },
                                            [content](QString text) { content->editingNotesText = text.toStdString(); }};
            // Saving does not clear the key here; the queued refresh goes by whatever
            // `saveClipNotes` left behind.
            fields.onSave = [this, content](const QString& text) {
                content->saveClipNotes(text.toStdString());
                refreshLater(sheets_[2]);
            };
            fields.onCancel = closeNotes;
            return new ClipNotesEditorSheet(std::move(fields));
        });
    auto* comment = new DismissableSheet(
        this, Binding<bool>::of(content->showAddCommentSheet), [this, content]() -> QWidget* {
            // The first callback closes without adding anything. The second leaves the flag to
            // `addComment` and then has the sheet read it again.
            return PlaybookAddCommentSheet::make(
                Binding<std::string>::of(content->newCommentTitle), Binding<std::string>::of(content->newCommentContent),
                [this, content] {
                    content->showAddCommentSheet = false;
                    refreshLater(sheets_[3]);
                },
                [this, content] {
                    content->addComment();
                    refreshLater(sheets_[3]);
                });
        });
    // Openness depends on finding the row for the edited slide, so the sheet also counts as closed
    // once that lookup yields nothing.
    auto* slide = new DismissableSheet(
        this,
        Binding<bool>{[content] { return content->editingSlideRow().has_value(); },
                      [content](bool open) {
                          if (!open) content->editingSlideKey.reset();
                      }},
        [this, content]() -> QWidget* {
            const auto row = content->editingSlideRow();
            const auto& items = entry_.manager().currentCustomItems.get();
            // The list may have become shorter since the row was looked up: row 3 of three items
            // is out of range. The builder still has to return a widget, hence the empty one.
            if (!row || *row >= static_cast<int64_t>(items.size())) return new QWidget;
            return PlaybookSlideEditorSheet::make(
                items[static_cast<size_t>(*row)], entry_.manager(),
                [this, content](const CustomItemEdit& edit) {
                    content->saveSlideEdit(edit);
                    refreshLater(sheets_[4]);
                },
                [this, content] {
                    content->editingSlideKey.reset();
                    refreshLater(sheets_[4]);
                });
        });
    auto* picking = new DismissableSheet(this, Binding<bool>::of(isPickingClips_), [this]() -> QWidget* {
        return PlaybookCopyFromPlaylist::make(entry_.manager(), [this] {
            isPickingClips_ = false;
            refreshLater(sheets_[5]);
        });
    });
    // The order is fixed by the numbers used throughout: 0 new playlist, 1 video export, 2 notes,
    // 3 comment, 4 slide, 5 copying from a playlist. A new sheet belongs at the end, or the
    // numbers must change with it.
    sheets_ = {create, exporting, notes, comment, slide, picking};
}

void PlaybookWindow::openNewPlaylistSheet() {
    // Each opening starts afresh, as a teaching playlist.
    newPlaylistName_.clear();
    newPlaylistPurpose_ = "teaching";
    newPlaylistDescription_.clear();
    showCreatePlaylistSheet_ = true;
    // Comes last because the form is bound to the fields reset above and the sheet reads the flag.
    sheets_[0]->refresh(true);
}

void PlaybookWindow::openCopyFromPlaylist() {
    isPickingClips_ = true;
    sheets_[5]->refresh(true);
}

void PlaybookWindow::openVideoExportSheet() {
    isExportingVideo_ = true;
    sheets_[1]->refresh(true);
}

// The window is the context of the menu's connections, so they end with it. Only the comment entry
// goes through a sheet of this window; photo and video go straight to the content.
QWidget* PlaybookWindow::makeAddMenu(QWidget* parent) {
    auto* menu = new AddSlideVideoMenu(parent);
    menu->setObjectName(QStringLiteral("playbookAddMenu"));
    QMenu* entries = menu->entries();
    entries->addAction(Symbols::icon(QStringLiteral("text.bubble")), AppLanguage::string("Add Comment"), this, [this] {
        content_->showAddCommentSheet = true;
        sheets_[3]->refresh(true);
    });
    entries->addAction(Symbols::icon(QStringLiteral("photo")), AppLanguage::string("Add Photo…"), this,
                       [this] { content_->addPhotoSlide(); });
    entries->addSeparator();
    entries->addAction(Symbols::icon(QStringLiteral("film.stack")), AppLanguage::string("Import Video…"), this,
                       [this] { content_->importVideoItems(); });
    return menu;
}

// `position` is the place in the merged list, used for selecting and playing; `index` identifies
// the clip for title, removal and recording.
void PlaybookWindow::clipMenu(QMenu& menu, int position, const PlaybookItemKind::Clip& clip) {
    const auto index = static_cast<int64_t>(clip.index);
    auto model = content_->clipMenu(
        index, [this, index] { content_->askToRemoveClip(index); }, [this](int64_t row) { content_->beginTitleEdit(row); });
    // A copy, because the record action keeps the clip's data and runs after this method has
    // returned, when the reference may no longer hold.
    const PlaylistFileManifest::ClipInfo info = clip.clip;
    std::optional<VoiceNote> note;
    bool recordingIsHere = false;
    if (info.voiceNote) {
        note = VoiceNote{info.voiceNote->fileName, info.voiceNote->holds, info.voiceNote->fromMs};
        std::error_code missing;
        const auto arm = PlaybookVoiceNotes::voiceArm(entry_.manager(), info);
        // True only if a path was resolved and a regular file lies there; a folder or a failed
        // check counts as absent, without throwing.
        recordingIsHere = arm && std::filesystem::is_regular_file(arm->note.path, missing);
    }
    VoiceNoteActions voice;
    voice.record = [this, info, position, index] {
        // The take runs over the clip on the stage: put this one there first, paused.
        if (content_->selectedClipRow() != index && !content_->isPresenting()) content_->selectItem(position, false);
        content_->startVoiceNoteTake(info);
    };
    voice.play = [this, position] { content_->selectItem(position, true); };
    // Only marks the note for deletion by the clip's ID; a clip without an ID leaves the state
    // unchanged.
    voice.askToDelete = [this, id = info.id] {
        if (id) entry_.voiceNotes.voiceNoteToDelete = *id;
    };
    // Read once as the menu is built, so a take that begins while the menu is open does not alter
    // its entries.
    const bool voiceEnabled = !entry_.voiceNotes.hasTake();
    // The callback captures locals by reference, so `fillClipMenu` has to call it before returning
    // and must not keep it.
    PlaybookRowMenus::fillClipMenu(menu, model, [&](QMenu& shown) {
        addVoiceNoteMenuItems(shown, note, recordingIsHere, voiceEnabled, voice);
    });
}

} // namespace vantorel
