/*
 * Shows the notes and layers of the selected moment, and the filters, in one tabbed side panel.
 * The constructor builds the tabs and four stacked pages once; refresh() then chooses the page
 * and, for notes or layers, fills that page alone. It runs on each change signalled by the
 * session, the selection or the table data, so player chips and layer rows are rebuilt only when a
 * key string made from their content differs. Edits go to the controller or into session fields,
 * and the widgets are brought into line on the next refresh. The team and player menus are filled
 * as they open instead.
 */
#include "screens/playback/DetailsPanel.h"

#include <cmath>

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "keys/MenuShortcut.h"
#include "records/MomentPreview.h"
#include "records/TimeFormat.h"
#include "screens/notes/MomentNotesEditor.h"
#include "screens/playback/FilterSidebar.h"
#include "screens/playback/PlaybackController.h"
#include "screens/playback/PlaybackRules.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "ui/ElidedLabel.h"
#include "ui/FlowLayout.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

QString displayText(const std::string& s) { return QString::fromStdString(s); }

// Gives back the ElidedLabel rather than a plain QLabel, so that a caller can change which end is
// cut, as selectionHeader() does.
ElidedLabel* caption(const QString& value, double points, const QColor& colour, QWidget* parent,
                     QFont::Weight weight = QFont::Normal) {
    auto* label = new ElidedLabel(value, parent);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

// Bare declarations without a selector; the caller wraps them in one, as buildLayersTab() does
// with QPushButton.
QString inputStyle() {
    const ThemeColors theme = ThemeColors::current();
    return QStringLiteral("background: %1; color: %2; border: none; border-radius: 8px; padding: 5px 8px; text-align: left;")
        .arg(theme.inputBackground.name(), theme.primaryText.name());
}

// The team and "Add player" menus: a rounded field holding, left to right, an optional symbol,
// the text, room, and the "▾" at the far end. The text is a label of its own so that a prompt
// can be told from a choice by its colour; the button keeps it as its accessible name.
QLabel* menuField(QToolButton* button, const QIcon& icon = {}) {
    const ThemeColors theme = ThemeColors::current();
    // The style's own menu indicator is switched off, because the field draws its arrow as a label
    // at the far end.
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; }"
                                         " QToolButton::menu-indicator { image: none; width: 0; }")
                              .arg(theme.inputBackground.name()));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(6);
    const auto part = [&](const QString& text, const QColor& colour) {
        auto* label = new QLabel(text, button);
        QFont font = label->font();
        font.setPointSizeF(12);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
        // A press on the text or the arrow must reach the button beneath, which opens the menu.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    };
    if (!icon.isNull()) {
        auto* symbol = new QLabel(button);
        symbol->setPixmap(icon.pixmap(QSize(12, 12), button->devicePixelRatioF()));
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(symbol);
    }
    // Starts empty and in the prompt's colour. The caller sets the text, and refreshNotesTab()
    // also recolours the team's once a team is known.
    QLabel* text = part(QString(), theme.tertiaryText);
    text->setObjectName(QStringLiteral("menuFieldText"));
    row->addWidget(text);
    row->addStretch();
    row->addWidget(part(QStringLiteral("\u25be"), theme.secondaryText));
    // A QToolButton works out its size from its own text and icon, and it has neither here, so the
    // height is taken from the row of labels.
    button->setMinimumHeight(row->sizeHint().height());
    return text;
}

// Bare declarations again. Both cards put them under their object name, which keeps the child
// widgets from taking on the card's background and corners.
QString card() {
    return QStringLiteral("background: %1; border-radius: 14px;").arg(ThemeColors::current().surfaceBackground.name());
}

