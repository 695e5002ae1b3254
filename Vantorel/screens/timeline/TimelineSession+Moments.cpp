/*
 * Edits moments from the timeline and offers those edits to the window's menus. A successful edit
 * writes to the store, registers closures for undo and redo, and then calls postTagCreated().
 * Deleting and clearing layers may first park their list in a pending member until it is confirmed
 * or cancelled. The selection is kept as ids and matched against allMoments_ when an action needs
 * the moments themselves. publishTo() hands the window closures to call, not finished values, so
 * menus and trimming follow the current selection.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

#include "log/DiagnosticLog.h"
#include "engines/tagging/MomentClipboard.h"
#include "engines/tagging/MomentStore.h"
#include <QPointer>

#include "screens/timeline/TimelineRows.h"
#include "screens/timeline/TimelineServices.h"
#include "screens/timeline/TimelineSession.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"

namespace vantorel {

namespace {

// The singular text takes no argument, the other gets the count: 3 with "Paste %lld Moments" gives
// "Paste 3 Moments" in English. A count of 0 uses the second form too.
QString countedTitle(size_t count, const char* one, const char* several) {
    if (count == 1) return AppLanguage::string(one);
    return AppLanguage::string(several, std::nullopt, {FormatArgument(static_cast<long long>(count))});
}

std::vector<std::string> idsOf(const std::vector<Moment>& moments) {
    std::vector<std::string> ids;
    ids.reserve(moments.size());
    for (const auto& m : moments) ids.push_back(m.id);
    return ids;
}

} // namespace

void TimelineSession::report(const ToastText& text, DiagnosticSeverity severity) const {
    DiagnosticLog::log(severity, DiagnosticSubsystem::app, text.logText());
    postGlobalToast(text, severity);
}

// Walks allMoments_ instead of the id set, so the result has the order of allMoments_ and ids that
// are no longer loaded drop out.
std::vector<Moment> TimelineSession::selectedMoments() const {
    std::vector<Moment> list;
    for (const auto& m : allMoments_)
        if (selectedMomentIds_.contains(m.id)) list.push_back(m);
    return list;
}

// A click inside a selection of several acts on all of it, a click elsewhere on the clicked moment
// alone. With A and B selected, A's bar gives both and C's bar gives just C. A bar without a
// moment id gives nothing.
std::vector<Moment> TimelineSession::menuTargets(const TimelineSegment& segment) const {
    if (!segment.momentId) return {};
    if (selectedMomentIds_.contains(*segment.momentId) && selectedMomentIds_.size() > 1) return selectedMoments();
    if (const Moment* m = moment(*segment.momentId)) return {*m};
    return {};
}

// ---- Clipboard ----

void TimelineSession::copyMoments(const std::vector<Moment>& targets, bool cut) {
    const auto game = currentGameId();
    if (!game) return;
    if (cut) clipboard_.cut(targets, *game);
    else clipboard_.copy(targets, *game);
}

void TimelineSession::pasteMoments() {
    if (clipboard_.moments().empty()) return;
    const auto game = currentGameId();
    const MomentStore db = momentStore();
    if (!game || !db) return;
    const bool cutting = clipboard_.mode() == MomentClipboard::Mode::cut;

    std::vector<std::string> copies;
    std::vector<std::string> copiedSources; // only these may go: a source whose copy failed stays
    int failures = 0;
    // Copies are written before a source is removed, so a failure on the way can't lose a cut
    // moment.
    for (const auto& source : clipboard_.moments()) {
        if (auto copy = db.createTag(source, *game)) {
            copies.push_back(copy->id);
            copiedSources.push_back(source.id);
        } else {
            ++failures;
        }
    }
    // Stays empty after a plain copy or a failed removal. It is shared because both closures below
    // need the same list.
    auto removedSources = std::make_shared<std::vector<RemovedMoment>>();
    if (cutting && !copiedSources.empty()) {
        if (auto removed = db.removeMoments(copiedSources)) *removedSources = std::move(*removed);
        else ++failures;
    }
    // Emptied after a plain copy too, so pasting a second time needs a new copy.
    clipboard_.clear();
    if (failures > 0)
        report(ToastText::key("Couldn't paste %lld of the moments.", {static_cast<long long>(failures)}),
               DiagnosticSeverity::error);
    if (!copies.empty()) {
        // One step: undo takes the copies away and brings the cut moments back.
        auto removedCopies = std::make_shared<std::vector<RemovedMoment>>();
        // Undo stores what it removes in removedCopies and redo puts that back instead of creating
        // new copies. This keeps the ids in `copies` usable for the next undo.
        registerStep(
            countedTitle(copies.size(), "Paste Moment", "Paste %lld Moments"),
            [this, db, copies, removedCopies, removedSources] {
                auto removed = db.removeMoments(copies);
                if (!removed) return false;
                *removedCopies = std::move(*removed);
                const bool ok = db.restoreRemoved(*removedSources).has_value();
                postTagCreated();
                return ok;
            },
            [this, db, removedCopies, removedSources] {
                if (!db.restoreRemoved(*removedCopies)) return false;
                std::vector<std::string> sources;
                for (const auto& r : *removedSources) sources.push_back(r.moment.id);
                const bool ok = db.removeMoments(sources).has_value();
                postTagCreated();
                return ok;
            });
    }
    postTagCreated();
}

// ---- Star, clip player, notes, swap ----

void TimelineSession::toggleStar(const std::vector<Moment>& targets) {
    const MomentStore db = momentStore();
    if (!db || targets.empty()) return;
    // Stars everything unless all targets are starred already: flags {true, false} give true,
    // {true, true} give false. A mixed set therefore ends up uniform.
    const bool starring = !std::ranges::all_of(targets, [](const Moment& m) { return m.isStarred; });
    // Each moment's own flag is kept, because a mixed set can't be rebuilt from the one value
    // written to all.
    std::vector<std::pair<std::string, bool>> previous;
    for (const auto& m : targets) previous.emplace_back(m.id, m.isStarred);
    for (const auto& m : targets) (void)db.setMomentStarred(m.id, starring);
    registerUndo(
        AppLanguage::string("Star"),
        [this, db, previous] {
            for (const auto& [id, flag] : previous) (void)db.setMomentStarred(id, flag);
            postTagCreated();
        },
        [this, db, previous, starring] {
            // Writes the value decided at the start. Working it out again here could flip the
            // direction if stars have changed since.
            for (const auto& entry : previous) (void)db.setMomentStarred(entry.first, starring);
            postTagCreated();
        });
    postTagCreated();
}

void TimelineSession::openInClipPlayer(const std::vector<Moment>& targets) {
    const auto ids = idsOf(targets);
    // Also guards front() below, which is undefined on an empty list.
    if (ids.empty()) return;
    services_.openClipsForMoments(ids, ids.front(), *window_.navigation);
}

// Opens no editor itself: it posts a request that names the moment and the game. The window's
// navigation goes along as the object, so a receiver can tell which window asked.
void TimelineSession::addNote(const std::string& momentId) {
    const auto game = currentGameId();
    if (!game) return;
    NotificationCenter::shared().post(
        QStringLiteral("EditMomentNote"),
        {{QStringLiteral("momentId"), QString::fromStdString(momentId)},
         {QStringLiteral("gameId"), QString::fromStdString(*game)},
         {QString::fromLatin1(kObjectKey), QVariant::fromValue<QObject*>(window_.navigation)}});
}

// Offers the other categories, the most used first. The map yields names in order and the stable
// sort keeps that order among equal counts: Corner 2, Goal 5, Kick 2 comes out as Goal, Corner,
// Kick.
std::vector<std::string> TimelineSession::swapCandidates(const Moment& clicked) const {
    std::map<std::string, int> counts;
    for (const auto& m : allMoments_)
        if (m.momentCategory != clicked.momentCategory) ++counts[m.momentCategory];
    std::vector<std::pair<std::string, int>> list(counts.begin(), counts.end());
    std::ranges::stable_sort(list, [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> names;
    for (auto& entry : list) names.push_back(std::move(entry.first));
    return names;
}

// Exchanges two categories from the clicked moment's start onwards; moments that start earlier
// keep theirs. With a click at 60000 ms, one starting at 59999 stays as it is and one at 60000 is
// swapped.
void TimelineSession::swapCategory(const Moment& clicked, const std::string& with) {
    const auto game = currentGameId();
    const MomentStore db = momentStore();
    if (!game || !db || with == clicked.momentCategory) return;
    // What the swap will touch, as it stands now, so that undo can put it back exactly.
    std::vector<MomentCategoryState> before;
    // This filter has to select the same moments as the swap below, or undo would miss some of
    // them. Both use the clicked start as the lower bound.
    for (const auto& m : db.getMoments(*game))
        if ((m.momentCategory == clicked.momentCategory || m.momentCategory == with) &&
            m.startTimestampMs >= clicked.startTimestampMs)
            before.push_back({m.id, m.momentCategory, m.color});
    auto swapped = db.swapMomentCategories(*game, clicked.momentCategory, with, clicked.startTimestampMs);
    if (!swapped) {
        report(ToastText::key("Couldn't swap the categories — nothing was changed."), DiagnosticSeverity::error);
        return;
    }
    // Empty until the first undo fills it with the state the swap left behind. Redo writes that
    // state back and doesn't swap a second time.
    auto after = std::make_shared<std::vector<MomentCategoryState>>();
    registerStep(
        AppLanguage::string("Swap Category"),
        [this, db, before, after, game = *game] {
            // The closure can run repeatedly; without clearing, a second undo would append to the
            // first one's entries.
            after->clear();
            // Must run before setCategoryStates(), which overwrites the values being saved. A
            // moment that can't be read any more is left out.
            for (const auto& state : before)
                if (auto m = db.getMoment(state.momentId)) after->push_back({m->id, m->momentCategory, m->color});
            const bool ok = db.setCategoryStates(before).has_value();
            postTagCreated();
            return ok;
        },
        [this, db, after] {
            const bool ok = db.setCategoryStates(*after).has_value();
            postTagCreated();
            return ok;
        });
    postTagCreated();
}

// ---- The window's moment menu ----

std::optional<Moment> TimelineSession::singleSelectedMoment() const {
    // Anything but exactly one selected id answers nothing, and so does an id that moment() can't
    // find.
    if (selectedMomentIds_.size() != 1) return std::nullopt;
    const Moment* m = moment(*selectedMomentIds_.begin());
    return m ? std::optional(*m) : std::nullopt;
}

void TimelineSession::editNote() {
    if (const auto m = singleSelectedMoment()) addNote(m->id);
}

// Takes one moment even when several are selected: the first in the order of allMoments_.
void TimelineSession::addToPlaylist() {
    const auto it = std::ranges::find_if(allMoments_, [&](const Moment& m) { return selectedMomentIds_.contains(m.id); });
    if (it == allMoments_.end()) return;
    Clip clip;
    clip.id = it->id;
    clip.gameId = it->gameId;
    clip.startTimeMs = it->startTimestampMs;
    // A moment without an end becomes a clip of zero length at its start.
    clip.endTimeMs = it->endTimestampMs.value_or(it->startTimestampMs);
    clip.title = it->momentCategory;
    clip.createdAt = Date::now();
    playlistClip_ = clip;
    emit playlistClipRequested();
    // The sheet may close after the session is gone; the guarded pointer is null by then and the
    // callback does nothing.
    services_.addToPlaylist(clip, currentProjectId().value_or(""), [self = QPointer<TimelineSession>(this)] {
        if (self) self->playlistSheetClosed();
    });
}

void TimelineSession::playlistSheetClosed() {
    playlistClip_.reset();
    emit changed();
}

// Decides whether rows or moments were chosen last. The row selection remembers which moments were
// selected when it was made, and as long as that set is unchanged the rows count. With {A}
// selected, choosing a row aligns the row's moments; selecting B afterwards makes the sets differ,
// so {B} is aligned.
std::set<std::string> TimelineSession::alignChoice() const {
    if (rowSelection_.momentsWhenChosen && *rowSelection_.momentsWhenChosen == selectedMomentIds_ &&
        !rowSelection_.rows.empty())
        return TimelineRows::momentIds(tracks_, rowSelection_.rows);
    return selectedMomentIds_;
}

void TimelineSession::applyTrim(int64_t startMs, int64_t endMs, const Moment& m) {
    const MomentStore db = momentStore();
    if (!db) return;
    const int64_t oldStart = m.startTimestampMs;
    const int64_t oldEnd = m.endTimestampMs.value_or(m.startTimestampMs);
    if (!db.updateMomentTimes(m.id, startMs, endMs)) {
        report(ToastText::key("Couldn't trim the moment — nothing was changed."), DiagnosticSeverity::error);
        postTagCreated();
        return;
    }
    // Undo and redo are the same write with other times: a trim from 1000–5000 to 2000–4000 undoes
    // with (1000, 5000) and redoes with (2000, 4000).
    auto write = [this, db, id = m.id](int64_t s, int64_t e) {
        const bool ok = db.updateMomentTimes(id, s, e).has_value();
        postTagCreated();
        return ok;
    };
    registerStep(
        AppLanguage::string("Trim Moment"), [write, oldStart, oldEnd] { return write(oldStart, oldEnd); },
        [write, startMs, endMs] { return write(startMs, endMs); });
    postTagCreated();
}

std::optional<TimelineSession::TrimSubject> TimelineSession::trimSubject() {
    const auto m = singleSelectedMoment();
    if (!m) return std::nullopt;
    TrimSubject subject;
    subject.startMs = m->startTimestampMs;
    subject.endMs = m->endTimestampMs.value_or(m->startTimestampMs);
    QPointer<TimelineSession> self(this);
    subject.playheadMs = [self]() -> std::optional<int64_t> { return self ? self->playheadMs() : std::nullopt; };
    // Holds a copy of the moment, so the trim goes to the one that was selected when the subject
    // was made, even if the selection has moved on.
    subject.apply = [self, moment = *m](int64_t start, int64_t end) {
        if (self) self->applyTrim(start, end, moment);
    };
    return subject;
}

std::optional<TimelineSession::MomentMenu> TimelineSession::momentMenu() const {
    if (!isActive()) return std::nullopt;
    // The method only reads, but the actions it hands out change the session, hence the cast.
    auto* self = const_cast<TimelineSession*>(this);
    MomentMenu menu;
    menu.publisher = timelineId_;
    menu.selection = selectedMomentIds_;
    menu.editNote = [self] { self->editNote(); };
    menu.addToPlaylist = [self] { self->addToPlaylist(); };
    // The selection is read when the action runs, not when the menu is built.
    menu.duplicate = [self] { self->duplicateMoments(self->selectedMoments()); };
    menu.clearLayers = [self] { self->requestClearLayers(self->selectedMoments()); };
    menu.remove = [self] { self->deleteSelectedMoments(); };
    // Left empty without a game; publishTo() tests for that before passing it on.
    if (currentGameId()) menu.align = [self](MomentAlignment::Mode mode) { self->alignToPlayhead(mode, self->alignChoice()); };
    menu.alignChoice = alignChoice();
    return menu;
}

// Registers providers that are asked for the state each time, so the window needs no new
// publication when the selection changes. The guarded pointer makes them answer nothing once the
// session is destroyed. Publishing again adds no second signal connection, thanks to
// Qt::UniqueConnection.
void TimelineSession::publishTo(WindowState& window) {
    QPointer<TimelineSession> self(this);
    window.publishMomentMenu(this, [self]() -> std::optional<MomentMenuContext> {
        const auto menu = self ? self->momentMenu() : std::nullopt;
        if (!menu) return std::nullopt;
        MomentMenuContext context;
        context.publisher = menu->publisher;
        context.selection = menu->selection;
        context.editNote = menu->editNote;
        context.addToPlaylist = menu->addToPlaylist;
        context.duplicate = menu->duplicate;
        context.clearLayers = menu->clearLayers;
        context.remove = menu->remove;
        if (menu->align) context.align = menu->align;
        context.alignChoice = menu->alignChoice;
        return context;
    });
    TrimTarget target;
    target.owner = "timeline";
    target.active = [self] { return self && self->isActive(); };
    // Translates the session's nested TrimSubject into the window's type. The namespace has to be
    // spelled out, because inside the class the plain name means the nested one.
    target.subject = [self]() -> std::optional<vantorel::TrimSubject> {
        const auto own = self ? self->trimSubject() : std::nullopt;
        if (!own) return std::nullopt;
        vantorel::TrimSubject subject;
        subject.startMs = own->startMs;
        subject.endMs = own->endMs;
        subject.playheadMs = own->playheadMs;
        subject.apply = own->apply; // records its own undo step
        subject.noun = TrimNoun::moment;
        subject.isReady = [ready = own->isReady] { return ready; };
        subject.isLoading = [loading = own->isLoading] { return loading; };
        return subject;
    };
    target.announce = announceTrim;
    window.publishTrimTarget(this, std::move(target));
    window.publishRowSelection(this, [self]() -> std::optional<WindowState::RowSelectionMenu> {
        const auto rows = self ? self->trackSelectionFocus() : std::nullopt;
        if (!rows) return std::nullopt;
        return WindowState::RowSelectionMenu{rows->count, rows->mergeSelected, rows->deleteSelected};
    });
    // Every change of the moment or row selection, and of the moment they trim, comes with
    // `changed`; the menu bar's keys and counted titles follow it.
    connect(this, &TimelineSession::changed, &window.menuNotice(), &MenuNotice::raise, Qt::UniqueConnection);
}

// An active timeline without selected rows still answers, with a count of 0; an inactive one
// answers nothing.
std::optional<TimelineSession::TrackSelectionFocus> TimelineSession::trackSelectionFocus() const {
    if (!isActive()) return std::nullopt;
    auto* self = const_cast<TimelineSession*>(this);
    return TrackSelectionFocus{std::string(toString(*hostScreen)), static_cast<int>(rowSelection_.rows.size()),
                               [self] { self->deleteSelectedRows(); }, [self] { self->mergeSelectedRows(); }};
}

// ---- Deletion, layer clearing, duplication ----

void TimelineSession::requestDelete(const std::vector<Moment>& list) {
    if (list.empty()) return;
    if (window_.confirmBeforeDelete()) {
        pendingDelete_ = list;
        emit deleteConfirmationRequested();
        return;
    }
    deleteMoments(list);
}

void TimelineSession::deleteSelectedMoments() {
    if (auto list = selectedMoments(); !list.empty()) requestDelete(list);
}

void TimelineSession::requestClearLayers(const std::vector<Moment>& list) {
    // Moments without layers are dropped first, so nobody is asked to confirm a clearing that
    // would do nothing, and the step's title counts just the moments affected.
    std::vector<Moment> kept;
    for (const auto& m : list)
        if (!m.layers.empty()) kept.push_back(m);
    if (kept.empty()) return;
    if (window_.confirmBeforeDelete()) {
        pendingClearLayers_ = std::move(kept);
        emit clearLayersConfirmationRequested();
        return;
    }
    clearLayers(kept);
}

// The exchange empties the pending list before the work starts. A second confirmation then passes
// an empty list, on which deleteMoments() returns at once.
void TimelineSession::confirmDelete() { deleteMoments(std::exchange(pendingDelete_, {})); }
void TimelineSession::cancelDelete() { pendingDelete_.clear(); }
void TimelineSession::confirmClearLayers() { clearLayers(std::exchange(pendingClearLayers_, {})); }
void TimelineSession::cancelClearLayers() { pendingClearLayers_.clear(); }

void TimelineSession::deleteMoments(const std::vector<Moment>& list) {
    const MomentStore db = momentStore();
    if (!db || list.empty()) return;
    // One transaction; what it removed (notes and cell colours included) is what undo restores.
    auto removed = db.removeMoments(idsOf(list));
    if (!removed) {
        report(ToastText::key("Couldn't delete the moments — nothing was changed."), DiagnosticSeverity::error);
        return;
    }
    auto kept = std::make_shared<std::vector<RemovedMoment>>(std::move(*removed));
    registerStep(
        countedTitle(list.size(), "Delete Moment", "Delete %lld Moments"),
        [this, db, kept] {
            const bool ok = db.restoreRemoved(*kept).has_value();
            postTagCreated();
            return ok;
        },
        [this, db, kept] {
            auto again = db.removeMoments(idsOf([&] {
                std::vector<Moment> ms;
                for (const auto& r : *kept) ms.push_back(r.moment);
                return ms;
            }()));
            // Redo replaces the saved records with what it removed this time, so the next undo
            // restores the moments as they were at this point.
            if (again) *kept = std::move(*again);
            postTagCreated();
            return again.has_value();
        });
    // Deleted ids must leave the selection, or it would go on counting moments that no longer
    // exist. Other selected moments stay selected.
    std::set<std::string> remaining = selectedMomentIds_;
    for (const auto& m : list) remaining.erase(m.id);
    setSelectedMomentIds(std::move(remaining));
    postTagCreated();
}

void TimelineSession::clearLayers(const std::vector<Moment>& list) {
    const MomentStore db = momentStore();
    if (!db || list.empty()) return;
    // Undo needs the full layers to put them back, while redo needs no more than their ids.
    std::vector<Layer> layers;
    std::vector<std::string> ids;
    for (const auto& m : list)
        for (const auto& layer : m.layers) {
            layers.push_back(layer);
            ids.push_back(layer.id);
        }
    // The layers of all the moments go in one call, so there is a single result to check before
    // the step is registered.
    if (!db.deleteLayers(ids)) {
        report(ToastText::key("Couldn't clear the layers — nothing was changed."), DiagnosticSeverity::error);
        return;
    }
    registerStep(
        countedTitle(list.size(), "Clear Layers", "Clear Layers on %lld Moments"),
        [this, db, layers] {
            const bool ok = db.restoreLayers(layers).has_value();
            postTagCreated();
            return ok;
        },
        [this, db, ids] {
            const bool ok = db.deleteLayers(ids).has_value();
            postTagCreated();
            return ok;
        });
    postTagCreated();
}

void TimelineSession::duplicateMoments(const std::vector<Moment>& list) {
    const auto game = currentGameId();
    const MomentStore db = momentStore();
    if (!game || !db || list.empty()) return;
    std::vector<std::string> copies;
    // A moment that can't be copied is skipped. If 2 of 3 succeed, the step is titled for 2 and
    // undo removes those 2.
    for (const auto& m : list)
        if (auto copy = db.createTag(m, *game)) copies.push_back(copy->id);
    if (copies.empty()) return;
    // Filled by undo and read by redo, which restores the same copies instead of making further
    // ones.
    auto removed = std::make_shared<std::vector<RemovedMoment>>();
    registerStep(
        countedTitle(copies.size(), "Duplicate Moment", "Duplicate %lld Moments"),
        [this, db, copies, removed] {
            auto taken = db.removeMoments(copies);
            if (taken) *removed = std::move(*taken);
            postTagCreated();
            return taken.has_value();
        },
        [this, db, removed] {
            const bool ok = db.restoreRemoved(*removed).has_value();
            postTagCreated();
            return ok;
        });
    postTagCreated();
}

} // namespace vantorel
