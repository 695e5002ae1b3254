#pragma once

#include <cmath>
#include <memory>

#include "../playback/PlaybackTestSupport.h"
#include "app/engines/PlaybackFixtures.h"
#include "engines/playback/BuiltGameFootage.h"
#include "engines/playback/StretchPlayer.h"
#include "screens/compare/CompareSession.h"

namespace vantorel::test {

// A game filmed from two angles (frame-stamped 20 s at 25 fps) with two moments to compare, and
// the window's footage cache over it. Players decode without sound.
struct CompareGame : PlaybackGame {
    BuiltGameFootage footage;
    std::filesystem::path clip;

    void SetUp() override {
        PlaybackGame::SetUp();
        clip = playbackClip("angle-a-20s.mp4", 20);
        for (const char* angle : {"Baseline", "Sideline"})
            ASSERT_TRUE(database->saveVideo(gameId, clip.string(), angle, 20000, 25, 320, 180, "h264", std::nullopt,
                                            std::nullopt));
    }

    CompareSource source(const std::string& id, int64_t startMs, int64_t endMs, int angle = 0,
                         std::optional<std::string> gameId = std::nullopt) {
        CompareSource s;
        s.id = id;
        s.gameId = gameId.value_or(this->gameId);
        s.startMs = startMs;
        s.endMs = endMs;
        s.angle = angle;
        return s;
    }

    std::unique_ptr<CompareSession> session(std::vector<CompareSource> sources,
                                            MediaPlayer::VideoOutput output = MediaPlayer::VideoOutput::discard) {
        return std::make_unique<CompareSession>(std::move(sources),
                                                CompareFootage::games(&footage, &*database, root.path()),
                                                MediaPlayer::Options{output, QStringLiteral("null")});
    }

    // Opens the session (both loads, clock, speed, sound) and waits for it.
    static bool open(CompareSession& compare) {
        bool opened = false;
        compare.open([&] { opened = true; });
        return waitFor([&] { return opened; });
    }

    // Waits until the side's clock (set once a seek lands) reads `seconds`, within half a frame.
    static bool landsAt(CompareSession& compare, int side, double seconds) {
        return waitFor([&] { return std::abs(compare.sides()[side].player->time() - seconds) < 0.02; }, 5000);
    }
};

} // namespace vantorel::test
