#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "records/CompareSource.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookMultiSelection.h"
#include "screens/playlists/PlaylistRowRules.h"
#include "ui/Binding.h"

namespace vantorel {

class ItemBulkActionBar;

// The two sides of a compare of exactly two playbook clips with footage, each longer than 50 ms;
// none otherwise.
std::optional<std::vector<CompareSource>> playbookCompareSources(const std::vector<PlaylistFileManifest::ClipInfo>& clips,
                                                                 const PlaybookManager& manager);

// A pending rename of the selected clips: the selection then, and each clip's id and title.
struct PlaybookBulkEdit {
    using ClipTitle = PlaylistRowRules::PlaylistClipTitleTarget::ClipTitle; // id "row-<index>" without one
    PlaybookMultiSelection selection;
    std::vector<ClipTitle> titles;

    PlaybookBulkEdit(PlaybookMultiSelection selection, const PlaybookManager& manager);
    // What the title sheet edits: the clips' titles in one; it starts from the title they share.
    PlaylistRowRules::PlaylistClipTitleTarget target() const;
    bool operator==(const PlaybookBulkEdit&) const = default;
};

// Bulk actions over the multi-selection of the open playlist, on the bulk bar the playlist screen
// shows, with a Compare pill for two comparable clips. They act on clips only: slides and videos
// are counted but never renamed, coloured, copied, removed or compared. Every value is read anew
// from the selection and the manager.
class PlaybookSelectionBar final : public QWidget {
    Q_OBJECT
public:
    using RemovalQuestion = PlaybookContent::RemovalQuestion;

    PlaybookSelectionBar(PlaybookManager& manager, Binding<PlaybookMultiSelection> selection, QWidget* parent = nullptr);

    std::function<void(const PlaybookBulkEdit&)> onRename;
    std::function<void(const std::vector<PlaylistFileManifest::ClipInfo>&)> onCompare;
    // Asks the user; the question's `perform` removes. Without it the bar asks itself.
    std::function<void(RemovalQuestion)> onAskRemoval;

    // ---- What the bar shows ----
    int count() const;
    bool hasClips() const;
    // (id, name) of every other playlist of the playbook, in order.
    std::vector<std::pair<std::string, std::string>> copyTargets() const;
    std::optional<std::vector<PlaylistFileManifest::ClipInfo>> compareClips() const;

    // ---- Actions ----
    void rename();
    void copySelection(const std::string& toPlaylistId);
    void setColor(const std::optional<std::string>& hex);
    std::optional<RemovalQuestion> deletionQuestion() const;
    void clearSelection();
    // Shows the values of the selection and the manager now.
    void refresh();

private:
    std::vector<PlaylistFileManifest::ClipInfo> selectedClips() const;

    PlaybookManager& manager_;
    Binding<PlaybookMultiSelection> selection_;
    ItemBulkActionBar* bar_ = nullptr;
    bool comparing_ = false; // whether the bar holds the Compare pill
};

// The playlist screen's title sheet for a pending bulk rename: saving renames the clips the stored
// selection names at that moment.
namespace PlaybookBulkDialogs {

QWidget* renameSheet(PlaybookManager& manager, const PlaybookBulkEdit& edit, std::function<void()> close);
void saveTitle(PlaybookManager& manager, const std::string& title, const PlaybookBulkEdit& edit);

} // namespace PlaybookBulkDialogs

} // namespace vantorel
