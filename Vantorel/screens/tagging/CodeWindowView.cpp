/*
 * Fills the screen with one centred column of an icon, two lines of text and a button that leads
 * to the blueprints screen. The constructor does all the work: it reads the theme once, and the
 * view keeps no pointers of its own, since Qt's parent links own the widgets. A press navigates
 * one turn of the event loop later.
 */
#include "screens/tagging/CodeWindowView.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

CodeWindowView::CodeWindowView(NavigationState& navigation, QWidget* parent) : QWidget(parent) {
    const auto theme = ThemeColors::current();
    setObjectName(QStringLiteral("codeWindowView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#codeWindowView { background: %1; }").arg(theme.primaryBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(24);
    column->addStretch(1);
    auto* icon = new QLabel(this);
    icon->setPixmap(Symbols::tinted(QStringLiteral("rectangle.3.group"), 64, theme.tertiaryText, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    // The lambda captures the locals by reference and is called only inside this constructor. Each
    // call appends to the column, so the order of the calls is the order on screen.
    const auto text = [&](const char* key, double size, QFont::Weight weight, const QColor& color) {
        auto* label = new QLabel(AppLanguage::string(key), this);
        label->setFont(scaledSystemFont(size, weight));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    };
    text("Code Window", 32, QFont::Bold, theme.primaryText);
    text("Use the Blueprint Editor to design your coding canvas", 16, QFont::Normal, theme.tertiaryText);
    auto* open = new QPushButton(Symbols::icon(QStringLiteral("pencil.and.outline")),
                                 AppLanguage::string("Open Blueprint Editor"), this);
    open->setFont(scaledSystemFont(14, QFont::DemiBold));
    open->setCursor(Qt::PointingHandCursor);
    open->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                       " padding: 12px 24px; }")
                            .arg(theme.accent.name()));
    QPointer<NavigationState> target(&navigation);
    connect(open, &QPushButton::clicked, this, [target] {
        // The zero timer lets the click finish before the screen changes, because navigating may
        // remove this view and the button still handling the click. The inner check covers a
        // navigation state that went away in between.
        QTimer::singleShot(0, target, [target] {
            if (target) target->navigate(AppScreen::blueprints);
        });
    });
    column->addWidget(open, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

} // namespace vantorel
