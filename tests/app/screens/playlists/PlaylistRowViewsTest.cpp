// The playlist rows and their controls as widgets offscreen: what they show, and which callbacks
// each gesture runs in which order.
#include <gmock/gmock.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>

#include "screens/playlists/CustomItemRow.h"
#include "screens/playlists/PlaylistCustomItemRow.h"
#include "screens/playlists/RowFrameParts.h"
#include "screens/playlists/RowMenus.h"
#include "ui/Badges.h"
#include "ui/ElidedLabel.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;

void hover(QWidget* widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

struct CallLog {
    std::vector<std::string> calls;
    std::function<void()> record(std::string name) {
        return [this, name] { calls.push_back(name); };
    }
};

TEST(RowMenus, ChoosingAnEntryClosesTheMenuBeforeTheEntryRuns) {
    CallLog log;
    bool presentedWhenRun = true;
    RowOverflowButton* button = nullptr;
    auto items = PlaylistRowRules::standardItems(log.record("play"), log.record("rename"), [&] {
        presentedWhenRun = button->isPresented();
        log.calls.push_back("remove");
    });
    RowOverflowButton owner(items, log.record("open"));
    button = &owner;
    owner.click();
    ASSERT_TRUE(owner.isPresented());
    ASSERT_NE(owner.menu(), nullptr);
    EXPECT_EQ(owner.menu()->entries().size(), 3u);
    EXPECT_EQ(owner.menu()->dividerCount(), 1);
    owner.menu()->choose(2);
    EXPECT_FALSE(owner.isPresented());
    EXPECT_FALSE(presentedWhenRun);
    EXPECT_THAT(log.calls, ElementsAre("open", "remove"));
}

TEST(RowMenus, EveryDestructiveEntryButTheTopOneGetsADivider) {
    auto noop = [] {};
    std::vector<PlaylistRowRules::RowMenuItem> items = {
        {"trash", "Remove", true, noop}, {"pencil", "Rename\u2026", false, noop},
        {"trash", "Remove", true, noop}, {"trash", "Remove", true, noop}};
    RowOverflowMenu menu(items, {});
    EXPECT_EQ(menu.dividerCount(), 2);
    RowOverflowMenu alone(PlaylistRowRules::standardItems({}, {}, noop), {});
    EXPECT_EQ(alone.dividerCount(), 0);
}

TEST(RowMenus, PressingTheButtonRunsOnOpenEveryTime) {
    int opens = 0;
    RowOverflowButton button(PlaylistRowRules::standardItems({}, {}, [] {}), [&] { ++opens; });
    button.click();
    button.close();
    button.click();
    EXPECT_EQ(opens, 2);
}

TEST(RowMenus, TheColorMenuOffersClearOnlyWithACurrentColor) {
    std::vector<std::optional<std::string>> picks;
    auto pick = [&](std::optional<std::string> hex) { picks.push_back(hex); };
    RowColorMenu none(std::nullopt, pick);
    EXPECT_EQ(none.menu()->actions().size(), 8);
    RowColorMenu empty(std::string(), pick);
    const auto actions = empty.menu()->actions();
    ASSERT_EQ(actions.size(), 10);
    EXPECT_TRUE(actions[8]->isSeparator());
    actions[0]->trigger();
    actions[9]->trigger();
    EXPECT_THAT(picks, ElementsAre(std::optional<std::string>("ff5252"), std::nullopt));
    RowColorMenu outside(std::string("123456"), pick);
    EXPECT_EQ(outside.menu()->actions().size(), 10);
}

TEST(RowMenus, TheNotesButtonTakesItsAddOrEditForm) {
    int clicks = 0;
    RowNotesButton button(false, [&] { ++clicks; });
    EXPECT_EQ(button.symbol(), "note.text.badge.plus");
    button.setHasNotes(true);
    EXPECT_EQ(button.symbol(), "note.text");
    button.click();
    EXPECT_EQ(clicks, 1);
}

struct CustomRowTest : ::testing::Test {
    CallLog log;
    CustomItemRowModel model() {
        CustomItemRowModel m;
        m.id = "s1";
        m.index = 2;
        m.canMoveUp = true;
        m.canMoveDown = false;
        m.durationText = "0:05";
        m.mediaStatus = CustomItemRowModel::MediaStatus::present;
        return m;
    }
    CustomItemRowActions actions(bool withFocus = false, bool withMenu = true) {
        CustomItemRowActions a;
        a.onSelect = log.record("select");
        if (withFocus) a.onFocus = log.record("focus");
        a.onEditNotes = log.record("notes");
        a.onMoveUp = log.record("up");
        a.onMoveDown = log.record("down");
        if (withMenu) a.overflow = PlaylistRowRules::standardItems({}, log.record("rename"), log.record("remove"));
        return a;
    }
};

TEST_F(CustomRowTest, AnEmptyTitleShowsTheFallbackOfItsKind) {
    CustomItemRowModel m = model();
    EXPECT_EQ(CustomItemRow::shownTitle(m), "Untitled Slide");
    m.kind = CustomItemRowModel::Kind::video;
    EXPECT_EQ(CustomItemRow::shownTitle(m), "Untitled Video");
    m.title = "Press break";
    EXPECT_EQ(CustomItemRow::shownTitle(m), "Press break");
}

TEST_F(CustomRowTest, NotesOnAnUnselectedRowFocusFirstAndOnASelectedRowOnlyEdit) {
    CustomItemRow row(model(), actions());
    row.notesButton()->click();
    EXPECT_THAT(log.calls, ElementsAre("select", "notes"));
    log.calls.clear();
    CustomItemRow focused(model(), actions(true));
    focused.notesButton()->click();
    EXPECT_THAT(log.calls, ElementsAre("focus", "notes"));
    log.calls.clear();
    CustomItemRowModel selected = model();
    selected.isSelected = true;
    CustomItemRow chosen(selected, actions(true));
    chosen.notesButton()->click();
    EXPECT_THAT(log.calls, ElementsAre("notes"));
}

TEST_F(CustomRowTest, ADimmedChevronIgnoresClicksAndAnAllowedOneMoves) {
    CustomItemRow row(model(), actions());
    row.reorderHandle()->downArrow()->click();
    row.reorderHandle()->upArrow()->click();
    EXPECT_THAT(log.calls, ElementsAre("up"));
    CustomItemRowActions noUp = actions();
    noUp.onMoveUp = nullptr;
    CustomItemRow without(model(), noUp);
    without.reorderHandle()->upArrow()->click();
    EXPECT_THAT(log.calls, ElementsAre("up"));
}

TEST_F(CustomRowTest, HoverShowsTheControlsAndAnOpenMenuKeepsThem) {
    CustomItemRow row(model(), actions());
    row.resize(500, 60);
    row.show();
    EXPECT_FALSE(row.controlsShown());
    hover(&row, true);
    EXPECT_TRUE(row.controlsShown());
    row.overflowButton()->click();
    EXPECT_THAT(log.calls, ElementsAre("select")); // the menu focuses the unselected row
    hover(&row, false);
    EXPECT_TRUE(row.controlsShown());
    row.overflowButton()->close();
    EXPECT_FALSE(row.controlsShown());

    CustomItemRow noMenu(model(), actions(false, false));
    noMenu.show();
    hover(&noMenu, true);
    EXPECT_TRUE(noMenu.controlsShown());
    EXPECT_TRUE(noMenu.overflowButton()->isHidden());
    EXPECT_FALSE(noMenu.notesButton()->isHidden());
}

TEST_F(CustomRowTest, BadgesNotesAndRedrawsFollowTheModel) {
    CustomItemRowModel m = model();
    m.mediaStatus = CustomItemRowModel::MediaStatus::notApplicable;
    m.notesPreview = "";
    CustomItemRow row(m, actions());
    EXPECT_EQ(row.mediaBadge(), nullptr);
    EXPECT_TRUE(row.notesLine()->isHidden());
    EXPECT_FALSE(row.update(m, actions()));
    m.revision = "2";
    EXPECT_TRUE(row.update(m, actions()));
    m.mediaStatus = CustomItemRowModel::MediaStatus::missing;
    m.notesPreview = "Watch the weak side";
    row.update(m, actions());
    ASSERT_NE(row.mediaBadge(), nullptr);
    EXPECT_FALSE(row.notesLine()->isHidden());
}

TEST_F(CustomRowTest, ANarrowRowShowsItsBadgesAsIconsOnly) {
    QWidget list;
    list.resize(700, 100);
    auto* row = new CustomItemRow(model(), actions(), nullptr, &list);
    row->setGeometry(0, 0, 600, 60);
    list.show();
    QApplication::processEvents();
    EXPECT_TRUE(row->metadataShowsText());
    row->setGeometry(0, 0, 140, 60);
    QApplication::processEvents();
    EXPECT_FALSE(row->metadataShowsText());
}

TEST_F(CustomRowTest, AClickOnTheRowOrItsIndexSelects) {
    CustomItemRow row(model(), actions());
    row.resize(500, 60);
    row.show();
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(400, 50));
    row.indexBadge()->click();
    EXPECT_THAT(log.calls, ElementsAre("select", "select"));
}

