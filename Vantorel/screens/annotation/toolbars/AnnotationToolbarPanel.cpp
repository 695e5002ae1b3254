#include "screens/annotation/toolbars/AnnotationToolbarPanel.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "screens/annotation/toolbars/AnnotationToolbar.h"
#include "services/AppLanguage.h"
#include "ui/ThemeColors.h"

namespace vantorel {

AnnotationToolbarPanel::AnnotationToolbarPanel(AnnotationManager& manager, DrawingHost host, QWidget* parent)
    : QWidget(parent), manager_(manager), host_(host) {
    setObjectName(QStringLiteral("annotationToolbarPanel"));
    setAttribute(Qt::WA_StyledBackground);
    const ThemeColors theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("#annotationToolbarPanel { background: %1; border-radius: 10px; }"
                                 " QToolButton#panelUndo, QToolButton#panelRedo { border: none; color: %2; }")
                      .arg(QColor(theme.primaryBackground.red(), theme.primaryBackground.green(),
                                  theme.primaryBackground.blue(), 230).name(QColor::HexArgb),
                           theme.secondaryText.name()));
    setFixedWidth(52);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    std::vector<AnnotationToolType> tools = {AnnotationToolType::select};
    for (int g = 0; g < 3; ++g)
        for (AnnotationToolType t : AnnotationToolbarRules::toolGroup(g)) tools.push_back(t);
    for (AnnotationToolType tool : tools) {
        auto* b = new AnnotationToolButton(tool, this);
        b->onSingleClick = [this, tool] { manager_.chooseTool(tool, false); };
        b->onDoubleClick = [this, tool] { manager_.chooseTool(tool, tool != AnnotationToolType::select); };
        buttons_.push_back(b);
        column->addWidget(b, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    undo_ = new QToolButton(this);
    undo_->setObjectName(QStringLiteral("panelUndo"));
    undo_->setText(QStringLiteral("↶"));
    undo_->setToolTip(AppLanguage::string("Undo"));
    redo_ = new QToolButton(this);
    redo_->setObjectName(QStringLiteral("panelRedo"));
    redo_->setText(QStringLiteral("↷"));
    redo_->setToolTip(AppLanguage::string("Redo"));
    connect(undo_, &QToolButton::clicked, this, [this] { manager_.undo(host_); });
    connect(redo_, &QToolButton::clicked, this, [this] { manager_.redo(host_); });
    column->addWidget(undo_, 0, Qt::AlignHCenter);
    column->addWidget(redo_, 0, Qt::AlignHCenter);
    connect(&manager_, &AnnotationManager::toolChanged, this, &AnnotationToolbarPanel::refresh);
    connect(&manager_, &AnnotationManager::historyChanged, this, &AnnotationToolbarPanel::refresh);
    connect(&manager_, &AnnotationManager::pendingClicksChanged, this, &AnnotationToolbarPanel::refresh);
    refresh();
}

void AnnotationToolbarPanel::refresh() {
    for (auto* b : buttons_) b->setChosen(b->tool() == manager_.currentTool());
    const bool pending = manager_.hasPendingClicks(host_);
    undo_->setEnabled(pending || manager_.hasUndoSteps());
    redo_->setEnabled(!pending && manager_.hasRedoSteps());
}

} // namespace vantorel
