#pragma once

#include <QObject>

namespace vantorel {

// A click anywhere but in a text field ends the text editing of its window; the click itself
// always goes on to its target.
class OutsideClickFocus : public QObject {
    Q_OBJECT
public:
    static void install();
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vantorel
