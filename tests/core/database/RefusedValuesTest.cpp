/*
 * Checks that storage refuses unusable input and still takes ordinary values at the limits. One
 * test stores a valid play, button, folder and blueprint, then runs a table of calls that must
 * each be refused, many of them aimed at those stored rows. Row counts afterwards show that the
 * refused calls neither added nor altered anything. Accepted calls come last because they change
 * the rows that the counts rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "PlaylistStorageFixture.h"
#include "database/StorableValue.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

PlayDiagram namedPlay(const std::string& id, const std::string& name) {
    PlayDiagram p;
    p.id = id;
    p.name = name;
    return p;
}

// The width is the only doubtful value here. The id is fixed, so every button made this way
// addresses the same row unless the caller changes it.
CanvasButton sizedButton(const std::string& blueprintId, double width) {
    CanvasButton b;
    b.id = "B";
    b.blueprintId = blueprintId;
    b.name = "Shot";
    b.color = "#ff0000";
    b.width = width;
    b.height = 40;
    return b;
}

// The storage operations refuse what no caller could mean, write nothing, and keep taking
// every ordinary value.
TEST(RefusedValues, APlayInAMissingFolderAnImpossibleSizeAndUnusableNamesAreNotStored) {
    StorageFixture f;
    // The length is needed: without it the string would end at the NUL and be plain "Horns". The
    // ten characters are five, the NUL and four.
    const std::string withNul("Horns\0Flex", 10);
    const std::string huge(100'000, 'x');
    const auto blueprint = f.db().createCanvasBlueprint("Board", false);
    ASSERT_TRUE(blueprint);
    const auto folder = f.db().createPlayFolder("Sets", {});
    ASSERT_TRUE(folder);
    ASSERT_TRUE(f.db().createPlay(namedPlay("kept", "Kept"), {}));
    ASSERT_TRUE(f.db().createCanvasButton(sizedButton(*blueprint, 100)));

    // Takes the play by value, so the caller's copy keeps its folder.
    const auto inFolder = [](PlayDiagram play, std::string folderId) {
        play.folderId = std::move(folderId);
        return play;
    };
    const auto button = [&](double width, double x = 0) {
        auto b = sizedButton(*blueprint, width);
        b.x = x;
        return b;
    };
    // Each function returns true when its call was refused. The lambdas capture locals by
    // reference, which works because the loop below runs in the same scope.
    struct Case {
        const char* name;
        std::function<bool()> refused;
    } cases[] = {
        {"a play in a missing folder", [&] { return !f.db().createPlay(inFolder(namedPlay("p", "P"), "ghost"), {}); }},
        {"a play moved into a missing folder",
         [&] { return !f.db().updatePlay(inFolder(namedPlay("kept", "Kept"), "ghost")); }},
        {"a play named with a NUL", [&] { return !f.db().createPlay(namedPlay("p", withNul), {}); }},
        {"a play of 100,000 characters", [&] { return !f.db().updatePlay(namedPlay("kept", huge)); }},
        {"a button of infinite width", [&] { return !f.db().saveCanvasButton(button(kInfinity)); }},
        {"a button of width -100", [&] { return !f.db().updateCanvasButtons({button(-100)}); }},
        {"a button at no number", [&] { return !f.db().saveCanvasButton(button(100, std::nan(""))); }},
        {"a new button of infinite width", [&] {
             auto b = button(kInfinity);
             // A fresh id, so that the refusal is due to the width and not to a button B that
             // already exists.
             b.id = "B2";
             return !f.db().createCanvasButton(b);
         }},
        {"a folder named with a NUL", [&] { return !f.db().createPlayFolder(withNul, {}); }},
        {"a folder renamed to 100,000 characters", [&] { return !f.db().renamePlayFolder(folder->id, huge, {}); }},
        {"a blueprint named with a NUL", [&] { return !f.db().createCanvasBlueprint(withNul, false); }},
        {"a blueprint renamed to 100,000 characters", [&] { return !f.db().renameCanvasBlueprint(*blueprint, huge); }},
        {"a category named with a NUL", [&] {
             CanvasCategory c;
             c.id = "C";
             c.blueprintId = *blueprint;
             c.name = withNul;
             return !f.db().createCanvasCategory(c);
         }},
        {"a template named with a NUL", [&] {
             PlayTemplate t;
             t.id = "T";
             t.name = withNul;
             return !f.db().savePlayTemplate(t);
         }},
        {"a game renamed to 100,000 characters", [&] { return !f.db().renameGame("G1", huge); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printedBy([&] { EXPECT_TRUE(c.refused()); });
    }
    EXPECT_EQ(f.count("play_diagrams"), 1);
    // count takes what follows FROM, so a condition can be part of the text. This one shows that
    // "kept" has neither the long name nor the missing folder.
    EXPECT_EQ(f.count("play_diagrams WHERE name = 'Kept' AND folder_id IS NULL"), 1);
    EXPECT_EQ(f.count("canvas_buttons WHERE width = 100 AND x = 0"), 1);
    EXPECT_EQ(f.count("play_folders WHERE name = 'Sets'"), 1);
    EXPECT_EQ(f.count("blueprints WHERE name = 'Board'"), 1);
    EXPECT_EQ(f.count("canvas_categories"), 0);
    EXPECT_EQ(f.count("play_templates"), 0);
    // The NULL test is needed because length(NULL) is NULL, which would leave a game without a
    // name out of the count.
    EXPECT_EQ(f.count("games WHERE name IS NULL OR length(name) < 100"), 1);

    // The longest name kept, a filed play and a zero-width button still go in.
    EXPECT_TRUE(f.db().updatePlay(inFolder(namedPlay("kept", std::string(StorableValue::kMaxNameBytes, 'n')), folder->id)));
    // Zero is the lowest width accepted here, and x may be negative: a position can be below zero,
    // a size such as -100 cannot.
    EXPECT_TRUE(f.db().saveCanvasButton(button(0, -5)));
    // The play moved into the existing folder, so it was the missing folder that got the earlier
    // moves refused.
    EXPECT_EQ(f.count("play_diagrams WHERE folder_id IS NOT NULL"), 1);
}

} // namespace
