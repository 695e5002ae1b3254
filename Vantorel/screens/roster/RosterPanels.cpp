/*
 * Builds the two side panels of the roster screen on top of RosterScreenModel and the session it
 * holds. The sidebar fills its lists with row snapshots taken from the session and turns a click
 * back into a model call through the row number. The editor writes edits straight into the
 * session's working copy, and reload() carries values the other way while loading_ silences the
 * text signals. Neither panel subscribes to the session here, so the owner has to call refresh(),
 * reload() or refreshHeader() after the session changes from elsewhere.
 */
#include "screens/roster/RosterPanels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "records/SeededTerms.h"
#include "screens/roster/RosterForm.h"
#include "screens/roster/RosterRows.h"
#include "screens/roster/RosterScreenModel.h"
#include "services/AppLanguage.h"
#include "state/RosterSession.h"
#include "ui/CustomDatePicker.h"
#include "ui/DockButton.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// The colour goes into the style sheet as a fixed value, taken from the theme that is current when
// the heading is made.
QLabel* sectionHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(scaledSystemFont(12, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ThemeColors::current().tertiaryText.name()));
    return label;
}

// The caller keeps the model's ownership through its parent, since setModel() does not take it;
// the same goes for the delegate, which is therefore parented to the list.
QListView* rowList(SidebarRowsModel* rows, QWidget* parent) {
    auto* list = new QListView(parent);
    list->setModel(rows);
    list->setItemDelegate(new SidebarRowDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    // The highlight comes from the selected flag in the rows, which refresh() copies from the
    // session. The view's own selection is off so that there is no second, differing one; clicked
    // is still emitted.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list->setMouseTracking(true);
    return list;
}

} // namespace

