// The comment and new-playlist sheets keep what was typed until it was really used; the slide
// editor replaces or removes a slide's picture.
#include <gmock/gmock.h>

#include <QImage>
#include <QLineEdit>
#include <QAbstractButton>

#include "PlaybookWindowFixture.h"
#include "screens/playbook/PlaybookSheets.h"
#include "screens/playlists/PlaylistSheets.h"
#include "ui/StandardDialog.h"
#include "ui/ThemeManager.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

// The tests run the sheets' static functions and the widgets they build against the fixture's
// manager, with no window shown. Callers own the strings and flags and lend them through Binding,
// so typing or choosing in a sheet is read back from plain local variables. Creating and saving
// report through callbacks, which the tests record. The slide editor test goes the whole way
// round: it builds the editor from the stored item, saves, applies the resulting edit to the
// manager and builds the next editor from what is stored then.
struct PlaybookSheetsTest : PlaybookWindowFixture {};

TEST_F(PlaybookSheetsTest, ACommentIsAddedOnlyToAnOpenPlaylistAndSaysWhyNot) {
    addPlaylist("Drills", 1);
    // Adding a playlist does not open it, so the comment has nowhere to go. The result is empty on
    // success and holds the message to show on refusal.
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
    // The sheet has no parent widget, so the unique_ptr owns it. The two strings are declared
    // before it and therefore outlive the bindings it holds.
    std::unique_ptr<QWidget> sheet(PlaybookAddCommentSheet::make(Binding<std::string>::of(title), Binding<std::string>::of(content),
                                                                 [] {}, [&] { ++added; }));
    auto* dialog = static_cast<StandardDialog*>(sheet.get());
    EXPECT_FALSE(dialog->footer()->confirmButton()->isEnabled());
    // One space is enough: the button looks for a title that is not empty and does not trim it,
    // and the binding receives the space as typed.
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
    // Trimming leaves nothing of this name, so create answers false, skips the callback and leaves
    // the sheet presented. The single entry in the created list further down confirms that this
    // call added none.
    EXPECT_FALSE(PlaybookNewPlaylistSheet::create(" \n ", onCreate, Binding<bool>::of(presented)));
    EXPECT_TRUE(presented);
    EXPECT_TRUE(PlaybookNewPlaylistSheet::create("  Zone offence \n", onCreate, Binding<bool>::of(presented)));
    EXPECT_EQ(created, std::vector<std::string>{"Zone offence"});
    EXPECT_FALSE(presented);

    std::string name = "x", purpose = "Teaching", description;
    std::unique_ptr<QWidget> sheet(PlaybookNewPlaylistSheet::make(Binding<bool>::of(presented), Binding<std::string>::of(name),
                                                                  Binding<std::string>::of(purpose),
                                                                  Binding<std::string>::of(description), onCreate));
    // Purposes are compared exactly. The capitalised "Teaching" therefore leaves even the
    // purpose-teaching button unchecked.
    for (auto* button : sheet->findChildren<QAbstractButton*>())
        if (button->objectName().startsWith("purpose-")) EXPECT_FALSE(button->isChecked()); // "Teaching" is none of them
    auto* scouting = sheet->findChild<QAbstractButton*>("purpose-scouting");
    scouting->click();
    EXPECT_EQ(purpose, "scouting");
    // The chosen purpose stands out on the accent colour; the others do not.
    const auto ground = [](QAbstractButton* button) {
        // One pixel is read at half the width and two rows from the top, where the button's
        // background shows rather than its label.
        const QImage shot = button->grab().toImage();
        return shot.pixelColor(shot.width() / 2, 2);
    };
    const QColor accent = ThemeManager::shared().colors().accent;
    EXPECT_EQ(ground(scouting).rgb(), accent.rgb());
    EXPECT_NE(ground(sheet->findChild<QAbstractButton*>("purpose-teaching")).rgb(), accent.rgb());

}

TEST_F(PlaybookSheetsTest, TheSlideEditorReplacesOrRemovesTheSlidesPicture) {
    const auto id = addPlaylist("Pictures", 0);
    open(id);
    // Writes a small one-colour PNG under the fixture's root and returns its path. The suffix
    // picks the format, and PNG keeps the colour exactly for the later comparison.
    const auto picture = [&](const char* name, Qt::GlobalColor color) {
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(color);
        const auto file = root / name;
        EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
        return file;
    };
    ASSERT_TRUE(manager->slides().addPhotoSlide(picture("red.png", Qt::red), id));
    const auto first = manager->currentCustomItems->at(0);
    ASSERT_TRUE(first.mediaFilename);
    // The stored item knows only a file name inside the playlist's media. The editable copy
    // carries the full path in mediaPath, the same one mediaURL gives.
    const PlaylistCustomItem editable = PlaybookSlideEditorSheet::editableItem(first, *manager);
    EXPECT_EQ(editable.itemType, PlaylistItemType::slide);
    EXPECT_EQ(editable.mediaPath, manager->mediaURL(first)->string());

    std::optional<CustomItemEdit> saved;
    // Each run starts from the item as stored now, so the edits build on one another. Clearing the
    // saved edit first means that a save which never calls back fails here instead of passing on
    // the previous result.
    const auto edit = [&](const std::function<void(CustomItemEditorSheet&)>& change) {
        saved.reset();
        std::unique_ptr<QWidget> sheet(PlaybookSlideEditorSheet::make(
            manager->currentCustomItems->at(0), *manager, [&](const CustomItemEdit& made) { saved = made; }, [] {}));
        auto* editor = qobject_cast<CustomItemEditorSheet*>(sheet.get());
        ASSERT_TRUE(editor);
        change(*editor);
        editor->save();
        ASSERT_TRUE(saved);
        manager->slides().updateCustomItem(0, id, *saved);
    };

    // A new picture is taken in beside the playlist, under a name of its own.
    const auto blue = picture("blue.png", Qt::blue);
    edit([&](CustomItemEditorSheet& editor) { editor.pickMedia(blue.string()); });
    EXPECT_EQ(saved->media, CustomItemMediaEdit::replaced(blue.string()));
    const auto replaced = manager->currentCustomItems->at(0);
    ASSERT_TRUE(replaced.mediaFilename);
    // A fresh file name tells the new picture from the old one, so nothing that remembers the
    // first name can show the wrong image.
    EXPECT_NE(replaced.mediaFilename, first.mediaFilename);
    ASSERT_TRUE(manager->mediaURL(replaced));
    EXPECT_EQ(QImage(QString::fromStdString(manager->mediaURL(replaced)->string())).pixelColor(0, 0), QColor(Qt::blue));

    // Saved untouched, the picture stays; removed, the slide has none.
    edit([](CustomItemEditorSheet&) {});
    // An untouched save says "unchanged" instead of naming the current file again, and the manager
    // then keeps the very same file name.
    EXPECT_EQ(saved->media, CustomItemMediaEdit::unchanged());
    EXPECT_EQ(manager->currentCustomItems->at(0).mediaFilename, replaced.mediaFilename);
    edit([](CustomItemEditorSheet& editor) { editor.removeMedia(); });
    EXPECT_EQ(saved->media, CustomItemMediaEdit::removed());
    EXPECT_FALSE(manager->currentCustomItems->at(0).mediaFilename);
}

} // namespace
