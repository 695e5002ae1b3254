/*
 * Runs the project configuration dialog: a header and a footer around a scrolling column of game
 * cards, with two sheets on top for adding a game and importing videos. User actions go to the
 * model, whose changed signal queues rebuild(); that discards the cards and makes new ones, so
 * whatever must survive a redraw is kept in the model or in members such as expanded_. A sheet is
 * opened or closed by setting its flag first and then calling its refresh(). Closing the dialog
 * while imports run only hides it, and the last importFinished accepts it.
 */
#include "screens/configuration/ProjectConfigurationView.h"

#include <QFrame>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "container/BundleVideoPath.h"
#include "engines/configuration/ProjectConfigurationModel.h"
#include "engines/wizard/WizardState.h"
#include "records/TimeFormat.h"
#include "screens/configuration/ImportVideosSheet.h"
#include "ui/Alerts.h"
#include "screens/wizard/WizardStyle.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"
#include "services/SettingsManager.h"
#include "ui/CustomDatePicker.h"
#include "ui/DismissableSheet.h"
#include "ui/GlobalToast.h"
#include "ui/ScaledFont.h"
#include "ui/StandardDialog.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace {

constexpr int kWidth = 700;
constexpr int kMaxHeight = 600;
// Both colours are stored without the "#", which is put in front where they are used. f5c14e is
// 245, 193, 78 in decimal, the same colour the warning strip in gameCard() uses with a low alpha.
constexpr const char* kWarningHex = "f5c14e";
constexpr const char* kDeleteHex = "ff5252";

// The icon is drawn 3 pixels larger than the size asked for, so 11 gives 14. If the symbol yields
// no icon, its name is shown as text so the button is never blank. The tip doubles as the
// accessible name, because a button with only an icon has no text to read out.
QToolButton* symbolButton(const char* symbol, int size, const QColor& color, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(Symbols::tinted(symbol, size + 3, color));
    b->setIconSize(QSize(size + 3, size + 3));
    if (b->icon().isNull()) b->setText(QString::fromLatin1(symbol));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton{border:none; background:transparent;}"));
    return b;
}

// "Delete" or "Cancel"; true for "Delete".
bool confirmDeletion(QWidget* parent, const QString& title, const QString& message) {
    Alert alert;
    alert.title = title;
    alert.text = message;
    alert.style = Alert::Style::warning;
    alert.buttons = {AppLanguage::string("Delete"), AppLanguage::string("Cancel")};
    // Index 1 is "Cancel", so the default button is the one that keeps the data.
    alert.defaultButton = 1;
    alert.parent = parent;
    // Only index 0, "Delete", counts as consent; any other result means no.
    return Alerts::present(alert) == 0;
}


// A menu button drawn as a small rounded pill.
QToolButton* pillMenu(const QString& text, const QPixmap& icon, const ThemeColors& c, int radius, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    // Without an icon the button keeps its text-only style; the camera angle menus pass an empty
    // pixmap for this.
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    b->setFont(scaledSystemFont(11));
    // One click opens the menu at once. The style below hides Qt's own menu arrow, so a caller
    // that wants one puts it in the text.
    b->setPopupMode(QToolButton::InstantPopup);
    b->setCursor(Qt::PointingHandCursor);
    // Each arg() call fills the lowest markers still left: the two colours take %1 and %2, the
    // radius %3 and the disabled text colour %4. Changing the order of the calls would mix them
    // up.
    b->setStyleSheet(QString("QToolButton{color:%1; background:%2; border:none; border-radius:%3px; padding:3px 8px;}"
                             "QToolButton::menu-indicator{image:none; width:0;}"
                             "QToolButton:disabled{color:%4;}")
                         .arg(WizardStyle::css(c.secondaryText), WizardStyle::css(c.surfaceBackground))
                         .arg(radius)
                         .arg(WizardStyle::css(c.tertiaryText)));
    return b;
}

} // namespace

