#pragma once

#include <QToolButton>

namespace vantorel {

// The small button on a panel's title row that pops the panel out into a window of its own, or
// docks it back: its symbol and tip follow where the panel is.
class DockButton final : public QToolButton {
    Q_OBJECT
public:
    explicit DockButton(QWidget* parent = nullptr);
    void setPoppedOut(bool poppedOut);
    bool isPoppedOut() const { return poppedOut_; } // for tests

private:
    bool poppedOut_ = false;
};

} // namespace vantorel
