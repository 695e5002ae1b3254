/*
 * Builds the two forms that edit a moment button and a layer button, each embedded as a dialog
 * that fills its host widget. Fields, swatches and steppers write straight into the form object as
 * the user works, and each refresh() redraws from that form whatever depends on it.
 * LinkBehaviorSection, used by both sheets, edits the form's links and rebuilds its blocks after a
 * change. Saving asks the form for a finished button: a refusal is shown under the name, and a
 * result goes to the caller's onSave.
 */
#include "screens/blueprints/ButtonEditorSheets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/blueprints/ChipFlowLayout.h"
#include "services/AppLanguage.h"
#include "ui/Binding.h"
#include "ui/ColorControls.h"
#include "ui/ScaledFont.h"
#include "ui/SegmentedChoice.h"
#include "ui/StandardDialog.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemedText.h"

namespace vantorel {

namespace {

// The moment editor's two duration types, in the order the editor offers them.
std::vector<ChoiceSegment> momentDurationSegments() {
    // Each segment carries its enum value as an int in a QVariant. The same int marks the current
    // choice in MomentConfigModal, and chooseDurationType() casts it back to the enum, so all
    // three places must keep to that encoding.
    return {{QVariant(static_cast<int>(MomentDurationType::autoDuration)), ChoiceSegment::Face::word, QString::fromLatin1("Auto Duration")},
            {QVariant(static_cast<int>(MomentDurationType::eventBased)), ChoiceSegment::Face::word, QStringLiteral("Event-Based")}};
}

using Kind = LinkEditor::Kind;

// Reads the bytes as UTF-8. The edit handlers go back with toStdString(), which writes UTF-8 too,
// so text beyond ASCII survives the trip between form and field.
QString qs(const std::string& s) { return QString::fromStdString(s); }

QLabel* blockLabel(const QString& text, QWidget* parent, double size = 12, QFont::Weight weight = QFont::DemiBold) {
    auto* label = new QLabel(text, parent);
    label->setFont(scaledSystemFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().tertiaryText.name()));
    return label;
}

// The colours are baked into the returned string, so a field keeps the theme that was current when
// it was made.
QString fieldStyle() {
    const auto theme = ThemeColors::current();
    return QStringLiteral("QLineEdit, QComboBox { background: %1; color: %2; border: none; border-radius: 6px; padding: 6px 10px; }")
        .arg(theme.surfaceBackground.name(), theme.primaryText.name());
}

// Only fills and styles the field. The caller connects it to the form, through onEdited() or a
// connection of its own; without that, typing would change nothing that is saved.
QLineEdit* textField(const QString& placeholder, const std::string& text, QWidget* parent) {
    auto* field = new QLineEdit(qs(text), parent);
    field->setPlaceholderText(placeholder);
    field->setFont(scaledSystemFont(13));
    field->setStyleSheet(fieldStyle());
    return field;
}

// Starts hidden, so it takes no room under the name until showRefusal() has something to say.
QLabel* errorLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("buttonEditorError"));
    label->setFont(scaledSystemFont(11));
    label->setStyleSheet(QStringLiteral("color: #ff3b30; padding: 4px 12px 0 12px;"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// Makes the label match the form's refusal, and is called on every refresh: no refusal hides it,
// otherwise the key is translated and filled in with its arguments. Because the form keeps key and
// arguments rather than finished text, the wording is made only here.
void showRefusal(QLabel* label, const std::optional<HotkeyRefusal>& refusal) {
    if (!refusal) {
        label->hide();
        return;
    }
    std::vector<FormatArgument> args(refusal->arguments.begin(), refusal->arguments.end());
    label->setText(AppLanguage::string(refusal->key.c_str(), std::nullopt, args));
    label->show();
}

// A stepper with its value shown as "N s".
QWidget* stepper(int value, int low, int high, std::function<void(int)> changed, QLabel** shown, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto* label = new QLabel(QString::number(value) + QStringLiteral("s"), row);
    // The minimum width and right alignment keep the "s" in the same place when the value goes
    // from one digit to two, as from 9s to 10s.
    label->setMinimumWidth(26);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(scaledSystemFont(12));
    auto* spin = new QSpinBox(row);
    spin->setRange(low, high);
    spin->setValue(value);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setFixedWidth(56);
    // Connected after setRange() and setValue(), so building the row does not call `changed`; only
    // later changes of the spin box reach the form. The row is the context object, so the
    // connection ends with it.
    QObject::connect(spin, &QSpinBox::valueChanged, row, [label, changed](int v) {
        label->setText(QString::number(v) + QStringLiteral("s"));
        changed(v);
    });
    h->addWidget(label);
    h->addWidget(spin);
    // Optional out parameter: a caller that wants to keep the value label passes the address of
    // its pointer, others can pass null.
    if (shown) *shown = label;
    return row;
}

// The sheet's frame around its form, filling the host: title, scrolling content, Cancel and the
// confirm button.
StandardDialog* embedDialog(QWidget* host, const QString& titleKey, int height, const QString& confirm, bool disabled,
                            QWidget* content, std::function<void()> close, std::function<void()> save) {
    // The host must not have a layout yet, since one is installed on it below. `confirm` arrives
    // already translated, while the title is handed to the dialog just as the caller gave it.
    // `disabled` is only the starting state of the confirm button; followNameAndHotkey() changes
    // it later through the dialog's footer.
    StandardDialog::Options options;
    options.title = titleKey;
    options.width = 480;
    options.height = height;
    options.scrollsContent = true;
    options.cancelTitle = localized("Cancel");
    options.confirmTitle = confirm;
    options.confirmDisabled = disabled;
    options.onClose = std::move(close);
    options.onConfirm = std::move(save);
    auto* dialog = new StandardDialog(options, content, nullptr, host);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dialog);
    return dialog;
}

// A field whose edits go to `store`; a name or hotkey being corrected clears the refusal shown.
void onEdited(QLineEdit* field, QObject* owner, std::function<void(std::string)> store) {
    // textEdited fires for the user's typing but not for setText(). Code that sets a field itself
    // must therefore update the form as well, as the category chips of the layer sheet do. `owner`
    // is the context object, so `store` is no longer called once the sheet is gone.
    QObject::connect(field, &QLineEdit::textEdited, owner, [store = std::move(store)](const QString& t) { store(t.toStdString()); });
}

QWidget* sectionDivider(QWidget* parent) {
    auto* divider = new QWidget(parent);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(ThemeColors::current().primaryBorder.name()));
    return divider;
}

