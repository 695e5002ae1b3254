// The playlist stage's transport: play and pause, skips, frame steps and speed on the staged clip or
// imported video, and stepping and browsing through the rows.
#include "screens/playlists/PlaylistTransport.h"

#include <algorithm>

#include "engines/export/PlaylistVideoExporter.h"
#include "engines/playback/AnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "records/PlayerTimes.h"
#include "state/AppScreen.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

std::string playlistTransportRateKey() { return std::string(toString(AppScreen::playlist)); }

} // namespace

PlaylistTransport::PlaylistTransport(ProjectContext& context, PlaylistManager& manager, Stage& importedVideo,
                                     Screen screen, QObject* parent)
    : QObject(parent), context_(context), manager_(manager), importedVideo_(importedVideo), screen_(std::move(screen)) {}

std::optional<int64_t> PlaylistTransport::stepTarget(bool forward, std::optional<int64_t> from) const {
    const auto answer = PlaylistStepTarget::next(from.value_or(-1),
                                                 forward ? PlaylistStepTarget::Direction::forward
                                                         : PlaylistStepTarget::Direction::backward,
                                                 static_cast<int64_t>(manager_.orderedItems().size()));
    return answer.stop ? std::nullopt : std::optional(answer.index);
}

void PlaylistTransport::previousItem() {
    if (const auto row = stepTarget(false, manager_.selectedRowIndex().value_or(0))) screen_.showRow(*row, true);
}

void PlaylistTransport::nextItem() {
    if (const auto row = stepTarget(true, manager_.selectedRowIndex())) screen_.showRow(*row, true);
}

bool PlaylistTransport::transportIsPlaying() const {
    // While the video loads: whether it will play once it is there.
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo)
        return importedVideo_.loadingKey() ? importedVideo_.wantsPlaying() : importedVideo_.isPlaying();
    const auto& players = context_.playerManager();
    return players.isPlaying() || players.stoppedBySwitch();
}

void PlaylistTransport::browseItems(bool forward) {
    if (const auto row = stepTarget(forward, manager_.selectedRowIndex())) screen_.showRow(*row, false);
}

void PlaylistTransport::stepToNextItem() {
    const bool playing = transportIsPlaying();
    if (const auto next = stepTarget(true, manager_.selectedRowIndex())) screen_.showRow(*next, playing);
}

void PlaylistTransport::stepToPreviousItem() {
    const auto row = manager_.selectedRowIndex();
    if (!row) return;
    const auto goBack = [&] {
        if (const auto previous = stepTarget(false, *row)) screen_.showRow(*previous, false);
    };
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo) {
        MediaPlayer* player = importedVideo_.currentPlayer();
        if (!player || !importedVideo_.shown()) return goBack();
        const double start = importedVideo_.shown()->window.start;
        if (PlaylistScreenRules::stepBackRestarts(player->currentTime() - start, !player->isPaused()))
            player->seek(start);
        else
            goBack();
        return;
    }
    const PlaylistClipWithMetadata* clip = screen_.stagedClip();
    if (!clip) return goBack();
    auto& players = context_.playerManager();
    const double start = static_cast<double>(clip->effectiveStartMs()) / 1000.0;
    if (PlaylistScreenRules::stepBackRestarts(players.currentTime() - start,
                                              players.isPlaying() || players.stoppedBySwitch()))
        players.seek(start, true);
    else
        goBack();
}

void PlaylistTransport::togglePlayPause() {
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo) {
        if (MediaPlayer* player = importedVideo_.currentPlayer()) player->isPaused() ? player->play() : player->pause();
        screen_.refreshTransport();
        return;
    }
    if (manager_.presentationMode->isEnabled) {
        screen_.togglePresentedPlayback();
    } else if (const PlaylistClipWithMetadata* clip = screen_.stagedClip()) {
        screen_.toggleClipPlayback(*clip);
    }
    screen_.refreshTransport();
}

void PlaylistTransport::skip(double seconds) {
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo) {
        if (MediaPlayer* player = importedVideo_.currentPlayer()) {
            const auto& window = importedVideo_.shown()->window;
            player->seek(std::clamp(player->currentTime() + seconds, window.start, window.end));
        }
        return;
    }
    const PlaylistClipWithMetadata* clip = screen_.stagedClip();
    if (!clip) return;
    auto& players = context_.playerManager();
    players.seek(PlaylistScreenRules::skipTarget(players.currentTime(), seconds, clip->effectiveStartMs(),
                                                 clip->effectiveEndMs()));
}

void PlaylistTransport::stepFrames(int frames) {
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo) {
        if (MediaPlayer* player = importedVideo_.currentPlayer()) {
            player->pause();
            player->stepFrames(frames);
        }
        return;
    }
    auto& players = context_.playerManager();
    players.pause();
    players.step(frames);
    // A step never shows footage outside the entry: it lands back on the window's edge.
    const PlaylistClipWithMetadata* clip = screen_.stagedClip();
    AnglePlayer* active = players.player(players.activePlayerIndex());
    if (!clip || !active) return;
    const double start = static_cast<double>(clip->effectiveStartMs()) / 1000.0;
    const double end = static_cast<double>(clip->effectiveEndMs()) / 1000.0;
    const double landed = active->reportedTime();
    if (landed < start) players.seek(start, true);
    else if (landed > end) players.seek(end, true);
}

void PlaylistTransport::stepFramesBySeconds(double seconds) {
    if (screen_.stageShown() == PlaylistScreenRules::Stage::customVideo) {
        if (MediaPlayer* player = importedVideo_.currentPlayer())
            stepFrames(static_cast<int>(VideoTransportKeys::frameCount(seconds, player->frameRate())));
        return;
    }
    stepFrames(static_cast<int>(VideoTransportKeys::frameCount(seconds, context_.playerManager().detectedFrameRate())));
}

void PlaylistTransport::setPlaybackSpeed(double rate) {
    auto& players = context_.playerManager();
    players.setPlaybackRate(rate);
    players.playbackRateByScreen[playlistTransportRateKey()] = rate;
    if (MediaPlayer* player = importedVideo_.currentPlayer()) player->setRate(std::clamp(rate, 0.25, 8.0));
    screen_.refreshTransport();
}

} // namespace vantorel
