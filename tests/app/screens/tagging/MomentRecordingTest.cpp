/*
 * Follows a moment button from press to stored moment and clip: start and end times, lead and lag,
 * exclusions, links, automatic durations and triggers, and what happens when screen and database
 * disagree. A press starts the moment of a button, or ends it if it is running, and the end also
 * makes a clip, a toast and notifications. Timed effects run on the fixture's clock, which moves
 * only when advance is called, so no test waits for real time. Video positions are given in
 * seconds and stored in milliseconds.
 */
#include "TaggingFixture.h"

#include "services/AppLanguage.h"

namespace vantorel {
namespace {

using test::layerButton;
using test::momentButton;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using MomentRecording = test::TaggingFixture;

TEST_F(MomentRecording, APressWithoutAGameSaysSoAndWritesNothing) {
    useButtons({momentButton("Rebound")});
    projectOpen = false;
    pressAt(3, momentButton("Rebound"));
    EXPECT_THAT(shown, ElementsAre("No game loaded"));
    projectOpen = true;
    EXPECT_THAT(moments(), IsEmpty());
    EXPECT_THAT(notifications, IsEmpty());
}

// A built-in moment is stored by its English name and shown in the chosen language: so are its
// toasts and the title of the clip it makes.
TEST_F(MomentRecording, ABuiltInMomentIsToldAndTitledInTheChosenLanguage) {
    QSettings settings;
    // QSettings outlives the test, so the value found is remembered. It is put back before the
    // first assertion, because a failed ASSERT returns at once and would leave Spanish set for
    // later tests.
    const QVariant before = settings.value(AppLanguage::kSettingKey);
    settings.setValue(AppLanguage::kSettingKey, "spanish");
    const auto offence = momentButton("Half Court Offence");
    useButtons({offence});
    pressAt(12.0, offence);
    pressAt(15.0, offence);
    if (before.isValid()) settings.setValue(AppLanguage::kSettingKey, before);
    else settings.remove(AppLanguage::kSettingKey);

    ASSERT_EQ(moments().size(), 1u);
    EXPECT_EQ(moments()[0].momentCategory, "Half Court Offence");
    const auto clips = database->getClips(gameId);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].title, "Ataque posicional - 00:12");
    EXPECT_THAT(shown, ElementsAre("Ataque posicional iniciado", "Ataque posicional detenido"));
}

TEST_F(MomentRecording, PressAndPressAgainStoreTheMomentAndItsClip) {
    const auto rebound = momentButton("Rebound");
    useButtons({rebound});
    pressAt(12.3456, rebound);
    ASSERT_TRUE(session.activeTag.get());
    // The fraction of a millisecond is cut off, not rounded: 12.3456 s is 12345.6 ms and is stored
    // as 12345. The duration further down follows from that, 15000 - 12345 = 2655.
    EXPECT_EQ(session.activeTag.get()->startTimestampMs, 12345);
    EXPECT_TRUE(tagging->isMomentButtonActive(rebound));
    pressAt(15.0, rebound);

    const auto stored = moments();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].startTimestampMs, 12345);
    EXPECT_EQ(stored[0].endTimestampMs, 15000);
    EXPECT_EQ(stored[0].durationMs, 2655);
    EXPECT_EQ(stored[0].momentButtonId, rebound.id);
    const auto clips = database->getClips(gameId);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].title, "Rebound - 00:12");
    EXPECT_EQ(clips[0].startTimeMs, 12345);
    EXPECT_EQ(clips[0].endTimeMs, 15000);
    EXPECT_THAT(shown, ElementsAre("Rebound started", "Rebound stopped"));
    // The first notification belongs to the start. At the end the clip is announced before the
    // changed moment.
    EXPECT_THAT(notifications, ElementsAre("TagCreated", "ClipCreated", "TagCreated"));
    EXPECT_FALSE(session.activeTag.get());
    EXPECT_FALSE(tagging->isMomentButtonActive(rebound));
}