// Typing a name or a hotkey takes back the refusal shown; without a name there is nothing to save.
template <typename Form>
void followNameAndHotkey(QWidget* sheet, StandardDialog* dialog, Form& form, std::string Form::*nameField,
                         QLineEdit* name, QLineEdit* hotkey, std::function<void()> refresh) {
    // The pointer to member lets one function serve both sheets, whose name is `name` in one form
    // and `layerType` in the other. The form is captured by reference and everything else by copy,
    // because the handlers run long after this function has returned. The refusal is reset before
    // refresh(), which reads it to decide whether the label shows.
    onEdited(name, sheet, [=, &form](std::string t) {
        form.*nameField = std::move(t);
        form.errorMessage.reset();
        // Only emptiness counts here: deleting the last character disables the confirm button and
        // typing one enables it again. Any further condition is left to canSave() when the user
        // confirms.
        dialog->footer()->setConfirmDisabled((form.*nameField).empty());
        refresh();
    });
    // The hotkey is optional, so an empty one leaves the confirm button as it is. A refusal is
    // still taken back, since it was given for the hotkey as it stood before.
    onEdited(hotkey, sheet, [=, &form](std::string t) {
        form.hotkey = std::move(t);
        form.errorMessage.reset();
        refresh();
    });
}

} // namespace

// ---- Behaviour links ----

LinkBehaviorSection::Texts LinkBehaviorSection::momentTexts() {
    return {"Also activate (when this starts)", "Also deactivate (when this starts)", "never together with this moment",
            "starts, or is started by, this moment"};
}

// These are untranslated keys, like those for moments. block() translates them when it builds a
// heading or a menu entry, so a new wording needs an entry in the translations.
LinkBehaviorSection::Texts LinkBehaviorSection::layerTexts() {
    return {"Also activate (when this is applied)", "Also deactivate (when this is applied)",
            "never together with this layer", "starts, or is started by, this layer"};
}