// "Current Selection" and "Linked to tag at 01:23".
QWidget* selectionHeader(QLabel*& time, QWidget* parent) {
    const ThemeColors theme = ThemeColors::current();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel* title = caption(localized("Current Selection"), 12, theme.primaryText, row);
    title->setMinimumWidth(title->sizeHint().width()); // the time beside it gives way first
    layout->addWidget(title);
    layout->addStretch();
    ElidedLabel* linked = caption(QString(), 11, theme.tertiaryText, row);
    linked->setElideMode(Qt::ElideLeft); // a narrow panel cuts the words, not the time at the end
    // Hands the label back through the reference; its text stays empty until refreshNotesTab() or
    // refreshLayersTab() sets it.
    time = linked;
    layout->addWidget(time);
    return row;
}

// Empties a list before it is refilled. takeAt() passes ownership of the layout item, so it is
// deleted here, while the widget goes by deleteLater() because the refill may have been set off by
// a click on that very widget. Widgets inside a nested layout would not be reached; both lists
// cleared this way hold widgets directly.
void clearRows(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

} // namespace

DetailsPanel::DetailsPanel(PlaybackController& controller, QWidget* parent) : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("detailsPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    headerBlock_ = new QWidget(this);
    auto* block = new QVBoxLayout(headerBlock_);
    // The width is only provisional before the panel is laid out; resizeEvent() works the inset
    // out again.
    const int inset = static_cast<int>(std::lround(detailsHeaderInset(width())));
    block->setContentsMargins(inset, 12, inset, 12);
    block->setSpacing(8);
    column->addWidget(headerBlock_);
    header_ = new QWidget(headerBlock_);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    block->addWidget(header_);

    auto* pills = new QHBoxLayout;
    pills->setSpacing(4);
    tabs_ = new QButtonGroup(this);
    const std::pair<RightPanelTab, const char*> tabList[] = {
        {RightPanelTab::notes, "Notes"}, {RightPanelTab::labels, "Layers"}, {RightPanelTab::filters, "Filters"}};
    for (const auto& [tab, title] : tabList) {
        auto* pill = new QToolButton(this);
        pill->setText(localized(title));
        pill->setCheckable(true);
        pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pill->setObjectName(QStringLiteral("tab") + QString::fromUtf8(title));
        // The button's id is the enum value itself, so idClicked can be cast straight back and
        // refresh() can find the pill from the tab.
        tabs_->addButton(pill, static_cast<int>(tab));
        pills->addWidget(pill);
    }
    // idClicked follows a user's click and not setChecked(), so refresh() can check a pill without
    // writing the tab back into the session.
    connect(tabs_, &QButtonGroup::idClicked, this,
            [this](int id) { controller_.session().selectedRightTab = static_cast<RightPanelTab>(id); });
    block->addLayout(pills);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, anything wider than the panel would be out of reach, so captions
    // elide and player chips wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pages_ = new QStackedWidget(scroll);
    auto* placeholder = new QWidget(pages_);
    auto* empty = new QVBoxLayout(placeholder);
    empty->setContentsMargins(0, 60, 0, 0);
    auto* icon = new QLabel(placeholder);
    icon->setPixmap(Symbols::tinted(QStringLiteral("square.stack.3d.up"), 40, ThemeColors::current().primaryBorder));
    icon->setAlignment(Qt::AlignCenter);
    empty->addWidget(icon);
    auto* none = caption(localized("No moment selected"), 13, ThemeColors::current().tertiaryText, placeholder);
    none->setAlignment(Qt::AlignCenter);
    empty->addWidget(none);
    empty->addStretch();
    // The order of these pages counts: refresh() picks the placeholder as 0, notes as 1 and layers
    // as 2, and only the filters by pointer.
    pages_->addWidget(placeholder);
    pages_->addWidget(buildNotesTab());
    pages_->addWidget(buildLayersTab());
    filters_ = new FilterSidebar(controller_, FilterSidebar::Arrangement::tab, pages_);
    pages_->addWidget(filters_);
    scroll->setWidget(pages_);
    column->addWidget(scroll, 1);

    // The session supplies the tab and the typed text, the selection supplies the moment, and the
    // table data supplies teams and cached notes, so all three are watched.
    connect(&controller_.session(), &SessionObject::changed, this, &DetailsPanel::refresh);
    connect(&controller_.selection(), &SessionObject::changed, this, &DetailsPanel::refresh);
    connect(&controller_.tableData(), &SessionObject::changed, this, &DetailsPanel::refresh);
    // The first fill. It must follow the building of the pages, since refresh() uses their widgets
    // without a null check.
    refresh();
}

