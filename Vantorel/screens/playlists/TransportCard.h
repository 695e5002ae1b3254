#pragma once

#include <functional>

#include <QAbstractButton>
#include <QWidget>

#include "ui/Binding.h"

class QHBoxLayout;

namespace vantorel {

class CustomVolumeSlider;
class RowSymbolButton;

// A black rounded card that lays out a player's transport pieces in one row. The pieces hold
// no playback state: playing, muting, volume and fullscreen are the caller's.
class TransportCard final : public QWidget {
    Q_OBJECT
public:
    explicit TransportCard(QWidget* parent = nullptr);
    // Appends a piece (the card takes ownership); a stretch is `addStretch`.
    void add(QWidget* piece);
    void addStretch();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QHBoxLayout* row_;
};

// A round-ended icon button of the transport; disabled, it draws in the disabled colour and
// ignores presses.
class TransportControlButton final : public QWidget {
    Q_OBJECT
public:
    TransportControlButton(const QString& icon, bool disabled, std::function<void()> action, QWidget* parent = nullptr);
    void setDisabled(bool disabled);
    RowSymbolButton* button() const { return button_; }

private:
    RowSymbolButton* button_;
};

// The round accent play button with the caller's symbol, in white.
class TransportPlayButton final : public QWidget {
    Q_OBJECT
public:
    TransportPlayButton(std::function<void()> action, const QString& icon, QWidget* parent = nullptr);
    void setIcon(const QString& icon);
    RowSymbolButton* button() const { return button_; }

private:
    RowSymbolButton* button_;
};

// The mute button and volume slider. The slider stays live while muted; what a change of volume
// does to muting is the caller's.
class TransportVolumeControl final : public QWidget {
    Q_OBJECT
public:
    TransportVolumeControl(bool isMuted, const QString& speakerIcon, Binding<float> value,
                           std::function<void()> onToggleMute, QWidget* parent = nullptr);
    void update(bool isMuted, const QString& speakerIcon);
    RowSymbolButton* muteButton() const { return mute_; }
    CustomVolumeSlider* slider() const { return slider_; }

private:
    RowSymbolButton* mute_;
    CustomVolumeSlider* slider_;
    Binding<float> value_;
    QString speakerIcon_;
};

// A text pill such as an item counter, shown unchanged and never squeezed.
class TransportCounterPill final : public QWidget {
    Q_OBJECT
public:
    explicit TransportCounterPill(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
};

// The "VIDEO" pill that marks video content.
class TransportVideoPill final : public QWidget {
    Q_OBJECT
public:
    explicit TransportVideoPill(QWidget* parent = nullptr);
};

// Enters or leaves fullscreen; its symbol and colour follow `isActive` only.
class TransportFullscreenButton final : public QWidget {
    Q_OBJECT
public:
    TransportFullscreenButton(bool isActive, std::function<void()> action, QWidget* parent = nullptr);
    void setActive(bool isActive);
    RowSymbolButton* button() const { return button_; }

private:
    RowSymbolButton* button_;
};

} // namespace vantorel
