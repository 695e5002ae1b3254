/*
 * Shows the current blueprint's name, unsaved marker and save status, and turns clicks and typing
 * into calls on the model. Handlers change the state through edit() or a model operation, the
 * model's changed signal runs refresh(), and refresh() writes the widgets from that state. Whether
 * a rename is open is thus held in the model as editingBlueprintName, not in the view. The
 * blueprint menu stands outside this loop and is rebuilt whenever it is about to open. The
 * subtitle's visibility follows the bar's width and is settled on resize.
 */
#include "screens/blueprints/BlueprintHeaderView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/blueprints/BlueprintEditorViewModel.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemedText.h"

namespace vantorel {

namespace {

using Status = BlueprintEditorViewModel::SaveStatus::Kind;

// Strips spaces and tabs only, so a line break would count as content, unlike with
// QString::trimmed(). For "\t Drill " begin stops at 2 and end at 7, giving mid(2, 5) = "Drill".
// For text of blanks alone the two indexes meet and the result is empty, which is what
// commitRename() tests for.
QString trimmedBlanks(const QString& text) {
    int begin = 0, end = static_cast<int>(text.size());
    while (begin < end && (text[begin] == QLatin1Char(' ') || text[begin] == QLatin1Char('\t'))) ++begin;
    while (end > begin && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t'))) --end;
    return text.mid(begin, end - begin);
}

// The padding and corners shared by Revert and Save. The rule sets no text colour, so a caller
// that needs one appends a second rule, as refresh() does for Save.
QString pill(const QString& background) {
    return QStringLiteral("QPushButton { background: %1; border: none; border-radius: 6px; padding: 5px 12px; }")
        .arg(background);
}

} // namespace

// Builds the widgets once. Texts and colours that depend on the model are left to refresh(), which
// is why the name label, menu button and save button get no text here.
BlueprintHeaderView::BlueprintHeaderView(BlueprintEditorViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    const auto theme = ThemeColors::current();
    setObjectName(QStringLiteral("blueprintHeader"));
    // A QWidget subclass doesn't paint a stylesheet background without this attribute. The
    // #blueprintHeader selector matches the object name set above and keeps the background off the
    // child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#blueprintHeader { background: %1; } QLabel, QLineEdit { color: %2; }")
                      .arg(theme.primaryBackground.name(), theme.primaryText.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles_ = titles;
    nameStack_ = new QStackedWidget(this);
    auto* showing = new QWidget(nameStack_);
    auto* showingRow = new QHBoxLayout(showing);
    showingRow->setContentsMargins(0, 0, 0, 0);
    showingRow->setSpacing(8);
    name_ = new QLabel(showing);
    name_->setObjectName(QStringLiteral("blueprintName"));
    name_->setFont(scaledSystemFont(13, QFont::DemiBold));
    auto* pencil = new QToolButton(showing);
    pencil->setObjectName(QStringLiteral("renameBlueprint"));
    pencil->setIcon(Symbols::tintedIcon(QStringLiteral("pencil"), theme.primaryText));
    pencil->setAutoRaise(true);
    pencil->setToolTip(localized("Rename"));
    showingRow->addWidget(name_);
    showingRow->addWidget(pencil);
    showingRow->addStretch();
    auto* editing = new QWidget(nameStack_);
    auto* editingRow = new QHBoxLayout(editing);
    editingRow->setContentsMargins(0, 0, 0, 0);
    editingRow->setSpacing(8);
    nameField_ = new QLineEdit(editing);
    nameField_->setObjectName(QStringLiteral("blueprintNameField"));
    nameField_->setPlaceholderText(localized("Blueprint name"));
    nameField_->setFont(scaledSystemFont(13, QFont::DemiBold));
    nameField_->setMaximumWidth(300);
    nameField_->setFrame(false);
    auto* check = new QToolButton(editing);
    check->setIcon(Symbols::tintedIcon(QStringLiteral("checkmark"), QColor(QStringLiteral("#5adc8c"))));
    check->setAutoRaise(true);
    auto* cross = new QToolButton(editing);
    cross->setIcon(Symbols::tintedIcon(QStringLiteral("xmark"), QColor(QStringLiteral("#ff5252"))));
    cross->setAutoRaise(true);
    editingRow->addWidget(nameField_);
    editingRow->addWidget(check);
    editingRow->addWidget(cross);
    editingRow->addStretch();
    // The order matters: refresh() picks the page by index, 0 for the name with its pencil and 1
    // for the field with its confirm and cancel buttons.
    nameStack_->addWidget(showing);
    nameStack_->addWidget(editing);
    // One height for both pages, so the bar doesn't jump when a rename opens or closes.
    nameStack_->setFixedHeight(28);
    titles->addWidget(nameStack_);
    subtitle_ = new QLabel(localized("Design moment categories, colors, and keyboard mappings"), this);
    subtitle_->setFont(scaledSystemFont(10));
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    subtitle_->setMinimumWidth(1); // the window may narrow past it: it hides instead (resizeEvent)
    titles->addWidget(subtitle_);
    row->addLayout(titles);
    row->addStretch();

    menuButton_ = new QToolButton(this);
    menuButton_->setObjectName(QStringLiteral("blueprintMenu"));
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setFont(scaledSystemFont(10, QFont::Medium));
    // The stock menu arrow is hidden because refresh() puts its own arrows at the end of the
    // button's text.
    menuButton_->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 6px; padding: 5px 10px; }"
                                              "QToolButton::menu-indicator { image: none; }")
                                   .arg(theme.primaryBorder.name(), theme.primaryText.name()));
    auto* menu = new QMenu(menuButton_);
    menuButton_->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, &BlueprintHeaderView::fillMenu);
    row->addWidget(menuButton_);

    unsaved_ = new QLabel(localized("Unsaved changes"), this);
    unsaved_->setFont(scaledSystemFont(10));
    unsaved_->setStyleSheet(QStringLiteral("color: #f5c14e;"));
    row->addWidget(unsaved_);
    revert_ = new QPushButton(Symbols::tintedIcon(QStringLiteral("arrow.counterclockwise"), theme.primaryText),
                              localized("Revert"), this);
    revert_->setFont(scaledSystemFont(10, QFont::Medium));
    revert_->setStyleSheet(pill(theme.primaryBorder.name()));
    row->addWidget(revert_);
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("saveBlueprint"));
    save_->setFont(scaledSystemFont(10, QFont::DemiBold));
    row->addWidget(save_);

    connect(pencil, &QToolButton::clicked, this, &BlueprintHeaderView::startRename);
    connect(nameField_, &QLineEdit::returnPressed, this, &BlueprintHeaderView::commitRename);
    // textEdited fires for the user's typing but not for setText(), so when refresh() fills the
    // field the text isn't sent back to the model.
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.edit([&](auto& s) { s.blueprintNameText = text.toStdString(); });
    });
    connect(check, &QToolButton::clicked, this, &BlueprintHeaderView::commitRename);
    connect(cross, &QToolButton::clicked, this, &BlueprintHeaderView::cancelRename);
    connect(revert_, &QPushButton::clicked, this, [this] { model_.revertBlueprint(); });
    connect(save_, &QPushButton::clicked, this, [this] { model_.saveBlueprint(); });
    // The signal covers later changes only, so the first fill needs the direct call below.
    connect(&model_, &BlueprintEditorViewModel::changed, this, &BlueprintHeaderView::refresh);
    refresh();
}

