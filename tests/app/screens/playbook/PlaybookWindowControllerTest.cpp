// The playbook window controller: one window per playbook, found again when already open, queued
// until windows can open, created from a save panel, and tidied up when a window closes.
#include <gmock/gmock.h>

#include <fstream>

#include "PlaybookWindowFixture.h"
#include "testing/AnsweredFilePanels.h"

using namespace vantorel;
using namespace vantorel::test;
namespace fs = std::filesystem;

namespace {

struct PlaybookWindowControllerTest : PlaybookWindowFixture {
    std::vector<QUuid> opened;
    AnsweredFilePanels panels;

    void installOpener() {
        controller->installSceneOpener([this](const QUuid& id) { opened.push_back(id); });
    }
    // A second playbook on disk, as another window would open it.
    fs::path otherPlaybook() {
        auto other = makeManager();
        const auto url = other->saving().createPlaybook("Other", root / "Other");
        other->saving().closePlaybook();
        return *url;
    }
};

TEST_F(PlaybookWindowControllerTest, ThePrimaryWindowWaitsForTheSceneAndOpensOnce) {
    controller->showPrimaryWindow();
    ASSERT_NE(controller->primaryEntry(), nullptr);
    EXPECT_TRUE(controller->isWindowOpen());
    EXPECT_EQ(&controller->primaryEntry()->manager(), manager.get());
    EXPECT_EQ(controller->pendingOpens(), std::vector<QUuid>{controller->primaryEntry()->id});
    EXPECT_THAT(lastLog(), testing::HasSubstr("playbook window queued until a scene can open it"));

    installOpener();
    EXPECT_EQ(opened, std::vector<QUuid>{controller->primaryEntry()->id});
    EXPECT_TRUE(controller->pendingOpens().empty());

    controller->showPrimaryWindow(); // no window yet: asks the scene again, registers nothing
    EXPECT_EQ(controller->openWindows().size(), 1u);
    EXPECT_EQ(opened.size(), 2u);
}

// `vantorel X.vantorel-playbook` where X is no playbook: the primary window shows the playbook it
// had (else the last or a new one) and the user is told why X did not open; a further window is
// not opened for it, and the user is told the same.
TEST_F(PlaybookWindowControllerTest, APlaybookThatCannotBeOpenedStillShowsThePrimaryWindowAndTellsWhy) {
    std::vector<Alert> told;
    const auto previous = Alerts::present;
    Alerts::present = [&](const Alert& alert) {
        told.push_back(alert);
        return 0;
    };
    const fs::path empty = root / "Empty.vantorel-playbook";
    fs::create_directories(empty);
    const fs::path broken = root / "Broken.vantorel-playbook";
    fs::create_directories(broken);
    std::ofstream(broken / "playbook.json") << "{ not json";
    const std::string shown = manager->currentPlaybook.get()->name;

    EXPECT_FALSE(controller->openPlaybook(empty));
    ASSERT_NE(controller->primaryEntry(), nullptr);
    EXPECT_TRUE(controller->isWindowOpen());
    EXPECT_EQ(controller->pendingOpens(), std::vector<QUuid>{controller->primaryEntry()->id});
    ASSERT_TRUE(manager->currentPlaybook.get());
    EXPECT_EQ(manager->currentPlaybook.get()->name, shown);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, "Couldn't Open");
    EXPECT_EQ(told[0].text, "“Empty.vantorel-playbook” is not a Vantorel playbook: it holds no playbook.json.");

    installOpener();
    EXPECT_FALSE(controller->openPlaybook(broken));
    EXPECT_EQ(controller->openWindows().size(), 1u);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_TRUE(told[1].text.startsWith("“Broken.vantorel-playbook” could not be opened: its playbook.json cannot be read ("))
        << told[1].text.toStdString();
    Alerts::present = previous;
}

TEST_F(PlaybookWindowControllerTest, WindowsCascadeByHowManyAreOpen) {
    installOpener();
    std::vector<int> steps;
    for (int i = 0; i < 3; ++i) steps.push_back(controller->registerEntry(makeManager()).cascadeStep);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2}));
    controller->windowDidClose(controller->openWindows()[1]->id);
    EXPECT_EQ(controller->registerEntry(makeManager()).cascadeStep, 2); // a count, not a counter
}

