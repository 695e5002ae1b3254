/*
 * Builds the wizard page where the user picks a blueprint source and may attach a roster team. The
 * choices are kept in the shared WizardState: handlers write a field there and then call its
 * notify(), while refresh() brings the widgets back in line with the state. The blueprint side is
 * torn down and rebuilt on every refresh, whereas the roster side is built once and only updated.
 * The saved blueprints arrive later from a pool thread, so the page has to work both before and
 * after library_ is filled.
 */
#include "screens/wizard/TemplateRosterStep.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QVBoxLayout>

#include "engines/blueprints/BlueprintStore.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "engines/roster/AppTeams.h"
#include "engines/roster/RosterFile.h"
#include "screens/roster/RosterSheets.h"
#include "teams/GlobalTeamsManager.h"
#include "ui/Alerts.h"
#include "engines/wizard/WizardState.h"
#include "screens/wizard/WizardStyle.h"
#include "services/AppLanguage.h"
#include "ui/LayoutTools.h"
#include "ui/Symbols.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

// The roster panel is built before the blueprint side, and both exist before control returns to
// the event loop. The result of the library read is queued to that loop, so libraryRead() cannot
// run on a half-built page.
TemplateRosterStep::TemplateRosterStep(WizardState& state, QWidget* parent) : QWidget(parent), state_(state) {
    const ThemeColors& c = ThemeManager::shared().colors();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 72, 0);
    row->setSpacing(24);
    auto* card = new QFrame(this);
    card->setObjectName("templateCard");
    card->setFixedWidth(796);
    card->setStyleSheet("#templateCard{" + WizardStyle::card(c, 10) + "}");
    templates_ = new QVBoxLayout(card);
    templates_->setContentsMargins(25, 25, 25, 25);
    templates_->setSpacing(12);
    row->addWidget(card, 0, Qt::AlignTop);
    auto* panel = new QFrame(this);
    panel->setObjectName("rosterCard");
    panel->setFixedWidth(300);
    panel->setStyleSheet("#rosterCard{" + WizardStyle::card(c, 10) + "}");
    roster_ = new QVBoxLayout(panel);
    roster_->setContentsMargins(40, 21, 21, 21);
    roster_->setSpacing(10);
    row->addWidget(panel, 0, Qt::AlignTop);
    row->addStretch();
    buildRosterPanel();

    // The library is read off the main thread; the step shows its choices meanwhile.
    BlueprintStore store = state_.store();
    // The worker only carries this pointer along and never looks through it. It is tested on the
    // main thread, where widgets are destroyed, so a page closed during the read simply drops the
    // result.
    QPointer<TemplateRosterStep> self(this);
    QThreadPool::globalInstance()->start([self, store] {
        auto library = store.read();
        // Default blueprints come first, then the rest by name. Names compare by character code,
        // so "Zonal" sorts before "attack".
        std::ranges::stable_sort(library, [](const Blueprint& a, const Blueprint& b) {
            return a.isDefault != b.isDefault ? a.isDefault : a.name < b.name;
        });
        // The call is posted to qApp because that object outlives the page; the page itself may be
        // gone by the time the read ends.
        QMetaObject::invokeMethod(qApp, [self, library = std::move(library)]() mutable {
            if (self) self->libraryRead(std::move(library));
        }, Qt::QueuedConnection);
    });
    // library_ is still unset here, so this first build shows the options without a blueprint
    // list.
    rebuild();
}

// Ends the loading phase. The chosen id and template are corrected before notify(), so whoever
// reacts to it sees a choice that fits the library.
void TemplateRosterStep::libraryRead(std::vector<Blueprint> library) {
    library_ = std::move(library); // an empty library stays an empty list: read, nothing saved
    reconcileExistingChoice();
    state_.notify();
}

// With the library read: the blueprint chosen is one it holds, written on every read; with
// nothing saved, "Choose Existing Template" cannot stay chosen.
void TemplateRosterStep::reconcileExistingChoice() {
    // Until the read has finished there is nothing to compare with, and a choice already in the
    // state must survive untouched.
    if (!library_) return;
    // The current choice when listed, else the default blueprint, else the first.
    state_.selectedBlueprintId = ProjectBlueprint::resolvedBlueprintId(state_.selectedBlueprintId, *library_);
    if (library_->empty() && state_.selectedTemplate == 2) state_.selectedTemplate = 0;
}

