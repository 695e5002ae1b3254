/*
 * Drives the runtime that stops playback on a drawing's start, counts out its hold time and plays
 * on. There is no real player or timer: a fake player records what it is asked to do, and each
 * tick moves a hand-kept clock, sets the player's position and has the runtime observe both. A
 * hold starts when two successive ticks lie on either side of a stop, so tests tick just before
 * and just after one. Seeks finish only when the test calls land(), which lets it look at a hold
 * that is still waiting. The later tests ask the same runtime for player cut-outs and count the
 * frame grabs and cuts behind them.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/kinds/ArrowAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "state/AnnotationHoldRuntime.h"

namespace vantorel {
namespace {

// A player the test moves by hand: its clock, its playing state, and what it was asked to do.
struct HoldFakePlayer {
    int64_t time = 0;
    bool playing = false;
    std::vector<int64_t> seeks;
    int pauses = 0, plays = 0;
    bool pauseIsLate = false; // a pause asked for still reads as playing until the test stops it
    // Completions of seeks not yet landed; they stay here until land() runs them.
    std::vector<AnnotationHoldTransport::Completion> pendingLandings;
    std::vector<std::string> stills;
    QImage still; // what a still grab answers (null: no frame)

    // The closures keep a pointer to this player, so what a test changes in its fields is what the
    // runtime reads next. The identity is what tells the runtime whether a later transport is the
    // same player.
    AnnotationHoldTransport transport(QObject* identity, bool everyAngle = true) {
        AnnotationHoldTransport t;
        t.timeMs = [this] { return time; };
        t.isPlaying = [this] { return playing; };
        t.seek = [this](int64_t ms, AnnotationHoldTransport::Completion done) {
            // The position changes at once but the completion is kept, which separates having
            // asked for a seek from its having landed.
            seeks.push_back(ms);
            time = ms;
            pendingLandings.push_back(std::move(done));
        };
        t.pause = [this] { ++pauses, playing = pauseIsLate; };
        t.play = [this] { ++plays, playing = true; };
        t.stillImage = [this](const std::string& angle, int64_t ms, AnnotationHoldTransport::StillDone done) {
            stills.push_back(angle + "@" + std::to_string(ms));
            // Answers within the call itself, so a test needs no waiting for the grab, only for
            // the cut.
            done(still);
        };
        t.servesEveryAngle = everyAngle;
        t.target = AnnotationHoldTransport::Target{identity, 0, std::nullopt};
        return t;
    }
    void land() {
        // The list is emptied before the completions run, so a seek made by one of them joins a
        // new list and not the one being walked.
        for (auto& done : std::exchange(pendingLandings, {})) done();
        QCoreApplication::processEvents(); // landings reach the runtime by a queued call
    }
};

class AnnotationHoldRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.now = [this] { return clock; };
        // This hook is static and one test makes it answer true, so it is set again for every
        // test.
        AnnotationHoldRuntime::isProjectingToAudience = [] { return false; };
    }
    std::shared_ptr<ArrowAnnotation> addArrow(int64_t start, int64_t end, int64_t hold) {
        // The counter fills the last digit of the id, which keeps its usual length for up to nine
        // drawings in a test.
        AnnotationCommon common{"00000000-0000-4000-8000-00000000000" + std::to_string(++made), "A", "angle_0",
                                Qt::red, 4, 1, start, end};
        auto a = std::make_shared<ArrowAnnotation>(common, QPointF(0, 0), QPointF(10, 10), EndCapStyle::rounded);
        a->holdMs = hold;
        // setAnnotations takes the whole list, so the new drawing is added to a copy of the
        // present one.
        auto all = manager.annotations();
        all.push_back(a);
        manager.setAnnotations(all);
        return a;
    }
    void attach(QObject* identity = nullptr, AnnotationSurface surface = {"angle_0", std::nullopt}) {
        runtime.configure(manager, player.transport(identity ? identity : &engine), surface);
    }
    // One tick `ms` of wall time after the previous, the player at `at`.
    void tick(int64_t at, double wallMs = 33) {
        // The runtime's clock is in seconds while ticks are given in milliseconds. It moves before
        // the runtime looks, so the step counts for this very tick.
        clock += wallMs / 1000.0;
        player.time = at;
        runtime.observeClock();
    }

    AnnotationManager manager{nullptr};
    AnnotationHoldRuntime runtime;
    HoldFakePlayer player;
    // Serves only as the player's identity; nothing is called on it.
    QObject engine;
    double clock = 100;
    int made = 0;
};

TEST_F(AnnotationHoldRuntimeTest, PlayingOverAHoldStopsSeeksPausesCountsAndPlaysOn) {
    const auto a = addArrow(10000, 14000, 2000);
    attach();
    player.playing = true;
    tick(9990);
    // The step from 9990 to 10023 passes the stop at 10000, so the hold begins and the player is
    // sent back to that frame.
    tick(10023);
    ASSERT_TRUE(runtime.hold.get());
    EXPECT_EQ(*runtime.hold.get(), (AnnotationHoldRuntime::ActiveHold{{a->id()}, 10000, 2000, 0, false, clock, true, clock}));
    EXPECT_EQ(player.seeks, std::vector<int64_t>{10000});
    EXPECT_EQ(player.pauses, 1);
    player.land();
    EXPECT_TRUE(runtime.hold.get()->hasLanded);

    // Counting at most 250 ms a tick, whatever the wall clock did: a 2 s stall counts 250.
    tick(10000, 2000);
    EXPECT_EQ(runtime.hold.get()->elapsedMs, 250);
    // The counted share of the hold is spread over the drawing's own span: 250 of 2000 ms is an
    // eighth, an eighth of 4000 is 500, so it is drawn as at 10500.
    EXPECT_DOUBLE_EQ(runtime.drawTime(*a, 10000, clock), 10000 + 250.0 / 2000 * 4000);
    int ticks = 0;
    while (runtime.hold.get() && ticks++ < 100) tick(10000, 100);
    EXPECT_FALSE(runtime.hold.get());
    EXPECT_EQ(player.plays, 1);
    EXPECT_TRUE(runtime.alreadyStopped->contains(a->id()));
    // After 17 ticks 1950 ms are counted and the 18th reaches 2000. The loop adds to ticks only
    // while the hold lasts, so this is the exact number.
    EXPECT_EQ(ticks, 18); // 1750 ms left at 100 ms a tick

    // Played through again without a jump: no second stop; back to 9 000 re-arms it.
    tick(10010);
    tick(10040);
    EXPECT_FALSE(runtime.hold.get());
    tick(9000);
    EXPECT_TRUE(runtime.alreadyStopped->empty());
    tick(9990);
    tick(10020);
    EXPECT_TRUE(runtime.hold.get());
}

TEST_F(AnnotationHoldRuntimeTest, APlayerThatPausesLateStillHoldsAndPlaysOn) {
    const auto a = addArrow(10000, 14000, 2000);
    attach();
    player.playing = true;
    player.pauseIsLate = true;
    tick(9990);
    tick(10023);
    ASSERT_TRUE(runtime.hold.get());
    // Still reading as playing just after the hold paused it: the hold waits, it is no skip.
    tick(10030);
    ASSERT_TRUE(runtime.hold.get());
    EXPECT_FALSE(runtime.alreadyStopped->contains(a->id()));
    // The pause takes effect at last, and from here the hold counts out like any other.
    player.playing = false;
    player.land();
    int ticks = 0;
    while (runtime.hold.get() && ticks++ < 100) tick(10000, 100);
    EXPECT_FALSE(runtime.hold.get());
    EXPECT_EQ(player.plays, 1) << "counted out and played on";

    // A pause that never shows within the landing grace counts as Play pressed: skipped.
    player.pauseIsLate = true;
    // Going back before the stop re-arms the drawing, which is still marked from the first hold.
    tick(9000);
    tick(9990);
    tick(10023);
    ASSERT_TRUE(runtime.hold.get());
    // 600 ms after the hold began the player still reads as playing, which is past the grace.
    tick(10023, 600);
    EXPECT_FALSE(runtime.hold.get());
    EXPECT_TRUE(runtime.alreadyStopped->contains(a->id()));
}

TEST_F(AnnotationHoldRuntimeTest, RunningMovesAreTheHeldPlayerMovesOnly) {
    const auto arrow = addArrow(10000, 14000, 2000);
    const auto moveOf = [&](const std::string& id) {
        AnnotationCommon common{id, "M", "angle_0", Qt::red, 4, 1, 10000, 14000};
        return std::make_shared<PlayerMoveAnnotation>(common, std::vector<QPointF>{{0, 0}, {100, 0}}, 1500,
                                                      PlayerCutoutSource{});
    };
    const auto held = moveOf("00000000-0000-4000-8000-0000000000a1");
    const auto free = moveOf("00000000-0000-4000-8000-0000000000a2");
    const std::vector<std::shared_ptr<Annotation>> drawings{arrow, held, free};
    EXPECT_TRUE(runtime.runningMoveIds(drawings).empty()); // no hold
    // Set directly, without a player, because only the ids held matter to runningMoveIds. The
    // arrow is held too but is no player move, so it must not be in the answer.
    runtime.hold = AnnotationHoldRuntime::ActiveHold{{arrow->id(), held->id()}, 10000, 2000};
    EXPECT_EQ(runtime.runningMoveIds(drawings), std::set<std::string>{held->id()});
    // The hold is still on, but the held move is not among the drawings passed in, so its id is
    // not returned.
    EXPECT_TRUE(runtime.runningMoveIds({arrow, free}).empty());
    EXPECT_TRUE(runtime.runningMoveIds({}).empty());
    runtime.hold = std::nullopt;
    EXPECT_TRUE(runtime.runningMoveIds(drawings).empty());
}

TEST_F(AnnotationHoldRuntimeTest, DrawingTimesDuringAndAfterTheHold) {
    const auto a = addArrow(10000, 14000, 2000);
    attach();
    player.playing = true;
    tick(9990);
    tick(10023);
    player.land();
    for (int i = 0; i < 4; ++i) tick(10000, 250); // 1000 of 2000 ms counted
    // Half the hold is counted, so half of the 4000 ms span is added to the start.
    EXPECT_DOUBLE_EQ(runtime.drawTime(*a, 10000, clock), 12000);
    while (runtime.hold.get()) tick(10000, 250);
    tick(10100);
    EXPECT_DOUBLE_EQ(runtime.drawTime(*a, 10100, clock), 10100); // playing: the clock
    player.playing = false;
    tick(10100);
    // The position is still 10100, but once its hold is over a paused drawing is shown as at its
    // end, 14000.
    EXPECT_DOUBLE_EQ(runtime.drawTime(*a, 10100, clock), 14000); // paused: its final state
}

TEST_F(AnnotationHoldRuntimeTest, PlaySkipsAndAScrubEndsTheHoldUnmarked) {
    const auto a = addArrow(10000, 0, 2000);
    attach();
    player.playing = true;
    tick(9990);
    tick(10023);
    player.land();
    // Playing during a landed hold that had paused the player can only mean that someone pressed
    // play, so the hold ends and the drawing is marked as already stopped on.
    player.playing = true; // the user pressed play
    tick(10040);
    EXPECT_FALSE(runtime.hold.get());
    EXPECT_TRUE(runtime.alreadyStopped->contains(a->id()));

    tick(9000); // back: re-armed
    tick(9990);
    tick(10023);
    player.land();
    tick(10016); // within 16 ms of the held frame: still held
    EXPECT_TRUE(runtime.hold.get());
    tick(10200); // scrubbed 200 ms away
    EXPECT_FALSE(runtime.hold.get());
    // Left unmarked, the drawing can hold again when playback next reaches it, unlike after a
    // skip.
    EXPECT_FALSE(runtime.alreadyStopped->contains(a->id()));
    // Neither way out asks the player to play: after a skip it already does, and after a scrub it
    // stays paused.
    EXPECT_EQ(player.plays, 0);
    EXPECT_EQ(runtime.previousClockMs, 10200);
}

// A move starting on its cut-out frame is named by the frame's start rounded up, and the player
// reads that frame a millisecond earlier: standing there once the hold is over is no jump back.
TEST_F(AnnotationHoldRuntimeTest, AHeldFrameReadAMillisecondEarlyDoesNotHoldAgain) {
    struct Case {
        const char* name;
        bool skipped; // play pressed during the hold, else counted to its end
    };
    for (const Case c : {Case{"counted", false}, Case{"skipped", true}}) {
        SCOPED_TRACE(c.name);
        manager.setAnnotations({});
        const auto arrow = addArrow(1000, 1500, 500);
        PlayerCutoutSource source;
        source.frameMs = 2034;
        // At 30 frames a second frame 61 starts at 2033.33 ms, which rounded up gives the 2034
        // used above.
        source.frameDurationMs = 1000.0 / 30;
        AnnotationCommon common{"00000000-0000-4000-8000-0000000000b1", "Move", "angle_0", Qt::yellow, 4, 1, 2034, 3000};
        auto move = std::make_shared<PlayerMoveAnnotation>(common, std::vector<QPointF>{{0, 0}, {100, 100}}, 600, source);
        auto all = manager.annotations();
        all.push_back(move);
        manager.setAnnotations(all);
        ASSERT_TRUE(move->startsOnCutoutFrame());
        attach();
        // The stops come in order of time, each with its own hold length.
        EXPECT_EQ(runtime.holdSchedule(), (std::vector<AnnotationHoldCue::Stop>{{{arrow->id()}, 1000, 500},
                                                                                {{move->id()}, 2034, 600}}));
        player.playing = true;
        int64_t at = 900;
        tick(at);
        // The runtime serves both cases, so holds are counted from its generation at this point.
        const uint64_t before = runtime.holdGeneration;
        std::vector<int64_t> stops;
        // The limit on ticks ends the loop if the same frame keeps holding, so the test fails
        // instead of running on.
        for (int ticks = 0; ticks < 400 && at < 2400; ++ticks) {
            if (const auto& hold = runtime.hold.get()) {
                // Adds an entry for each new hold and not for each tick of one. A second hold on
                // the same frame would therefore show as a repeated 2034.
                if (stops.size() < runtime.holdGeneration - before) stops.push_back(hold->frameMs);
                // From 1000 on, steps of 33 reach 2023 and then 2056, passing 2034. The held frame
                // is then reported as 2033, just before its own stop.
                at = hold->frameMs == 2034 ? 2033 : hold->frameMs; // the held frame, as the player reads it
                player.land();
                if (c.skipped) player.playing = true;
                tick(at, 100);
                // The critical tick: 2033 lies before the stop at 2034, and if it were taken for a
                // jump back the move would be re-armed and hold again.
                if (!runtime.hold.get()) tick(at); // the first tick after the hold still shows that frame
                continue;
            }
            at += 33;
            tick(at);
        }
        EXPECT_EQ(stops, (std::vector<int64_t>{1000, 2034}));
        EXPECT_GE(at, 2400) << "playback did not pass the move";
        EXPECT_TRUE(runtime.alreadyStopped->contains(move->id()));
        runtime.reset();
    }
}

TEST_F(AnnotationHoldRuntimeTest, FreezesWhileLandingAndDraggingAndEditsReArm) {
    const auto a = addArrow(10000, 0, 2000);
    attach();
    player.playing = true;
    tick(9990);
    tick(10023);
    tick(10000, 200); // not landed, 0.2 s: frozen
    EXPECT_EQ(runtime.hold.get()->elapsedMs, 0);
    EXPECT_TRUE(runtime.hold.get()->isFrozen);
    // This brings the time since the hold began to 600 ms with the seek still not landed.
    tick(10000, 400); // 0.6 s without a landing: counting starts anyway
    EXPECT_GT(runtime.hold.get()->elapsedMs, 0);
    const int64_t counted = runtime.hold.get()->elapsedMs;
    // While a drawing is being dragged the count stands still, but the hold itself stays.
    manager.isDragging = true;
    tick(10000, 100);
    EXPECT_EQ(runtime.hold.get()->elapsedMs, counted);
    manager.isDragging = false;
    runtime.dismissHold();
    EXPECT_TRUE(runtime.alreadyStopped->contains(a->id()));

    const int trigger = manager.redrawTrigger();
    // Toggled twice, the drawing looks as before, yet the redraw trigger has moved on, and that
    // alone makes the next tick forget which drawings were already stopped on.
    manager.toggleVisibility(*a);
    manager.toggleVisibility(*a);
    ASSERT_NE(manager.redrawTrigger(), trigger);
    // The position goes forward here, so the re-arming comes from the edit and not from a jump
    // back.
    tick(10030);
    EXPECT_TRUE(runtime.alreadyStopped->empty());
}

TEST_F(AnnotationHoldRuntimeTest, TheLastAttachedOwnsTheClockAndVetoesKeepThePicturePlaying) {
    addArrow(10000, 0, 2000);
    attach();
    AnnotationHoldRuntime other;
    other.now = [this] { return clock; };
    // Both runtimes share one manager and one player. Configuring the second gives it the clock,
    // so only it may hold although both see the same ticks.
    other.configure(manager, player.transport(&engine), {"angle_0", std::nullopt});
    player.playing = true;
    tick(9990);
    other.observeClock();
    tick(10023);
    other.observeClock();
    EXPECT_FALSE(runtime.hold.get());
    EXPECT_TRUE(other.hold.get());
    other.reset();
    EXPECT_FALSE(other.isTicking());
    // Resetting ends the hold without playing on, which is why the test starts the player itself
    // below.
    EXPECT_EQ(player.plays, 0);
    player.playing = true;
    tick(9000); // the first takes the clock over at its next tick
    EXPECT_EQ(manager.clockOwner.data(), &runtime);

    runtime.playStraightThrough = true;
    tick(9990);
    tick(10023);
    EXPECT_FALSE(runtime.hold.get());
    runtime.playStraightThrough = false;
    AnnotationHoldRuntime::isProjectingToAudience = [] { return true; };
    // Back before the stop, so that the next two ticks pass it again and only the projecting check
    // can prevent the hold.
    tick(9000);
    tick(9990);
    tick(10023);
    EXPECT_FALSE(runtime.hold.get());
}

TEST_F(AnnotationHoldRuntimeTest, ADifferentAttachmentEndsTheHoldResumingOnlyOnTheSamePlayer) {
    addArrow(10000, 0, 2000);
    attach(&engine, {"angle_0", "g1"});
    player.playing = true;
    tick(9990);
    tick(10023);
    ASSERT_TRUE(runtime.hold.get());
    // The identity and the game stay the same, so the pause made by the ended hold is undone.
    attach(&engine, {"angle_1", "g1"}); // another angle of the same engine: plays on
    EXPECT_FALSE(runtime.hold.get());
    EXPECT_EQ(player.plays, 1);

    // The manager holds this same object, so changing its angle afterwards is enough to put it on
    // the angle now attached.
    addArrow(20000, 0, 2000)->angleId = "angle_1";
    tick(19990);
    tick(20023);
    ASSERT_TRUE(runtime.hold.get());
    attach(&engine, {"angle_1", "g2"}); // another game: stays paused
    EXPECT_FALSE(runtime.hold.get());
    // Still the single play from the change of angle; the change of game added none.
    EXPECT_EQ(player.plays, 1);
}

TEST_F(AnnotationHoldRuntimeTest, LandingsAfterTheRuntimeHasGoneAreDropped) {
    addArrow(10000, 0, 2000);
    auto gone = std::make_unique<AnnotationHoldRuntime>();
    gone->configure(manager, player.transport(&engine), {"angle_0", std::nullopt});
    player.playing = true;
    // The fixture's tick() observes its own runtime, so this one is moved by hand.
    player.time = 9990;
    gone->observeClock();
    player.time = 10023;
    gone->observeClock();
    ASSERT_TRUE(gone->hold.get());
    // Destroys the runtime through its pointer, with a seek still waiting to land.
    gone.reset();
    // The manager must not keep pointing at an owner that has been destroyed.
    EXPECT_EQ(manager.clockOwner.data(), nullptr);
    player.land(); // nothing left to land on
}

// ---- Cut-outs ----

class HoldCountingCutter : public PlayerCutting {
public:
    mutable std::atomic<int> calls{0};
    bool finds = true;
    std::optional<PlayerCutout> cutout(const PlayerCutRequest&, const QImage&) const override {
        ++calls;
        if (!finds) return std::nullopt;
        PlayerCutout cut;
        cut.rect = QRectF(100, 200, 50, 120);
        return cut;
    }
};

// Builds a move that starts on its cut-out frame. The id is the same each time, so two of these
// differ only in their frame time. It is not given to the manager; tests pass it to the runtime
// directly.
std::shared_ptr<PlayerMoveAnnotation> holdMoveWithCutout(int64_t frameMs) {
    PlayerCutoutSource source;
    source.frameMs = frameMs;
    source.seedX = 120;
    source.seedY = 260;
    return std::make_shared<PlayerMoveAnnotation>(
        AnnotationCommon{"00000000-0000-4000-8000-000000000900", "M", "angle_0", Qt::red, 4, 1, frameMs, 0},
        std::vector<QPointF>{{0, 0}, {100, 0}}, 1200, source);
}

// Keeps the event loop going, with short sleeps, until the condition holds. It gives up silently
// after 400 rounds, so the check after the call is what reports a cut that never came.
void waitForCut(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

TEST_F(AnnotationHoldRuntimeTest, TwoRequestsMakeOneCutAndAnEmptyFrameIsNeverTriedAgain) {
    auto cutter = std::make_shared<HoldCountingCutter>();
    runtime.cutter = cutter;
    player.still = QImage(64, 36, QImage::Format_RGB32);
    attach();
    const auto move = holdMoveWithCutout(5000);
    // The first request only starts the work and has nothing to return yet.
    EXPECT_EQ(runtime.cutout(*move), nullptr);
    EXPECT_EQ(runtime.cutout(*move), nullptr); // a second canvas asking in the same frame
    waitForCut([&] { return runtime.readyCutout(*move->cutout, "angle_0") != nullptr; });
    ASSERT_NE(runtime.cutout(*move), nullptr);
    EXPECT_EQ(cutter->calls.load(), 1);
    EXPECT_EQ(player.stills, std::vector<std::string>{"angle_0@5000"});
    // Raised once for the one finished cut, not once for each request.
    EXPECT_EQ(runtime.cutoutRevision.get(), 1);

    cutter->finds = false;
    const auto empty = holdMoveWithCutout(7000);
    runtime.cutout(*empty);
    waitForCut([&] { return runtime.cutouts.empty.size() == 1; });
    // The frame is on record as empty, so this request starts no cut: the count stays at one for
    // each of the two frames.
    runtime.cutout(*empty);
    QCoreApplication::processEvents();
    EXPECT_EQ(cutter->calls.load(), 2);

    runtime.reset();
    EXPECT_TRUE(runtime.cutouts.ready.empty());
    EXPECT_TRUE(runtime.cutouts.empty.empty());
}

TEST_F(AnnotationHoldRuntimeTest, AFailedGrabIsRetriedAfterASecondAndAnotherAngleIsNotCut) {
    runtime.cutter = std::make_shared<HoldCountingCutter>();
    attach(&engine);
    // Attached again with a transport that does not serve every angle, which the last part of this
    // test depends on.
    runtime.configure(manager, player.transport(&engine, false), {"angle_0", std::nullopt});
    const auto move = holdMoveWithCutout(5000);
    runtime.cutout(*move); // no frame: wait a second
    // The clock has not moved since the failed grab, so this request must not reach the player.
    runtime.cutout(*move);
    EXPECT_EQ(player.stills.size(), 1u);
    clock += 1.01;
    runtime.cutout(*move);
    EXPECT_EQ(player.stills.size(), 2u);

    move->angleId = "angle_2"; // a single player cuts only for its own angle
    // Goes well past the retry wait, so that only the other angle can explain why no grab follows.
    clock += 2;
    runtime.cutout(*move);
    EXPECT_EQ(player.stills.size(), 2u);
}

TEST_F(AnnotationHoldRuntimeTest, TheCutoutFrameIsTheHoldsFrameForAHeldMove) {
    const auto move = holdMoveWithCutout(5000);
    attach();
    PlayerCutoutSource source = *move->cutout;
    // With no hold and the player paused, a position one millisecond before the frame still counts
    // as on it, but two milliseconds does not.
    EXPECT_TRUE(runtime.isOnCutoutFrame(source, std::nullopt, 4999));
    EXPECT_FALSE(runtime.isOnCutoutFrame(source, std::nullopt, 4998));
    runtime.isPlaying = true;
    // While playing even the exact frame time does not count.
    EXPECT_FALSE(runtime.isOnCutoutFrame(source, std::nullopt, 5000));
}

} // namespace
} // namespace vantorel