ProjectConfigurationView::ProjectConfigurationView(ProjectConfigurationModel& model, const std::string& projectName,
                                                   QWidget* parent)
    : QDialog(parent), model_(model), toasts_(std::make_unique<ToastManager>()) {
    const ThemeColors& c = ThemeManager::shared().colors();
    setObjectName(QStringLiteral("projectConfiguration"));
    setWindowTitle(AppLanguage::string("Project Configuration"));
    setFixedWidth(kWidth);
    setMaximumHeight(kMaxHeight);
    resize(kWidth, kMaxHeight);
    setStyleSheet("#projectConfiguration{background:" + WizardStyle::css(c.primaryBackground) + ";}");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The order of these calls is the order on screen from top to bottom. buildCards() also sets
    // cards_, which rebuild() needs.
    buildHeader(column, projectName, c);
    buildCards(column, c);
    buildFooter(column, c);

    toastContainer_ = new ToastContainer(this, *toasts_, ToastEdge::top, 12);

    // When the sheet closes itself through this binding, the setter clears the typed name and
    // resets the date, so the next game starts fresh. The form's own Cancel and confirm handlers
    // write the flag directly and therefore repeat the reset.
    addGameSheet_ = new DismissableSheet(this, Binding<bool>{[this] { return showAddGame_; }, [this](bool open) {
        showAddGame_ = open;
        if (!open) {
            newGameName_.clear();
            newGameDate_ = QDateTime::currentDateTime();
        }
    }}, [this]() -> QWidget* { return addGameForm(); });

    importSheet_ = new DismissableSheet(this, Binding<bool>::of(showImportWizard_), [this]() -> QWidget* {
        // The first callback closes the sheet. The second only asks the model to start:
        // importStarted then closes the sheet, while importRefused shows it again with a message.
        return new ImportVideosSheet(
            model_,
            [this] {
                showImportWizard_ = false;
                importSheet_->refresh();
            },
            [this] { model_.confirmImportWizard(); });
    });

    // Connected before the games are loaded so that no signal from loading is missed. The changed
    // signal only queues a redraw, so rebuild() is called directly to have the cards in place when
    // the constructor returns.
    connectModel();
    model_.loadGames();
    rebuild();
}

void ProjectConfigurationView::buildHeader(QVBoxLayout* column, const std::string& projectName, const ThemeColors& c) {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("configurationHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one widget, so the background does not spread to the labels and the
    // button inside it.
    header->setStyleSheet("#configurationHeader{background:" + WizardStyle::css(c.secondaryBackground) + ";}");
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(WizardStyle::heading(AppLanguage::string("Project Configuration"), 18, WizardStyle::css(c.primaryText), true, header));
    if (!projectName.empty())
        titles->addWidget(WizardStyle::heading(QString::fromStdString(projectName), 13, WizardStyle::css(c.tertiaryText), false, header));
    headerRow->addLayout(titles, 1);
    auto* done = new QPushButton(AppLanguage::string("Done"), header);
    // Buttons in a QDialog are auto-default unless told otherwise; this keeps "Done" from becoming
    // the button that Return presses.
    done->setAutoDefault(false);
    done->setStyleSheet("QPushButton{background:" + WizardStyle::css(c.accent) +
                        "; color:white; border-radius:6px; padding:5px 16px;}");
    // Goes through finish() rather than straight to accept(), because imports may still be
    // running.
    connect(done, &QPushButton::clicked, this, &ProjectConfigurationView::finish);
    headerRow->addWidget(done);
    column->addWidget(header);
    column->addWidget(WizardStyle::divider(c.secondaryBorder, this));
}

// Makes only the empty scrolling column; rebuild() fills it. The stretch of 1 gives the scroll
// area the height that the header and footer leave.
void ProjectConfigurationView::buildCards(QVBoxLayout* column, const ThemeColors& c) {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("configurationCards"));
    inner->setStyleSheet("#configurationCards{background:" + WizardStyle::css(c.primaryBackground) + ";}");
    cards_ = new QVBoxLayout(inner);
    cards_->setContentsMargins(20, 20, 20, 20);
    cards_->setSpacing(16);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    column->addWidget(WizardStyle::divider(c.secondaryBorder, this));
}