// Brings both halves in line with the state. It emits no notice itself: the roster widgets are set
// with their signals blocked, so a refresh cannot trigger another one.
void TemplateRosterStep::refresh() {
    rebuild();
    refreshRoster();
}

// Recreates the whole blueprint side from the state, so no pointer to its widgets may be kept
// between calls.
void TemplateRosterStep::rebuild() {
    clearLayout(templates_);
    const ThemeColors& c = ThemeManager::shared().colors();
    const QString primary = WizardStyle::css(c.primaryText), tertiary = WizardStyle::css(c.tertiaryText);
    WizardState* s = &state_;
    templates_->addWidget(WizardStyle::heading(AppLanguage::string("Step 3 \u2014 Template & Roster"), 16, primary, true, this));
    templates_->addWidget(WizardStyle::heading(
        AppLanguage::string("Choose your analysis structure and attach the squad list."), 13, tertiary, false, this));
    templates_->addSpacing(8);
    // False while the library is unread, so the existing-template option stays enabled until the
    // read proves there is nothing to load.
    const bool nothingSaved = library_ && library_->empty();
    // The value is what goes into selectedTemplate: 0 for the default, 1 for a new template, 2 for
    // an existing one. The tests for 2 in this class depend on that numbering.
    struct Option { const char* title; const char* subtitle; int value; };
    for (const Option& o : {Option{"Use Default Template", "Standard tagging structure for this sport.", 0},
                            Option{"Build Template from Scratch (New)",
                                   "Create your own tags, labels, categories, and naming structure.", 1},
                            Option{"Choose Existing Template",
                                   nothingSaved ? "No saved blueprints yet." : "Load a saved template from previous projects.",
                                   2}}) {
        auto* card = WizardStyle::optionCard(AppLanguage::string(o.title), AppLanguage::string(o.subtitle),
                                             state_.selectedTemplate == o.value, this);
        if (o.value == 2) {
            card->setEnabled(!nothingSaved);
            // Picks the title by position, as the second label found in the card. A change to the
            // labels optionCard creates has to be matched here.
            if (nothingSaved) // the title dims with the option
                card->findChildren<QLabel*>().at(1)->setStyleSheet("color:" + tertiary + "; border:none; background:transparent;");
            // Chosen while the library is still being read: the option says it is loading.
            if (state_.selectedTemplate == 2 && !library_) {
                auto* loading = new QProgressBar(card);
                loading->setObjectName("templateLibraryLoading");
                // A range of 0 to 0 makes Qt draw a busy bar without a percentage, as the length
                // of the read is unknown.
                loading->setRange(0, 0);
                loading->setTextVisible(false);
                loading->setFixedSize(48, 6);
                // The cast is unchecked: it relies on optionCard laying its content out in a
                // QHBoxLayout.
                static_cast<QHBoxLayout*>(card->layout())->addWidget(loading, 0, Qt::AlignVCenter);
            }
        }
        // The value is copied because o refers to an entry of a temporary list that ends with the
        // loop. Choosing 2 settles the blueprint id before the notice goes out; if the library is
        // still unread, libraryRead() does it later.
        connect(card, &QPushButton::clicked, this, [this, s, value = o.value] {
            s->selectedTemplate = value;
            if (value == 2) reconcileExistingChoice();
            s->notify();
        });
        templates_->addWidget(card);
    }
    // With the library unread the list is left out, and the bar in the option stands in for it.
    if (state_.selectedTemplate == 2 && library_) {
        templates_->addSpacing(12);
        templates_->addWidget(WizardStyle::heading(AppLanguage::string("Select Blueprint"), 12,
                                                   WizardStyle::css(c.secondaryText), false, this));
        if (library_->empty()) {
            auto* none = new QWidget(this);
            none->setObjectName("noExistingBlueprints");
            auto* line = new QHBoxLayout(none);
            line->setContentsMargins(12, 12, 12, 12);
            auto* icon = new QLabel(none);
            icon->setPixmap(Symbols::tinted("doc.badge.plus", 16, c.tertiaryText));
            line->addWidget(icon);
            line->addWidget(WizardStyle::heading(AppLanguage::string("No existing blueprints found"), 12, tertiary, false, none), 1);
            templates_->addWidget(none);
        } else {
            auto* list = new QListWidget(this);
            list->setAccessibleName("Select Blueprint");
            for (const auto& b : *library_) {
                auto* item = new QListWidgetItem(
                    QString::fromStdString(b.name) + "  \u2014  " + QString::number(b.moments.size()) +
                        AppLanguage::string(" moments, ") + QString::number(b.layers.size()) + AppLanguage::string(" layers"),
                    list);
                // The row text is for display only; the id stored here is what a click writes to
                // the state, so two blueprints with the same name stay distinct.
                item->setData(Qt::UserRole, QString::fromStdString(b.id));
                if (state_.selectedBlueprintId == b.id) list->setCurrentItem(item);
            }
            // 30 pixels a row plus 8, capped at 150: three blueprints give 98, four give 128, and
            // five would give 158 and are held at 150, so the list scrolls from there.
            list->setFixedHeight(std::min(150, 30 * int(library_->size()) + 8));
            // The id is stored at once but the notice is queued, since a rebuild during the click
            // would remove the list that is still delivering it.
            connect(list, &QListWidget::itemClicked, this, [s](QListWidgetItem* item) {
                s->selectedBlueprintId = item->data(Qt::UserRole).toString().toStdString();
                QMetaObject::invokeMethod(s, [s] { s->notify(); }, Qt::QueuedConnection);
            });
            templates_->addWidget(list);
        }
    }
}

