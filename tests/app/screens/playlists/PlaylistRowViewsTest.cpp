// The playlist rows and their controls as widgets offscreen: what they show, and which callbacks
// each gesture runs in which order.
#include <gmock/gmock.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>

#include "screens/playlists/ClipDetailsCard.h"
#include "screens/playlists/ClipItemRow.h"
#include "screens/playlists/ClipTitleEditors.h"
#include "screens/playlists/CustomItemRow.h"
#include "screens/playlists/ItemBulkActionBar.h"
#include "screens/playlists/KeptScrollBar.h"
#include "screens/playlists/PlaylistCustomItemRow.h"
#include "screens/playlists/PlaylistPanel.h"
#include "screens/playlists/RowFrameParts.h"
#include "screens/playlists/RowMenus.h"
#include "services/SettingsManager.h"
#include "ui/Alerts.h"
#include "ui/Badges.h"
#include "ui/ElidedLabel.h"
#include "ui/StandardDialog.h"
#include "ui/TextEntry.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;

// Sends the events straight to the widget, so the reaction is done when the call returns and no
// real pointer has to move. This suits an offscreen run.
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
    // The callback copies the name but keeps a pointer to this log, so the log must outlive the
    // widgets that hold the callback.
    std::function<void()> record(std::string name) {
        return [this, name] { calls.push_back(name); };
    }
};

TEST(RowMenus, ChoosingAnEntryClosesTheMenuBeforeTheEntryRuns) {
    CallLog log;
    // Starts as true, so the check below fails both when the menu is still open during the entry
    // and when the entry never runs.
    bool presentedWhenRun = true;
    // The Remove entry has to ask the button that is itself built from the entries. The pointer
    // breaks that circle and is set before the first click.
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
    // The one divider stands before Remove, the destructive entry; Play and Rename have none.
    EXPECT_EQ(owner.menu()->dividerCount(), 1);
    // Entries are counted from 0 in the order play, rename, remove, so 2 is Remove.
    owner.menu()->choose(2);
    EXPECT_FALSE(owner.isPresented());
    EXPECT_FALSE(presentedWhenRun);
    EXPECT_THAT(log.calls, ElementsAre("open", "remove"));
}

TEST(RowMenus, EveryDestructiveEntryButTheTopOneGetsADivider) {
    auto noop = [] {};
    // Destructive entries stand at positions 0, 2 and 3. The one at the top gets no divider, and
    // the other two get one each even though they are neighbours, which makes 2.
    std::vector<PlaylistRowRules::RowMenuItem> items = {
        {"trash", "Remove", true, noop}, {"pencil", "Rename\u2026", false, noop},
        {"trash", "Remove", true, noop}, {"trash", "Remove", true, noop}};
    RowOverflowMenu menu(items, {});
    EXPECT_EQ(menu.dividerCount(), 2);
    // Empty play and rename callbacks leave those entries out. Remove is then the only entry and
    // stands at the top, so there is no divider.
    RowOverflowMenu alone(PlaylistRowRules::standardItems({}, {}, noop), {});
    EXPECT_EQ(alone.dividerCount(), 0);
}

TEST(RowMenus, PressingTheButtonRunsOnOpenEveryTime) {
    int opens = 0;
    RowOverflowButton button(PlaylistRowRules::standardItems({}, {}, [] {}), [&] { ++opens; });
    button.click();
    // Closing in between makes the second click an opening one again, so onOpen has to run twice.
    button.close();
    button.click();
    EXPECT_EQ(opens, 2);
}

TEST(RowMenus, TheColorMenuOffersClearOnlyWithACurrentColor) {
    std::vector<std::optional<std::string>> picks;
    auto pick = [&](std::optional<std::string> hex) { picks.push_back(hex); };
    RowColorMenu none(std::nullopt, pick);
    // With no current colour the menu is the eight palette colours alone.
    EXPECT_EQ(none.menu()->actions().size(), 8);
    // An empty string counts as a current colour; only nullopt means none. The menu then has eight
    // colours, a separator and Clear, ten in all.
    RowColorMenu empty(std::string(), pick);
    const auto actions = empty.menu()->actions();
    ASSERT_EQ(actions.size(), 10);
    EXPECT_TRUE(actions[8]->isSeparator());
    actions[0]->trigger();
    // The last entry is Clear, which reports nullopt rather than an empty string.
    actions[9]->trigger();
    EXPECT_THAT(picks, ElementsAre(std::optional<std::string>("ff5252"), std::nullopt));
    // A current colour need not be in the palette for Clear to be offered.
    RowColorMenu outside(std::string("123456"), pick);
    EXPECT_EQ(outside.menu()->actions().size(), 10);
}

TEST(RowMenus, TheNotesButtonTakesItsAddOrEditForm) {
    int clicks = 0;
    RowNotesButton button(false, [&] { ++clicks; });
    EXPECT_EQ(button.symbol(), "note.text.badge.plus");
    // The form can change on a living button, and the click callback given at construction stays
    // in place.
    button.setHasNotes(true);
    EXPECT_EQ(button.symbol(), "note.text");
    button.click();
    EXPECT_EQ(clicks, 1);
}

