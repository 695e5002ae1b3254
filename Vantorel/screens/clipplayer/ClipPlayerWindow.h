#pragma once

#include <QWidget>

namespace vantorel {

// The clip player's top-level window: tells its manager when it closes and when it leaves full
// screen; the manager decides the rest.
class ClipPlayerWindow : public QWidget {
    Q_OBJECT
public:
    explicit ClipPlayerWindow(QWidget* parent = nullptr);

    bool isFullScreenNow() const { return windowState().testFlag(Qt::WindowFullScreen); }

signals:
    void willClose(QWidget* window);
    void didExitFullScreen(QWidget* window);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
};

} // namespace vantorel
