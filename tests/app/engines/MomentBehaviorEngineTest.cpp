/*
 * Checks the rules by which pressing or ending one tagging button starts or ends others:
 * exclusions, links, triggers and automatic durations. Most tests put buttons into a blueprint,
 * set it on the engine and press through FakeTaggingScreen, which feeds the engine's requests back
 * into the engine so that chains play out. Time passes only when a test advances the
 * ManualScheduler, so delays can be checked exactly. Ends caused by a press are requested during
 * the press itself, while linked and triggered starts follow 0.05 seconds later on the scheduler.
 */
#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engines/tagging/MomentBehaviorEngine.h"
#include "testing/ManualScheduler.h"

namespace vantorel {
namespace {

using test::ManualScheduler;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The id differs from the name, so a test can refer to a button by either one. The event-based
// type means no timer unless a test changes it.
MomentButton button(std::string name) {
    MomentButton b;
    b.id = "id-" + name;
    b.name = name;
    b.category = name;
    b.color = "2979ff";
    b.durationType = MomentDurationType::eventBased;
    return b;
}

// The order of the buttons matters, since the engine asks for linked starts in blueprint order.
Blueprint blueprintOf(std::vector<MomentButton> buttons) {
    Blueprint b;
    b.id = "bp";
    b.name = "Test";
    b.moments = std::move(buttons);
    return b;
}

// Stands in for the tagging screen: records what the engine asks of it, with the scheduler's
// time, and presses linked buttons through the engine again as the screen does.
struct FakeTaggingScreen {
    struct Event {
        std::string what; // "start X" or "end X"
        // The timestamp handed over with the press or end; the field below it is the scheduler's
        // own time in seconds. A linked start keeps the first and differs in the second.
        int64_t atMs;
        double when;
        bool operator==(const Event&) const = default;
    };

    // Both are references, so the engine and the clock have to outlive the screen.
    MomentBehaviorEngine& engine;
    ManualScheduler& clock;
    std::vector<Event> events;

