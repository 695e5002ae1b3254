/*
 * Builds the three roster forms: adding a player, adding a team and importing a roster file. The
 * two add sheets copy each edit into a draft record and, on confirm, hand that draft to
 * RosterScreenModel; a returned message opens an error dialog over the form, and none means the
 * row was written. The import sheet instead shows the steps of its own model's plan and redraws
 * them when the target team changes. On success each sheet reports to its caller first and closes
 * last, through the callbacks it was given.
 */
#include "screens/roster/RosterSheets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "screens/roster/RosterForm.h"
#include "services/AppLanguage.h"
#include "state/RosterSession.h"
#include "ui/CustomDatePicker.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/StandardDialog.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

// Replaces the previous error dialog, so a sheet has at most one. The caller's pointer is passed
// by reference and updated here; it must be null or point to a live dialog, since it is deleted
// first.
void showError(QWidget* host, CustomModal*& modal, const QString& message) {
    delete modal;
    modal = new CustomModal(host, CustomModal::Type::error, localized("Error"), message,
                            {{localized("OK"), CustomModal::Button::Style::primary, [] {}}});
    // A local copy, because the handlers run after this function returns and must hold the dialog
    // itself, not the reference to the caller's pointer. The dialog is also the connection's
    // context, so the handlers go away with it.
    CustomModal* shown = modal;
    // "OK" only closes the dialog; the form keeps its entries.
    for (auto* button : shown->card()->findChildren<QPushButton*>())
        QObject::connect(button, &QPushButton::clicked, shown, [shown] { shown->setPresented(false); });
    shown->setPresented(true);
}

// Both columns have stretch 1, so they share the spare width equally.
QHBoxLayout* pair(QLayout* left, QLayout* right) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    return row;
}

} // namespace