struct CustomRowTest : ::testing::Test {
    CallLog log;
    // A row that may move up but not down, so tests can try an allowed and a dimmed chevron on the
    // same row. The kind is left at its default, which is a slide.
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
    // Without onFocus the row has to fall back on onSelect. Without the menu the overflow list
    // stays empty and the row hides that button. Play is never given, so the menu holds Rename and
    // Remove.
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

// Three rows give three orders: no onFocus runs select then notes, with onFocus it runs focus then
// notes, and a row that is already selected runs notes alone.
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
    // The click on the dimmed arrow comes first. Had it moved the row, "down" would stand before
    // "up" in the log.
    row.reorderHandle()->downArrow()->click();
    row.reorderHandle()->upArrow()->click();
    EXPECT_THAT(log.calls, ElementsAre("up"));
    CustomItemRowActions noUp = actions();
    // Here the model still allows moving up but there is no callback. The click must do nothing,
    // so the log keeps its single "up" from the first row.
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
    // The pointer leaves while the menu is open, as it does when it moves onto the menu. The
    // controls must stay, or the button that owns the menu would vanish under it.
    hover(&row, false);
    EXPECT_TRUE(row.controlsShown());
    // Neither hover nor menu holds the controls any longer, so closing hides them at once, without
    // another leave event.
    row.overflowButton()->close();
    EXPECT_FALSE(row.controlsShown());

    CustomItemRow noMenu(model(), actions(false, false));
    noMenu.show();
    hover(&noMenu, true);
    EXPECT_TRUE(noMenu.controlsShown());
    // With no entries the overflow button stays hidden even while hover shows the other controls.
    EXPECT_TRUE(noMenu.overflowButton()->isHidden());
    EXPECT_FALSE(noMenu.notesButton()->isHidden());
}

TEST_F(CustomRowTest, BadgesNotesAndRedrawsFollowTheModel) {
    CustomItemRowModel m = model();
    m.mediaStatus = CustomItemRowModel::MediaStatus::notApplicable;
    // An empty preview counts as no notes, the same as an unset one, so the line takes no room.
    m.notesPreview = "";
    CustomItemRow row(m, actions());
    EXPECT_EQ(row.mediaBadge(), nullptr);
    EXPECT_TRUE(row.notesLine()->isHidden());
    // update() reports whether the row was redrawn. An equal model gives false although the
    // callbacks are new objects.
    EXPECT_FALSE(row.update(m, actions()));
    // The revision alone is enough for a redraw, even when the fields shown are the same.
    m.revision = "2";
    EXPECT_TRUE(row.update(m, actions()));
    m.mediaStatus = CustomItemRowModel::MediaStatus::missing;
    m.notesPreview = "Watch the <b>weak</b> side";
    row.update(m, actions());
    ASSERT_NE(row.mediaBadge(), nullptr);
    EXPECT_FALSE(row.notesLine()->isHidden());
    // Notes are shown as typed, never read as markup.
    EXPECT_EQ(row.notesLine()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.notesLine()->text(), "Watch the <b>weak</b> side");
}

TEST_F(CustomRowTest, ANarrowRowShowsItsBadgesAsIconsOnly) {
    QWidget list;
    list.resize(700, 100);
    // The row is a child of a larger widget so its width can be set freely. Events are processed
    // after each change to let the layout settle before the badges are checked.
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

// The id is fixed and the trims are left unset; tests fill in what they need beyond kind, media
// and length.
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
    // In order: 7000 − 2000 gives 5 s; no trim gives the whole 65.4 s, cut to 1:05; an end of
    // 90000 is clamped to the 10 s length, leaving 9 s; an end before the start drops the trim and
    // gives the full 10 s.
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
    // Positions count from 1: the first of three can only move down, the last only up, and a
    // single item not at all.
    for (const Case& c : std::vector<Case>{{1, 3, false, true}, {3, 3, true, false}, {1, 1, false, false}}) {
        PlaylistCustomItemRow::Fields f{customItem(PlaylistItemType::slide, std::nullopt, 5), c.index, c.total};
        const CustomItemRowModel m = PlaylistCustomItemRow::model(f);
        EXPECT_EQ(m.canMoveUp, c.up);
        EXPECT_EQ(m.canMoveDown, c.down);
    }
    // The media path is present but empty, which counts as no media: the video is reported missing
    // and is not playable.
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
    // No onPlay is set, so the menu starts with Rename, followed by Remove.
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_STREQ(menu[0].title, "Rename\u2026");

    PlaylistCustomItemRow::Fields playable{customItem(PlaylistItemType::video, "media/a.mp4", 5)};
    playable.onPlay = [] {};
    playable.onEdit = [] {};
    EXPECT_TRUE(PlaylistCustomItemRow::hasVideoMedia(playable.item));
    // Setting onPlay adds the third entry. Remove is there although this item has no onDelete.
    EXPECT_EQ(PlaylistCustomItemRow::actions(playable).overflow.size(), 3u);
    // A media file alone is not enough: a slide's picture does not make it playable.
    EXPECT_FALSE(PlaylistCustomItemRow::hasVideoMedia(customItem(PlaylistItemType::slide, "media/a.png", 5)));
}

TEST(PlaylistCustomItemRow, OnlyAModelChangeRedrawsTheRow) {
    PlaylistCustomItemRow::Fields f{customItem(PlaylistItemType::slide, "media/a.png", 5)};
    PlaylistCustomItemRow row(f);
    // Callbacks are not part of what is drawn, so a new one must not cause a redraw. The changed
    // modification time below does, because it goes into the revision.
    f.onSelect = [] {};
    EXPECT_FALSE(row.update(f));
    f.item.modifiedAt = Date::fromUnixSeconds(1000);
    EXPECT_TRUE(row.update(f));
    // The revision joins the fields that affect the drawing with bars, among them the media path,
    // the length of 5 s and the modification time 1000. A file replaced under the same path
    // therefore still redraws once the time changes.
    EXPECT_EQ(row.row()->model().revision, "|media/a.png||-1|-1|5|0|1000");
}

