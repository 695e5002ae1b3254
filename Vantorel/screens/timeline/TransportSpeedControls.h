#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "ui/ModalGate.h"

class QAbstractButton;
class QPushButton;

namespace vantorel {

class SpeedPickerPopover;

// Previous frame, next frame and the speed button with its chooser, for a host's transport row.
// The host owns the player: it passes the rate and takes the chosen rate and the frame steps.
class TransportSpeedControls : public QWidget {
    Q_OBJECT
public:
    using StepButtonBuilder = std::function<QAbstractButton*(const QString& symbol, std::function<void()> action)>;

    TransportSpeedControls(float rate, std::function<void(float)> onSetRate, std::function<void(int)> onStep,
                           StepButtonBuilder stepButton, QWidget* parent = nullptr);

    void setRate(float rate);
    float rate() const { return rate_; }
    QString rateText() const;
    bool isPickerOpen() const { return picker_ != nullptr; } // for tests
    SpeedPickerPopover* picker() const { return picker_; }
    QAbstractButton* previousFrameButton() const { return previous_; } // for tests
    QAbstractButton* nextFrameButton() const { return next_; } // for tests
    QPushButton* speedButton() const { return speed_; } // for tests
    void toggleSpeedPicker();

private:
    float rate_;
    std::function<void(float)> onSetRate_;
    QAbstractButton* previous_;
    QAbstractButton* next_;
    QPushButton* speed_;
    QPointer<SpeedPickerPopover> picker_;
    ModalGateTracker gate_{nullptr};
};

} // namespace vantorel
