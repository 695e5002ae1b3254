/*
 * Changes one setting of a playlist entry by reading its row, altering one value and writing the
 * whole set back through the DatabaseManager. Values carries the settings between those two calls,
 * and write is the one place that passes them to the upsert. An entry may have no row yet, so the
 * operations either make one, placed by the clip's position in the playlist, or leave the entry
 * out. Voice notes go through their own call, which needs the row to exist first.
 */
#include "database/PlaylistClipOverrideStore.h"

#include <algorithm>
#include <unordered_set>

#include "database/BundleMediaPath.h"
#include "database/DatabaseManager.h"

namespace vantorel {

namespace {

// Merges the call operators of several lambdas into one overload set for std::visit. A change type
// added to the variant without a lambda for it does not compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// An empty result means the entry has no row, which the callers treat as an entry with nothing
// set.
std::optional<PlaylistClipOverride> entryFor(DatabaseManager& database, const std::string& playlistId,
                                             const std::string& clipId) {
    return database.getPlaylistClipOverride(playlistId, clipId);
}

// The first place of the clip in the playlist's list, or the end of the list.
int64_t placeOf(const std::string& clipId, const std::vector<std::string>& clipIds) {
    // For the list a, b, c the clip c gives 2, and a clip that is not listed gives 3, one past the
    // last place. A clip listed twice gets its first place.
    const auto found = std::find(clipIds.begin(), clipIds.end(), clipId);
    return static_cast<int64_t>(found - clipIds.begin());
}

// The voice-note columns of an existing row, with the recording's path kept relative when it
// lies in the media folder; a relative text that leaves that folder is refused.
std::expected<void, DatabaseError> writeVoiceNote(DatabaseManager& database, std::optional<VoiceNote> note,
                                                  const std::string& playlistId, const std::string& clipId) {
    // Without a note the call goes straight through with none, which clears the columns, and no
    // path is checked.
    if (note) {
        // The path is converted before it is checked, because the check judges the text that will
        // be stored. The note was taken by value, so the caller's copy keeps its own path.
        note->path = BundleMediaPath::stored(note->path, database.databasePath());
        if (!BundleMediaPath::isStorable(note->path))
            return std::unexpected(DatabaseError::executionFailed("media path outside the bundle's media folder"));
    }
    return database.setVoiceNote(playlistId, clipId, note);
}

} // namespace

// Several neighbouring parameters share a type, so two arguments in the wrong order still compile.
// The order here must match that of write and of the conversion from an entry.
PlaylistClipOverrideStore::Values::Values(std::optional<std::string> notesOverride,
                                          std::optional<std::string> customTitle,
                                          std::optional<std::string> embeddedMediaPath,
                                          std::optional<int64_t> trimStartMs, std::optional<int64_t> trimEndMs,
                                          std::optional<std::string> rowColorHex, std::optional<std::string> playerId,
                                          bool fromRoster)
    : notesOverride(std::move(notesOverride)), customTitle(std::move(customTitle)),
      embeddedMediaPath(std::move(embeddedMediaPath)), trimStartMs(trimStartMs), trimEndMs(trimEndMs),
      rowColorHex(std::move(rowColorHex)), playerId(std::move(playerId)), fromRoster(fromRoster) {}

// The entry's displayOrder is not part of the values, so a caller that writes them back has to
// pass it separately.
PlaylistClipOverrideStore::Values::Values(const PlaylistClipOverride& entry)
    : Values(entry.notesOverride, entry.customTitle, entry.embeddedMediaPath, entry.trimStartMs, entry.trimEndMs,
             entry.rowColorHex, entry.playerId, entry.fromRoster) {}

// Starts from the entry's settings and overwrites only what the change names. An entry titled "A"
// with a trim of 1000 to 5000, given a trim change of 2000 to 4000, keeps the title and gets both
// new ends. An empty notes text is stored as a set but empty text, while a title or row colour of
// none unsets it.
PlaylistClipOverrideStore::Values::Values(const std::optional<PlaylistClipOverride>& entry,
                                          const PlaylistClipOverrideField& change) {
    if (entry) *this = Values(*entry);
    std::visit(Overloaded{
                   [this](const PlaylistClipOverrideField::Notes& c) { notesOverride = c.text; },
                   [this](const PlaylistClipOverrideField::Title& c) { customTitle = c.text; },
                   [this](const PlaylistClipOverrideField::Trim& c) {
                       trimStartMs = c.startMs;
                       trimEndMs = c.endMs;
                   },
                   [this](const PlaylistClipOverrideField::RowColor& c) { rowColorHex = c.hex; },
                   [this](const PlaylistClipOverrideField::PlayerId& c) { playerId = c.id; },
                   [this](const PlaylistClipOverrideField::EmbeddedMediaPath& c) { embeddedMediaPath = c.path; },
               },
               change.change);
}

std::expected<std::string, DatabaseError> PlaylistClipOverrideStore::write(const std::string& playlistId,
                                                                           const std::string& clipId,
                                                                           int64_t displayOrder,
                                                                           const Values& values) const {
    // All eight settings go along each time, so a caller must fill in the ones it wants to keep; a
    // default Values writes them as unset.
    return database->upsertPlaylistClipOverride(playlistId, clipId, displayOrder, values.notesOverride,
                                                values.customTitle, values.embeddedMediaPath, values.trimStartMs,
                                                values.trimEndMs, values.rowColorHex, values.playerId,
                                                values.fromRoster);
}

std::expected<std::string, DatabaseError>
PlaylistClipOverrideStore::set(const PlaylistClipOverrideField& change, const std::string& playlistId,
                               const std::string& clipId, const std::vector<std::string>& clipIds) const {
    const auto entry = entryFor(*database, playlistId, clipId);
    // An existing row keeps its stored order, even when clipIds now has the clip elsewhere. The
    // list only places a new row.
    const int64_t order = entry ? entry->displayOrder : placeOf(clipId, clipIds);
    return write(playlistId, clipId, order, Values(entry, change));
}

// The old row is deleted first, and nothing is read from it, so settings missing from the values
// are not carried over. A failed delete does not stop the write that follows.
std::expected<std::string, DatabaseError> PlaylistClipOverrideStore::replace(const std::string& playlistId,
                                                                             const std::string& clipId,
                                                                             int64_t displayOrder,
                                                                             const Values& values) const {
    (void)database->deletePlaylistClipOverride(playlistId, clipId); // reports its own failure
    return write(playlistId, clipId, displayOrder, values);
}

std::expected<void, DatabaseError> PlaylistClipOverrideStore::setVoiceNote(const std::optional<VoiceNote>& note,
                                                                           const std::string& playlistId,
                                                                           const std::string& clipId,
                                                                           const std::vector<std::string>& clipIds) const {
    // The note can only be written to an existing row, so a missing one is dealt with first.
    if (!entryFor(*database, playlistId, clipId)) {
        // Clearing a note that has no row to sit in already has the wanted result, so no row is
        // made for it.
        if (!note) return {};
        // Unlike set, which puts an unlisted clip at the end, this refuses to make a row for a
        // clip the playlist does not list.
        if (std::find(clipIds.begin(), clipIds.end(), clipId) == clipIds.end())
            return std::unexpected(DatabaseError{DatabaseError::Kind::updateFailed, {}});
        // The new row has all settings unset and exists only to hold the note.
        if (auto made = write(playlistId, clipId, placeOf(clipId, clipIds), Values()); !made)
            return std::unexpected(made.error());
    }
    return writeVoiceNote(*database, note, playlistId, clipId);
}

std::expected<void, DatabaseError> PlaylistClipOverrideStore::applyItemOrder(const std::string& playlistId,
                                                                             const std::vector<PlaylistItemRef>& items) const {
    // Collects the clips that already have a row, so that reordering does not have to deal with
    // clips without settings.
    std::unordered_set<std::string> withRows;
    for (const auto& entry : database->getPlaylistClipOverrides(playlistId)) withRows.insert(entry.clipId);
    // Positions are worked out over the whole merged list before the clips without rows are
    // dropped. The remaining ones are not renumbered, so they keep their places relative to the
    // custom items and the dropped clips.
    auto positions = PlaylistItemOrder::positions(items);
    std::erase_if(positions.clips, [&](const auto& position) { return !withRows.contains(position.first); });
    return database->updatePlaylistItemOrders(playlistId, positions.clips, positions.custom);
}

} // namespace vantorel