void ProjectConfigurationView::buildFooter(QVBoxLayout* column, const ThemeColors& c) {
    auto* footer = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(20, 12, 20, 12);
    auto* addGame = new QPushButton(Symbols::tinted("plus.circle.fill", 14, c.accent), AppLanguage::string("Add Game"), footer);
    addGame->setObjectName(QStringLiteral("addGameFooter"));
    addGame->setFont(scaledSystemFont(13, QFont::Medium));
    addGame->setCursor(Qt::PointingHandCursor);
    addGame->setStyleSheet("QPushButton{color:" + WizardStyle::css(c.accent) + "; background:" +
                           WizardStyle::css(c.secondaryBackground) + "; border:none; border-radius:8px; padding:12px;}");
    connect(addGame, &QPushButton::clicked, this, &ProjectConfigurationView::openAddGameSheet);
    footerRow->addWidget(addGame);
    column->addWidget(footer);
}

// The "Add New Game" sheet: its name and date, and the dialog around them.
QWidget* ProjectConfigurationView::addGameForm() {
    const ThemeColors& c = ThemeManager::shared().colors();
    // Created without a parent and handed to the StandardDialog below as its content.
    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(20, 20, 20, 20);
    fields->setSpacing(20);
    auto* nameField = new QVBoxLayout;
    nameField->setSpacing(8);
    nameField->addWidget(WizardStyle::heading(AppLanguage::string("Game Name"), 12, WizardStyle::css(c.tertiaryText), false, form));
    // Filled from newGameName_, so a form that is built again while the sheet is open keeps what
    // was typed.
    auto* name = new QLineEdit(newGameName_, form);
    name->setObjectName(QStringLiteral("newGameName"));
    name->setPlaceholderText(AppLanguage::string("e.g., Game 2, vs Team Name"));
    nameField->addWidget(name);
    fields->addLayout(nameField);
    auto* dateField = new QVBoxLayout;
    dateField->setSpacing(8);
    dateField->addWidget(WizardStyle::heading(AppLanguage::string("Game Date"), 12, WizardStyle::css(c.tertiaryText), false, form));
    // The picker is bound to newGameDate_ itself, so the confirm handler reads the chosen date
    // from there.
    dateField->addWidget(new CustomDatePicker(Binding<QDateTime>::of(newGameDate_), nullptr, form));
    fields->addLayout(dateField);
    StandardDialog::Options options;
    options.title = localized("Add New Game");
    options.width = 480;
    options.cancelTitle = AppLanguage::string("Cancel");
    options.confirmTitle = AppLanguage::string("Add Game");
    // Covers only the state at opening; the textChanged handler below keeps it up to date while
    // the user types.
    options.confirmDisabled = newGameName_.isEmpty();
    options.scrollsContent = true;
    options.onClose = [this] {
        showAddGame_ = false;
        newGameName_.clear();
        newGameDate_ = QDateTime::currentDateTime();
        addGameSheet_->refresh();
    };
    // If the model does not add the game, the handler returns early and the sheet stays open with
    // the name and date intact. The date is passed on as whole seconds since the Unix epoch.
    options.onConfirm = [this] {
        if (!model_.addGame(newGameName_.toStdString(), Date::fromUnixSeconds(double(newGameDate_.toSecsSinceEpoch()))))
            return;
        showAddGame_ = false;
        newGameName_.clear();
        newGameDate_ = QDateTime::currentDateTime();
        addGameSheet_->refresh();
    };
    // The dialog is also the context object of the connection below, so the handler that captures
    // it is disconnected when the dialog is destroyed.
    auto* dialog = new StandardDialog(options, form);
    // Spaces count: the name is stored exactly as typed.
    connect(name, &QLineEdit::textChanged, dialog, [this, dialog](const QString& text) {
        newGameName_ = text;
        dialog->footer()->setConfirmDisabled(text.isEmpty());
    });
    // Typing goes to the name once the sheet is on screen.
    QTimer::singleShot(0, name, [name] { name->setFocus(); });
    return dialog;
}

