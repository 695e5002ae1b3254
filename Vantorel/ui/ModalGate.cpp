/*
 * Records which dialogs are open in a set reached through a dynamic property of the top-level
 * window. Trackers add and remove their own id; a repeated insert or remove changes nothing and
 * emits nothing.
 */
#include "ui/ModalGate.h"

#include <QWidget>

namespace vantorel {

namespace {
constexpr const char* kProperty = "vantorelOpenDialogs";
}

void OpenDialogs::insert(const QUuid& id) {
    if (ids_.contains(id)) return;
    ids_.insert(id);
    emit changed();
}

void OpenDialogs::remove(const QUuid& id) {
    if (ids_.remove(id)) emit changed();
}

OpenDialogs* OpenDialogs::of(const QWidget* widget) {
    if (!widget) return nullptr;
    // A window without the property gives an invalid QVariant, which turns into a null pointer
    // here.
    return qobject_cast<OpenDialogs*>(widget->window()->property(kProperty).value<QObject*>());
}

void OpenDialogs::attach(QWidget* window, OpenDialogs* dialogs) {
    window->setProperty(kProperty, QVariant::fromValue(static_cast<QObject*>(dialogs)));
}

ModalGateTracker::ModalGateTracker(OpenDialogs* dialogs) : dialogs_(dialogs) {}

void ModalGateTracker::setOpen(bool isOpen) {
    if (isOpen == isOpen_) return;
    isOpen_ = isOpen;
    if (!dialogs_) return;
    if (isOpen) dialogs_->insert(gateId_);
    else dialogs_->remove(gateId_);
}

void ModalGateTracker::cameOnScreen() {
    if (dialogs_ && isOpen_) dialogs_->insert(gateId_);
}

void ModalGateTracker::leftScreen() {
    // isOpen_ stays as it was, so cameOnScreen can register the dialog again.
    if (dialogs_) dialogs_->remove(gateId_);
}

} // namespace vantorel