// The widget drawn alone (no children) over a ground of its own colour: corners and see-through
// parts show what they let through.
QImage drawnOverGround(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x33, 0x99, 0x33));
    // Empty render flags leave out both the window background and the children. With the default
    // flags the background would cover the ground and hide what the corners let through.
    widget.render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

int differingPixels(const QImage& a, const QImage& b) {
    // Images of different sizes count as wholly different, which also keeps the loop below from
    // reading outside the smaller one.
    if (a.size() != b.size()) return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

// Draws the same size, radius and colour twice, once through a Qt style sheet and once through the
// panel, and allows no pixel to differ. The cases cover the shapes where rounding shows:
// half-height radius, translucent fill, odd sides and a radius that does not fit.
TEST(PlaylistPanel, PaintsItsRoundedFillPixelForPixelAsAStyleSheetDoes) {
    struct Case {
        QSize size;
        int radius;
        QColor colour;
    };
    // For the last case two radii need 2 × 8 = 16 px but the height is only 10, so the style sheet
    // gives up the rounding. The pill just fits: 2 × 15 = 30.
    const std::vector<Case> cases = {
        {{280, 844}, 8, QColor(0x15, 0x16, 0x19)},       // a region of the screen
        {{59, 30}, 15, QColor(0x15, 0x16, 0x19)},        // a pill: the radius is half the height
        {{85, 20}, 4, QColor(34, 35, 41, 128)},          // see-through
        {{301, 57}, 6, QColor(0x29, 0x79, 0xff)},        // odd sides
        {{20, 10}, 8, QColor(0xff, 0x52, 0x52)},         // too round for its height: square corners
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        QWidget sheet;
        sheet.setObjectName(QStringLiteral("sheet"));
        sheet.setAttribute(Qt::WA_StyledBackground);
        // HexArgb keeps the alpha of the see-through case; the plain hex form would drop it and
        // make the style sheet draw an opaque fill.
        sheet.setStyleSheet(QStringLiteral("#sheet { background: %1; border-radius: %2px; }")
                                .arg(c.colour.name(QColor::HexArgb))
                                .arg(c.radius));
        sheet.resize(c.size);
        // The panel asks a function for its colour, given the theme. The test ignores the theme so
        // that both widgets use exactly the same colour.
        PlaylistPanel panel([&](const ThemeColors&) { return c.colour; }, c.radius);
        panel.resize(c.size);
        EXPECT_EQ(differingPixels(drawnOverGround(sheet), drawnOverGround(panel)), 0);
    }
}

// A widget that paints a row frame of the given look.
class FramedRow final : public QWidget {
public:
    explicit FramedRow(RowLook look) : look_(std::move(look)) { resize(306, 55); }

protected:
    void paintEvent(QPaintEvent*) override { paintRowFrame(*this, look_); }

private:
    RowLook look_;
};

// paintRowFrame is compared with a plain antialiased drawing of the same frame. The looks cover no
// outline, outlines 1 and 1.5 wide, and an outline that is valid but fully clear.
TEST(RowFrames, CopiedFillsAndBandedOutlinesComeOutAsOneDirectDrawing) {
    const QColor accent(0x29, 0x79, 0xff);
    const auto alpha = [](QColor c, double a) {
        c.setAlphaF(a);
        return c;
    };
    const std::vector<RowLook> looks = {
        {QColor(0x0d, 0x0d, 0x0d), QColor(), 1},           // a plain row
        {alpha(accent, 0.2), alpha(accent, 0.5), 1},       // the selected row
        {alpha(accent, 0.1), alpha(accent, 0.6), 1.5},     // a ticked row
        {alpha(accent, 0.3), QColor(0, 0, 0, 0), 2},       // an outline drawn clear
    };
    for (const RowLook& look : looks) {
        SCOPED_TRACE(look.fill.name(QColor::HexArgb).toStdString());
        FramedRow row(look);
        // Drawn in one go, as rows drew their frames before.
        QImage direct(row.size(), QImage::Format_ARGB32_Premultiplied);
        // The same ground colour as in drawnOverGround. The fills are partly see-through, so
        // another ground would make every pixel differ.
        direct.fill(QColor(0x33, 0x99, 0x33));
        {
            // The block ends the painter before the image is read for the comparison.
            QPainter painter(&direct);
            painter.setRenderHint(QPainter::Antialiasing);
            // A stroke lies centred on its path, so the path moves in by half the width to keep
            // the outline inside the row: 1.5 gives 0.75. Validity decides the inset and alpha
            // decides the stroke, so the clear outline of width 2 still shrinks the fill by 1.
            const double inset = look.border.isValid() ? look.borderWidth / 2 : 0;
            QPainterPath path;
            path.addRoundedRect(QRectF(row.rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
            painter.fillPath(path, look.fill);
            if (look.border.isValid() && look.border.alpha() > 0) {
                painter.setPen(QPen(look.border, look.borderWidth));
                painter.drawPath(path);
            }
        }
        // The first rendering has no earlier drawing of this row to rely on; the repeat below has
        // to give the same pixels again.
        EXPECT_EQ(differingPixels(drawnOverGround(row), direct), 0);
        EXPECT_EQ(differingPixels(drawnOverGround(row), direct), 0); // from the kept copy
    }
}

TEST(KeptScrollBar, PaintsAsAPlainBarAndCopiesItsDrawingOnlyWhileNothingChanged) {
    QCursor::setPos(3000, 3000); // nothing hovered
    QWidget host;
    host.resize(40, 400);
    QScrollBar plain(Qt::Vertical, &host);
    KeptScrollBar kept(Qt::Vertical, &host);
    // Both bars get the same range, page and size and stand side by side, so any differing pixel
    // comes from how they paint.
    for (QScrollBar* bar : {static_cast<QScrollBar*>(&plain), static_cast<QScrollBar*>(&kept)}) {
        bar->setRange(0, 1000);
        bar->setPageStep(100);
        bar->setGeometry(bar == &plain ? 0 : 20, 0, 14, 400);
    }
    host.show();
    const auto same = [&] { return differingPixels(drawnOverGround(plain), drawnOverGround(kept)); };
    EXPECT_EQ(same(), 0); // drawn by the style
    // The copy is not made during painting but later, when the event loop is idle. The macro keeps
    // the loop turning until then, for at most 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(kept.isKept(), 5000); // once the event loop is idle
    EXPECT_EQ(same(), 0); // the copy

    // Both bars move together so they can still be compared. The kept copy shows the old position,
    // so the new value must drop it before the next painting.
    plain.setValue(600);
    kept.setValue(600);
    EXPECT_FALSE(kept.isKept());
    EXPECT_EQ(same(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(kept.isKept(), 5000);
    EXPECT_EQ(same(), 0);

    // The pointer over it may light a part: the copy is dropped until it is drawn again.
    QHoverEvent hover(QEvent::HoverMove, QPointF(7, 200), QPointF(7, 200), QPointF(7, 190));
    // The event goes to the kept bar alone, at a point inside its 14×400 area. The drawings are no
    // longer compared after it, since only this bar has been told of the pointer.
    QApplication::sendEvent(&kept, &hover);
    EXPECT_FALSE(kept.isKept());
}

TEST(ClipDetailsCard, AnEmptyDetailsLineKeepsItsHeightAndStillTakesClicks) {
    int taps = 0;
    // Empty layers, a dash for the player and empty notes all count as nothing to show. The line
    // must still keep its height, so the card does not jump between clips and there is something
    // to click.
    ClipDetailsCard card({"Drive", {}, PlaylistRowRules::detailLines("", "\u2014", ""), [&] { ++taps; }});
    card.resize(500, 80);
    card.show();
    QApplication::processEvents();
    EXPECT_EQ(card.badgeCount(), 0);
    EXPECT_TRUE(card.shownDetails().empty());
    EXPECT_GE(card.detailsLine()->height(), 13);
    EXPECT_GT(card.detailsLine()->height(), 0);
    QTest::mouseClick(card.detailsLine(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    // The new fields carry an empty action, which replaces the old one. The click further down
    // therefore leaves taps at 1.
    card.setFields({"Drive", {*PlaylistRowRules::outcomeBadge("Made")},
                    PlaylistRowRules::detailLines("Shot, 3-Point", "#4 Lee", "Late help"), {}});
    EXPECT_EQ(card.badgeCount(), 1);
    const auto shown = card.shownDetails();
    ASSERT_EQ(shown.size(), 3u);
    // Each shown detail is a pair of caption and value, in the order layers, player, notes.
    EXPECT_EQ(shown[0].first, "LAYERS");
    EXPECT_EQ(shown[1].second, "#4 Lee");
    QTest::mouseClick(card.detailsLine(), Qt::LeftButton); // no action: nothing happens
    EXPECT_EQ(taps, 1);
}

// The title changes while the badges stay equal. The test then looks at the pixels without letting
// the event loop run, so a badge that is only rebuilt later would be caught missing.
TEST(ClipDetailsCard, ANewTitleKeepsTheBadgesShownInTheSameFrame) {
    const std::vector<PlaylistRowRules::ClipDetailBadge> badges = {*PlaylistRowRules::outcomeBadge("Made")};
    const auto details = PlaylistRowRules::detailLines("Shot", "#4 Lee", "");
    ClipDetailsCard card({"Drive", badges, details, {}});
    card.resize(500, 80);
    card.show();
    QApplication::processEvents();
    // The "Made" badge is drawn in its green.
    const auto greenShown = [&] {
        // grab() paints the card at once, in its present state, which is what makes the check hold
        // for the same frame.
        const QImage shot = card.grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QRgb p = shot.pixel(x, y); qGreen(p) > 180 && qRed(p) < 140 && qBlue(p) < 180) return true;
        return false;
    };
    ASSERT_TRUE(greenShown());
    card.setFields({"Drive again", badges, details, {}});
    EXPECT_TRUE(greenShown());
    EXPECT_EQ(card.titleLabel()->text(), "Drive again");
    card.setFields({"Drive again", {}, details, {}});
    EXPECT_EQ(card.badgeCount(), 0);
    // With the badge removed the green must go too. This shows that greenShown finds the badge and
    // not some other part of the card.
    EXPECT_FALSE(greenShown());
}

TEST(ClipDetailsCard, TheLaserButtonOpensAndClosesItsSettings) {
    QWidget host;
    auto* laser = new LaserSettingsButton(&host);
    host.show();
    // The first click opens the popover and the second closes it, so the button works as a toggle.
    laser->click();
    EXPECT_TRUE(laser->isShowing());
    ASSERT_NE(laser->popover(), nullptr);
    EXPECT_TRUE(laser->popover()->isVisible());
    laser->click();
    EXPECT_FALSE(laser->isShowing());
    int clicks = 0;
    CardOutlineButton outline(QStringLiteral("mic"), QStringLiteral("Voice note"), [&] { ++clicks; });
    outline.click();
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// The override exists only when a custom title is given; the clip's own title is kept beside it.
// Tests can so tell the title shown from the original one.
PlaylistClipWithMetadata titled(std::string id, std::string title, std::optional<std::string> custom = std::nullopt) {
    PlaylistClipWithMetadata e;
    e.clip.id = std::move(id);
    e.clip.title = std::move(title);
    if (custom) {
        e.override = PlaylistClipOverride{};
        e.override->customTitle = custom;
    }
    return e;
}

TEST(ClipTitleEditor, ASingleClipOpensOnItsTitleAndMaySaveAnEmptyOne) {
    std::vector<std::string> saved;
    PlaylistRowRules::PlaylistClipTitleTarget target{PlaylistRowRules::PlaylistClipTitleTarget::Single{titled("c1", "Drive")}};
    PlaylistClipTitleEditorSheet sheet(target, [&](const std::string& t) { saved.push_back(t); }, [] {});
    EXPECT_EQ(sheet.field()->text(), "Drive");
    EXPECT_EQ(sheet.findChild<QLabel*>("originalTitle")->text(), "Original: Drive");
    // Blanks and the line break at the ends are trimmed on saving, while the three spaces inside
    // stay: "Late   help" is what arrives.
    sheet.field()->setText("  Late   help \n");
    // Return saves just as the confirm button does, so the two ways leave two entries in the list.
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    sheet.field()->clear();
    // For a single clip an empty title is a valid choice, so the button stays enabled and the
    // empty string is saved.
    EXPECT_TRUE(sheet.dialog()->footer()->confirmButton()->isEnabled());
    sheet.dialog()->footer()->confirmButton()->click();
    EXPECT_THAT(saved, ElementsAre("Late   help", ""));
}

TEST(ClipTitleEditor, ABulkTitleMustNotBeBlank) {
    std::vector<std::string> saved;
    int cancels = 0;
    // The titles compared are the ones shown, so the third clip counts as "Drive" and not "Cut".
    // "Drive" and "drive" differ in case, so there is no common title and the field starts empty.
    PlaylistRowRules::PlaylistClipTitleTarget target{PlaylistRowRules::PlaylistClipTitleTarget::Bulk{
        {titled("c1", "Drive"), titled("c2", "drive"), titled("c3", "Cut", "Drive")}}};
    PlaylistClipTitleEditorSheet sheet(target, [&](const std::string& t) { saved.push_back(t); }, [&] { ++cancels; });
    EXPECT_TRUE(sheet.field()->text().isEmpty());
    EXPECT_EQ(sheet.findChild<QLabel*>("originalTitle"), nullptr);
    QPushButton* confirm = sheet.dialog()->footer()->confirmButton();
    EXPECT_EQ(confirm->text(), "Rename 3 Clips");
    EXPECT_FALSE(confirm->isEnabled());
    sheet.field()->setText("   ");
    EXPECT_FALSE(confirm->isEnabled());
    // Return must obey the same rule as the disabled button; spaces alone are blank and save
    // nothing.
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    EXPECT_TRUE(saved.empty());
    sheet.field()->setText("Horns");
    EXPECT_TRUE(confirm->isEnabled());
    confirm->click();
    sheet.dialog()->footer()->cancelButton()->click();
    EXPECT_THAT(saved, ElementsAre("Horns"));
    EXPECT_EQ(cancels, 1);
    EXPECT_THAT(PlaylistClipTitleEditorSheet::scopeText(target).toStdString(),
                ::testing::StartsWith("This title replaces the title on all 3 selected clips"));

    // Here both clips show "Drive", one by its own title and one by its custom one, so the field
    // starts with that shared title.
    PlaylistRowRules::PlaylistClipTitleTarget shared{PlaylistRowRules::PlaylistClipTitleTarget::Bulk{
        {titled("c1", "Drive"), titled("c3", "Cut", "Drive")}}};
    PlaylistClipTitleEditorSheet same(shared, [](const std::string&) {}, [] {});
    EXPECT_EQ(same.field()->text(), "Drive");
}

TEST(ClipNotesEditor, EditsTheCallersTextAndSavesItUntrimmed) {
    QString notes;
    std::vector<QString> saved;
    // The sheet edits the caller's string through the binding, so typing changes `notes` at once
    // and not only on saving. With no clip title given, the title label is left out.
    ClipNotesEditorSheet sheet({std::nullopt, "Only in this playlist", "Add notes for this clip...", Binding<QString>::of(notes),
                                [&](const QString& t) { saved.push_back(t); }, [] {}});
    sheet.show();
    EXPECT_EQ(sheet.findChild<QLabel*>("clipTitle"), nullptr);
    EXPECT_TRUE(sheet.placeholderShown());
    // Two spaces already hide the placeholder, because the text is taken as typed and not trimmed.
    QTest::keyClicks(sheet.editor(), "  ");
    EXPECT_EQ(notes, "  ");
    EXPECT_FALSE(sheet.placeholderShown());
    // Shift+Return starts a new line, while Return alone saves, as the newline in the saved text
    // shows.
    QTest::keyClick(sheet.editor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(sheet.editor(), "x");
    QTest::keyClick(sheet.editor(), Qt::Key_Return);
    EXPECT_EQ(sheet.dialog()->footer()->confirmButton()->text(), "Save Notes");
    sheet.dialog()->footer()->confirmButton()->click();
    // One entry comes from Return and one from the button. Both keep the leading spaces and the
    // line break.
    EXPECT_THAT(saved, ElementsAre("  \nx", "  \nx"));
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

struct ClipRowTest : ::testing::Test {
    CallLog log;
    // The third clip of a list, allowed to move up only. It has no star state, no notes and no row
    // colour, so tests add what they check.
    ClipRowModel model() {
        ClipRowModel m;
        m.id = "clip-1";
        m.index = 3;
        m.canMoveUp = true;
        m.title = "Drive left";
        m.durationText = "0:12";
        m.categoryBadge = ClipRowModel::NumberBadge{"Shot 4", "ff5252"};
        m.gameBadge = ClipRowModel::GameBadge{"sportscourt", "vs. Eagles, Jan 3, 2026"};
        return m;
    }
    // Rename is left out of the menu, which then holds Play and Remove. Tests that need a row
    // without a menu pass false.
    ClipRowActions actions(bool withMenu = true) {
        ClipRowActions a;
        a.onSelect = log.record("select");
        a.onPlay = log.record("play");
        a.onEditTitle = log.record("edit");
        a.onMoveUp = log.record("up");
        a.onMoveDown = log.record("down");
        a.onEditNotes = log.record("notes");
        a.onToggleStar = log.record("star");
        if (withMenu) a.overflow = PlaylistRowRules::standardItems(log.record("play"), {}, log.record("remove"));
        return a;
    }
};

// The second click counts as a double click only on the same target, within the window and without
// a modifier key; otherwise it selects again. In the first case the click at 0.3 follows a
// finished double click and starts anew with a select.
TEST_F(ClipRowTest, TheClickRuleTellsDoubleClicksPerTarget) {
    using T = PlaylistRowRules::ClickTarget;
    struct Step {
        T target;
        double at;
        bool modified;
        const char* call;
    };
    struct Case {
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {{{T::row, 0, false, "select"}, {T::row, 0.2, false, "play"}, {T::row, 0.3, false, "select"}}},
        {{{T::title, 0, false, "select"}, {T::title, 0.1, false, "edit"}}},
        {{{T::row, 0, false, "select"}, {T::title, 0.1, false, "select"}}},
        {{{T::row, 0, false, "select"}, {T::row, 0.1, true, "select"}}},
        {{{T::row, 0, false, "select"}, {T::row, 0.6, false, "select"}}},
    };
    for (const Case& c : cases) {
        ClipItemRow row(model(), actions());
        // The window is fixed here so the result does not hang on the desktop's double-click
        // setting: 0.2 lies inside 0.5 and 0.6 outside.
        row.clickMemory().window = 0.5;
        log.calls.clear();
        std::vector<std::string> expected;
        for (const Step& s : c.steps) {
            row.click(s.target, s.at, s.modified);
            expected.push_back(s.call);
        }
        EXPECT_EQ(log.calls, expected);
    }
    ClipRowActions noEdit = actions();
    noEdit.onEditTitle = nullptr;
    ClipItemRow row(model(), noEdit);
    log.calls.clear();
    // Without onEditTitle the second click on the title does nothing. It neither selects again nor
    // plays, so one "select" is all that is logged.
    row.click(T::title, 0, false);
    row.click(T::title, 0.1, false);
    EXPECT_THAT(log.calls, ElementsAre("select"));
}

TEST_F(ClipRowTest, RealClicksReachTheRowAndTheTitleTargets) {
    ClipItemRow row(model(), actions());
    row.resize(500, 70);
    row.show();
    QApplication::processEvents();
    // The clicks are sent to the row itself, so the point is the label's corner in row
    // coordinates, moved slightly inwards to land on the text.
    const QPoint title = row.titleLabel()->geometry().topLeft() + QPoint(4, 6);
    QTest::mouseClick(&row, Qt::LeftButton, {}, title);
    QTest::mouseClick(&row, Qt::LeftButton, {}, title);
    // A different place from the title, so this click selects instead of completing a double
    // click. The next one plays, and the one with Shift only selects.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(450, 60));
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(450, 60));
    QTest::mouseClick(&row, Qt::LeftButton, Qt::ShiftModifier, QPoint(450, 60));
    row.indexBadge()->click();
    EXPECT_THAT(log.calls, ElementsAre("select", "edit", "select", "play", "select", "select"));
}

// The index badge is a square for one and two digits; a longer number widens it to its text.
TEST_F(ClipRowTest, TheIndexBadgeWidensForLongNumbersAndStaysSquareForShortOnes) {
    ClipRowModel m = model();
    ClipItemRow row(m, actions());
    CustomItemRow custom(CustomItemRowModel{}, CustomItemRowActions{});
    // The 12 comes after 1999 on purpose: the badge has to shrink back to its square when a row is
    // reused for a shorter number.
    for (const int64_t index : {7, 42, 100, 1999, 12}) {
        m.index = index;
        row.update(m, actions());
        CustomItemRowModel c;
        c.index = index;
        custom.update(c, CustomItemRowActions{});
        for (RowIndexBadge* badge : {row.indexBadge(), custom.indexBadge()}) {
            // The square is 16 px in a clip row and 28 px in a custom item row.
            const int side = badge == row.indexBadge() ? 16 : 28;
            // Measures the drawn digits, not their advance, so the check asks for at least the
            // visible width plus 4 px.
            const int ink = QFontMetrics(badge->font()).tightBoundingRect(QString::number(index)).width();
            EXPECT_EQ(badge->height(), side) << index;
            if (index < 100) EXPECT_EQ(badge->width(), side) << index;
            else EXPECT_GE(badge->width(), ink + 4) << index;
        }
    }
    // The loop ended on 12, so the long number is set again before the width is checked.
    m.index = 1999;
    row.update(m, actions());
    EXPECT_GT(row.indexBadge()->width(), 16) << "a four-digit number is drawn whole";
}

TEST_F(ClipRowTest, TheStarAndNotesFocusAnUnselectedRowFirst) {
    ClipRowModel m = model();
    ClipItemRow row(m, actions());
    // The star has three states: unset hides the button, false shows the empty star and true the
    // filled one.
    EXPECT_TRUE(row.starButton()->isHidden());
    m.isStarred = false;
    row.update(m, actions());
    EXPECT_FALSE(row.starButton()->isHidden());
    EXPECT_EQ(row.starButton()->symbol(), "star");
    EXPECT_EQ(row.starButton()->accessibleDescription(), "Star");
    row.starButton()->click();
    row.notesButton()->click();
    EXPECT_THAT(log.calls, ElementsAre("select", "star", "select", "notes"));
    log.calls.clear();
    // Once the row is selected, the star runs alone with no select before it.
    m.isStarred = true;
    m.isSelected = true;
    row.update(m, actions());
    EXPECT_EQ(row.starButton()->symbol(), "star.fill");
    EXPECT_EQ(row.starButton()->accessibleDescription(), "Unstar");
    row.starButton()->click();
    EXPECT_THAT(log.calls, ElementsAre("star"));
}

TEST_F(ClipRowTest, StripeNotesAndHoverControlsFollowTheModel) {
    ClipRowModel m = model();
    // An empty colour counts as none, so there is no stripe; the same goes for the notes that are
    // still unset.
    m.rowColorHex = "";
    ClipItemRow row(m, actions(false));
    row.show();
    EXPECT_FALSE(row.hasStripe());
    EXPECT_TRUE(row.notesRow()->isHidden());
    EXPECT_FALSE(row.notesButton()->hasNotes());
    m.rowColorHex = "4caf50";
    m.notes = "Help side late";
    row.update(m, actions(false));
    EXPECT_TRUE(row.hasStripe());
    EXPECT_FALSE(row.notesRow()->isHidden());
    EXPECT_TRUE(row.notesButton()->hasNotes());
    hover(&row, true);
    EXPECT_TRUE(row.controlsShown());
    EXPECT_TRUE(row.overflowButton()->isHidden());
    hover(&row, false);
    EXPECT_FALSE(row.controlsShown());
    // onMoveDown is set, but the model does not allow moving down, so the click must not reach it.
    row.reorderHandle()->downArrow()->click();
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(row.update(m, actions(false)));
    // All visible fields stay the same; the new revision is what makes the row redraw.
    m.revision = "0|5000";
    EXPECT_TRUE(row.update(m, actions(false)));
}

// The number is the count of things still shown beside each other: 3 is everything, 2 is without
// the game badge and 1 is without the category as well.
TEST_F(ClipRowTest, ANarrowRowDropsTheGameBadgeThenTheCategory) {
    QWidget list;
    list.resize(900, 100);
    auto* row = new ClipItemRow(model(), actions(), nullptr, &list);
    row->setGeometry(0, 0, 800, 70);
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(row->badgeCandidate(), 3);
    // Events are processed after each new width, because the row picks its badges when it is laid
    // out again.
    row->setGeometry(0, 0, 190, 70);
    QApplication::processEvents();
    EXPECT_EQ(row->badgeCandidate(), 2);
    row->setGeometry(0, 0, 110, 70);
    QApplication::processEvents();
    EXPECT_EQ(row->badgeCandidate(), 1);
}

TEST_F(ClipRowTest, AnInlineEditorReplacesTheTitleWhileEditing) {
    ClipRowModel m = model();
    auto* editor = new QLineEdit;
    // The row takes the editor when it is built but keeps it out of sight until the model says the
    // title is being edited.
    ClipItemRow row(m, actions(), editor);
    row.show();
    EXPECT_FALSE(editor->isVisible());
    m.isEditingTitle = true;
    row.update(m, actions());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(row.titleLabel()->isVisible());
    // With no editor to show, the title stays visible even though the model says it is being
    // edited; otherwise the row would have an empty place.
    ClipItemRow plain(m, actions());
    plain.show();
    EXPECT_TRUE(plain.titleLabel()->isVisible());
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// Answers the shell's alerts with a fixed button and keeps what was asked; restores the
// setting it changes.
struct RemovalTest : ::testing::Test {
    std::vector<Alert> asked;
    // The index of the pressed button in Cancel, Remove: 1 confirms and 0 cancels.
    int answer = 1;
    // This and the setting below are read when the fixture is constructed, before SetUp or a test
    // changes them, so TearDown restores what was there before.
    decltype(Alerts::present) previous = Alerts::present;
    bool confirmed = SettingsManager::shared().confirmBeforeDelete();
    void SetUp() override {
        // Answers at once in place of a modal alert, which would wait for a user and stop the run.
        Alerts::present = [this](const Alert& alert) {
            asked.push_back(alert);
            return answer;
        };
    }
    void TearDown() override {
        Alerts::present = previous;
        SettingsManager::shared().setConfirmBeforeDelete(confirmed);
    }
};

TEST_F(RemovalTest, QuestionsSayWhatGoesAndThatUndoRestoresIt) {
    const RemovalQuestion one = RemovalQuestion::clips(1, [] {});
    EXPECT_EQ(one.title, "Remove this clip?");
    EXPECT_EQ(one.message, "The clip is removed from this playlist. Ctrl+Z will restore it.");
    const RemovalQuestion two = RemovalQuestion::clips(2, [] {});
    EXPECT_EQ(two.title, "Remove 2 clips?");
    EXPECT_EQ(two.message, "The clips are removed from this playlist. Ctrl+Z will restore them.");
    // Each question gets an id of its own, so two of them can be told apart.
    EXPECT_NE(one.id, two.id);
    // The flag chooses the wording: true for a video, false for a slide.
    EXPECT_EQ(RemovalQuestion::customItem(true, {}).title, "Remove this video?");
    EXPECT_EQ(RemovalQuestion::customItem(false, {}).message,
              "The slide is removed from this playlist. Ctrl+Z will restore it.");
}

TEST_F(RemovalTest, CancelRemovesNothingAndRemoveRunsOnceBeforeTheQuestionClears) {
    int removed = 0;
    std::optional<RemovalQuestion> question = RemovalQuestion::clips(1, [&] { ++removed; });
    answer = 0;
    // Cancelling also clears the question. If it stayed set, it would still count as being asked.
    presentRemovalAlert(question);
    EXPECT_EQ(removed, 0);
    EXPECT_FALSE(question.has_value());
    question = RemovalQuestion::clips(1, [&] { ++removed; });
    answer = 1;
    presentRemovalAlert(question);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(question.has_value());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].buttons, QStringList({"Cancel", "Remove"}));
}

TEST_F(RemovalTest, TheBarsDeleteAsksOnlyWhileConfirmationIsOn) {
    int removed = 0, built = 0;
    bool none = false;
    ItemBulkActionBar::Fields fields;
    fields.count = 3;
    fields.hasClips = true;
    // The bar calls this on every press to build a fresh question, so the count and the action fit
    // the selection at that time. Returning nullopt means there is nothing to delete.
    fields.deletion = [&]() -> std::optional<RemovalQuestion> {
        ++built;
        if (none) return std::nullopt;
        return RemovalQuestion::clips(3, [&] { ++removed; });
    };
    ItemBulkActionBar bar(fields);
    EXPECT_EQ(bar.countLabel()->text(), "3 selected");
    SettingsManager::shared().setConfirmBeforeDelete(true);
    bar.deleteButton()->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Remove 3 clips?");
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(bar.asking().has_value());
    // With confirmation off the question is still built, but its action runs directly and no alert
    // appears: asked stays at 1 while removed goes to 2.
    SettingsManager::shared().setConfirmBeforeDelete(false);
    bar.deleteButton()->click();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(removed, 2);
    // Confirmation is on again, yet nothing is asked because no question was built. The builder
    // itself has run three times, once for each press.
    none = true;
    SettingsManager::shared().setConfirmBeforeDelete(true);
    bar.deleteButton()->click();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(built, 3);
}

TEST_F(RemovalTest, TheBarsMenusAndWhatCustomItemsAloneDisable) {
    std::vector<std::string> copies;
    std::vector<std::optional<std::string>> colors;
    int clears = 0;
    ItemBulkActionBar::Fields fields;
    fields.count = 2;
    // Two items are selected but no clip is among them. Rename, colour and delete are disabled and
    // only clearing the selection stays possible.
    fields.hasClips = false;
    fields.onClear = [&] { ++clears; };
    ItemBulkActionBar bar(fields);
    bar.setAccessory(new ComparePill([] {}));
    EXPECT_TRUE(bar.copyMenu()->isHidden());
    EXPECT_FALSE(bar.renameButton()->isEnabled());
    EXPECT_FALSE(bar.colorMenu()->isEnabled());
    EXPECT_FALSE(bar.deleteButton()->isEnabled());
    EXPECT_TRUE(bar.clearButton()->isEnabled());
    bar.clearButton()->click();
    EXPECT_EQ(clears, 1);

    fields.hasClips = true;
    fields.copyTargets = {{"p2", "Press & Trap"}, {"p3", "Zone"}};
    fields.onCopy = [&](const std::string& id) { copies.push_back(id); };
    fields.onSetColor = [&](std::optional<std::string> hex) { colors.push_back(hex); };
    // The same bar takes the new fields, so its buttons and menus have to follow a changed
    // selection without being rebuilt by the caller.
    bar.setFields(fields);
    EXPECT_FALSE(bar.copyMenu()->isHidden());
    const auto targets = bar.copyMenu()->menu()->actions();
    ASSERT_EQ(targets.size(), 2);
    // Qt reads a single & in a menu text as the mark of a shortcut letter, so it is doubled to
    // show as one.
    EXPECT_EQ(targets[0]->text(), "Press && Trap");
    targets[1]->trigger();
    const auto palette = bar.colorMenu()->menu()->actions();
    // Eight colours, a separator and Clear. The bar offers Clear although it is given no current
    // colour, since the selected clips may have different ones.
    ASSERT_EQ(palette.size(), 10);
    palette[4]->trigger();
    palette[9]->trigger();
    EXPECT_THAT(copies, ElementsAre("p3"));
    EXPECT_THAT(colors, ElementsAre(std::optional<std::string>("2979ff"), std::nullopt));
}

} // namespace
} // namespace vantorel