// A moment's clip is tagged with what its labels say ("2-Point"), not the groups they belong to;
// a label without a group is its own tag.
TEST_F(MomentRecording, TheClipOfAnEndedMomentIsTaggedWithItsLabels) {
    const auto shot = momentButton("Shot");
    useButtons({shot});
    pressAt(10, shot);
    ASSERT_TRUE(session.activeTag.get());
    const std::string id = session.activeTag.get()->id;
    // The labels go straight into the database with no reload after them, so the end has to take
    // the clip's tags from what is stored.
    ASSERT_TRUE(database->addLayer(id, "Shot Type", std::string("2-Point"), std::nullopt));
    ASSERT_TRUE(database->addLayer(id, "Assist", std::nullopt, std::nullopt));
    pressAt(14, shot);
    const auto clips = database->getClips(gameId);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_THAT(clips[0].tags, ElementsAre("2-Point", "Assist"));
}

TEST_F(MomentRecording, SeekingBackBeforeTheStartEndsTheMomentAtItsStart) {
    const auto drive = momentButton("Drive");
    useButtons({drive});
    pressAt(20, drive);
    // An end of 5 s would lie before the start of 20 s, so the start is used instead and the
    // moment gets a duration of 0. It still makes a clip, of zero length, and the toast about it
    // comes before the usual one.
    pressAt(5, drive);
    const auto stored = moments();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].endTimestampMs, 20000);
    EXPECT_EQ(stored[0].durationMs, 0);
    EXPECT_THAT(shown, ElementsAre("Drive started", "Video seeked backward - moment ended at start time",
                                   "Drive stopped"));
    EXPECT_TRUE(loggedLine("End time (00:05) is before start time (00:20)"));
    const auto clips = database->getClips(gameId);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].startTimeMs, 20000);
    EXPECT_EQ(clips[0].endTimeMs, 20000);
}

TEST_F(MomentRecording, LeadAndLagWidenOnlyTheClipWithinTheVideo) {
    struct Case {
        std::optional<int64_t> lead, lag;
        std::optional<double> media;
        int64_t clipStart, clipEnd;
    };
    // The moment runs from 10 s to 15 s. A lead of 3 and a lag of 2 ask for 7 s to 17 s, cut to
    // the video's 16 s; a lead of 15 would begin at -5 s and is cut to 0. A negative lead counts
    // as none, and with no known video length the lag of 10 gives 25 s uncut.
    const Case cases[] = {
        {3, 2, 16.0, 7000, 16000},
        {15, std::nullopt, 16.0, 0, 15000},
        {-2, std::nullopt, std::nullopt, 10000, 15000},
        {std::nullopt, 10, std::nullopt, 10000, 25000},
    };
    for (const auto& c : cases) {
        auto shot = momentButton("Shot");
        shot.leadTimeSeconds = c.lead;
        shot.lagTimeSeconds = c.lag;
        useButtons({shot});
        mediaSeconds = c.media;
        (void)database->deleteAllMoments(gameId);
        tagging->loadTags();
        pressAt(10, shot);
        pressAt(15, shot);
        const auto stored = moments();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].startTimestampMs, 10000);
        EXPECT_EQ(stored[0].endTimestampMs, 15000);
        const auto clips = database->getClips(gameId);
        // Only moments are cleared between the cases, so the clip is looked for instead of taken
        // by position. The four expected ranges differ, so a clip from an earlier case cannot pass
        // for this one.
        const bool found = std::ranges::any_of(clips, [&](const Clip& clip) {
            return clip.startTimeMs == c.clipStart && clip.endTimeMs == c.clipEnd;
        });
        EXPECT_TRUE(found) << c.clipStart << "–" << c.clipEnd;
    }
}

TEST_F(MomentRecording, ExclusionEndsTheOtherMomentAtThePressTimeFirst) {
    auto offense = momentButton("Offense");
    // Only Offense lists the exclusion, by the button's id and not its name.
    offense.mutualExclusiveWith = std::vector<std::string>{"id-Defense"};
    const auto defense = momentButton("Defense");
    useButtons({offense, defense});
    pressAt(10, defense);
    pressAt(30, offense);
    const auto stored = moments();
    const Moment* d = named(stored, "Defense");
    const Moment* o = named(stored, "Offense");
    ASSERT_TRUE(d && o);
    // Both times come from the one press at 30 s, so the two moments meet without gap or overlap,
    // and the toasts show that Defense ended before Offense began.
    EXPECT_EQ(d->endTimestampMs, 30000);
    EXPECT_TRUE(o->isOpen());
    EXPECT_EQ(o->startTimestampMs, 30000);
    EXPECT_THAT(shown, ElementsAre("Defense started", "Defense stopped", "Offense started"));
    EXPECT_EQ(session.activeTag.get()->momentCategory, "Offense");
}

