#pragma once

#include "engines/playbook/PlaybookManager.h"

namespace vantorel {

// Edits of picked clip rows: notes, titles, colours, deleting and pasting, each with its undo step.
// Its state is the manager's; main thread only.
class PlaybookClipEdits : public PlaybookManagerPart {
public:
    using PlaybookManagerPart::PlaybookManagerPart;

    // ---- Clip edits ----
    // Rows are indices into `currentClips`, in any order, possibly repeated.
    void editNote(const std::vector<int64_t>& rows, const std::string& notes);
    void renameClips(const std::vector<int64_t>& rows, const std::string& title);
    // None clears the colour.
    void setRowColor(const std::optional<std::string>& color, const std::vector<int64_t>& rows);
    void deleteClips(const std::vector<int64_t>& rows);
    std::optional<PasteTarget> pasteTarget() const;
    // Only into the playbook the target was taken in.
    void pasteClips(const std::vector<ClipInfo>& clips, const std::optional<std::filesystem::path>& from,
                    const PasteTarget& target, const std::optional<ClipRow>& after,
                    std::function<void(std::optional<std::vector<std::string>>)> done = {});
    CopySource copySource(const std::filesystem::path& directory);
    // The selected playlist and its picked rows, every item given an id first; none to do nothing.
    std::optional<std::pair<std::string, std::vector<ClipRow>>> clipRows(const std::vector<int64_t>& rows);
    // True when something changed and was written; its undo step writes the old values back.
    bool applyClipEdits(const std::vector<std::pair<ClipRow, FieldValue>>& edits, ClipField field,
                        const QString& actionName, const std::string& playlistId, bool registersUndo = true);
    bool removeClipRows(std::vector<std::pair<int64_t, ClipInfo>> pairs, const std::string& playlistId);
    bool restoreClipRows(std::vector<std::pair<int64_t, ClipInfo>> pairs, const std::string& playlistId);

private:
    void editClipField(const std::vector<int64_t>& rows, ClipField field, const FieldValue& value,
                       const QString& actionName);
};

} // namespace vantorel
