// The comment and new-playlist sheets keep what was typed until it was really used.
#include <gmock/gmock.h>

#include <QLineEdit>
#include <QPushButton>

#include "PlaybookWindowFixture.h"
#include "screens/playbook/PlaybookSheets.h"
#include "ui/StandardDialog.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

struct PlaybookSheetsTest : PlaybookWindowFixture {};

TEST_F(PlaybookSheetsTest, ACommentIsAddedOnlyToAnOpenPlaylistAndSaysWhyNot) {
    addPlaylist("Drills", 1);
    EXPECT_STREQ(*PlaybookAddCommentSheet::add(*manager, "Box out", "Every shot"), "Open a playlist to add the comment to.");
    open(manager->playlists->front().id);
    EXPECT_FALSE(PlaybookAddCommentSheet::add(*manager, "Box out", "Every shot"));
    ASSERT_EQ(manager->currentCustomItems->size(), 1u);
    EXPECT_EQ(manager->currentCustomItems->at(0).title, "Box out");
    EXPECT_EQ(manager->currentCustomItems->at(0).notes, "Every shot");
}

TEST_F(PlaybookSheetsTest, AddIsEnabledByAnyTitleAndTypingReachesTheBindings) {
    std::string title, content;
    int added = 0;
    std::unique_ptr<QWidget> sheet(PlaybookAddCommentSheet::make(Binding<std::string>::of(title), Binding<std::string>::of(content),
                                                                 [] {}, [&] { ++added; }));
    auto* dialog = static_cast<StandardDialog*>(sheet.get());
    EXPECT_FALSE(dialog->footer()->confirmButton()->isEnabled());
    sheet->findChild<QLineEdit*>("commentTitle")->setText(" ");
    EXPECT_TRUE(dialog->footer()->confirmButton()->isEnabled());
    EXPECT_EQ(title, " ");
    dialog->footer()->confirmButton()->click();
    EXPECT_EQ(added, 1);
}

TEST_F(PlaybookSheetsTest, CreateHandsOnTheTrimmedNameAndClosesOnlyThen) {
    bool presented = true;
    std::vector<std::string> created;
    const auto onCreate = [&](const std::string& name) { created.push_back(name); };
    EXPECT_FALSE(PlaybookNewPlaylistSheet::create(" \n ", onCreate, Binding<bool>::of(presented)));
    EXPECT_TRUE(presented);
    EXPECT_TRUE(PlaybookNewPlaylistSheet::create("  Zone offence \n", onCreate, Binding<bool>::of(presented)));
    EXPECT_EQ(created, std::vector<std::string>{"Zone offence"});
    EXPECT_FALSE(presented);

    std::string name = "x", purpose = "Teaching", description;
    std::unique_ptr<QWidget> sheet(PlaybookNewPlaylistSheet::make(Binding<bool>::of(presented), Binding<std::string>::of(name),
                                                                  Binding<std::string>::of(purpose),
                                                                  Binding<std::string>::of(description), onCreate));
    for (auto* button : sheet->findChildren<QPushButton*>())
        if (button->objectName().startsWith("purpose-")) EXPECT_FALSE(button->isChecked()); // "Teaching" is none of them
    sheet->findChild<QPushButton*>("purpose-scouting")->click();
    EXPECT_EQ(purpose, "scouting");
}

} // namespace
