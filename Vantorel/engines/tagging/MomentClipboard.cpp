/*
 * Holds one set of moments with their ids, source game and mode for a later paste. Copy and cut
 * both replace the whole content through the same step, and listeners are told only after every
 * field is set. Building a clip from a moment is separate and leaves the clipboard untouched.
 */
#include "engines/tagging/MomentClipboard.h"

namespace vantorel {

MomentClipboard& MomentClipboard::shared() {
    static auto* clipboard = new MomentClipboard(); // lives as long as the process
    return *clipboard;
}

void MomentClipboard::copy(std::vector<Moment> moments, std::string gameId) {
    fill(std::move(moments), std::move(gameId), Mode::copy);
}

void MomentClipboard::cut(std::vector<Moment> moments, std::string gameId) {
    fill(std::move(moments), std::move(gameId), Mode::cut);
}

void MomentClipboard::fill(std::vector<Moment> moments, std::string gameId, Mode mode) {
    sourceMomentIds_.clear();
    // The ids must be collected before the next line moves the moments away.
    for (const auto& m : moments) sourceMomentIds_.insert(m.id);
    moments_ = std::move(moments);
    mode_ = mode;
    sourceGameId_ = std::move(gameId);
    emit changed();
}

void MomentClipboard::clear() {
    moments_.clear();
    sourceMomentIds_.clear();
    sourceGameId_.reset();
    emit changed();
}

std::optional<Clip> MomentClipboard::clipFor(const Moment& moment, const std::string& gameId) {
    if (!moment.endTimestampMs) return std::nullopt;
    Clip clip;
    // The clip reuses the moment's id, and its creation time is the time of this call.
    clip.id = moment.id;
    clip.gameId = gameId;
    clip.startTimeMs = moment.startTimestampMs;
    clip.endTimeMs = *moment.endTimestampMs;
    clip.title = moment.momentCategory;
    clip.createdAt = Date::now();
    return clip;
}

} // namespace vantorel
