/*
 * Turns picked row numbers into lasting changes of a playlist's clips. Field edits and deletions
 * first resolve the rows to clip ids, then load the playlist's items, change that loaded list in
 * memory and save it as a whole, so a step that fails before the save leaves the stored list as it
 * was. Undo and redo run through the same load, change and save, with the playlist id and clip
 * data captured when the edit was made. Pasting only checks its target and names its source here,
 * and hands the copying to the clip copies part.
 */
#include "engines/playbook/PlaybookClipEdits.h"

#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

namespace fs = std::filesystem;

std::optional<std::pair<std::string, std::vector<PlaybookManager::ClipRow>>>
PlaybookClipEdits::clipRows(const std::vector<int64_t>& rows) {
    // Stamping comes before the ids are read below, since a row without an id can't be picked.
    if (!playbook_.drawings().stampItemIds(true) || !playbook_.selectedPlaylistId_) return std::nullopt;
    // The set drops repeats and puts rows in ascending order, so {3, 1, 3} becomes 1, 3. Rows
    // outside the list are skipped and don't fail the call.
    std::set<int64_t> unique(rows.begin(), rows.end());
    std::vector<ClipRow> picked;
    const auto& clips = playbook_.currentClips.get();
    for (const auto index : unique)
        if (index >= 0 && index < static_cast<int64_t>(clips.size()) && clips[static_cast<size_t>(index)].id)
            picked.push_back({index, *clips[static_cast<size_t>(index)].id});
    if (picked.empty()) return std::nullopt;
    return std::pair{*playbook_.selectedPlaylistId_, std::move(picked)};
}

// All or nothing: one edit whose clip can't be found ends the call before anything is saved. Edits
// that match the present value are left out of both undo lists, and if none remain there is no
// write and no undo step.
bool PlaybookClipEdits::applyClipEdits(const std::vector<std::pair<ClipRow, FieldValue>>& edits, ClipField field,
                                       const QString& actionName, const std::string& playlistId, bool registersUndo) {
    auto loaded = playbook_.items().loadItems(playlistId);
    if (!loaded) return false;
    std::vector<std::pair<ClipRow, FieldValue>> sorted(edits.begin(), edits.end());
    // Edits with an index go first in ascending order, those without one last in their given
    // order: 5, none, 2 becomes 2, 5, none.
    std::ranges::stable_sort(sorted, [](const auto& a, const auto& b) {
        if (!a.first.index || !b.first.index) return a.first.index.has_value() && !b.first.index.has_value();
        return *a.first.index < *b.first.index;
    });
    std::set<size_t> used;
    std::vector<std::pair<ClipRow, FieldValue>> undo, redo;
    for (const auto& [row, value] : sorted) {
        // Looks the clip up by id with its old index alongside, as the list may have changed since
        // the row was picked. `used` carries the positions earlier edits have already taken.
        const auto at = PlaybookItems::clipIndex(row.id, row.index, used, loaded->clips);
        if (!at) return false;
        used.insert(*at);
        auto& clip = loaded->clips[*at];
        FieldValue old = field == ClipField::notes ? FieldValue(clip.notes)
                         : field == ClipField::title ? FieldValue(clip.title)
                                                     : clip.colorLabel;
        if (old == value) continue;
        undo.emplace_back(row, std::move(old));
        redo.emplace_back(row, value);
        if (field == ClipField::notes) clip.notes = value.value_or("");
        else if (field == ClipField::title) clip.title = value.value_or("");
        else clip.colorLabel = value;
    }
    if (undo.empty()) return false;
    if (!playbook_.items().saveClips(std::move(loaded->clips), loaded->manifest, loaded->manifestURL, playlistId)) return false;
    if (registersUndo && playbook_.undoStack_) {
        // The undo stack may still hold the step after the manager is destroyed; the pointer is
        // then null and the step returns false.
        QPointer<PlaybookManager> self(&playbook_);
        playbook_.undoStack_->registerStep(
            actionName,
            [self, undo, field, actionName, playlistId] {
                // Passing false for `registersUndo` keeps a replay from adding a further step to
                // the stack.
                return self && self->clipEdits().applyClipEdits(undo, field, actionName, playlistId, false);
            },
            [self, redo, field, actionName, playlistId] {
                return self && self->clipEdits().applyClipEdits(redo, field, actionName, playlistId, false);
            });
    }
    return true;
}

void PlaybookClipEdits::editClipField(const std::vector<int64_t>& rows, ClipField field, const FieldValue& value,
                                      const QString& actionName) {
    const auto picked = clipRows(rows);
    if (!picked) return;
    std::vector<std::pair<ClipRow, FieldValue>> edits;
    for (const auto& row : picked->second) edits.emplace_back(row, value);
    applyClipEdits(edits, field, actionName, picked->first);
}

void PlaybookClipEdits::editNote(const std::vector<int64_t>& rows, const std::string& notes) {
    editClipField(rows, ClipField::notes, notes, AppLanguage::string("Edit Note"));
}

void PlaybookClipEdits::renameClips(const std::vector<int64_t>& rows, const std::string& title) {
    const auto picked = clipRows(rows);
    if (!picked) return;
    std::vector<std::pair<ClipRow, FieldValue>> edits;
    for (const auto& row : picked->second) edits.emplace_back(row, title);
    // The name follows the picked rows, not the rows passed in, so {4, 4} gives "Rename Clip".
    applyClipEdits(edits, ClipField::title,
                   AppLanguage::string(picked->second.size() == 1 ? "Rename Clip" : "Rename Clips"), picked->first);
}

void PlaybookClipEdits::setRowColor(const std::optional<std::string>& color, const std::vector<int64_t>& rows) {
    editClipField(rows, ClipField::colorLabel, color, AppLanguage::string("Row Color"));
}