// The warning sits outside `holder`, which contains only what refresh() throws away and builds
// again. That is why a warning shown by changed() survives the rebuild that follows it.
LinkBehaviorSection::LinkBehaviorSection(LinkEditor& links, Texts texts, QWidget* parent)
    : QWidget(parent), links_(links), texts_(texts) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* title = new QLabel(localized("Behavior"), this);
    title->setFont(scaledSystemFont(12, QFont::DemiBold));
    column->addWidget(title);
    warning_ = new QLabel(this);
    warning_->setObjectName(QStringLiteral("linkConflictWarning"));
    warning_->setWordWrap(true);
    warning_->setFont(scaledSystemFont(10));
    warning_->setStyleSheet(QStringLiteral("color: #ffd24c; background: rgba(255,210,76,0.1); border-radius: 6px; padding: 8px;"));
    // clang-format off
    warning_->setText(QStringLiteral("⚠ ") + localized("Conflicting links were auto-removed. A target can't be in both activate and deactivate, or activate and mutually exclusive."));
    // clang-format on
    warning_->hide();
    column->addWidget(warning_);
    auto* holder = new QWidget(this);
    blocks_ = new QVBoxLayout(holder);
    blocks_->setContentsMargins(0, 0, 0, 0);
    blocks_->setSpacing(16);
    column->addWidget(holder);
    refresh();
}

