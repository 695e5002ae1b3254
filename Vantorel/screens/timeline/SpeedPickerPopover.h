#pragma once

#include <functional>
#include <vector>

#include <QWidget>

namespace vantorel {

// The list of playback speeds, the current one checked; choosing one calls `onSelect` (which
// decides whether the list closes).
class SpeedPickerPopover : public QWidget {
    Q_OBJECT
public:
    SpeedPickerPopover(float currentSpeed, std::vector<float> speeds, std::function<void(float)> onSelect,
                       QWidget* parent = nullptr);
    // Opens the list above `anchor` as a popup; closing it from outside calls `closed`.
    static SpeedPickerPopover* popUp(QWidget* anchor, float currentSpeed, std::function<void(float)> onSelect,
                                     std::function<void()> closed);
    void choose(float speed) { onSelect_(speed); }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::function<void(float)> onSelect_;
    std::function<void()> closed_;
};

} // namespace vantorel
