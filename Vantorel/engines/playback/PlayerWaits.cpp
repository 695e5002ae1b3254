/*
 * Waits for several players at once by racing their status signals against a timer. The signals,
 * the timer and an immediate check share one completion, which empties itself on first use, so
 * whichever comes first wins.
 */
#include "engines/playback/PlayerWaits.h"

#include <QTimer>

namespace vantorel {

namespace {

// Deleted players and players without an item count as settled, as does an empty list, so none of
// them can hold up the wait.
bool settled(const std::vector<QPointer<AnglePlayer>>& players) {
    for (const auto& player : players)
        if (player && player->hasItem() && player->status() == AnglePlayer::Status::unknown) return false;
    return true;
}

} // namespace

void whenPlayersSettle(QObject* context, const std::vector<AnglePlayer*>& players, double timeout,
                       std::function<void()> done) {
    auto guarded = std::make_shared<std::vector<QPointer<AnglePlayer>>>(players.begin(), players.end());
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
    auto complete = [finish, connections] {
        for (auto& c : *connections) QObject::disconnect(c);
        connections->clear();
        if (!*finish) return;
        // Moved out and cleared before the call, so a callback that leads back here finds nothing
        // left to run.
        auto call = std::move(*finish);
        *finish = nullptr;
        call();
    };
    for (const auto& player : *guarded) {
        if (!player) continue;
        connections->push_back(QObject::connect(player, &AnglePlayer::statusChanged, context, [guarded, complete] {
            if (settled(*guarded)) complete();
        }));
    }
    QTimer::singleShot(static_cast<int>(std::max(0.0, timeout) * 1000), context, complete);
    if (settled(*guarded)) QMetaObject::invokeMethod(context, complete, Qt::QueuedConnection);
}

} // namespace vantorel
