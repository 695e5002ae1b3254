/*
 * Provides a checkable header button and the popup that edits the overlay settings of the open
 * playlist. toggle is the way in: it closes the popup held in the caller's pointer, or creates one
 * under the anchor. Each change in the panel goes straight to the manager, with no separate
 * confirm step, and the gate follows the popup's show and hide events.
 */
#include "screens/playbook/PlaybookOverlayPopover.h"

#include <algorithm>

#include <QScreen>
#include <QVBoxLayout>

#include "engines/playbook/PlaybookManager.h"
#include "screens/playbook/PlaybookClipOverlay.h"
#include "screens/video/VideoOverlayConfigPanel.h"
#include "services/AppLanguage.h"
#include "ui/HoverProbe.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

OverlayConfigButton::OverlayConfigButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("overlayConfigButton"));
    setAutoRaise(true);
    setCheckable(true);
    setIconSize(QSize(16, 16));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setHoverTip(this, AppLanguage::string("Configure Video Overlay"));
    refresh();
}

void OverlayConfigButton::setHasActiveFields(bool active) {
    if (active == hasActiveFields_) return;
    hasActiveFields_ = active;
    refresh();
}

void OverlayConfigButton::refresh() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    // The tint is part of the icon, so the icon is rebuilt whenever the flag flips, with the theme
    // colors as they are at that moment.
    setIcon(Symbols::tintedIcon(QStringLiteral("slider.horizontal.3"), hasActiveFields_ ? colors.accent : colors.primaryText));
}

PlaybookOverlayPopover::PlaybookOverlayPopover(PlaybookManager& manager, QWidget* anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint), manager_(manager), gate_(OpenDialogs::of(anchor)) {
    setObjectName(QStringLiteral("overlayPopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A click on the button that closes the popover only closes it, not opening it again.
    setAttribute(Qt::WA_NoMouseReplay);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    // The panel starts from the config and clips read here. The popup itself keeps a reference to
    // the manager, which therefore has to outlive it.
    panel_ = new VideoOverlayConfigPanel(manager_.currentOverlayConfig.get(),
                                         PlaybookClipOverlay::availableLayerTypes(manager_.currentClips.get()), this);
    panel_->setFixedWidth(kPanelWidth);
    column->addWidget(panel_);
    // Stored in the open playlist; the manager reports its own failures.
    panel_->onChange = [this](const OverlayConfig& config) { manager_.updateOverlayConfig(config); };
    panel_->onClose = [this] { close(); };
    gate_.setOpen(true);
    // Placement comes last because adjustSize can only measure the popup once the panel is in the
    // layout.
    place(anchor);
}

PlaybookOverlayPopover* PlaybookOverlayPopover::toggle(QPointer<PlaybookOverlayPopover>& open, PlaybookManager& manager,
                                                       QWidget* anchor) {
    if (open) {
        open->close();
        // With WA_DeleteOnClose the widget is deleted later, from the event loop, so the QPointer
        // would still hold the closing popup; clearing it lets the next toggle open a new one.
        open = nullptr;
        return nullptr;
    }
    open = new PlaybookOverlayPopover(manager, anchor);
    if (auto* button = qobject_cast<QAbstractButton*>(anchor); button && button->isCheckable()) {
        button->setChecked(true);
        // Tied to the popup's destruction rather than to this function, so the check mark also
        // goes off when a click elsewhere closes the popup.
        connect(open, &QObject::destroyed, button, [button] { button->setChecked(false); });
    }
    open->show();
    return open;
}

void PlaybookOverlayPopover::place(QWidget* anchor) {
    adjustSize();
    // Under the button, right edges aligned, kept on the button's screen.
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width() - width(), anchor->height()));
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // On a screen spanning 0 to 1919, a popup 324 wide starts at 1595 at most. The inner max
        // keeps the upper bound from falling below the lower one when the popup is wider than the
        // screen, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        // With no room below, the popup goes above, its lower edge at the button's top.
        if (at.y() + height() > room.bottom()) at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
    }
    move(at);
}

void PlaybookOverlayPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    gate_.cameOnScreen();
}

void PlaybookOverlayPopover::hideEvent(QHideEvent* event) {
    gate_.leftScreen();
    QWidget::hideEvent(event);
}

} // namespace vantorel
