/*
 * Sets up a black video view and attaches a player at construction if one is given.
 */
#include "screens/playbook/PlaybookVideoPlayerView.h"

namespace vantorel {

PlaybookVideoPlayerView::PlaybookVideoPlayerView(MediaPlayer* player, QWidget* parent) : VideoPlayerView(parent) {
    setObjectName(QStringLiteral("playbookVideoPlayer"));
    setBackground(Qt::black);
    if (player) setPlayer(player);
}

} // namespace vantorel