// Creates the lasting roster widgets and wires them to the state. reloadTeams() has to come last,
// because it uses both the check box and the team menu.
void TemplateRosterStep::buildRosterPanel() {
    const ThemeColors& c = ThemeManager::shared().colors();
    const QString primary = WizardStyle::css(c.primaryText);
    roster_->addWidget(WizardStyle::heading(AppLanguage::string("Roster"), 13, WizardStyle::css(WizardStyle::fixedInk("#9a9a9a", c.surfaceBackground)), true, this));
    attach_ = new QCheckBox(AppLanguage::string("Attach Roster"), this);
    attach_->setStyleSheet("color:" + primary + ";");
    // The notices below are queued, so the state is held by a guarded pointer and tested again
    // when each one runs.
    QPointer<WizardState> s(&state_);
    connect(attach_, &QCheckBox::toggled, this, [this, s](bool on) {
        if (!s) return;
        s->attachRoster = on;
        // Attaching reads the teams afresh, so the menu shows those that exist now and not those
        // present when the panel was built.
        if (on) reloadTeams();
        QMetaObject::invokeMethod(s, [s] { if (s) s->notify(); }, Qt::QueuedConnection);
    });
    roster_->addWidget(attach_);
    teamMenu_ = new QComboBox(this);
    teamMenu_->setAccessibleName("Select team");
    teamMenu_->setPlaceholderText(AppLanguage::string("Select team"));
    // activated is emitted for a user's pick and not for setCurrentIndex(), so moving the menu
    // from code does not write to the state.
    connect(teamMenu_, &QComboBox::activated, this, [this, s](int index) {
        if (!s) return;
        s->rosterTeamId = teamMenu_->itemData(index).toString().toStdString();
        QMetaObject::invokeMethod(s, [s] { if (s) s->notify(); }, Qt::QueuedConnection);
    });
    roster_->addWidget(teamMenu_);
    auto* import = new QPushButton(AppLanguage::string("Import CSV"), this);
    import->setObjectName(QStringLiteral("wizardRosterImport"));
    connect(import, &QPushButton::clicked, this, [this] { importRoster(); });
    roster_->addWidget(import);
    problem_ = WizardStyle::heading(QString(), 11, QStringLiteral("#ff5252"), false, this);
    problem_->setObjectName(QStringLiteral("wizardRosterProblem"));
    problem_->setWordWrap(true);
    problem_->hide();
    roster_->addWidget(problem_);
    roster_->addStretch();
    reloadTeams();
}