void ProjectConfigurationView::connectModel() {
    // Queued, so the code that emitted changed runs to its end before the cards are replaced.
    // Several signals in a row queue several rebuilds, each of which reads the model as it is by
    // then.
    connect(&model_, &ProjectConfigurationModel::changed, this, [this] {
        QMetaObject::invokeMethod(this, &ProjectConfigurationView::rebuild, Qt::QueuedConnection);
    });
    connect(&model_, &ProjectConfigurationModel::toast, this,
            [this](const QString& text, const QString& icon, const QString& color) {
        // Once the sheet is closed, a late result still reaches the user in the window.
        if (!isVisible() && closeWhenImported_) {
            // The model tells the kind of message only by its colour, so the colour is mapped back
            // to a severity here; anything other than the success and warning colours counts as an
            // error.
            const auto severity = color == ProjectConfigurationModel::kSuccessColor ? DiagnosticSeverity::success
                                  : color == ProjectConfigurationModel::kWarningColor ? DiagnosticSeverity::warning
                                                                                      : DiagnosticSeverity::error;
            return postGlobalToast(ToastText::verbatim(text.toStdString()), severity);
        }
        // The colour arrives as bare hex digits, and QColor needs the "#" to parse them.
        toasts_->display(text, icon, QColor("#" + color));
    });
    connect(&model_, &ProjectConfigurationModel::importStarted, this, [this] {
        showImportWizard_ = false;
        importSheet_->refresh();
    });
    connect(&model_, &ProjectConfigurationModel::importFinished, this, [this] {
        // The flag is set only when the user closed the dialog during an import, so a finished
        // import leaves an open dialog alone. With two imports running, the first to finish finds
        // a count of 1 and does nothing; the second finds 0 and accepts. This relies on the model
        // lowering its count before it emits the signal.
        if (closeWhenImported_ && model_.importsRunning() == 0) accept();
    });
    connect(&model_, &ProjectConfigurationModel::importRefused, this, [this](const QString& message) {
        // The sheet is put back first, so the user returns to the same choices after dismissing
        // the message.
        showImportWizard_ = true;
        importSheet_->refresh(true);
        Alerts::tell(AppLanguage::string("These can't be camera angles of one game"), message, Alert::Style::warning, this);
    });
}

// Defaulted here, where ToastManager's full definition is included, since destroying the owned
// manager needs the complete type.
ProjectConfigurationView::~ProjectConfigurationView() = default;

// With no import running the dialog is accepted at once. Otherwise it is only hidden, and the
// importFinished handler accepts it when the count reaches 0.
void ProjectConfigurationView::finish() {
    if (model_.importsRunning() == 0) return accept();
    // The files still being copied are finished first; the window's banner shows how far.
    closeWhenImported_ = true;
    hide();
}

void ProjectConfigurationView::keyPressEvent(QKeyEvent* event) {
    // Return belongs to the field that has it (the rename field submits on it); it never closes the sheet.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return event->accept();
    // The sheet keeps the window's menus from it, so the window's undo is reached from here (a
    // field being edited takes the keys for its own text first).
    if (WindowUndoStack* undo = model_.undoStack()) {
        // The key is accepted even when there is nothing to undo, so it does not travel on to
        // another handler. Redo below works the same way.
        if (event->matches(QKeySequence::Undo)) {
            if (undo->canUndo()) undo->undo();
            return event->accept();
        }
        if (event->matches(QKeySequence::Redo)) {
            if (undo->canRedo()) undo->redo();
            return event->accept();
        }
    }
    // Other keys keep QDialog's behaviour; Escape, for one, ends up in reject() below.
    QDialog::keyPressEvent(event);
}

// Escape and the window's close button arrive here, so they follow the same rule as finish(). A
// dialog hidden this way is later accepted, not rejected, by the importFinished handler.
void ProjectConfigurationView::reject() {
    if (model_.importsRunning() == 0) return QDialog::reject();
    closeWhenImported_ = true;
    hide();
}

void ProjectConfigurationView::openAddGameSheet() {
    showAddGame_ = true;
    addGameSheet_->refresh(true);
}

void ProjectConfigurationView::openImportSheet(const std::string& gameId) {
    // Has to come before the sheet is shown, because ImportVideosSheet dereferences the model's
    // import wizard in its constructor.
    model_.prepareImport(gameId);
    showImportWizard_ = true;
    importSheet_->refresh(true);
}

// Looks the field up by the object name that headerRow() gives it; null when no game is being
// renamed.
QLineEdit* ProjectConfigurationView::renameField() const { return findChild<QLineEdit*>(QStringLiteral("renameField")); }

void ProjectConfigurationView::requestDeleteGame(const std::string& gameId) {
    const auto game = std::ranges::find(model_.games, gameId, &Game::id);
    // An id that is no longer among the games is ignored without a question.
    if (game == model_.games.end()) return;
    // With the confirmation setting off, the deletion goes ahead unasked. The iterator serves only
    // for the name in the question; the deletion itself goes by id.
    if (SettingsManager::shared().confirmBeforeDelete() &&
        !confirmDeletion(this, AppLanguage::string("Delete Game"),
                         AppLanguage::string("Are you sure you want to delete \"%@\"? This will also delete all videos and moments for this game.",
                                             std::nullopt, {game->displayName()})))
        return;
    model_.deleteGame(gameId);
}