// Assembles the column from top to bottom and fills it at the end. The callbacks in actions decide
// which header buttons exist, so they are moved into actions_ before the body runs.
TeamsSidebar::TeamsSidebar(RosterScreenModel& model, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("teamsSidebar"));
    const auto theme = ThemeColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 11, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(11, 0, 11, 0);
    header->addWidget(sectionHeading(localized("TEAMS"), this));
    header->addStretch();
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("teamCount"));
    count_->setFont(scaledSystemFont(11));
    count_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    header->addWidget(count_);
    // The callback is tested once, here, so the click handler can call it unchecked. Without it
    // dock_ stays null, which refresh() has to allow for.
    if (actions_.toggleWindow) {
        dock_ = new DockButton(this);
        connect(dock_, &QToolButton::clicked, this, [this] { actions_.toggleWindow(); });
        header->addWidget(dock_);
    }
    // Tested at build time like the dock action. The button needs no member because nothing
    // updates it later.
    if (actions_.toggleCollapse) {
        auto* collapse = new QPushButton(Symbols::icon(QStringLiteral("sidebar.left")), QString(), this);
        collapse->setObjectName(QStringLiteral("collapseSidebar"));
        collapse->setFlat(true);
        collapse->setToolTip(localized("Hide Sidebar"));
        connect(collapse, &QPushButton::clicked, this, [this] { actions_.toggleCollapse(); });
        header->addWidget(collapse);
    }
    column->addLayout(header);
    column->addSpacing(11);

    teamRows_ = new SidebarRowsModel(this);
    teams_ = rowList(teamRows_, this);
    teams_->setObjectName(QStringLiteral("teamList"));
    teams_->setContentsMargins(9, 0, 9, 0);
    teams_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The team list takes the height left over by the other parts; the position list below has a
    // fixed height.
    column->addWidget(teams_, 1);
    // A row number serves as an index into the session's teams because refresh() adds one row per
    // team in the same order. The bound check covers a list that has shrunk since: with five rows
    // shown and three teams left, a click on row 4 does nothing.
    connect(teams_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const auto& all = model_.session().teams.get();
        if (index.row() < static_cast<int>(all.size())) model_.selectTeam(all[static_cast<size_t>(index.row())]);
    });
    connect(teams_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        const auto index = teams_->indexAt(at);
        const auto& all = model_.session().teams.get();
        // indexAt() gives an invalid index for the empty space under the last row, so no menu
        // opens there.
        if (!index.isValid() || index.row() >= static_cast<int>(all.size())) return;
        // A copy, not a reference: exec() below runs its own event loop, and the session's team
        // list may change before the user picks an entry.
        const Team team = all[static_cast<size_t>(index.row())];
        QMenu menu(this);
        auto* remove = menu.addAction(Symbols::icon(QStringLiteral("trash")), localized("Delete Team"));
        // The position arrives in viewport coordinates, hence the mapping through the viewport. A
        // dismissed menu returns null, which differs from remove, so nothing is deleted.
        if (menu.exec(teams_->viewport()->mapToGlobal(at)) == remove) model_.deleteTeam(team);
    });

    auto* addTeam = new QPushButton(Symbols::tintedIcon(QStringLiteral("plus"), theme.accent), localized("Add Team"), this);
    addTeam->setObjectName(QStringLiteral("addTeam"));
    addTeam->setFont(scaledSystemFont(13, QFont::Medium));
    addTeam->setCursor(Qt::PointingHandCursor);
    addTeam->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                                          "border-radius: 12px; padding: 7px; }")
                               .arg(theme.accent.name()));
    // This button is present with or without a callback, so the test is made at the click.
    connect(addTeam, &QPushButton::clicked, this, [this] {
        if (actions_.addTeam) actions_.addTeam();
    });
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(9, 11, 9, 22);
    addRow->addWidget(addTeam);
    column->addLayout(addRow);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryBorder.name()));
    column->addWidget(divider);
    auto* positionsHeader = new QHBoxLayout;
    positionsHeader->setContentsMargins(11, 8, 11, 0);
    positionsHeader->addWidget(sectionHeading(localized("POSITIONS"), this));
    positionsHeader->addStretch();
    auto* optional = new QLabel(localized("Optional"), this);
    optional->setFont(scaledSystemFont(11));
    optional->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    positionsHeader->addWidget(optional);
    column->addLayout(positionsHeader);
    positionRows_ = new SidebarRowsModel(this);
    positions_ = rowList(positionRows_, this);
    positions_->setObjectName(QStringLiteral("positionList"));
    positions_->setFixedHeight(120);
    column->addWidget(positions_);
    // Row numbers index positionGroups in the same way, which holds as long as refresh() keeps the
    // groups in session order without leaving one out.
    connect(positions_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const auto& groups = model_.session().positionGroups.get();
        if (index.row() < static_cast<int>(groups.size()))
            model_.togglePositionGroup(groups[static_cast<size_t>(index.row())]);
    });
    // Has to come last: refresh() writes to count_ and both row models without testing them.
    refresh();
}

// Replaces both row lists whole instead of patching single rows, so a changed name, count, order
// or selection is handled in the same way. It can be called repeatedly; the previous rows are
// simply dropped.
void TeamsSidebar::refresh() {
    const auto& s = model_.session();
    const auto theme = ThemeColors::current();
    count_->setText(localizedCount(static_cast<long long>(s.teams->size()), "%lld team", "%lld teams"));
    std::vector<SidebarRow> teamRows;
    for (const auto& team : s.teams.get()) {
        // A team without an entry in the counts shows 0. With counts for A only, say 12, the teams
        // A and B read 12 and 0.
        const auto counted = s.teamPlayerCounts->find(team.id);
        const int players = counted == s.teamPlayerCounts->end() ? 0 : counted->second;
        // The values are given by position: id, name, count text, dot colour, selected flag. A
        // reordering of SidebarRow's members must be followed here and in the group rows below.
        teamRows.push_back({team.id, QString::fromStdString(team.name), localizedCount(players, "%lld player", "%lld players"),
                            HexColor::color(QString::fromStdString(team.primaryColor)),
                            s.selectedTeam.get() && s.selectedTeam.get()->id == team.id});
    }
    teamRows_->setRows(std::move(teamRows));
    const auto counts = model_.positionGroupCounts();
    std::vector<SidebarRow> groupRows;
    for (const auto& group : s.positionGroups.get()) {
        // With no group selected the left side is false, so no group is marked and the id is not
        // read.
        const bool selected = s.selectedPositionGroup.get() && s.selectedPositionGroup.get()->id == group.id;
        const auto counted = counts.find(group.id);
        // Group names pass through the term translation for the current locale, whereas team names
        // above are shown as stored.
        groupRows.push_back({group.id, QString::fromStdString(SeededTerms::localized(group.name, AppLanguage::currentLocale())),
                             QString::number(counted == counts.end() ? 0 : counted->second),
                             selected ? theme.accent : theme.secondaryBorder, selected});
    }
    positionRows_->setRows(std::move(groupRows));
    // dock_ is null in a sidebar built without toggleWindow.
    if (dock_) dock_->setPoppedOut(s.isLeftSidebarPoppedOut);
}

