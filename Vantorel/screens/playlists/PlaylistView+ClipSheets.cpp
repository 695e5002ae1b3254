// The playlist screen's clip sheets: "Browse Clips", "Copy from Playlist", the filter sheet and
// the export sheet, each shown over the screen while it is open.
#include "screens/playlists/PlaylistView.h"

#include "engines/export/PlaylistVideoExportRun.h"
#include "engines/playlist/PlaylistManager.h"
#include "engines/tagging/MomentStore.h"
#include "log/DiagnosticLog.h"
#include "playlist/PlaylistAddSummary.h"
#include "screens/playlists/FilterSheetView.h"
#include "screens/playlists/HostedSheet.h"
#include "screens/playlists/PlaylistClipSheets.h"
#include "screens/playlists/PlaylistExportSheet.h"
#include "screens/playlists/PlaylistItemSelection.h"
#include "services/AppLanguage.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"
#include "ui/ToastManager.h"
#include "window/AnnotationWindowServices.h"
#include "window/ProjectContext.h"

namespace vantorel {

// Turns the counts of one add into a single summary that serves both the log and the toast. The
// toast appears whatever the severity; the log is written only above debug.
void PlaylistView::announceAdd(const PlaylistAddCounts& counts, const std::string& playlistName) {
    const auto message = PlaylistAddSummary::message(counts, playlistName);
    if (message.severity != DiagnosticSeverity::debug)
        DiagnosticLog::log(message.severity, DiagnosticSubsystem::playlist, message.log);
    toasts_->show(ToastText::key(message.key, message.arguments).displayText(), message.severity);
}

bool PlaylistView::isClipSheetOpen() const { return clipSheet_ && clipSheet_->isOpen(); }

// Gives null as soon as the sheet is closed, so a caller can cast the result and act on it without
// asking isClipSheetOpen first.
QWidget* PlaylistView::clipSheetContent() const { return isClipSheetOpen() ? clipSheet_->content() : nullptr; }

// Does nothing when no sheet has been shown yet. clipSheet_ is not cleared here, which is why
// isClipSheetOpen asks the sheet itself as well as testing the pointer.
void PlaylistView::closeClipSheet() {
    if (clipSheet_) clipSheet_->close();
}

void PlaylistView::presentClipSheet(QWidget* content, std::function<void()> onClosed) {
    // One sheet at a time: the old one has to go before clipSheet_ takes the new one, or
    // closeClipSheet could no longer reach it.
    closeClipSheet();
    clipSheet_ = HostedSheet::show(this, content, std::move(onClosed));
}

void PlaylistView::showClipBrowser() {
    const auto project = projectId();
    if (!project) return;
    // The browser also opens with no playlist chosen and is then given no playlist name. In that
    // case addPickedClips returns at its own check and the pick adds nothing.
    const auto& current = manager_.currentPlaylist.get();
    presentClipSheet(PlaylistClipSheets::clipBrowser(
        context_.gameStore(), context_.momentStore(), *project, current ? std::optional(current->name) : std::nullopt,
        [this](const std::vector<Clip>& clips) {
            // The clips are added while the sheet is still up, so a question about clips already
            // in the playlist comes first. The sheet closes afterwards whatever the answer was.
            addPickedClips(clips);
            closeClipSheet();
        },
        [this] { closeClipSheet(); }));
}

void PlaylistView::showClipPicker() {
    const auto project = projectId();
    const auto& current = manager_.currentPlaylist.get();
    // Unlike the clip browser, the picker needs an open playlist, because it is built with that
    // playlist's id.
    if (!project || !current) return;
    presentClipSheet(PlaylistClipSheets::playlistClipPicker(
        context_.playlistStore(), *project, current->id,
        [this](const std::vector<Clip>& clips, const std::string& sourceId) {
            // The entries inherit their settings from the source playlist's and all wear its tint.
            if (const auto target = manager_.currentPlaylist.get(); target && !clips.empty()) {
                // The target is read again when the pick arrives and held as a copy, so it stays
                // valid while addClipsAsking refreshes the screen and puts its question.
                std::vector<std::string> ids;
                for (const Clip& clip : clips) ids.push_back(clip.id);
                addClipsAsking(ids, *target, sourceId,
                               PlaylistEntryInheritance::RowColorPolicy::replace(
                                   PlaylistItemSelection::pickedClipTint(sourceId)));
            }
            closeClipSheet();
        },
        [this] { closeClipSheet(); }));
}

void PlaylistView::showFilterSheet() {
    // The project may be absent here and is handed to the sheet as it is; generateClips is the one
    // that refuses to work without it.
    const auto project = projectId();
    if (!manager_.currentPlaylist.get()) return;
    presentClipSheet(new FilterSheetView(
        context_.gameStore(), context_.momentStore(), project,
        [this](const PlaylistFilters& filters) {
            generateClips(filters);
            closeClipSheet();
        },
        [this] { closeClipSheet(); }));
}

// Adds every moment that matches the filters to the open playlist as one undoable step. It runs
// through addMoments rather than addClipsAsking, so no question about repeated clips is put from
// here.
void PlaylistView::generateClips(const PlaylistFilters& filters) {
    const auto project = projectId();
    // A copy, not a reference: the adding below can change the manager's current playlist, while
    // this name and id are still needed afterwards.
    const auto current = manager_.currentPlaylist.get();
    if (!project || !current) return;
    const auto moments = manager_.momentsMatching(filters, *project);
    // Leaves before the snapshot is taken, so a search without matches touches neither the
    // playlist nor the undo stack.
    if (moments.empty()) {
        DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::playlist, "generate from filters: nothing matched");
        toasts_->show(localized("No moments match those filters"), DiagnosticSeverity::info);
        return;
    }
    // Has to be taken before addMoments runs. The undo step is the pair of this state and the one
    // found after the adding.
    const Playlist before = *current;
    // One entry per chosen player the moment is tagged with, in the moment's order and stored form.
    const bool choosesPlayers = filters.playerIds && !filters.playerIds->empty();
    // The store answers for a whole game at a time, so the answer is kept by game id. Forty
    // moments out of two games cost two reads instead of forty.
    std::map<std::string, MomentStore::PlayersByMoment> playersByGame; // each game's links read once
    const auto playersOf = [&](const Moment& moment) -> std::vector<std::string> {
        if (!choosesPlayers) return {};
        // try_emplace leaves an entry that is already there alone and reports whether it made a
        // new one, so the read below happens on the first moment of a game only. A game without
        // links is remembered too, as an empty map.
        auto [game, fresh] = playersByGame.try_emplace(moment.gameId);
        if (fresh) game->second = context_.momentStore().getMomentPlayers(moment.gameId);
        // The links are handed over as a function, together with the chosen ids. A moment that has
        // no entry in its game's links counts as tagged with nobody.
        return PlaylistManager::storedPlayerIds(
            [&] {
                const auto links = game->second.find(moment.id);
                return links != game->second.end() ? links->second : std::vector<std::string>{};
            },
            filters.playerIds);
    };
    PlaylistAddCounts counts;
    // A moment whose add gives no result still enters the total, as the counts {0, 0, 1}, so the
    // message at the end accounts for it.
    for (const auto& [moment, result] : manager_.addMoments(moments, current->id, *project, false, true, playersOf))
        counts += result.value_or(PlaylistAddCounts{0, 0, 1});
    // One step takes the whole generation back; nothing added registers nothing.
    if (const auto& after = manager_.currentPlaylist.get(); after && after->id == before.id)
        playlistLibrary_->registerUndo(localized("Generate from Filters"), before, *after);
    announceAdd(counts, current->name);
}