TEST_F(MomentRecording, LinkedButtonsStartATwentiethOfASecondLaterAtThePressTimeAndLoopsStopAtOnce) {
    auto a = momentButton("A");
    a.activationLinks = std::vector<std::string>{"id-B"};
    auto b = momentButton("B");
    b.activationLinks = std::vector<std::string>{"id-A"}; // a loop back to A
    useButtons({a, b});
    pressAt(8, a);
    EXPECT_EQ(moments().size(), 1u);
    // The delay is 0.05 s: nothing may have started at 0.049 s, and the next step takes the clock
    // to 0.051 s.
    clock->advance(0.049);
    EXPECT_EQ(moments().size(), 1u);
    clock->advance(0.002);
    auto stored = moments();
    ASSERT_EQ(stored.size(), 2u);
    // B gets the time of the press, 8 s, and not the moment its delay ran out.
    EXPECT_EQ(named(stored, "B")->startTimestampMs, 8000);
    clock->advance(5); // B's link back to A starts nothing more within the press
    EXPECT_EQ(moments().size(), 2u);
    // With no timer left over, the loop has really stopped and is not merely waiting for its next
    // turn.
    EXPECT_EQ(clock->pending(), 0u);
}

TEST_F(MomentRecording, AutomaticDurationEndsByTheClockAndEscapeCancelsIt) {
    auto press = momentButton("Press");
    press.durationType = MomentDurationType::autoDuration;
    press.autoDurationSeconds = 5;
    useButtons({press});
    pressAt(20, press);
    playhead = 21; // paused or not, the end is the press time plus the duration
    // The playhead stands at 21 s when the timer fires, yet the end is 20 s + 5 s = 25000 ms.
    clock->advance(5);
    auto stored = moments();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].endTimestampMs, 25000);

    // Escape ends the moment; its timer must not end another moment of the button later.
    pressAt(40, press);
    playhead = 41;
    EXPECT_TRUE(tagging->endActiveTag());
    EXPECT_THAT(engine.pendingAutoDurationButtonIds(), IsEmpty());
    // It carries the same button id, so a timer left from the press at 40 s would find this moment
    // and end it.
    ASSERT_TRUE(database->startMoment(gameId, "Press", std::nullopt, 42000, press.id).has_value()); // e.g. from the timeline
    tagging->loadTags();
    // Ten seconds is well past the duration of 5 s, so a leftover timer would have fired by now.
    clock->advance(10);
    stored = moments();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].endTimestampMs, 41000);
    EXPECT_TRUE(stored[2].isOpen());
}

// A press and Escape end a moment alike (its end, its clip, the screen told); only a press sets
// off what the moment's end triggers.
TEST_F(MomentRecording, APressAndEscapeEndAlikeAndOnlyAPressSetsOffTheEndTrigger) {
    struct Case {
        bool byEscape;
        const char* ended;
        const char* follower;
    };
    // Each case has its own pair of names, because the moments of the first remain stored while
    // the second runs.
    const Case cases[] = {{false, "Drive", "Kick"}, {true, "Post", "Cut"}};
    std::vector<MomentButton> buttons;
    for (const Case& c : cases) {
        buttons.push_back(momentButton(c.ended));
        auto follower = momentButton(c.follower);
        // The id has to be read before the follower is pushed, as back() would then be the
        // follower itself. The list ends up in pairs, with the ended button at 2 * i and its
        // follower right after it.
        follower.activationTrigger = MomentEventTrigger::onMomentEnd(buttons.back().id);
        buttons.push_back(follower);
    }
    useButtons(buttons);
    double at = 10;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.ended);
        shown.clear();
        notifications.clear();
        pressAt(at, buttons[2 * i]);
        // endActiveTag takes its time from the playhead, so it must be moved first; pressAt is
        // given the time directly.
        playhead = at + 3;
        if (c.byEscape) EXPECT_TRUE(tagging->endActiveTag());
        else pressAt(at + 3, buttons[2 * i]);
        // One second is enough for a follower to appear, which makes its absence after Escape mean
        // something.
        clock->advance(1);
        const auto stored = moments();
        const Moment* ended = named(stored, c.ended);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ended->endTimestampMs, static_cast<int64_t>((at + 3) * 1000));
        EXPECT_EQ(named(stored, c.follower) != nullptr, !c.byEscape);
        const auto clips = database->getClips(gameId);
        EXPECT_TRUE(std::ranges::any_of(clips, [&](const Clip& clip) { return clip.startTimeMs == ended->startTimestampMs; }));
        // The second toast is checked and not the last, since a follower that starts adds its own
        // after it. The notifications are cut to the first three for the same reason.
        EXPECT_EQ(shown.at(1), QString::fromStdString(std::string(c.ended) + " stopped"));
        ASSERT_GE(notifications.size(), 3u);
        EXPECT_THAT(std::vector(notifications.begin(), notifications.begin() + 3),
                    ElementsAre("TagCreated", "ClipCreated", "TagCreated"));
        EXPECT_FALSE(tagging->isMomentButtonActive(buttons[2 * i]));
        at += 20;
    }
}