void PlaybookClipEdits::deleteClips(const std::vector<int64_t>& rows) {
    const auto picked = clipRows(rows);
    if (!picked) return;
    const auto& playlistId = picked->first;
    const auto loaded = playbook_.items().loadItems(playlistId);
    if (!loaded) return;
    // Whole clips are kept with their indices, because undo has to insert them again after they
    // have left the stored list.
    std::vector<std::pair<int64_t, ClipInfo>> pairs;
    for (const auto index : std::set<int64_t>(rows.begin(), rows.end()))
        if (index >= 0 && index < static_cast<int64_t>(loaded->clips.size()))
            pairs.emplace_back(index, loaded->clips[static_cast<size_t>(index)]);
    if (pairs.empty() || !removeClipRows(pairs, playlistId) || !playbook_.undoStack_) return;
    QPointer<PlaybookManager> self(&playbook_);
    playbook_.undoStack_->registerStep(
        AppLanguage::string(pairs.size() == 1 ? "Delete Clip" : "Delete Clips"),
        [self, pairs, playlistId] { return self && self->clipEdits().restoreClipRows(pairs, playlistId); },
        [self, pairs, playlistId] { return self && self->clipEdits().removeClipRows(pairs, playlistId); });
}

bool PlaybookClipEdits::removeClipRows(std::vector<std::pair<int64_t, ClipInfo>> pairs, const std::string& playlistId) {
    auto loaded = playbook_.items().loadItems(playlistId);
    if (!loaded) return false;
    // Highest index first, so an erase doesn't shift the rows still to come. Removing 1 and 3
    // takes 3 first and leaves 1 in place; the other way round, 3 would have moved to 2.
    std::ranges::sort(pairs, std::greater{}, &std::pair<int64_t, ClipInfo>::first);
    auto& clips = loaded->clips;
    for (const auto& [index, clip] : pairs) {
        const auto at = clip.id ? PlaybookItems::clipIndex(*clip.id, index, {}, clips) : std::nullopt;
        if (!at) return false;
        clips.erase(clips.begin() + static_cast<std::ptrdiff_t>(*at));
    }
    // Counted before the list is moved into the save; the playlist's count is synced only once
    // that save has succeeded.
    const auto count = static_cast<int64_t>(clips.size());
    if (!playbook_.items().saveClips(std::move(clips), loaded->manifest, loaded->manifestURL, playlistId)) return false;
    playbook_.items().syncClipCount(count, playlistId);
    return true;
}

bool PlaybookClipEdits::restoreClipRows(std::vector<std::pair<int64_t, ClipInfo>> pairs, const std::string& playlistId) {
    auto loaded = playbook_.items().loadItems(playlistId);
    if (!loaded) return false;
    // Lowest index first, because the indices date from before the deletion. With A and B deleted
    // from A, B, C, inserting A at 0 and then B at 1 gives A, B, C; B first would end as A, C, B.
    std::ranges::sort(pairs, std::less{}, &std::pair<int64_t, ClipInfo>::first);
    auto& clips = loaded->clips;
    // The clamp appends a clip at the end when the list has become shorter than its old index.
    for (const auto& [index, clip] : pairs)
        clips.insert(clips.begin() + std::clamp<int64_t>(index, 0, static_cast<int64_t>(clips.size())), clip);
    const auto count = static_cast<int64_t>(clips.size());
    if (!playbook_.items().saveClips(std::move(clips), loaded->manifest, loaded->manifestURL, playlistId)) return false;
    playbook_.items().syncClipCount(count, playlistId);
    return true;
}

std::optional<PlaybookManager::PasteTarget> PlaybookClipEdits::pasteTarget() const {
    if (!playbook_.currentPlaybookURL.get() || !playbook_.selectedPlaylistId_) return std::nullopt;
    return PasteTarget{*playbook_.currentPlaybookURL.get(), *playbook_.selectedPlaylistId_};
}

// The playlist id stays empty when no playbook is open or no playlist folder matches; the
// directory is still passed on as the source.
PlaybookManager::CopySource PlaybookClipEdits::copySource(const fs::path& directory) {
    CopySource source{directory, &playbook_, std::nullopt};
    if (!playbook_.currentPlaybookURL.get()) return source;
    std::error_code ignored;
    // Both sides are brought to canonical form, so a path with ".." or a symbolic link still
    // matches its playlist's folder.
    const auto wanted = fs::weakly_canonical(directory, ignored);
    for (const auto& entry : playbook_.playlists.get())
        if (const auto folder = playbook_.playlistFolderURL(entry); folder && fs::weakly_canonical(*folder, ignored) == wanted) {
            source.playlistId = entry.id;
            break;
        }
    return source;
}

void PlaybookClipEdits::pasteClips(const std::vector<ClipInfo>& clips, const std::optional<fs::path>& from,
                                   const PasteTarget& target, const std::optional<ClipRow>& after,
                                   std::function<void(std::optional<std::vector<std::string>>)> done) {
    // The open playbook may have changed since `pasteTarget` was taken. In that case nothing is
    // pasted, and `done` is still called, with none.
    if (!playbook_.currentPlaybookURL.get() || *playbook_.currentPlaybookURL.get() != target.playbookURL) {
        if (done) done(std::nullopt);
        return;
    }
    const auto source = from ? std::optional(copySource(*from)) : std::nullopt;
    playbook_.clipCopies().landCopies(clips, source, target.playlistId, after,
                                      AppLanguage::string(clips.size() == 1 ? "Paste Clip" : "Paste Clips"), std::move(done));
}

} // namespace vantorel