void ProjectConfigurationView::rebuild() {
    while (QLayoutItem* item = cards_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() takes effect only once control is back in the event loop, so the old
            // card is hidden now to keep it from showing beside the new ones. It cannot be deleted
            // on the spot, because the expand button calls rebuild() from its own click handler
            // and sits on one of these cards.
            w->hide();
            w->deleteLater();
        }
        // The item is separate from its widget and belongs to the caller after takeAt(). The
        // stretch at the end is an item with no widget, hence the check above.
        delete item;
    }
    for (size_t i = 0; i < model_.games.size(); ++i) cards_->addWidget(gameCard(i));
    // Takes up the spare height so that a few cards stay at the top instead of spreading out.
    cards_->addStretch();
    if (QLineEdit* field = renameField()) field->setFocus();
}

QWidget* ProjectConfigurationView::arrangementMenu(const std::string& gameId, int videoCount, QWidget* parent) {
    const ThemeColors& c = ThemeManager::shared().colors();
    // The model decides the label, symbol, tip and what is enabled; this method only draws the
    // answer. A choice goes back through setArrangement(), where false means camera angles and
    // true one merged timeline.
    const auto control = model_.arrangementControl(gameId, videoCount);
    auto* button = pillMenu(control.label, Symbols::tinted(control.symbol, 12, c.secondaryText), c, 999, parent);
    button->setObjectName(QStringLiteral("arrangementMenu"));
    button->setToolTip(control.tip);
    button->setEnabled(control.enabled);
    auto* menu = new QMenu(button);
    const QIcon check(Symbols::tinted("checkmark", 14, c.primaryText));
    // The tick is the action's icon, so exactly one of the two entries carries it, depending on
    // control.merged.
    auto* angles = menu->addAction(control.merged ? QIcon() : check, AppLanguage::string("Camera angles"));
    connect(angles, &QAction::triggered, this, [this, gameId] { model_.setArrangement(gameId, false); });
    auto* merged = menu->addAction(control.merged ? check : QIcon(), AppLanguage::string("One merged timeline"));
    // Merging can be unavailable while the button itself still opens, so this entry has its own
    // switch.
    merged->setEnabled(control.mergeEnabled);
    connect(merged, &QAction::triggered, this, [this, gameId] { model_.setArrangement(gameId, true); });
    button->setMenu(menu);
    return button;
}

