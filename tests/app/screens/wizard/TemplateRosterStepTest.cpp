/*
 * Checks how the template and roster step reacts to its data sources: a blueprint library that
 * answers later through the event loop, and the application's shared teams. Each test builds a
 * state, gives it an in-memory store, and connects the state's change signal to the step's
 * refresh, which closes the loop from a click to the state and back to the widgets. Because the
 * library's answer is asynchronous, tests that depend on it wait for a state change made after a
 * read. The teams outlive a single test, so the roster test clears them first and deletes its own
 * at the end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "../../engines/MemoryBlueprintStore.h"
#include "engines/roster/AppTeams.h"
#include "engines/wizard/WizardState.h"
#include "teams/GlobalTeamsManager.h"
#include "teams/RosterName.h"
#include "testing/AnsweredFilePanels.h"
#include "testing/TempDir.h"
#include "ui/Alerts.h"
#include "screens/wizard/TemplateRosterStep.h"

namespace vantorel {
namespace {

Blueprint savedBlueprint(std::string id, std::string name, bool isDefault) {
    Blueprint b;
    b.id = std::move(id);
    b.name = std::move(name);
    b.isDefault = isDefault;
    return b;
}

// Found by accessible name, the same text that optionDetail uses to tell the title from the
// detail. Null when the step has no such option.
QPushButton* existingTemplateOption(QWidget& step) {
    for (auto* option : step.findChildren<QPushButton*>())
        if (option->accessibleName() == "Choose Existing Template") return option;
    return nullptr;
}

// Skips the title, which equals the accessible name, and any label of one character or none, such
// as a mark. The first label left is the detail.
QString optionDetail(QPushButton& option) {
    for (auto* label : option.findChildren<QLabel*>())
        if (label->text() != option.accessibleName() && label->text().size() > 1) return label->text();
    return {};
}

// Turns true when the step has taken the library's answer: the state changes once the read is done.
std::shared_ptr<bool> readLanded(WizardState& state, const test::MemoryBlueprintLibrary& library) {
    // The flag is shared with the connected lambda, so it stays alive after this function returns.
    // The library is held by reference and has to outlive the signals of the state. Changes
    // announced before a read are ignored by the count test.
    auto landed = std::make_shared<bool>(false);
    QObject::connect(&state, &WizardState::changed, &state, [landed, &library] {
        if (library.reads > 0) *landed = true;
    });
    return landed;
}

// Runs the event loop for up to ten seconds. The flag is taken by reference; a copy would stay
// false whatever the signal did.
bool waitFor(const bool& landed) { return QTest::qWaitFor([&] { return landed; }, 10'000); }

// (library, choice before) → (option 3 enabled, its detail, choice after, blueprint chosen).
TEST(TemplateRosterStep, TheExistingTemplateOptionFollowsTheLibrary) {
    struct Case {
        const char* name;
        std::optional<std::vector<Blueprint>> library; // none: not read yet
        bool enabled;
        const char* detail;
        int templateAfter;
        std::optional<std::string> idAfter;
        bool loading;
    };
    // All cases begin with option 2 chosen. An empty library disables that option and drops the
    // choice to 0; with two blueprints the choice stays and the default, B, is picked although A
    // is listed first. Before any answer the option stays enabled beside a loading bar.
    const Case cases[] = {
        {"not read yet", std::nullopt, true, "Load a saved template from previous projects.", 2, std::nullopt, true},
        {"empty", std::vector<Blueprint>{}, false, "No saved blueprints yet.", 0, std::nullopt, false},
        {"two, the second default",
         std::vector<Blueprint>{savedBlueprint("A", "Alpha", false), savedBlueprint("B", "Beta", true)}, true,
         "Load a saved template from previous projects.", 2, "B", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto library = std::make_shared<test::MemoryBlueprintLibrary>();
        if (c.library) library->blueprints = *c.library;
        WizardState state;
        state.blueprintStore = test::memoryStore(library);
        state.selectedTemplate = 2;
        TemplateRosterStep step(state);
        QObject::connect(&state, &WizardState::changed, &step, &TemplateRosterStep::refresh);
        // Connected before the event loop first runs, so the answer cannot arrive unnoticed.
        const auto landed = readLanded(state, *library);
        step.resize(1200, 700);
        step.show();
        // The case without a library is not awaited: its expectations describe the step before an
        // answer.
        if (c.library) ASSERT_TRUE(waitFor(*landed)); // the read's answer arrives through the event loop
        QPushButton* option = existingTemplateOption(step);
        ASSERT_NE(option, nullptr);
        EXPECT_EQ(option->isEnabled(), c.enabled);
        EXPECT_EQ(optionDetail(*option), c.detail);
        EXPECT_EQ(state.selectedTemplate, c.templateAfter);
        EXPECT_EQ(state.selectedBlueprintId, c.idAfter);
        EXPECT_EQ(step.findChild<QProgressBar*>("templateLibraryLoading") != nullptr, c.loading);
    }
}

TEST(TemplateRosterStep, ABlueprintListedStaysChosenAndTheListShowsWithTheOption) {
    auto library = std::make_shared<test::MemoryBlueprintLibrary>();
    library->blueprints = {savedBlueprint("A", "Alpha", false), savedBlueprint("B", "Beta", true)};
    WizardState state;
    state.blueprintStore = test::memoryStore(library);
    // A is chosen beforehand while B is the default, so a step that applied the default regardless
    // would be caught here.
    state.selectedBlueprintId = "A";
    TemplateRosterStep step(state);
    QObject::connect(&state, &WizardState::changed, &step, &TemplateRosterStep::refresh);
    const auto landed = readLanded(state, *library);
    ASSERT_TRUE(waitFor(*landed));
    // Another option is selected, and the blueprint id is kept all the same; it comes back into
    // use when the option is clicked below.
    EXPECT_EQ(state.selectedTemplate, 0);
    EXPECT_EQ(state.selectedBlueprintId, "A");

    existingTemplateOption(step)->click();
    EXPECT_EQ(state.selectedTemplate, 2);
    EXPECT_EQ(state.selectedBlueprintId, "A");
    QListWidget* list = nullptr;
    for (auto* l : step.findChildren<QListWidget*>())
        if (l->accessibleName() == "Select Blueprint") list = l;
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->currentItem(), nullptr);
    // The item's user data holds the blueprint's id; its visible text need not be unique.
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), "A");
}

// The roster panel: the team menu is disabled without teams and keeps the widget and the choice
// across the wizard's refreshes (its list closing must not be rebuilt under the pointer), and a
// file without a roster says so under Import CSV, not in an alert.
TEST(TemplateRosterStep, TheRosterPanelKeepsItsTeamChoiceAndTellsInline) {
    GlobalTeamsManager& teams = appTeams();
    // The menu's count and its disabled state are checked exactly, so teams left from elsewhere
    // have to go first.
    for (const auto& team : teams.getTeams()) teams.deleteTeam(team.id);
    WizardState state;
    state.blueprintStore = test::memoryStore(std::make_shared<test::MemoryBlueprintLibrary>());
    TemplateRosterStep step(state);
    QObject::connect(&state, &WizardState::changed, &step, &TemplateRosterStep::refresh);
    step.resize(1200, 700);
    step.show();
    step.attachBox()->click();
    QCoreApplication::processEvents();
    QComboBox* menu = step.teamMenu();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(menu->isEnabled()) << "no teams yet";

    const auto sport = basketballSportTypeId(teams).value();
    const std::string ants = teams.createTeam("Ants", std::nullopt, std::nullopt, sport, "#2979ff").value();
    const std::string bears = teams.createTeam("Bears", std::nullopt, std::nullopt, sport, "#2979ff").value();
    // The first click detaches and the second attaches, since the box is a toggle.
    step.attachBox()->click();
    step.attachBox()->click(); // attached again: the teams are read again
    QCoreApplication::processEvents();
    ASSERT_EQ(menu->count(), 2);
    EXPECT_TRUE(menu->isEnabled());
    menu->showPopup();
    QAbstractItemView* list = menu->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Row 1 is Bears, the second of the two teams. A real click in the open popup also runs the
    // closing of the list, which setting the index in code would skip.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(state.rosterTeamId, bears);
    EXPECT_EQ(step.teamMenu(), menu) << "the same menu after the refresh";
    EXPECT_EQ(menu->currentText(), "Bears");
    // A further refresh with nothing changed must not reset the menu to its first entry.
    state.notify();
    EXPECT_EQ(menu->currentText(), "Bears");

    test::TempDir dir;
    // The temporary stream creates the file and closes it within this statement, so an empty file
    // is on disk before the import.
    std::ofstream(dir / "empty.csv") << "";
    test::AnsweredFilePanels panels;
    panels.answer = dir / "empty.csv";
    int alerts = 0;
    // The hook is global and the replacement counts into a local variable, so the earlier one is
    // put back as soon as the import has run.
    const auto previous = Alerts::present;
    Alerts::present = [&](const Alert&) {
        ++alerts;
        return 0;
    };
    step.importRoster();
    EXPECT_TRUE(step.problemLine()->isVisible());
    Alerts::present = previous;
    EXPECT_EQ(step.problemLine()->text(), "This file has no roster in it to read.");
    EXPECT_EQ(alerts, 0);
    teams.deleteTeam(ants);
    teams.deleteTeam(bears);
}

} // namespace
} // namespace vantorel
