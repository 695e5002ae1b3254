#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "engines/playbook/PlaybookManager.h"
#include "playlist/CustomItemEdit.h"
#include "records/PlaylistCustomItem.h"
#include "ui/Binding.h"

namespace vantorel {

class ThemeManager;

// "Add Comment": a title and text that become a five-second text slide of the selected playlist.
// The texts belong to the presenter and stay when the sheet closes; only a comment that was
// really added empties them.
namespace PlaybookAddCommentSheet {

// Adds the comment slide; none when added, else why not (a text key), the texts kept.
std::optional<const char*> add(PlaybookManager& manager, const std::string& title, const std::string& content);
// The sheet: "Add" is enabled by any title, spaces included.
QWidget* make(Binding<std::string> title, Binding<std::string> content, std::function<void()> onClose,
              std::function<void()> onAdd, ThemeManager* theme = nullptr);

} // namespace PlaybookAddCommentSheet

// "Create Playlist": a name, a purpose and a description the presenter owns; Create hands on the
// name trimmed of white space and line breaks.
namespace PlaybookNewPlaylistSheet {

std::string trimmedName(const std::string& name);
// True when it created (and closed).
bool create(const std::string& name, const std::function<void(const std::string&)>& onCreate,
            const Binding<bool>& isPresented);
QWidget* make(Binding<bool> isPresented, Binding<std::string> name, Binding<std::string> purpose,
              Binding<std::string> description, std::function<void(const std::string&)> onCreate,
              ThemeManager* theme = nullptr);

} // namespace PlaybookNewPlaylistSheet

// Edits a playbook slide or video with the playlist screen's item editor: title, notes, a slide's
// showing time, and its picture or video file replaced or taken away.
namespace PlaybookSlideEditorSheet {

// The record the editor edits: the item with its media file located in the playlist's folder.
PlaylistCustomItem editableItem(const PlaylistFileManifest::CustomItemInfo& item, const PlaybookManager& manager);
QWidget* make(const PlaylistFileManifest::CustomItemInfo& item, const PlaybookManager& manager,
              std::function<void(const CustomItemEdit&)> onSave, std::function<void()> onCancel);

} // namespace PlaybookSlideEditorSheet

} // namespace vantorel
