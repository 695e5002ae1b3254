// Copying one entry to the clipboard, compare of two entries, and the question that comes when
// clips are added to a playlist holding them already.
#include "screens/playlists/PlaylistView.h"

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "project/ProjectSource.h"
#include "records/CompareSource.h"
#include "screens/compare/CompareSession.h"
#include "screens/compare/CompareView.h"
#include "services/AppLanguage.h"
#include "state/AppScreen.h"
#include "state/NavigationState.h"
#include "state/PlaylistClipboard.h"
#include "state/PlaylistSession.h"
#include "state/ScreenCompanions.h"
#include "ui/Alerts.h"
#include "screens/video/VideoPlayerView.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// One clip into a stored playlist, inheriting from `source`'s entry; `again` adds a second copy,
// which inherits as the first did (title, notes, trim, footage and voice note).
PlaylistManager::ClipAdd playlistClipAdd(const std::string& clipId, const std::string& playlistId,
                                         const std::string& projectId, const std::optional<std::string>& source,
                                         const PlaylistEntryInheritance::RowColorPolicy& rowColor, bool again) {
    // Both passes of an add build their request here, so they differ in allowDuplicate alone and
    // the second copy gets the same source and row colour as the first try.
    PlaylistManager::ClipAdd add;
    add.clipId = clipId;
    add.playlistId = playlistId;
    add.projectId = projectId;
    add.inheritingFrom = source;
    add.rowColor = rowColor;
    // With false, a clip that is already in the playlist comes back as alreadyExists, which is how
    // addClipsAsking finds the ones to ask about.
    add.allowDuplicate = again;
    add.reloadingOpenPlaylist = true;
    return add;
}

} // namespace

// Writes the playlist id and this one clip id to the clipboard. A cut is only marked as such; the
// entry is not removed from the playlist here.
void PlaylistView::copyClip(const PlaylistClipWithMetadata& clip, bool isCut) {
    const auto& current = manager_.currentPlaylist.get();
    if (!current) return;
    PlaylistClipboardPayload{current->id, {clip.clip.id}, isCut}.write();
}

// Works in two passes: each clip is first added with duplicates refused, then the refused ones are
// offered together in a single question. With five clips of which two are there already, three go
// in at once and the question speaks of two.
void PlaylistView::addClipsAsking(const std::vector<std::string>& clipIds, const Playlist& target,
                                  const std::optional<std::string>& source, const PlaylistEntryInheritance::RowColorPolicy& rowColor) {
    const auto project = projectId();
    if (!project) return;
    std::vector<std::string> already;
    for (const std::string& clipId : clipIds)
        if (manager_.addClipToPlaylist(playlistClipAdd(clipId, target.id, *project, source, rowColor, false)) ==
            PlaylistAddOutcome::alreadyExists)
            already.push_back(clipId);
    // Comes before the question so that the clips which did go in are shown even if the answer is
    // Cancel.
    refresh();
    if (!already.empty()) askToAddAgain(already, target, source, rowColor);
}

void PlaylistView::askToAddAgain(const std::vector<std::string>& clipIds, const Playlist& target,
                                 const std::optional<std::string>& source, const PlaylistEntryInheritance::RowColorPolicy& rowColor) {
    const auto project = projectId();
    if (!project || clipIds.empty()) return;
    Alert alert;
    alert.title = localized("Already in Playlist");
    // One clip gets a sentence without a number; from two on the count is put in, cast to long
    // long to match the %lld in the text.
    alert.text = clipIds.size() < 2
                     ? localized("This clip is already in \"%@\". Add it again as an independent copy?", {target.name})
                     : localized("%lld clips are already in \"%@\". Add them again as independent copies?",
                                 {static_cast<long long>(clipIds.size()), target.name});
    alert.buttons = {localized("Cancel"), localized("Add Again")};
    alert.defaultButton = 1;
    alert.parent = this;
    // Only index 1, "Add Again", goes on. Cancel leaves the clips added by the first pass in
    // place.
    if (Alerts::present(alert) != 1) return;
    for (const std::string& clipId : clipIds)
        manager_.addClipToPlaylist(playlistClipAdd(clipId, target.id, *project, source, rowColor, true));
    refresh();
}

// Gathers what CompareSource needs from the screen's state and passes its verdict on. An empty
// result means these entries cannot be compared: refreshBulkBar then offers no button and
// openCompare does nothing.
std::optional<std::vector<CompareSource>>
PlaylistView::compareSources(const std::vector<PlaylistClipWithMetadata>& entries) const {
    std::unordered_map<std::string, std::string> games;
    for (const Game& game : navigation_.projectGames()) games[game.id] = game.displayName();
    CompareSource::Numbers numbers;
    for (const auto& [id, number] : manager_.originalMomentNumbers.get()) numbers[id] = static_cast<int>(number);
    // A negative player index is raised to 0, so the sources are always built with a usable index.
    return CompareSource::sources(entries, games, numbers,
                                  std::max(0, context_.playerManager().activePlayerIndex()));
}

void PlaylistView::openCompare(const std::vector<PlaylistClipWithMetadata>& entries) {
    // Worked out anew at the press, since games, numbers or the active player may have changed
    // since the button was offered.
    auto sources = compareSources(entries);
    if (!sources) return;
    auto& players = context_.playerManager();
    const auto bundle = requireProjectBundle([this] { return context_.projectBundle(); }, BundleAction::openCompare);
    if (!bundle) return;
    // Playback is disturbed only after both the sources and the project bundle are at hand; a
    // compare that cannot open leaves the screen as it was.
    players.pause();
    importedVideo_.unload();
    stage_->detachCustomPicture();
    // The cover is made at the first compare and used again after that, while every opening gets a
    // new CompareSession.
    if (!compareCover_) compareCover_ = new CompareCover(*session_.compare, this, AppScreen::playlist);
    session_.compare->open(std::make_unique<CompareSession>(
        std::move(*sources), CompareFootage::games(&players.builtFootage(), context_.gameStore(), bundle->bundlePath)));
}

} // namespace vantorel
