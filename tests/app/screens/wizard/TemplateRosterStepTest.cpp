#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "../../engines/MemoryBlueprintStore.h"
#include "engines/wizard/WizardState.h"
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

QPushButton* existingTemplateOption(QWidget& step) {
    for (auto* option : step.findChildren<QPushButton*>())
        if (option->accessibleName() == "Choose Existing Template") return option;
    return nullptr;
}

QString optionDetail(QPushButton& option) {
    for (auto* label : option.findChildren<QLabel*>())
        if (label->text() != option.accessibleName() && label->text().size() > 1) return label->text();
    return {};
}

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
        step.resize(1200, 700);
        step.show();
        if (c.library) { // the read's answer arrives through the event loop
            QElapsedTimer timer;
            timer.start();
            while (library->reads == 0 || timer.elapsed() < 200) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                if (timer.elapsed() > 10000) break;
            }
        }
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
    state.selectedBlueprintId = "A";
    TemplateRosterStep step(state);
    QObject::connect(&state, &WizardState::changed, &step, &TemplateRosterStep::refresh);
    QElapsedTimer timer;
    timer.start();
    while ((library->reads == 0 || timer.elapsed() < 200) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toString(), "A");
}

} // namespace
} // namespace vantorel
