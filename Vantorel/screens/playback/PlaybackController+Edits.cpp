/*
 * Writes edits from the moments table to the database: shifting moments to the playhead, changing
 * the labels of one cell, and saving a note. The first two work out the difference, write it, and
 * then, where there is an undo stack, record a step from what was really written. A note edit
 * records no step here; its return value tells the caller whether the save failed. Views are
 * refreshed after the write, so they show stored data.
 */
#include <fmt/format.h>

#include "log/DiagnosticLog.h"
#include "engines/playback/FootageChecks.h"
#include "engines/playback/ProjectVideoSource.h"
#include "records/MomentPreview.h"
#include "screens/playback/PlaybackController.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/MomentFilterModel.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

namespace {

ToastText refusalText(const MomentAlignment::Outcome& outcome) {
    using R = MomentAlignment::Refusal;
    // Widened to match the %lld placeholder in the plural texts.
    const auto n = static_cast<long long>(outcome.count);
    switch (outcome.reason) {
    case R::noAnchor: return ToastText::key("Select the moment to line up with the playhead first");
    case R::beforeStart:
        return n == 1 ? ToastText::key("Can't align: a moment would start before the video does")
                      : ToastText::key("Can't align: %lld moments would start before the video does", {n});
    case R::pastEnd:
        return n == 1 ? ToastText::key("Can't align: a moment would run past the end of the video")
                      : ToastText::key("Can't align: %lld moments would run past the end of the video", {n});
    }
    return ToastText::key("Select the moment to line up with the playhead first");
}

ToastText movedText(size_t count, int64_t shiftMs) {
    // The text gets the size of the shift and the wording carries its direction: -1500 is passed
    // on as 1500 and reads "earlier".
    const std::string amount = MomentAlignment::shiftText(shiftMs < 0 ? -shiftMs : shiftMs, AppLanguage::currentLocale());
    const bool earlier = shiftMs < 0;
    if (count == 1)
        return ToastText::key(earlier ? "Moved the moment %@ earlier" : "Moved the moment %@ later", {amount});
    // Numbered placeholders let a translation put the amount before the count.
    return ToastText::key(earlier ? "Moved %1$lld moments %2$@ earlier" : "Moved %1$lld moments %2$@ later",
                          {static_cast<long long>(count), amount});
}

} // namespace

void PlaybackController::alignToPlayhead(MomentAlignment::Mode mode, const std::set<std::string>& chosen) {
    const auto gameId = env_.currentGameId();
    if (!gameId || !hasDatabase()) return;
    const auto playhead = currentPlayheadMs();
    if (!playhead) {
        toast(ToastText::key("Play or scrub to where the moment really starts, then align"),
              QStringLiteral("exclamationmark.triangle.fill"), DiagnosticSeverity::warning);
        return;
    }
    std::vector<MomentAlignment::Span> spans;
    for (const Moment& moment : momentStore().getMoments(*gameId))
        spans.push_back({moment.id, moment.startTimestampMs, moment.endTimestampMs});
    // The plan needs the footage length to refuse a shift that would push moments past the end of
    // the video.
    const int64_t footage = GameFootageCheck::footageLengthMs(projectVideoSource(gameStore())(*gameId));
    const auto plan = MomentAlignment::plan(spans, mode, chosen, *playhead, footage);
    using Kind = MomentAlignment::Outcome::Kind;
    switch (plan.kind) {
    case Kind::refused:
        toast(refusalText(plan), QStringLiteral("exclamationmark.triangle.fill"), DiagnosticSeverity::warning);
        return;
    case Kind::noMoments:
        toast(ToastText::key("This game has no moments to align"), QStringLiteral("info.circle.fill"));
        return;
    case Kind::alreadyAligned:
        toast(ToastText::key("Already lined up with the playhead"), QStringLiteral("info.circle.fill"));
        return;
    case Kind::shift:
        break;
    }
    // Read before the write, since undo puts exactly these times back. The new times are derived
    // from them too, so both lists cover the same moments.
    const auto old = momentStore().momentTimes(plan.ids);
    std::vector<MomentTimes> shifted;
    for (const auto& times : old) shifted.push_back(times.shifted(plan.byMs));
    // The message below promises that nothing was changed, so this call has to write all the times
    // or none.
    if (!momentStore().setMomentTimes(shifted)) {
        showFailure(ToastText::key("Couldn't move the moments \u2014 nothing was changed"));
        return;
    }
    NotificationCenter::shared().post(QStringLiteral("TagCreated"));
    if (env_.undoStack) {
        QPointer<PlaybackController> self(this);
        // Serves both undo and redo. It sets absolute times instead of shifting again, so repeated
        // steps can't add up to a drift. False tells the stack that the step did not take effect.
        auto write = [self](const std::vector<MomentTimes>& times) {
            if (!self || !self->hasDatabase() || !self->momentStore().setMomentTimes(times)) return false;
            self->refreshAfterChange();
            return true;
        };
        env_.undoStack->registerStep(
            AppLanguage::string("Align to Playhead"), [write, old] { return write(old); },
            [write, shifted] { return write(shifted); });
    }
    toast(movedText(plan.ids.size(), plan.byMs), QStringLiteral("checkmark.circle.fill"), DiagnosticSeverity::success);
    reloadData();
}

