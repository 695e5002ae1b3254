/*
 * Turns clicks, rectangle drags, ruler clicks, keys and steps into one set of selected moment ids
 * and the seeks that go with it. Changes to the set pass through setSelectedMomentIds, which
 * ignores an equal set and otherwise lets selectionDidChange bring the host, window state, caches,
 * overlay and signals up to date. Seeks leave as notifications carrying the window's navigation
 * object, not as direct calls on the player. Stepping builds the event list afresh, finds the
 * current event from the selection and current clip, and hands its neighbour to jumpToEvent.
 */
#include <cmath>

#include "engines/tagging/MomentClipboard.h"
#include "keys/MenuShortcut.h"
#include "services/Tips.h"
#include "screens/timeline/TimelineGeometry.h"
#include "screens/timeline/TimelineServices.h"
#include "screens/timeline/TimelineSession.h"
#include "services/NotificationCenter.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"

namespace vantorel {

namespace {
// Seconds within which a second backward step counts as a repeat and moves on to the previous
// event.
constexpr double kShiftTabRepeat = 0.4;
// Distance in seconds, on either side of an event's start, at which the playhead counts as
// standing on it.
constexpr double kAtStartSeconds = 0.5;
} // namespace

void TimelineSession::setSelectedMomentIds(std::set<std::string> ids) {
    if (ids == selectedMomentIds_) return;
    selectedMomentIds_ = std::move(ids);
    selectionDidChange();
}

// State and caches are written before the signals go out, so a directly connected slot reads the
// new selection. The host callback runs earlier still, before the window state is updated.
void TimelineSession::selectionDidChange() {
    if (onSelectionChanged) onSelectionChanged(selectedMomentIds_);
    window_.state->selectedMomentIds = selectedMomentIds_;
    updateSelectedSegmentCache();
    publishOverlayMoment();
    emit selectionChanged();
    emit changed();
}

// Follows the smallest id, since the set is ordered: for {b, a} it caches the first bar of a. Both
// caches stay empty when that moment has no bar in the filtered rows.
void TimelineSession::updateSelectedSegmentCache() {
    cachedSelectedStart_.reset();
    cachedSelectedTrack_.reset();
    if (selectedMomentIds_.empty()) return;
    const std::string& id = *selectedMomentIds_.begin();
    for (const auto& track : filteredTracks_)
        for (const auto& segment : track.segments)
            if (segment.momentId == id) {
                cachedSelectedStart_ = segment.startTime;
                cachedSelectedTrack_ = track.name;
                return;
            }
}

std::optional<std::string> TimelineSession::singleSelectedRow() const {
    if (rowSelection_.rows.size() == 1) return *rowSelection_.rows.begin();
    return std::nullopt;
}

void TimelineSession::clickSegment(const TimelineSegment& segment, const std::optional<std::string>& row,
                                   Qt::KeyboardModifiers modifiers) {
    if (!segment.momentId) return;
    // The interval is a public field the host may change, so it is copied before every click is
    // judged.
    segmentClicks_.window = doubleClickInterval;
    const bool modified = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    if (segmentClicks_.registerClick(*segment.momentId, now(), modified)) {
        Tips::invalidate(Tip::timelineMoments);
        openClips(segment.momentId, selectionWhenClickBegan_);
        return;
    }
    // The first click of a double click already narrows the selection, so the earlier one is kept
    // for the second. With {a, b, c} selected, a click on b leaves {b}, yet the double click hands
    // {a, b, c} to openClips.
    selectionWhenClickBegan_ = selectedMomentIds_;
    selectSegment(segment, row, modifiers);
}

void TimelineSession::selectSegment(const TimelineSegment& segment, const std::optional<std::string>& row,
                                    Qt::KeyboardModifiers modifiers) {
    if (!segment.momentId) return;
    const std::string& id = *segment.momentId;
    if (row) {
        rowSelection_.momentsWhenChosen.reset();
        // A bar in a row that is already chosen leaves the row choice alone, so several chosen
        // rows do not collapse to one.
        if (!rowSelection_.rows.contains(*row)) {
            rowSelection_.rows = {*row};
            rowSelection_.anchor = *row;
        }
    }
    std::set<std::string> selection = selectedMomentIds_;
    // Shift wins over Control, but needs something to extend from. With an empty selection it
    // falls through to the toggle or the plain click below.
    if ((modifiers & Qt::ShiftModifier) && !selection.empty()) {
        selection = TimelineGeometry::rangeSelection(filteredTracks_, selection, segment.startTime);
    } else if (modifiers & Qt::ControlModifier) {
        // erase returns 0 when the id was not selected, and only then is it added: from {a, b}, b
        // gives {a} and c gives {a, b, c}.
        if (!selection.erase(id)) selection.insert(id);
    } else {
        selection = {id};
    }
    setSelectedMomentIds(std::move(selection));
    jump(id);
    // setSelectedMomentIds stays silent for an equal set, but the row choice above may still have
    // changed.
    emit changed();
}

void TimelineSession::jump(const std::string& momentId) {
    const Moment* target = moment(momentId);
    if (target == nullptr) return;
    window_.state->selectedClipId = momentId;
    NotificationCenter::shared().post(
        QStringLiteral("JumpToTag"),
        {{QStringLiteral("timestampMs"), QVariant::fromValue<qlonglong>(target->startTimestampMs)},
         {QStringLiteral("tagId"), QString::fromStdString(momentId)},
         {QString::fromLatin1(kObjectKey), QVariant::fromValue<QObject*>(window_.navigation)}});
}

void TimelineSession::openClips(const std::optional<std::string>& momentId,
                                std::optional<std::set<std::string>> selectionBefore) {
    if (!momentId) return;
    const std::set<std::string> before = selectionBefore.value_or(selectedMomentIds_);
    std::vector<std::string> ids;
    // Several moments open together only if the clicked one was among them; otherwise it opens
    // alone.
    if (before.size() > 1 && before.contains(*momentId)) {
        // Walking the loaded moments gives their order instead of the set's sorted ids, and drops
        // ids that are no longer loaded.
        for (const auto& m : allMoments_)
            if (before.contains(m.id)) ids.push_back(m.id);
        setSelectedMomentIds(before);
    } else {
        setSelectedMomentIds({*momentId});
        jump(*momentId);
        ids = {*momentId};
    }
    services_.openClipsForMoments(ids, *momentId, *window_.navigation);
}

void TimelineSession::applySelectionRectangle(QPointF from, QPointF to, double contentWidth, double rowsTop,
                                              Qt::KeyboardModifiers modifiers) {
    auto hits = TimelineGeometry::rectangleHits(filteredTracks_, from, to, contentWidth, rowsTop, totalDuration_);
    // Control adds to the selection. Without it the hits replace it, so a rectangle over nothing
    // clears it.
    if (modifiers & Qt::ControlModifier) hits.insert(selectedMomentIds_.begin(), selectedMomentIds_.end());
    setSelectedMomentIds(std::move(hits));
}

void TimelineSession::rulerClicked(double seconds) {
    double ms = seconds * 1000;
    // Converting a double outside the int64 range, or one that is not a number, is undefined,
    // hence the check and the clamp just inside the limit. 12.5 s becomes 12500 ms; a non-finite
    // time becomes 0.
    postSeek(std::isfinite(ms) ? static_cast<int64_t>(std::clamp(ms, -9e18, 9e18)) : 0);
    setSelectedMomentIds({});
}

// A single selected moment takes precedence over the playhead, and if it is not loaded the result
// is empty, with no fallback to the playhead. The moment is returned as a copy, so it outlives a
// reload.
std::optional<Moment> TimelineSession::overlayMoment() const {
    if (selectedMomentIds_.size() == 1) {
        const Moment* m = moment(*selectedMomentIds_.begin());
        return m ? std::optional(*m) : std::nullopt;
    }
    const auto id = overlayIndex_.momentAt(window_.playerTime(), singleSelectedRow());
    if (!id) return std::nullopt;
    const Moment* m = moment(*id);
    return m ? std::optional(*m) : std::nullopt;
}

void TimelineSession::publishOverlayMoment() {
    if (!onOverlayMomentChanged) return;
    const auto m = overlayMoment();
    const auto id = m ? std::optional(m->id) : std::nullopt;
    // Only ids are compared, so new contents under the same id are not announced here; applyLoaded
    // calls the callback itself for that case.
    if (id == lastOverlayMomentId_) return;
    // Stored before the callback runs, so a callback that leads back here finds the same id and
    // stops.
    lastOverlayMomentId_ = id;
    onOverlayMomentChanged(m);
}

std::vector<TimelineEventCursor::Event> TimelineSession::cursorEvents() const {
    return TimelineEventCursor::events(allMoments_, clips_, singleSelectedRow());
}

// ---- Keys and stepping ----

bool TimelineSession::handleKey(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers) {
    if (!isActive()) return false;
    if (qtKey == Qt::Key_Backspace || qtKey == Qt::Key_Delete || text == QChar(0x7f)) {
        if (selectedMomentIds_.empty()) return false;
        deleteSelectedMoments();
        return true;
    }
    const QString lower = text.toLower();
    const auto chord = KeyChord::fromQtKey(qtKey, static_cast<int>(modifiers), text.toStdString(), {});
    // Without exactly one selected moment and a current game, the chord is not consumed and the
    // checks below still run.
    if (chord && *chord == MenuShortcuts::chord(MenuShortcut::editNote)) {
        const auto game = currentGameId();
        if (selectedMomentIds_.size() == 1 && game) {
            NotificationCenter::shared().post(
                QStringLiteral("EditMomentNote"),
                {{QStringLiteral("momentId"), QString::fromStdString(*selectedMomentIds_.begin())},
                 {QStringLiteral("gameId"), QString::fromStdString(*game)},
                 {QString::fromLatin1(kObjectKey), QVariant::fromValue<QObject*>(window_.navigation)}});
            return true;
        }
    }
    const bool isK = qtKey == Qt::Key_K || lower == QLatin1String("k");
    if (isK && (modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier)) {
        // Selected moments take precedence; the chosen row is considered only when none are
        // selected.
        if (!selectedMomentIds_.empty()) {
            requestClearLayers(selectedMoments());
            return true;
        }
        if (const auto row = singleSelectedRow()) {
            // A chosen row can be hidden by the filters. Its layers are then left alone and the
            // key counts as unhandled.
            if (std::ranges::none_of(filteredTracks_, [&](const TimelineTrack& t) { return t.name == *row; })) return false;
            clearLayersInRow(*row);
            return true;
        }
    }
    return false;
}

void TimelineSession::step(bool backward) {
    const auto events = cursorEvents();
    if (events.empty()) return;
    std::optional<std::string> clipId;
    // The index stays 0 when there are no clips, so it must be checked before use.
    if (currentClipIndex_ >= 0 && currentClipIndex_ < static_cast<int>(clips_.size()))
        clipId = clips_[static_cast<size_t>(currentClipIndex_)].id;
    const auto current = TimelineEventCursor::current(events, selectedMomentIds_, clipId);
    if (backward && current) {
        const double time = window_.playerTime();
        // With an event starting at 10 s, a backward step from 14 s first returns to 10 s, while
        // one from 10.3 s goes on to the previous event. An unknown player time never counts as
        // being at the start.
        const bool atStart = std::isfinite(time) && std::fabs(time - current->startMs / 1000.0) < kAtStartSeconds;
        const bool recent = now() - lastShiftTabTime_ < kShiftTabRepeat;
        if (atStart || recent) {
            // A time in the far past ends the repeat, so the next backward step is judged afresh.
            lastShiftTabTime_ = -1e300;
        } else {
            lastShiftTabTime_ = now();
            postSeek(current->startMs);
            return;
        }
    }
    if (const auto next = TimelineEventCursor::step(events, current, backward)) jumpToEvent(*next);
}

void TimelineSession::jumpToEvent(const TimelineEventCursor::Event& event) {
    if (event.momentId) {
        setSelectedMomentIds({*event.momentId});
        jump(*event.momentId);
    }
    if (!event.clipId) {
        postSeek(event.startMs);
        return;
    }
    // An event whose clip is not in the list still seeks to its own start time.
    const auto clip = std::ranges::find_if(clips_, [&](const Clip& c) { return c.id == *event.clipId; });
    if (clip == clips_.end()) {
        postSeek(event.startMs);
        return;
    }
    // step() reads this index to find its place the next time.
    currentClipIndex_ = static_cast<int>(clip - clips_.begin());
    NotificationCenter::shared().post(QStringLiteral("JumpToClip"),
                                      {{QStringLiteral("startTimeMs"), QVariant::fromValue<qlonglong>(clip->startTimeMs)},
                                       {QStringLiteral("clipId"), QString::fromStdString(clip->id)},
                                       {QString::fromLatin1(kObjectKey), QVariant::fromValue<QObject*>(window_.navigation)}});
    emit changed();
}

} // namespace vantorel
