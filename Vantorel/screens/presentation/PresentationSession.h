#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include "platform/media/MediaPlayer.h"
#include "state/LaserPointerState.h"
#include "state/SlidePresentationTimer.h"

namespace vantorel {

enum class PresentationItemKind { clip, slide, video };

// Where a presentation stands in its list of items.
struct PresentationPosition {
    int index = 0;
    std::vector<PresentationItemKind> kinds;

    // "3/12": the item's number and the number of items.
    QString counterText() const { return QStringLiteral("%1/%2").arg(index + 1).arg(kinds.size()); }
    friend bool operator==(const PresentationPosition&, const PresentationPosition&) = default;
};

// What the audience picture shows: a player, a still image (a slide) or a view of the presenter's.
// A view passes to the audience window, which deletes it when it is replaced or the presentation ends.
struct ProjectedContent {
    enum class Kind { player, image, view };
    Kind kind = Kind::player;
    QPointer<MediaPlayer> mediaPlayer;
    QImage image;
    QPointer<QWidget> view;

    static ProjectedContent player(MediaPlayer* p) { return {Kind::player, p, {}, {}}; }
    static ProjectedContent still(QImage i) { return {Kind::image, {}, std::move(i), {}}; }
    static ProjectedContent hosted(QWidget* v) { return {Kind::view, {}, {}, v}; }
};

struct PresentationSteps {
    std::function<void()> next;
    std::function<void()> previous;
};

// What a presenting screen hands over when it starts; copied in.
struct PresentationSession {
    QUuid owner;
    QString clipInfo;
    std::optional<PresentationPosition> position;
    std::function<void(int)> onJumpTo;
    std::function<void()> onNext;
    std::function<void()> onPrevious;
    std::function<void()> onTogglePlayPause;
    std::function<bool()> isPlaying;
    std::function<bool()> isSeekable;
    std::function<void(double)> seekBy;
    std::function<void(double)> stepByTime;
    QPointer<LaserPointerState> laserState;
    QPointer<SlidePresentationTimer> slideTimer;
    std::optional<std::pair<double, double>> clipBounds; // seconds within the player's item
    QPointer<QWidget> controlBar;                        // passes to the audience like a view
    std::function<void()> onSessionEnded;
};

} // namespace vantorel
