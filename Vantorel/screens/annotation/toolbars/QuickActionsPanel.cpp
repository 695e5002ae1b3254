#include "screens/annotation/toolbars/QuickActionsPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "services/AppLanguage.h"
#include "ui/FlowLayout.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

QuickActionsPanel::QuickActionsPanel(AnnotationManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
    setObjectName(QStringLiteral("quickActionsPanel"));
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#quickActionsPanel { background: %1; border-radius: 10px; }"
                                 " #quickActionsPanel QPushButton[tile=\"true\"] { background: %2; color: %3; border: none;"
                                 " border-radius: 8px; padding: 10px 12px; text-align: left; }"
                                 " #quickActionsPanel QPushButton[tile=\"true\"]:disabled { color: %4; }")
                      .arg(theme.surfaceBackground.name(), theme.primaryBackground.name(), theme.primaryText.name(),
                           theme.disabled.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    auto* header = new QPushButton(AppLanguage::string("QUICK ACTIONS"), this);
    header->setFlat(true);
    header->setFont(scaledSystemFont(10, QFont::Bold));
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; text-align: left; }").arg(theme.quaternaryText.name()));
    column->addWidget(header);
    tiles_ = new QWidget(this);
    // The tiles wrap onto more rows when their names are too long to sit side by side.
    auto* grid = new FlowLayout(tiles_, 8);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto tile = [&](const char* label) {
        auto* b = new QPushButton(AppLanguage::string(label), tiles_);
        b->setProperty("tile", true);
        b->setFont(scaledSystemFont(11, QFont::Medium));
        grid->addWidget(b);
        return b;
    };
    delete_ = tile("Delete Layer");
    duplicate_ = tile("Duplicate");
    move_ = tile("Move");
    lock_ = tile("Lock");
    column->addWidget(tiles_);
    connect(header, &QPushButton::clicked, this, [this] { tiles_->setVisible(tiles_->isHidden()); });
    connect(delete_, &QPushButton::clicked, this, [this] {
        const auto a = manager_.selectedAnnotation();
        if (!a || a->isLocked) return;
        manager_.deleteAnnotation(*a);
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
    for (auto signal : {&AnnotationManager::selectionChanged, &AnnotationManager::annotationsChanged})
        connect(&manager_, signal, this, &QuickActionsPanel::refresh);
    connect(&manager_, &AnnotationManager::redrawTriggerChanged, this, &QuickActionsPanel::refresh);
    refresh();
}

void QuickActionsPanel::refresh() {
    const auto a = manager_.selectedAnnotation();
    delete_->setEnabled(a != nullptr);
    duplicate_->setEnabled(a != nullptr);
    move_->setEnabled(a && !a->isLocked);
    lock_->setEnabled(a != nullptr);
    lock_->setText(AppLanguage::string(a && a->isLocked ? "Unlock" : "Lock"));
}

} // namespace vantorel
