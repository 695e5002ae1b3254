/*
 * Counts the playing videos in one static shared by all players, and calls the screen saver only
 * when the count goes from 0 to 1 and back to 0. Each begin() needs its own end(); a refused
 * request is tried again only after the count has returned to 0.
 */
#include "platform/power/PlayingVideoHold.h"

#include <QString>

#include <utility>

#include "platform/power/KeepAwake.h"
#include "support/DiagnosticEvent.h"

namespace vantorel {

int PlayingVideoHold::playing_ = 0;
std::optional<uint32_t> PlayingVideoHold::cookie_;
bool PlayingVideoHold::toldUnavailable_ = false;

void PlayingVideoHold::begin() {
    if (++playing_ > 1) return;
    cookie_ = inhibitScreenSaver(QStringLiteral("Playing video"));
    if (cookie_ || toldUnavailable_) return;
    // Said once a run: a desktop without a screen saver service answers no play at all.
    toldUnavailable_ = true;
    CoreDiagnostics::report(DiagnosticSeverity::info, DiagnosticSubsystem::video,
                            "screen keep-awake unavailable: the session has no screen saver to hold off");
}

void PlayingVideoHold::end() {
    // A surplus end() is ignored; a negative count would make the next begin() miss the step to 1.
    if (playing_ == 0) return;
    if (--playing_ > 0) return;
    if (const auto cookie = std::exchange(cookie_, std::nullopt)) uninhibitScreenSaver(*cookie);
}

} // namespace vantorel