// Refills the menu from the application's teams. Clearing loses the current entry, so
// refreshRoster() selects it again by id afterwards.
void TemplateRosterStep::reloadTeams() {
    const QSignalBlocker quiet(teamMenu_);
    teamMenu_->clear();
    for (const auto& team : appTeams().getTeams())
        teamMenu_->addItem(QString::fromStdString(team.name), QString::fromStdString(team.id));
    refreshRoster();
}

// Copies the state into the roster widgets and never the other way. The blocker on the check box
// matters because toggled also fires for changes made by code, which would reload the teams and
// send a notice.
void TemplateRosterStep::refreshRoster() {
    {
        const QSignalBlocker quiet(attach_);
        attach_->setChecked(state_.attachRoster);
    }
    teamMenu_->setVisible(state_.attachRoster);
    teamMenu_->setEnabled(teamMenu_->count() > 0);
    // The index is -1 when no team is chosen or its id is not in the menu; the menu then shows its
    // placeholder, and the id in the state is left as it was.
    const int chosen = state_.rosterTeamId ? teamMenu_->findData(QString::fromStdString(*state_.rosterTeamId)) : -1;
    if (teamMenu_->currentIndex() != chosen) {
        const QSignalBlocker quiet(teamMenu_);
        teamMenu_->setCurrentIndex(chosen);
    }
}

// An empty text hides the line, which is how an earlier message is cleared.
void TemplateRosterStep::showProblem(const QString& text) {
    problem_->setText(text);
    problem_->setVisible(!text.isEmpty());
}

// Starts an import and returns to the caller through callbacks. No result leaves everything as it
// was, a failure shows its message under the button, and a readable file opens a sheet that ends
// in rosterImported().
void TemplateRosterStep::importRoster() {
    showProblem(QString());
    QPointer<TemplateRosterStep> self(this);
    RosterFile::chooseAndRead(appTeams(), std::nullopt, [self](std::optional<RosterFileResult> result) {
        if (!self || !result) return;
        if (const auto* failure = std::get_if<RosterFileFailure>(&*result))
            return self->showProblem(AppLanguage::string(failure->messageKey()));
        auto* dialog = new QDialog(self);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setObjectName(QStringLiteral("wizardRosterImportSheet"));
        dialog->setWindowTitle(localized("Import Roster"));
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        // The dialog deletes itself on closing, so the sheet's close callback must not hold a
        // plain pointer to it.
        QPointer<QDialog> guard(dialog);
        layout->addWidget(new RosterImportSheet(
            appTeams(), std::get<RosterImportRequest>(*result),
            [self](const std::string& teamId, const RosterImporter::Outcome& outcome) {
                if (self) self->rosterImported(teamId, outcome.failed);
            },
            [guard] {
                if (guard) guard->close();
            },
            dialog));
        // open() shows the dialog modally but returns at once, so the sheet's callbacks run after
        // this function has ended and guard what they capture.
        dialog->open();
    });
}

// Makes the imported team the attached one. The id and the flag are set before reloadTeams(),
// which adds the new team to the menu and selects whatever id the state holds.
void TemplateRosterStep::rosterImported(const std::string& teamId, const std::vector<std::string>& failed) {
    state_.rosterTeamId = teamId;
    state_.attachRoster = true;
    reloadTeams();
    std::string names;
    // The separator goes in front of every name but the first: "A" and "B" become "A, B".
    for (const auto& name : failed) names += (names.empty() ? "" : ", ") + name;
    showProblem(failed.empty() ? QString()
                               : AppLanguage::string("Not imported: %@. The other players were.", std::nullopt, {names}));
    QPointer<WizardState> s(&state_);
    QMetaObject::invokeMethod(s, [s] { if (s) s->notify(); }, Qt::QueuedConnection);
}

} // namespace vantorel