void PlaylistView::showExportSheet() {
    const auto& current = manager_.currentPlaylist.get();
    if (!current) return;
    PlaylistExportSheet::Inputs inputs;
    inputs.playlist = current;
    inputs.enrichedClips = manager_.enrichedClips.get();
    inputs.customItems = manager_.customItems.get();
    // Without a project the sheet still opens, with an empty project id.
    inputs.projectId = projectId().value_or("");
    inputs.originalMomentNumbers = manager_.originalMomentNumbers.get();
    inputs.gamesById = manager_.gamesById.get();
    inputs.projectBundle = context_.projectBundle();
    // A window without annotation services leaves the pointer at its initial value. Where there is
    // one, the sheet only borrows the manager; it does not own it.
    if (auto* annotations = AnnotationWindowServices::of(context_.services())) inputs.annotationManager = &annotations->manager();
    // The length announced is the one of the movie the sheet's first choices make.
    try {
        // Prepares the export with the default settings just to measure it. Only
        // PlaylistVideoExportError is caught below, and then movieLengthMs stays as it was; any
        // other exception leaves this method before a sheet is shown.
        inputs.movieLengthMs = PlaylistVideoExportRun::movieLengthMs(PlaylistVideoExportRun::prepare(
            current, inputs.enrichedClips, inputs.customItems, VideoExportSettings::defaults(), inputs.annotationManager,
            context_.projectSource()));
    } catch (const PlaylistVideoExportError&) {
        // No project, or nothing to export: the items' own lengths are shown.
    }
    // Must be set before inputs is moved into the sheet on the next line.
    inputs.onDismiss = [this] { closeClipSheet(); };
    presentClipSheet(new PlaylistExportSheet(context_.projectSource(), std::move(inputs)));
}

// Adds clips picked in the browser, refusing repeats at first, and offers a second copy only if
// the whole pick turned out to be there already.
void PlaylistView::addPickedClips(const std::vector<Clip>& clips) {
    const auto project = projectId();
    // Copied because the name and id are used again after the alert and the first add.
    const auto current = manager_.currentPlaylist.get();
    if (!project || !current || clips.empty()) return;
    const PlaylistAddCounts counts = manager_.addClips(clips, std::nullopt, current->id, *project, false);
    // Asks only when nothing went in and nothing failed. With three clips picked, three already
    // there leads to the question, while two there and one added goes straight to the
    // announcement.
    if (counts.added == 0 && counts.alreadyThere > 0 && counts.failed == 0) {
        Alert alert;
        alert.title = localized("Already in Playlist");
        alert.text = clips.size() < 2 ? localized("\"%1$@\" is already in \"%2$@\". Add it again as an independent copy?",
                                                  {clips.front().title, current->name})
                                      : localized("These clips are already in \"%@\". Add them again as independent copies?",
                                                  {current->name});
        alert.buttons = {localized("Cancel"), localized("Add Again")};
        alert.defaultButton = 1;
        alert.parent = this;
        // Answer 1 is the index of "Add Again" in the button list. Any other answer ends here
        // without a toast.
        if (Alerts::present(alert) != 1) return;
        // The last argument now allows duplicates. The whole pick can be sent again because the
        // first pass added none of it.
        const PlaylistAddCounts again = manager_.addClips(clips, std::nullopt, current->id, *project, true);
        announceAdd(again, current->name);
        return;
    }
    announceAdd(counts, current->name);
}

} // namespace vantorel
