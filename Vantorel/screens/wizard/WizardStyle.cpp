/*
 * Makes the wizard's styled widgets and style sheet fragments from theme colours. Colours become
 * text through css(), and optionCard() builds on laidOutButton() and heading(). Colours are
 * written into each widget when it is made, so a theme change needs new widgets. The widgets
 * belong to the parent passed in.
 */
#include "screens/wizard/WizardStyle.h"

#include <QHBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

// The form with alpha keeps translucent colours translucent, where the default name() would drop
// it. Opaque red gives "#ffff0000".
QString WizardStyle::css(const QColor& color) { return color.name(QColor::HexArgb); }

// These are bare declarations without a selector, so a widget styled with them passes its border
// and background on to its children. heading() and divider() switch the border off for that
// reason.
QString WizardStyle::card(const ThemeColors& colors, int radius) {
    return QString("background:%1; border:1px solid %2; border-radius:%3px;")
        .arg(css(colors.surfaceBackground), css(colors.secondaryBorder))
        .arg(radius);
}

QLabel* WizardStyle::heading(const QString& text, double size, const QString& color, bool semibold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(scaledSystemFont(size, semibold ? QFont::DemiBold : QFont::Normal));
    label->setStyleSheet("color:" + color + "; border:none; background:transparent;");
    label->setWordWrap(true);
    return label;
}

namespace {

// A push button sized by the texts laid out inside it: a plain button measures only its own
// (empty) text, which squeezed the title and detail lines into each other.
class WizardOptionCard : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The overrides here answer from the layout once one is set, and fall back to the button's own
    // measures before that.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override {
        // The total height includes the layout's margins, so wrapped lines are not cut at the
        // bottom edge.
        return layout() ? layout()->totalHeightForWidth(width) : QPushButton::heightForWidth(width);
    }
};

} // namespace

QColor WizardStyle::fixedInk(const char* hex, const QColor& ground) {
    return ThemeColors::legibleOn(QColor(QString::fromLatin1(hex)), ground);
}

QPushButton* WizardStyle::laidOutButton(QWidget* parent) {
    auto* button = new WizardOptionCard(parent);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // A parent layout asks for a height at a given width when the policy says so. Without this
    // flag, wrapped texts would get the height of the plain size hint.
    policy.setHeightForWidth(true);
    button->setSizePolicy(policy);
    return button;
}

// Mark, border and background are fixed by `chosen` here. A later click flips the checked state
// but not this look, so the caller has to build the card again to show a new choice.
QPushButton* WizardStyle::optionCard(const QString& title, const QString& subtitle, bool chosen, QWidget* parent) {
    const ThemeColors& c = ThemeManager::shared().colors();
    auto* button = laidOutButton(parent);
    button->setCheckable(true);
    button->setChecked(chosen);
    // The button's own text is empty, so a screen reader would have no name to read without this.
    button->setAccessibleName(title);
    button->setCursor(Qt::PointingHandCursor);
    QColor border = c.accent;
    border.setAlphaF(0.3);
    button->setStyleSheet(QString("QPushButton{text-align:left; border-radius:8px; border:1px solid %1; background:%2;}")
                              .arg(chosen ? css(border) : css(c.secondaryBorder),
                                   chosen ? css(c.primaryBackground) : "transparent"));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto* mark = new QLabel(chosen ? "\u25C9" : "\u25CB", button);
    // The unchosen mark is a state a user must see: held to 3:1 against the card.
    const QColor unchosen = ThemeColors::legibleOn(c.secondaryBorder, c.surfaceBackground, 3.0);
    mark->setStyleSheet("color:" + css(chosen ? c.accent : unchosen) + "; border:none; background:transparent;");
    mark->setFont(scaledSystemFont(14));
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(heading(title, 13, css(c.primaryText), true, button));
    texts->addWidget(heading(subtitle, 12, css(c.tertiaryText), false, button));
    row->addLayout(texts, 1);
    // Labels let the mouse through so that a click on the text presses the button beneath. This
    // has to follow the creation of all the labels, since it covers those that exist by now.
    for (auto* child : button->findChildren<QLabel*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setMinimumHeight(54);
    return button;
}

QFrame* WizardStyle::divider(const QColor& color, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet("background:" + css(color) + "; border:none;");
    return line;
}

} // namespace vantorel
