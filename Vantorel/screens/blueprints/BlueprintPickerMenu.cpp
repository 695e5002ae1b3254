/*
 * Shows the chosen blueprint on a tool button and fills its menu from a stored copy of the
 * library. setLibrary replaces the list and the selected id, then rebuild derives the face and the
 * menu from both, so the two cannot drift apart. A pick runs a callback with the id and leaves
 * selectedId_ as it was; the face changes once the owner calls setLibrary again.
 */
#include "screens/blueprints/BlueprintPickerMenu.h"

#include <QFontMetrics>
#include <QMenu>

#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemedText.h"

namespace vantorel {

BlueprintPickerMenu::BlueprintPickerMenu(bool compact, Actions actions, QWidget* parent)
    : QToolButton(parent), compact_(compact), actions_(std::move(actions)), menu_(new QMenu(this)) {
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setMenu(menu_);
    const auto theme = ThemeColors::current();
    setIcon(Symbols::tintedIcon(QStringLiteral("doc.text"), theme.tertiaryText));
    const int padX = compact ? 10 : 12;
    const int padY = compact ? 6 : 8;
    const int radius = compact ? 6 : 8;
    setFont(compact ? scaledSystemFont(12, QFont::Medium) : scaledSystemFont(13, QFont::DemiBold));
    setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; border-radius: %3px;"
                                 " padding: %4px %5px; text-align: left; }")
                      .arg(theme.surfaceBackground.name(), theme.primaryText.name())
                      .arg(radius)
                      .arg(padY)
                      .arg(padX));
    if (!compact) setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rebuild();
}

// Searches library_ on each call, so an id that has left the library gives null, just as no id
// does. The pointer leads into library_ and dangles after the next setLibrary.
const Blueprint* BlueprintPickerMenu::current() const {
    if (!selectedId_) return nullptr;
    for (const auto& b : library_)
        if (b.id == *selectedId_) return &b;
    return nullptr;
}

void BlueprintPickerMenu::setLibrary(std::vector<Blueprint> library, std::optional<std::string> selectedId) {
    library_ = std::move(library);
    selectedId_ = std::move(selectedId);
    rebuild();
}

void BlueprintPickerMenu::rebuild() {
    const Blueprint* selected = current();
    QString title = selected ? QString::fromStdString(selected->name) : AppLanguage::string("Select Blueprint");
    // Measured with the font set in the constructor, which is why that is set before the first
    // rebuild. The arrow is appended after the cut and so survives it.
    if (compact_) title = QFontMetrics(font()).elidedText(title, Qt::ElideRight, 180); // one line
    setText(asTyped(title) + QStringLiteral("  \u2195"));

    // Clearing deletes the actions the menu owns, and their connections go with them.
    menu_->clear();
    for (const auto& b : library_) {
        auto* action = menu_->addAction(asTyped(QString::fromStdString(b.name)));
        if (b.isDefault) action->setIcon(Symbols::icon(QStringLiteral("star.fill")));
        action->setCheckable(true);
        action->setChecked(selectedId_ && b.id == *selectedId_);
        // Copied, because b refers into library_, which may be replaced before the action fires.
        const std::string id = b.id;
        connect(action, &QAction::triggered, this, [this, id] {
            if (actions_.onChoose) actions_.onChoose(id);
        });
    }
    menu_->addSeparator();
    if (selected && !selected->isDefault) {
        const std::string id = selected->id;
        menu_->addAction(Symbols::icon(QStringLiteral("star")),
                         asTyped(AppLanguage::string("Set '%@' as Default", std::nullopt, {selected->name})), this, [this, id] {
                             if (actions_.onSetDefault) actions_.onSetDefault(id);
                         });
    }
    if (actions_.onCreateNew)
        menu_->addAction(Symbols::icon(QStringLiteral("plus.circle")), AppLanguage::string("Create New Blueprint"), this,
                         [this] { actions_.onCreateNew(); });
}

} // namespace vantorel
