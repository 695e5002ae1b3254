/*
 * Handles selecting, renaming, merging, ordering and emptying rows. A row is the set of moments
 * that share a category, so renaming or merging rewrites categories and deleting a row deletes its
 * moments. A merge is a rename of several rows to one unused name, followed by the name editor.
 * The code reads filteredTracks_ for what is on screen and tracks_ or allMoments_ where hidden
 * rows count too. Row order belongs to the project and is changed through applyRowOrder().
 */
#include <algorithm>
#include <map>
#include <unordered_set>

#include <QString>

#include <unordered_set>

#include "engines/tagging/MomentStore.h"
#include "records/ListReorder.h"
#include "records/TimelineRowOrder.h"
#include "services/Tips.h"
#include "screens/timeline/TimelineRows.h"
#include "screens/timeline/TimelineServices.h"
#include "screens/timeline/TimelineSession.h"
#include "services/AppLanguage.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"

namespace vantorel {

namespace {

std::vector<std::string> names(const std::vector<TimelineTrack>& tracks) {
    std::vector<std::string> list;
    list.reserve(tracks.size());
    for (const auto& track : tracks) list.push_back(track.name);
    return list;
}

std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

} // namespace

void TimelineSession::tapRowLabel(const std::string& row, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    // Qt reports the Command key as ControlModifier on macOS; elsewhere this is Ctrl.
    const bool command = modifiers & Qt::ControlModifier;
    trackLabelClicks_.window = doubleClickInterval;
    if (trackLabelClicks_.registerClick(row, now(), shift || command)) {
        rowSelection_ = {{row}, row, selectedMomentIds_};
        openAllClips(row);
        emit changed();
        return;
    }
    if (shift || command) Tips::invalidate(Tip::timelineRows);
    // Shift wins when both keys are held.
    const auto mode = shift ? TimelineRowSelection::Mode::extend
                      : command ? TimelineRowSelection::Mode::toggle
                                : TimelineRowSelection::Mode::plain;
    // Gets the visible names in screen order, so a range can't take in rows the user doesn't see.
    rowSelection_.choose(row, mode, names(filteredTracks_), selectedMomentIds_);
    publishOverlayMoment();
    emit changed();
}

void TimelineSession::selectRow(const std::string& row) {
    // The third value records the moments selected right now; alignChoice() compares it later to
    // tell whether the rows were chosen last.
    rowSelection_ = {{row}, row, selectedMomentIds_};
    publishOverlayMoment();
    emit changed();
}

void TimelineSession::beginRowDrag(const std::string& row) {
    draggingTrackName_ = row;
    Tips::invalidate(Tip::timelineRows);
}

void TimelineSession::startRename(const std::string& row) {
    renameTrackText = row;
    renamingTrackName_ = row;
    emit renameStarted(QString::fromStdString(row));
    emit changed();
}

// The editor closes whatever was typed. Outer blanks are cut first, so " Goal " on the row Goal
// counts as unchanged and, like an empty name, writes nothing.
void TimelineSession::commitRename(const std::string& row) {
    const std::string text = trimmed(renameTrackText);
    renamingTrackName_.reset();
    emit changed();
    if (text.empty() || text == row) return;
    renameRows({row}, text, AppLanguage::string("Rename Row"));
}

void TimelineSession::cancelRename() {
    renamingTrackName_.reset();
    emit changed();
}

// Gives all the rows one name by rewriting their moments' categories. One row is a rename, several
// are a merge, and a name that another row already has joins the two. Answers false if there is no
// game, store or moment to change, or if a write fails.
bool TimelineSession::renameRows(const std::set<std::string>& rows, const std::string& to, const QString& undoTitle) {
    const auto game = currentGameId();
    const MomentStore db = momentStore();
    if (!game || !db) return false;
    const auto affected = moments(rows);
    if (affected.empty()) return false;
    std::map<std::string, std::string> before;
    // Kept per moment, because after a merge the shared name no longer tells which row a moment
    // came from.
    for (const auto& m : affected) before.emplace(m.id, m.momentCategory);

    // True when every row took the new name.
    auto rename = [db, gameId = *game, rows, to] {
        bool all = true;
        // Goes on after a failure, so some rows may have changed when this answers false; the
        // caller has to put them back.
        for (const auto& row : rows)
            if (row != to && !db.renameMomentCategory(gameId, row, to)) all = false;
        return all;
    };
    if (!rename()) {
        // All rows or none: those that took the name get their own back.
        (void)db.setMomentCategories(before);
        report(ToastText::key(rows.size() == 1 ? "Couldn't rename the row — nothing was changed."
                                               : "Couldn't merge the rows — nothing was changed."),
               DiagnosticSeverity::error);
        postTagCreated();
        emit changed();
        return false;
    }
    std::unordered_set<std::string> group(rows.begin(), rows.end());
    (void)applyRowOrder(TimelineRowOrder::insert(to, group, names(filteredTracks_), trackOrder_));
    registerUndo(
        undoTitle,
        [db, before, this] {
            (void)db.setMomentCategories(before);
            postTagCreated();
        },
        [rename, this] {
            (void)rename();
            postTagCreated();
        });
    // The selection holds names, so the old ones would point at no row. One renamed row in it is
    // enough to reduce the selection to the new name.
    if (std::ranges::any_of(rows, [&](const auto& r) { return rowSelection_.rows.contains(r); })) {
        rowSelection_.rows = {to};
        rowSelection_.anchor = to;
    }
    postTagCreated();
    emit changed();
    return true;
}

void TimelineSession::mergeRows(const std::set<std::string>& rows) {
    if (rows.size() < 2) return;
    // Taken from tracks_, not the filtered list, so the new name can't collide with a row that a
    // filter hides.
    std::set<std::string> existing;
    for (const auto& track : tracks_) existing.insert(track.name);
    const std::string name = TimelineRows::newRowName(existing);
    const QString title = rows.size() == 2
                              ? AppLanguage::string("Merge 2 Rows")
                              : AppLanguage::string("Merge %lld Rows", std::nullopt,
                                                    {FormatArgument(static_cast<long long>(rows.size()))});
    if (!renameRows(rows, name, title)) return;
    // The merged row goes straight into renaming with its provisional name; committing that name
    // unchanged writes nothing.
    renameTrackText = name;
    renamingTrackName_ = name;
    emit renameStarted(QString::fromStdString(name));
    emit changed();
}

void TimelineSession::moveRow(const std::string& row, int index) {
    const auto old = trackOrder_;
    const auto visible = names(filteredTracks_);
    const auto moved = TimelineRowOrder::move(row, index, visible, old);
    const auto reordered = ListReorder::apply(visible, moved, [](const std::string& n) { return n; });
    // Compares what is visible, so a move that leaves the screen as it was is neither stored nor
    // made undoable.
    if (reordered == visible) return;
    if (!applyRowOrder(moved)) return;
    refreshFilteredTracks();
    registerUndo(
        AppLanguage::string("Move Row"),
        [this, old] {
            applyRowOrder(old);
            postTagCreated();
        },
        [this, moved] {
            applyRowOrder(moved);
            postTagCreated();
        });
    postTagCreated();
}

// Writes to the store first and changes trackOrder_ only on success, so the order in memory
// doesn't run ahead of the saved one.
bool TimelineSession::applyRowOrder(const std::vector<std::string>& order) {
    const auto project = currentProjectId();
    const MomentStore db = momentStore();
    if (!project || !db) return false;
    if (!db.setTimelineRowOrder(order, *project)) return false;
    trackOrder_ = order;
    return true;
}

// Collects from allMoments_, so moments hidden by a filter are deleted with their row. Goes
// through requestDelete() and may therefore ask first.
void TimelineSession::deleteSelectedRows() {
    if (auto list = moments(rowSelection_.rows); !list.empty()) requestDelete(list);
}

void TimelineSession::mergeSelectedRows() { mergeRows(rowSelection_.rows); }

std::vector<Moment> TimelineSession::moments(const std::set<std::string>& rows) const {
    std::vector<Moment> list;
    for (const auto& m : allMoments_)
        if (rows.contains(m.momentCategory)) list.push_back(m);
    return list;
}

std::set<std::string> TimelineSession::momentIds(const std::set<std::string>& rows) const {
    return TimelineRows::momentIds(tracks_, rows);
}

// Plays the bars that pass the filters, in row order, starting with the first.
void TimelineSession::openAllClips(const std::string& row) {
    std::vector<std::string> ids;
    for (const auto& track : filteredTracks_)
        if (track.name == row) {
            for (const auto& segment : track.segments)
                if (segment.momentId) ids.push_back(*segment.momentId);
            break;
        }
    if (ids.empty()) return;
    services_.openClipsForMoments(ids, ids.front(), *window_.navigation);
}

void TimelineSession::clearLayersInRow(const std::string& row) {
    std::set<std::string> ids;
    for (const auto& track : filteredTracks_)
        if (track.name == row) {
            for (const auto& segment : track.segments)
                if (segment.momentId) ids.insert(*segment.momentId);
            break;
        }
    // Bars carry just ids, so the moments and their layers are looked up in allMoments_.
    std::vector<Moment> list;
    for (const auto& m : allMoments_)
        if (ids.contains(m.id)) list.push_back(m);
    requestClearLayers(list);
}

// With A and B selected, the menu on A acts on both and the menu on C on C alone.
std::set<std::string> TimelineSession::rowMenuTargets(const std::string& row) const {
    if (rowSelection_.rows.contains(row) && rowSelection_.rows.size() > 1) return rowSelection_.rows;
    return {row};
}

} // namespace vantorel
