#pragma once

#include <QWidget>

namespace vantorel {

// The first window: the home of the application, where analyses are created and opened.
class WelcomeWindow : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeWindow(QWidget* parent = nullptr);
};

} // namespace vantorel
