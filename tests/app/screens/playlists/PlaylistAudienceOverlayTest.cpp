// Which overlay the audience sees over a presented playlist item, and how the notes bubble paints.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "screens/playlists/PlaylistAudienceOverlay.h"

namespace vantorel {
namespace {

using AudienceKind = PlaylistAudienceOverlay::Kind;

// Builds a custom item with the fixed id "item". The notes stay optional, so a test can tell
// absent notes (std::nullopt) from notes that are present but empty ("").
PlaylistCustomItem custom(PlaylistItemType type, std::optional<std::string> notes) {
    PlaylistCustomItem item;
    item.id = "item";
    item.itemType = type;
    item.notes = std::move(notes);
    return item;
}

// Only the set of field names is filled in; the rest of the config keeps its defaults, so a case
// varies by the chosen fields alone.
OverlayConfig fields(std::set<std::string> chosen) {
    OverlayConfig config;
    config.fields = std::move(chosen);
    return config;
}

// Opaque enough to be the bubble's backing (black at 0.6) inside `area`.
int bubblePixels(const QImage& image, const QRect& area) {
    // Black at 0.6 has an alpha of about 0.6 * 255 = 153, so a threshold of 100 counts the backing
    // while leaving out fainter edge pixels.
    int count = 0;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence <= in
    // both loops. QRect(0, 400, 480, 140) covers y 400 to 539, which must stay within the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 100) ++count;
    return count;
}

TEST(PlaylistAudienceOverlay, AClipShowsItsOverlayAndACustomItemItsNotesOnlyWhileTheFieldsHoldNotes) {
    // A default clip is enough, since a clip's overlay kind doesn't depend on its contents or, as
    // the second and third cases show, on the chosen fields.
    const PlaylistClipWithMetadata clip{};
    struct Case {
        std::optional<PlaylistItemKind> item;
        OverlayConfig config;
        AudienceKind expected;
    };
    // For custom items two things must hold: "notes" is among the fields, and the item's notes are
    // not empty. "playerNotes" doesn't stand in for "notes", because the name has to match as a
    // whole.
    const std::vector<Case> cases = {
        {std::nullopt, fields({"notes"}), AudienceKind::none}, // not presenting, or no current item
        {PlaylistItemKind(clip), fields({}), AudienceKind::clip},
        {PlaylistItemKind(clip), fields({"moment", "notes"}), AudienceKind::clip},
        {PlaylistItemKind(custom(PlaylistItemType::slide, "Box out")), fields({"notes"}), AudienceKind::notes},
        {PlaylistItemKind(custom(PlaylistItemType::video, "Box out")), fields({"moment", "notes"}), AudienceKind::notes},
        {PlaylistItemKind(custom(PlaylistItemType::slide, "Box out")), fields({"moment", "playerNotes"}), AudienceKind::none},
        {PlaylistItemKind(custom(PlaylistItemType::slide, "   ")), fields({"notes"}), AudienceKind::notes}, // spaces count
        {PlaylistItemKind(custom(PlaylistItemType::slide, "")), fields({"notes"}), AudienceKind::none},
        {PlaylistItemKind(custom(PlaylistItemType::video, std::nullopt)), fields({"notes"}), AudienceKind::none},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(PlaylistAudienceOverlay::of(cases[i].item, cases[i].config), cases[i].expected) << "case " << i;
}

TEST(PlaylistAudienceOverlay, TheOverlaysMomentCarriesTheEntrysLayersWhenItHasNone) {
    PlaylistClipWithMetadata entry;
    entry.clip.id = "clip";
    entry.clip.gameId = "game";
    entry.clip.startTimeMs = 1000;
    entry.clip.endTimeMs = 4000;
    // The layer belongs to the entry, not to its moment, and the moment below starts without
    // layers, so "Made" can reach the result only by being carried over.
    entry.layers = {Layer{"l1", "m", "Result", 1500, "Made", {}}};
    Moment covering;
    covering.id = "m";
    covering.momentCategory = "Offense";
    entry.moment = covering;
    auto shown = PlaylistAudienceOverlay::overlayMoment(entry);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->momentCategory, "Offense");
    // An ASSERT rather than an EXPECT, because the next line indexes the first layer.
    ASSERT_EQ(shown->layers.size(), 1u);
    EXPECT_EQ(shown->layers[0].value, "Made");

    covering.layers = {Layer{"l2", "m", "Player", 1500, "23", {}}};
    entry.moment = covering;
    shown = PlaylistAudienceOverlay::overlayMoment(entry);
    // Exactly one layer shows that the two lists are not merged: once the moment has a layer, the
    // entry's "Made" is left out.
    ASSERT_EQ(shown->layers.size(), 1u);
    EXPECT_EQ(shown->layers[0].value, "23"); // its own layers stay

    // A clip without a moment tells of one made from the clip, with the entry's layers.
    entry.moment.reset();
    // With no moment to supply a category, the clip's title takes that place in the moment that is
    // made.
    entry.clip.title = "Early offense";
    shown = PlaylistAudienceOverlay::overlayMoment(entry);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->momentCategory, "Early offense");
    EXPECT_EQ(shown->layers, entry.layers);
}

TEST(PlaylistAudienceOverlay, TheNotesBubblePaintsAtTheBottomLeftOfThePicture) {
    const auto painter = PlaylistAudienceOverlay::notesPainter("Trap the ball handler");
    // The painter may come back empty, and calling an empty one would end the test with an
    // exception instead of a plain failure.
    ASSERT_TRUE(painter);
    QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Clearing it to alpha 0 makes each counted pixel one
    // that the bubble painted.
    image.fill(Qt::transparent);
    {
        // The inner block ends the QPainter before the pixels are read.
        QPainter p(&image);
        painter(p, QRectF(0, 0, 960, 540));
    }
    // The bubble is looked for in the left half of the bottom 140 rows. The next two checks demand
    // that the top 300 rows and the right-hand 360 columns below them hold no backing at all.
    EXPECT_GT(bubblePixels(image, QRect(0, 400, 480, 140)), 1000);
    EXPECT_EQ(bubblePixels(image, QRect(0, 0, 960, 300)), 0);
    EXPECT_EQ(bubblePixels(image, QRect(600, 300, 360, 240)), 0);

    // Painted again into a picture placed elsewhere, it follows the picture.
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // The picture is now half as large and begins at x 480. The matching bottom-left area is x
        // 480 to 719 and y 150 to 269, and the image's whole left half must stay clear.
        painter(p, QRectF(480, 0, 480, 270));
    }
    EXPECT_GT(bubblePixels(image, QRect(480, 150, 240, 120)), 500);
    EXPECT_EQ(bubblePixels(image, QRect(0, 0, 480, 540)), 0);
}

} // namespace
} // namespace vantorel
