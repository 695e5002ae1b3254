#pragma once

#include <QObject>

namespace vantorel {

// Raised by whatever a window offers its menu bar (a selection, a compare, a screen coming or
// going) when that offer may have changed; the bar listens and rebuilds, so that its keys and
// titles follow without a menu being opened.
class MenuNotice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void raise() { emit raised(); }

signals:
    void raised();
};

} // namespace vantorel
