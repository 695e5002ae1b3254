/*
 * Lets the user rebind keys, with the recording progress held in recorder_ and the bindings in the
 * ShortcutStore. A button or key press calls one of the small command methods, which passes it to
 * the recorder and then asks for a rebuild; row() draws what the recorder and the keymap say at
 * that moment. Rebuilds are queued and merged, and they replace the whole list, so no widget in it
 * may be kept across one. Changes to the store from elsewhere arrive through keymapChanged and
 * take the same route.
 */
#include "app/settings/KeyboardShortcutsSettings.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "keys/KeycapView.h"
#include "app/settings/SettingsConfirm.h"
#include "ui/SettingsRows.h"
#include "ui/ThemeColors.h"
#include "app/settings/ShortcutRecorderField.h"
#include "keys/ShortcutStore.h"

namespace vantorel {

namespace {

// Shortens the many conversions from the std::string texts of the key code; fromStdString() reads
// them as UTF-8.
QString q(const std::string& text) { return QString::fromStdString(text); }

// The recording prompt breathes between full and 55 % opacity, easing 0.8 s each way, for as long
// as it is on screen (the animation goes with the label).
void pulseShortcutPrompt(QLabel* prompt) {
    auto* effect = new QGraphicsOpacityEffect(prompt);
    prompt->setGraphicsEffect(effect);
    auto* breathing = new QSequentialAnimationGroup(prompt);
    // The second leg starts at 0.55, where the first one ends, and returns to 1.0, so the loop has
    // no jump. One full breath takes 800 + 800 = 1600 ms.
    for (const auto& [from, to] : {std::pair{1.0, 0.55}, std::pair{0.55, 1.0}}) {
        auto* leg = new QPropertyAnimation(effect, "opacity", breathing);
        leg->setDuration(800);
        leg->setEasingCurve(QEasingCurve::InOutQuad);
        leg->setStartValue(from);
        leg->setEndValue(to);
        breathing->addAnimation(leg);
    }
    // A count of -1 repeats without end. The group is a child of the prompt, so it stops when the
    // label is deleted.
    breathing->setLoopCount(-1);
    breathing->start();
}

} // namespace

KeyboardShortcutsSettings::KeyboardShortcutsSettings(ShortcutStore& store, HotkeysProvider hotkeys, QWidget* parent)
    : QWidget(parent), store_(store), hotkeys_(std::move(hotkeys)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // This holder lives as long as the page. rebuild() empties the layout inside it and leaves the
    // holder in place.
    content_ = new QWidget;
    list_ = new QVBoxLayout(content_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(0);
    outer->addWidget(content_);
    // Reacting to the store, and not just to this page's own commands, keeps the list right when a
    // binding is changed in another window.
    connect(&store_, &ShortcutStore::keymapChanged, this, &KeyboardShortcutsSettings::scheduleRebuild);
    // Called directly, because no button of this list can be running a handler yet.
    rebuild();
}

// Puts the recorder on this action; the rebuild then draws its row with the recording field in
// place of the key button.
void KeyboardShortcutsSettings::begin(KeyAction action) {
    recorder_.begin(action);
    scheduleRebuild();
}

void KeyboardShortcutsSettings::cancel() {
    recorder_.cancel();
    scheduleRebuild();
}

// Called by the recording field through onEnd. The recorder decides whether losing the keyboard
// matters in its current state, and a copy taken before shows whether anything changed, so an
// unaffected list is not rebuilt.
void KeyboardShortcutsSettings::keyboardLeft() {
    const ShortcutRecorder before = recorder_;
    recorder_.keyboardLeft();
    if (!(recorder_ == before)) scheduleRebuild();
}

// The hotkeys are asked for at each key press, so the recorder judges the chord against the
// current ones. Without a provider it gets an empty set.
void KeyboardShortcutsSettings::receive(const KeyChord& chord) {
    const ShortcutRecorder::Hotkeys hotkeys = hotkeys_ ? hotkeys_() : ShortcutRecorder::Hotkeys{};
    recorder_.receive(chord, store_, hotkeys);
    scheduleRebuild();
}

// Carries out an offer shown under a row: action takes the offered key and other takes the key
// that action had. The store is passed along because the recorder does not keep it.
void KeyboardShortcutsSettings::swap(KeyAction action, KeyAction other) {
    recorder_.swap(action, other, store_);
    scheduleRebuild();
}

void KeyboardShortcutsSettings::restore(KeyAction action) {
    recorder_.restore(action, store_);
    scheduleRebuild();
}

void KeyboardShortcutsSettings::remove(KeyAction action) {
    recorder_.remove(action, store_);
    scheduleRebuild();
}

// Acts at once, with no question first, whereas the button for resetting everything asks for
// confirmation.
void KeyboardShortcutsSettings::resetCategory(KeyActionCategory category) {
    recorder_.resetCategory(category, store_);
    scheduleRebuild();
}

void KeyboardShortcutsSettings::resetAll() {
    recorder_.resetAll(store_);
    scheduleRebuild();
}

void KeyboardShortcutsSettings::mousePressEvent(QMouseEvent* event) {
    // A click on the list that no control takes ends the recording.
    cancel();
    QWidget::mousePressEvent(event);
}

// Rows are rebuilt after the current event, never inside the handler of one of their buttons.
void KeyboardShortcutsSettings::scheduleRebuild() {
    // One command can ask twice, once itself and once through keymapChanged when the store reports
    // the edit. The flag merges such requests into a single rebuild.
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void KeyboardShortcutsSettings::rebuild() {
    // Cleared before the work starts, so that a request made during the rebuild queues another one
    // and is not lost.
    rebuildPending_ = false;
    int scroll = 0;
    // Read before the old area is taken down, since the new one starts at the top. The first build
    // finds no area and keeps 0.
    if (auto* old = content_->findChild<QScrollArea*>()) scroll = old->verticalScrollBar()->value();
    // The callbacks are cut before the old field is hidden. Losing the keyboard at that point
    // could otherwise call keyboardLeft() and end the recording this rebuild is about to draw.
    if (field_) {
        field_->onEnd = nullptr;
        field_->onKey = nullptr;
    }
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (item->widget()) {
            // deleteLater() leaves the widget alive until the event loop runs again, so it is
            // hidden now to keep the old rows from showing along with the new ones.
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    const ThemeColors p = ThemeColors::current();
    const Keymap& keymap = store_.keymap();

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 20, 24, 20);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(SettingsRows::text(l10n("Keyboard Shortcuts"), 18, QFont::DemiBold, p.primaryText));
    titles->addWidget(SettingsRows::text(l10n("Click a key to change it. Changes apply in every open window at once."), 13,
                                         QFont::Normal, p.tertiaryText));
    headerRow->addLayout(titles, 1);
    QPushButton* resetAllButton = SettingsRows::plainButton(l10n("Reset All"), p.primaryBorder, p.secondaryText);
    resetAllButton->setObjectName("resetAll");
    // overrides holds the bindings that differ from the defaults by the user's doing; when it is
    // empty there is nothing to reset.
    resetAllButton->setEnabled(!keymap.overrides.empty());
    connect(resetAllButton, &QPushButton::clicked, this, [this] {
        if (confirmSettingsAction(l10n("Reset all shortcuts?"), l10n("Every shortcut goes back to its default key."),
                            l10n("Reset All"), this))
            resetAll();
    });
    headerRow->addWidget(resetAllButton, 0, Qt::AlignTop);
    list_->addWidget(header);
    list_->addWidget(SettingsRows::line());

    QVBoxLayout* column = nullptr;
    QWidget* scrollArea = SettingsRows::scrollingColumn(&column);
    column->setSpacing(24);
    for (KeyActionCategory category : kAllKeyActionCategories) {
        auto* section = new QVBoxLayout;
        section->setSpacing(12);
        auto* sectionHeader = new QHBoxLayout;
        sectionHeader->addWidget(SettingsRows::text(l10n(toString(category).c_str()), 14, QFont::DemiBold, p.secondaryText), 1);
        // The button names the category as stored; the header above shows it translated.
        QPushButton* reset = SettingsRows::plainButton(l10nf("Reset %@", {q(toString(category))}), Qt::transparent, p.tertiaryText);
        reset->setObjectName(q("reset:" + toString(category)));
        // The category's reset button is enabled as soon as one of its actions has an override.
        // Overrides in other categories do not count.
        bool changed = false;
        for (KeyAction a : allKeyActions())
            if (KeyActionInfo::category(a) == category && keymap.overrides.contains(a)) changed = true;
        reset->setEnabled(changed);
        connect(reset, &QPushButton::clicked, this, [this, category] { resetCategory(category); });
        sectionHeader->addWidget(reset);
        section->addLayout(sectionHeader);
        // Filtering the full list keeps the rows in the order of allKeyActions() within their
        // category.
        for (KeyAction a : allKeyActions())
            if (KeyActionInfo::category(a) == category) section->addWidget(row(a));
        column->addLayout(section);
    }

    auto* fixed = new QVBoxLayout;
    fixed->setSpacing(12);
    fixed->addWidget(SettingsRows::text(l10n("Fixed Keys"), 14, QFont::DemiBold, p.secondaryText));
    fixed->addWidget(SettingsRows::text(
        l10n("These carry the app's structure and can't be reassigned. The menu's shortcuts are listed in the menu bar."), 11,
        QFont::Normal, p.tertiaryText));
    for (FixedKey key : kAllFixedKeys) {
        auto* rowWidget = new QFrame;
        rowWidget->setObjectName("fixedRow");
        // The selector names the object because QLabel is itself a QFrame, and a bare QFrame rule
        // would also paint the labels in the row. The alpha of 153 out of 255 makes the card
        // colour 60 % opaque.
        rowWidget->setStyleSheet(QString("QFrame#fixedRow { background: %1; border-radius: 6px; }")
                                     .arg(css(QColor(p.cardBackground.red(), p.cardBackground.green(), p.cardBackground.blue(), 153))));
        auto* line = new QHBoxLayout(rowWidget);
        line->setContentsMargins(12, 8, 12, 8);
        line->addWidget(SettingsRows::symbol(QStringLiteral("lock.fill"), 10, p.quaternaryText));
        line->addWidget(SettingsRows::text(q(FixedKeys::title(key)), 13, QFont::Normal, p.tertiaryText), 1);
        line->addWidget(new KeycapView(q(FixedKeys::keycapText(key))));
        // Gives a screen reader the title and the key in one phrase, as the lock symbol says
        // nothing to it.
        rowWidget->setAccessibleName(q(FixedKeys::title(key)) + l10n(", fixed shortcut ") + q(FixedKeys::keycapText(key)));
        fixed->addWidget(rowWidget);
    }
    column->addLayout(fixed);
    list_->addWidget(scrollArea);
    if (auto* area = qobject_cast<QScrollArea*>(scrollArea)) area->verticalScrollBar()->setValue(scroll);
}

// Draws one action from the keymap and the recorder's state, and changes neither. The frame is
// returned without a parent; the section layout it is added to places it in the widget tree.
QWidget* KeyboardShortcutsSettings::row(KeyAction action) {
    const ThemeColors p = ThemeColors::current();
    const Keymap& keymap = store_.keymap();
    // Holds no value when the action has no key. The key button then reads "None" and the menu's
    // remove entry is disabled.
    const auto binding = keymap.binding(action);
    const bool changed = keymap.overrides.contains(action);
    // While nothing is being recorded activeAction() matches no action, so all rows show their key
    // button.
    const bool active = recorder_.activeAction() == action;
    const QString title = q(KeyActionInfo::title(action));
    const QString defaultText = q(KeyActionInfo::defaultBinding(action).chord.displayText());

    auto* frame = new QFrame;
    frame->setObjectName(q("row:" + toString(action)));
    // In a style sheet a colon starts a pseudo-state, so the one in the object name is escaped:
    // "row:x" is written "row\:x". The idle border is transparent rather than absent, which keeps
    // the row from shifting by a point when recording starts.
    frame->setStyleSheet(QString("QFrame#%1 { background: %2; border-radius: 6px; border: 1px solid %3; }")
                             .arg(frame->objectName().replace(':', "\\:"), css(p.cardBackground),
                                  active ? css(p.accent) : QString("transparent")));
    auto* rows = new QVBoxLayout(frame);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(6);
    auto* main = new QHBoxLayout;
    main->setSpacing(10);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    titleLine->addWidget(SettingsRows::text(title, 13, QFont::Normal, p.secondaryText));
    if (changed) {
        QLabel* dot = SettingsRows::text("●", 8, QFont::Normal, p.accent);
        dot->setObjectName("changedDot");
        dot->setToolTip(l10n("Changed — the default is ") + defaultText);
        dot->setAccessibleName(l10n("Changed from the default"));
        titleLine->addWidget(dot);
    }
    titleLine->addStretch(1);
    titleBlock->addLayout(titleLine);
    // The description is optional; an action without one gets a single line of text.
    if (auto description = KeyActionInfo::description(action))
        titleBlock->addWidget(SettingsRows::text(q(*description), 11, QFont::Normal, p.tertiaryText));
    main->addLayout(titleBlock, 1);

    if (!active) {
        auto* key = new QPushButton;
        key->setObjectName("keyButton");
        key->setFlat(true);
        key->setStyleSheet("QPushButton { border: none; background: transparent; }");
        auto* cap = new KeycapView(binding ? q(binding->chord.displayText()) : l10n("None"), false, key);
        auto* capLayout = new QHBoxLayout(key);
        capLayout->setContentsMargins(0, 0, 0, 0);
        capLayout->addWidget(cap);
        // A QPushButton works out its size from its own text, which is empty here, and takes no
        // account of the keycap inside it. Without this minimum the keycap could be cut off.
        key->setMinimumSize(cap->sizeHint());
        key->setToolTip(l10n("Click, then press the new key"));
        // The spoken form of the chord is used here, while the keycap draws the display form.
        key->setAccessibleName(title + l10n(", shortcut ") + (binding ? q(binding->chord.spokenText()) : l10n("none")));
        key->setAccessibleDescription(l10n("Press to record a new shortcut"));
        // The action is captured by value, so the handler does not depend on anything local to
        // this call.
        connect(key, &QPushButton::clicked, this, [this, action] { begin(action); });
        main->addWidget(key);
    } else {
        auto* fieldBox = new QFrame;
        fieldBox->setObjectName("recordingField");
        // An alpha of 31 out of 255 tints the box with about 12 % of the accent colour.
        fieldBox->setStyleSheet(QString("QFrame#recordingField { background: %1; border-radius: 5px; }")
                                    .arg(css(QColor(p.accent.red(), p.accent.green(), p.accent.blue(), 31))));
        fieldBox->setAccessibleName(l10n("Recording a shortcut for ") + title + l10n(". Press the new key, or Escape to cancel."));
        auto* fieldRow = new QHBoxLayout(fieldBox);
        fieldRow->setContentsMargins(8, 4, 8, 4);
        fieldRow->setSpacing(6);
        QLabel* prompt = SettingsRows::text(l10n("Type a shortcut…"), 11, QFont::Medium, p.accent);
        prompt->setObjectName("typeAShortcut");
        pulseShortcutPrompt(prompt);
        fieldRow->addWidget(prompt);
        QPushButton* cancelButton = SettingsRows::plainButton(l10n("Cancel"), Qt::transparent, p.tertiaryText);
        // If the button took the focus, pressing it would move the keyboard off the recording
        // field, and keyboardLeft() could run before the click reached cancel().
        cancelButton->setFocusPolicy(Qt::NoFocus);
        connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
        fieldRow->addWidget(cancelButton);
        // Created just for the row being recorded, so field_ refers to the current field.
        // rebuild() uses that pointer to clear the two callbacks set below.
        field_ = new ShortcutRecorderField(fieldBox);
        field_->onKey = [this](const KeyChord& chord) { receive(chord); };
        field_->onEnd = [this] { keyboardLeft(); };
        fieldRow->addWidget(field_);
        main->addWidget(fieldBox);
    }

    auto* more = new QToolButton;
    more->setObjectName("more");
    more->setText(l10n("⋮ More"));
    more->setPopupMode(QToolButton::InstantPopup);
    more->setToolTip(l10n("Record, restore the default, or remove this shortcut"));
    more->setAccessibleName(l10n("More options for ") + title);
    more->setStyleSheet(QString("QToolButton { color: %1; background: %2; border: 1px solid %3; border-radius: 5px; padding: 4px 8px; }"
                                "QToolButton::menu-indicator { image: none; }")
                            .arg(css(p.secondaryText), css(p.cardBackground), css(p.secondaryBorder)));
    // setMenu() does not take ownership of the menu, so the button is made its parent and deletes
    // it along with the row.
    auto* menu = new QMenu(more);
    connect(menu->addAction(l10n("Record New Shortcut")), &QAction::triggered, this, [this, action] { begin(action); });
    QAction* restoreAction = menu->addAction(l10n("Restore Default (") + defaultText + ")");
    // Without an override the action already has its default key, so there is nothing to restore.
    restoreAction->setEnabled(changed);
    connect(restoreAction, &QAction::triggered, this, [this, action] { restore(action); });
    QAction* removeAction = menu->addAction(l10n("Remove Shortcut"));
    removeAction->setEnabled(binding.has_value());
    connect(removeAction, &QAction::triggered, this, [this, action] { remove(action); });
    more->setMenu(menu);
    main->addWidget(more);
    rows->addLayout(main);

    // The second line: a swap offer, a refusal or a notice, in that order.
    if (const auto* offer = std::get_if<ShortcutRecorder::OfferingSwap>(&recorder_.state); offer && offer->action == action) {
        // The offer names the action being recorded, so it appears under that row and not under
        // the row of the action that holds the key now.
        auto* line = new QHBoxLayout;
        line->setSpacing(10);
        QLabel* text = SettingsRows::text(q(offer->chord.displayText()) + l10n(" is used by ") + q(KeyActionInfo::title(offer->other)) + ".",
                                          11, QFont::Normal, p.secondaryText);
        text->setObjectName("swapOffer");
        line->addWidget(text);
        QPushButton* swapButton = SettingsRows::plainButton(l10n("Swap"), Qt::transparent, p.accent);
        swapButton->setObjectName("swap");
        swapButton->setAccessibleDescription(title + l10n(" takes ") + q(offer->chord.displayText()) + ", " +
                                             q(KeyActionInfo::title(offer->other)) + l10n(" takes this one's key"));
        // other is copied out of the offer, because the pointer leads into the recorder's state,
        // and that may have moved on by the time of the click.
        connect(swapButton, &QPushButton::clicked, this, [this, action, other = offer->other] { swap(action, other); });
        line->addWidget(swapButton);
        QPushButton* cancelOffer = SettingsRows::plainButton(l10n("Cancel"), Qt::transparent, p.tertiaryText);
        connect(cancelOffer, &QPushButton::clicked, this, [this] { cancel(); });
        line->addWidget(cancelOffer);
        line->addStretch(1);
        rows->addLayout(line);
    } else if (const auto* refused = std::get_if<ShortcutRecorder::Refused>(&recorder_.state); refused && refused->action == action) {
        // The warning colour is fixed, not taken from the theme, and is shared by the symbol and
        // the text.
        const QColor warning("#f5c14e");
        QLabel* text = SettingsRows::text(q(refused->reason), 11, QFont::Normal, warning);
        text->setObjectName("refusal");
        rows->addLayout(SettingsRows::symbolLine(QStringLiteral("exclamationmark.circle"), warning, text));
    } else if (recorder_.notice && recorder_.notice->action == action) {
        // The notice is kept beside the recorder's state, not inside it, so it can exist together
        // with an offer or refusal. It is drawn when this row has neither.
        QLabel* text = SettingsRows::text(q(recorder_.notice->text), 11, QFont::Normal, p.tertiaryText);
        text->setObjectName("notice");
        rows->addLayout(SettingsRows::symbolLine(QStringLiteral("info.circle"), p.tertiaryText, text));
    }
    return frame;
}

} // namespace vantorel