// Rebuilds all three blocks from the link editor instead of patching them. takeAt() only detaches
// an item from the layout and hands it over, so the item is deleted here, and its widget
// separately, or the old blocks would stay visible as children of the holder.
void LinkBehaviorSection::refresh() {
    while (auto* item = blocks_->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    blocks_->addWidget(block(Kind::activation, texts_.activateHeading, texts_.activateLock));
    // Deactivation has no lock text. A locked target in that menu is still disabled, but it keeps
    // its normal icon and gets no explanation after its name.
    blocks_->addWidget(block(Kind::deactivation, texts_.deactivateHeading, nullptr));
    blocks_->addWidget(block(Kind::mutualExclusion, "Mutually exclusive", texts_.exclusiveLock));
}

// Builds one kind of link: a heading, a removable chip for each link whose target can be found,
// and a button whose menu offers the candidates. The widgets keep no link state of their own, so
// every change goes through the link editor and then changed().
QWidget* LinkBehaviorSection::block(Kind kind, const char* heading, const char* lock) {
    const auto theme = ThemeColors::current();
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* head = new QHBoxLayout;
    auto* title = blockLabel(localized(heading), box, 11, QFont::Normal);
    // Replaces the fainter colour that blockLabel() has just set.
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    head->addWidget(title);
    head->addStretch();
    if (kind == Kind::mutualExclusion) head->addWidget(blockLabel(localized("Can't be active together"), box, 10, QFont::Normal));
    v->addLayout(head);
    const auto& ids = links_.set(kind);
    if (!ids.empty()) {
        auto* chips = new QWidget(box);
        auto* flow = new ChipFlowLayout(chips, 6);
        for (const auto& id : ids) {
            const auto target = links_.target(id);
            if (!target) continue; // kept and saved, but nothing to show
            auto* chip = new QWidget(chips);
            chip->setObjectName(QStringLiteral("linkChip"));
            chip->setAttribute(Qt::WA_StyledBackground);
            QColor fill(QStringLiteral("#") + qs(target->color));
            fill.setAlphaF(0.3f);
            // HexArgb writes the alpha into the name. The default name() would drop it and paint
            // the chip in the full colour instead of at 30 percent. The #linkChip selector keeps
            // the fill off the icon, label and button inside the chip.
            chip->setStyleSheet(QStringLiteral("#linkChip { background: %1; border-radius: 4px; }").arg(fill.name(QColor::HexArgb)));
            auto* h = new QHBoxLayout(chip);
            h->setContentsMargins(8, 4, 8, 4);
            h->setSpacing(4);
            auto* icon = new QLabel(chip);
            icon->setPixmap(Symbols::tinted(target->isMoment ? QStringLiteral("diamond.fill") : QStringLiteral("circle.fill"), 9,
                                            theme.primaryText));
            h->addWidget(icon);
            h->addWidget(new QLabel(qs(target->name), chip));
            auto* remove = new QToolButton(chip);
            remove->setIcon(Symbols::tintedIcon(QStringLiteral("xmark.circle.fill"), theme.tertiaryText));
            remove->setAutoRaise(true);
            remove->setAccessibleName(localized("Remove"));
            // `id` is captured by copy, because the loop variable refers to an element of the very
            // set that the handler erases from.
            connect(remove, &QToolButton::clicked, this, [this, kind, id] {
                links_.set(kind).erase(id);
                // resolve() runs after the erase, and its result tells changed() whether the
                // conflict warning has to appear.
                changed(kind, links_.resolve(kind));
            });
            h->addWidget(remove);
            flow->addWidget(chip);
        }
        v->addWidget(chips);
    }
    auto* menuButton = new QToolButton(box);
    menuButton->setObjectName(QStringLiteral("linkTargetMenu"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    menuButton->setIcon(Symbols::tintedIcon(QStringLiteral("plus.circle.fill"), theme.accent));
    // This tests the stored ids, not the visible chips, so a link whose target is not found still
    // counts as a link and gives "Add more...".
    menuButton->setText(ids.empty() ? localized("Select moments or layers...") : localized("Add more..."));
    menuButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    menuButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 6px; padding: 10px 12px; text-align: left; }"
                                             "QToolButton::menu-indicator { image: none; }")
                                  .arg(theme.surfaceBackground.name(), theme.tertiaryText.name()));
    auto* menu = new QMenu(menuButton);
    // The menu is filled each time it opens, so ticks and locks show the links as they are at that
    // moment. `theme`, `kind` and `lock` are captured by copy because block() has returned long
    // before then.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, kind, lock, theme] {
        menu->clear();
        const auto addPart = [&](const char* title, const std::vector<LinkEditor::Target>& targets) {
            // Leaves out the heading too when there is nothing to list under it.
            if (targets.empty()) return;
            menu->addSection(localized(title));
            for (const auto& t : targets) {
                const bool locked = links_.isLocked(kind, t.id);
                // While a moment is edited, the names of other moments appear exactly as stored.
                // Layer names, and moment names while a layer is edited, go through
                // localizedText() first.
                QString text = t.isMoment && !links_.editsLayer ? qs(t.name) : qs(localizedText(t.name));
                // The lock is the row's icon: its glyph is missing from many installed fonts.
                if (locked && lock) text += QStringLiteral("   — ") + localized(lock);
                auto* action = menu->addAction(
                    locked && lock ? Symbols::tintedIcon(QStringLiteral("lock.fill"), QColor(255, 149, 0))
                    : t.isMoment   ? Symbols::tintedIcon(QStringLiteral("diamond.fill"), theme.primaryText)
                                   : Symbols::tintedIcon(QStringLiteral("circle.fill"), QColor(QStringLiteral("#") + qs(t.color))),
                    asTyped(text));
                action->setEnabled(!locked);
                // A locked target is not checkable either, so it shows no tick and cannot be
                // toggled from here.
                action->setCheckable(!locked);
                action->setChecked(links_.set(kind).contains(t.id));
                // triggered comes from the user choosing the entry, not from setChecked() above,
                // so filling the menu changes no link. The id is copied because the handler runs
                // after this loop has ended.
                connect(action, &QAction::triggered, this, [this, kind, id = t.id] { changed(kind, links_.toggle(kind, id)); });
            }
        };
        addPart("Moments", links_.momentCandidates());
        addPart("Layers", links_.layerCandidates());
    });
    menuButton->setMenu(menu);
    v->addWidget(menuButton);
    return box;
}

// The kind is not needed: a change to one list can take a target out of another or alter what is
// locked there, so the refresh covers all three blocks.
void LinkBehaviorSection::changed(Kind, bool removedSomething) {
    if (removedSomething) {
        warning_->show();
        // Each warning clears itself once; a later one is cleared by the earlier timer.
        QTimer::singleShot(kWarningSeconds * 1000, warning_, [w = QPointer<QLabel>(warning_)] {
            if (w) w->hide();
        });
    }
    // Runs once control is back in the event loop. The caller is still inside a signal from a
    // chip's button or a menu entry, and both belong to the blocks that refresh() takes apart.
    QTimer::singleShot(0, this, &LinkBehaviorSection::refresh);
}

// ---- Moment button editor ----