PlaylistCustomItem customItem(PlaylistItemType type, std::optional<std::string> media, double seconds) {
    PlaylistCustomItem item;
    item.id = "c1";
    item.itemType = type;
    item.mediaPath = std::move(media);
    item.durationSeconds = seconds;
    return item;
}

TEST(PlaylistCustomItemRow, PlayedLengthsFollowTheClampedTrim) {
    struct Case {
        std::optional<int64_t> start, end;
        double seconds;
        std::string text;
    };
    const std::vector<Case> cases = {{2000, 7000, 10, "0:05"},
                                     {std::nullopt, std::nullopt, 65.4, "1:05"},
                                     {1000, 90000, 10, "0:09"},
                                     {8000, 3000, 10, "0:10"}};
    for (const Case& c : cases) {
        PlaylistCustomItem item = customItem(PlaylistItemType::video, "media/a.mp4", c.seconds);
        item.trimStartMs = c.start;
        item.trimEndMs = c.end;
        EXPECT_EQ(PlaylistCustomItemRow::durationText(item), c.text) << c.seconds;
    }
}

TEST(PlaylistCustomItemRow, ModelAndMenuFollowTheItem) {
    struct Case {
        int64_t index, total;
        bool up, down;
    };
    for (const Case& c : std::vector<Case>{{1, 3, false, true}, {3, 3, true, false}, {1, 1, false, false}}) {
        PlaylistCustomItemRow::Fields f{customItem(PlaylistItemType::slide, std::nullopt, 5), c.index, c.total};
        const CustomItemRowModel m = PlaylistCustomItemRow::model(f);
        EXPECT_EQ(m.canMoveUp, c.up);
        EXPECT_EQ(m.canMoveDown, c.down);
    }
    PlaylistCustomItemRow::Fields video{customItem(PlaylistItemType::video, std::string(), 5)};
    video.item.notes = "";
    video.onEdit = [] {};
    video.onDelete = [] {};
    EXPECT_FALSE(PlaylistCustomItemRow::hasVideoMedia(video.item));
    const CustomItemRowModel m = PlaylistCustomItemRow::model(video);
    EXPECT_EQ(m.mediaStatus, CustomItemRowModel::MediaStatus::missing);
    EXPECT_FALSE(m.hasNotes);
    EXPECT_FALSE(m.notesPreview.has_value());
    const auto menu = PlaylistCustomItemRow::actions(video).overflow;
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_STREQ(menu[0].title, "Rename\u2026");

    PlaylistCustomItemRow::Fields playable{customItem(PlaylistItemType::video, "media/a.mp4", 5)};
    playable.onPlay = [] {};
    playable.onEdit = [] {};
    EXPECT_TRUE(PlaylistCustomItemRow::hasVideoMedia(playable.item));
    EXPECT_EQ(PlaylistCustomItemRow::actions(playable).overflow.size(), 3u);
    EXPECT_FALSE(PlaylistCustomItemRow::hasVideoMedia(customItem(PlaylistItemType::slide, "media/a.png", 5)));
}

TEST(PlaylistCustomItemRow, OnlyAModelChangeRedrawsTheRow) {
    PlaylistCustomItemRow::Fields f{customItem(PlaylistItemType::slide, "media/a.png", 5)};
    PlaylistCustomItemRow row(f);
    f.onSelect = [] {};
    EXPECT_FALSE(row.update(f));
    f.item.modifiedAt = Date::fromUnixSeconds(1000);
    EXPECT_TRUE(row.update(f));
    EXPECT_EQ(row.row()->model().revision, "|media/a.png||-1|-1|5|0|1000");
}

} // namespace
} // namespace vantorel
