/*
 * Turns moments into playable clips, picks the notes that go with them, and computes texts and
 * window positions for the clip player. Notes are matched to players through isForPlayer, which
 * compares ids in canonical form, while moments and clips are looked up by exact id. The functions
 * keep no state and return new values.
 */
#include "records/ClipPlayerClips.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "records/MinutesSeconds.h"

namespace vantorel {

namespace {

bool looksLikeUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

// Gives a UUID one upper-case spelling so that two spellings compare equal; other ids come back
// unchanged and stay case-sensitive.
std::string canonicalId(const std::string& id) {
    if (!looksLikeUuid(id)) return id;
    std::string upper = id;
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// canonicalPlayer must already have been through canonicalId; a raw UUID with lower-case letters
// would never match.
bool isForPlayer(const Note& note, const std::string& canonicalPlayer) {
    for (const NoteAttachment& a : note.attachedTo)
        if (a.type == NoteAttachmentType::player && canonicalId(a.id) == canonicalPlayer) return true;
    return note.playerId && canonicalId(*note.playerId) == canonicalPlayer;
}

} // namespace

std::optional<Clip> clipFromMoment(const Moment& moment) {
    if (!moment.endTimestampMs) return std::nullopt;
    Clip clip;
    clip.id = moment.id;
    clip.gameId = moment.gameId;
    clip.startTimeMs = moment.startTimestampMs;
    clip.endTimeMs = *moment.endTimestampMs;
    clip.title = moment.momentCategory;
    clip.notes = moment.notes.value_or("");
    // isQuickClip reads this tag, so a moment of category "I/O Clip" becomes a quick clip.
    clip.tags = {moment.momentCategory};
    clip.createdAt = moment.createdAt;
    return clip;
}

std::vector<Clip> clipsForMoments(const std::vector<std::string>& ids, const std::vector<Moment>& moments) {
    std::map<std::string, const Moment*> byId;
    // emplace keeps the first moment when two share an id. The map points into moments, which
    // outlives it here.
    for (const Moment& m : moments) byId.emplace(m.id, &m);
    std::vector<Clip> clips;
    for (const std::string& id : ids) {
        const auto found = byId.find(id);
        if (found == byId.end()) continue;
        if (auto clip = clipFromMoment(*found->second)) clips.push_back(std::move(*clip));
    }
    return clips;
}

int clipIndexOf(const std::vector<Clip>& clips, const std::string& id) {
    const auto it = std::ranges::find(clips, id, &Clip::id);
    return it == clips.end() ? 0 : static_cast<int>(it - clips.begin());
}

bool isQuickClip(const Clip& clip) { return std::ranges::find(clip.tags, std::string(kQuickClipTag)) != clip.tags.end(); }

std::vector<Note> playerNoteRows(const std::vector<Note>& notes, const std::vector<std::string>& playerIds) {
    std::vector<std::string> wanted;
    for (const auto& id : playerIds) wanted.push_back(canonicalId(id));
    std::vector<Note> rows;
    // Looping over notes rather than players adds a note once even when it belongs to two wanted
    // players.
    for (const Note& note : notes)
        if (std::ranges::any_of(wanted, [&](const std::string& p) { return isForPlayer(note, p); })) rows.push_back(note);
    return rows;
}

std::string quickNotePrefill(const std::vector<Note>& notes, const std::optional<std::string>& filterPlayerId,
                             bool quickClip) {
    // The player filter wins over quickClip, and the first fitting note in list order supplies the
    // text.
    const auto fits = [&](const Note& note) {
        if (filterPlayerId) return isForPlayer(note, canonicalId(*filterPlayerId));
        if (quickClip)
            return std::ranges::any_of(note.attachedTo,
                                       [](const NoteAttachment& a) { return a.type == NoteAttachmentType::moment; });
        return note.isMomentNote();
    };
    const auto it = std::ranges::find_if(notes, fits);
    return it == notes.end() ? std::string() : it->content;
}

std::vector<std::string> overlayLayerTypes(const std::optional<Moment>& moment) {
    std::set<std::string> groups;
    // A layer whose value is missing or empty goes under "Ungrouped" whatever its layerType says.
    if (moment)
        for (const Layer& layer : moment->layers)
            groups.insert(layer.value && !layer.value->empty() ? layer.layerType : std::string("Ungrouped"));
    return {groups.begin(), groups.end()};
}

std::string clipPlayerOverlayKey(const std::string& projectId) { return "clipPlayerOverlayConfig_" + projectId; }

std::string clipClockText(int64_t milliseconds) { return minutesSecondsText(milliseconds / 1000); }

ScreenRect roomFrame(const ScreenRect& window, const ScreenRect& audienceVisible, const ScreenRect& audienceFull) {
    const double width = std::min(window.width, audienceVisible.width);
    const double height = std::min(window.height, audienceVisible.height);
    // The visible area limits the size, but the centre comes from the full screen: a 1600 × 900
    // window on a 1440 × 900 screen with 875 visible becomes 1440 × 875 at y 12.5.
    const double midX = audienceFull.x + audienceFull.width / 2;
    const double midY = audienceFull.y + audienceFull.height / 2;
    return {midX - width / 2, midY - height / 2, width, height};
}

ScreenRect companionFrame(const ScreenRect& coachVisible) {
    constexpr double kWidth = 300, kHeight = 76, kAboveBottom = 24;
    // For a visible area of 1440 × 900 at the origin this gives x 570 and y 800.
    return {coachVisible.x + coachVisible.width / 2 - kWidth / 2, coachVisible.y + coachVisible.height - kAboveBottom - kHeight,
            kWidth, kHeight};
}

} // namespace vantorel