// Seeds the draft from the current name, so text left over from an earlier rename never shows up.
// Focus and selection come after the edit, since the field sits on the stack page that
// editingBlueprintName selects; with everything selected, the first key typed replaces the old
// name.
void BlueprintHeaderView::startRename() {
    model_.edit([](auto& s) {
        s.blueprintNameText = s.currentBlueprint.name;
        s.editingBlueprintName = true;
    });
    nameField_->setFocus();
    nameField_->selectAll();
}

// Runs for Return and for the checkmark. A draft of blanks alone leaves the name as it was and
// saves nothing, but still closes the field. Otherwise the name is stored as typed, with any outer
// blanks, and is set before the persist call so that the current blueprint already carries it.
void BlueprintHeaderView::commitRename() {
    const std::string typed = model_.state().blueprintNameText;
    if (!trimmedBlanks(QString::fromStdString(typed)).isEmpty()) {
        model_.edit([&](auto& s) { s.currentBlueprint.name = typed; });
        model_.persistCurrentBlueprint(std::nullopt, false);
    }
    model_.edit([](auto& s) { s.editingBlueprintName = false; });
}

// Puts the draft back to the stored name and closes the field; currentBlueprint itself was never
// touched while typing.
void BlueprintHeaderView::cancelRename() {
    model_.edit([](auto& s) {
        s.blueprintNameText = s.currentBlueprint.name;
        s.editingBlueprintName = false;
    });
}

// With confirmation on, this only raises a flag in the state and deletes nothing; with it off, the
// blueprint is deleted at once.
void BlueprintHeaderView::requestDelete() {
    if (SettingsManager::shared().confirmBeforeDelete())
        model_.edit([](auto& s) { s.showingDeleteConfirmation = true; });
    else
        model_.deleteCurrentBlueprint();
}

