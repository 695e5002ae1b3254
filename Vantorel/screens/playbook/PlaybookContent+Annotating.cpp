/*
 * Turns annotating on and off for the selected clip or video item, waiting for the footage when
 * the stage is still loading it with no player yet.
 */
#include "screens/playbook/PlaybookContent.h"

#include <QPointer>

namespace vantorel {

void PlaybookContent::toggleAnnotating() {
    if (isAnnotating_) endAnnotating();
    else startAnnotating();
}

void PlaybookContent::startAnnotating() {
    const auto row = selectedClipRow();
    const bool clip = row && *row < static_cast<int64_t>(manager_.currentClips->size());
    if (!clip && !selectedVideoItem()) return;
    if (MediaPlayer* player = stage_.currentPlayer()) return beginAnnotating(player);
    if (!stage_.loadingKey()) return beginAnnotating(nullptr);
    // Drawing starts on the footage that is coming, not on the player it replaces.
    QPointer<PlaybookContent> self(this);
    // The QPointer makes the handler do nothing if this object is gone before the footage arrives.
    stage_.arrival = [self](MediaPlayer* player) {
        if (self) self->beginAnnotating(player);
    };
}

void PlaybookContent::beginAnnotating(MediaPlayer*) {
    isAnnotating_ = true;
    publish();
}

} // namespace vantorel