QWidget* ProjectConfigurationView::headerRow(size_t index, QWidget* card) {
    const ThemeColors& c = ThemeManager::shared().colors();
    // A copy, and the handlers below capture its id rather than the index, because positions can
    // shift once games are added or deleted.
    const Game game = model_.games[index];
    auto* header = new QWidget(card);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12, 10);
    const bool open = expanded_.contains(game.id);
    auto* expand = symbolButton(open ? "chevron.down" : "chevron.right", 11, c.tertiaryText,
                                AppLanguage::string(open ? "Hide videos" : "Show videos"), header);
    expand->setFixedSize(20, 20);
    connect(expand, &QToolButton::clicked, this, [this, id = game.id] {
        // erase() returns 0 when the id was not in the set, so one click inserts it and the next
        // removes it.
        if (!expanded_.erase(id)) expanded_.insert(id);
        // Called directly because expanding a card changes only this view, and the model sends no
        // signal for it.
        rebuild();
    });
    row->addWidget(expand);
    if (model_.editingGameId == game.id) {
        // The field starts from the model's editingGameName, and each edit by the user is written
        // back there, so a rebuild in the middle of a rename keeps the typed text.
        auto* field = new QLineEdit(QString::fromStdString(model_.editingGameName), header);
        field->setObjectName(QStringLiteral("renameField"));
        field->setPlaceholderText(AppLanguage::string("Game Name"));
        field->setFont(scaledSystemFont(14, QFont::DemiBold));
        field->setStyleSheet("QLineEdit{color:" + WizardStyle::css(c.primaryText) + "; background:" +
                             WizardStyle::css(c.surfaceBackground) + "; border:none; border-radius:4px; padding:4px 8px;}");
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { model_.editingGameName = text.toStdString(); });
        connect(field, &QLineEdit::returnPressed, this, [this, id = game.id] { model_.saveGameName(id); });
        row->addWidget(field, 1);
    } else {
        row->addWidget(WizardStyle::heading(QString::fromStdString(game.displayName()), 14, WizardStyle::css(c.primaryText), true, header));
        auto* rename = symbolButton("pencil", 11, c.tertiaryText, AppLanguage::string("Rename"), header);
        rename->setObjectName(QStringLiteral("renameGame"));
        connect(rename, &QToolButton::clicked, this, [this, id = game.id] { model_.startRename(id); });
        row->addWidget(rename);
        row->addStretch(1);
    }
    const int count = model_.videoCount(game.id);
    // Picks the singular only for exactly 1: "1 video", but "0 videos" and "2 videos".
    const QString videos =
        AppLanguage::string(count == 1 ? "%lld video" : "%lld videos", std::nullopt, {static_cast<long long>(count)});
    row->addWidget(WizardStyle::heading(videos, 12,
                                        WizardStyle::css(c.tertiaryText), false, header));
    row->addWidget(arrangementMenu(game.id, count, header));
    auto* add = symbolButton("plus", 11, c.accent, AppLanguage::string("Add videos to this game"), header);
    add->setObjectName(QStringLiteral("addVideos"));
    connect(add, &QToolButton::clicked, this, [this, id = game.id] { openImportSheet(id); });
    row->addWidget(add);
    // The last game of an analysis cannot be deleted from its card.
    if (model_.games.size() >= 2) {
        auto* remove = symbolButton("trash", 11, QColor(QStringLiteral("#") + kDeleteHex),
                                    AppLanguage::string("Delete this game"), header);
        remove->setObjectName(QStringLiteral("deleteGame"));
        connect(remove, &QToolButton::clicked, this, [this, id = game.id] { requestDeleteGame(id); });
        row->addWidget(remove);
    }
    return header;
}

