#pragma once

#include <QWidget>

namespace vantorel {

class NavigationState;

// The code window screen: an empty state that sends the user to the blueprint editor, where the
// canvas of tag buttons is designed.
class CodeWindowView : public QWidget {
    Q_OBJECT
public:
    explicit CodeWindowView(NavigationState& navigation, QWidget* parent = nullptr);
};

} // namespace vantorel
