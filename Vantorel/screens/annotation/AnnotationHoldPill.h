#pragma once

#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "state/AnnotationHoldRuntime.h"

class QLabel;

namespace vantorel {

class Keymap;
class KeymapText;
class ShortcutStore;

// Whole seconds the pill shows left: the stored count's remainder, rounded up, never below 0.
int holdPillSeconds(const AnnotationHoldRuntime::ActiveHold& hold);
// "<key> to skip" for the key bound to play/pause, else "Play to skip".
std::string holdSkipHint(const Keymap& keymap, const std::optional<std::string>& locale);

// The badge over the video while a hold runs: that the picture is holding, the seconds left and
// the key that skips it. Lets every click through to the drawings beneath. It sits in the top
// trailing corner of its parent, the picture.
class AnnotationHoldPill : public QWidget {
    Q_OBJECT
public:
    explicit AnnotationHoldPill(AnnotationHoldRuntime& runtime, ShortcutStore* store = nullptr, QWidget* parent = nullptr);

    QString countText() const;
    QString hintText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    // In the top trailing corner of the picture it is laid over (its parent).
    void place();

    QPointer<AnnotationHoldRuntime> runtime_;
    QLabel* icon_ = nullptr;
    QLabel* count_ = nullptr;
    KeymapText* hint_ = nullptr;
};

} // namespace vantorel