// Stacks up to three parts: the header row, a warning strip if the model reports problems, and the
// video list if the card is expanded. The card has no parent until rebuild() adds it to the
// column.
QWidget* ProjectConfigurationView::gameCard(size_t index) {
    const ThemeColors& c = ThemeManager::shared().colors();
    const Game game = model_.games[index];
    auto* card = new QFrame;
    card->setObjectName("gameCard");
    card->setStyleSheet("#gameCard{background:" + WizardStyle::css(c.secondaryBackground) + "; border-radius:8px;}");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(headerRow(index, card));

    // Comes before the expanded check, so a collapsed card still shows its problems.
    if (const auto problems = model_.problems(game.id); !problems.empty()) {
        auto* warning = new QWidget(card);
        warning->setObjectName(QStringLiteral("footageWarning"));
        warning->setAttribute(Qt::WA_StyledBackground);
        warning->setStyleSheet("#footageWarning{background:rgba(245,193,78,20);}");
        auto* lines = new QVBoxLayout(warning);
        lines->setContentsMargins(44, 8, 44, 8);
        lines->setSpacing(6);
        for (const auto& problem : problems) {
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            auto* icon = new QLabel(warning);
            icon->setPixmap(Symbols::tinted("exclamationmark.triangle.fill", 12, QColor(QStringLiteral("#") + kWarningHex)));
            // Top alignment keeps the icon beside the first line when a long message wraps.
            line->addWidget(icon, 0, Qt::AlignTop);
            auto* text = WizardStyle::heading(QString::fromStdString(problem), 11, WizardStyle::css(c.secondaryText), false, warning);
            text->setWordWrap(true);
            line->addWidget(text, 1);
            lines->addLayout(line);
        }
        column->addWidget(warning);
    }
    if (!expanded_.contains(game.id)) return card;

    // A game without an entry gets an empty list, which operator[] also stores in the model's map.
    // The result is copied, so the rows are built from a list of their own.
    const auto videos = model_.videosByGame[game.id];
    auto* list = new QWidget(card);
    list->setObjectName(QStringLiteral("videoList"));
    list->setAttribute(Qt::WA_StyledBackground);
    list->setStyleSheet("#videoList{background:" + WizardStyle::css(c.primaryBackground) + ";}");
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (videos.empty()) {
        auto* none = WizardStyle::heading(AppLanguage::string("No videos"), 12, WizardStyle::css(c.tertiaryText), false, list);
        none->setContentsMargins(44, 12, 44, 12);
        rows->addWidget(none);
    }
    // Looked up with find() so that nothing is added; a game without footage information simply
    // has no video marked as missing.
    const auto footage = model_.footage.find(game.id);
    for (const auto& video : videos) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(44, 8, 44, 8);
        row->setSpacing(12);
        row->addWidget(WizardStyle::heading(QString::fromStdString(BundleVideoPath::displayName(video.filePath)), 12,
                                            WizardStyle::css(c.primaryText), false, list));
        if (footage != model_.footage.end() && footage->second.missingVideoIds.contains(video.videoId)) {
            auto* missing = new QLabel(list);
            missing->setText(AppLanguage::string("File not found"));
            missing->setFont(scaledSystemFont(11));
            missing->setStyleSheet(QStringLiteral("color:#") + kWarningHex + ";");
            missing->setToolTip(AppLanguage::string("This video isn't in the analysis on this computer \u2014 it was moved or deleted."));
            auto* icon = new QLabel(list);
            icon->setPixmap(Symbols::tinted("exclamationmark.triangle.fill", 12, QColor(QStringLiteral("#") + kWarningHex)));
            row->addWidget(icon);
            row->addWidget(missing);
        }
        row->addStretch();
        row->addWidget(WizardStyle::heading(QString::fromStdString(TimeFormat::clock(video.durationMs)), 11,
                                            WizardStyle::css(c.tertiaryText), false, list));
        // The stored angle is free text. If it matches a known camera angle the localized name is
        // shown, otherwise the stored text appears unchanged.
        const auto current = cameraAngleFromLooseName(video.cameraAngle);
        auto* angle = pillMenu(QString::fromStdString(current ? localizedName(*current) : video.cameraAngle) + QStringLiteral("  \u25BE"),
                               QPixmap(), c, 4, list);
        auto* angles = new QMenu(angle);
        // Every action keeps its own copy of the video, the angle and the game id, so it does not
        // depend on this loop or on the list after the method returns.
        for (const CameraAngle a : kAllCameraAngles)
            angles->addAction(QString::fromStdString(localizedName(a)), this, [this, video, a, id = game.id] {
                model_.updateVideoAngle(video, a, id);
            });
        angle->setMenu(angles);
        row->addWidget(angle);
        // Moving needs somewhere to go, so the button appears only with two or more games. The
        // card's own game is left out below: with three games the menu offers two.
        if (model_.games.size() >= 2) {
            auto* move = symbolButton("arrow.right.arrow.left", 11, c.tertiaryText, AppLanguage::string("Move to another game"), list);
            move->setPopupMode(QToolButton::InstantPopup);
            // setStyleSheet() replaces the whole sheet, so the rule that hides the menu arrow is
            // appended to the style from symbolButton().
            move->setStyleSheet(move->styleSheet() + "QToolButton::menu-indicator{image:none; width:0;}");
            auto* targets = new QMenu(move);
            for (const auto& other : model_.games)
                if (other.id != game.id)
                    targets->addAction(AppLanguage::string("Move to ") + QString::fromStdString(other.displayName()), this,
                                       [this, video, from = game.id, to = other.id] { model_.moveVideo(video, from, to); });
            move->setMenu(targets);
            row->addWidget(move);
        }
        auto* remove = symbolButton("xmark", 10, c.tertiaryText, AppLanguage::string("Remove video"), list);
        // Asks first unless the setting is off, and declining leaves everything as it was. The row
        // is not removed here; it goes when the model's changed signal rebuilds the cards.
        connect(remove, &QToolButton::clicked, this, [this, video, id = game.id] {
            if (SettingsManager::shared().confirmBeforeDelete() &&
                !confirmDeletion(this, AppLanguage::string("Delete Video"),
                                 AppLanguage::string("Are you sure you want to delete this video? This cannot be undone.")))
                return;
            model_.deleteVideo(video, id);
        });
        row->addWidget(remove);
        rows->addLayout(row);
    }
    column->addWidget(list);
    return card;
}

} // namespace vantorel