// Builds the notes page once, with the parts that depend on the moment left blank for
// refreshNotesTab(). Its parent is pages_, which must exist by then.
QWidget* DetailsPanel::buildNotesTab() {
    const ThemeColors theme = ThemeColors::current();
    auto* page = new QWidget(pages_);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QFrame(page);
    box->setObjectName(QStringLiteral("notesCard"));
    box->setStyleSheet(QStringLiteral("#notesCard { %1 }").arg(card()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    column->addWidget(selectionHeader(notesHeaderTime_, box));
    column->addWidget(caption(localized("Players"), 11, theme.tertiaryText, box));
    playerChips_ = new QWidget(box);
    playerChips_->setObjectName(QStringLiteral("playerChips"));
    // Chips wrap onto further rows: a moment with many players keeps the panel's width.
    auto* chips = new FlowLayout(playerChips_, 6);
    chips->setContentsMargins(0, 0, 0, 0);
    column->addWidget(playerChips_);
    team_ = new QToolButton(box);
    team_->setObjectName(QStringLiteral("teamMenu"));
    // A press opens the menu at once, so the button needs no click handler of its own.
    team_->setPopupMode(QToolButton::InstantPopup);
    team_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    team_->setMenu(new QMenu(team_));
    teamText_ = menuField(team_);
    // aboutToShow comes before the menu is displayed, so its entries match the teams known at that
    // moment and refresh() need not keep them current.
    connect(team_->menu(), &QMenu::aboutToShow, this, &DetailsPanel::fillTeamMenu);
    column->addWidget(team_);
    addPlayer_ = new QToolButton(box);
    addPlayer_->setObjectName(QStringLiteral("addPlayerMenu"));
    addPlayer_->setPopupMode(QToolButton::InstantPopup);
    addPlayer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // This prompt stays the same whatever is selected, so the returned label is not kept as the
    // team's is.
    menuField(addPlayer_, Symbols::tintedIcon(QStringLiteral("plus.circle.fill"), theme.accent))->setText(localized("Add player"));
    addPlayer_->setAccessibleName(localized("Add player"));
    addPlayer_->setMenu(new QMenu(addPlayer_));
    connect(addPlayer_->menu(), &QMenu::aboutToShow, this, &DetailsPanel::fillAddPlayerMenu);
    column->addWidget(addPlayer_);
    // The stores are passed as a function, so each call asks the controller for its current ones.
    // The function holds the controller and not the panel.
    notesEditor_ = new MomentNotesEditor(
        [&controller = controller_] {
            return MomentNotesEditorModel::Stores{controller.momentStore(), controller.noteStore()};
        },
        controller_.environment().undoStack, box);
    notesEditor_->setContentsMargins(0, 4, 0, 0);
    auto& notes = notesEditor_->model();
    // Also run by undo steps, which may outlive the panel.
    notes.onNotesChanged = [panel = QPointer<DetailsPanel>(this)] {
        if (!panel) return;
        const Moment moment = panel->notesEditor_->model().moment(); // a copy: the reload replaces it
        panel->controller_.reloadMomentNotes(moment.id, moment.gameId);
    };
    // Gives the model a getter and a setter for the session's expand request; setting an empty
    // optional clears it.
    notes.setExpandRequest(Binding<std::optional<NoteExpandRequest>>{
        [this] { return controller_.session().noteExpandRequest.get(); },
        [this](std::optional<NoteExpandRequest> request) { controller_.session().noteExpandRequest = std::move(request); }});
    column->addWidget(notesEditor_);
    outer->addWidget(box);
    auto* footer = new QHBoxLayout;
    footer->addWidget(caption(localized("Profile: Playback Analyst"), 11, theme.quaternaryText, page));
    footer->addStretch();
    // The chord is read from the menu shortcuts instead of being written into the text, so the
    // hint and the shortcut cannot drift apart.
    footer->addWidget(caption(AppLanguage::string("%@ \u00b7 Edit Note", std::nullopt,
                                                  {MenuShortcuts::chord(MenuShortcut::editNote).displayText()}), 11,
                              theme.quaternaryText, page));
    outer->addLayout(footer);
    outer->addStretch();
    return page;
}

// Builds the category picker, the value field with its Add button, and the list of attached
// layers. What the user types is kept in the session, and refreshLayersTab() copies it back, so
// the fields can be emptied or preset by changing the session alone.
QWidget* DetailsPanel::buildLayersTab() {
    const ThemeColors theme = ThemeColors::current();
    auto* page = new QWidget(pages_);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QFrame(page);
    box->setObjectName(QStringLiteral("layersCard"));
    box->setStyleSheet(QStringLiteral("#layersCard { %1 }").arg(card()));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    column->addWidget(selectionHeader(layersHeaderTime_, box));
    column->addWidget(caption(localized("ADD LAYER"), 10, theme.tertiaryText, box, QFont::Bold));

    categoryTrigger_ = new QPushButton(box);
    categoryTrigger_->setObjectName(QStringLiteral("layerCategory"));
    categoryTrigger_->setStyleSheet(QStringLiteral("QPushButton { %1 }").arg(inputStyle()));
    // Whether the dropdown is open is session state: the click only asks the controller, and
    // refreshLayersTab() shows or hides the frame.
    connect(categoryTrigger_, &QPushButton::clicked, this, [this] { controller_.toggleCategoryDropdown(); });
    column->addWidget(categoryTrigger_);

    dropdown_ = new QFrame(box);
    dropdown_->setObjectName(QStringLiteral("categoryDropdown"));
    auto* list = new QVBoxLayout(dropdown_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    categoryList_ = new QListWidget(dropdown_);
    categoryList_->setObjectName(QStringLiteral("categoryOptions"));
    categoryList_->setMaximumHeight(160);
    // Takes the value stored under UserRole, because the item's visible text is the translated one
    // and would not match the category's own name.
    connect(categoryList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        controller_.selectNewLayerCategory(item->data(Qt::UserRole).toString().toStdString());
    });
    list->addWidget(categoryList_);
    auto* create = new QHBoxLayout;
    create->setContentsMargins(10, 6, 10, 6);
    newCategory_ = new QLineEdit(dropdown_);
    newCategory_->setPlaceholderText(localized("New category\u2026"));
    // textEdited reports the user's typing but not setText(), so refreshLayersTab() can write to
    // the field without setting off another change. The layer value below relies on the same.
    connect(newCategory_, &QLineEdit::textEdited, this,
            [this](const QString& value) { controller_.session().newCategoryName = value.toStdString(); });
    connect(newCategory_, &QLineEdit::returnPressed, this, [this] { controller_.createNewLayerCategory(); });
    create->addWidget(newCategory_);
    createCategory_ = new QPushButton(localized("Create"), dropdown_);
    createCategory_->setFlat(true);
    connect(createCategory_, &QPushButton::clicked, this, [this] { controller_.createNewLayerCategory(); });
    create->addWidget(createCategory_);
    list->addLayout(create);
    column->addWidget(dropdown_);

    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(8);
    layerValue_ = new QLineEdit(box);
    layerValue_->setObjectName(QStringLiteral("layerValue"));
    layerValue_->setPlaceholderText(localized("Layer value..."));
    layerValue_->setMinimumWidth(60);
    connect(layerValue_, &QLineEdit::textEdited, this,
            [this](const QString& value) { controller_.session().newLayerValue = value.toStdString(); });
    // Shared by Return and the Add button. The moment is looked up when the action runs, not when
    // the page is built, and with none selected nothing happens.
    const auto add = [this] {
        if (const auto& moment = controller_.selection().selectedMoment.get()) controller_.addLayerToMoment(*moment);
    };
    connect(layerValue_, &QLineEdit::returnPressed, this, add);
    valueRow->addWidget(layerValue_, 1);
    addLayer_ = new QPushButton(Symbols::icon(QStringLiteral("plus")), localized("Add"), box);
    addLayer_->setObjectName(QStringLiteral("addLayer"));
    connect(addLayer_, &QPushButton::clicked, this, add);
    valueRow->addWidget(addLayer_);
    column->addLayout(valueRow);

    layersTitle_ = caption(QString(), 10, theme.tertiaryText, box, QFont::Bold);
    layersTitle_->setContentsMargins(0, 12, 0, 0);
    column->addWidget(layersTitle_);
    // This message and layerRows_ take turns in the same place: refreshLayersTab() shows one and
    // hides the other, depending on whether the moment has layers.
    noLayers_ = caption(localized("No layers attached"), 11, theme.quaternaryText, box);
    noLayers_->setAlignment(Qt::AlignCenter);
    noLayers_->setContentsMargins(0, 20, 0, 20);
    column->addWidget(noLayers_);
    layerRows_ = new QFrame(box);
    layerRows_->setObjectName(QStringLiteral("layerRows"));
    layerRows_->setStyleSheet(QStringLiteral("#layerRows { background: %1; border-radius: 8px; }").arg(theme.inputBackground.name()));
    layerRowsLayout_ = new QVBoxLayout(layerRows_);
    layerRowsLayout_->setContentsMargins(0, 0, 0, 0);
    layerRowsLayout_->setSpacing(0);
    column->addWidget(layerRows_);
    outer->addWidget(box);
    outer->addStretch();
    return page;
}

// Brings the visible page up to date. Filters are settled first because they need no moment; the
// other tabs fall back to the placeholder without one. A page is filled before it is raised, and
// the pages not shown keep their old content until their tab is chosen.
void DetailsPanel::refresh() {
    const auto& session = controller_.session();
    const RightPanelTab tab = session.selectedRightTab;
    // A tab value without a pill gives null here and leaves the pills as they are.
    if (auto* pill = tabs_->button(static_cast<int>(tab)); pill && !pill->isChecked()) pill->setChecked(true);
    const auto& selected = controller_.selection().selectedMoment.get();
    if (tab == RightPanelTab::filters) {
        pages_->setCurrentWidget(filters_);
        return;
    }
    if (!selected) {
        pages_->setCurrentIndex(0);
        return;
    }
    if (tab == RightPanelTab::notes) {
        refreshNotesTab(*selected);
        pages_->setCurrentIndex(1);
    } else {
        // Reached by whatever tab is neither filters nor notes, so a new tab needs its own branch
        // above.
        refreshLayersTab(*selected);
        pages_->setCurrentIndex(2);
    }
}

// Updates the notes page for this moment: the time, the player chips, the team field and then the
// editor.
void DetailsPanel::refreshNotesTab(const Moment& moment) {
    const ThemeColors theme = ThemeColors::current();
    notesHeaderTime_->setText(AppLanguage::string("Linked to tag at %@", std::nullopt,
                                                  {TimeFormat::clock(moment.startTimestampMs)}));
    const auto linked = controller_.linkedPlayers(moment.id);
    // The key covers what the chips show and do. Moment m1 with player p7 named Ann gives
    // "m1|p7:Ann", so renaming Ann rebuilds the chips. The moment's id belongs in it because each
    // chip's click carries that id: two moments with the same players still need separate chips.
    std::string key = moment.id;
    for (const PlayerInfo& player : linked) key += "|" + player.id + ":" + player.name;
    if (key != shownPlayersKey_) {
        shownPlayersKey_ = key;
        clearRows(playerChips_->layout());
        for (const PlayerInfo& player : linked) {
            auto* chip = new QToolButton(playerChips_);
            chip->setText(displayText(player.name));
            chip->setIcon(Symbols::tintedIcon(QStringLiteral("xmark.circle.fill"), theme.tertiaryText));
            chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // The icon normally comes before the text; the reversed direction moves the cross
            // behind the name.
            chip->setLayoutDirection(Qt::RightToLeft);
            // Alpha 51 of 255 gives the chip a fifth of the accent's strength.
            chip->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 4px; padding: 4px 8px; }")
                                    .arg(QColor(theme.accent.red(), theme.accent.green(), theme.accent.blue(), 51).name(QColor::HexArgb),
                                         theme.secondaryText.name()));
            // Copies for the click handler, since the loop's player ends with this call and the
            // moment's data may have been replaced by then.
            const std::string momentId = moment.id, playerId = player.id;
            connect(chip, &QToolButton::clicked, this,
                    [this, momentId, playerId] { controller_.removePlayerFromMoment(momentId, playerId); });
            playerChips_->layout()->addWidget(chip);
        }
        // An empty container is hidden so that it leaves no gap above the team field. It depends
        // only on the player list, so it can wait for a rebuild.
        playerChips_->setVisible(!linked.empty());
    }
    const auto teamId = controller_.resolvedTeamId();
    QString teamName = localized("Select team");
    // Stays false both when no team is resolved and when its id is not among the loaded teams; the
    // prompt is shown in either case.
    bool teamKnown = false;
    if (teamId)
        for (const Team& t : controller_.tableData().allTeams.get())
            if (t.id == *teamId) {
                teamName = displayText(t.name);
                teamKnown = true;
            }
    // Setting a style sheet makes Qt restyle the label, so this is skipped when nothing changed.
    // The flag is compared as well as the text, so a team that happens to be named like the prompt
    // still gets the colour of a real choice.
    if (teamText_->text() != teamName || teamText_->property("known").toBool() != teamKnown) {
        teamText_->setText(teamName);
        teamText_->setProperty("known", teamKnown);
        teamText_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                     .arg((teamKnown ? theme.secondaryText : theme.tertiaryText).name()));
        team_->setAccessibleName(teamName);
    }

    auto& editor = notesEditor_->model();
    editor.setRefreshTrigger(controller_.session().notesEditorRefreshTrigger);
    editor.setMoment(moment, moment.gameId);
    const auto& cache = controller_.tableData().momentNotesCache.get();
    const auto cached = cache.find(moment.id);
    // A moment without a cache entry still gets a list, an empty one, so the editor is told about
    // each moment in the same way.
    editor.setStoredNotes(cached == cache.end() ? std::vector<Note>{} : cached->second);
    // Comes last, so that a request to expand a note meets the current moment and its notes in the
    // editor.
    editor.handleExpandRequest();
}

