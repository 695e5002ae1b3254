/*
 * Builds the sheet's widgets once and then keeps redrawing their changing parts from the model's
 * import wizard. Clicks change the wizard or the model, or run one of the two callbacks, and the
 * wizard's changed signal leads back to refresh(). The wizard must exist before the sheet is
 * built, because the constructor dereferences it and connects to it.
 */
#include "screens/configuration/ImportVideosSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "engines/configuration/ProjectConfigurationModel.h"
#include "engines/wizard/WizardState.h"
#include "screens/wizard/VideoAssignmentSection.h"
#include "screens/wizard/WizardStyle.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/SegmentedChoice.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

constexpr int kSheetWidth = 680;
constexpr int kSheetMaxHeight = 560;

} // namespace

ImportVideosSheet::ImportVideosSheet(ProjectConfigurationModel& model, std::function<void()> onCancel,
                                     std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent), model_(model) {
    const ThemeColors& c = ThemeManager::shared().colors();
    setObjectName(QStringLiteral("importVideosSheet"));
    setFixedWidth(kSheetWidth);
    setMaximumHeight(kSheetMaxHeight);
    // 560 * 3 / 4 gives 420, so the height can vary between 420 and 560 while the width stays
    // fixed.
    setMinimumHeight(kSheetMaxHeight * 3 / 4);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 16, 16, 16);
    bar->addWidget(WizardStyle::heading(AppLanguage::string("Add Videos"), 16, WizardStyle::css(c.primaryText), true, this));
    bar->addStretch(1);
    auto* cancel = new QPushButton(AppLanguage::string("Cancel"), this);
    // The callback is copied into the lambda, so it outlives the constructor's argument. It must
    // not be empty: calling an empty std::function throws.
    connect(cancel, &QPushButton::clicked, this, [onCancel] { onCancel(); });
    bar->addWidget(cancel);
    // Has no text yet; refresh() writes it together with the file count.
    add_ = new QPushButton(this);
    add_->setDefault(true);
    add_->setStyleSheet("QPushButton{background:" + WizardStyle::css(c.accent) +
                        "; color:white; border-radius:6px; padding:5px 14px;} QPushButton:disabled{background:" +
                        WizardStyle::css(c.surfaceBackground) + "; color:" + WizardStyle::css(c.tertiaryText) + ";}");
    connect(add_, &QPushButton::clicked, this, [onAdd] { onAdd(); });
    bar->addWidget(add_);
    column->addLayout(bar);
    column->addWidget(WizardStyle::divider(c.primaryBorder, this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* inner = new QWidget;
    auto* content = new QVBoxLayout(inner);
    content->setContentsMargins(16, 16, 16, 16);
    content->setSpacing(12);

    // Starts with no segments and a handler that does nothing; refresh() supplies the real ones
    // through update().
    choice_ = new SegmentedChoice(std::nullopt, false, {}, [](const QVariant&) {}, inner);
    choice_->setStyleSheet("QToolButton{color:" + WizardStyle::css(c.secondaryText) + "; background:" +
                           WizardStyle::css(c.surfaceBackground) + "; border:none; border-radius:5px; padding:4px 12px;}"
                           "QToolButton:checked{color:white; background:" + WizardStyle::css(c.accent) + ";}");
    content->addWidget(choice_);
    target_ = WizardStyle::heading(QString(), 11, WizardStyle::css(c.secondaryText), false, inner);
    content->addWidget(target_);

    auto* games = new QHBoxLayout;
    games->setSpacing(6);
    games->addWidget(WizardStyle::heading(AppLanguage::string("GAMES"), 10, WizardStyle::css(c.tertiaryText), true, inner));
    // The chips have a layout of their own so that refresh() can empty it without touching the
    // heading and the button on either side.
    chips_ = new QHBoxLayout;
    chips_->setSpacing(6);
    games->addLayout(chips_);
    addGame_ = new QPushButton(Symbols::tinted("plus", 11, c.accent), AppLanguage::string("Add Game"), inner);
    addGame_->setFlat(true);
    addGame_->setCursor(Qt::PointingHandCursor);
    addGame_->setFont(scaledSystemFont(11, QFont::Medium));
    addGame_->setStyleSheet("color:" + WizardStyle::css(c.accent) + "; border:none;");
    // Nothing is redrawn here; a new chip appears when the wizard emits changed.
    connect(addGame_, &QPushButton::clicked, this, [this] { model_.importWizard->addGame(); });
    games->addWidget(addGame_);
    games->addStretch(1);
    content->addLayout(games);

    section_ = new VideoAssignmentSection(*model_.importWizard, inner);
    content->addWidget(section_);
    content->addStretch(1);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);

    // Follows the wizard object that exists now, so the same one has to stay in the model while
    // the sheet is open.
    connect(model_.importWizard.get(), &WizardState::changed, this, &ImportVideosSheet::refresh);
    // Has to come last, since refresh() uses every widget made above.
    refresh();
}

// Reads the names back from the labels on screen, not from the wizard, so it tells what refresh()
// really drew.
QStringList ImportVideosSheet::chips() const {
    QStringList out;
    for (int i = 0; i < chips_->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(chips_->itemAt(i)->widget())) out << label->text();
    return out;
}

void ImportVideosSheet::refresh() {
    const ThemeColors& c = ThemeManager::shared().colors();
    const WizardState& wizard = *model_.importWizard;
    const long long count = static_cast<long long>(wizard.importedVideos.size());
    // A count of 1 gives "Add 1 Video"; 0 and 3 give "Add 0 Videos" and "Add 3 Videos".
    add_->setText(AppLanguage::string("Add %lld Video%@", std::nullopt, {count, std::string(count == 1 ? "" : "s")}));
    // Stays disabled while any file is still being read, even if others are ready.
    add_->setEnabled(count > 0 && wizard.videosBeingRead == 0);

    // New games get the arrangement choice; otherwise the line names the game the files go to.
    const bool hasNewGames = !model_.newImportGames().empty();
    choice_->setVisible(hasNewGames);
    if (hasNewGames)
        choice_->update(std::nullopt, model_.newGamesArrangement(),
                        {{false, ChoiceSegment::Face::word, localized("Camera angles")},
                         {true, ChoiceSegment::Face::word, localized("Merge into one timeline")}},
                        [this](const QVariant& value) { model_.setNewGamesArrangement(value.toBool()); });
    // Empty when there are new games or the model has no line to give; the label is then hidden
    // and its text cleared.
    const auto line = hasNewGames ? std::nullopt : model_.importTargetLine();
    target_->setVisible(line.has_value());
    target_->setText(QString::fromStdString(line.value_or(std::string())));

    // takeAt() hands over the layout item, and deleting the item does not delete its label, so
    // both are deleted. The loop ends when the empty layout returns null.
    while (QLayoutItem* item = chips_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& game : wizard.games) {
        auto* chip = new QLabel(QString::fromStdString(game.name), this);
        chip->setFont(scaledSystemFont(11, QFont::Medium));
        chip->setStyleSheet("color:" + WizardStyle::css(c.secondaryText) + "; background:" +
                            WizardStyle::css(c.surfaceBackground) + "; border-radius:5px; padding:3px 8px;");
        chips_->addWidget(chip);
    }
    section_->refresh();
}

} // namespace vantorel
