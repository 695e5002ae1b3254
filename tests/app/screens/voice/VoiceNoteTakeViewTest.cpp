/*
 * Covers the widgets around voice notes: the recording panel, the cover that lays it over a
 * screen, the question before deleting, and the button and menu shown for a clip. The panel tests
 * drive a real take through preparing, countdown, recording and holding, by key or click, and
 * compare the labels with the take's phase. Keeping and discarding merely raise counters here, so
 * the tests close their takes themselves. Capture sources, alerts and the countdown length are
 * global hooks that the fixture swaps and restores. The button tests use a generated recording in
 * a temporary bundle.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "../../engines/PlaybackFixtures.h"
#include "screens/voice/VoiceNoteButton.h"
#include "screens/voice/VoiceNoteTakeView.h"
#include "services/SettingsManager.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"
#include "ui/Alerts.h"

using namespace vantorel;

namespace {

using TakeStage = VoiceNoteTake::Stage;

bool untilPanel(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The typing flag marks a key pressed while a text field has the focus, which the panel must leave
// alone.
RoutedKey routedKey(KeyChord chord, bool typing = false) {
    RoutedKey routed;
    routed.chord = std::move(chord);
    routed.isTyping = typing;
    return routed;
}

// The take panel over a real take: a frame-stamped clip and a real-time test tone for the
// microphone; alerts answered by the test.
class TakePanel : public ::testing::Test {
protected:
    test::TempDir dir;
    // These initializers run when the fixture is constructed, before SetUp replaces the hooks, so
    // they hold the values TearDown has to put back.
    decltype(AudioCapture::sources) previousSources = AudioCapture::sources;
    decltype(Alerts::present) previousAlerts = Alerts::present;
    double previousStep = VoiceNoteTake::countdownStepSeconds;
    std::vector<QString> asked;
    // The index of the button the next alert is answered with. In both questions asked here 0 goes
    // through with it and 1 backs out, so the default destroys nothing.
    int answer = 1;
    int keeps = 0;
    int discards = 0;

    void SetUp() override {
        // Counting down from 3 takes about 0.15 s at this step.
        VoiceNoteTake::countdownStepSeconds = 0.05;
        AudioCapture::sources = [] {
            // The arealtime filter paces the tone like a microphone. Without it ffmpeg would
            // produce sound as fast as it can, and the recorded length would run far ahead of the
            // clock.
            return std::vector<AudioCapture::Source>{{"lavfi", "sine=frequency=440:sample_rate=48000,arealtime"}};
        };
        Alerts::present = [this](const Alert& alert) {
            // The alert is answered on the spot without opening a dialog, so a key that asks a
            // question has its answer by the time handleKey returns.
            asked.push_back(alert.title);
            return answer;
        };
    }
    void TearDown() override {
        AudioCapture::sources = previousSources;
        Alerts::present = previousAlerts;
        VoiceNoteTake::countdownStepSeconds = previousStep;
    }
    // The limit has to be set on the recorder before the take receives it, as ownership moves into
    // the take.
    std::shared_ptr<VoiceNoteTake> take(double limitSeconds = VoiceNoteRecorder::kLimitSeconds) {
        auto recorder = std::make_unique<VoiceNoteRecorder>();
        recorder->limitSeconds = limitSeconds;
        return std::make_shared<VoiceNoteTake>(
            VoiceNoteTarget{"p", "c", "Horns Flare", 1000, 3000},
            VoiceNotePicture{{1.0, 3.0}, VoiceNotePicture::asset(test::playbackClip("voice-panel-6s.mp4", 6))},
            dir / "media", std::move(recorder), MediaPlayer::Options{MediaPlayer::VideoOutput::render, QStringLiteral("null")});
    }
    std::unique_ptr<VoiceNoteTakeView> view(const std::shared_ptr<VoiceNoteTake>& open) {
        auto panel = std::make_unique<VoiceNoteTakeView>(open, std::nullopt, [this] { ++keeps; }, [this] { ++discards; });
        panel->resize(800, 500);
        panel->show();
        return panel;
    }
};

} // namespace

TEST_F(TakePanel, EachPhaseShowsItsControlsAndTheKeysDriveTheTake) {
    auto open = take();
    auto panel = view(open);
    ASSERT_TRUE(untilPanel([&] { return open->phase().is(TakeStage::ready); })) << "showing the panel prepares the take";
    EXPECT_EQ(panel->leadingButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(panel->recordButton()->isEnabled());
    // isVisibleTo asks whether the button would show if the panel does, so the check doesn't
    // depend on the window really being on screen.
    EXPECT_FALSE(panel->holdButton()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("The clip plays with its sound off while you talk."));

    EXPECT_FALSE(panel->handleKey(routedKey(KeyChord::named(NamedKey::returnKey), true))) << "typing goes to the field";
    EXPECT_TRUE(panel->handleKey(routedKey(KeyChord::named(NamedKey::returnKey))));
    // The countdown begins within the key press, so the phase is compared at once; recording
    // itself comes later and has to be waited for.
    EXPECT_EQ(open->phase(), VoiceNoteTake::Phase::countdown(3));
    EXPECT_EQ(panel->leadingButton()->text(), QStringLiteral("Discard"));
    EXPECT_FALSE(panel->recordButton()->isEnabled());
    // During the countdown Escape asks first. Backing out of the question leaves the take running,
    // which the wait for the recording phase then confirms.
    answer = 1; // "Keep Recording"
    EXPECT_TRUE(panel->handleKey(routedKey(KeyChord::named(NamedKey::escape))));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.back(), QStringLiteral("Discard this voice note?"));
    EXPECT_EQ(discards, 0);

    ASSERT_TRUE(untilPanel([&] { return open->phase().is(TakeStage::recording); }));
    EXPECT_TRUE(panel->holdButton()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->holdButton()->text(), QStringLiteral("Hold Frame"));
    EXPECT_EQ(panel->recordButton()->toolTip(), QStringLiteral("Done — keep the voice note (Return)"));
    // Space and the hold button do the same thing: the key holds the frame here and the click
    // below lets it play on, both taking effect immediately.
    EXPECT_TRUE(panel->handleKey(routedKey(KeyChord::named(NamedKey::space))));
    EXPECT_EQ(open->phase(), VoiceNoteTake::Phase::of(TakeStage::holding));
    EXPECT_EQ(panel->holdButton()->text(), QStringLiteral("Play On"));
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Frame held · still recording"));
    panel->holdButton()->click();
    EXPECT_EQ(open->phase(), VoiceNoteTake::Phase::of(TakeStage::recording));

    EXPECT_TRUE(panel->handleKey(routedKey(KeyChord::named(NamedKey::returnKey))));
    EXPECT_EQ(keeps, 1) << "Return while recording is Done";
    // With the answer set to 0 the same Escape now goes through, and the discard callback runs
    // once.
    answer = 0; // "Discard"
    EXPECT_TRUE(panel->handleKey(routedKey(KeyChord::named(NamedKey::escape))));
    EXPECT_EQ(discards, 1);
    open->close();
}

TEST_F(TakePanel, AFailedTakeOffersCloseAndTheLimitKeepsWithoutAKey) {
    // The picture points at a file that doesn't exist and there is no recorder, so preparing the
    // take ends in the failed phase.
    auto missing = std::make_shared<VoiceNoteTake>(VoiceNoteTarget{}, VoiceNotePicture{{0, 1}, VoiceNotePicture::asset(dir / "x.mp4")},
                                                   dir / "media", nullptr,
                                                   MediaPlayer::Options{MediaPlayer::VideoOutput::discard, QStringLiteral("null")});
    auto failed = view(missing);
    ASSERT_TRUE(untilPanel([&] { return missing->phase().is(TakeStage::failed); }));
    EXPECT_EQ(failed->leadingButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(failed->statusLabel()->text(), QStringLiteral("The voice note couldn't be recorded. Try again."));
    EXPECT_FALSE(failed->recordButton()->isEnabled());
    EXPECT_TRUE(failed->handleKey(routedKey(KeyChord::named(NamedKey::returnKey)))) << "handled, though nothing starts";
    EXPECT_EQ(missing->phase(), VoiceNoteTake::Phase::of(TakeStage::failed));
    EXPECT_TRUE(failed->handleKey(routedKey(KeyChord::named(NamedKey::escape))));
    EXPECT_EQ(discards, 1) << "Escape outside a recording discards at once";
    missing->close();
    failed.reset();

    // With a limit of 0.6 s the recorder stops by itself soon after the countdown, and the keep
    // callback must run although nobody presses Return.
    auto short_ = take(0.6);
    auto panel = view(short_);
    ASSERT_TRUE(untilPanel([&] { return short_->phase().is(TakeStage::ready); }));
    panel->recordButton()->click();
    ASSERT_TRUE(untilPanel([&] { return keeps == 1; })) << "the recorder's limit keeps the take";
    short_->close();
}

TEST_F(TakePanel, TheCoverFollowsTheHolderAndTheDeleteQuestionClearsItself) {
    // The holder is declared before the screen and the cover that follow its values, so it is
    // destroyed after them.
    VoiceNoteTakeHolding holder;
    QWidget screen;
    screen.resize(900, 600);
    auto* content = new QWidget(&screen);
    holdByVoiceNoteTake(holder, content);
    VoiceNoteTakeCover cover(holder, &screen, std::nullopt, [] {}, [] {});
    std::vector<std::string> removed;
    askBeforeDeletingVoiceNotes(holder, &screen, [&](const std::string& id) { removed.push_back(id); });
    screen.show();
    EXPECT_EQ(cover.view(), nullptr);
    EXPECT_TRUE(content->isEnabled());

    auto open = take();
    // Assigning the take is all a screen has to do: the cover creates its view and the content is
    // disabled within the assignment, which keeps clicks and typing away from the screen below.
    // Clearing the value undoes both.
    holder.voiceTake = open;
    ASSERT_NE(cover.view(), nullptr);
    EXPECT_EQ(cover.view()->geometry(), screen.rect());
    EXPECT_FALSE(content->isEnabled());
    holder.voiceTake = std::shared_ptr<VoiceNoteTake>();
    EXPECT_EQ(cover.view(), nullptr);
    EXPECT_TRUE(content->isEnabled());
    open->close();

    answer = 1; // Cancel
    // The question is asked from the event loop, not inside the assignment. The id is cleared
    // whichever button is chosen, so a cancelled question doesn't linger; the removal callback
    // runs just for the confirmed one.
    holder.voiceNoteToDelete = std::string("clip-7");
    ASSERT_TRUE(untilPanel([&] { return !holder.voiceNoteToDelete.get().has_value(); }));
    EXPECT_TRUE(removed.empty());
    answer = 0; // Delete
    holder.voiceNoteToDelete = std::string("clip-8");
    ASSERT_TRUE(untilPanel([&] { return !holder.voiceNoteToDelete.get().has_value(); }));
    EXPECT_EQ(removed, std::vector<std::string>{"clip-8"});
    EXPECT_EQ(asked.back(), QStringLiteral("Delete this voice note?"));
}

TEST(VoiceNoteTakeRules, ProgressAndMeterText) {
    struct Case {
        double t, s, e, f;
    };
    // Progress is (t - start) / (end - start), kept between 0 and 1: 2 s in 1–3 gives 0.5, and 0 s
    // and 5 s give the two ends. An unknown time or an empty range gives 0 instead of a division
    // by zero. At 2.9 s the plain result would be 0.95, but so close to the end the bar is shown
    // full.
    for (const Case& c : {Case{NAN, 1, 3, 0}, Case{2, 3, 3, 0}, Case{2, 1, 3, 0.5}, Case{2.9, 1, 3, 1}, Case{0, 1, 3, 0},
                          Case{5, 1, 3, 1}}) {
        EXPECT_DOUBLE_EQ(voiceNoteTakeProgress(c.t, c.s, c.e), c.f) << c.t << " in " << c.s << "–" << c.e;
    }
    // Seconds are cut, not rounded, so 119.5 s still reads 1:59 and the meter doesn't show the
    // limit before it is reached.
    EXPECT_EQ(voiceNoteMeterText(7.9), "0:07 / 2:00");
    EXPECT_EQ(voiceNoteMeterText(119.5), "1:59 / 2:00");
}

TEST(VoiceNoteControls, TheButtonAndMenuFollowTheNoteAndItsFile) {
    test::TempDir bundle;
    std::filesystem::create_directories(bundle / "media");
    // The odd length tells cutting from rounding: 7.9 s must appear on the play button as 0:07,
    // not 0:08.
    const auto recording = test::TestMedia::make("voice-button-7_9s.m4a", "-f lavfi -i sine=frequency=300:duration=7.9 -ac 1 -c:a aac");
    std::filesystem::copy_file(recording, bundle / "media" / "c-voice-1.m4a");
    int records = 0, plays = 0, deletes = 0;
    VoiceNoteActions actions{[&] { ++records; }, [&] { ++plays; }, [&] { ++deletes; }};

    VoiceNoteButton button(actions);
    button.show();
    EXPECT_TRUE(button.recordButton()->isVisible());
    EXPECT_FALSE(button.playButton()->isVisible());
    EXPECT_FALSE(button.menuButton()->isVisible());
    button.recordButton()->click();
    EXPECT_EQ(records, 1);

    VoiceNote note{"media/c-voice-1.m4a", {}, std::nullopt};
    button.setNote(note, bundle.path());
    // The length isn't expected right after setNote; it is awaited through the event loop before
    // the play button and its label are checked.
    ASSERT_TRUE(untilPanel([&] { return button.length().has_value(); }));
    EXPECT_NEAR(*button.length(), 7.9, 0.1);
    EXPECT_TRUE(button.playButton()->isVisible());
    EXPECT_EQ(button.playButton()->text(), QStringLiteral("0:07"));
    EXPECT_FALSE(button.recordButton()->isVisible());

    // A note whose file is gone still has its menu, so it can be recorded again or deleted, but
    // the play button goes.
    button.setNote(VoiceNote{"media/gone.m4a", {}, std::nullopt}, bundle.path());
    EXPECT_FALSE(button.playButton()->isVisible());
    EXPECT_TRUE(button.menuButton()->isVisible());
    EXPECT_EQ(button.menuButton()->text(), QString());
    EXPECT_EQ(button.menuButton()->toolTip(), QStringLiteral("This voice note's recording isn't on this computer."));

    QMenu menu;
    // Having a note turns the single entry into a submenu. The first flag says whether the
    // recording is present; here it is false, so playing is greyed out while deleting still works.
    addVoiceNoteMenuItems(menu, note, false, true, actions);
    ASSERT_EQ(menu.actions().size(), 1);
    QMenu* sub = menu.actions().front()->menu();
    ASSERT_NE(sub, nullptr);
    QStringList titles;
    for (QAction* action : sub->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Play with Voice Note", "Record Again", "Clip Sound Under Voice", "Delete Voice Note…"}));
    EXPECT_FALSE(sub->actions()[0]->isEnabled()) << "the recording is missing";
    sub->actions()[3]->trigger();
    EXPECT_EQ(deletes, 1);

    // The level is a setting shared by the whole process, so it is saved here and put back below.
    // After the change there are no ASSERTs, which would return before that line.
    const QString before = SettingsManager::shared().clipSoundUnderVoice();
    QMenu* levels = sub->actions()[2]->menu();
    ASSERT_NE(levels, nullptr);
    levels->actions()[1]->trigger();
    EXPECT_EQ(SettingsManager::shared().clipSoundUnderVoice(), QStringLiteral("quiet"));
    // A newly built picker has to read the setting, as it shares nothing with the menu that
    // changed it.
    QMenu again;
    addClipSoundUnderVoicePicker(again);
    EXPECT_TRUE(again.actions().front()->menu()->actions()[1]->isChecked());
    SettingsManager::shared().setClipSoundUnderVoice(before);

    QMenu none;
    addVoiceNoteMenuItems(none, std::nullopt, false, false, actions);
    ASSERT_EQ(none.actions().size(), 1);
    EXPECT_EQ(none.actions().front()->text(), QStringLiteral("Record Voice Note…"));
    EXPECT_FALSE(none.actions().front()->isEnabled());
}

// Starting a take refreshes the screen's voice-note button, which replaces the actions it holds
// while one of them is still running.
TEST(VoiceNoteControls, ASqueezedBarShowsTheMicrophoneAloneAndTheLabelInItsTip) {
    QWidget bar;
    auto* row = new QHBoxLayout(&bar);
    auto* button = new VoiceNoteButton({}, &bar);
    row->addWidget(button);
    row->addStretch();
    const int whole = button->sizeHint().width();
    // Wide, narrow and wide again: the last width shows that the label returns once there is room.
    // Squeezed means narrower than the button's full hint, so half of it is certain to trigger it.
    for (const int width : {whole + 200, whole / 2, whole + 200}) {
        bar.resize(width, 40);
        bar.show();
        QCoreApplication::processEvents();
        const bool squeezed = width < whole;
        EXPECT_EQ(button->recordButton()->toolButtonStyle(),
                  squeezed ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon) << width;
        EXPECT_EQ(button->recordButton()->toolTip().startsWith(button->recordButton()->text() + QLatin1Char('\n')), squeezed)
            << width;
        // If the hint shrank along with the label, the layout would go on giving the button the
        // narrow width and the label could never come back.
        EXPECT_EQ(button->sizeHint().width(), whole) << "the whole label stays what the bar makes room for";
    }
}

TEST(VoiceNoteButtonActions, AnActionThatReplacesTheButtonsActionsRunsToItsEnd) {
    VoiceNoteButton* shown = nullptr;
    std::string seen;
    VoiceNoteActions actions;
    // The clip id lives inside the callable itself. Replacing the button's actions drops its
    // stored copy in mid-call, so reading the id afterwards works only if the button keeps the
    // running callable alive until it returns.
    actions.record = [&shown, &seen, clip = std::string("clip-1")] {
        shown->setActions({});
        seen = clip;
    };
    VoiceNoteButton button(actions);
    shown = &button;
    button.recordButton()->setEnabled(true);
    button.recordButton()->click();
    EXPECT_EQ(seen, "clip-1");
}
