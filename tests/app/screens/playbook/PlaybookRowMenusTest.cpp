// Row models and context menus of the playbook's lists, as plain values.
#include <gmock/gmock.h>

#include <QMenu>

#include "screens/playbook/PlaybookDragPreview.h"
#include "screens/playbook/PlaybookRowMenus.h"
#include "services/AppLanguage.h"
#include "ui/ThemeManager.h"

using namespace vantorel;
using namespace vantorel::PlaybookRowMenus;

namespace {

// Compares row models and menus as values, so hardly anything here needs a widget. Menus are
// flattened into their titles, with a dash standing for a divider, which lets one comparison cover
// both the entries and their order. Row models are built from small items that set only a type and
// a length, and the tests vary one input at a time. Filled Qt menus and drawn drag cards are
// checked only where the plain values cannot show the result.
std::vector<std::string> titlesOf(const std::vector<PlaybookMenuEntry>& entries) {
    std::vector<std::string> titles;
    for (const auto& entry : entries) titles.push_back(entry.isDivider() ? "—" : entry.title);
    return titles;
}

// The id, trims and notes stay unset, so a test adds just the field it is about.
PlaylistFileManifest::CustomItemInfo rowItem(std::string type, double seconds) {
    PlaylistFileManifest::CustomItemInfo item;
    item.itemType = std::move(type);
    item.durationSeconds = seconds;
    return item;
}

TEST(PlaybookSlideRow, TheModelCountsTheShownWindowAndCarriesARevision) {
    auto item = rowItem("slide", 10);
    item.trimStartMs = 2000;
    item.trimEndMs = 1000; // not below: the whole item counts
    EXPECT_EQ(slideRowModel(item, PlanContent::noMedia, false, false, 0, 3).durationText, "0:10");
    // An end beyond the item is held to its length: 10 s less the 2 s cut from the start leaves
    // 0:08.
    item.trimEndMs = 60'000;
    EXPECT_EQ(slideRowModel(item, PlanContent::noMedia, false, false, 0, 3).durationText, "0:08");
    EXPECT_EQ(slideRowModel(rowItem("slide", 0), PlanContent::noMedia, false, false, 0, 1).durationText, "0:00");

    const auto five = slideRowModel(rowItem("slide", 5), PlanContent::noMedia, true, false, std::nullopt, 2);
    // The revision ends in the length and the type, and a whole number of seconds keeps its
    // decimal: 5 is written as 5.0.
    EXPECT_EQ(five.revision, "|-1|-1|5.0|slide");
    EXPECT_EQ(slideRowModel(rowItem("slide", 2.5), PlanContent::noMedia, true, false, 0, 2).revision, "|-1|-1|2.5|slide");
    // Without a position the row counts as the first of two: its shown number, which starts at 1,
    // is 1, and it can only move down.
    EXPECT_EQ(five.index, 1);
    EXPECT_FALSE(five.canMoveUp);
    EXPECT_TRUE(five.canMoveDown);
    EXPECT_EQ(five.mediaStatus, PlaybookSlideRowModel::MediaStatus::notApplicable);
    EXPECT_FALSE(five.hasNotes);

    // The type is matched with its case, so "Video" is treated as a slide, while "video" without
    // media is reported as missing it.
    const auto other = slideRowModel(rowItem("Video", 5), PlanContent::noMedia, false, false, 1, 2);
    EXPECT_EQ(other.kind, PlaybookSlideRowModel::Kind::slide);
    EXPECT_EQ(slideRowModel(rowItem("video", 5), PlanContent::noMedia, false, false, 1, 2).mediaStatus,
              PlaybookSlideRowModel::MediaStatus::missing);
    EXPECT_EQ(slideRowModel(rowItem("slide", 5), PlanContent::missingMedia, false, false, 1, 2).mediaStatus,
              PlaybookSlideRowModel::MediaStatus::missing);
    // Only the length differs between the two models, and that must be enough to make them
    // unequal.
    EXPECT_NE(five, slideRowModel(rowItem("slide", 6), PlanContent::noMedia, true, false, std::nullopt, 2));
}

TEST(PlaybookSlideRow, MenusLeaveOutMovesThatCannotAct) {
    // Position 0 of 3 offers no way up and position 2 no way down. The move that cannot act is
    // left out, not greyed.
    const auto first = titlesOf(slideMenu(rowItem("Video", 1), 0, 3, {}, {}, {}, {}));
    EXPECT_EQ(first, (std::vector<std::string>{"Edit Slide", "—", "Move Down", "—", "Remove"}));
    EXPECT_EQ(titlesOf(slideMenu(rowItem("video", 1), 2, 3, {}, {}, {}, {})),
              (std::vector<std::string>{"Edit Video", "—", "Move Up", "—", "Remove"}));

    // No compare action is set, so the menu has no such entry; below, setting one puts it at index
    // 2 and pushes the colours to 3 and the star to 4.
    ClipMenu clip;
    clip.canMoveUp = true;
    auto entries = clipMenu(clip);
    EXPECT_EQ(titlesOf(entries), (std::vector<std::string>{"Rename", "Edit Notes", "Row Color", "Star", "—", "Move Up", "—", "Remove"}));
    EXPECT_EQ(entries[2].submenu.size(), 8u);
    std::vector<std::optional<std::string>> colours;
    clip.onSetColor = [&](std::optional<std::string> hex) { colours.push_back(hex); };
    clip.currentColorHex = "ff5252";
    clip.isStarred = true;
    clip.compare = [] {};
    entries = clipMenu(clip);
    EXPECT_EQ(entries[2].title, std::string("Compare Side by Side"));
    EXPECT_EQ(entries[4].title, std::string("Unstar"));
    // A clip that has a colour gets two entries more than the 8 above. The last one clears the
    // colour by passing no value, and the first passes a palette colour.
    ASSERT_EQ(entries[3].submenu.size(), 10u);
    entries[3].submenu.back().action();
    entries[3].submenu.front().action();
    EXPECT_EQ(colours, (std::vector<std::optional<std::string>>{std::nullopt, "ff5252"}));

    // The voice-note entries stand after "Edit Notes", before compare and colours.
    QMenu withVoice;
    // The callback adds its entries while the menu is being filled, which is how they can end up
    // in the middle of it.
    fillClipMenu(withVoice, clip, [](QMenu& menu) { menu.addAction(QStringLiteral("Voice")); });
    QStringList order;
    for (const QAction* action : withVoice.actions()) order << (action->isSeparator() ? QStringLiteral("—") : action->text());
    ASSERT_GE(order.size(), 4);
    EXPECT_EQ(order.mid(0, 4), (QStringList{localized("Rename"), localized("Edit Notes"), "Voice", localized("Compare Side by Side")}));

    QMenu shown;
    fillPlaybookMenu(shown, playlistRowMenu({}, {}, {}));
    ASSERT_EQ(shown.actions().size(), 4);
    EXPECT_TRUE(shown.actions()[2]->isSeparator());
}

TEST(PlaybookSlideRow, ProgressAndDragTexts) {
    ClipBatchProgress progress;
    // A total of 0 must not be divided by and reads as 0%.
    EXPECT_EQ(progressPercent(progress), "0%");
    progress.total = 1000;
    progress.completed = 999;
    // The share is rounded down: 99.9 shows as 99%, so 100% appears only when everything is done.
    EXPECT_EQ(progressPercent(progress), "99%");
    progress.completed = 1000;
    EXPECT_EQ(progressPercent(progress), "100%");
    EXPECT_EQ(dragPreviewTitle("", false, 2), "");
    // The count replaces the title only when more than one item travels.
    EXPECT_EQ(dragPreviewTitle("Horns", true, 2), "2 items");
    EXPECT_EQ(dragPreviewTitle("Horns", true, 1), "Horns");

    // The card grows with its title up to its limit, where the title is cut instead.
    const auto& theme = ThemeManager::shared().colors();
    const int shortCard = PlaybookDragPreview::image("Horns", theme).width();
    EXPECT_LT(shortCard, PlaybookDragPreview::kMaxWidth);
    EXPECT_GT(PlaybookDragPreview::image("Horns set", theme).width(), shortCard);
    const int longCard = PlaybookDragPreview::image(QString(200, QLatin1Char('W')), theme).width();
    EXPECT_LE(longCard, PlaybookDragPreview::kMaxWidth);
    // A cut title rarely fills the space exactly, so the card may end a little short of the limit,
    // but by less than 30.
    EXPECT_GT(longCard, PlaybookDragPreview::kMaxWidth - 30);
}

} // namespace
