/*
 * Builds a block with a header row above a content widget, and shows or hides the content as an
 * outside flag says. The flag is read and written through the binding, so the block keeps no copy:
 * a click writes the opposite value and then calls refresh(), which updates the arrowhead and the
 * content's visibility. Code that changes the flag elsewhere has to call refresh() itself, as
 * nothing here listens for changes.
 */
#include "screens/velview/SidebarSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

SidebarSection::SidebarSection(const QString& title, const QString& icon, Binding<bool> isExpanded, QWidget* parent)
    : QWidget(parent), expanded_(std::move(isExpanded)) {
    const ThemeColors c = ThemeColors::current();
    setObjectName(QStringLiteral("sidebarSection"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#sidebarSection { background: %1; border-radius: 12px; }").arg(c.tertiaryBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    header->setSpacing(6);
    if (!icon.isEmpty()) {
        auto* symbol = new QLabel(this);
        symbol->setPixmap(Symbols::tinted(icon, 12, c.primaryText, devicePixelRatioF()));
        header->addWidget(symbol);
    }
    auto* label = new QLabel(title, this);
    // A title beside an icon is bold, one standing alone has normal weight.
    label->setFont(scaledSystemFont(12, icon.isEmpty() ? QFont::Normal : QFont::Bold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(c.secondaryText.name()));
    header->addWidget(label);
    header->addStretch();
    badge_ = new QLabel(this);
    badge_->hide();
    header->addWidget(badge_);
    toggle_ = new QToolButton(this);
    toggle_->setObjectName(QStringLiteral("sectionToggle"));
    toggle_->setAutoRaise(true);
    toggle_->setFocusPolicy(Qt::NoFocus);
    toggle_->setCursor(Qt::PointingHandCursor);
    toggle_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }").arg(c.tertiaryText.name()));
    toggle_->setFont(scaledSystemFont(11));
    // Writing the binding does not redraw this block, so refresh() follows. It reads the value
    // back, so the block shows what the binding really holds.
    connect(toggle_, &QToolButton::clicked, this, [this] {
        expanded_.set(!expanded_.get());
        refresh();
    });
    header->addWidget(toggle_);
    column->addLayout(header);
    content_ = new QWidget(this);
    contentLayout_ = new QVBoxLayout(content_);
    contentLayout_->setContentsMargins(8, 0, 8, 2);
    column->addWidget(content_);
    refresh();
}

void SidebarSection::refresh() {
    const bool open = expanded_.get();
    // The arrowhead points up while open and down while closed.
    toggle_->setText(open ? QStringLiteral("\u2303") : QStringLiteral("\u2304"));
    content_->setVisible(open);
}

} // namespace vantorel
