#pragma once

#include <QWidget>

#include "screens/video/VideoPlayerView.h"

namespace vantorel {

// An imported video item's player on the playlist screen and its stage: the picture fitted into
// the view on black to every edge, not on the grey of the game players.
class CustomVideoPlayerView final : public VideoPlayerView {
public:
    explicit CustomVideoPlayerView(QWidget* parent = nullptr) : VideoPlayerView(parent) { setBackground(Qt::black); }
};

} // namespace vantorel
