#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "engines/playback/AnglePlayer.h"

namespace vantorel {

// Runs `done` once, when every given player's item has left the unknown status (ready or
// failed) or when `timeout` seconds have passed, whichever comes first. Never sooner than the
// next turn of the event loop; nothing runs once `context` is gone.
void whenPlayersSettle(QObject* context, const std::vector<AnglePlayer*>& players, double timeout,
                       std::function<void()> done);

// Wraps a callback so that it runs at most once, whoever calls it.
template <typename... Args>
std::function<void(Args...)> callOnce(std::function<void(Args...)> f) {
    auto shared = std::make_shared<std::function<void(Args...)>>(std::move(f));
    return [shared](Args... args) {
        if (!*shared) return;
        auto call = std::move(*shared);
        *shared = nullptr;
        call(args...);
    };
}

} // namespace vantorel