    void activate(const MomentButton& b, int64_t timestamp) {
        engine.handleMomentActivation(
            b, std::nullopt, "game", timestamp,
            [this, timestamp](const std::string& name, std::optional<int64_t> end) {
                // An end that comes without a time of its own happens at the time of the press.
                deactivate(name, end.value_or(timestamp));
            },
            [this, timestamp](const MomentButton& linked) { activate(linked, timestamp); });
        // Recorded after the engine call, so the ends a press causes at once appear before its own
        // start in the list.
        events.push_back({"start " + b.name, timestamp, clock.now()});
    }
    // Here the event is recorded before the engine is told, so an end comes ahead of the further
    // ends it causes. Those reuse the same timestamp.
    void deactivate(const std::string& name, int64_t timestamp) {
        events.push_back({"end " + name, timestamp, clock.now()});
        engine.handleMomentEnd(
            name, timestamp, [this, timestamp](const std::string& n, std::optional<int64_t>) { deactivate(n, timestamp); },
            [this, timestamp](const MomentButton& b) { activate(b, timestamp); });
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.what);
        return out;
    }
};

struct EngineFixture : ::testing::Test {
    // The declaration order counts: the engine is built from the clock, and the screen refers to
    // both.
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    MomentBehaviorEngine engine{clock};
    FakeTaggingScreen screen{engine, *clock, {}};
};

using MomentBehaviorEngineTest = EngineFixture;

TEST_F(MomentBehaviorEngineTest, PressWithoutBlueprintCallsNothingAndSetsNoTimer) {
    auto a = button("A");
    a.durationType = MomentDurationType::autoDuration;
    a.autoDurationSeconds = 5;
    a.activationLinks = std::vector<std::string>{"B"};
    screen.activate(a, 1000);
    clock->advance(10);
    // The one event is the screen's own record. Without a blueprint neither the link nor the
    // five-second duration has any effect.
    EXPECT_THAT(screen.names(), ElementsAre("start A"));
    EXPECT_EQ(clock->pending(), 0u);
}

TEST_F(MomentBehaviorEngineTest, ExclusionEndsTheOtherRunningMomentBothWays) {
    auto a = button("A");
    auto b = button("B");
    b.mutualExclusiveWith = std::vector<std::string>{"A"}; // only B names A
    engine.setCurrentBlueprint(blueprintOf({a, b}));

    screen.activate(a, 1000);
    // The end of B is requested although B was never started, so the engine does not check what is
    // running and leaves that to the screen.
    EXPECT_THAT(screen.names(), ElementsAre("end B", "start A"));
    screen.events.clear();
    screen.activate(b, 2000);
    EXPECT_THAT(screen.names(), ElementsAre("end A", "start B"));
}

TEST_F(MomentBehaviorEngineTest, DeactivationLinksWorkOneWayOnly) {
    auto a = button("A");
    a.deactivationLinks = std::vector<std::string>{"id-B"};
    auto b = button("B");
    engine.setCurrentBlueprint(blueprintOf({a, b}));
    screen.activate(a, 0);
    screen.activate(b, 10);
    // Pressing A ends B, but pressing B afterwards does not end A; an exclusion would have worked
    // both ways.
    EXPECT_THAT(screen.names(), ElementsAre("end B", "start A", "start B"));
}

TEST_F(MomentBehaviorEngineTest, NamesMatchEveryButtonOfThatNameButNeverThePressedOne) {
    auto a = button("A");
    // A lists its own name and a name that two buttons share. Its own entry is passed over, and
    // each twin gives one request, hence the two equal ends.
    a.mutualExclusiveWith = std::vector<std::string>{"A", "Twin"};
    auto twin1 = button("Twin");
    twin1.id = "t1";
    auto twin2 = button("Twin");
    twin2.id = "t2";
    engine.setCurrentBlueprint(blueprintOf({twin1, a, twin2}));
    screen.activate(a, 0);
    EXPECT_THAT(screen.names(), ElementsAre("end Twin", "end Twin", "start A"));
}

TEST_F(MomentBehaviorEngineTest, ActivationLinksStartLaterInBlueprintOrderAtThePressTime) {
    auto a = button("A");
    // Listed as C and then B, once by name and once by id. The starts still come as B and then C,
    // because the blueprint sets the order.
    a.activationLinks = std::vector<std::string>{"C", "id-B"};
    engine.setCurrentBlueprint(blueprintOf({a, button("B"), button("C")}));
    screen.activate(a, 4000);
    EXPECT_THAT(screen.names(), ElementsAre("start A"));
    // Just short of the 0.05 second delay, so nothing may have started yet.
    clock->advance(0.049);
    EXPECT_EQ(screen.events.size(), 1u);
    clock->advance(0.001);
    ASSERT_EQ(screen.events.size(), 3u);
    EXPECT_EQ(screen.events[1], (FakeTaggingScreen::Event{"start B", 4000, 0.05}));
    EXPECT_EQ(screen.events[2], (FakeTaggingScreen::Event{"start C", 4000, 0.05}));
}

TEST_F(MomentBehaviorEngineTest, ActivationChainStartsEachStepAFurtherTwentiethOfASecondLater) {
    auto a = button("A");
    a.activationLinks = std::vector<std::string>{"B"};
    auto b = button("B");
    b.activationLinks = std::vector<std::string>{"C"};
    engine.setCurrentBlueprint(blueprintOf({a, b, button("C")}));
    screen.activate(a, 7000);
    clock->advance(1);
    ASSERT_EQ(screen.events.size(), 3u);
    EXPECT_EQ(screen.events[1], (FakeTaggingScreen::Event{"start B", 7000, 0.05}));
    // B starts at 0.05 and C another 0.05 after it. Both keep the timestamp 7000 of the first
    // press, so the delays do not shift the recorded moments.
    EXPECT_NEAR(screen.events[2].when, 0.1, 1e-9);
    EXPECT_EQ(screen.events[2].what, "start C");
    EXPECT_EQ(screen.events[2].atMs, 7000);
}

TEST_F(MomentBehaviorEngineTest, AutomaticDurationEndsAtTheComputedEndTime) {
    auto a = button("A");
    a.durationType = MomentDurationType::autoDuration;
    a.autoDurationSeconds = 10;
    engine.setCurrentBlueprint(blueprintOf({a}));
    screen.activate(a, 5000);
    clock->advance(9.9);
    EXPECT_THAT(screen.names(), ElementsAre("start A"));
    clock->advance(0.2);
    ASSERT_EQ(screen.events.size(), 2u);
    EXPECT_EQ(screen.events[1].what, "end A");
    // Computed from the press, 5000 + 10 × 1000, and not from the moment the timer happened to
    // fire.
    EXPECT_EQ(screen.events[1].atMs, 15000);
    EXPECT_THAT(engine.pendingAutoDurationButtonIds(), IsEmpty());
}

TEST_F(MomentBehaviorEngineTest, PressingAgainReplacesThePendingTimer) {
    auto a = button("A");
    a.durationType = MomentDurationType::autoDuration;
    a.autoDurationSeconds = 10;
    engine.setCurrentBlueprint(blueprintOf({a}));
    screen.activate(a, 5000);
    clock->advance(3);
    // The first press would have ended at 15000. Pressing again drops that timer, so only 8000 +
    // 10000 = 18000 remains.
    screen.activate(a, 8000);
    clock->advance(30);
    std::vector<int64_t> ends;
    for (const auto& e : screen.events)
        if (e.what == "end A") ends.push_back(e.atMs);
    EXPECT_THAT(ends, ElementsAre(18000));
}

TEST_F(MomentBehaviorEngineTest, ZeroOrNegativeDurationEndsAtTheStartAtOnce) {
    for (int64_t seconds : {0, -5}) {
        // A fresh clock for each round starts at zero, which the exact time compared below depends
        // on.
        auto clockHere = std::make_shared<ManualScheduler>();
        MomentBehaviorEngine e{clockHere};
        FakeTaggingScreen s{e, *clockHere, {}};
        auto a = button("A");
        a.durationType = MomentDurationType::autoDuration;
        a.autoDurationSeconds = seconds;
        e.setCurrentBlueprint(blueprintOf({a}));
        s.activate(a, 3000);
        clockHere->advance(0.001);
        ASSERT_EQ(s.events.size(), 2u) << seconds;
        // The end still goes through a timer, one of 0.0001 seconds, so it comes after the start
        // and not inside the press. A negative duration counts as zero, so the end time equals the
        // start.
        EXPECT_EQ(s.events[1], (FakeTaggingScreen::Event{"end A", 3000, 0.0001})) << seconds;
    }
}

TEST_F(MomentBehaviorEngineTest, EventBasedButtonWithDurationGetsNoTimer) {
    auto a = button("A");
    // The duration is set but the type stays event-based, and the type is what decides.
    a.autoDurationSeconds = 10;
    engine.setCurrentBlueprint(blueprintOf({a}));
    screen.activate(a, 0);
    EXPECT_EQ(clock->pending(), 0u);
}

TEST_F(MomentBehaviorEngineTest, HugeDurationSaturatesInsteadOfOverflowing) {
    // Five seconds are 5000 milliseconds, but only 10 are left below the limit, so the result
    // stops there. In the next line the conversion to milliseconds alone would already overflow.
    EXPECT_EQ(MomentBehaviorEngine::autoDurationEnd(INT64_MAX - 10, 5), INT64_MAX);
    EXPECT_EQ(MomentBehaviorEngine::autoDurationEnd(1000, INT64_MAX), INT64_MAX);
    EXPECT_EQ(MomentBehaviorEngine::autoDurationEnd(1000, -3), 1000);
    EXPECT_EQ(MomentBehaviorEngine::autoDurationEnd(1000, 2), 3000);
}

TEST_F(MomentBehaviorEngineTest, EndingByHandCancelsThePendingTimer) {
    auto a = button("A");
    a.durationType = MomentDurationType::autoDuration;
    a.autoDurationSeconds = 10;
    engine.setCurrentBlueprint(blueprintOf({a}));
    screen.activate(a, 0);
    clock->advance(2);
    screen.deactivate("A", 2000);
    // Goes well past the ten seconds at which the timer would have fired, so a leftover timer
    // would show up as a second end.
    clock->advance(20);
    EXPECT_THAT(screen.names(), ElementsAre("start A", "end A"));
}

TEST_F(MomentBehaviorEngineTest, StartTriggersStartLaterAndStopTriggersStopAtOnce) {
    auto a = button("A");
    auto starts = button("Starts");
    starts.activationTrigger = MomentEventTrigger::onMomentStart("id-A");
    auto stops = button("Stops");
    stops.deactivationTrigger = MomentEventTrigger::onMomentStart("id-A");
    engine.setCurrentBlueprint(blueprintOf({a, starts, stops}));
    screen.activate(a, 500);
    // The stop is requested during the press and so precedes the start of A; the triggered start
    // has to wait for the delay.
    EXPECT_THAT(screen.names(), ElementsAre("end Stops", "start A"));
    clock->advance(0.05);
    EXPECT_THAT(screen.names(), ElementsAre("end Stops", "start A", "start Starts"));
}

TEST_F(MomentBehaviorEngineTest, EndTriggersActAtTheEndTime) {
    auto a = button("A");
    auto after = button("After");
    after.activationTrigger = MomentEventTrigger::onMomentEnd("id-A");
    auto with = button("With");
    with.deactivationTrigger = MomentEventTrigger::onMomentEnd("id-A");
    engine.setCurrentBlueprint(blueprintOf({a, after, with}));
    // Ends A without ever having started it; end triggers depend only on the end being reported.
    screen.deactivate("A", 9000);
    EXPECT_THAT(screen.names(), ElementsAre("end A", "end With"));
    EXPECT_EQ(screen.events[1].atMs, 9000);
    clock->advance(0.05);
    ASSERT_EQ(screen.events.size(), 3u);
    EXPECT_EQ(screen.events[2], (FakeTaggingScreen::Event{"start After", 9000, 0.05}));
}

TEST_F(MomentBehaviorEngineTest, CancelAllMeansNoEndReachesTheNextProject) {
    auto a = button("A");
    a.durationType = MomentDurationType::autoDuration;
    a.autoDurationSeconds = 10;
    engine.setCurrentBlueprint(blueprintOf({a}));
    screen.activate(a, 0);
    // The timer is cancelled before the blueprint is taken away, and the 20 seconds that follow
    // would have uncovered an end still waiting.
    engine.cancelAllAutoDurationTimers();
    engine.setCurrentBlueprint(std::nullopt);
    clock->advance(20);
    EXPECT_THAT(screen.names(), ElementsAre("start A"));
    EXPECT_THAT(engine.pendingAutoDurationButtonIds(), IsEmpty());
}

TEST_F(MomentBehaviorEngineTest, TimerOutlivesItsEngineAndStillEndsTheMoment) {
    auto a = button("A");
    a.durationType = MomentDurationType::autoDuration;
    a.autoDurationSeconds = 2;
    // Lives outside the inner block because the callback writes to it after the engine is gone.
    // The timer belongs to the shared clock, and the end is 100 + 2000 = 2100.
    std::vector<int64_t> ends;
    {
        MomentBehaviorEngine shortLived{clock};
        shortLived.setCurrentBlueprint(blueprintOf({a}));
        shortLived.handleMomentActivation(
            a, std::nullopt, "g", 100, [&](const std::string&, std::optional<int64_t> end) { ends.push_back(*end); },
            [](const MomentButton&) {});
    }
    clock->advance(3);
    EXPECT_THAT(ends, ElementsAre(2100));
}

TEST_F(MomentBehaviorEngineTest, LiveCaptureLoopsByNameStopToo) {
    auto a = button("A");
    a.activationLinks = std::vector<std::string>{"B"};
    auto b = button("B");
    b.activationLinks = std::vector<std::string>{"A"};
    engine.setCurrentBlueprint(blueprintOf({a, b}));
    int starts = 0;
    // Refers to itself by reference, as the linked start calls it again later from the scheduler;
    // it therefore has to live until the clock has been advanced.
    std::function<void(const std::string&)> activateLive = [&](const std::string& category) {
        engine.handleMomentActivation(
            category, std::nullopt, "g", 0, [](const std::string&, std::optional<int64_t>) {},
            [&](const MomentButton& linked) { activateLive(linked.name); });
        ++starts;
    };
    activateLive("A");
    clock->advance(5);
    // A starts B, and the link from B back to A is not followed. This shows that the loop is also
    // recognised when presses arrive as category names instead of buttons.
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(clock->pending(), 0u);
}

TEST_F(MomentBehaviorEngineTest, UnknownCategoryIsIgnored) {
    engine.setCurrentBlueprint(blueprintOf({button("A")}));
    int calls = 0;
    engine.handleMomentActivation(
        std::string("Nope"), std::nullopt, "g", 0, [&](const std::string&, std::optional<int64_t>) { ++calls; },
        [&](const MomentButton&) { ++calls; });
    clock->advance(1);
    // Both callbacks share one counter, so zero means that neither an end nor a start was
    // requested.
    EXPECT_EQ(calls, 0);
}

TEST_F(MomentBehaviorEngineTest, LookupByCategoryAppliesTheButtonsRules) {
    auto a = button("A");
    // Category and name differ here, so finding the button by Cat proves that the category is what
    // is looked up. The end is still reported under the name of the other button.
    a.category = "Cat";
    a.name = "Alpha";
    a.deactivationLinks = std::vector<std::string>{"B"};
    engine.setCurrentBlueprint(blueprintOf({a, button("B")}));
    std::vector<std::string> ended;
    engine.handleMomentActivation(
        std::string("Cat"), std::nullopt, "g", 0,
        [&](const std::string& name, std::optional<int64_t>) { ended.push_back(name); }, [](const MomentButton&) {});
    EXPECT_THAT(ended, ElementsAre("B"));
}

TEST_F(MomentBehaviorEngineTest, LinkLoopsStopInsteadOfStartingForever) {
    struct Case {
        const char* label;
        std::function<std::vector<MomentButton>()> buttons;
    };
    // Each case closes its circle in another way: by links alone, by a trigger on the button
    // itself, by links and triggers mixed, and by timers whose ends start the other button.
    const std::vector<Case> cases = {
        {"links A→B→A",
         [] {
             auto a = button("A");
             a.activationLinks = std::vector<std::string>{"B"};
             auto b = button("B");
             b.activationLinks = std::vector<std::string>{"A"};
             return std::vector{a, b};
         }},
        {"trigger naming itself",
         [] {
             auto a = button("A");
             a.activationTrigger = MomentEventTrigger::onMomentStart("id-A");
             return std::vector{a};
         }},
        {"link and trigger A→B→C→A",
         [] {
             auto a = button("A");
             a.activationLinks = std::vector<std::string>{"B"};
             auto b = button("B");
             auto c = button("C");
             c.activationTrigger = MomentEventTrigger::onMomentStart("id-B");
             // Closes the circle: A starts B by its link, B starts C by trigger, and C would start
             // A again.
             a.activationTrigger = MomentEventTrigger::onMomentStart("id-C");
             return std::vector{a, b, c};
         }},
        {"zero durations ending into each other",
         [] {
             auto a = button("A");
             a.durationType = MomentDurationType::autoDuration;
             // A zero duration ends almost at once, so each end would start the other button and
             // the pair would go on without any press.
             a.autoDurationSeconds = 0;
             auto b = button("B");
             b.durationType = MomentDurationType::autoDuration;
             b.autoDurationSeconds = 0;
             b.activationTrigger = MomentEventTrigger::onMomentEnd("id-A");
             a.activationTrigger = MomentEventTrigger::onMomentEnd("id-B");
             return std::vector{a, b};
         }},
    };
    for (const auto& c : cases) {
        auto clockHere = std::make_shared<ManualScheduler>();
        MomentBehaviorEngine e{clockHere};
        FakeTaggingScreen s{e, *clockHere, {}};
        const auto buttons = c.buttons();
        e.setCurrentBlueprint(blueprintOf(buttons));
        s.activate(buttons.front(), 0);
        // At 0.05 seconds a step, an endless loop would make about 100 starts in this time and
        // leave one waiting, so it would fail both checks below.
        clockHere->advance(5);
        EXPECT_EQ(clockHere->pending(), 0u) << c.label;
        EXPECT_LE(s.events.size(), 8u) << c.label;
    }
}

} // namespace
} // namespace vantorel
