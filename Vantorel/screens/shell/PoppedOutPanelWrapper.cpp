/*
 * Builds the title row, divider and content column around a panel in its own window, and a small
 * toggle for the timeline. The wrapper only runs the dock-in callback it was given; moving the
 * content back is up to that callback. The toggle does not change on its own click: whoever
 * handles the click must call setCollapsed.
 */
#include "screens/shell/PoppedOutPanelWrapper.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

CollapseTimelineButton::CollapseTimelineButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(18, 18);
    // Sets the first icon and tooltip, which the field's default alone would not do.
    setCollapsed(false);
}

void CollapseTimelineButton::setCollapsed(bool collapsed) {
    collapsed_ = collapsed;
    setIcon(Symbols::tintedIcon(collapsed ? QStringLiteral("chevron.up.2") : QStringLiteral("chevron.down.2"),
                                ThemeColors::current().tertiaryText));
    setToolTip(AppLanguage::string(collapsed ? "Expand timeline" : "Collapse timeline"));
}

PoppedOutPanelWrapper::PoppedOutPanelWrapper(const QString& title, std::function<void()> onDockIn, QWidget* content,
                                             QWidget* parent)
    : QWidget(parent), content_(content) {
    const ThemeColors c = ThemeColors::current();
    setObjectName(QStringLiteral("poppedOutPanel"));
    setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name confines the background to the wrapper; a bare rule would cascade
    // into the content.
    setStyleSheet(QStringLiteral("#poppedOutPanel { background: %1; }").arg(c.primaryBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleRow = new QWidget(this);
    titleRow->setAttribute(Qt::WA_StyledBackground);
    titleRow->setStyleSheet(QStringLiteral("background: %1;").arg(c.secondaryBackground.name()));
    auto* row = new QHBoxLayout(titleRow);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* label = new QLabel(title, titleRow);
    label->setFont(scaledSystemFont(12, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(c.primaryText.name()));
    row->addWidget(label);
    row->addStretch();
    dockIn_ = new QPushButton(Symbols::tintedIcon(QStringLiteral("pip.exit"), c.secondaryText),
                              AppLanguage::string("Dock In"), titleRow);
    dockIn_->setObjectName(QStringLiteral("dockIn"));
    dockIn_->setFont(scaledSystemFont(10, QFont::Medium));
    dockIn_->setFocusPolicy(Qt::NoFocus);
    dockIn_->setCursor(Qt::PointingHandCursor);
    dockIn_->setToolTip(AppLanguage::string("Dock panel back into main window"));
    dockIn_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 0.5px solid %3; "
                                          "border-radius: 6px; padding: 4px 8px; }")
                               .arg(c.secondaryText.name(), c.surfaceBackground.name(), c.primaryBorder.name()));
    // With an empty callback the button does nothing.
    connect(dockIn_, &QPushButton::clicked, this, [action = std::move(onDockIn)] {
        if (action) action();
    });
    row->addWidget(dockIn_);
    column->addWidget(titleRow);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(c.primaryBorder.name()));
    column->addWidget(divider);
    if (content_) {
        // Reparenting makes the wrapper the content's owner, so the content is deleted along with
        // it unless it is given another parent first. Without content the frame has only its title
        // row and divider.
        content_->setParent(this);
        column->addWidget(content_, 1);
    }
}

// Children pass their Tab request up to here, and returning true tells Qt it has been dealt with,
// so focus stays where it is.
bool PoppedOutPanelWrapper::focusNextPrevChild(bool) { return true; }

} // namespace vantorel
