/*
 * Moves moments by one common offset to line them up with the playhead, then words the outcome.
 * The stored moments become spans; the planner takes them with the mode, the chosen ids and the
 * footage length, and answers with a message or a shift. The times before and after the write are
 * both kept, so undo and redo write exact values instead of shifting again.
 */
#include <cmath>

#include "engines/tagging/MomentStore.h"
#include "screens/timeline/TimelineRows.h"
#include "screens/timeline/TimelineSession.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace AlignTexts {

ToastText refusal(MomentAlignment::Refusal reason, int64_t count) {
    switch (reason) {
    case MomentAlignment::Refusal::noAnchor: return ToastText::key("Select the moment to line up with the playhead first");
    case MomentAlignment::Refusal::beforeStart:
        return count == 1 ? ToastText::key("Can't align: a moment would start before the video does")
                          : ToastText::key("Can't align: %lld moments would start before the video does", {static_cast<long long>(count)});
    case MomentAlignment::Refusal::pastEnd:
        return count == 1 ? ToastText::key("Can't align: a moment would run past the end of the video")
                          : ToastText::key("Can't align: %lld moments would run past the end of the video",
                                           {static_cast<long long>(count)});
    }
    // Reached for a reason the switch doesn't list; without it the function could end without a
    // value.
    return ToastText::key("Select the moment to line up with the playhead first");
}

// The sign picks the wording: with a count of 3, -1500 gives the plural "earlier" text and 1500
// the "later" one.
ToastText result(int64_t count, int64_t shiftMs) {
    const std::string duration = MomentAlignment::shiftText(shiftMs, AppLanguage::currentLocale());
    if (count == 1)
        return ToastText::key(shiftMs < 0 ? "Moved the moment %@ earlier" : "Moved the moment %@ later", {duration});
    // The numbered placeholders let a translation put the duration before the count.
    return ToastText::key(shiftMs < 0 ? "Moved %1$lld moments %2$@ earlier" : "Moved %1$lld moments %2$@ later",
                          {static_cast<long long>(count), duration});
}

} // namespace AlignTexts

std::optional<int64_t> TimelineSession::playheadMs() const {
    const double seconds = window_.playerTime();
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    // The fraction is cut off, so 12.3456 s gives 12345 ms. The cap sits just below the largest
    // int64_t (about 9.22e18), because converting a larger double is undefined.
    return static_cast<int64_t>(std::min(seconds * 1000, 9e18));
}

void TimelineSession::alignToPlayhead(MomentAlignment::Mode mode, const std::set<std::string>& chosen) {
    const auto game = currentGameId();
    const MomentStore store = momentStore();
    if (!game || !store) return;
    const auto playhead = playheadMs();
    if (!playhead) {
        report(ToastText::key("Play or scrub to where the moment really starts, then align"), DiagnosticSeverity::warning);
        return;
    }
    std::vector<MomentAlignment::Span> spans;
    for (const auto& m : store.getMoments(*game)) spans.push_back({m.id, m.startTimestampMs, m.endTimestampMs});
    auto videos = gameStore().getVideosForGame(*game);
    // A failed read counts as a footage length of 0, the same as a game without videos.
    const int64_t footage = videos ? TimelineRows::footageLengthMs(*videos) : 0;
    const auto outcome = MomentAlignment::plan(spans, mode, chosen, *playhead, footage);
    using Kind = MomentAlignment::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::noMoments:
        report(ToastText::key("This game has no moments to align"), DiagnosticSeverity::info);
        return;
    case Kind::alreadyAligned:
        report(ToastText::key("Already lined up with the playhead"), DiagnosticSeverity::info);
        return;
    case Kind::refused: report(AlignTexts::refusal(outcome.reason, outcome.count), DiagnosticSeverity::warning); return;
    case Kind::shift: break;
    }
    // Read from the store by the planned ids, so undo returns to what was stored just before the
    // move.
    const auto before = store.momentTimes(outcome.ids);
    std::vector<MomentTimes> after;
    for (const auto& times : before) after.push_back(times.shifted(outcome.byMs));
    // An empty read means the times could not be read (or every moment vanished): nothing moved,
    // and saying "moved 0 moments" would report a failure as success.
    auto written = before.empty() ? std::expected<int64_t, DatabaseError>(std::unexpected(DatabaseError::noDatabase()))
                                  : store.setMomentTimes(after);
    // Leaves before any undo step is registered, so a move that wrote nothing can't be undone.
    if (!written || *written == 0) {
        report(ToastText::key("Couldn't move the moments — nothing was changed"), DiagnosticSeverity::error);
        return;
    }
    postTagCreated();
    // Serves undo and redo alike; the list of times passed in decides the direction.
    auto commit = [this, store](const std::vector<MomentTimes>& times) {
        if (!store.setMomentTimes(times)) return false;
        postTagCreated();
        return true;
    };
    registerStep(
        AppLanguage::string("Align to Playhead"), [commit, before] { return commit(before); },
        [commit, after] { return commit(after); });
    report(AlignTexts::result(*written, outcome.byMs), DiagnosticSeverity::success);
}

} // namespace vantorel
