#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/Clip.h"
#include "records/Moment.h"
#include "records/Note.h"

namespace vantorel {

// The tag of a quick clip made with In and Out marks.
inline constexpr const char* kQuickClipTag = "I/O Clip";

// The clip of a finished moment, as the clip player plays it and a video export writes it: the
// moment's exact span, its id and category; none for a moment still running.
std::optional<Clip> clipFromMoment(const Moment& moment);

// The clips of the requested moments, in the order asked (an id asked twice plays twice); ids of
// no moment and running moments are left out.
std::vector<Clip> clipsForMoments(const std::vector<std::string>& ids, const std::vector<Moment>& moments);

// The position of the first clip with this id; 0 when none has it.
int clipIndexOf(const std::vector<Clip>& clips, const std::string& id);

bool isQuickClip(const Clip& clip);

// The notes that belong to one of the players (a player attachment or the note's player), in
// their order; ids that read as UUIDs compare without regard to case.
std::vector<Note> playerNoteRows(const std::vector<Note>& notes, const std::vector<std::string>& playerIds);

// The text a quick note opens with: the filtered player's note, a quick clip's first
// moment-attached note, or the moment's own note; empty when none fits.
std::string quickNotePrefill(const std::vector<Note>& notes, const std::optional<std::string>& filterPlayerId,
                             bool quickClip);

// The layer groups the overlay settings offer for a moment: sorted, without repeats.
std::vector<std::string> overlayLayerTypes(const std::optional<Moment>& moment);

// The user-defaults key of one analysis's clip player overlay settings.
std::string clipPlayerOverlayKey(const std::string& projectId);

// "m:ss" of a millisecond time (whole seconds, minutes uncapped).
std::string clipClockText(int64_t milliseconds);

// Where the room presentation puts windows; plain rectangles in screen points.
struct ScreenRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};
// The window shrunk (never enlarged) to the audience screen's visible area and centred on the
// audience screen.
ScreenRect roomFrame(const ScreenRect& window, const ScreenRect& audienceVisible, const ScreenRect& audienceFull);
// The companion bar: 300 × 76, centred, 24 above the bottom of the coach's visible area. Top-left
// origin: y grows downwards.
ScreenRect companionFrame(const ScreenRect& coachVisible);

} // namespace vantorel
