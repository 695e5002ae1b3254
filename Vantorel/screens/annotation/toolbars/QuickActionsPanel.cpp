/*
 * Puts a collapsible header over wrapping tiles that act on the manager's selected drawing. Each
 * tile asks the manager for the selection at the moment of the click, so the panel holds no
 * drawing between clicks. The handlers change the manager only; its selection, list and redraw
 * signals then lead to refresh, which decides what is enabled and how the lock tile reads.
 */
#include "screens/annotation/toolbars/QuickActionsPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "screens/annotation/toolbars/LayersPanel.h"
#include "services/AppLanguage.h"
#include "ui/FlowLayout.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

QuickActionsPanel::QuickActionsPanel(AnnotationManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
    setObjectName(QStringLiteral("quickActionsPanel"));
    // A QWidget subclass paints the background of its style sheet only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#quickActionsPanel { background: %1; border-radius: 10px; }"
                                 " #quickActionsPanel QPushButton[tile=\"true\"] { background: %2; color: %3;"
                                 " border: 1px solid %5; border-radius: 8px; padding: 10px 12px; text-align: left; }"
                                 " #quickActionsPanel QPushButton[tile=\"true\"]:disabled { color: %4; }")
                      .arg(theme.surfaceBackground.name(), theme.primaryBackground.name(), theme.primaryText.name(),
                           theme.disabled.name(), theme.secondaryBorder.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    auto* header = new SideCardHeader(AppLanguage::string("QUICK ACTIONS"), this);
    column->addWidget(header);
    tiles_ = new QWidget(this);
    // The tiles wrap onto more rows when their names are too long to sit side by side.
    auto* grid = new FlowLayout(tiles_, 8);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto tile = [&](const char* label, const char* symbol) {
        auto* b = new QPushButton(AppLanguage::string(label), tiles_);
        // The style sheet picks the tiles out by this property. It is set before the button is
        // first styled, because a later change would not restyle it by itself.
        b->setProperty("tile", true);
        b->setFont(scaledSystemFont(11, QFont::Medium));
        // The symbol in the caption colour, or the disabled colour on a tile that cannot act.
        QIcon icon;
        icon.addPixmap(Symbols::tinted(QString::fromLatin1(symbol), 12, theme.tertiaryText, devicePixelRatioF()));
        icon.addPixmap(Symbols::tinted(QString::fromLatin1(symbol), 12, theme.disabled, devicePixelRatioF()), QIcon::Disabled);
        b->setIcon(icon);
        b->setIconSize(QSize(12, 12));
        grid->addWidget(b);
        return b;
    };
    delete_ = tile("Delete Layer", "trash");
    duplicate_ = tile("Duplicate", "doc.on.doc");
    move_ = tile("Move", "arrow.up.and.down.and.arrow.left.and.right");
    lock_ = tile("Lock", "lock.rotation");
    column->addWidget(tiles_);
    connect(header, &QPushButton::clicked, this, [this, header] {
        // isHidden reads the tiles' own flag. isVisible would also be false while a parent is
        // hidden, and the toggle would then go the wrong way.
        tiles_->setVisible(tiles_->isHidden());
        header->setExpanded(!tiles_->isHidden());
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        const auto a = manager_.selectedAnnotation();
        // The lock is checked here because refresh enables this tile for a locked drawing too.
        if (!a || a->isLocked) return;
        manager_.deleteAnnotation(*a);
        // Cleared after the deletion, so that the selection does not keep the id of a drawing that
        // is gone.
        manager_.setSelectedAnnotationId(std::nullopt);
    });
    connect(duplicate_, &QPushButton::clicked, this, [this] {
        if (const auto a = manager_.selectedAnnotation()) manager_.duplicateAnnotation(*a);
    });
    // Moving is done with the pointer: the tile hands the surface the select tool.
    connect(move_, &QPushButton::clicked, this, [this] {
        const auto a = manager_.selectedAnnotation();
        if (!a || a->isLocked) return;
        manager_.setCurrentTool(AnnotationToolType::select);
        manager_.toolLocked = false;
    });
    connect(lock_, &QPushButton::clicked, this, [this] {
        if (const auto a = manager_.selectedAnnotation()) manager_.toggleLock(*a);
    });
    // The braced list needs both signals to have one and the same pointer type.
    for (auto signal : {&AnnotationManager::selectionChanged, &AnnotationManager::annotationsChanged})
        connect(&manager_, signal, this, &QuickActionsPanel::refresh);
    connect(&manager_, &AnnotationManager::redrawTriggerChanged, this, &QuickActionsPanel::refresh);
    // The connections report later changes only, so the first state is set here.
    refresh();
}

// With nothing selected all four tiles are disabled and the last reads "Lock". A locked drawing
// disables Move but leaves the lock tile enabled, since that tile is also the way to unlock.
void QuickActionsPanel::refresh() {
    const auto a = manager_.selectedAnnotation();
    delete_->setEnabled(a != nullptr);
    duplicate_->setEnabled(a != nullptr);
    move_->setEnabled(a && !a->isLocked);
    lock_->setEnabled(a != nullptr);
    lock_->setText(AppLanguage::string(a && a->isLocked ? "Unlock" : "Lock"));
}

} // namespace vantorel
