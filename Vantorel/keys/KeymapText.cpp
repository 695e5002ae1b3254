/*
 * Two widgets that show the user's current keys as text, one as a single sentence and one as a row
 * of key caps with labels. Both constructors fall back to the shared store when given none,
 * subscribe to its changes and then call rebuild once for the first display. Each rebuild reads
 * the store's keymap anew, so neither widget keeps a copy that could go stale.
 */
#include "keys/KeymapText.h"

#include <QHBoxLayout>

#include "keys/KeycapView.h"
#include "keys/ShortcutStore.h"
#include "services/SettingsManager.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Rebuilds `target` after every keymap change and every change of the interface language.
template <typename Target>
void followKeymapAndLanguage(Target* target, ShortcutStore* store) {
    // Passing the target as context ends the connection when the widget is destroyed, so the
    // captured raw pointer is not used after that.
    QObject::connect(store, &ShortcutStore::keymapChanged, target, [target] { target->rebuild(); });
    QObject::connect(&SettingsManager::shared(), &SettingsManager::changed, target, [target](const QString& key) {
        if (key == "appLanguage") target->rebuild();
    });
}

} // namespace

KeymapText::KeymapText(Words words, ShortcutStore* store, QWidget* parent)
    : QLabel(parent), words_(std::move(words)), store_(store ? store : &ShortcutStore::shared()) {
    followKeymapAndLanguage(this, store_);
    rebuild();
}

void KeymapText::rebuild() { setText(QString::fromStdString(words_(store_->keymap(), std::nullopt))); }

ClipPlayerKeyHints::ClipPlayerKeyHints(bool isSingleClip, ShortcutStore* store, QWidget* parent)
    : QWidget(parent), isSingleClip_(isSingleClip), store_(store ? store : &ShortcutStore::shared()) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    followKeymapAndLanguage(this, store_);
    rebuild();
}

void ClipPlayerKeyHints::rebuild() {
    QLayout* row = layout();
    // Taking an item out of the layout does not delete its widget, which stays a child of this
    // strip, so the widget and the item are released separately.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    for (const auto& [key, label] : store_->keymap().clipPlayerHints(isSingleClip_)) {
        // Created without a parent; adding it to the row below hands it to this strip.
        auto* hint = new QWidget;
        hint->setObjectName(QString::fromStdString(label));
        auto* pair = new QHBoxLayout(hint);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(4);
        pair->addWidget(new KeycapView(QString::fromStdString(key)));
        auto* text = new QLabel(QString::fromStdString(label));
        text->setFont(scaledSystemFont(10));
        text->setStyleSheet(QString("color: %1;").arg(ThemeColors::current().tertiaryText.name()));
        text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred); // the whole hint, never a part
        pair->addWidget(text);
        row->addWidget(hint);
    }
}

} // namespace vantorel