// Each input writes its change straight into player_, so confirming needs no pass over the
// widgets. Numbers stay as typed text here and are checked when the model receives the form.
AddPlayerSheet::AddPlayerSheet(RosterScreenModel& model, std::string teamId, std::vector<Position> positions,
                               std::function<void()> onAdded, std::function<void()> close, QWidget* parent)
    : QWidget(parent), model_(model), teamId_(std::move(teamId)), onAdded_(std::move(onAdded)), close_(std::move(close)) {
    setObjectName(QStringLiteral("addPlayerSheet"));
    // Set before the colour row is built, because the row reads the current colour through its
    // getter and needs a value to mark.
    player_.colorIndicator = RosterSession::kDefaultColor;
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    QVBoxLayout* basic = nullptr;
    column->addWidget(RosterForm::card(localized("Basic Information"), basic, form));
    auto* name = RosterForm::input({}, localized("Enter name"), QStringLiteral("playerName"), form);
    connect(name, &QLineEdit::textChanged, this, [this](const QString& t) { player_.form.name = t.toStdString(); });
    basic->addLayout(RosterForm::labelled(localized("Name"), name));
    auto* jersey = RosterForm::input({}, QStringLiteral("10"), QStringLiteral("playerJersey"), form);
    connect(jersey, &QLineEdit::textChanged, this, [this](const QString& t) { player_.form.jerseyNumber = t.toStdString(); });
    auto* position = RosterForm::positionMenu(positions, "", localized("Select position"),
                                              [this](const std::string& id) { player_.positionId = id; }, form);
    basic->addLayout(pair(RosterForm::labelled(localized("Jersey number"), jersey),
                          RosterForm::labelled(localized("Position"), position)));
    basic->addLayout(RosterForm::labelled(
        localized("Color indicator"),
        RosterForm::colorRow(RosterScreenModel::availableColors(), 22, [this] { return player_.colorIndicator; },
                             [this](const std::string& hex) { player_.colorIndicator = hex; }, form)));

    QVBoxLayout* physical = nullptr;
    column->addWidget(RosterForm::card(localized("Physical & profile"), physical, form));
    auto* height = RosterForm::input({}, QStringLiteral("178"), QStringLiteral("playerHeight"), form);
    connect(height, &QLineEdit::textChanged, this, [this](const QString& t) { player_.form.heightCm = t.toStdString(); });
    auto* weight = RosterForm::input({}, QStringLiteral("75"), QStringLiteral("playerWeight"), form);
    connect(weight, &QLineEdit::textChanged, this, [this](const QString& t) { player_.form.weightKg = t.toStdString(); });
    physical->addLayout(pair(RosterForm::labelled(localized("Height (cm)"), height),
                             RosterForm::labelled(localized("Weight (kg)"), weight)));
    // The date counts only once the user set one: an untouched picker stores none.
    physical->addLayout(RosterForm::labelled(
        localized("Date of birth"), new CustomDatePicker(Binding<QDateTime>{[this] { return dateOfBirth_; },
                                                                             [this](QDateTime date) {
                                                                                 dateOfBirth_ = date;
                                                                                 // Marks that the date came from the user.
                                                                                 // dateOfBirth_ alone cannot tell, since the picker
                                                                                 // has a value to show from the start.
                                                                                 dateTouched_ = true;
                                                                             }},
                                                         nullptr, form)));
    auto* nationality = RosterForm::input({}, localized("Enter nationality"), QStringLiteral("playerNationality"), form);
    connect(nationality, &QLineEdit::textChanged, this, [this](const QString& t) { player_.nationality = t.toStdString(); });
    physical->addLayout(RosterForm::labelled(localized("Nationality"), nationality));

    QVBoxLayout* notesCard = nullptr;
    column->addWidget(RosterForm::card(localized("Notes"), notesCard, form));
    auto* notes = RosterForm::notesBox({}, {}, 80, form);
    // QPlainTextEdit's textChanged carries no text, unlike QLineEdit's, so the handler has to read
    // it from the box.
    connect(notes, &QPlainTextEdit::textChanged, this, [this, notes] { player_.notes = notes->toPlainText().toStdString(); });
    notesCard->addLayout(RosterForm::labelled(localized("Additional information"), notes));

    StandardDialog::Options options;
    options.title = localized("Add New Player");
    options.width = 480;
    options.height = 640;
    options.cancelTitle = localized("Cancel");
    options.confirmTitle = localized("Add Player");
    options.scrollsContent = true;
    options.onClose = [this] { close_(); };
    options.onConfirm = [this] { addPlayer(); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new StandardDialog(options, form, nullptr, this));
    // Focus is asked for once the event loop runs, when the constructor is done and the sheet can
    // be on screen. With the field as context, the call is dropped if the field is destroyed
    // before that.
    QTimer::singleShot(0, name, [name] { name->setFocus(); });
}

// Runs on confirm. The date is turned into text here, or into none if it was never touched, so a
// second try after a refusal uses the latest state. A refusal leaves the sheet open with its
// entries.
void AddPlayerSheet::addPlayer() {
    player_.dateOfBirth = dateTouched_ ? std::optional(dateOfBirth_.date().toString(RosterSession::kDateFormat).toStdString())
                                       : std::nullopt;
    if (const auto refused = model_.addPlayer(teamId_, player_)) {
        errorMessage_ = *refused;
        showError(this, error_, errorMessage_);
        return;
    }
    if (onAdded_) onAdded_();
    // Closing comes last, since the callback may destroy the sheet and no member may be used after
    // that.
    close_();
}

// The player palette with one more blue, "2979ff", in front. The values have no '#'; the model
// adds it when the team is created.
const std::vector<std::string>& AddTeamSheet::availableColors() {
    static const std::vector<std::string> colors = {"2979ff", "3b82f6", "10b981", "f59e0b", "ef4444", "8b5cf6", "ec4899"};
    return colors;
}