// Builds the form with empty inputs and lets reload() put in the values. For position, colour and
// date only a holder with an empty layout is made here, because those widgets are thrown away and
// built anew on each reload; the holder keeps their place in the form.
PlayerEditorPanel::PlayerEditorPanel(RosterScreenModel& model, std::function<void()> exportClips, QWidget* parent)
    : QWidget(parent), model_(model), exportClips_(std::move(exportClips)) {
    setObjectName(QStringLiteral("playerEditor"));
    const auto theme = ThemeColors::current();
    auto& s = model_.session();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setAttribute(Qt::WA_StyledBackground);
    QColor headerFill = theme.surfaceBackground;
    headerFill.setAlphaF(0.5);
    // HexArgb keeps the half transparency set above. Plain name() would drop the alpha and give an
    // opaque header.
    header->setStyleSheet(QStringLiteral("background: %1;").arg(headerFill.name(QColor::HexArgb)));
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(16, 14, 16, 14);
    headerLine->setSpacing(12);
    avatar_ = new QLabel(header);
    avatar_->setFixedSize(40, 40);
    avatar_->setAlignment(Qt::AlignCenter);
    avatar_->setFont(scaledSystemFont(14, QFont::Bold));
    headerLine->addWidget(avatar_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    name_ = new QLabel(header);
    name_->setObjectName(QStringLiteral("editorTitle"));
    name_->setFont(scaledSystemFont(14, QFont::DemiBold));
    name_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme.primaryText.name()));
    subtitle_ = new QLabel(header);
    subtitle_->setFont(scaledSystemFont(11, QFont::Medium));
    subtitle_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme.tertiaryText.name()));
    titles->addWidget(name_);
    titles->addWidget(subtitle_);
    headerLine->addLayout(titles, 1);
    auto* close = new QPushButton(Symbols::icon(QStringLiteral("xmark")), QString(), header);
    close->setObjectName(QStringLiteral("closeEditor"));
    close->setFixedSize(26, 26);
    close->setToolTip(localized("Close"));
    connect(close, &QPushButton::clicked, this, [this] { model_.closeEditor(); });
    headerLine->addWidget(close);
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    auto* body = new QWidget;
    auto* cards = new QVBoxLayout(body);
    cards->setContentsMargins(14, 14, 14, 14);
    cards->setSpacing(20);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Ties a line edit to one field of the working copy. The field is captured by reference, so
    // the session must outlive this panel; the connection itself ends with the panel, which is its
    // context object.
    const auto bindText = [this](QLineEdit* edit, Published<std::string>& field) {
        connect(edit, &QLineEdit::textChanged, this, [this, &field](const QString& text) {
            // setText() emits textChanged as well. Without this test reload() would write each
            // loaded value back into the session and redraw the header after every field.
            if (loading_) return;
            field = text.toStdString();
            // Name and jersey number appear in the header, so it follows the typing. For the other
            // bound fields the redraw gives the same result.
            refreshHeader();
        });
    };
    // card() receives this pointer by reference and sets it to the layout for the card's rows, so
    // it is usable only after the call. The other three cards work the same way.
    QVBoxLayout* basic = nullptr;
    cards->addWidget(RosterForm::card(localized("Basic Info"), basic, body));
    nameField_ = RosterForm::input({}, localized("Enter name"), QStringLiteral("editName"), body);
    bindText(nameField_, s.editedName);
    basic->addLayout(RosterForm::labelled(localized("Name"), nameField_, true));
    jersey_ = RosterForm::input({}, QStringLiteral("10"), QStringLiteral("editJersey"), body);
    bindText(jersey_, s.editedJerseyNumber);
    auto* pairRow = new QHBoxLayout;
    pairRow->setSpacing(10);
    pairRow->addLayout(RosterForm::labelled(localized("Jersey number"), jersey_, true), 1);
    // Stays in the row for good while rebuildPositionMenu() swaps the button inside it.
    auto* positionHolder = new QWidget(body);
    positionSlot_ = new QVBoxLayout(positionHolder);
    positionSlot_->setContentsMargins(0, 0, 0, 0);
    pairRow->addLayout(RosterForm::labelled(localized("Position"), positionHolder, true), 1);
    basic->addLayout(pairRow);
    auto* colorHolder = new QWidget(body);
    colorSlot_ = new QVBoxLayout(colorHolder);
    colorSlot_->setContentsMargins(0, 0, 0, 0);
    basic->addLayout(RosterForm::labelled(localized("Color indicator"), colorHolder, true));

    QVBoxLayout* physical = nullptr;
    cards->addWidget(RosterForm::card(localized("Physical & profile"), physical, body));
    height_ = RosterForm::input({}, QStringLiteral("178"), QStringLiteral("editHeight"), body);
    bindText(height_, s.editedHeightCm);
    weight_ = RosterForm::input({}, QStringLiteral("75"), QStringLiteral("editWeight"), body);
    bindText(weight_, s.editedWeightKg);
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(10);
    sizes->addLayout(RosterForm::labelled(localized("Height (cm)"), height_, true), 1);
    sizes->addLayout(RosterForm::labelled(localized("Weight (kg)"), weight_, true), 1);
    physical->addLayout(sizes);
    auto* dateHolder = new QWidget(body);
    dateSlot_ = new QVBoxLayout(dateHolder);
    dateSlot_->setContentsMargins(0, 0, 0, 0);
    physical->addLayout(RosterForm::labelled(localized("Date of birth"), dateHolder, true));
    nationality_ = RosterForm::input({}, localized("Enter nationality"), QStringLiteral("editNationality"), body);
    bindText(nationality_, s.editedNationality);
    physical->addLayout(RosterForm::labelled(localized("Nationality"), nationality_, true));

    QVBoxLayout* notesCard = nullptr;
    cards->addWidget(RosterForm::card(localized("Notes"), notesCard, body));
    notes_ = RosterForm::notesBox({}, localized("Add notes about this player..."), 90, body);
    // bindText() does not fit here: this signal carries no text, so the handler fetches it from
    // the box. The header shows no notes and needs no redraw.
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) model_.session().editedNotes = notes_->toPlainText().toStdString();
    });
    notesCard->addLayout(RosterForm::labelled(localized("Additional information"), notes_, true));

    QVBoxLayout* actions = nullptr;
    cards->addWidget(RosterForm::card(localized("Actions"), actions, body));
    auto* save = RosterForm::actionButton(QStringLiteral("checkmark.circle.fill"), localized("Save Changes"),
                                          QStringLiteral("QPushButton { color: white; background: %1; border-radius: 6px; padding: 5px; }")
                                              .arg(theme.accent.name()),
                                          body);
    save->setObjectName(QStringLiteral("savePlayer"));
    // Passes no values, since every edit already sits in the session by the time of the click.
    connect(save, &QPushButton::clicked, this, [this] { model_.savePlayerChanges(); });
    auto* exportButton = RosterForm::actionButton(
        QStringLiteral("square.and.arrow.up"), localized("Export Player Clips"),
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; border-radius: 6px; padding: 5px; }")
            .arg(theme.primaryText.name(), theme.secondaryBorder.name()),
        body);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (exportClips_) exportClips_();
    });
    auto* remove = RosterForm::actionButton(QStringLiteral("trash.fill"), localized("Delete Player"),
                                            QStringLiteral("QPushButton { color: white; background: #ff5252; border-radius: 6px; padding: 5px; }"),
                                            body);
    remove->setObjectName(QStringLiteral("deletePlayer"));
    // Looks up the selected player at the click, so the handler stays right when another player is
    // chosen, and does nothing when none is selected.
    connect(remove, &QPushButton::clicked, this, [this] {
        if (const auto& player = model_.session().selectedPlayer.get()) model_.deletePlayer(*player);
    });
    actions->addWidget(save);
    actions->addWidget(exportButton);
    actions->addWidget(remove);
    cards->addStretch();
    // Needs all inputs, the three slots and the header labels, so it closes the constructor.
    reload();
}

