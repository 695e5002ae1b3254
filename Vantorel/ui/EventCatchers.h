#pragma once

#include <functional>

#include <QCursor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QMimeData;
class QWidget;

namespace vantorel {

// What a drop gives: the first URL, else the first image; nothing else is taken.
struct DropPayload {
    enum class Kind { none, url, image };
    Kind kind = Kind::none;
    QUrl url;
    QImage image;

    static DropPayload of(const QMimeData& data);
};

// Takes drops of URLs and images on a widget and reports whether a drag hovers over it. A drop
// succeeds only when a callback takes what it carries; a hidden widget takes no drops and drops
// its hover highlight.
class DropCatcher final : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(bool)> onHoverChange;
        std::function<void(const QUrl&)> onDropURL;
        std::function<void(const QImage&)> onDropImage;
    };
    DropCatcher(QWidget* widget, Callbacks callbacks);
    void update(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

    // The drop answer for `data`: true only when a callback received it.
    bool perform(const QMimeData& data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHover(bool hovering);

    QPointer<QWidget> widget_;
    Callbacks callbacks_;
    bool hovering_ = false;
};

// Reports right clicks and Control+left clicks on a widget with their location (top-left
// origin), then lets the click go on to the widget as usual.
class RightClickCatcher final : public QObject {
    Q_OBJECT
public:
    RightClickCatcher(QWidget* widget, std::function<void()> onRightClick,
                      std::function<void(const QPointF&)> onRightClickAt = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> widget_;
    std::function<void()> onRightClick_;
    std::function<void(const QPointF&)> onRightClickAt_;
};

} // namespace vantorel
