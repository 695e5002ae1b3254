/*
 * Checks what the clip clipboard writes and accepts, when the moment and playlist menus are
 * offered, and how a menu refresh counter follows posted notifications. Clipboard tests go through
 * the real QGuiApplication clipboard, reading raw bytes after a write and planting raw bytes
 * before a read. Menu tests call the context builders directly and compare the results, and the
 * refresh test posts to the shared notification center.
 */
#include <gmock/gmock.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "state/MomentMenuContext.h"
#include "state/PlaylistClipboard.h"
#include "state/ScreenCompanions.h"
#include "StateTestSupport.h"

namespace vantorel {
namespace {

class OpenCompare : public CompareHost {
public:
    // An open compare session is what makes the menus below count as covered.
    bool hasSession() const override { return true; }
};

struct Clipboard : ::testing::Test {
    // The clipboard belongs to the process, so whatever a test leaves there would be seen by the
    // next one.
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
};

TEST_F(Clipboard, ACopyLeavesExactlyOneJsonObjectInTheClipsType) {
    PlaylistClipboardPayload payload{"PL-1", {"C-2", "C-1"}, false};
    ASSERT_TRUE(payload.write());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The exact list matters: an extra format such as plain text would let other paste targets
    // pick the clips up.
    EXPECT_THAT(data->formats(), ::testing::ElementsAre(QString("com.vantorel.playlist-clips")));
    EXPECT_EQ(data->data("com.vantorel.playlist-clips").toStdString(),
              R"({"sourcePlaylistId":"PL-1","clipIds":["C-2","C-1"],"isCut":false})");
    EXPECT_EQ(PlaylistClipboardPayload::fromPasteboard(), payload);
    EXPECT_TRUE(PlaylistClipboardPayload::pasteboardHasClips());

    EXPECT_FALSE((PlaylistClipboardPayload{"PL-1", {}, true}.write())); // nothing to copy: left as it was
    EXPECT_EQ(PlaylistClipboardPayload::fromPasteboard(), payload);
}

// The type alone offers Paste; a damaged or foreign entry of the type decodes to nothing.
TEST_F(Clipboard, PasteIsOfferedForTheClipsTypeAndOnlyAPayloadThatDecodesPastes) {
    // In order: no JSON at all, an object without isCut, a clip id that is a number, an array
    // instead of an object, and no bytes.
    for (const char* text : {"not json", R"({"sourcePlaylistId":"P","clipIds":["a"]})",
                             R"({"sourcePlaylistId":"P","clipIds":[1],"isCut":false})", "[]", ""}) {
        auto* data = new QMimeData();
        data->setData(PlaylistClipboardPayload::pasteboardType, text);
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        EXPECT_TRUE(PlaylistClipboardPayload::pasteboardHasClips()) << text;
        EXPECT_EQ(PlaylistClipboardPayload::fromPasteboard(), std::nullopt) << text;
    }
    QGuiApplication::clipboard()->setText("plain text");
    EXPECT_FALSE(PlaylistClipboardPayload::pasteboardHasClips());
}

TEST(MenuContexts, AreOfferedOnlyOnTheirScreenUncoveredAndCompareByTheirValues) {
    const QUuid publisher = QUuid::createUuid();
    CompareHost noCompare;
    OpenCompare compare;
    MomentMenuActions actions{[] {}, [] {}, [] {}, [] {}, [] {}};
    // Compare needs exactly two ids, so {"a"} gives a menu without compare and {"a", "b"} one with
    // it.
    const auto canCompare = [](const std::set<std::string>& ids) { return ids.size() == 2; };

    EXPECT_FALSE(playbackMomentMenu(publisher, AppScreen::tagging, noCompare, {"a"}, actions, canCompare, [] {}, {}));
    EXPECT_FALSE(playbackMomentMenu(publisher, AppScreen::playback, compare, {"a"}, actions, canCompare, [] {}, {}));
    const auto one = playbackMomentMenu(publisher, AppScreen::playback, noCompare, {"a"}, actions, canCompare, [] {}, {});
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->compare.has_value());
    const auto again = playbackMomentMenu(publisher, AppScreen::playback, noCompare, {"a"}, actions, canCompare, [] {}, {});
    EXPECT_EQ(*one, *again); // new closures, same context
    EXPECT_TRUE(playbackMomentMenu(publisher, AppScreen::playback, noCompare, {"a", "b"}, actions, canCompare, [] {}, {})
                    ->compare.has_value());

    EXPECT_FALSE(playlistMenuContext(publisher, true, compare, true, 1, true, {}, {}, {}));
    const auto single = playlistMenuContext(publisher, true, noCompare, true, 1, true, {}, {}, {});
    // The count of 1 against 2 makes the contexts differ, while a closure in place of an empty
    // one, on the next line, does not.
    EXPECT_NE(*single, *playlistMenuContext(publisher, true, noCompare, true, 2, true, {}, {}, {}));
    EXPECT_EQ(*single, *playlistMenuContext(publisher, true, noCompare, true, 1, true, [] {}, {}, {}));
}

TEST(MomentMenuRefresh, TicksOnEveryNewMoment) {
    auto refresh = std::make_unique<MomentMenuRefresh>();
    NotificationCenter::shared().post("TagCreated");
    NotificationCenter::shared().post("NoteCreated");
    NotificationCenter::shared().post("TagCreated");
    // Three posts leave the count at 2, which matches the two TagCreated posts.
    EXPECT_EQ(refresh->tick(), 2);
    refresh.reset();
    NotificationCenter::shared().post("TagCreated"); // nobody left to tick
}

} // namespace
} // namespace vantorel