// Works like the player sheet, with team_ as the draft. All of its fields are plain text or a
// colour, so nothing has to be converted on confirm.
AddTeamSheet::AddTeamSheet(RosterScreenModel& model, std::function<void()> onAdded, std::function<void()> close,
                           QWidget* parent)
    : QWidget(parent), model_(model), onAdded_(std::move(onAdded)), close_(std::move(close)) {
    setObjectName(QStringLiteral("addTeamSheet"));
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    QVBoxLayout* body = nullptr;
    column->addWidget(RosterForm::card(localized("Team Information"), body, form));
    // Builds one labelled input and ties it to a string. The connection lasts longer than this
    // call, so the string has to be a member of team_, not a local. The input is returned so that
    // the name field can be given focus below.
    const auto field = [&](const char* label, const char* placeholder, const char* name, std::string& into) {
        auto* edit = RosterForm::input({}, localized(placeholder), QString::fromLatin1(name), form);
        connect(edit, &QLineEdit::textChanged, this, [&into](const QString& t) { into = t.toStdString(); });
        body->addLayout(RosterForm::labelled(localized(label), edit));
        return edit;
    };
    auto* name = field("Team name", "Enter team name", "teamName", team_.name);
    field("Short name (optional)", "e.g., LAL, MCI", "teamShortName", team_.shortName);
    field("Organization (optional)", "Enter organization name", "teamOrganization", team_.organization);
    body->addLayout(RosterForm::labelled(
        localized("Primary color"),
        RosterForm::colorRow(availableColors(), 26, [this] { return team_.primaryColor; },
                             [this](const std::string& hex) { team_.primaryColor = hex; }, form)));
    // Takes up the spare height, which keeps the card at the top of the form.
    column->addStretch();

    StandardDialog::Options options;
    options.title = localized("Add New Team");
    options.width = 480;
    options.height = 440;
    options.cancelTitle = localized("Cancel");
    options.confirmTitle = localized("Create Team");
    options.scrollsContent = true;
    options.onClose = [this] { close_(); };
    options.onConfirm = [this] { createTeam(); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new StandardDialog(options, form, nullptr, this));
    QTimer::singleShot(0, name, [name] { name->setFocus(); });
}

// The name, short name and organization go over as typed, and the model trims them. After a
// refusal the sheet stays open; on success onAdded_ runs before close_, which may end the sheet's
// life.
void AddTeamSheet::createTeam() {
    if (const auto refused = model_.createTeam(team_)) {
        errorMessage_ = *refused;
        showError(this, error_, errorMessage_);
        return;
    }
    if (onAdded_) onAdded_();
    close_();
}

