/*
 * Draws a bar for a multiple selection, with a count and buttons to clear, rename, copy, colour or
 * delete. The constructor builds the controls once and their handlers read fields_ at the moment
 * of a click, so setFields() can swap data and callbacks without reconnecting anything. refresh()
 * then updates the count, the copy menu and which buttons are visible or enabled. Deletion takes a
 * longer path, through askDeletion().
 */
#include "screens/playlists/ItemBulkActionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/playlists/ClipSheetStyle.h"
#include "screens/playlists/RowMenus.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/HexColor.h"
#include "ui/HoverProbe.h"
#include "ui/LayoutTools.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
// The action pill the bar's Rename, Copy and Set Color share: symbol and title on a surface.
QToolButton* actionPill(const QString& symbol, const char* title, std::optional<QColor> symbolColor, QWidget* parent) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* pill = new QToolButton(parent);
    pill->setText(ClipSheetStyle::literal(localized(title)));
    // Without a colour of its own the symbol takes the text colour.
    pill->setIcon(Symbols::tintedIcon(symbol, symbolColor.value_or(theme.primaryText)));
    pill->setIconSize(QSize(10, 10));
    pill->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pill->setFont(scaledSystemFont(11, QFont::Medium));
    pill->setCursor(Qt::PointingHandCursor);
    // The menu indicator is blanked so that pills with a menu look the same as the one without.
    pill->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 5px; "
                                       "padding: 5px 8px; } QToolButton:disabled { color: %3; } "
                                       "QToolButton::menu-indicator { image: none; width: 0; }")
                            .arg(theme.primaryText.name(), theme.surfaceBackground.name(), theme.disabled.name()));
    return pill;
}
} // namespace

ItemBulkActionBar::ItemBulkActionBar(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields)) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    count_ = ClipSheetStyle::text({}, 11, QFont::Medium, theme.secondaryText, this);
    top->addWidget(count_);
    top->addStretch(1);
    // An empty place between the count and the clear button, filled by setAccessory().
    accessorySlot_ = new QHBoxLayout;
    accessorySlot_->setContentsMargins(0, 0, 0, 0);
    top->addLayout(accessorySlot_);
    auto* clear = new RowSymbolButton(QStringLiteral("xmark.circle.fill"), 13, theme.tertiaryText, QSize(18, 18), this);
    connect(clear, &QAbstractButton::clicked, this, [this] {
        if (fields_.onClear) fields_.onClear();
    });
    clear_ = clear;
    top->addWidget(clear_);
    column->addLayout(top);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    rename_ = actionPill(QStringLiteral("pencil"), "Rename", theme.accent, this);
    connect(rename_, &QAbstractButton::clicked, this, [this] {
        if (fields_.onRename) fields_.onRename();
    });
    actions->addWidget(rename_);
    copy_ = actionPill(QStringLiteral("arrow.triangle.branch"), "Copy to Playlist", std::nullopt, this);
    // The menu opens on a plain press, as the button has no action of its own.
    copy_->setPopupMode(QToolButton::InstantPopup);
    // Created empty; refresh() fills it from the copy targets.
    copy_->setMenu(new QMenu(copy_));
    actions->addWidget(copy_);
    color_ = actionPill(QStringLiteral("paintpalette"), "Set Color", std::nullopt, this);
    color_->setPopupMode(QToolButton::InstantPopup);
    auto* colors = new QMenu(color_);
    // An empty optional is passed on unchanged, so the callback must accept a choice without a
    // colour.
    RowColorMenu::fill(colors, true, [this](std::optional<std::string> hex) {
        if (fields_.onSetColor) fields_.onSetColor(std::move(hex));
    });
    color_->setMenu(colors);
    actions->addWidget(color_);
    actions->addStretch(1);
    auto* remove = new RowSymbolButton(QStringLiteral("trash"), 12, HexColor::color("ff5252"), QSize(26, 26), this);
    remove->setFill(theme.surfaceBackground, 5);
    setHoverTip(remove, localized("Delete"));
    connect(remove, &QAbstractButton::clicked, this, &ItemBulkActionBar::askDeletion);
    delete_ = remove;
    actions->addWidget(delete_);
    column->addLayout(actions);
    // Comes after the controls exist, since refresh() uses them without null checks.
    refresh();
}

void ItemBulkActionBar::setFields(Fields fields) {
    fields_ = std::move(fields);
    refresh();
}

// Replaces the slot's content; null leaves it with nothing added.
void ItemBulkActionBar::setAccessory(QWidget* accessory) {
    clearLayout(accessorySlot_);
    if (accessory) accessorySlot_->addWidget(accessory);
}

void ItemBulkActionBar::refresh() {
    count_->setText(localized("%lld selected", {fields_.count}));
    QMenu* targets = copy_->menu();
    // Clearing first keeps repeated refreshes from piling up duplicate entries.
    targets->clear();
    for (const CopyTarget& target : fields_.copyTargets) {
        // Copied for the handler, because a reference into copyTargets would dangle once
        // setFields() replaces the list.
        const std::string id = target.id;
        targets->addAction(ClipSheetStyle::literal(QString::fromStdString(target.name)), this, [this, id] {
            if (fields_.onCopy) fields_.onCopy(id);
        });
    }
    copy_->setVisible(!fields_.copyTargets.empty());
    // The casts give the list a single element type. The clear button is left out, so a selection
    // without clips can still be dropped.
    for (QWidget* control : {static_cast<QWidget*>(rename_), static_cast<QWidget*>(copy_),
                             static_cast<QWidget*>(color_), static_cast<QWidget*>(delete_)})
        control->setEnabled(fields_.hasClips);
}

// Asks the owner for the question at click time; no provider or no question means nothing happens.
void ItemBulkActionBar::askDeletion() {
    if (!fields_.deletion) return;
    std::optional<RemovalQuestion> question = fields_.deletion();
    if (!question) return;
    // With confirmation switched off the removal runs at once and no alert appears.
    if (!SettingsManager::shared().confirmBeforeDelete()) {
        if (question->perform) question->perform();
        return;
    }
    // Kept in a member because this method returns without the question's answer in hand.
    asking_ = std::move(question);
    presentRemovalAlert(asking_, this);
}

// Lays the accent colour at 8 percent over the whole bar; child widgets are painted afterwards, on
// top of it.
void ItemBulkActionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor wash = ThemeManager::shared().colors().accent;
    wash.setAlphaF(0.08);
    painter.fillRect(rect(), wash);
}

} // namespace vantorel
