#pragma once

class QWidget;

namespace vantorel {

class ThemeManager;
struct ThemeColors;

// Moves `root` and every widget in it from one palette's colours to another's: a colour of the
// old palette in a style sheet or a palette set on a part takes the same role's colour in the new
// one (its own alpha kept), and every part is drawn again. Nothing is built again, so what the
// window plays goes on.
void carryThemeColours(QWidget* root, const ThemeColors& from, const ThemeColors& to);

// Keeps a window whose parts took their colours when built in step with every later theme, at
// once and whole, by carrying its colours over on each change.
void followThemeInPlace(QWidget* window, ThemeManager& theme);

} // namespace vantorel