// Connected to aboutToShow, so the list, the checkmark and the optional items match the state at
// the moment of opening. clear() deletes the actions the menu owns, and their connections go with
// them, so handlers don't pile up from one opening to the next.
void BlueprintHeaderView::fillMenu() {
    QMenu* menu = menuButton_->menu();
    menu->clear();
    const auto& s = model_.state();
    for (const auto& b : s.availableBlueprints) {
        auto* action = menu->addAction(asTyped(QString::fromStdString(b.name)));
        if (b.isDefault) action->setIcon(Symbols::icon(QStringLiteral("star.fill")));
        action->setCheckable(true);
        action->setChecked(b.id == s.currentBlueprint.id);
        // The id is copied into the handler, because b refers into the model's list, which may
        // have changed by the time the item is chosen.
        connect(action, &QAction::triggered, this, [this, id = b.id] { model_.pickBlueprint(id); });
    }
    menu->addSeparator();
    // Offered only for a blueprint that isn't the default yet. The handler reads the current id
    // when triggered, not when the menu is filled.
    if (!s.currentBlueprint.isDefault)
        connect(menu->addAction(Symbols::icon(QStringLiteral("star")), localized("Set as Default")), &QAction::triggered,
                this, [this] { model_.setDefaultBlueprint(model_.state().currentBlueprint.id); });
    connect(menu->addAction(Symbols::icon(QStringLiteral("plus.circle")), localized("Create New Blueprint")),
            &QAction::triggered, this, [this] { model_.createNewBlueprint(); });
    menu->addSeparator();
    connect(menu->addAction(Symbols::icon(QStringLiteral("square.and.arrow.up")), localized("Export Blueprint...")),
            &QAction::triggered, this, [this] { model_.presentExportPanel(); });
    connect(menu->addAction(Symbols::icon(QStringLiteral("square.and.arrow.down")), localized("Import Blueprint...")),
            &QAction::triggered, this, [this] { model_.presentImportPanel(); });
    // The delete item needs at least two blueprints, so the last one can't be deleted from this
    // menu.
    if (s.availableBlueprints.size() >= 2)
        connect(menu->addAction(Symbols::icon(QStringLiteral("trash")),
                                asTyped(localized("Delete '%@'", {s.currentBlueprint.name}))),
                &QAction::triggered, this, &BlueprintHeaderView::requestDelete);
}

// Writes every state-dependent widget from the model and changes no model state, so it can run
// after any change.
void BlueprintHeaderView::refresh() {
    const auto& s = model_.state();
    const auto theme = ThemeColors::current();
    name_->setText(QString::fromStdString(s.currentBlueprint.name));
    nameStack_->setCurrentIndex(s.editingBlueprintName ? 1 : 0);
    // Set only when the text differs: setText() moves the cursor to the end and clears the undo
    // history, which would disturb someone typing in the middle of the name.
    if (nameField_->text().toStdString() != s.blueprintNameText)
        nameField_->setText(QString::fromStdString(s.blueprintNameText));
    menuButton_->setText(localized("Blueprint:") + QLatin1Char(' ') + QString::fromStdString(s.currentBlueprint.name) +
                         QStringLiteral("  ⌃⌄"));
    const bool unsaved = model_.hasUnsavedChanges();
    unsaved_->setVisible(unsaved);
    revert_->setVisible(unsaved);
    // These are the looks for Status::none; each other case overrides only what differs. A
    // failure, for instance, keeps the save icon but changes the text and background, and its
    // message becomes the tooltip below.
    QString icon = QStringLiteral("square.and.arrow.down"), text = localized("Save Blueprint");
    QString background = theme.accent.name();
    switch (s.saveStatus.kind) {
    case Status::none: break;
    case Status::saving:
        text = localized("Saving...");
        background = theme.tertiaryText.name();
        break;
    case Status::success:
        icon = QStringLiteral("checkmark.circle.fill");
        text = localized("Saved!");
        background = QStringLiteral("#5adc8c");
        break;
    case Status::failure:
        text = localized("Save Failed");
        background = QStringLiteral("#ff5252");
        break;
    }
    save_->setIcon(Symbols::tintedIcon(icon, theme.primaryText));
    save_->setText(text);
    save_->setToolTip(s.saveStatus.kind == Status::failure ? QString::fromStdString(s.saveStatus.message) : QString());
    save_->setStyleSheet(pill(background) + QStringLiteral("QPushButton { color: %1; }").arg(theme.primaryText.name()));
    // Disabled while saving, so a second click can't start another save.
    save_->setEnabled(s.saveStatus.kind != Status::saving);
}

void BlueprintHeaderView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The row is offered with its subtitle first and without it where that does not fit, so a
    // narrow window loses the subtitle before anything else.
    const int titlesWithSubtitle = std::max(nameStack_->minimumSizeHint().width(), subtitle_->sizeHint().width());
    // Swaps the titles' present minimum for the width they need with the full subtitle. With a row
    // minimum of 600, titles of 200 and a subtitle of 260, the limit is 600 - 200 + 260 = 660, so
    // a bar 640 wide hides it. Subtracting the present minimum gives the same limit whether the
    // subtitle is shown or hidden, so it doesn't flicker at the edge.
    const int rowWithSubtitle = layout()->minimumSize().width() - titles_->minimumSize().width() + titlesWithSubtitle;
    subtitle_->setVisible(width() >= rowWithSubtitle);
}

} // namespace vantorel
