// What the audience sees for each playbook item, and what the clip facts turn into.
#include <fstream>

#include <gmock/gmock.h>

#include <QImage>
#include <QPainter>

#include "PlaybookWindowFixture.h"
#include "screens/annotation/AnnotationHoldPill.h"
#include "screens/playbook/PlaybookClipOverlay.h"
#include "state/AnnotationHoldRuntime.h"
#include "screens/playbook/PlaybookProjectedOverlay.h"
#include "ui/SlideTextImage.h"

using namespace vantorel;
using namespace vantorel::test;

namespace {

using Layers = PlaybookProjectedOverlay::Layers;
using Info = Layers::Info;

// A clip with a game, a title and tags but no facts or notes, so that a test which needs those
// adds them itself and the others see what a clip shows without them.
PlaylistFileManifest::ClipInfo overlayClip() {
    PlaylistFileManifest::ClipInfo clip;
    clip.id = "c";
    clip.gameId = "G1";
    clip.gameName = "vs Hawks";
    clip.title = "Horns";
    clip.tags = {"Press", "Trap"};
    return clip;
}

// The title is fixed to "Item" because the stills expected further down are rendered with that
// same text.
PlaylistFileManifest::CustomItemInfo overlayItem(std::string type, std::optional<std::string> media,
                                                 std::optional<std::string> notes) {
    PlaylistFileManifest::CustomItemInfo item;
    item.id = "i";
    item.itemType = std::move(type);
    item.title = "Item";
    item.mediaFilename = std::move(media);
    item.notes = std::move(notes);
    return item;
}

OverlayConfig configOf(std::set<std::string> fields, OverlayConfig::OverlayPosition position = OverlayConfig::OverlayPosition::bottom) {
    OverlayConfig config;
    config.fields = std::move(fields);
    config.position = position;
    return config;
}

TEST(PlaybookProjectedOverlay, LayersFollowTheItemAndTheConfiguration) {
    const PlaybookItemKind clip{PlaybookItemKind::Clip{0, overlayClip()}};
    // The arguments are passed on to overlayItem, which has no defaults, so a case without media
    // or notes has to say std::nullopt.
    const auto custom = [](auto... args) { return PlaybookItemKind{PlaybookItemKind::Custom{0, overlayItem(args...)}}; };
    using Position = OverlayConfig::OverlayPosition;
    // hasDrawings is what goes in, the last three fields are what must come out. The title bar
    // needs drawings and gives way to whatever occupies the bottom edge: the moment field at the
    // bottom hides it, the same field at the top doesn't. Notes over a video hide it too.
    struct Case {
        const char* name;
        std::optional<PlaybookItemKind> item;
        OverlayConfig config;
        bool hasDrawings;
        bool drawings;
        Info info;
        bool titleBar;
    };
    // A text slide reports no notes layer even when notes are chosen, because its notes are
    // already part of the slide's own picture. A picture slide has no such text and gets them as a
    // layer. The type is matched with its case, so "Video" isn't treated as a video.
    const Case cases[] = {
        {"clip, no fields", clip, configOf({}), true, true, Info::none, true},
        {"clip, moment at bottom", clip, configOf({"moment"}), true, true, Info::clipOverlay, false},
        {"clip, moment at top", clip, configOf({"moment"}, Position::top), true, true, Info::clipOverlay, true},
        {"text slide", custom("slide", std::nullopt, "Trap"), configOf({"notes"}), true, false, Info::none, false},
        {"picture slide", custom("slide", "p.png", "Trap"), configOf({"notes"}), true, false, Info::notes, false},
        {"video with notes", custom("video", "v.mov", "Trap"), configOf({"notes"}), true, true, Info::notes, false},
        {"video, notes not chosen", custom("video", "v.mov", "Trap"), configOf({}), true, true, Info::none, true},
        {"Video in other case", custom("Video", "v.mov", "Trap"), configOf({}), true, false, Info::none, false},
        {"no drawings given", clip, configOf({}), false, false, Info::none, false},
        {"no item", std::nullopt, configOf({"notes"}), true, false, Info::none, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = PlaybookProjectedOverlay::layers(c.item, c.config, c.hasDrawings);
        EXPECT_EQ(shown.drawings, c.drawings);
        EXPECT_EQ(shown.info, c.info);
        EXPECT_EQ(shown.titleBar, c.titleBar);
    }
    EXPECT_EQ(PlaybookProjectedOverlay::layers(clip, configOf({}), true).gameName, "vs Hawks");
}

TEST(PlaybookProjectedOverlay, TheAudiencePainterDrawsOnlyWhatTheConfigurationShows) {
    const PlaybookItemKind clip{PlaybookItemKind::Clip{0, overlayClip()}};
    // Without an item there is no painter at all, while a clip with nothing to show still gets one
    // that paints nothing.
    EXPECT_FALSE(PlaybookProjectedOverlay::audiencePainter(std::nullopt, configOf({"moment"}), std::nullopt));
    const auto paintedPixels = [&](const OverlayConfig& config) {
        QImage picture(640, 360, QImage::Format_ARGB32_Premultiplied);
        // The picture starts fully transparent, so each pixel with some alpha afterwards was
        // painted by the overlay.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        const auto paint = PlaybookProjectedOverlay::audiencePainter(clip, config, std::nullopt);
        EXPECT_TRUE(paint);
        paint(painter, QRectF(0, 0, 640, 360));
        // Painting has to be finished before the pixels are read back from the same picture.
        painter.end();
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) count += qAlpha(picture.pixel(x, y)) > 0;
        return count;
    };
    EXPECT_EQ(paintedPixels(configOf({})), 0) << "no fields and no drawings: nothing over the picture";
    EXPECT_GT(paintedPixels(configOf({"moment", "game"})), 0);
}

// With the window's drawings, the audience sees the clip's title over the bottom edge and the
// pill of a freeze-frame hold the window runs in the top trailing corner.
TEST(PlaybookProjectedOverlay, GivenTheDrawingsTheAudienceSeesTheTitleBarAndTheHoldPill) {
    const PlaybookItemKind clip{PlaybookItemKind::Clip{0, overlayClip()}};
    AnnotationHoldRuntime hold;
    // The drawings hold a pointer to the hold, so the hold must outlive them, and a change made to
    // it later is seen through the same drawings.
    const PlaybookProjectedOverlay::Drawings drawings{nullptr, "item_playbook_c", &hold};
    // A new painter is made on each call, so the picture shows the hold as it is at that moment.
    const auto painted = [&] {
        QImage picture(640, 360, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        PlaybookProjectedOverlay::audiencePainter(clip, configOf({}), drawings)(painter, QRectF(0, 0, 640, 360));
        return picture;
    };
    const auto inked = [](const QImage& picture, const QRect& area) {
        // QRect's bottom and right are inclusive: a rectangle at 350 with height 10 ends at row
        // 359, the last row of the 360 high picture.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qAlpha(picture.pixel(x, y)) > 0) return true;
        return false;
    };
    const QImage plain = painted();
    EXPECT_TRUE(inked(plain, QRect(0, 350, 640, 10))) << "the title bar's shade along the bottom";
    EXPECT_FALSE(inked(plain, QRect(0, 0, 640, 60))) << "no hold: no pill";

    // This overlay is built before the hold starts, so the pill text checked below proves that it
    // follows the hold without being rebuilt.
    PlaybookProjectedOverlay overlay(clip, configOf({}), drawings);
    EXPECT_TRUE(overlay.shownLayers().titleBar);
    EXPECT_EQ(overlay.shownLayers().title, "Horns");
    EXPECT_EQ(overlay.shownLayers().gameName, "vs Hawks");
    ASSERT_TRUE(overlay.holdPill());
    AnnotationHoldRuntime::ActiveHold held;
    held.ids = {"a"};
    held.totalMs = 3000;
    held.elapsedMs = 1200;
    // 3000 ms in total less 1200 elapsed leaves 1800 ms, which the pill shows as 2 and not as 1.
    hold.hold = held;
    EXPECT_EQ(overlay.holdPill()->countText(), "Holding 2");
    EXPECT_TRUE(inked(painted(), QRect(520, 0, 120, 50))) << "the pill in the top trailing corner";

    // A slide brings neither.
    const PlaybookItemKind slide{PlaybookItemKind::Custom{0, overlayItem("slide", "p.png", std::nullopt)}};
    // The drawings are given here too, so it is the kind of item that keeps the title bar and the
    // pill away.
    PlaybookProjectedOverlay onSlide(slide, configOf({}), drawings);
    EXPECT_FALSE(onSlide.shownLayers().titleBar);
    EXPECT_FALSE(onSlide.holdPill());
}

TEST(PlaybookProjectedOverlay, TheAudienceLearnsWhenMediaIsMissing) {
    const auto planOf = [](SlideRenderPlan::Kind kind, SlideRenderPlan::Content::Case content, std::filesystem::path url = {}) {
        // The returned function captures by value because it is called after planOf's own
        // parameters are gone. Kind and content come from the test, title and notes from the item,
        // as the text stills depend on them.
        return [=](size_t, const PlaylistFileManifest::CustomItemInfo& item) {
            SlideRenderPlan plan;
            plan.kind = kind;
            plan.content = {content, url};
            plan.title = item.title;
            plan.notes = item.notes;
            return plan;
        };
    };
    const auto text = [](const char* title, const std::string& notes) {
        // The expected stills come from the same renderer at 1920 by 1080 and are compared as
        // whole images, so a different size or wording fails the case.
        return renderSlideTextImage(title, QString::fromStdString(notes), {1920, 1080});
    };
    using Kind = SlideRenderPlan::Kind;
    using Case = SlideRenderPlan::Content::Case;
    const PlaybookItemKind slide{PlaybookItemKind::Custom{0, overlayItem("slide", std::nullopt, "Trap")}};
    const PlaybookItemKind clip{PlaybookItemKind::Clip{0, overlayClip()}};

    EXPECT_FALSE(PlaybookProjectedOverlay::audienceContent(std::nullopt, nullptr, planOf(Kind::image, Case::noMedia)));
    // A clip goes to the player even though the plan given here describes an image without media.
    EXPECT_EQ(PlaybookProjectedOverlay::audienceContent(clip, nullptr, planOf(Kind::image, Case::noMedia))->kind,
              ProjectedContent::Kind::player);
    EXPECT_EQ(PlaybookProjectedOverlay::audienceContent(slide, nullptr, planOf(Kind::video, Case::video, "v.mov"))->kind,
              ProjectedContent::Kind::player);
    struct Still {
        const char* name;
        Kind kind;
        Case content;
        std::filesystem::path url;
        QImage expected;
    };
    // Having no media means different things by kind: an image plan becomes a text slide with the
    // item's own notes, a video plan becomes the unavailable card. The last case has a plan that
    // still names a picture, but its path can't be loaded, so the card has to come from the failed
    // load.
    const Still stills[] = {
        {"text slide", Kind::image, Case::noMedia, {}, text("Item", "Trap")},
        {"video without media", Kind::video, Case::noMedia, {}, text("Item", PlaybookProjectedOverlay::kVideoUnavailable)},
        {"missing picture", Kind::image, Case::missingMedia, {}, text("Item", PlaybookProjectedOverlay::kImageUnavailable)},
        {"missing video", Kind::video, Case::missingMedia, {}, text("Item", PlaybookProjectedOverlay::kVideoUnavailable)},
        {"picture deleted since", Kind::image, Case::image, "/nonexistent/p.png",
         text("Item", PlaybookProjectedOverlay::kImageUnavailable)},
    };
    for (const auto& c : stills) {
        SCOPED_TRACE(c.name);
        const auto shown = PlaybookProjectedOverlay::audienceContent(slide, nullptr, planOf(c.kind, c.content, c.url));
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->kind, ProjectedContent::Kind::image);
        EXPECT_EQ(shown->image, c.expected);
    }
}

// A suite of its own, since googletest doesn't allow TEST and TEST_F to share a suite name and
// this test needs a real manager.
struct PlaybookAudienceTest : PlaybookWindowFixture {};

TEST_F(PlaybookAudienceTest, ADeletedPictureSlideIsShownAsUnavailable) {
    auto picture = slide("P", 0);
    picture.mediaFilename = "board.png";
    open(addPlaylist("Board", 0, {picture}));
    // The playlist only records the file name. The picture itself is written here, and its folder
    // is made first because save doesn't create one.
    const auto media = *manager->mediaURL(manager->currentCustomItems->at(0));
    std::filesystem::create_directories(media.parent_path());
    // At 32 by 18 the picture can't be mistaken for a rendered text card, which is 1920 by 1080,
    // so the size alone shows which one the audience gets.
    QImage board(32, 18, QImage::Format_RGB32);
    board.fill(Qt::red);
    ASSERT_TRUE(board.save(QString::fromStdString(media.string())));
    const auto item = manager->mergedItems().at(0);
    // The plan is worked out anew on each call, so the same item gives the picture first and the
    // card once the file is gone.
    const auto planOf = [&](size_t, const auto& custom) { return playbookSlidePlan(custom, *manager); };
    EXPECT_EQ(PlaybookProjectedOverlay::audienceContent(item, nullptr, planOf)->image.size(), QSize(32, 18));

    std::filesystem::remove(media);
    const auto gone = PlaybookProjectedOverlay::audienceContent(item, nullptr, planOf);
    EXPECT_EQ(playbookSlidePlan(manager->currentCustomItems->at(0), *manager).content.kind,
              SlideRenderPlan::Content::Case::missingMedia);
    // The sentence is spelled out instead of taken from the constant, so a change of the wording
    // shows up here.
    EXPECT_EQ(gone->image, renderSlideTextImage("Slide P", "Image unavailable — the file couldn't be found.", {1920, 1080}));
}

TEST(PlaybookClipOverlay, FactsBecomeLayerRowsLinesAndBadges) {
    auto clip = overlayClip();
    // Without facts the rows come from the clip's own game name and tags, the tags joined into one
    // row.
    EXPECT_EQ(PlaybookClipOverlay::layerRows(clip),
              (std::vector<PlaybookClipOverlay::LayerRow>{{"Game", "vs Hawks"}, {"Tags", "Press, Trap"}}));
    // A field "layer:" plus a type picks the row of that type. With categories shown, the type is
    // put before the value in capitals.
    auto config = configOf({"layer:Tags"});
    EXPECT_EQ(PlaybookClipOverlay::lines(clip, config), std::vector<std::string>{"Press, Trap"});
    config.showCategories = true;
    EXPECT_EQ(PlaybookClipOverlay::lines(clip, config), std::vector<std::string>{"TAGS: Press, Trap"});
    EXPECT_EQ(PlaybookClipOverlay::notes(clip, configOf({"notes"})), "");

    clip.facts = ClipFacts{};
    // The facts bring their own "Game" layer, which takes the place of the clip's game name. The
    // rows are then Game, Ungrouped, Result and Tags, four and not five, and the game line reads
    // "Scrimmage".
    clip.facts->layers = {{{"Game", "Scrimmage"}, {"Ungrouped", "Loose ball"}, {"Result", "Made"}}};
    clip.facts->quarter = 5;
    EXPECT_EQ(PlaybookClipOverlay::layerRows(clip).size(), 4u); // no second "Game" row
    EXPECT_EQ(PlaybookClipOverlay::lines(clip, configOf({"layer:Game"})), std::vector<std::string>{"Scrimmage"});
    const auto badges = PlaybookClipOverlay::detailBadges(clip, "0:04");
    ASSERT_EQ(badges.size(), 2u);
    EXPECT_EQ(badges[0].text, "Q5");
    // A clip without facts has no quarter to show, and its first badge is a dash instead of being
    // left out.
    EXPECT_EQ(PlaybookClipOverlay::detailBadges(overlayClip(), "0:04")[0].text, "\u2014");

    const auto lines = PlaybookClipOverlay::detailLines(clip);
    // The layers of the facts share one line and the tags get the other. A value filed under
    // "Ungrouped" appears without that word as its heading.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0].value, testing::HasSubstr("Loose ball"));
    EXPECT_THAT(lines[0].value, testing::Not(testing::HasSubstr("UNGROUPED")));
    EXPECT_EQ(std::string(lines.back().label), "Tags");
    clip.notes = "Watch the wing";
    EXPECT_EQ(std::string(PlaybookClipOverlay::detailLines(clip).back().label), "Notes");
    // Notes go to the very end, which moves the tags to the last place but one.
    EXPECT_EQ(std::string(PlaybookClipOverlay::detailLines(clip).rbegin()[1].label), "Tags");
}

TEST(PlaybookClipOverlay, GameBadgesTellGamesApartAndLayerTypesAreListed) {
    auto a = overlayClip(), b = overlayClip();
    b.gameId = "G2";
    // A badge is worth showing only when the listed clips come from different games, so two clips
    // of one game get none.
    EXPECT_EQ(PlaybookClipOverlay::gameBadge(a, {a, b})->icon, "sportscourt");
    EXPECT_FALSE(PlaybookClipOverlay::gameBadge(a, {a, a}));
    // A clip without a game id gets the film icon even when the whole list is alike.
    a.gameId.clear();
    EXPECT_EQ(PlaybookClipOverlay::gameBadge(a, {a, a})->icon, "film");
    EXPECT_EQ(PlaybookClipOverlay::availableLayerTypes({}), (std::vector<std::string>{"Game", "Tags"}));
    b.facts = ClipFacts{};
    // "Game" is listed from the start and "Result" occurs twice, so each appears once. The types
    // found in the facts follow the two fixed ones, with Play before Result although Result came
    // first in the facts.
    b.facts->layers = {{{"Result", "Made"}, {"Game", "x"}, {"Play", "Horns"}, {"Result", "Miss"}}};
    EXPECT_EQ(PlaybookClipOverlay::availableLayerTypes({a, b}), (std::vector<std::string>{"Game", "Tags", "Play", "Result"}));
}

} // namespace
