/*
 * Exercises the state objects that sit beside a window's screens: trim commands and their undo,
 * the targets and menus published to the window, keys claimed by a cover, the slide timer, the
 * laser pointer, annotation holds and popped-out windows. Time is mostly driven by hand, through
 * direct ticks, a replaced clock or explicit time arguments, so results do not depend on the speed
 * of the machine. Only the checks that a real timer runs by itself spin the event loop, with a
 * timeout. Publishers and covers are destroyed in mid-test to show that their entries go with
 * them.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include "keys/WindowKeyRouter.h"
#include "state/AnnotationSession.h"
#include "state/AppScreen.h"
#include "state/CoverKeys.h"
#include "state/LaserPointerState.h"
#include "state/MomentsSession.h"
#include "state/PlaybackSession.h"
#include "state/SlidePresentationTimer.h"
#include "state/TrimTarget.h"
#include "state/WindowState.h"
#include "services/WindowUndoStack.h"

namespace vantorel {
namespace {

// Runs the event loop until `done` holds or `timeoutMs` pass.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        // Waiting has to process events, since a plain sleep would keep the timers being waited
        // for from firing.
        QTest::qWait(10);
    }
    return true;
}

// ---- Trim commands ----

struct TrimRig {
    int64_t start = 10000, end = 20000;
    std::optional<int64_t> playhead;
    // Holds each range handed to apply, in order, including those that come from undo and redo.
    std::vector<std::pair<int64_t, int64_t>> applied;
    WindowUndoStack stack;

    // The subject copies the range as it is now but reaches the playhead, apply and the undo stack
    // through this rig. The rig must therefore outlive it, and a subject made before an edit still
    // carries the old edges.
    TrimSubject subject(TrimNoun noun = TrimNoun::clip) {
        TrimSubject s;
        s.startMs = start;
        s.endMs = end;
        s.playheadMs = [this] { return playhead; };
        s.apply = [this](int64_t a, int64_t b) {
            applied.emplace_back(a, b);
            start = a;
            end = b;
        };
        s.noun = noun;
        s.undoStack = &stack;
        return s;
    }
};

TEST(TrimSubject, EditsMoveTheEdgesWithinTheirLimits) {
    enum class Op { in, out, toPlayhead, extendStart, extendEnd };
    struct Case {
        const char* what;
        int64_t start, end;
        std::optional<int64_t> playhead;
        Op op;
        std::optional<std::pair<int64_t, int64_t>> result; // none: nothing changes
    };
    // The 100 ms rule at work: trimming in at 19950 would leave 50 ms, so the start is held at
    // 20000 - 100 = 19900, and trimming out at 10020 holds the end at 10000 + 100 = 10100. For the
    // nearer edge, 18000 lies 8000 from the start and 2000 from the end, so the end moves; 15000
    // is a tie and goes to the start. Extending moves an edge by 1000 ms, so 400 would become -600
    // and is held at 0.
    const Case cases[] = {
        {"trim in at the playhead", 10000, 20000, 15000, Op::in, {{15000, 20000}}},
        {"trim out at the playhead", 10000, 20000, 15000, Op::out, {{10000, 15000}}},
        {"trim in keeps 100 ms", 10000, 20000, 19950, Op::in, {{19900, 20000}}},
        {"trim out keeps 100 ms", 10000, 20000, 10020, Op::out, {{10000, 10100}}},
        {"trim out past the end lengthens", 10000, 20000, 25000, Op::out, {{10000, 25000}}},
        {"trim in before zero starts at zero", 10000, 20000, -500, Op::in, {{0, 20000}}},
        {"trim in at the start changes nothing", 10000, 20000, 10000, Op::in, std::nullopt},
        {"the middle moves the start", 10000, 20000, 15000, Op::toPlayhead, {{15000, 20000}}},
        {"nearer the end moves the end", 10000, 20000, 18000, Op::toPlayhead, {{10000, 18000}}},
        {"extend start stops at zero", 400, 20000, std::nullopt, Op::extendStart, {{0, 20000}}},
        {"extend start at zero changes nothing", 0, 20000, std::nullopt, Op::extendStart, std::nullopt},
        {"extend end adds a second", 10000, 20000, std::nullopt, Op::extendEnd, {{10000, 21000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig for each case keeps applied ranges and undo entries from carrying over into
        // the next.
        TrimRig rig;
        rig.start = c.start;
        rig.end = c.end;
        rig.playhead = c.playhead;
        const TrimSubject s = rig.subject();
        std::optional<TrimMessage> message;
        switch (c.op) {
        case Op::in: message = s.trim(false); break;
        case Op::out: message = s.trim(true); break;
        case Op::toPlayhead: message = s.trimToPlayhead(); break;
        case Op::extendStart: message = s.extend(false, TrimSubject::kExtendMs); break;
        case Op::extendEnd: message = s.extend(true, TrimSubject::kExtendMs); break;
        }
        // An edit that changes nothing must leave no trace: no message, no apply and above all no
        // undo entry, which would be a step that does nothing.
        if (!c.result) {
            EXPECT_FALSE(message.has_value());
            EXPECT_TRUE(rig.applied.empty());
            EXPECT_FALSE(rig.stack.canUndo());
            continue;
        }
        ASSERT_EQ(rig.applied.size(), 1u);
        EXPECT_EQ(rig.applied[0], *c.result);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->kind, TrimMessage::Kind::edited);
        EXPECT_EQ(message->lengthMs, c.result->second - c.result->first);
    }
}

TEST(TrimSubject, TellsWhyNothingWasTrimmedAndUndoesToTheOldRange) {
    TrimRig rig;
    TrimSubject s = rig.subject(TrimNoun::moment);
    EXPECT_EQ(s.trim(false), TrimMessage::of(TrimMessage::Kind::needsPlayhead));
    // The playhead is still missing, but while loading the reason given is the loading and not the
    // missing playhead.
    s.isLoading = [] { return true; };
    EXPECT_EQ(s.trimToPlayhead(), TrimMessage::of(TrimMessage::Kind::stillLoading));
    rig.playhead = 15000;
    // isLoading still answers true here; once there is a playhead, it is the readiness check that
    // decides the reason.
    s.isReady = [] { return false; };
    EXPECT_EQ(s.trim(true), TrimMessage::of(TrimMessage::Kind::notReady));
    EXPECT_TRUE(rig.applied.empty());

    // A new subject drops the loading and readiness overrides set above. Trimming in at 15000
    // leaves 20000 - 15000 = 5000 ms, shown as 5.0s.
    const TrimSubject ready = rig.subject(TrimNoun::clip);
    const auto message = ready.trim(false);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, TrimMessage::edited(TrimEdit::trimmedIn, TrimNoun::clip, 5000));
    // The key keeps its placeholder, while the display and log texts have the length filled in.
    EXPECT_STREQ(message->key(), "Trimmed in · clip is now %.1fs");
    EXPECT_EQ(message->displayText(), QString("Trimmed in · clip is now 5.0s"));
    EXPECT_EQ(message->logText(), "Trimmed in · clip is now 5.0s");
    EXPECT_EQ(message->severity(), DiagnosticSeverity::success);
    EXPECT_EQ(rig.stack.undoTitle(), std::optional<QString>("Trim"));
    // Undo and redo go through apply as well, so the restored range shows up as the newest applied
    // entry.
    rig.stack.undo();
    EXPECT_EQ(rig.applied.back(), (std::pair<int64_t, int64_t>{10000, 20000}));
    rig.stack.redo();
    EXPECT_EQ(rig.applied.back(), (std::pair<int64_t, int64_t>{15000, 20000}));
}

TEST(TrimTarget, TheWindowOffersItsNewestActiveTargetWhileItsScreenLives) {
    WindowState state;
    EXPECT_FALSE(state.activeTrimTarget().has_value());
    TrimRig rig;
    rig.playhead = 12000;
    std::vector<TrimMessage> told;
    bool timelineActive = true;
    auto timeline = std::make_unique<QObject>();
    TrimTarget target;
    target.owner = "timeline";
    target.active = [&] { return timelineActive; };
    // The subject is built on each call, so a command works on the range of that moment and not on
    // the one at publishing time.
    target.subject = [&] { return std::optional(rig.subject()); };
    target.announce = [&](const TrimMessage& m) { told.push_back(m); };
    state.publishTrimTarget(timeline.get(), target);

    QObject playback;
    TrimTarget idle;
    idle.owner = "playback";
    idle.active = [] { return false; };
    state.publishTrimTarget(&playback, idle); // newer but inactive

    auto active = state.activeTrimTarget();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->owner, "timeline");
    EXPECT_TRUE(active->canTrim());
    // Trimming in moves the start from 10000 to the playhead at 12000 and announces the edit once.
    active->run(TrimShortcut::trimIn);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(rig.start, 12000);

    timelineActive = false;
    EXPECT_FALSE(state.activeTrimTarget().has_value());
    timelineActive = true;
    // The target is active again at this point, so only the end of its publisher can explain why
    // it is no longer offered.
    timeline.reset(); // the screen went away
    EXPECT_FALSE(state.activeTrimTarget().has_value());
}

std::optional<MomentMenuContext> menuOf(const std::string& id) {
    MomentMenuContext context;
    // The single id in the selection tells the tests which publisher answered.
    context.selection = {id};
    return context;
}

TEST(WindowState, TheNewestPublisherWithAContextGivesTheMomentMenu) {
    WindowState state;
    auto first = std::make_unique<QObject>();
    QObject second;
    bool secondOffers = true;
    state.publishMomentMenu(first.get(), [] { return menuOf("a"); });
    state.publishMomentMenu(&second, [&]() -> std::optional<MomentMenuContext> {
        if (!secondOffers) return std::nullopt;
        return menuOf("b");
    });
    EXPECT_EQ(state.currentMomentMenu()->selection, (std::set<std::string>{"b"}));
    // The second publisher stays registered but declines, so the search falls back to the older
    // one.
    secondOffers = false;
    EXPECT_EQ(state.currentMomentMenu()->selection, (std::set<std::string>{"a"}));
    first.reset();
    EXPECT_FALSE(state.currentMomentMenu()) << "no publisher offers one";
    // Publishing again replaces the publisher's own entry.
    state.publishMomentMenu(&second, [] { return menuOf("c"); });
    EXPECT_EQ(state.currentMomentMenu()->selection, (std::set<std::string>{"c"}));
}

// ---- Cover keys ----

RoutedKey keyOf(KeyChord chord, QWidget* window, bool typing = false) {
    RoutedKey key;
    key.chord = std::move(chord);
    key.window = window;
    key.isTyping = typing;
    return key;
}

TEST(CoverKeys, ACoverSeesTheWindowsKeysFirstAndKeepsThemFromTheScreenBelow) {
    const AppScreen screen = AppScreen::playback;
    WindowKeyRouter router([screen] { return std::optional(screen); });
    QWidget window;
    int screenKeys = 0, coverKeysSeen = 0;
    WindowKeyRouter::Entry below;
    below.token = QUuid::createUuid();
    below.priority = 100;
    // The comma expression counts the key and then returns true, claiming it, so screenKeys rises
    // whenever a key gets past the cover.
    below.handle = [&](const RoutedKey&) { return ++screenKeys, true; };
    router.addScreenEntry(below, screen);

    auto* cover = new QWidget(&window);
    coverKeys(cover, &router, screen, [&](const RoutedKey& key) {
        ++coverKeysSeen;
        // The cover claims only Space; the other keys show what happens to those it turns down.
        return key.chord == KeyChord::named(NamedKey::space);
    });
    window.show();
    EXPECT_TRUE(router.route(keyOf(KeyChord::named(NamedKey::space), &window), screen));
    // A key the cover leaves is consumed all the same and kept from the screen below; a Ctrl
    // chord goes on to the menus unconsumed.
    EXPECT_TRUE(router.route(keyOf(KeyChord::character("K"), &window), screen));
    EXPECT_FALSE(router.route(keyOf(KeyChord::character("K", KeyModifiers::command), &window), screen));
    EXPECT_EQ(screenKeys, 0);
    // With the largest possible priority no screen entry can outrank the cover, not even the one
    // at 100.
    EXPECT_EQ(router.screenEntries(screen)->front().priority, std::numeric_limits<int64_t>::max());
    // While typing the cover's handlers are skipped.
    EXPECT_FALSE(router.route(keyOf(KeyChord::character("K"), &window, true), screen));
    // Space, K and the command chord were offered to the cover; the K sent while typing was not.
    EXPECT_EQ(coverKeysSeen, 3);

    // Deleting the widget takes its handlers with it, so the same K now reaches the screen entry.
    delete cover;
    EXPECT_TRUE(router.route(keyOf(KeyChord::character("K"), &window), screen));
    EXPECT_EQ(screenKeys, 1);

    // Without a screen only the window-level handler is installed.
    auto* windowOnly = new QWidget(&window);
    coverKeys(windowOnly, &router, std::nullopt, [](const RoutedKey&) { return false; });
    // The one entry is the screen's own from above. K is still consumed while screenKeys stays at
    // 1, so the window-level handler stops it before the screen.
    EXPECT_EQ(router.screenEntries(screen)->size(), 1u);
    EXPECT_TRUE(router.route(keyOf(KeyChord::character("K"), &window), screen));
    EXPECT_EQ(screenKeys, 1);
}

// ---- Slide timer ----

TEST(SlidePresentationTimer, CountsTenthsUpToItsDurationAndCompletesOnce) {
    struct Case {
        double asked, duration;
        int ticks;
    };
    // Requests of 0 and -3 are raised to 0.5 s. 7.25 s needs 73 ticks because 72 reach only 7.2,
    // and 1.0 s needs 11 because ten additions of 0.1 in double arithmetic come to just under 1.
    for (const Case& c : {Case{0, 0.5, 5}, Case{-3, 0.5, 5}, Case{3, 3, 30}, Case{7.25, 7.25, 73}, Case{1.0, 1.0, 11}}) {
        SCOPED_TRACE(c.asked);
        SlidePresentationTimer timer;
        int completions = 0;
        timer.start(c.asked, [&] { ++completions; });
        EXPECT_TRUE(timer.isRunning.get());
        EXPECT_DOUBLE_EQ(timer.duration.get(), c.duration);
        // Runs one tick short of the end, so the next tick must be the one that completes. The
        // event loop does not run here, so the real timer cannot add ticks of its own.
        for (int i = 1; i < c.ticks; ++i) timer.tick();
        EXPECT_EQ(completions, 0);
        timer.tick();
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(timer.isRunning.get());
        // The last tick may overshoot, as 7.3 does for 7.25, yet elapsed must end exactly on the
        // duration.
        EXPECT_DOUBLE_EQ(timer.elapsed.get(), c.duration);
        timer.resume(); // a finished timer stays finished
        EXPECT_FALSE(timer.isRunning.get());
    }
}

TEST(SlidePresentationTimer, RestartsPausesAndChainsThroughItsHandler) {
    SlidePresentationTimer timer;
    int first = 0, second = 0;
    timer.start(3, [&] { ++first; });
    timer.tick();
    timer.start(0.5, [&] { ++second; }); // the old handler is dropped
    EXPECT_DOUBLE_EQ(timer.elapsed.get(), 0);
    timer.pause();
    // Ticks called by hand advance the time even while paused: these two and the three after
    // resuming make the five that 0.5 s needs.
    timer.tick();
    timer.tick();
    timer.resume();
    timer.resume();
    EXPECT_TRUE(timer.isRunning.get());
    for (int i = 0; i < 3; ++i) timer.tick();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);

    // A handler that starts the next item leaves the timer running with the new handler.
    int next = 0;
    // The handler calls start on the timer that is just completing. Any cleanup done after the
    // handler returned would wipe out the new item, so the state must be settled before the call.
    timer.start(0.5, [&] { timer.start(0.5, [&] { ++next; }); });
    for (int i = 0; i < 5; ++i) timer.tick();
    EXPECT_TRUE(timer.isRunning.get());
    EXPECT_DOUBLE_EQ(timer.elapsed.get(), 0);
    // The real loop ticks on its own and stops at the end.
    EXPECT_TRUE(waitUntil([&] { return next == 1; }));
    EXPECT_FALSE(timer.isRunning.get());
}

// ---- Laser pointer ----

TEST(LaserPointerState, StrokesFadeAfterTheTrailLengthAndTheTimerStopsWhenAllAreGone) {
    LaserPointerState laser;
    double clock = 100;
    double trail = 0.8;
    // The clock and the trail length are captured by reference, so the test moves time simply by
    // assigning to them.
    laser.now = [&] { return clock; };
    laser.trailDuration = [&] { return trail; };

    laser.continueStroke({0.5, 0.5}); // not drawing: nothing
    EXPECT_FALSE(laser.activeStroke->has_value());
    laser.beginStroke({0.1, 0.2});
    // The fade timer starts with the stroke, not when the stroke ends.
    EXPECT_TRUE(laser.isFadeTimerRunning());
    laser.continueStroke({0.2, 0.3});
    laser.endStroke();
    ASSERT_EQ(laser.fadingStrokes->size(), 1u);
    const LaserStroke stroke = laser.fadingStrokes->front();
    EXPECT_EQ(stroke.points.size(), 2u);
    EXPECT_FALSE(laser.isDrawing.get());
    EXPECT_FALSE(laser.currentPosition->has_value());

    // The stroke ended at 100, holds full strength for the 0.8 s trail and then fades over 0.3 s.
    // At 100.95 half of the fade has passed, giving 1 - 0.15 / 0.3 = 0.5, and it reaches zero at
    // 101.1.
    EXPECT_DOUBLE_EQ(laser.strength(stroke, 100.8), 1.0);
    EXPECT_NEAR(laser.strength(stroke, 100.95), 0.5, 1e-9);
    EXPECT_LE(laser.strength(stroke, 101.11), 0.0);
    // 101.05 is still within the fade, so this tick must keep the stroke; 101.11 is past it, and
    // the stroke and the timer both go.
    clock = 101.05;
    laser.fadeTick();
    EXPECT_EQ(laser.fadingStrokes->size(), 1u);
    clock = 101.11;
    laser.fadeTick();
    EXPECT_TRUE(laser.fadingStrokes->empty());
    EXPECT_FALSE(laser.isFadeTimerRunning());

    trail = 0; // anything under 0.1 s holds for 0.1 s
    EXPECT_DOUBLE_EQ(laser.holdSeconds(), 0.1);
}

TEST(LaserPointerState, ANewStrokeReplacesTheActiveOneAndClearDropsEverything) {
    LaserPointerState laser;
    laser.beginStroke({0.1, 0.1});
    // The id is copied first, because the next stroke overwrites the active one.
    const QUuid replaced = laser.activeStroke.get()->id;
    laser.beginStroke({0.9, 0.9});
    EXPECT_NE(laser.activeStroke.get()->id, replaced);
    EXPECT_TRUE(laser.fadingStrokes->empty()); // the replaced stroke never fades
    laser.endStroke();
    laser.endStroke(); // without an active stroke only the flags reset
    EXPECT_EQ(laser.fadingStrokes->size(), 1u);
    laser.clear();
    EXPECT_TRUE(laser.fadingStrokes->empty());
    EXPECT_FALSE(laser.isFadeTimerRunning());
    // Clearing stops the timer but must not prevent a later stroke from starting it again.
    laser.beginStroke({0.5, 0.5});
    EXPECT_TRUE(laser.isFadeTimerRunning());
    laser.endStroke();
    // The real timer retires the stroke on its own.
    laser.trailDuration = [] { return 0.0; };
    EXPECT_TRUE(waitUntil([&] { return laser.fadingStrokes->empty() && !laser.isFadeTimerRunning(); }));
}

// ---- Hold runtime ----

TEST(AnnotationHoldRuntime, ANewRuntimeHoldsNothingAndADismissedHoldCountsAsStopped) {
    AnnotationSession session;
    AnnotationHoldRuntime& runtime = session.holdRuntime;
    EXPECT_FALSE(runtime.hold->has_value());
    EXPECT_EQ(runtime.holdGeneration, 0u);
    EXPECT_FALSE(runtime.isPlaying.get());
    EXPECT_FALSE(runtime.isFrozen("a", 0));
    EXPECT_DOUBLE_EQ(runtime.progress(0), 0);

    AnnotationHoldRuntime::ActiveHold hold;
    hold.ids = {"a"};
    hold.frameMs = 10000;
    hold.totalMs = 2000;
    hold.elapsedMs = 500;
    hold.countedAt = 50.0;
    // The flag is off, yet the runtime answers true for this id at this frame, so its isFrozen
    // does not simply report the flag.
    hold.isFrozen = false;
    runtime.hold = hold;
    EXPECT_TRUE(runtime.isFrozen("a", 10000));
    // The time since countedAt is added to the counted 500 ms: 0.1 s gives 600, while 3 s is
    // capped at 250 and gives 750.
    EXPECT_NEAR(hold.elapsed(50.1), 600, 1e-6);
    EXPECT_DOUBLE_EQ(hold.elapsed(53.0), 750);  // never more than 250 ms ahead of the count
    EXPECT_DOUBLE_EQ(hold.elapsed(49.0), 500);  // a moment before the count
    // Half a second after the count the cap applies as well, so the progress is 750 / 2000 =
    // 0.375.
    EXPECT_DOUBLE_EQ(runtime.progress(50.5), 0.375);

    runtime.dismissHold();
    EXPECT_FALSE(runtime.hold->has_value());
    // Dismissing records the held id as stopped and keeps the hold's frame as the previous clock
    // position; reset then clears both.
    EXPECT_EQ(runtime.alreadyStopped.get(), (std::set<std::string>{"a"}));
    EXPECT_EQ(runtime.previousClockMs, 10000);
    runtime.reset();
    EXPECT_TRUE(runtime.alreadyStopped->empty());
    EXPECT_FALSE(runtime.previousClockMs.has_value());
}

// ---- Pop-out hosting ----

TEST(PopOuts, ClosingThePopOutsForgetsTheWindowsAndTheContentTheyHost) {
    // Both widgets live on the stack and serve all three sessions, so closing may only drop the
    // pointers and must not delete them.
    QWidget window, content;
    PlaybackSession playback;
    playback.videoPoppedOutWindow = &window;
    playback.videoHostingController = &content;
    playback.isVideoPoppedOut = true;
    playback.closeAllPoppedOutWindows();
    EXPECT_EQ(playback.videoHostingController, nullptr);
    EXPECT_FALSE(playback.isVideoPoppedOut.get());

    MomentsSession moments;
    moments.poppedOutWindow = &window;
    moments.poppedOutHostingController = &content;
    moments.closePoppedOutWindows();
    EXPECT_EQ(moments.poppedOutHostingController, nullptr);

    AnnotationSession annotation;
    // Starts out collapsed so that the last check can tell that the timeline is expanded again
    // after closing.
    annotation.isTimelineExpanded = false;
    annotation.popOutTimeline(&window);
    annotation.timelineHostingView = &content;
    annotation.rightSidebarHostingView = &content;
    annotation.closePoppedOutWindows();
    EXPECT_EQ(annotation.timelineHostingView, nullptr);
    EXPECT_EQ(annotation.rightSidebarHostingView, nullptr);
    EXPECT_TRUE(annotation.isTimelineExpanded.get());
}

} // namespace
} // namespace vantorel
