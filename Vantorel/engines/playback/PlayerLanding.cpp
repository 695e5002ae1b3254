#include "engines/playback/PlayerLanding.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

#include "engines/playback/PlayerWaits.h"
#include "platform/media/MediaPlayer.h"
#include "movie/MediaProbe.h"

namespace vantorel {

void landPlayers(QObject* context, const std::vector<AnglePlayer*>& players, double seconds, double timeout,
                 std::function<void()> done) {
    const auto deadline = std::make_shared<QDeadlineTimer>(static_cast<qint64>(std::max(0.0, timeout) * 1000));
    std::vector<QPointer<AnglePlayer>> guarded(players.begin(), players.end());
    auto finish = callOnce<>(std::move(done));
    whenPlayersSettle(context, players, timeout, [context, guarded, seconds, deadline, finish] {
        std::vector<AnglePlayer*> ready;
        for (const auto& p : guarded)
            if (p && p->hasItem() && p->status() == AnglePlayer::Status::ready) ready.push_back(p);
        if (ready.empty() || !(seconds > 0)) {
            finish();
            return;
        }
        auto remaining = std::make_shared<size_t>(ready.size());
        for (AnglePlayer* p : ready)
            p->seek(seconds, true, [remaining, finish](bool) {
                if (--*remaining == 0) finish();
            });
        QTimer::singleShot(static_cast<int>(std::max<qint64>(0, deadline->remainingTime())), context, finish);
    });
}

void PlainPlayerLanding::land(MediaPlayer* player, const std::filesystem::path& file, const PlaybackCut& cut,
                              std::optional<double> timeout, std::function<void(Landed)> done) {
    const double limit = timeout.value_or(kDefaultTimeout);
    const auto deadline = std::make_shared<QDeadlineTimer>(static_cast<qint64>(limit * 1000));
    QPointer<MediaPlayer> target(player);
    auto open = callOnce<std::optional<double>>(
        std::function<void(std::optional<double>)>([target, file, cut, deadline, done](std::optional<double> measured) {
            if (!target) return;
            Landed landed{applyCut(cut, measured), measured.has_value()};
            target->setMuted(true);
            MediaPlayer::LoadOptions options;
            if (landed.window.start > 0) options.start = landed.window.start;
            options.end = landed.window.forwardEnd;
            auto finish = callOnce<>(std::function<void()>([landed, done] { done(landed); }));
            QObject::connect(target, &MediaPlayer::loaded, target, finish, Qt::SingleShotConnection);
            QObject::connect(target, &MediaPlayer::loadFailed, target, finish, Qt::SingleShotConnection);
            QTimer::singleShot(static_cast<int>(std::max<qint64>(0, deadline->remainingTime())), target, finish);
            target->load(QString::fromStdString(file.string()), options);
        }));
    if (!cut.trim) {
        open(std::nullopt);
        return;
    }
    // The file's own length, if it comes within the time left; the stored one otherwise.
    auto* watcher = new QFutureWatcher<std::optional<double>>(player);
    QObject::connect(watcher, &QFutureWatcher<std::optional<double>>::finished, watcher, [watcher, open] {
        open(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([file]() -> std::optional<double> {
        const auto info = probeMedia(file);
        if (!info || !(info->durationSeconds > 0)) return std::nullopt;
        return info->durationSeconds;
    }));
    QTimer::singleShot(static_cast<int>(std::max<qint64>(0, deadline->remainingTime() / 2)), player,
                       [open] { open(std::nullopt); });
}

void setPlayerRate(double rate, MediaPlayer& player) {
    const double clamped = clampedPlayerRate(rate);
    player.setRate(clamped);
    player.setSoundSilenced(clamped > kSilentAboveRate);
}

} // namespace vantorel
