#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/media/MediaPlayer.h"
#include "services/EngineScheduler.h"

namespace vantorel {

// Moves a presentation on by itself: half a second after an item played to its end, when the
// picture is still paused on that item and it is not the last, asks for the next row. Knows
// nothing of playbooks; the presenting window feeds it the ended keys. Main thread only.
template <typename Key>
class PresentationEndAdvance {
public:
    static constexpr double kPauseSeconds = 0.5;

    struct Standing {
        Key key;
        int index = 0;
        int itemCount = 0;
    };

    PresentationEndAdvance(std::function<MediaPlayer*()> onScreen, std::function<std::optional<Standing>()> standing,
                           std::function<void(int)> advance,
                           std::shared_ptr<EngineScheduler> scheduler = QtEngineScheduler::mainThread())
        : onScreen_(std::move(onScreen)), standing_(std::move(standing)), advance_(std::move(advance)),
          scheduler_(std::move(scheduler)) {}
    ~PresentationEndAdvance() { stop(); }
    PresentationEndAdvance(const PresentationEndAdvance&) = delete;
    PresentationEndAdvance& operator=(const PresentationEndAdvance&) = delete;

    bool isStopped() const { return stopped_; } // for tests

    void itemEnded(const Key& ended) {
        if (stopped_ || !standing_()) return;
        cancelWait();
        std::weak_ptr<bool> alive = alive_;
        waiting_ = scheduler_->schedule(kPauseSeconds, [this, alive, ended] {
            if (alive.expired()) return;
            waiting_.reset();
            settle(ended);
        });
    }

    // The ended item is still the one standing and not the last: the last stays on screen.
    static bool shouldAdvance(const Key& ended, const Standing& standing) {
        return ended == standing.key && standing.index < standing.itemCount - 1;
    }

    // Ends listening and any wait; a presentation that starts again builds a new one.
    void stop() {
        stopped_ = true;
        cancelWait();
    }

private:
    void cancelWait() {
        if (waiting_) scheduler_->cancel(*waiting_);
        waiting_.reset();
    }

    void settle(const Key& ended) {
        // A presenter who started the picture again keeps it.
        MediaPlayer* player = onScreen_();
        if (!player || (player->isLoaded() && !player->isPaused() && !player->isAtEnd())) return;
        const auto now = standing_();
        if (now && shouldAdvance(ended, *now)) advance_(now->index + 1);
    }

    std::function<MediaPlayer*()> onScreen_;
    std::function<std::optional<Standing>()> standing_;
    std::function<void(int)> advance_;
    std::shared_ptr<EngineScheduler> scheduler_;
    std::optional<EngineScheduler::TaskId> waiting_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool stopped_ = false;
};

} // namespace vantorel