// The handlers connected here use nameField_, rows_ and import_, some of which are created further
// down. That works because they answer to later user input; anything that changes a radio button
// or the name inside the constructor must come before its connect or after those members exist.
RosterImportSheet::RosterImportSheet(GlobalTeamsManager& teams, RosterImportRequest request,
                                     std::function<void(const std::string&, const RosterImporter::Outcome&)> onImported,
                                     std::function<void()> close, QWidget* parent)
    : QWidget(parent), model_(teams, std::move(request)), onImported_(std::move(onImported)), close_(std::move(close)) {
    setObjectName(QStringLiteral("rosterImportSheet"));
    const auto theme = ThemeColors::current();
    setFixedWidth(560);
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so. The rule below finds the sheet by its object name, so the two names must stay the
    // same.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#rosterImportSheet { background: %1; }").arg(theme.surfaceBackground.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // The request parameter has been moved into the model, so from here on it must be read from
    // there.
    const auto& req = model_.request();

    auto* title = new QLabel(localized("Import Roster"), this);
    title->setFont(scaledSystemFont(16, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    auto* subtitle = new QLabel(QString::fromStdString(req.team ? req.team->name : req.fileName), this);
    subtitle->setFont(scaledSystemFont(12));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(title);
    header->addWidget(subtitle);
    column->addLayout(header);

    // The choice appears when the request comes with a team. Without one there is no existing team
    // to import into, and the subtitle shows the file name instead.
    if (req.team) {
        auto* choice = new QHBoxLayout;
        auto* label = new QLabel(localized("Import into"), this);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
        auto* existing = new QRadioButton(QString::fromStdString(req.team->name), this);
        existing->setObjectName(QStringLiteral("intoExistingTeam"));
        auto* fresh = new QRadioButton(localized("A new team"), this);
        fresh->setObjectName(QStringLiteral("intoNewTeam"));
        // Done before the connect below, so that setting the starting choice does not reach the
        // handler.
        existing->setChecked(true);
        choice->addWidget(label);
        choice->addWidget(existing);
        choice->addWidget(fresh);
        choice->addStretch();
        column->addLayout(choice);
        // Radio buttons with the same parent exclude each other, so listening to one covers both
        // directions: on is true for a new team and false when the user goes back. The model is
        // switched before the rows are redrawn, because the rows and the Import button are read
        // from it.
        connect(fresh, &QRadioButton::toggled, this, [this](bool on) {
            model_.setAsNewTeam(on);
            nameField_->setVisible(on);
            rebuildRows();
        });
    }
    nameField_ = new QWidget(this);
    auto* nameColumn = new QVBoxLayout(nameField_);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(6);
    auto* nameLabel = new QLabel(localized("Team name"), nameField_);
    nameLabel->setFont(scaledSystemFont(12, QFont::Medium));
    nameLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
    name_ = new QLineEdit(QString::fromStdString(model_.teamName), nameField_);
    name_->setObjectName(QStringLiteral("importTeamName"));
    nameColumn->addWidget(nameLabel);
    nameColumn->addWidget(name_);
    // Starts from the model's own choice, so the field is also right when no radio buttons were
    // built.
    nameField_->setVisible(model_.asNewTeam());
    column->addWidget(nameField_);
    // Typing a name does not redraw the rows; it updates the model and asks it again whether
    // importing is allowed.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_.teamName = text.toStdString();
        import_->setEnabled(model_.importEnabled());
    });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(160);
    scroll->setMaximumHeight(320);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border-radius: 8px; border: none; }")
                              .arg(theme.primaryBackground.name()));
    // Created without a parent because setWidget hands it to the scroll area, which then owns it.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("importRows"));
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    scroll->setWidget(list);
    column->addWidget(scroll);

    // Problems found while reading the file go below the list, outside the scroll area, so they
    // stay in view however long the list is.
    if (!req.table.problems.empty()) {
        auto* problems = new QVBoxLayout;
        problems->setSpacing(2);
        for (const auto& problem : req.table.problems) {
            auto* line = new QLabel(rosterProblemText(problem), this);
            line->setWordWrap(true);
            line->setFont(scaledSystemFont(11));
            line->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
            problems->addWidget(line);
        }
        column->addLayout(problems);
    }
    // Hidden until an import fails; it is a label in the sheet and not a dialog like the one the
    // add sheets use.
    failure_ = new QLabel(this);
    failure_->setObjectName(QStringLiteral("importFailure"));
    failure_->setFont(scaledSystemFont(12));
    failure_->setStyleSheet(QStringLiteral("color: #ff5252;"));
    failure_->setWordWrap(true); // the database's reason can be longer than the sheet is wide
    failure_->hide();
    column->addWidget(failure_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(localized("Cancel"), this);
    cancel->setShortcut(QKeySequence::Cancel);
    import_ = new QPushButton(localized("Import"), this);
    import_->setObjectName(QStringLiteral("importButton"));
    import_->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(import_);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { close_(); });
    connect(import_, &QPushButton::clicked, this, &RosterImportSheet::importRoster);

    // The plan has to exist before the rows are drawn from its steps. This is also the first time
    // the Import button gets its enabled state.
    model_.rebuildPlan();
    rebuildRows();
}