// The undo step lists only the layers that really went, and a refusal is told.
void PlaybackController::commitLayerEdit(const Moment& moment, const std::string& column, const std::string& text,
                                         const std::string& original) {
    if (!hasDatabase()) return;
    // Only the difference is written, so labels found in both texts keep their stored rows and
    // ids.
    const auto changes = layerTokenChanges(original, text);
    if (changes.added.empty() && changes.removed.empty()) return;
    // Limited to the edited column, so that an equal label in another column of this moment is not
    // deleted.
    std::vector<Layer> columnLayers;
    for (const Layer& layer : moment.layers)
        if (layerGroupName(layer) == column) columnLayers.push_back(layer);
    std::vector<Layer> removed, added;
    size_t failures = 0;
    for (const std::string& token : changes.removed) {
        const auto it = std::ranges::find_if(columnLayers, [&](const Layer& l) { return shownLayerValue(l) == token; });
        // A token without a matching layer leaves nothing to delete and is not counted as a
        // failure.
        if (it == columnLayers.end()) continue;
        if (momentStore().deleteLayers({it->id})) removed.push_back(*it);
        else ++failures;
        // Taken out even when the delete failed, so each layer is tried once. With two layers
        // shown as "X" and both removed, the second "X" finds the second layer and not the first
        // again.
        columnLayers.erase(it);
    }
    for (const std::string& token : changes.added) {
        // Labels typed into a cell carry no time of their own, unlike those from addLayerToMoment.
        if (auto layer = momentStore().addLayer(moment.id, column, token, std::nullopt)) added.push_back(*layer);
        else ++failures;
    }
    if (failures > 0)
        showFailure(ToastText::key("Couldn't change %lld labels of this cell.", {static_cast<long long>(failures)}));
    if (env_.undoStack && (!removed.empty() || !added.empty())) {
        QPointer<PlaybackController> self(this);
        auto idsOf = [](const std::vector<Layer>& layers) {
            std::vector<std::string> ids;
            for (const Layer& layer : layers) ids.push_back(layer.id);
            return ids;
        };
        // Undo restores the removed layers and deletes the added ones; redo does the reverse. Redo
        // restores the added layers instead of adding them anew, so they keep their ids and a
        // further undo still finds them.
        env_.undoStack->registerUndo(
            AppLanguage::string("Edit %@", std::nullopt, {column}),
            [self, removed, addedIds = idsOf(added)] {
                if (!self || !self->hasDatabase()) return;
                (void)self->momentStore().restoreLayers(removed);
                (void)self->momentStore().deleteLayers(addedIds);
                self->reloadData();
            },
            [self, removedIds = idsOf(removed), added] {
                if (!self || !self->hasDatabase()) return;
                (void)self->momentStore().deleteLayers(removedIds);
                (void)self->momentStore().restoreLayers(added);
                self->reloadData();
            });
    }
    // Runs after failures too, so the cell falls back to what is stored and not to what was typed.
    refreshMoment(moment.id);
}

bool PlaybackController::commitNotesEdit(const Moment& moment, const std::string& text, const std::string& original) {
    auto trimmed = [](const std::string& value) {
        const auto first = value.find_first_not_of(" \t\r\n");
        // Text of blanks only counts as empty, so blanks typed into an empty note are no change.
        if (first == std::string::npos) return std::string();
        // For "  ab " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
        return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
    };
    const std::string newText = trimmed(text);
    // Both sides are trimmed, so a difference in outer blanks alone causes no write and no toast.
    if (newText == trimmed(original) || !hasDatabase()) return true;
    using Kind = MomentNoteWrites::SaveOutcome::Kind;
    const auto outcome = noteStore().saveMomentNote(newText, moment.id, moment.gameId);
    const QString saved = QStringLiteral("checkmark.circle.fill");
    switch (outcome.kind) {
    case Kind::unchanged: return true;
    case Kind::created: toast(ToastText::key("Note saved"), saved, DiagnosticSeverity::success); break;
    case Kind::updated: toast(ToastText::key("Note updated"), saved, DiagnosticSeverity::success); break;
    // No toast for a cleared note, but it still goes through the refresh and the notice below.
    case Kind::cleared: break;
    case Kind::failed:
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, "Failed to save the moment's note");
        showFailure(ToastText::key(outcome.wasUpdate ? "Failed to update note" : "Failed to save note"));
        // Leaves before the refresh, so the stored note is not read back over the text that failed
        // to save.
        return false;
    }
    refreshMomentNotes(moment.id, moment.gameId);
    NotificationCenter::shared().post(QStringLiteral("NoteCreated"));
    return true;
}

} // namespace vantorel
