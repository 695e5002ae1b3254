/*
 * Merges bursts of view updates into one queued push, with a flag marking the push still to come.
 */
#include "ui/PoppedOutContentPusher.h"

#include <QPointer>

namespace vantorel {

PoppedOutContentPusher::PoppedOutContentPusher(std::function<void()> push, QObject* parent)
    : QObject(parent), push_(std::move(push)) {}

void PoppedOutContentPusher::viewUpdated() {
    if (scheduled_ || !push_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<PoppedOutContentPusher>(this)] {
            if (!self) return;
            // Cleared before the push, so an update made during it schedules another.
            self->scheduled_ = false;
            if (self->push_) self->push_();
        },
        Qt::QueuedConnection);
}

} // namespace vantorel
