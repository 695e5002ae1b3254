/*
 * Connects the playbook's multi-selection to the bulk action bar: rename, copy, colour, remove,
 * and compare for two clips. The selection lives in a shared binding and is resolved to clip rows
 * against the manager's current list whenever an action runs, so rows are not stored between
 * actions. refresh() rebuilds the bar's fields at construction, on the manager's changed signal
 * and after a clear. Renaming and comparing go out through callbacks, as does removal when the
 * window takes its questions; the other edits go straight to the manager.
 */
#include "screens/playbook/PlaybookSelectionBar.h"

#include <QPointer>
#include <QVBoxLayout>

#include "screens/playlists/ClipTitleEditors.h"
#include "screens/playlists/ItemBulkActionBar.h"
#include "screens/playlists/RemovalQuestion.h"
#include "screens/playlists/RowMenus.h"

namespace vantorel {

namespace {

CompareSource::PlaybookClip comparedClip(const PlaylistFileManifest::ClipInfo& clip) {
    CompareSource::PlaybookClip compared;
    compared.id = clip.id;
    compared.gameId = clip.gameId;
    compared.gameName = clip.gameName;
    compared.startTimeMs = clip.startTimeMs;
    compared.endTimeMs = clip.endTimeMs;
    compared.title = clip.title;
    compared.trimStartMs = clip.trimStartMs;
    compared.trimEndMs = clip.trimEndMs;
    // Without facts, the moment fields keep their defaults.
    if (clip.facts) {
        compared.momentCategory = clip.facts->momentCategory;
        compared.momentColorHex = clip.facts->momentColorHex;
        compared.momentNumber = clip.facts->momentNumber;
    }
    return compared;
}

std::vector<PlaylistFileManifest::ClipInfo> clipsAtRows(const PlaybookManager& manager, const std::vector<int64_t>& rows) {
    std::vector<PlaylistFileManifest::ClipInfo> clips;
    const auto& all = manager.currentClips.get();
    // Rows outside the current list are skipped, so the result can be shorter than the rows given;
    // their order is kept.
    for (const auto row : rows)
        if (row >= 0 && row < static_cast<int64_t>(all.size())) clips.push_back(all[static_cast<size_t>(row)]);
    return clips;
}

} // namespace

std::optional<std::vector<CompareSource>> playbookCompareSources(const std::vector<PlaylistFileManifest::ClipInfo>& clips,
                                                                 const PlaybookManager& manager) {
    if (clips.size() != 2) return std::nullopt;
    std::vector<CompareSource::PlaybookClip> compared;
    std::map<std::string, std::string> files;
    for (const auto& clip : clips) {
        compared.push_back(comparedClip(clip));
        // Only files that exist now are recorded. The key must be built exactly as in the lookup
        // below: id "7" with title "Serve" gives "7|Serve", and a clip without an id gives
        // "|Serve".
        if (const auto file = manager.items().clipMediaURL(clip); file && std::filesystem::exists(*file))
            files[clip.id.value_or("") + "|" + clip.title] = file->string();
    }
    return CompareSource::sources(compared, [&](const CompareSource::PlaybookClip& clip) -> std::optional<std::string> {
        const auto at = files.find(clip.id.value_or("") + "|" + clip.title);
        return at == files.end() ? std::nullopt : std::optional(at->second);
    });
}

PlaybookBulkEdit::PlaybookBulkEdit(PlaybookMultiSelection picked, const PlaybookManager& manager)
    : selection(std::move(picked)) {
    const auto& clips = manager.currentClips.get();
    // Rows index the clip list directly here, so rowIndices must return only rows valid for this
    // manager.
    for (const auto row : selection.rowIndices(manager)) {
        const auto& clip = clips[static_cast<size_t>(row)];
        // A clip without an id is named by its row, such as "row-4". The titles are a snapshot for
        // the editor, while the kept selection is what saveTitle resolves later.
        titles.push_back({clip.id.value_or("row-" + std::to_string(row)), clip.title});
    }
}

PlaylistRowRules::PlaylistClipTitleTarget PlaybookBulkEdit::target() const {
    return {PlaylistRowRules::PlaylistClipTitleTarget::BulkTitles{titles}};
}

PlaybookSelectionBar::PlaybookSelectionBar(PlaybookManager& manager, Binding<PlaybookMultiSelection> selection,
                                           QWidget* parent)
    : QWidget(parent), manager_(manager), selection_(std::move(selection)) {
    setObjectName(QStringLiteral("playbookSelectionBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    bar_ = new ItemBulkActionBar({}, this);
    column->addWidget(bar_);
    connect(&manager_, &PlaybookManager::changed, this, &PlaybookSelectionBar::refresh);
    refresh();
}

// Counts selected items of either kind, so it can be above zero while hasClips() is false.
int PlaybookSelectionBar::count() const { return static_cast<int>(selection_.get().itemIDs(manager_).size()); }

bool PlaybookSelectionBar::hasClips() const { return !selection_.get().rowIndices(manager_).empty(); }

std::vector<std::pair<std::string, std::string>> PlaybookSelectionBar::copyTargets() const {
    std::vector<std::pair<std::string, std::string>> targets;
    for (const auto& entry : manager_.playlists.get())
        if (entry.id != manager_.selectedPlaylistId()) targets.emplace_back(entry.id, entry.name);
    return targets;
}

std::vector<PlaylistFileManifest::ClipInfo> PlaybookSelectionBar::selectedClips() const {
    return clipsAtRows(manager_, selection_.get().rowIndices(manager_));
}

std::optional<std::vector<PlaylistFileManifest::ClipInfo>> PlaybookSelectionBar::compareClips() const {
    auto clips = selectedClips();
    // The sources serve only as a test here; the caller gets the clips themselves.
    if (!playbookCompareSources(clips, manager_)) return std::nullopt;
    return clips;
}

void PlaybookSelectionBar::rename() {
    if (onRename) onRename(PlaybookBulkEdit(selection_.get(), manager_));
}

void PlaybookSelectionBar::copySelection(const std::string& toPlaylistId) {
    const auto from = manager_.selectedPlaylistId();
    if (!from) return;
    // The manager reports its own failures; the selection stays as it is.
    manager_.clipCopies().copyClips(selectedClips(), *from, toPlaylistId);
}

void PlaybookSelectionBar::setColor(const std::optional<std::string>& hex) {
    manager_.clipEdits().setRowColor(hex, selection_.get().rowIndices(manager_));
}

std::optional<PlaybookSelectionBar::RemovalQuestion> PlaybookSelectionBar::deletionQuestion() const {
    const auto rows = selection_.get().rowIndices(manager_);
    if (rows.empty()) return std::nullopt;
    // The closure holds the selection as it was when asked, and turns it into rows only on
    // confirmation, since row numbers may shift while the question is open. It captures the
    // manager and a copy of the binding instead of this, so it can run after the bar is gone, but
    // the manager must still exist.
    const auto asked = selection_.get();
    PlaybookManager* manager = &manager_;
    auto selection = selection_;
    auto shared = vantorel::RemovalQuestion::clips(static_cast<int64_t>(rows.size()), [manager, selection, asked] {
        manager->clipEdits().deleteClips(asked.rowIndices(*manager));
        selection.set({});
    });
    return RemovalQuestion{shared.id, shared.title, shared.message, std::move(shared.perform)};
}

void PlaybookSelectionBar::clearSelection() {
    selection_.set({});
    // Only the manager's signal is connected to refresh(), so a change to the selection needs this
    // direct call.
    refresh();
}

void PlaybookSelectionBar::refresh() {
    ItemBulkActionBar::Fields fields;
    fields.count = count();
    fields.hasClips = hasClips();
    // The loop keeps the returned list alive until it ends, so its strings can be moved out.
    for (auto& [id, name] : copyTargets()) fields.copyTargets.push_back({std::move(id), std::move(name)});
    fields.onRename = [this] { rename(); };
    fields.onCopy = [this](const std::string& id) { copySelection(id); };
    fields.onSetColor = [this](std::optional<std::string> hex) { setColor(hex); };
    fields.deletion = [this]() -> std::optional<vantorel::RemovalQuestion> {
        auto question = deletionQuestion();
        if (!question) return std::nullopt;
        // The window asks its removal questions in one place when it takes them.
        if (onAskRemoval) {
            onAskRemoval(std::move(*question));
            // Returning nothing keeps the bar from asking the same question a second time.
            return std::nullopt;
        }
        return vantorel::RemovalQuestion{question->id, question->title, question->message, std::move(question->perform)};
    };
    fields.onClear = [this] { clearSelection(); };
    bar_->setFields(std::move(fields));
    const bool comparable = compareClips().has_value();
    // The pill is replaced only when the answer flips; otherwise each manager change would build a
    // new one.
    if (comparable != comparing_) {
        comparing_ = comparable;
        bar_->setAccessory(comparable ? new ComparePill([this] {
            // Resolved again on click, because the selection or the media files may have changed
            // since the pill appeared.
            if (const auto clips = compareClips(); clips && onCompare) onCompare(*clips);
        }) : nullptr);
    }
}

namespace PlaybookBulkDialogs {

void saveTitle(PlaybookManager& manager, const std::string& title, const PlaybookBulkEdit& edit) {
    // Resolved again now: clips removed since the sheet opened are left out.
    manager.clipEdits().renameClips(edit.selection.rowIndices(manager), title);
}

QWidget* renameSheet(PlaybookManager& manager, const PlaybookBulkEdit& edit, std::function<void()> close) {
    // Becomes null if the manager is destroyed while the sheet is open; the title is then dropped,
    // but the sheet still closes. The edit is captured by copy, so the caller's may go out of
    // scope. close must be callable, as it is not tested, and the sheet is created without a
    // parent, leaving its ownership to the caller.
    QPointer<PlaybookManager> owner(&manager);
    return new PlaylistClipTitleEditorSheet(edit.target(), [owner, edit, close](const std::string& title) {
        if (owner) saveTitle(*owner, title, edit);
        close();
    }, close);
}

} // namespace PlaybookBulkDialogs

} // namespace vantorel