// Replaces the button with one built from the session's current positions and edited position.
// Deleting the old one also takes it out of the layout; on the first call position_ is null and
// the delete has no effect.
void PlayerEditorPanel::rebuildPositionMenu() {
    delete position_;
    position_ = RosterForm::positionMenu(model_.session().allPositions.get(), model_.session().editedPositionId.get(),
                                         localized("Select"), [this](const std::string& id) {
                                             model_.session().editedPositionId = id;
                                             // Refreshes the header alone. Calling reload() here
                                             // would delete the very menu button whose callback is
                                             // still running.
                                             refreshHeader();
                                         },
                                         this);
    positionSlot_->addWidget(position_);
}

// Text inputs are kept and refilled, while the position menu, colour row and date picker are
// deleted and recreated. Call it when the working copy as a whole has changed, not for a single
// edit.
void PlayerEditorPanel::reload() {
    auto& s = model_.session();
    // Must stay raised across all the setText() calls and be lowered again afterwards, or later
    // typing would be ignored.
    loading_ = true;
    nameField_->setText(QString::fromStdString(s.editedName));
    jersey_->setText(QString::fromStdString(s.editedJerseyNumber));
    height_->setText(QString::fromStdString(s.editedHeightCm));
    weight_->setText(QString::fromStdString(s.editedWeightKg));
    nationality_->setText(QString::fromStdString(s.editedNationality));
    notes_->setPlainText(QString::fromStdString(s.editedNotes));
    loading_ = false;
    rebuildPositionMenu();
    delete colors_;
    // The row gets a getter instead of a fixed value, so it can ask the session for the current
    // colour at any time.
    colors_ = RosterForm::colorRow(RosterScreenModel::availableColors(), 24, [this] { return model_.session().editedColorIndicator.get(); },
                                   [this](const std::string& hex) {
                                       model_.session().editedColorIndicator = hex;
                                       refreshHeader();
                                   },
                                   this);
    colorSlot_->addWidget(colors_);
    delete datePicker_;
    // Converts between the session's plain date and the picker's date with time: an empty QTime
    // becomes midnight for a valid date, and the setter drops the time again. Reading uses
    // displayedDateOfBirth() but writing goes to editedDateOfBirth, so showing a date does not by
    // itself store one.
    datePicker_ = new CustomDatePicker(Binding<QDateTime>{[this] { return QDateTime(model_.session().displayedDateOfBirth(), QTime()); },
                                                          [this](QDateTime date) { model_.session().editedDateOfBirth = date.date(); }},
                                       nullptr, this);
    dateSlot_->addWidget(datePicker_);
    // Makes up for the header updates that loading_ held back while the fields were filled.
    refreshHeader();
}

// Draws from the working copy and not from the stored player, so the header shows edits before
// they are saved.
void PlayerEditorPanel::refreshHeader() {
    const auto& s = model_.session();
    const QColor tone = HexColor::color(QString::fromStdString(s.editedColorIndicator));
    QColor fill = tone;
    // The initials use the full colour on a background of the same colour at 20 percent; the
    // radius of 20 turns the 40 by 40 label into a circle.
    fill.setAlphaF(0.2);
    avatar_->setText(RosterScreenModel::playerInitials(s.editedName));
    avatar_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 20px;")
                               .arg(fill.name(QColor::HexArgb), tone.name()));
    name_->setText(QString::fromStdString(s.editedName));
    // Jersey number 10 and a position with code GK give "#10  •  GK". If the edited id matches no
    // position, the number stands alone.
    QString subtitle = QStringLiteral("#") + QString::fromStdString(s.editedJerseyNumber);
    for (const auto& position : s.allPositions.get())
        if (position.id == s.editedPositionId.get()) {
            subtitle += QStringLiteral("  •  ") + QString::fromStdString(position.code);
            break;
        }
    subtitle_->setText(subtitle);
}

} // namespace vantorel