// The controls at the top are updated on each call, the layer rows only when their key differs.
// Anything that has to follow the session each time therefore belongs above the early return.
void DetailsPanel::refreshLayersTab(const Moment& moment) {
    const ThemeColors theme = ThemeColors::current();
    const auto& session = controller_.session();
    layersHeaderTime_->setText(AppLanguage::string("Linked to tag at %@", std::nullopt,
                                                   {TimeFormat::clock(moment.startTimestampMs)}));
    const std::string& category = session.selectedNewLayerCategory;
    categoryTrigger_->setText((category.empty() ? localized("Select category...") : displayText(category)) +
                              (session.showCategoryDropdown ? QStringLiteral("   \u25b4") : QStringLiteral("   \u25be")));
    dropdown_->setVisible(session.showCategoryDropdown);
    // The options are asked for only while the list is open, so a closed dropdown costs nothing on
    // a refresh.
    if (session.showCategoryDropdown) {
        const auto options = controller_.layerCategoryOptions();
        // Refilling would lose the list's scroll position, so it is left alone when the stored
        // values match in number and order. Items A, B against options B, A count as different,
        // and the comparison stops at the first mismatch.
        bool same = categoryList_->count() == static_cast<int>(options.size());
        for (int i = 0; same && i < categoryList_->count(); ++i)
            same = categoryList_->item(i)->data(Qt::UserRole).toString().toStdString() == options[static_cast<size_t>(i)];
        if (!same) {
            categoryList_->clear();
            for (const std::string& option : options) {
                auto* item = new QListWidgetItem(displayText(AppLanguage::lookup(option)), categoryList_);
                item->setData(Qt::UserRole, displayText(option));
            }
        }
        // Runs even when the items were kept, because the chosen category can change while the
        // options stay the same.
        for (int i = 0; i < categoryList_->count(); ++i) {
            QListWidgetItem* item = categoryList_->item(i);
            const bool chosen = item->data(Qt::UserRole).toString().toStdString() == category;
            item->setIcon(chosen ? Symbols::icon(QStringLiteral("checkmark")) : QIcon());
            item->setForeground(chosen ? theme.accent : theme.secondaryText);
        }
    }
    // setText() moves the cursor to the end, so it is called only when the texts differ. While the
    // user types, the session already holds the same text and the cursor stays put; when the
    // session's name is changed elsewhere, the field follows.
    if (newCategory_->text().toStdString() != session.newCategoryName.get())
        newCategory_->setText(displayText(session.newCategoryName));
    // Judged on the trimmed text, so a name of three spaces keeps the button hidden.
    createCategory_->setVisible(!QString::fromStdString(session.newCategoryName).trimmed().isEmpty());
    if (layerValue_->text().toStdString() != session.newLayerValue.get()) layerValue_->setText(displayText(session.newLayerValue));
    // Needs both parts: a chosen category with a value of blanks leaves Add disabled.
    addLayer_->setEnabled(!category.empty() && !QString::fromStdString(session.newLayerValue).trimmed().isEmpty());

    layersTitle_->setText(AppLanguage::string("LAYERS (%lld)", std::nullopt, {static_cast<long long>(moment.layers.size())}));
    noLayers_->setVisible(moment.layers.empty());
    layerRows_->setVisible(!moment.layers.empty());
    // Moment m1 with layer l4 displayed as Press gives "m1|l4Press". Adding, removing, reordering
    // or renaming a layer changes the key, and so does selecting another moment. A further
    // property the rows are to follow has to be added here.
    std::string key = moment.id;
    for (const Layer& layer : moment.layers) key += "|" + layer.id + layerDisplayName(layer);
    if (key == shownLayersKey_) return;
    shownLayersKey_ = key;
    clearRows(layerRowsLayout_);
    for (size_t i = 0; i < moment.layers.size(); ++i) {
        const Layer& layer = moment.layers[i];
        auto* row = new QWidget(layerRows_);
        row->setObjectName(QStringLiteral("layerRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(12, 10, 12, 10);
        h->setSpacing(10);
        auto* dot = new QLabel(row);
        dot->setFixedSize(8, 8);
        // The colour comes as bare hex digits, so "#" is put in front. A radius of 4 on the fixed
        // 8 by 8 label makes it round.
        dot->setStyleSheet(QStringLiteral("background: #%1; border-radius: 4px;").arg(displayText(controller_.layerColorHex(layer))));
        h->addWidget(dot);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(caption(displayText(layerGroupName(layer)), 10, theme.tertiaryText, row));
        line->addWidget(caption(displayText(localizedText(layerDisplayName(layer))), 12, theme.primaryText, row), 1);
        texts->addLayout(line);
        // The time is optional; a layer without one gets a single line of text.
        if (layer.timestampMs)
            texts->addWidget(caption(displayText(TimeFormat::clock(*layer.timestampMs)), 10, theme.quaternaryText, row));
        h->addLayout(texts, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("deleteLayer"));
        // Alpha 153 of 255 draws the red trash symbol at 60 per cent.
        remove->setIcon(Symbols::tintedIcon(QStringLiteral("trash"), QColor(0xff, 0x52, 0x52, 153)));
        remove->setToolTip(localized("Delete Layer"));
        remove->setAutoRaise(true);
        // The button outlives this call, and the moment's list may have been replaced by the time
        // it is clicked, so the connection holds a Layer of its own.
        const Layer copy = layer;
        connect(remove, &QToolButton::clicked, this, [this, copy] { controller_.deleteLayer(copy); });
        h->addWidget(remove);
        layerRowsLayout_->addWidget(row);
        // Dividers go between rows and not after the last: three layers give two.
        if (i + 1 < moment.layers.size()) {
            auto* divider = new QFrame(layerRows_);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryBorder.name()));
            layerRowsLayout_->addWidget(divider);
        }
    }
}

