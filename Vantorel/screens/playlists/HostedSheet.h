#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;

namespace vantorel {

class DismissableSheet;

// One presentation of a sheet over a host widget: the content on a card over a dimmed area. It
// ends when `close()` is called or the dimmed area is clicked; then `onClosed` runs once and the
// sheet (with its content) goes.
class HostedSheet final : public QObject {
    Q_OBJECT
public:
    static HostedSheet* show(QWidget* host, QWidget* content, std::function<void()> onClosed = {});
    void close();
    bool isOpen() const { return open_; }
    QWidget* content() const { return content_; }

private:
    HostedSheet(QWidget* host, QWidget* content, std::function<void()> onClosed);
    void end();

    bool open_ = true;
    bool ended_ = false;
    QPointer<QWidget> content_;
    QPointer<DismissableSheet> sheet_;
    std::function<void()> onClosed_;
};

} // namespace vantorel
