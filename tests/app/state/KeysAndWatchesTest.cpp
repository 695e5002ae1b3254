/*
 * Checks which keys a screen takes and who reports a video that fails to load. The key tests fill
 * a bundle of callbacks, hand it a key and read two things: the answer, true when the bundle took
 * the key and false when it is left to others, and the calls the callbacks recorded. The watch
 * tests run real players on files: a watch is registered first, then the player loads, and the
 * watch goes away once the load has succeeded or failed.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "engines/playback/BuiltGameFootage.h"
#include "platform/media/MediaPlayer.h"
#include "keys/RoutedKey.h"
#include "state/KeyBundles.h"
#include "state/PlaybackSession.h"
#include "StateTestSupport.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

namespace vantorel {
namespace {

using Named = BundleKey::Named;

// The action is given back for whatever scope a bundle asks for, so tests built on this do not
// check the scope name; the routed key test does that with the keymap's own actions.
BundleKey key(Named named, std::optional<std::string> action = std::nullopt) {
    BundleKey k;
    k.named = named;
    k.lookUp = [action](std::string_view) { return action; };
    return k;
}

BundleKey character(char32_t c, bool command, std::optional<std::string> action = std::nullopt) {
    BundleKey k = key(Named::none, std::move(action));
    k.character = c;
    k.command = command;
    return k;
}

// A transport that records what it was asked.
struct Transport {
    // Read through a callback when a key is handled, so a test can change it after make().
    bool playing = false;
    std::vector<std::string> calls;
    // The callbacks capture this, so the recorder must outlive the transport it makes.
    // std::to_string writes six decimals, hence "step -0.025000" for a step of -0.025. The last
    // callback is mute, left empty for a screen without one.
    VideoTransport make() {
        return {[this] { return playing; }, [this] { calls.push_back("toggle"); },
                [this](double s) { calls.push_back("seek " + std::to_string(s)); },
                [this](double s) { calls.push_back("step " + std::to_string(s)); }, nullptr};
    }
};

TEST(KeyBundles, TransportKeysSeekWhilePlayingAndStepWhilePaused) {
    Transport t;
    const VideoTransport transport = t.make();
    EXPECT_TRUE(transport.handle("back"));
    t.playing = true;
    EXPECT_TRUE(transport.handle("forwardLarge"));
    EXPECT_TRUE(transport.handle("nudgeBack"));
    EXPECT_FALSE(transport.handle("mute")); // no mute offered
    EXPECT_FALSE(transport.handle("markIn"));
    // The key pressed while paused became a step, the two pressed while playing became seeks, and
    // the two refused actions left no call.
    EXPECT_THAT(t.calls, ::testing::ElementsAre("step -0.025000", "seek 5.000000", "seek -0.033000"));
}

TEST(KeyBundles, PlaybackKeysLeaveTypingAndCtrlChordsOutsideTheirRows) {
    Transport t;
    std::vector<std::string> calls;
    QWidget table;
    PlaybackKeys keys;
    // A Tab that involves this widget goes to poppedOutTab instead of tabToMoment, which would
    // have recorded "tab".
    keys.poppedOutTable = [&] { return &table; };
    keys.poppedOutTab = [&](bool shift) { calls.push_back(shift ? "popped tab back" : "popped tab"); };
    keys.isEditingCell = [] { return false; };
    keys.tabToMoment = [&](bool) { calls.push_back("tab"); };
    keys.transport = t.make();
    keys.copySelection = [&] {
        calls.push_back("copy");
        return true;
    };
    keys.deleteSelection = [] { return true; };
    keys.editSelectedMoment = [] { return true; };

    BundleKey tabInTable = key(Named::tab);
    tabInTable.typing = true;
    tabInTable.involves = [&](const QWidget* w) { return w == &table; };
    EXPECT_TRUE(keys.handle(tabInTable)); // even while typing
    BundleKey copyWhileTyping = character(U'C', true);
    copyWhileTyping.typing = true;
    // While typing, Ctrl+C is left to the text field, so the bundle refuses it and copySelection
    // does not run.
    EXPECT_FALSE(keys.handle(copyWhileTyping));
    EXPECT_TRUE(keys.handle(character(U'C', true)));
    EXPECT_FALSE(keys.handle(character(U'C', false)));
    // Backspace, and the key labelled Delete, which deletes a row on a Linux keyboard.
    EXPECT_TRUE(keys.handle(key(Named::forwardDelete)));
    EXPECT_TRUE(keys.handle(key(Named::deleteKey)));
    EXPECT_THAT(calls, ::testing::ElementsAre("popped tab", "copy"));
}

TEST(KeyBundles, AnnotationClipPopupVelViewAndPlaylistRows) {
    Transport t;
    int reloads = 0, tools = 0;
    AnnotationKeys annotation{t.make(), [&](const std::string&) { ++tools; }, [](bool) { return true; }, nullptr,
                              [](bool) { return false; }};
    EXPECT_FALSE(annotation.handle(key(Named::returnKey))); // no drawing in progress: falls through
    EXPECT_FALSE(annotation.handle(character(U'R', true))); // no reload offered
    annotation.reload = [&] { ++reloads; };
    EXPECT_TRUE(annotation.handle(character(U'R', true)));
    // The same letter as above without the command key: with it, R reloads; without it, the keymap
    // action "toolPen" picks a tool.
    EXPECT_TRUE(annotation.handle(character(U'R', false, "toolPen")));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(tools, 1);

    std::vector<std::string> closed;
    ClipPopupKeys popup;
    popup.isNoteOpen = [] { return true; };
    popup.isAddToPlaylistOpen = [] { return true; };
    popup.closeNote = [&] { closed.push_back("note"); };
    popup.closeAddToPlaylist = [&] { closed.push_back("picker"); };
    EXPECT_FALSE(popup.handle(key(Named::tab, "playPause")));
    // Both panels report open, and one Escape closes just the note; the picker stays.
    EXPECT_TRUE(popup.handle(key(Named::escape)));
    EXPECT_THAT(closed, ::testing::ElementsAre("note"));

    VelViewKeys velView{t.make(), [] { return true; }, [](const std::string&) {}, [] { return false; },
                        [](bool) { return false; }};
    EXPECT_FALSE(velView.handle(key(Named::escape))); // what leaving the drawing answers
    EXPECT_TRUE(velView.handle(key(Named::forwardDelete)));

    PlaylistKeys playlist{[] { return false; }, t.make(), [](bool) {}, [](bool) {}, [](bool) { return false; }};
    BundleKey commandPlay = key(Named::none, "playPause");
    commandPlay.command = true;
    // A command chord is refused even when its action is one the transport knows; the same action
    // without the command key is taken.
    EXPECT_FALSE(playlist.handle(commandPlay));
    EXPECT_TRUE(playlist.handle(key(Named::none, "playPause")));
}

// Records the two movements the test compares, skip and nudge; the other commands are required by
// the interface and do nothing here.
class Compare : public CompareKeysTarget {
public:
    bool playing = false;
    std::vector<double> skips, nudges;
    void togglePlayPause() override {}
    bool isPlaying() const override { return playing; }
    void skip(double s) override { skips.push_back(s); }
    void nudge(double s) override { nudges.push_back(s); }
    void toggleMuteAndApply() override {}
    void toggleLink() override {}
    void setActiveSide(int) override {}
    void swapSides() override {}
};

TEST(KeyBundles, ARoutedKeyBecomesTheBundlesKeyWithTheKeymapsActionPerScope) {
    RoutedKey space;
    space.chord = KeyChord::named(NamedKey::space);
    space.isTyping = true;
    const BundleKey play = bundleKey(space);
    // Space arrives as other, so a bundle has to recognise it through the action looked up for its
    // scope; a scope the keymap does not know gives no action.
    EXPECT_EQ(play.named, BundleKey::Named::other);
    EXPECT_TRUE(play.typing);
    EXPECT_EQ(play.action("playback"), "playPause");
    EXPECT_EQ(play.action("no such scope"), std::nullopt);

    RoutedKey copy;
    copy.chord = KeyChord::character("c", KeyModifiers::command | KeyModifiers::shift);
    const BundleKey c = bundleKey(copy);
    EXPECT_TRUE(c.isCharacter(U'C')) << "characters arrive upper-cased";
    EXPECT_TRUE(c.command && c.shift);

    RoutedKey escape;
    escape.chord = KeyChord::named(NamedKey::escape);
    EXPECT_EQ(bundleKey(escape).named, BundleKey::Named::escape);
}

TEST(KeyBundles, TheCompareCoverMovesByFramesWhilePausedAndBySecondsWhilePlaying) {
    Compare compare;
    int closes = 0;
    const auto handle = [&](const BundleKey& k) {
        return handleCompareKey(k, compare, [] { return false; }, [] {}, [&] { ++closes; });
    };
    // The same "back" is a nudge of -0.025 while paused and a skip of a whole second while
    // playing; neither press does both.
    EXPECT_TRUE(handle(key(Named::none, "back")));
    compare.playing = true;
    EXPECT_TRUE(handle(key(Named::none, "back")));
    EXPECT_THAT(compare.nudges, ::testing::ElementsAre(-0.025));
    EXPECT_THAT(compare.skips, ::testing::ElementsAre(-1.0));
    EXPECT_TRUE(handle(key(Named::escape)));
    EXPECT_EQ(closes, 1);
}

// Angle players that fail or load while the playback session watches them.
struct AngleWatch : ::testing::Test {
    test::TempDir root;
    PlaybackSession session;
    std::vector<ToastText> toasts;
    std::vector<QString> icons;
    void SetUp() override {
        QObject::connect(&session, &PlaybackSession::toastRequested,
                         [this](const ToastText& text, const QString& icon, const QString&) {
                             toasts.push_back(text);
                             icons.push_back(icon);
                         });
    }
    // The name says mp4 but the content is plain text, so the file exists and still fails to load.
    // The temporary stream closes at the end of its statement, so the content is written out
    // before the path is returned.
    std::filesystem::path corrupt(const std::string& name) {
        const auto path = root / name;
        std::ofstream(path) << "this is not a video";
        return path;
    }
};

TEST_F(AngleWatch, AFailedFileToastsOnceByNameAndAJoinedFailureGetsItsOwnText) {
    // The UUID in front is there to be dropped: the toast at the end names the file
    // "baseline.mp4".
    const auto file = corrupt("3F2504E0-4F89-11D3-9A0C-0305E82C3301-baseline.mp4");
    // The playable file is decoded without a picture: with no renderer attached, mpv would end it
    // for want of a video output before the load's reads come back, and count it as failed.
    MediaPlayer single, joined, playable(MediaPlayer::Options{MediaPlayer::VideoOutput::discard});
    // That failure, of a silent file whose picture was never there (its screen let go of it), is
    // the output's, not the file's: no toast.
    MediaPlayer pictureless;
    const auto silent = test::TestMedia::numberedClip(25, 2);
    session.watchForFailure(&single, file, nullptr);
    // No path marks footage joined from several parts, which has no file name to show and so gets
    // the text about the parts.
    session.watchForFailure(&joined, std::nullopt, nullptr);
    session.watchForFailure(&playable, test::TestMedia::standardClip(), nullptr);
    session.watchForFailure(&playable, root / "missing.mp4", nullptr); // no file: no watch
    session.watchForFailure(&pictureless, silent, nullptr);
    EXPECT_EQ(session.angleItemWatches.size(), 4u);

    single.load(QString::fromStdString(file.string()));
    joined.load(QString::fromStdString(corrupt("part.mp4").string()));
    playable.load(QString::fromStdString(test::TestMedia::standardClip().string()));
    pictureless.load(QString::fromStdString(silent.string()));
    // Waits for successes as well as failures: a watch that ends without a toast is part of the
    // check, so the count of two is read once no watch is left.
    ASSERT_TRUE(test::waitUntil([&] { return session.angleItemWatches.empty(); }, 20'000));
    ASSERT_EQ(toasts.size(), 2u);
    // The two players fail independently, in either order, so the toasts are told apart by their
    // text.
    const auto& fileToast = toasts[0].text.starts_with("Video failed") ? toasts[0] : toasts[1];
    const auto& joinedToast = toasts[0].text.starts_with("Video failed") ? toasts[1] : toasts[0];
    EXPECT_EQ(fileToast.displayText(), QString("Video failed to load: baseline.mp4"));
    EXPECT_EQ(joinedToast.text, "This game's parts couldn't be joined, so its joined-up video is unavailable.");
    EXPECT_THAT(icons, ::testing::UnorderedElementsAre("exclamationmark.octagon.fill", "exclamationmark.triangle.fill"));
}

TEST_F(AngleWatch, AFailureThroughTheFootageBuilderIsToldByTheBuilder) {
    BuiltGameFootage footage;
    std::vector<ToastText> told;
    footage.tell = [&](const ToastText& text, DiagnosticSeverity, const std::string&) { told.push_back(text); };
    const auto file = corrupt("angle.mp4");
    MediaPlayer player;
    // With a builder passed, the failure goes to its tell callback instead of the session's toast
    // signal, so the user is told once and not twice.
    session.watchForFailure(&player, file, &footage);
    player.load(QString::fromStdString(file.string()));
    ASSERT_TRUE(test::waitUntil([&] { return session.angleItemWatches.empty(); }, 20'000));
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(told.size(), 1u);
}

} // namespace
} // namespace vantorel
