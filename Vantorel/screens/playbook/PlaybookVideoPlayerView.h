#pragma once

#include "screens/video/VideoPlayerView.h"

namespace vantorel {

// The playbook's video surface: the stage's player letter-boxed on black. A view on screen swaps
// a new player in without a blank frame; one off screen attaches it at once.
class PlaybookVideoPlayerView final : public VideoPlayerView {
    Q_OBJECT
public:
    explicit PlaybookVideoPlayerView(MediaPlayer* player = nullptr, QWidget* parent = nullptr);
};

} // namespace vantorel
