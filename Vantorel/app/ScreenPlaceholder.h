#pragma once

#include <QWidget>

#include "state/AppScreen.h"

namespace vantorel {

class NavigationState;

// Stands where a screen that this version does not have yet would be: its name, under the
// navigation bar so the user can move on.
class ScreenPlaceholder : public QWidget {
    Q_OBJECT
public:
    ScreenPlaceholder(AppScreen screen, NavigationState& navigation, QWidget* parent = nullptr);
    // The screen's name as the user reads it ("Playback").
    static const char* title(AppScreen screen);
};

} // namespace vantorel