// Lists the menu's entries as plain text, one for each team player not yet linked, or else a
// single message. The checks run from the broadest cause to the narrowest: no team, a team without
// players, everybody linked already. fillAddPlayerMenu() takes its messages from here but builds
// its own player labels, so a change to the label has to be made in both.
QStringList DetailsPanel::addPlayerMenuTexts() const {
    QStringList texts;
    if (!controller_.resolvedTeamId()) return {localized("Select a team first")};
    const auto players = controller_.teamPlayers();
    if (players.empty()) return {localized("No players in this team")};
    const auto& selected = controller_.selection().selectedMoment.get();
    // With no moment selected nobody counts as linked, so the whole team is listed.
    const auto linked = selected ? controller_.linkedPlayers(selected->id) : std::vector<PlayerInfo>{};
    for (const PlayerInfo& player : players) {
        // Compared by id, so two players with the same name are kept apart.
        if (std::ranges::find(linked, player.id, &PlayerInfo::id) != linked.end()) continue;
        QString label = displayText(player.name);
        if (player.jerseyNumber) label += QStringLiteral(" \u00b7 #%1").arg(*player.jerseyNumber);
        texts << label;
    }
    if (texts.isEmpty()) return {localized("All players already linked")};
    return texts;
}

// Refills the menu each time it is about to open. Players are offered only with both a moment and
// a team at hand; if none could be offered, the lines of addPlayerMenuTexts() take their place.
void DetailsPanel::fillAddPlayerMenu() {
    QMenu* menu = addPlayer_->menu();
    menu->clear();
    const auto& selected = controller_.selection().selectedMoment.get();
    const auto players = controller_.teamPlayers();
    const auto linked = selected ? controller_.linkedPlayers(selected->id) : std::vector<PlayerInfo>{};
    bool offered = false;
    if (selected && controller_.resolvedTeamId())
        for (const PlayerInfo& player : players) {
            if (std::ranges::find(linked, player.id, &PlayerInfo::id) != linked.end()) continue;
            QString label = displayText(player.name);
            if (player.jerseyNumber) label += QStringLiteral(" \u00b7 #%1").arg(*player.jerseyNumber);
            // Fixed when the menu is filled, so a pick applies to the moment it was opened for,
            // even if the selection has moved on since.
            const std::string momentId = selected->id;
            menu->addAction(label, this, [this, momentId, player] { controller_.addPlayerToMomentUI(momentId, player); });
            offered = true;
        }
    // Disabled entries can be read but not picked, so they need no handler.
    if (!offered)
        for (const QString& message : addPlayerMenuTexts()) menu->addAction(message)->setEnabled(false);
}

// Refilled on each opening like the player menu. Every action holds its own copy of the team, so
// it stays valid if the loaded list is replaced while the menu is open.
void DetailsPanel::fillTeamMenu() {
    QMenu* menu = team_->menu();
    menu->clear();
    for (const Team& team : controller_.tableData().allTeams.get())
        menu->addAction(displayText(team.name), this, [this, team] { controller_.selectTeamForNote(team); });
}

// The side inset depends on the panel's width, so it is worked out on each resize and rounded to
// the nearest pixel: 15.6 gives 16. The top and bottom margins repeat the constructor's 12 and
// have to be changed together with it.
void DetailsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int inset = static_cast<int>(std::lround(detailsHeaderInset(width())));
    headerBlock_->layout()->setContentsMargins(inset, 12, inset, 12);
}

} // namespace vantorel
