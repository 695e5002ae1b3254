// The playlist library column, the playlist's head and the item list's head, offscreen: texts,
// what gives way as they narrow, and what each control calls.
#include <gmock/gmock.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "screens/playlists/PlaylistHeader.h"
#include "screens/playlists/PlaylistItemsHeader.h"
#include "screens/playlists/PlaylistLibrarySidebar.h"
#include "ui/ElidedLabel.h"

namespace vantorel {
namespace {

void pointerOver(QWidget* widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

TEST(PlaylistLibrary, TheClipCountTakesThePluralUnlessItIsOne) {
    EXPECT_EQ(PlaylistRowSubtitle::countText(1), "1 clip");
    EXPECT_EQ(PlaylistRowSubtitle::countText(0), "0 clips");
    EXPECT_EQ(PlaylistRowSubtitle::countText(12), "12 clips");
}

TEST(PlaylistLibrary, ANarrowSubtitleDropsTheBadgeThenTheCount) {
    QWidget column;
    auto* subtitle = new PlaylistRowSubtitle("Teaching", 12, PlaylistRowSubtitle::TypeBadge{"link", "Reference", true}, &column);
    column.show();
    std::vector<int> seen;
    for (int width = 400; width > 0; width -= 2) {
        subtitle->setGeometry(0, 0, width, 20);
        if (seen.empty() || seen.back() != subtitle->candidate()) seen.push_back(subtitle->candidate());
    }
    EXPECT_THAT(seen, ::testing::ElementsAre(1, 2, 3));
}

TEST(PlaylistLibrary, TheDeleteButtonShowsWhileHoveredOrSelectedAndClicksSelect) {
    int taps = 0, deletes = 0;
    PlaylistRowShell::Fields fields{false, false, [&] { ++taps; }, [&] { ++deletes; }};
    PlaylistRowShell row(fields, new PlaylistRowTitle("Press"), new PlaylistRowSubtitle("Teaching", 1, std::nullopt));
    row.resize(260, 50);
    row.show();
    EXPECT_TRUE(row.deleteButton()->isHidden());
    pointerOver(&row, true);
    EXPECT_FALSE(row.deleteButton()->isHidden());
    pointerOver(&row, false);
    EXPECT_TRUE(row.deleteButton()->isHidden());
    fields.isSelected = true;
    row.setFields(fields);
    EXPECT_FALSE(row.deleteButton()->isHidden());
    row.deleteButton()->click();
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(taps, 1);
}

TEST(PlaylistLibrary, TheHeaderOffersCollapseOnlyWhenGivenAndKeepsItsWordWhileItFits) {
    int news = 0, collapses = 0;
    PlaylistLibraryHeader plain(12, [&] { ++news; });
    EXPECT_EQ(plain.collapseButton(), nullptr);
    plain.newButton()->click();
    EXPECT_EQ(news, 1);
    PlaylistLibraryHeader full(12, [] {}, [&] { ++collapses; });
    ASSERT_NE(full.collapseButton(), nullptr);
    full.collapseButton()->click();
    EXPECT_EQ(collapses, 1);
    QWidget column;
    auto* header = new PlaylistLibraryHeader(12, [] {}, {}, nullptr, &column);
    column.show();
    header->setGeometry(0, 0, 300, 80);
    EXPECT_TRUE(header->newShowsWord());
    header->setGeometry(0, 0, 60, 80);
    EXPECT_FALSE(header->newShowsWord());
}

TEST(PlaylistLibrary, AnEmptyHintLeavesTheSymbolAndTheMessage) {
    PlaylistLibraryEmptyState empty(QString{});
    EXPECT_TRUE(empty.hintLabel()->isHidden());
    PlaylistLibraryEmptyState hinted("Create one from the moments table");
    EXPECT_FALSE(hinted.hintLabel()->isHidden());
}

TEST(PlaylistHeader, TheTitleShowsItsBadgesFiguresAndAnEmptyDescriptionsDot) {
    PlaylistHeaderTitle bare("Press break", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(bare.badgeLineTexts().isEmpty());
    PlaylistHeaderTitle full("Press break", PlaylistHeaderTitle::TypeBadge{"link", "Reference", false}, QString(),
                             PlaylistHeaderTitle::Stats{1234, "61:05"}, new HeaderVideoBadge(""));
    EXPECT_EQ(full.badgeLineTexts(), QStringList({"Reference", "Untitled Video", "\u00b7", "1234", "61:05"}));
    EXPECT_EQ(HeaderVideoBadge(" ").shownText(), " ");
}

TEST(PlaylistHeader, AToolbarButtonRunsItsActionAndKeepsItsTextForAccessibility) {
    int pressed = 0;
    ToolbarActionButton button("square.and.arrow.up", "Export", false, [&] { ++pressed; });
    button.click();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(button.accessibleName(), "Export");
    EXPECT_LT(button.sizeHint().width(), ToolbarActionLabel::size("Export", true).width());
}

TEST(PlaylistItemsHeader, ThePillCountsAndTheMenuHoldsTheCallersEntries) {
    int collapses = 0;
    PlaylistItemsHeader header(0, 16, [&] { ++collapses; });
    EXPECT_EQ(header.countPill()->text(), "0");
    header.setTotalCount(1234);
    EXPECT_EQ(header.countPill()->text(), "1234");
    header.collapseButton()->click();
    EXPECT_EQ(collapses, 1);
    EXPECT_EQ(PlaylistItemsHeader(3, 16).collapseButton(), nullptr);

    AddSlideVideoMenu add;
    add.entries()->addAction("Add Slide");
    add.entries()->addAction("Add Video");
    add.entries()->addSeparator();
    add.entries()->addAction("Import Presentation");
    EXPECT_EQ(add.entries()->actions().size(), 4);
    EXPECT_EQ(add.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

} // namespace
} // namespace vantorel