// Clears the list and draws it again from the model's current steps, then sets the Import button
// to match. It needs rows_ and import_ to exist.
void RosterImportSheet::rebuildRows() {
    // takeAt removes an item from the layout but deletes neither the item nor its widget, so both
    // are deleted here. The closing stretch has no widget, and deleting null does nothing.
    while (auto* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto theme = ThemeColors::current();
    for (const auto& step : model_.steps()) {
        // Needs no parent here: adding it to rows_ below gives it to the list widget, which is
        // what lets the next rebuild delete it.
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 7, 12, 7);
        line->setSpacing(10);
        // Jersey 7 shows as "#7" and a missing number as a dash. The fixed width keeps the names
        // in one column.
        auto* number = new QLabel(step.jersey ? QStringLiteral("#%1").arg(*step.jersey) : QStringLiteral("\u2014"), row);
        number->setFixedWidth(36);
        number->setFont(scaledSystemFont(12, QFont::DemiBold));
        number->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
        line->addWidget(number, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(QString::fromStdString(step.name), row);
        name->setFont(scaledSystemFont(13));
        name->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
        texts->addWidget(name);
        for (const auto& note : step.notes) {
            auto* noteLine = new QLabel(rosterNoteText(note), row);
            noteLine->setFont(scaledSystemFont(11));
            noteLine->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
            texts->addWidget(noteLine);
        }
        line->addLayout(texts, 1);
        // A step without a position code still gets an empty label of the same width, so the
        // action column stays aligned.
        auto* code = new QLabel(QString::fromStdString(model_.positionCode(step).value_or("")), row);
        code->setFixedWidth(40);
        code->setFont(scaledSystemFont(12));
        code->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
        line->addWidget(code, 0, Qt::AlignTop);
        // New is the starting value, and Update and Unchanged override it. A further kind of step
        // would be shown as New until it gets its own branch.
        QString action = localized("New");
        QString color = QStringLiteral("#5adc8c");
        if (std::holds_alternative<RosterImportPlan::Update>(step.kind)) {
            action = localized("Update");
            color = theme.accent.name();
        } else if (std::holds_alternative<RosterImportPlan::Unchanged>(step.kind)) {
            action = localized("No change");
            color = theme.tertiaryText.name();
        }
        auto* kind = new QLabel(action, row);
        kind->setObjectName(QStringLiteral("importAction"));
        kind->setFixedWidth(80);
        kind->setAlignment(Qt::AlignRight | Qt::AlignTop);
        kind->setFont(scaledSystemFont(11, QFont::DemiBold));
        kind->setStyleSheet(QStringLiteral("color: %1;").arg(color));
        line->addWidget(kind, 0, Qt::AlignTop);
        rows_->addWidget(row);
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryBorder.name()));
        rows_->addWidget(divider);
    }
    // Keeps a short list at the top instead of spreading its rows over the scroll area. The next
    // rebuild removes it with the rows, so stretches do not pile up.
    rows_->addStretch();
    import_->setEnabled(model_.importEnabled());
}

void RosterImportSheet::keyPressEvent(QKeyEvent* event) {
    // Return is the sheet's default action: a default button acts on its own only inside a
    // dialog, and the fields pass the key up to here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The click goes through the button, so the keyboard and the mouse take the same path.
        // While importing is not allowed the key does nothing, but it is still accepted and does
        // not travel on to the parent.
        if (import_->isEnabled()) import_->click();
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

// On failure the sheet stays open with the reason shown, and a later failure replaces that text.
// The model's failure is read in that branch alone, since it is dereferenced without a test.
void RosterImportSheet::importRoster() {
    const auto done = model_.importRoster();
    if (!done) {
        failure_->setText(*model_.failure());
        failure_->show();
        return;
    }
    // Passes on the team id and the outcome. Both this callback and close_ are called without a
    // test, so the creator must supply them. Closing is last, as it may destroy the sheet.
    onImported_(done->first, done->second);
    close_();
}

} // namespace vantorel
