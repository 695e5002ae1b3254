/*
 * Shows a content widget in a DismissableSheet and ends that presentation once. Both close() and
 * the sheet's own dismissal, through the binding, clear open_ and queue end(), which deletes the
 * sheet and then reports back.
 */
#include "screens/playlists/HostedSheet.h"

#include <QWidget>

#include "ui/DismissableSheet.h"

namespace vantorel {

HostedSheet::HostedSheet(QWidget* host, QWidget* content, std::function<void()> onClosed)
    : QObject(nullptr), content_(content), onClosed_(std::move(onClosed)) {
    sheet_ = new DismissableSheet(host,
                                  Binding<bool>{[this] { return open_; },
                                                [this](bool open) {
                                                    if (!open) close();
                                                }},
                                  [this]() -> QWidget* { return content_; });
    // The sheet owns the presentation: both go together.
    setParent(sheet_);
}

HostedSheet* HostedSheet::show(QWidget* host, QWidget* content, std::function<void()> onClosed) {
    return new HostedSheet(host, content, std::move(onClosed));
}

void HostedSheet::close() {
    if (!open_) return;
    open_ = false;
    // Later: the closing click or button is still being handled inside the content.
    QMetaObject::invokeMethod(this, &HostedSheet::end, Qt::QueuedConnection);
}

void HostedSheet::end() {
    // The callback is moved to a local before it runs. deleteLater() only schedules the deletion,
    // so this object still exists during the call.
    if (std::exchange(ended_, true)) return;
    auto closed = std::move(onClosed_);
    if (sheet_) sheet_->deleteLater();
    if (closed) closed();
}

} // namespace vantorel
