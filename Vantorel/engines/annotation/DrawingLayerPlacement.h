#pragma once

#include <optional>

#include <QMetaObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

namespace vantorel {

class MediaPlayer;

// Follows the shown size of a player's picture. Keeps the last positive size when the player
// loads another file or goes away, and announces only a real change.
class VideoPresentationSize : public QObject {
    Q_OBJECT
public:
    explicit VideoPresentationSize(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<QSizeF>& size() const { return size_; }
    // Starts, keeps or stops following a player (null stops).
    void observe(MediaPlayer* player);
    void offer(QSizeF size); // a size the player reported

signals:
    void sizeChanged(QSizeF size);

private:
    QPointer<MediaPlayer> player_;
    QMetaObject::Connection subscription_;
    std::optional<QSizeF> size_;
};

// Holds the drawing canvas stacked over a player and keeps it exactly on the picture, which the
// player shows letter- or pillar-boxed: the canvas gets the picture's rectangle.
class DrawingLayerPlacement : public QWidget {
    Q_OBJECT
public:
    explicit DrawingLayerPlacement(QWidget* parent = nullptr);

    void setContent(QWidget* canvas);
    void setPlayer(MediaPlayer* player) { picture_.observe(player); }
    const VideoPresentationSize& picture() const { return picture_; }
    QRectF contentRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QPointer<QWidget> content_;
    VideoPresentationSize picture_;
};

} // namespace vantorel
