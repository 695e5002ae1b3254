/*
 * Carries out the edits of moments on the playback screen: stars, clipboard, duplicates, deletions
 * and clearing layers. The request methods ask first where the settings want it, then call the
 * method that does the work. The store is written first; after that the moments held by the
 * session are either patched in place and filtered again, or reloaded through a refresh. Toggling
 * one star, pasting a cut, duplicating and deleting register undo steps, whose closures hold a
 * QPointer and do nothing once the controller is gone. Deletions take a snapshot before the
 * delete, since undo restores from it.
 */
#include "engines/tagging/MomentClipboard.h"
#include "screens/playback/PlaybackController.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/MomentsTableData.h"
#include "services/WindowUndoStack.h"

namespace vantorel {

namespace {

// Posted after star undos and deletions as well, not just when a moment is created.
const QString kTagCreated = QStringLiteral("TagCreated");

// Chooses between two texts: the first takes no number, the second gets the count as its argument
// from 2 upwards.
ToastText counted(const char* one, const char* many, size_t count) {
    return count < 2 ? ToastText::key(one) : ToastText::key(many, {static_cast<long long>(count)});
}

// The pointer leads into the given vector and holds only until that vector grows, shrinks or is
// replaced. It is null when the id isn't there.
Moment* findMoment(std::vector<Moment>& moments, const std::string& id) {
    const auto it = std::ranges::find(moments, id, &Moment::id);
    return it == moments.end() ? nullptr : &*it;
}

} // namespace

// ---- Stars ----

void PlaybackController::setStarred(const std::string& momentId, bool starred, const std::optional<std::string>& colour) {
    // The undo and redo of a star come through here. They may run long after the toggle, so the
    // row is addressed by id and the data is reloaded instead of patched.
    if (!hasDatabase()) return;
    // A refused write ends the step before the reload and the notification.
    if (!momentStore().setMomentStarred(momentId, starred)) return;
    // Unstarring cleared the stored colour; starring again puts the one it had back.
    if (starred && colour) (void)momentStore().setMomentStarColor(momentId, colour);
    reloadData();
    NotificationCenter::shared().post(kTagCreated);
}

void PlaybackController::toggleStar(const Moment& given) {
    // The argument may be one of the session's held moments, which are changed below, so the
    // values needed later are taken from a copy.
    const Moment moment = given;
    if (!hasDatabase()) return;
    const bool was = moment.isStarred;
    const std::optional<std::string> colour = moment.starColor;
    // Nothing is registered or patched unless the store took the change, so the undo stack never
    // holds a toggle that didn't happen.
    if (!momentStore().setMomentStarred(moment.id, !was)) return;
    if (env_.undoStack) {
        QPointer<PlaybackController> self(this);
        const std::string id = moment.id;
        // Undo goes back to the earlier state and redo to its opposite. For a starred moment with
        // a colour, undo stars it again and writes that colour back, while redo unstars it and the
        // colour is ignored.
        env_.undoStack->registerUndo(
            AppLanguage::string("Star"), [self, id, was, colour] { if (self) self->setStarred(id, was, colour); },
            [self, id, was, colour] { if (self) self->setStarred(id, !was, colour); });
    }
    // The revisions are read before the held moments change. Handing them to keepSearchTexts
    // afterwards lets the feed keep the search texts that belonged to that earlier state instead
    // of building them again. The bulk star methods below follow the same order.
    const auto revisions = MomentTableFeed::revisions(session().allMoments, tableData().momentNotesCache);
    session().allMoments.modify([&](std::vector<Moment>& all) {
        if (Moment* held = findMoment(all, moment.id)) {
            held->isStarred = !was;
            // Mirrors the store, where unstarring clears the colour too.
            if (was) held->starColor.reset();
        }
    });
    feed_.keepSearchTexts(session().allMoments, tableData().momentNotesCache, revisions); // stars are not searched
    applyFilters();
}

void PlaybackController::toggleStarForMoments(const std::vector<Moment>& moments) {
    if (!moments.empty() && hasDatabase()) {
        // One unstarred moment is enough to star the whole group: with two starred and one not,
        // all three end up starred, and a second call unstars them. Unlike the single toggle, this
        // registers no undo step.
        const bool target = std::ranges::any_of(moments, [](const Moment& m) { return !m.isStarred; });
        const auto revisions = MomentTableFeed::revisions(session().allMoments, tableData().momentNotesCache);
        session().allMoments.modify([&](std::vector<Moment>& all) {
            for (const Moment& moment : moments) {
                // A moment the store refuses is skipped, so its held copy still agrees with the
                // database.
                if (!momentStore().setMomentStarred(moment.id, target)) continue;
                if (Moment* held = findMoment(all, moment.id)) {
                    held->isStarred = target;
                    if (!target) held->starColor.reset();
                }
            }
        });
        feed_.keepSearchTexts(session().allMoments, tableData().momentNotesCache, revisions);
    }
    applyFilters();
}

// Colouring stars a moment too; nothing is refreshed when no write went through.
void PlaybackController::setStarColorForMoments(const std::vector<Moment>& moments,
                                                const std::optional<std::string>& colorHex) {
    if (moments.empty() || !hasDatabase()) return;
    bool anyWritten = false;
    const auto revisions = MomentTableFeed::revisions(session().allMoments, tableData().momentNotesCache);
    session().allMoments.modify([&](std::vector<Moment>& all) {
        for (const Moment& moment : moments) {
            if (!momentStore().setMomentStarColor(moment.id, colorHex)) continue;
            anyWritten = true;
            if (Moment* held = findMoment(all, moment.id)) {
                // Set together with the colour, even when the colour given is empty.
                held->isStarred = true;
                held->starColor = colorHex;
            }
        }
    });
    feed_.keepSearchTexts(session().allMoments, tableData().momentNotesCache, revisions);
    if (anyWritten) applyFilters();
}

// The toast counts the stars actually cleared.
void PlaybackController::unstarAllMoments() {
    if (!hasDatabase()) return;
    // The ids are gathered first, as the loop further down clears the very flags this one looks
    // for.
    std::vector<std::string> starred;
    for (const Moment& moment : session().allMoments.get())
        if (moment.isStarred) starred.push_back(moment.id);
    if (starred.empty()) return;
    size_t cleared = 0;
    const auto revisions = MomentTableFeed::revisions(session().allMoments, tableData().momentNotesCache);
    session().allMoments.modify([&](std::vector<Moment>& all) {
        for (const std::string& id : starred) {
            if (!momentStore().setMomentStarred(id, false)) continue;
            ++cleared;
            if (Moment* held = findMoment(all, id)) {
                held->isStarred = false;
                held->starColor.reset();
            }
        }
    });
    feed_.keepSearchTexts(session().allMoments, tableData().momentNotesCache, revisions);
    applyFilters();
    // With five starred moments and two refusals, the toast says 3 and the failure message says 2.
    toast(ToastText::key("Unstarred %lld moments", {static_cast<long long>(cleared)}), QStringLiteral("star.slash"));
    if (cleared < starred.size())
        showFailure(ToastText::key("Couldn't unstar %lld moments.", {static_cast<long long>(starred.size() - cleared)}));
}

void PlaybackController::requestUnstarAll() {
    const int count = starredMomentCount();
    if (count == 0) return;
    // The question is asked only when confirmation is switched on; a refusal leaves the stars
    // alone.
    if (env_.confirmBeforeDelete() && !ask(unstarAllConfirmation(count))) return;
    unstarAllMoments();
}

// ---- Clipboard ----

void PlaybackController::copyMoments(const std::vector<Moment>& moments) {
    const auto gameId = env_.currentGameId();
    // The clipboard records which game the moments came from, so without a current game nothing is
    // copied.
    if (!gameId) return;
    MomentClipboard::shared().copy(moments, *gameId);
    toast(counted("Copied moment", "Copied %lld moments", moments.size()), QStringLiteral("doc.on.doc"));
}

void PlaybackController::cutMoments(const std::vector<Moment>& moments) {
    const auto gameId = env_.currentGameId();
    if (!gameId) return;
    // Cutting changes nothing in the store yet. The sources are deleted in pasteMoments, after
    // their copies exist.
    MomentClipboard::shared().cut(moments, *gameId);
    toast(counted("Cut moment", "Cut %lld moments", moments.size()), QStringLiteral("scissors"));
}

// A paste after a cut is a move; one undo step takes the copies away and puts the sources back.
void PlaybackController::pasteMoments() {
    auto& clipboard = MomentClipboard::shared();
    if (clipboard.moments().empty() || !hasDatabase()) return;
    const auto gameId = env_.currentGameId();
    if (!gameId) return;
    const bool wasCut = clipboard.mode() == MomentClipboard::Mode::cut;
    const auto sources = clipboard.sourceMomentIds();
    std::vector<Moment> created;
    // Remembers which sources really got a copy. If three moments are cut and one copy fails, two
    // sources are deleted and the third stays where it was, so a failed paste loses no moment.
    std::set<std::string> copiedSources;
    for (const Moment& moment : clipboard.moments()) {
        auto copy = momentStore().createTag(moment, *gameId);
        if (!copy) continue;
        created.push_back(*copy);
        copiedSources.insert(moment.id);
    }
    std::vector<DeletedMoment> removedSources;
    if (wasCut)
        for (const std::string& id : sources) {
            if (!copiedSources.contains(id)) continue;
            // The snapshot has to come before the delete, while there is still something to
            // record. Without one the source is left in place, because undo couldn't bring it
            // back.
            auto snapshot = momentStore().deletedMomentSnapshot(id);
            if (!snapshot || !momentStore().deleteMoment(id)) continue;
            removedSources.push_back(std::move(*snapshot));
        }
    clipboard.clear();
    // Only a move gets an undo step here; a plain paste registers none.
    if (wasCut && env_.undoStack && !created.empty()) {
        QPointer<PlaybackController> self(this);
        std::vector<std::string> createdIds;
        for (const Moment& moment : created) createdIds.push_back(moment.id);
        // Shared by both closures: undo fills it and redo reads it. Edits made to the copies after
        // the paste therefore survive an undo followed by a redo.
        auto copies = std::make_shared<std::vector<DeletedMoment>>(); // as they were when undone
        env_.undoStack->registerUndo(
            AppLanguage::string("Move Moments"),
            [self, createdIds, removedSources, copies] {
                if (!self) return;
                *copies = self->takeAway(createdIds);
                // takeAway doesn't refresh the screen, restoreDeleted does, so it comes last in
                // both directions.
                self->restoreDeleted(removedSources);
            },
            [self, removedSources, copies] {
                if (!self) return;
                std::vector<std::string> ids;
                for (const auto& source : removedSources) ids.push_back(source.moment.id);
                self->takeAway(ids);
                self->restoreDeleted(*copies);
            });
    }
    refreshAfterChange();
    toast(ToastText::key(wasCut ? "Moved %lld moments" : "Pasted %lld moments", {static_cast<long long>(created.size())}),
          QStringLiteral("doc.on.clipboard"));
}

void PlaybackController::duplicateMoments(const std::vector<Moment>& moments) {
    const auto gameId = env_.currentGameId();
    if (!gameId || !hasDatabase()) return;
    std::vector<Moment> created;
    // A moment the store can't copy is left out; the undo step and the toast cover those that were
    // created.
    for (const Moment& moment : moments)
        if (auto copy = momentStore().createTag(moment, *gameId)) created.push_back(*copy);
    registerDuplicateUndo(created);
    refreshAfterChange();
    toast(counted("Duplicated moment", "Duplicated %lld moments", created.size()),
          QStringLiteral("plus.square.on.square"));
}

// ---- Deleting ----

void PlaybackController::requestDeleteMoment(const Moment& moment) {
    if (env_.confirmBeforeDelete() && !ask(deleteMomentConfirmation(moment))) return;
    deleteMoment(moment);
}

void PlaybackController::requestDeleteSelection() {
    // The count is read through the selection's ids, and an empty selection asks no question.
    const auto count = selection().selectedMomentIds->size();
    if (count == 0) return;
    if (env_.confirmBeforeDelete() && !ask(deleteSelectionConfirmation(static_cast<int>(count)))) return;
    deleteSelectedMoments();
}

void PlaybackController::requestDeleteMoments(const std::vector<Moment>& moments) {
    if (moments.empty()) return;
    std::set<std::string> ids;
    for (const Moment& moment : moments) ids.insert(moment.id);
    // The given moments become the selection, so the question and the deletion work on the same
    // ids. The set drops duplicates, and the new selection stays if the question is answered with
    // no.
    selection().selectedMomentIds = std::move(ids);
    requestDeleteSelection();
}

// Deletes each moment, keeping what it takes along; the ids that were deleted.
std::vector<std::string> PlaybackController::deleteAll(std::vector<DeletedMoment>& kept,
                                                       const std::vector<Moment>& moments) {
    // Shared by the single and the bulk delete. The snapshots go to the caller's vector for the
    // undo step, and the held moments and cached notes are trimmed here; refreshing the filters
    // and choosing a new selection are left to the caller.
    std::vector<std::string> deleted;
    for (const Moment& moment : moments) {
        auto snapshot = momentStore().deletedMomentSnapshot(moment.id);
        // Both steps must succeed: a moment without a snapshot isn't deleted, as it couldn't be
        // restored.
        if (!snapshot || !momentStore().deleteMoment(moment.id)) continue;
        kept.push_back(std::move(*snapshot));
        deleted.push_back(moment.id);
    }
    // Four moments given and three deleted reports one failure, and the three still go through.
    if (deleted.size() < moments.size())
        showFailure(ToastText::key("Couldn't delete %lld moments.", {static_cast<long long>(moments.size() - deleted.size())}));
    if (deleted.empty()) return deleted;
    // Takes the deleted moments out of the session directly, which spares a reload from the store.
    session().allMoments.modify([&](std::vector<Moment>& all) {
        std::erase_if(all, [&](const Moment& m) { return std::ranges::find(deleted, m.id) != deleted.end(); });
    });
    tableData().momentNotesCache.modify([&](auto& cache) {
        for (const auto& id : deleted) cache.erase(id);
    });
    return deleted;
}

// The moment may be one of the held ones, which the delete takes away: it works on a copy.
void PlaybackController::deleteMoment(const Moment& given) {
    if (!hasDatabase()) return;
    const Moment moment = given;
    std::vector<DeletedMoment> kept;
    if (deleteAll(kept, {moment}).empty()) return;
    registerDeleteUndo(std::move(kept));
    // The filter caches are brought up to date with the shorter list before the filters are
    // applied to it.
    refreshFilterCaches();
    applyFilters();
    // The selected moment must not point to a deleted one: the first held moment takes its place,
    // or nothing when none is left. Deleting some other moment leaves it as it is.
    if (const auto& selected = selection().selectedMoment.get(); selected && selected->id == moment.id) {
        const auto& all = session().allMoments.get();
        selection().selectedMoment = all.empty() ? std::nullopt : std::optional(all.front());
    }
    NotificationCenter::shared().post(kTagCreated);
}

void PlaybackController::deleteSelectedMoments() {
    if (selection().selectedMomentIds->empty() || !hasDatabase()) return;
    std::vector<DeletedMoment> kept;
    deleteAll(kept, selectedMoments());
    // The snapshots are moved away here. If no deletion succeeded the vector is empty and no step
    // is registered.
    registerDeleteUndo(std::move(kept));
    selection().selectedMomentIds = {};
    refreshFilterCaches();
    applyFilters();
    if (!session().allMoments->empty()) {
        // A copy, so that selectMoment doesn't work on a reference into the list it may cause to
        // change.
        const Moment first = session().allMoments->front();
        selectMoment(first);
    } else {
        // With no moments left, the clip goes too.
        selection().selectedMoment = std::nullopt;
        selection().selectedClip = std::nullopt;
    }
    NotificationCenter::shared().post(kTagCreated);
}

void PlaybackController::requestClearLayers() {
    // Looks for the first selected moment with layers and asks once for the whole selection; when
    // none has layers, no question appears. The count in the question is that of the selected
    // moments, including those without layers.
    for (const Moment& moment : selectedMoments()) {
        if (moment.layers.empty()) continue;
        const int count = static_cast<int>(selection().selectedMomentIds->size());
        if (env_.confirmBeforeDelete() && !ask(clearLayersConfirmation(count))) return;
        clearLayersOfSelectedMoments();
        return;
    }
}

void PlaybackController::clearLayersOfSelectedMoments() {
    if (!hasDatabase()) return;
    // Layers are deleted one call at a time with the result ignored, so a refusal doesn't stop the
    // rest. The refresh afterwards shows what the store really holds.
    for (const Moment& moment : selectedMoments())
        for (const Layer& layer : moment.layers) (void)momentStore().deleteLayers({layer.id});
    refreshAfterChange();
}

// ---- Undo steps ----

void PlaybackController::registerDeleteUndo(std::vector<DeletedMoment> deleted) {
    if (deleted.empty() || !env_.undoStack) return;
    const auto count = deleted.size();
    const QString title = count == 1 ? AppLanguage::string("Delete Moment")
                                     : AppLanguage::string("Delete %lld Moments", std::nullopt,
                                                           {static_cast<long long>(count)});
    // Undo needs the full snapshots, while redo needs just the ids, because the restored moments
    // are deleted again by id.
    std::vector<std::string> ids;
    for (const auto& snapshot : deleted) ids.push_back(snapshot.moment.id);
    QPointer<PlaybackController> self(this);
    env_.undoStack->registerUndo(
        title, [self, deleted] { if (self) self->restoreDeleted(deleted); },
        [self, ids] { if (self) self->removeMoments(ids); });
}

void PlaybackController::registerDuplicateUndo(const std::vector<Moment>& created) {
    if (created.empty() || !env_.undoStack) return;
    const QString title = created.size() == 1
                              ? AppLanguage::string("Duplicate Moment")
                              : AppLanguage::string("Duplicate %lld Moments", std::nullopt,
                                                    {static_cast<long long>(created.size())});
    std::vector<std::string> ids;
    for (const Moment& moment : created) ids.push_back(moment.id);
    // Empty until the first undo: that is when the duplicates are recorded and taken away, and
    // redo restores them from here.
    auto copies = std::make_shared<std::vector<DeletedMoment>>();
    QPointer<PlaybackController> self(this);
    // In the undo closure the assignment binds tighter than the comma, so the snapshots are stored
    // first and the refresh follows, both under the check of self. Redo needs no refresh of its
    // own, as restoreDeleted does one.
    env_.undoStack->registerUndo(
        title, [self, ids, copies] { if (self) *copies = self->takeAway(ids), self->refreshAfterChange(); },
        [self, copies] { if (self) self->restoreDeleted(*copies); });
}

// Puts moments back as they were; a refusal is told, the rest still come back.
void PlaybackController::restoreDeleted(const std::vector<DeletedMoment>& deleted) {
    if (!hasDatabase()) return;
    // Refusals are counted instead of stopping the loop, and the refresh runs either way, so a
    // partial restore is shown as it is.
    size_t failed = 0;
    for (const auto& snapshot : deleted)
        if (!momentStore().restoreDeletedMoment(snapshot)) ++failed;
    if (failed > 0) showFailure(ToastText::key("Couldn't restore %lld moments.", {static_cast<long long>(failed)}));
    refreshAfterChange();
}

void PlaybackController::removeMoments(const std::vector<std::string>& ids) {
    // The snapshots are dropped: redoing a delete needs none, since its undo closure still has the
    // original ones.
    takeAway(ids);
    refreshAfterChange();
}

// Deletes the moments, answering what each took along (those that were there).
std::vector<DeletedMoment> PlaybackController::takeAway(const std::vector<std::string>& ids) {
    std::vector<DeletedMoment> taken;
    if (!hasDatabase()) return taken;
    for (const auto& id : ids) {
        auto snapshot = momentStore().deletedMomentSnapshot(id);
        // An id that is already gone, or whose delete is refused, is skipped and doesn't appear in
        // the answer.
        if (snapshot && momentStore().deleteMoment(id)) taken.push_back(std::move(*snapshot));
    }
    return taken;
}

} // namespace vantorel
