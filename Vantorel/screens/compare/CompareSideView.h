#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QHBoxLayout;
class QTimer;
class QToolButton;

namespace vantorel {

class CompareScrubber;
class CompareSession;
class LaserPointerState;
class PausedFrameLaser;
class CompareTransportButtons;
class SoftwareVideoRenderer;
class StretchPlayer;

// A side's picture on black: the video fitted into 16:9, a spinner while it loads, or why it
// can't be shown. Over a shown picture lies the side's laser, drawn while the side is paused;
// every view of the side shares its state, so the room sees what the card draws.
class ComparePicture final : public QWidget {
    Q_OBJECT
public:
    explicit ComparePicture(QWidget* parent = nullptr);
    void show(StretchPlayer* player, SoftwareVideoRenderer* picture, LaserPointerState* laser);
    // What the area shows now: "picture", "loading" or the notice's text.
    QString state() const;
    QImage frame() const;
    // Present only while the picture shows.
    PausedFrameLaser* laser() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QPointer<StretchPlayer> player_;
    QPointer<SoftwareVideoRenderer> picture_;
    QPointer<PausedFrameLaser> laser_;
    QPointer<LaserPointerState> laserState_;
    QMetaObject::Connection frames_;
    QTimer* spin_;
    int angle_ = 0;
};

// One card of the compare screen: the side's letter, clip and sound choice, its picture, and,
// while unlinked, its own transport. A click anywhere on the card makes the side the active one.
class CompareSideView final : public QWidget {
    Q_OBJECT
public:
    CompareSideView(CompareSession& session, int index, QWidget* parent = nullptr);

    // The card's height for a width: header, 16:9 picture and, while unlinked, the transport.
    int heightFor(int width) const;
    bool isActive() const;

    // For tests.
    QLabel* titleLabel() const { return title_; } // for tests
    QLabel* detailLabel() const { return detail_; } // for tests
    QLabel* gameLabel() const { return game_; }
    QToolButton* cameraButton() const { return camera_; } // for tests
    QToolButton* soundButton() const { return sound_; } // for tests
    QWidget* transportRow() const { return transport_; } // for tests
    CompareScrubber* scrubber() const { return scrubber_; } // for tests
    QLabel* timeLabel() const { return time_; }
    ComparePicture* picture() const { return picture_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refresh();
    void refreshTime();
    void bindPlayer();
    void activate();
    void watchClicks(QWidget* widget);

    CompareSession& session_;
    int index_;
    QPointer<StretchPlayer> player_;
    QMetaObject::Connection time_watch_;
    QHBoxLayout* headerRow_;
    QLabel* letter_;
    QWidget* badge_ = nullptr;
    QLabel* title_;
    QLabel* detail_;
    QLabel* game_;
    QToolButton* camera_;
    QToolButton* sound_;
    ComparePicture* picture_;
    QWidget* transport_;
    CompareTransportButtons* buttons_;
    CompareScrubber* scrubber_;
    QLabel* time_;
    double scrubLower_ = 0, scrubLength_ = 0;
    QString badgeShown_;
};

} // namespace vantorel