MomentConfigModal::MomentConfigModal(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)),
      form_(MomentButtonForm::editing(inputs_.moment, inputs_.isNewMoment, inputs_.existingMoments,
                                      inputs_.existingLayers)) {
    // form_ is initialised from inputs_, not from the parameter, which has already been moved
    // from. This relies on inputs_ being declared before form_ in the class, since members are
    // initialised in that order.
    setObjectName(QStringLiteral("momentConfigModal"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* nameBlock = new QVBoxLayout;
    nameBlock->addWidget(blockLabel(localized("Name"), content));
    auto* name = textField(localized("Moment name"), form_.name, content);
    name->setObjectName(QStringLiteral("momentNameField"));
    nameBlock->addWidget(name);
    error_ = errorLabel(content);
    nameBlock->addWidget(error_);
    top->addLayout(nameBlock, 1);
    auto* categoryBlock = new QVBoxLayout;
    categoryBlock->addWidget(blockLabel(localized("Category"), content));
    const auto categories = MomentButtonForm::allCategories(inputs_.knownCategories, inputs_.existingMoments);
    // With known categories the user picks one of them; with none yet, a free text field takes the
    // first.
    if (!categories.empty()) {
        auto* picker = new QComboBox(content);
        picker->setObjectName(QStringLiteral("momentCategoryPicker"));
        picker->setStyleSheet(fieldStyle());
        picker->addItem(localized("Select category..."), QString());
        for (const auto& c : categories) picker->addItem(qs(c), qs(c));
        // Row 0 is the placeholder, so with categories A and B, a form holding B finds row 2. A
        // category that is not in the list gives -1, which max() turns into the placeholder. The
        // signal is connected only afterwards, so this preselection does not write to the form;
        // choosing the placeholder by hand later stores an empty category.
        picker->setCurrentIndex(std::max(0, picker->findData(qs(form_.category))));
        connect(picker, &QComboBox::currentIndexChanged, this,
                [this, picker](int i) { form_.category = picker->itemData(i).toString().toStdString(); });
        categoryBlock->addWidget(picker);
    } else {
        auto* field = textField(localized("e.g., Offense, Defense"), form_.category, content);
        connect(field, &QLineEdit::textEdited, this, [this](const QString& t) { form_.category = t.toStdString(); });
        categoryBlock->addWidget(field);
    }
    auto* categoryHolder = new QWidget(content);
    // The fixed width leaves the rest of the row to the name. Aligning the holder to the top keeps
    // the category in place when a refusal makes the name column taller.
    categoryHolder->setFixedWidth(200);
    categoryHolder->setLayout(categoryBlock);
    categoryBlock->setContentsMargins(0, 0, 0, 0);
    top->addWidget(categoryHolder, 0, Qt::AlignTop);
    column->addLayout(top);

    column->addWidget(blockLabel(localized("Color"), content));
    // The picker gets no copy of the colour: the binding reads it from the form and writes it back
    // there.
    column->addWidget(new ColorSwatchPicker(
        Binding<QString>{[this] { return qs(form_.color); }, [this](QString v) { form_.color = v.toStdString(); }}, 24, 8,
        true, nullptr, content));

    column->addWidget(blockLabel(localized("Hotkey (optional)"), content));
    auto* hotkey = textField(localized("Press a key"), form_.hotkey, content);
    hotkey->setObjectName(QStringLiteral("momentHotkeyField"));
    column->addWidget(hotkey);

    column->addWidget(blockLabel(localized("Duration Type"), content));
    durationChoice_ = new SegmentedChoice(localized("Duration Type"), QVariant(static_cast<int>(form_.durationType)),
                                          momentDurationSegments(), [this](const QVariant& v) { chooseDurationType(v.toInt()); },
                                          content);
    column->addWidget(durationChoice_);
    // Kept as a widget of its own so that refresh() can hide caption and stepper together. The
    // seconds stay in the form while the row is hidden and are there again when the user returns
    // to auto duration.
    durationRow_ = new QWidget(content);
    auto* durationColumn = new QVBoxLayout(durationRow_);
    durationColumn->setContentsMargins(0, 0, 0, 0);
    durationColumn->addWidget(blockLabel(localized("Duration (seconds)"), durationRow_));
    durationColumn->addWidget(stepper(form_.autoDurationSeconds, 1, 60, [this](int v) { form_.autoDurationSeconds = v; },
                                      &durationValue_, durationRow_),
                              0, Qt::AlignLeft);
    column->addWidget(durationRow_);

    // The section works on form_.links itself. save() copies nothing back from it, so the links
    // must already be in the form by then.
    links_ = new LinkBehaviorSection(form_.links, LinkBehaviorSection::momentTexts(), content);
    column->addWidget(links_);
    column->addWidget(sectionDivider(content));

    auto* timingTitle = new QLabel(localized("Clip Timing Offsets"), content);
    timingTitle->setFont(scaledSystemFont(12, QFont::DemiBold));
    column->addWidget(timingTitle);
    // Captures by reference are fine here because the lambda is called only within this
    // constructor. The setters passed to it capture `this` instead, as they live on in the
    // steppers. Both offsets run from 0 to 30 seconds, while the duration above starts at 1.
    const auto offsetRow = [&](const char* group, const char* caption, const char* note, int value,
                               std::function<void(int)> set, QLabel** shown) {
        column->addWidget(blockLabel(localized(group), content, 11));
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new QLabel(localized(caption), content));
        row->addWidget(stepper(value, 0, 30, std::move(set), shown, content));
        row->addWidget(new QLabel(localized(note), content));
        row->addStretch();
        column->addLayout(row);
    };
    offsetRow("Lead Time (seconds)", "Start clip", "before moment activation", form_.leadTimeSeconds,
              [this](int v) { form_.leadTimeSeconds = v; }, &leadValue_);
    offsetRow("Lag Time (seconds)", "End clip", "after moment deactivation", form_.lagTimeSeconds,
              [this](int v) { form_.lagTimeSeconds = v; }, &lagValue_);

    // Comes after the content is complete, and before followNameAndHotkey(), which needs the
    // dialog's footer. The close() and save() in the callbacks are the sheet's own methods.
    dialog_ = embedDialog(this, inputs_.isNewMoment ? QString::fromLatin1("New Moment") : QString::fromLatin1("Edit Moment"),
                          750, localized("Save"), form_.name.empty(), content, [this] { close(); }, [this] { save(); });
    followNameAndHotkey(this, dialog_, form_, &MomentButtonForm::name, name, hotkey, [this] { refresh(); });
    // Brings the error label and the duration row in line with the form before the first showing.
    // It must come after all the widgets it touches have been created.
    refresh();
}

void MomentConfigModal::chooseDurationType(int type) {
    form_.durationType = static_cast<MomentDurationType>(type);
    refresh();
}

// Does not touch the text fields or steppers, whose content the user is changing, so it can run on
// every keystroke without moving the cursor.
void MomentConfigModal::refresh() {
    showRefusal(error_, form_.errorMessage);
    durationRow_->setVisible(form_.durationType == MomentDurationType::autoDuration);
    // The choice shows what the form holds: it keeps no selection of its own.
    durationChoice_->update(localized("Duration Type"), QVariant(static_cast<int>(form_.durationType)),
                            momentDurationSegments(), [this](const QVariant& v) { chooseDurationType(v.toInt()); });
}

// Does nothing when canSave() says no. Otherwise the form is asked for a button, and refresh()
// runs before the result is tested so that a refusal left in the form becomes visible. Only a real
// button is handed to onSave, and onClose follows after it.
void MomentConfigModal::save() {
    if (!form_.canSave()) return;
    const auto button = form_.save();
    refresh();
    if (!button) return;
    if (inputs_.onSave) inputs_.onSave(*button);
    close();
}

// Hides QWidget::close() and does not close the widget itself: it only tells the owner, who
// decides what happens to the sheet.
void MomentConfigModal::close() {
    if (inputs_.onClose) inputs_.onClose();
}

// ---- Layer button editor ----

LayerConfigModal::LayerConfigModal(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)),
      form_(LayerButtonForm::editing(inputs_.layer, inputs_.existingMoments, inputs_.existingLayers)) {
    setObjectName(QStringLiteral("layerConfigModal"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(24);

    auto* categoryBlock = new QVBoxLayout;
    categoryBlock->setSpacing(8);
    categoryBlock->addWidget(blockLabel(localized("Category"), content));
    auto* hint = blockLabel(localized("Groups layers into a column in the table"), content, 11, QFont::Normal);
    categoryBlock->addWidget(hint);
    chips_ = new QWidget(content);
    // Left empty here; refresh() fills it. Constructing the layout with chips_ as parent installs
    // it there, which is how refresh() finds it again through chips_->layout().
    new ChipFlowLayout(chips_, 6);
    categoryBlock->addWidget(chips_);
    category_ = textField(localized("e.g., Shot Type, Result, Play Type"), form_.category, content);
    category_->setObjectName(QStringLiteral("layerCategoryField"));
    categoryBlock->addWidget(category_);
    column->addLayout(categoryBlock);

    auto* nameBlock = new QVBoxLayout;
    nameBlock->setSpacing(8);
    nameBlock->addWidget(blockLabel(localized("Layer Name"), content));
    auto* name = textField(localized("e.g., 3-Point, Made, Assist"), form_.layerType, content);
    name->setObjectName(QStringLiteral("layerNameField"));
    nameBlock->addWidget(name);
    error_ = errorLabel(content);
    nameBlock->addWidget(error_);
    column->addLayout(nameBlock);

    column->addWidget(blockLabel(localized("Color"), content));
    column->addWidget(new ColorSwatchPicker(
        Binding<QString>{[this] { return qs(form_.color); }, [this](QString v) { form_.color = v.toStdString(); }}, 24, 8,
        true, nullptr, content));
    column->addWidget(blockLabel(localized("Keyboard Shortcut (Optional)"), content));
    auto* hotkey = textField(localized("e.g., S, P, T"), form_.hotkey, content);
    hotkey->setObjectName(QStringLiteral("layerHotkeyField"));
    column->addWidget(hotkey);
    column->addWidget(sectionDivider(content));
    links_ = new LinkBehaviorSection(form_.links, LinkBehaviorSection::layerTexts(), content);
    column->addWidget(links_);

    // Whether a layer was passed in decides between editing and creating, for the title and the
    // confirm button alike.
    dialog_ = embedDialog(this, inputs_.layer ? QString::fromLatin1("Edit Layer") : QString::fromLatin1("New Layer"), 700,
                          inputs_.layer ? localized("Save Changes") : localized("Create Layer"), form_.layerType.empty(),
                          content, [this] { close(); }, [this] { save(); });
    followNameAndHotkey(this, dialog_, form_, &LayerButtonForm::layerType, name, hotkey, [this] { refresh(); });
    // Typing a category refreshes the chips, so that the one matching the new text is highlighted.
    // It leaves a refusal in place, unlike typing a name or a hotkey.
    onEdited(category_, this, [this](std::string t) {
        form_.category = std::move(t);
        refresh();
    });
    refresh();
}

// Shows the current refusal and rebuilds the category chips. The list comes from the inputs, not
// from the text field, so typing a new category adds no chip.
void LayerConfigModal::refresh() {
    showRefusal(error_, form_.errorMessage);
    auto* flow = chips_->layout();
    while (auto* item = flow->takeAt(0)) {
        if (auto* w = item->widget()) w->deleteLater();
        delete item;
    }
    const auto categories = LayerButtonForm::allCategories(inputs_.knownCategories, inputs_.existingLayers);
    // With one category or none the row is hidden and left empty, since there is nothing to choose
    // between; from two on it is shown.
    chips_->setVisible(categories.size() >= 2);
    if (categories.size() < 2) return;
    const auto theme = ThemeColors::current();
    for (const auto& c : categories) {
        auto* chip = new QPushButton(asTyped(qs(c)), chips_);
        // Needs an exact match: with a category "Result", typing "Resul" highlights nothing and
        // the final "t" lights the chip up.
        const bool chosen = c == form_.category;
        chip->setFont(scaledSystemFont(11, chosen ? QFont::DemiBold : QFont::Normal));
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 6px 10px; }")
                                .arg(chosen ? theme.accent.name() : theme.surfaceBackground.name(),
                                     chosen ? QStringLiteral("white") : theme.primaryText.name()));
        connect(chip, &QPushButton::clicked, this, [this, c] {
            // setText() does not emit textEdited, so the form is set here as well, and the refresh
            // is requested explicitly. It waits for the event loop because it removes the chip
            // whose click is being handled.
            form_.category = c;
            category_->setText(qs(c));
            QTimer::singleShot(0, this, &LayerConfigModal::refresh);
        });
        flow->addWidget(chip);
    }
}

void LayerConfigModal::save() {
    if (!form_.canSave()) return;
    const auto button = form_.save();
    // Comes before the result is used, so that a refused save shows its reason under the name.
    refresh();
    if (button && inputs_.onSave) inputs_.onSave(*button);
}

void LayerConfigModal::close() {
    if (inputs_.onClose) inputs_.onClose();
}

} // namespace vantorel
