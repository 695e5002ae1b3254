#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace vantorel {

struct ThemeColors;

// The wizard's shared looks: cards, headings and option cards in the theme's colours.
struct WizardStyle {
    static QString card(const ThemeColors& colors, int radius = 12);
    static QLabel* heading(const QString& text, double size, const QString& color, bool semibold, QWidget* parent);
    // A button as tall as the texts laid out inside it need at its width, which they wrap to.
    static QPushButton* laidOutButton(QWidget* parent);
    // A plain button that looks like an option card with a radio mark.
    static QPushButton* optionCard(const QString& title, const QString& subtitle, bool chosen, QWidget* parent);
    static QString css(const QColor& color);
    // A fixed colour of the wizard ("9a9a9a", the done step's green) as it reads on `ground`:
    // itself where it stands out, darker on a light ground where it would not.
    static QColor fixedInk(const char* hex, const QColor& ground);
    // A one-pixel line across its parent.
    static QFrame* divider(const QColor& color, QWidget* parent);
};

} // namespace vantorel
