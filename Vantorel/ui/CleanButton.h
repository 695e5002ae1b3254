#pragma once

#include <QToolButton>

namespace vantorel {

// A button that is its label alone: no frame and no hover chrome; the label dims while the
// button is held down.
class CleanButton : public QToolButton {
public:
    static constexpr double kPressedOpacity = 0.7;

    explicit CleanButton(QWidget* parent = nullptr);

    double labelOpacity() const { return isDown() ? kPressedOpacity : 1.0; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vantorel
