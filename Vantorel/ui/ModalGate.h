#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

class QWidget;

namespace vantorel {

// The ids of a window's open dialogs. The window's key router holds one and offers no key to
// the screen while it is not empty.
class OpenDialogs final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void insert(const QUuid& id);
    void remove(const QUuid& id);
    bool isEmpty() const { return ids_.isEmpty(); }
    bool contains(const QUuid& id) const { return ids_.contains(id); }
    qsizetype size() const { return ids_.size(); }

    // The set a window's views register with; none when the window has no key router.
    static OpenDialogs* of(const QWidget* widget);
    static void attach(QWidget* window, OpenDialogs* dialogs);

signals:
    void changed();

private:
    QSet<QUuid> ids_;
};

// One gated dialog: its id is in the window's set while the dialog is open and its view is
// on screen. Without a set (no key router) it does nothing.
class ModalGateTracker {
public:
    explicit ModalGateTracker(OpenDialogs* dialogs);
    const QUuid& gateId() const { return gateId_; } // for tests
    void setDialogs(OpenDialogs* dialogs) { dialogs_ = dialogs; }

    void setOpen(bool isOpen);   // the dialog's binding changed
    void cameOnScreen();         // registers at once when already open
    void leftScreen();           // always takes the id out
    bool isOpen() const { return isOpen_; }

private:
    QUuid gateId_ = QUuid::createUuid();
    QPointer<OpenDialogs> dialogs_;
    bool isOpen_ = false;
};

} // namespace vantorel
