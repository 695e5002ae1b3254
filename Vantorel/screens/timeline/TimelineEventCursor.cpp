/*
 * Merges moments and clips into one list ordered by start, finds the event that matches the
 * present selection, and steps from it to a neighbour. Callers build the list with events(), look
 * up a starting point with current() and pass both to step(). Nothing is kept between calls.
 */
#include "screens/timeline/TimelineEventCursor.h"

#include <algorithm>
#include <unordered_set>

namespace vantorel::TimelineEventCursor {

std::string Event::id() const {
    if (momentId) return *momentId;
    if (clipId) return *clipId;
    return std::to_string(startMs) + "-" + std::to_string(endMs.value_or(-1));
}

std::vector<Event> events(const std::vector<Moment>& moments, const std::vector<Clip>& clips,
                          const std::optional<std::string>& row) {
    std::vector<Event> list;
    std::unordered_set<std::string> claimed;
    for (const auto& moment : moments) {
        if (row && moment.momentCategory != *row) continue;
        Event event{moment.startTimestampMs, moment.endTimestampMs, moment.id, std::nullopt};
        // A moment claims a clip when both start and end agree to the millisecond, so one without
        // an end claims none. The first match wins; a second clip with the same times stays
        // unclaimed and gets its own event.
        if (moment.endTimestampMs) {
            const auto clip = std::ranges::find_if(clips, [&](const Clip& c) {
                return c.startTimeMs == moment.startTimestampMs && c.endTimeMs == *moment.endTimestampMs;
            });
            if (clip != clips.end()) {
                event.clipId = clip->id;
                claimed.insert(clip->id);
            }
        }
        list.push_back(std::move(event));
    }
    if (!row)
        for (const auto& clip : clips)
            if (!claimed.contains(clip.id)) list.push_back({clip.startTimeMs, clip.endTimeMs, std::nullopt, clip.id});
    // Being stable, the sort leaves moments ahead of unclaimed clips that start at the same time.
    std::ranges::stable_sort(list, {}, &Event::startMs);
    return list;
}

std::optional<Event> current(const std::vector<Event>& events, const std::set<std::string>& selected,
                             const std::optional<std::string>& currentClipId) {
    for (const auto& event : events)
        if (event.momentId && selected.contains(*event.momentId)) return event;
    // Without this test an empty clip id would equal the empty clipId of an event that has no
    // clip.
    if (currentClipId)
        for (const auto& event : events)
            if (event.clipId == currentClipId) return event;
    return std::nullopt;
}

std::optional<Event> step(const std::vector<Event>& events, const std::optional<Event>& from, bool backward) {
    if (events.empty()) return std::nullopt;
    const size_t n = events.size();
    std::optional<size_t> index;
    if (from) {
        // Compared by id rather than by all fields, so an event is still found after its times
        // have changed in a rebuilt list.
        const std::string identity = from->id();
        for (size_t i = 0; i < n; ++i)
            if (events[i].id() == identity) {
                index = i;
                break;
            }
    }
    // An event that has left the list is treated like no starting point.
    if (!index) return backward ? events.back() : events.front();
    if (backward) return events[*index == 0 ? n - 1 : *index - 1];
    return events[*index + 1 == n ? 0 : *index + 1];
}

} // namespace vantorel::TimelineEventCursor