TEST_F(PlaybookWindowControllerTest, AnOpenPlaybookIsFoundByAnySpellingOfItsPath) {
    installOpener();
    controller->showPrimaryWindow();
    const fs::path primary = *manager->currentPlaybookURL.get();
    const fs::path other = otherPlaybook();
    ASSERT_TRUE(controller->openPlaybook(other));
    ASSERT_EQ(controller->openWindows().size(), 2u);
    opened.clear();

    EXPECT_TRUE(controller->focusIfOpen(primary.parent_path() / "." / primary.filename()));
    EXPECT_TRUE(controller->focusIfOpen(other.parent_path() / "x" / ".." / other.filename()));
    EXPECT_EQ(opened.size(), 2u); // brought forward, not opened again
    EXPECT_FALSE(controller->focusIfOpen(root / "Nowhere.vantorel-playbook"));
    EXPECT_TRUE(controller->openPlaybook(other));
    EXPECT_EQ(controller->openWindows().size(), 2u);

    const auto id = controller->openWindows()[1]->manager().currentPlaybook.get()->id;
    EXPECT_EQ(controller->manager(id), &controller->openWindows()[1]->manager());
    EXPECT_EQ(controller->manager("no-such-id"), nullptr);
}

TEST_F(PlaybookWindowControllerTest, OpenManagersListTheSharedManagerOnce) {
    installOpener();
    EXPECT_EQ(controller->openManagers(), std::vector<PlaybookManager*>{manager.get()});
    controller->showPrimaryWindow();
    EXPECT_EQ(controller->openManagers(), std::vector<PlaybookManager*>{manager.get()});
    PlaybookManager& second = controller->registerEntry(makeManager()).manager();
    EXPECT_EQ(controller->openManagers(), (std::vector<PlaybookManager*>{manager.get(), &second}));
}

TEST_F(PlaybookWindowControllerTest, ClosingOnlyThePrimaryWindowClearsIt) {
    installOpener();
    controller->showPrimaryWindow();
    PlaybookWindowEntry& second = controller->registerEntry(makeManager());
    second.manager().saving().openPlaybook(otherPlaybook());
    controller->windowDidClose(second.id);
    EXPECT_TRUE(controller->isWindowOpen());
    EXPECT_NE(controller->primaryEntry(), nullptr);

    controller->windowDidClose(controller->primaryEntry()->id);
    EXPECT_FALSE(controller->isWindowOpen());
    EXPECT_EQ(controller->primaryEntry(), nullptr);
    EXPECT_FALSE(manager->currentPlaybook.get()); // the playbook was closed with its window
    EXPECT_TRUE(controller->openWindows().empty());
    controller->windowDidClose(QUuid::createUuid()); // unknown: nothing happens
}

TEST_F(PlaybookWindowControllerTest, CreatingAPlaybookTakesItsNameFromThePanel) {
    installOpener();
    panels.answer = root / "   .vantorel-playbook";
    int created = 0;
    controller->createNewPlaybook([&](PlaybookManager&) { ++created; });
    EXPECT_EQ(created, 0);
    EXPECT_TRUE(controller->openWindows().empty());
    ASSERT_EQ(panels.asked.size(), 1u);
    EXPECT_TRUE(panels.asked[0].saving);

    panels.answer = std::nullopt; // cancelled
    controller->createNewPlaybook([&](PlaybookManager&) { ++created; });
    EXPECT_EQ(created, 0);

    // The caller is handed the manager that holds the new playbook, whichever one that is.
    std::vector<std::string> namesHanded;
    std::vector<PlaybookManager*> managersHanded;
    const auto noteCreated = [&](PlaybookManager& made) {
        ++created;
        managersHanded.push_back(&made);
        namesHanded.push_back(made.currentPlaybook.get() ? made.currentPlaybook.get()->name : "");
    };
    manager->saving().closePlaybook();
    panels.answer = root / "Zone Press";
    controller->createNewPlaybook(noteCreated);
    EXPECT_EQ(created, 1);
    ASSERT_NE(controller->primaryEntry(), nullptr); // the first window takes the shared manager
    EXPECT_EQ(manager->currentPlaybook.get()->name, "Zone Press");
    EXPECT_EQ(manager->currentPlaybookURL.get()->extension(), ".vantorel-playbook");

    panels.answer = root / "Baseline Out.vantorel-playbook";
    controller->createNewPlaybook(noteCreated);
    EXPECT_EQ(created, 2);
    ASSERT_EQ(controller->openWindows().size(), 2u); // later ones get a manager of their own
    EXPECT_EQ(controller->openWindows()[1]->manager().currentPlaybook.get()->name, "Baseline Out");
    EXPECT_EQ(managersHanded, (std::vector<PlaybookManager*>{manager.get(), &controller->openWindows()[1]->manager()}));
    EXPECT_EQ(namesHanded, (std::vector<std::string>{"Zone Press", "Baseline Out"}));
    EXPECT_EQ(manager->currentPlaybook.get()->name, "Zone Press"); // the open one is left as it was
}

} // namespace