TEST_F(MomentRecording, AFailedEndTellsTheUser) {
    const auto drive = momentButton("Drive");
    useButtons({drive});
    pressAt(4, drive);
    ASSERT_TRUE(database->deleteMoment(session.activeTag.get()->id).has_value()); // gone behind the screen's back
    // The session still believes Drive is running, so this press tries to end it, and the database
    // has nothing to end.
    pressAt(6, drive);
    EXPECT_EQ(shown.back(), "Failed to stop moment");
    EXPECT_TRUE(loggedLine("Failed to stop moment"));
}

TEST_F(MomentRecording, ARunningMarkWithoutAMomentIsClearedAndTheNextPressStarts) {
    const auto drive = momentButton("Drive");
    useButtons({drive});
    // The mark is set without a stored moment. The press at 4 s is therefore taken as an end,
    // finds nothing and only clears the mark; the press at 5 s then starts normally.
    session.activeMomentCategories = {"Drive"};
    pressAt(4, drive);
    EXPECT_THAT(moments(), IsEmpty());
    EXPECT_TRUE(loggedLine("No active moment found to end \u2014 clearing stuck state"));
    pressAt(5, drive);
    EXPECT_EQ(moments().size(), 1u);
}

// The screen's list may lag behind the database (a moment started elsewhere, not yet read): the
// press ends the first open moment of its category as stored, not another one.
TEST_F(MomentRecording, APressEndsTheStoredOpenMomentTheScreenHasNotReadYet) {
    const auto drive = momentButton("Drive");
    useButtons({drive});
    // Other is the oldest open moment, so ending simply the first open one would hit the wrong
    // category. Of the two open Drive moments, the one from 2000 ms has to be chosen.
    ASSERT_TRUE(database->startMoment(gameId, "Other", std::nullopt, 1000, "x").has_value());
    const auto open = database->startMoment(gameId, "Drive", std::nullopt, 2000, drive.id);
    ASSERT_TRUE(open.has_value());
    ASSERT_TRUE(database->startMoment(gameId, "Drive", std::nullopt, 3000, drive.id).has_value());
    // The mark makes the next press an end, while the session's list has not been reloaded and
    // knows none of these moments.
    session.activeMomentCategories = {"Drive"};
    pressAt(4, drive);
    const auto stored = moments();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_TRUE(stored[0].isOpen());
    EXPECT_EQ(stored[1].id, open->id);
    EXPECT_EQ(stored[1].endTimestampMs, 4000);
    EXPECT_TRUE(stored[2].isOpen());
    EXPECT_FALSE(loggedLine("No active moment found to end \u2014 clearing stuck state"));
}

TEST_F(MomentRecording, RunningMomentsAreListedByStart) {
    const auto a = momentButton("A");
    const auto b = momentButton("B");
    useButtons({a, b});
    // B is pressed first but starts later in the video, so the order found below comes from the
    // start times and not from the order of the presses.
    pressAt(20, b);
    pressAt(10, a);
    const auto running = tagging->runningMoments();
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[0].momentCategory, "A");
    EXPECT_EQ(running[1].momentCategory, "B");
    tagging->stopMoment(running[1]);
    EXPECT_EQ(tagging->runningMoments().size(), 1u);
}

} // namespace
} // namespace vantorel
