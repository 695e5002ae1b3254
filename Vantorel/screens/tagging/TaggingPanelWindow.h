#pragma once

#include <functional>

#include <QRect>
#include <QWidget>

namespace vantorel {

// A region of the tagging screen moved into a floating window of its own ("Moments Template",
// "Timeline"). Closing it by any means hands the region back to the screen.
class TaggingPanelWindow : public QWidget {
    Q_OBJECT
public:
    TaggingPanelWindow(const QString& title, QSize minimumSize, std::function<void()> onClose,
                       QWidget* owner = nullptr);

    // Where each window opens on a screen's available area: centred, 50 points above its bottom.
    static QRect momentsPanelFrame(const QRect& available);
    static QRect timelineFrame(const QRect& available);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> onClose_;
};

} // namespace vantorel
