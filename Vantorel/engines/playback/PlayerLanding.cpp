/*
 * Opens a file muted on the window of a cut and reports where it landed. land() opens first with
 * the recorded length, works the window out again once the file has loaded, and reopens only if
 * the start or the stop moved. Loading, failure and a timeout all end in the same finish callback.
 * What they share lives in a Landing that the lambdas keep alive after land() has returned.
 */
#include "engines/playback/PlayerLanding.h"

#include <QPointer>
#include <QTimer>

#include <cmath>
#include <memory>

#include "engines/playback/PlayerWaits.h"
#include "platform/media/MediaPlayer.h"

namespace vantorel {

void PlainPlayerLanding::land(MediaPlayer* player, const std::filesystem::path& file, const PlaybackCut& cut,
                              std::optional<double> timeout, std::function<void(Landed)> done) {
    // The file opens at once on the window its stored length gives; the player's own reading of
    // the file is the measurement, and only a window it changes opens the file a second time.
    struct Landing {
        CutWindow opened;
        bool reopened = false;
        QMetaObject::Connection loaded, failed;
    };
    auto landing = std::make_shared<Landing>();
    landing->opened = applyCut(cut, std::nullopt);
    QPointer<MediaPlayer> target(player);
    const QString path = QString::fromStdString(file.string());
    const auto open = [target, path, landing](const CutWindow& window) {
        landing->opened = window;
        MediaPlayer::LoadOptions options;
        // Playback stops at forwardEnd and not at window.end, which can be infinite or be filled
        // for a trim that names no end.
        if (window.start > 0) options.start = window.start;
        options.end = window.forwardEnd;
        target->load(path, options);
    };
    auto finish = callOnce<Landed>(std::function<void(Landed)>([landing, done](Landed landed) {
        // Both connections are cut before done runs, so a file that done loads into the same
        // player does not come back to this landing.
        QObject::disconnect(landing->loaded);
        QObject::disconnect(landing->failed);
        done(landed);
    }));
    landing->loaded = QObject::connect(player, &MediaPlayer::loaded, player, [target, cut, landing, open, finish] {
        const double length = target->duration();
        // A length matters only to a trim. For a plain starting point this stays empty, and the
        // landing is reported as not measured.
        const std::optional<double> measured =
            cut.trim && std::isfinite(length) && length > 0 ? std::optional(length) : std::nullopt;
        const CutWindow window = applyCut(cut, measured);
        // The flag allows one reopening: the second load goes on to finish even if the window
        // differs again.
        if (!landing->reopened && (window.start != landing->opened.start || window.forwardEnd != landing->opened.forwardEnd)) {
            landing->reopened = true;
            open(window);
            return;
        }
        finish({window, measured.has_value()});
    });
    landing->failed = QObject::connect(player, &MediaPlayer::loadFailed, player,
                                       [landing, finish] { finish({landing->opened, false}); });
    // The timeout is in seconds and the timer takes milliseconds, so 2.5 becomes 2500. It is
    // started once and covers a reopening too. With the player as context, the timer does not fire
    // after the player is destroyed.
    QTimer::singleShot(static_cast<int>(timeout.value_or(kDefaultTimeout) * 1000), player,
                       [landing, finish] { finish({landing->opened, false}); });
    player->setMuted(true);
    // Opening comes last, after the handlers are connected, so that neither a load nor a failure
    // can be missed.
    open(landing->opened);
}

void setPlayerRate(double rate, MediaPlayer& player) {
    // The sound test uses the clamped rate: 10 becomes 8 and is silenced, while exactly 2.5 stays
    // audible.
    const double clamped = clampedPlayerRate(rate);
    player.setRate(clamped);
    player.setSoundSilenced(clamped > kSilentAboveRate);
}

} // namespace vantorel
