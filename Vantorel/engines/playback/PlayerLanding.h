#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "engines/playback/AnglePlayer.h"
#include "engines/playback/PlaybackTime.h"

namespace vantorel {

class MediaPlayer;

// Opens one file on a caller's player, muted and paused on the start of a cut, with playback
// ending where the cut ends.
struct PlainPlayerLanding {
    struct Landed {
        CutWindow window;
        bool measured = false; // the file's own length was known in time
    };

    static constexpr double kDefaultTimeout = 4.0;

    // `done` runs once the player stands on the window's start, or the time-out passed.
    static void land(MediaPlayer* player, const std::filesystem::path& file, const PlaybackCut& cut,
                     std::optional<double> timeout, std::function<void(Landed)> done);
};

// A player's speed as the user chooses it (0.25 … 8), sound silenced above 2.5 times.
void setPlayerRate(double rate, MediaPlayer& player);

} // namespace vantorel
