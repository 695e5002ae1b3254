#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QToolButton;

namespace vantorel {

class UnifiedVideoPlayer;

// The timeline of a player: track, played part and knob; a press or drag scrubs to the pointer.
class PlayerScrubBar : public QWidget {
    Q_OBJECT
public:
    explicit PlayerScrubBar(QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return fraction_; }
    std::function<void(double)> onChange;
    std::function<void(double)> onEnd;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double fractionAt(double x) const;
    double fraction_ = 0;
};

// The controls of a unified player, below the picture or over it; they keep no state of their
// own and call the player's operations.
class UnifiedPlayerControls : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<float, 10> kSpeeds = {0.25f, 0.5f, 0.75f, 1, 1.5f, 2, 3, 4, 6, 8};

    UnifiedPlayerControls(UnifiedVideoPlayer& player, bool overlay, QWidget* parent = nullptr);
    bool isOverlay() const { return overlay_; }
    void refresh();
    void toggleSpeedPicker();
    void closeSpeedPicker();
    QString speedText() const;
    QString timeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QToolButton* symbolButton(const char* symbol, int iconSize, int box, bool accent);

    UnifiedVideoPlayer& player_;
    bool overlay_;
    bool hovering_ = false;
    PlayerScrubBar* bar_ = nullptr;
    QToolButton* playPause_ = nullptr;
    QLabel* time_ = nullptr;
    QPushButton* speed_ = nullptr;
    QToolButton* mute_ = nullptr;
    QSlider* volume_ = nullptr;
    QToolButton* present_ = nullptr;
    QPointer<QMenu> picker_;
};

} // namespace vantorel
