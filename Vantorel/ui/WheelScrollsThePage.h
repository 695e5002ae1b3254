#pragma once

#include <QObject>

namespace vantorel {

// Inside a page that scrolls, the wheel over a slider, spin box or choice list scrolls the page
// unless the user has given that control the focus (clicked it, tabbed to it); only then does the
// wheel change its value. A slider keeps its value under the wheel on a page that cannot scroll
// too: the wheel goes on to what holds it.
// The wheel no longer gives such a control the focus either. Installed once for the application.
class WheelScrollsThePage : public QObject {
    Q_OBJECT
public:
    static void install();
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vantorel
