/*
 * Checks how the media part of the custom item editor moves between its drop zone, its importing
 * box and its media box. A pick goes to the pipeline, whose resolver here just notes the file and
 * keeps the callback, so a test decides when and how the import ends. The section follows the
 * pipeline's state, passes a resolved path to its owner, and shows as media what the owner sets
 * with setMediaPath. The last test runs the whole editor sheet with its own pipeline and the
 * system clipboard, from removal through paste to the saved edit.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "screens/playlists/CustomItemMediaSection.h"
#include "screens/playlists/MediaImportPipeline.h"
#include "screens/playlists/PlaylistSheets.h"
#include "testing/TempDir.h"
#include "ui/StandardDialog.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using Body = CustomItemMediaSection::Body;

// Fixture with a pipeline under the test's control. Sections are handed that pipeline and
// callbacks into the fixture, so they are kept as locals that end before it.
struct MediaSection : ::testing::Test {
    test::TempDir dir;
    // Resolutions wait until the test hands them out.
    std::vector<std::function<void(const MediaResolution&)>> waiting;
    std::vector<fs::path> asked;
    // Declared after the two vectors its resolver fills, so they exist as long as it does. A pick
    // stays unresolved until the test calls the callback stored here.
    MediaImportPipeline pipeline{[this](const fs::path& file, const fs::path&, auto done) {
        asked.push_back(file);
        waiting.push_back(std::move(done));
    }};
    std::string mediaPath;
    int removed = 0;

    std::unique_ptr<CustomItemMediaSection> section(PlaylistItemType type) {
        auto made = std::make_unique<CustomItemMediaSection>(
            type, pipeline, [this](const std::string& path) { mediaPath = path; }, [this] { ++removed; });
        // The width matters to the picture checks below, where a 400 pixel wide image has to be
        // enlarged to fill the box.
        made->resize(520, 400);
        made->show();
        return made;
    }
    // Writes a real image, so the section can load it. Qt picks the format from the name's suffix.
    fs::path picture(const std::string& name, QSize size = {80, 40}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(QString::fromStdString((dir / name).string()));
        return dir / name;
    }
    // Writes plain text whatever the suffix says, so the file exists but cannot be read as a
    // picture. The temporary stream closes at the end of its statement, before the path is
    // returned.
    fs::path file(const std::string& name) {
        std::ofstream(dir / name) << "not a picture";
        return dir / name;
    }
    template <typename T> static T* child(QWidget& in, const char* name) { return in.findChild<T*>(QString::fromLatin1(name)); }
    // Gives false for a child that does not exist as well as for a hidden one, so a false result
    // alone does not prove that the widget is there.
    static bool shown(QWidget& in, const char* name) {
        auto* widget = child<QWidget>(in, name);
        return widget && widget->isVisibleTo(&in);
    }
};

TEST_F(MediaSection, ImportingHidesTheMediaUntilTheNewestPickArrivesAndRemoveKeepsTheFailure) {
    auto shownSection = section(PlaylistItemType::slide);
    CustomItemMediaSection& s = *shownSection;
    EXPECT_EQ(s.body(), Body::dropZone);
    EXPECT_TRUE(shown(s, "mediaDropZone"));
    EXPECT_FALSE(shown(s, "mediaErrorLabel"));

    const fs::path first = picture("first.png");
    s.setMediaPath(first.string());
    EXPECT_EQ(s.body(), Body::media);
    // A pick over media already there shows the importing box alone.
    pipeline.pick(dir / "second.png", [this](const std::string& path) { mediaPath = path; });
    // The pick was started on the pipeline and not through the section, yet the section changes,
    // because it follows the pipeline's state.
    EXPECT_EQ(s.body(), Body::importing);
    EXPECT_TRUE(shown(s, "mediaImportingBox"));
    EXPECT_FALSE(shown(s, "mediaPresentBox"));
    EXPECT_FALSE(shown(s, "mediaDropZone"));
    // A refusal: the earlier media shows again with the failure under it.
    waiting.back()(MediaImportError{MediaImportError::Kind::unsupportedType, "txt", std::nullopt});
    EXPECT_EQ(s.body(), Body::media);
    EXPECT_TRUE(shown(s, "mediaErrorLabel"));
    const QString failure = child<QLabel>(s, "mediaErrorLabel")->text();
    EXPECT_FALSE(failure.isEmpty());

    // The button just tells the owner. The drop zone returns when the owner clears the path, done
    // by hand two lines below.
    child<QPushButton>(s, "removeMediaButton")->click();
    EXPECT_EQ(removed, 1);
    s.setMediaPath({});
    EXPECT_EQ(s.body(), Body::dropZone);
    // The failure belongs to the last pick and not to the media, so it outlasts the removal.
    EXPECT_EQ(child<QLabel>(s, "mediaErrorLabel")->text(), failure);
    EXPECT_TRUE(shown(s, "mediaErrorLabel"));
    // The next pick clears it.
    pipeline.pick(first, {});
    EXPECT_FALSE(shown(s, "mediaErrorLabel"));
}

TEST_F(MediaSection, TheMediaBoxShowsASlidesPictureElseTheTypeIconAndWarnsOfAMissingFile) {
    // One row of the table: what the section is given, then whether a picture and a missing-file
    // warning are expected, and the name to show.
    struct Case {
        const char* name;
        PlaylistItemType type;
        fs::path path;
        bool picture;
        bool warning;
        QString shownName;
    };
    const fs::path png = picture("Press.png");
    const Case cases[] = {
        {"slide picture", PlaylistItemType::slide, png, true, false, "Press.png"},
        {"slide unreadable", PlaylistItemType::slide, file("broken.png"), false, false, "broken.png"},
        {"slide missing", PlaylistItemType::slide, dir / "gone.png", false, true, "gone.png"},
        // A video never shows a frame of its own, even when the file is a picture.
        {"video present", PlaylistItemType::video, picture("still.png"), false, false, "still.png"},
        {"video missing", PlaylistItemType::video, dir / "gone.mp4", false, true, "gone.mp4"},
        {"uuid prefix", PlaylistItemType::video, dir / "0F6D2C9E-1B7A-4C61-9E5D-2A3B4C5D6E7F-Drill.mp4", false, true,
         "Drill.mp4"},
        {"not a uuid", PlaylistItemType::video, dir / "short-prefix-Drill.mp4", false, true, "short-prefix-Drill.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new section, so no picture or warning carries over from the one before.
        auto s = section(c.type);
        s->setMediaPath(c.path.string());
        EXPECT_EQ(s->body(), Body::media);
        EXPECT_EQ(s->showsPicture(), c.picture);
        EXPECT_EQ(shown(*s, "mediaPreviewPicture"), c.picture);
        // The icon takes the picture's place, so exactly one of the two is shown.
        EXPECT_EQ(shown(*s, "mediaTypeIcon"), !c.picture);
        EXPECT_EQ(shown(*s, "mediaNotAccessibleLabel"), c.warning);
        // A leading UUID and its hyphen are left out of the name, so the long one shows as
        // "Drill.mp4". A prefix that is not a UUID stays.
        EXPECT_EQ(child<QLabel>(*s, "mediaFileName")->text(), c.shownName);
    }
    // A tall picture is held to 220 high; a wide one fills the width.
    const fs::path tall = picture("tall.png", {100, 1000});
    auto s = section(PlaylistItemType::slide);
    s->setMediaPath(tall.string());
    // Lets the layout run, since the picture's size is settled there and not when the path is set.
    QApplication::processEvents();
    // At 100 x 1000 the picture would be ten times as high as it is wide, so the limit of 220
    // decides.
    EXPECT_EQ(child<QWidget>(*s, "mediaPreviewPicture")->height(), 220);
    s->setMediaPath(picture("wide.png", {400, 100}).string());
    QApplication::processEvents();
    const int width = child<QWidget>(*s, "mediaPreviewPicture")->width();
    EXPECT_GT(width, 400);
    // The image is 400 x 100, so at full width its height is a quarter of that: 480 wide would
    // give 120.
    EXPECT_EQ(child<QWidget>(*s, "mediaPreviewPicture")->height(), width / 4);
}

TEST_F(MediaSection, TheDropZoneNamesItsKindLightsWhileHoveredAndHandsDropsToThePipeline) {
    for (const PlaylistItemType type : {PlaylistItemType::slide, PlaylistItemType::video}) {
        const bool slide = type == PlaylistItemType::slide;
        SCOPED_TRACE(slide ? "slide" : "video");
        auto s = section(type);
        EXPECT_EQ(child<QLabel>(*s, "mediaDropPrompt")->text(),
                  slide ? "Drop image, PDF, or presentation here" : "Drop video here");
        EXPECT_TRUE(shown(*s, "chooseMediaButton"));
        EXPECT_TRUE(shown(*s, "pasteMediaButton"));
        // The tip about pasting is meant for slides, although both kinds have the paste button.
        EXPECT_EQ(shown(*s, "mediaPasteTip"), slide);

        QWidget* zone = child<QWidget>(*s, "mediaDropZone");
        const fs::path clip = file(slide ? "drill.png" : "drill.mp4");
        // Drag events keep a pointer to this data and do not own it, so it has to live until the
        // last one is sent.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(clip.string()))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        EXPECT_TRUE(s->isDropTargetActive());
        QDragLeaveEvent leave;
        QApplication::sendEvent(zone, &leave);
        EXPECT_FALSE(s->isDropTargetActive());

        // The leave ended the first hover, so the drag enters again before it drops, as a real one
        // would.
        QApplication::sendEvent(zone, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &drop);
        EXPECT_FALSE(s->isDropTargetActive());
        ASSERT_FALSE(asked.empty());
        // The list grows over both rounds, so the newest entry is the one this drop caused.
        EXPECT_EQ(asked.back(), clip);
        // Nothing reaches the owner until the resolver answers. Its answer sends the path on to
        // the callback that sets mediaPath.
        waiting.back()(ResolvedMedia{clip, slide ? PlaylistItemType::slide : PlaylistItemType::video});
        EXPECT_EQ(mediaPath, clip.string());
    }
}

TEST_F(MediaSection, TheEditorsSectionRemovesAndReplacesItsMediaAndPastesOnlyIntoAnEmptySheet) {
    PlaylistCustomItem item;
    item.id = "slide-1";
    item.itemType = PlaylistItemType::slide;
    item.title = "Zone";
    item.mediaPath = picture("zone.png").string();
    std::optional<CustomItemEdit> saved;
    // Saving is caught in a variable. The last function gives each path back unchanged, so the
    // saved path can be opened directly.
    CustomItemEditorSheet sheet(item, [&](const CustomItemEdit& edit) { saved = edit; }, [] {},
                                [](const std::string& path) { return std::optional<std::string>(path); });
    sheet.resize(560, 700);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    CustomItemMediaSection& media = *sheet.mediaSection();
    EXPECT_EQ(media.body(), Body::media);
    EXPECT_TRUE(media.showsPicture());
    EXPECT_EQ(sheet.titleField()->placeholderText(), "Enter title...");

    // The paste command does nothing while the sheet holds media.
    QImage copied(6, 4, QImage::Format_RGB32);
    copied.fill(Qt::green);
    // The copied image is 6 x 4 and the slide's own picture 80 x 40, so the size alone tells at
    // the end which one was saved.
    QGuiApplication::clipboard()->setImage(copied);
    sheet.setFocus();
    QTest::keySequence(&sheet, QKeySequence::Paste);
    EXPECT_FALSE(sheet.mediaPipeline()->isResolving());

    child<QPushButton>(sheet, "removeMediaButton")->click();
    EXPECT_EQ(media.body(), Body::dropZone);
    // The same key sequence that did nothing before starts an import now that the sheet is empty.
    QTest::keySequence(&sheet, QKeySequence::Paste);
    // The sequence leaves Ctrl held for the application; later tests' clicks would read it.
    QTest::keyRelease(&sheet, Qt::Key_Control);
    ASSERT_TRUE(sheet.mediaPipeline()->isResolving());
    EXPECT_EQ(media.body(), Body::importing);
    QPushButton* saveButton = sheet.findChild<StandardDialog*>()->footer()->confirmButton();
    // Saving is blocked while an import runs, so an edit cannot go out before its media has
    // arrived.
    EXPECT_FALSE(saveButton->isEnabled());
    // This import really runs, so it is given up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!sheet.mediaPipeline()->isResolving(), 20000);
    EXPECT_TRUE(saveButton->isEnabled());
    EXPECT_EQ(media.body(), Body::media);
    EXPECT_TRUE(media.showsPicture());
    sheet.save();
    ASSERT_TRUE(saved);
    // The change is a variant, and get_if gives null when it holds another kind of change, so the
    // pointer is checked before use.
    const auto* replaced = std::get_if<CustomItemMediaEdit::Replaced>(&saved->media.change);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(QImage(QString::fromStdString(replaced->path)).size(), QSize(6, 4));
}

} // namespace
} // namespace vantorel
