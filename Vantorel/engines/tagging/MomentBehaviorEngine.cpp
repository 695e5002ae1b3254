/*
 * Applies a blueprint's links, triggers and automatic durations to one press or one end. Stops are
 * sent through the callback during the call, while starts and automatic ends are handed to the
 * scheduler and reach the callback later. A chain object travels with the delayed work and is made
 * current while that work runs, so a press made from inside a callback joins the chain that caused
 * it. The timers are kept by button id, so that the end of a moment can cancel its own.
 */
#include "engines/tagging/MomentBehaviorEngine.h"

#include <limits>
#include <set>

#include "support/DiagnosticEvent.h"
#include "engines/tagging/ButtonLookup.h"

namespace vantorel {

// Everything that follows from one press: the buttons whose rules have run, so that links or
// triggers that lead back to one of them (a loop) stop instead of starting moments forever.
struct MomentBehaviorEngine::Chain {
    // An id is added when its button is pressed, not when its start is scheduled, so a button can
    // be scheduled twice before it is handled; the count of starts limits that case.
    std::set<std::string> handled;
    int starts = 0;
};

namespace {

constexpr int kMaxStartsPerPress = 1000;
// A timer of zero or less fires at once, on a later turn.
constexpr double kImmediateTimerSeconds = 0.0001;

// The default argument is evaluated at the call, so the report names the place that warned and not
// this helper.
void warn(std::string message, std::source_location where = std::source_location::current()) {
    CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::moments, std::move(message),
                            std::nullopt, where);
}

} // namespace

MomentBehaviorEngine::MomentBehaviorEngine(std::shared_ptr<EngineScheduler> scheduler, QObject* parent)
    : QObject(parent), scheduler_(std::move(scheduler)) {}

// No task is cancelled here. Those still pending run later, find alive_ expired, and call back
// without touching the members.
MomentBehaviorEngine::~MomentBehaviorEngine() = default;

// Timers and delayed starts already scheduled carry on after the change, with the names and
// buttons they captured.
void MomentBehaviorEngine::setCurrentBlueprint(std::optional<Blueprint> blueprint) {
    currentBlueprint_ = std::move(blueprint);
    emit currentBlueprintChanged();
}

int64_t MomentBehaviorEngine::autoDurationEnd(int64_t startMs, int64_t seconds) {
    if (seconds <= 0) return startMs;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Both limits are tested before the arithmetic, so neither the product nor the sum can
    // overflow. A start of 5000 with 3 seconds gives 8000.
    if (seconds > kMax / 1000) return kMax;
    const int64_t duration = seconds * 1000;
    return startMs > kMax - duration ? kMax : startMs + duration;
}

// A press made while delayed work runs joins that work's chain; otherwise a new chain begins. An
// empty id joins without marking a button as handled.
std::shared_ptr<MomentBehaviorEngine::Chain> MomentBehaviorEngine::chainFor(const std::string& pressedId) {
    auto chain = runningChain_ ? runningChain_ : std::make_shared<Chain>();
    if (!pressedId.empty()) chain->handled.insert(pressedId);
    return chain;
}

void MomentBehaviorEngine::handleMomentActivation(const MomentButton& pressed, const std::optional<std::string>&,
                                                  const std::string&, int64_t timestamp,
                                                  DeactivateCallback onDeactivate, ActivateCallback onActivate) {
    const MomentButton moment = pressed; // a callback may replace the blueprint the button came from
    if (!currentBlueprint_) {
        warn("No blueprint loaded, skipping behavior checks");
        return;
    }
    const auto chain = chainFor(moment.id);
    for (const auto& button : moment.buttonsToDeactivate(*currentBlueprint_)) onDeactivate(button.name, std::nullopt);

    // Link starts and trigger starts share this press's chain, and so one limit.
    scheduleStarts(moment.buttonsToActivate(*currentBlueprint_), chain, onActivate);

    if (moment.durationType == MomentDurationType::autoDuration && moment.autoDurationSeconds)
        armAutoDuration(moment, timestamp, chain, onDeactivate);

    applyTriggers(moment.id, true, chain, onDeactivate, onActivate);
}

void MomentBehaviorEngine::handleMomentActivation(const std::string& momentCategory,
                                                  const std::optional<std::string>& currentActiveCategory,
                                                  const std::string& gameId, int64_t timestamp,
                                                  DeactivateCallback onDeactivate, ActivateCallback onActivate) {
    const MomentButton* button =
        currentBlueprint_ ? ButtonLookup::firstNamed(momentCategory, currentBlueprint_->moments) : nullptr;
    if (!button) {
        warn("Moment button not found in blueprint");
        return;
    }
    const MomentButton copy = *button; // the callbacks may replace the blueprint
    handleMomentActivation(copy, currentActiveCategory, gameId, timestamp, std::move(onDeactivate),
                           std::move(onActivate));
}

void MomentBehaviorEngine::handleMomentEnd(const std::string& momentCategory, int64_t,
                                           DeactivateCallback onDeactivate, ActivateCallback onActivate) {
    if (!currentBlueprint_) return;
    const MomentButton* button = ButtonLookup::firstNamed(momentCategory, currentBlueprint_->moments);
    if (!button) return;
    const std::string id = button->id;
    // The timer goes before the triggers run, or it would later end a moment that is already over.
    if (const auto it = autoDurationTimers_.find(id); it != autoDurationTimers_.end()) {
        scheduler_->cancel(it->second);
        autoDurationTimers_.erase(it);
    }
    // An end is not a press, so no button is marked as handled; the triggers still join a running
    // chain if there is one.
    applyTriggers(id, false, chainFor({}), onDeactivate, onActivate);
}

// Only automatic ends are dropped; link and trigger starts already scheduled still run.
void MomentBehaviorEngine::cancelAllAutoDurationTimers() {
    for (const auto& [id, task] : autoDurationTimers_) scheduler_->cancel(task);
    autoDurationTimers_.clear();
}

void MomentBehaviorEngine::cancelAutoDurationTimer(const std::string& buttonId) {
    const auto it = autoDurationTimers_.find(buttonId);
    if (it == autoDurationTimers_.end()) return;
    scheduler_->cancel(it->second);
    autoDurationTimers_.erase(it);
}

std::vector<std::string> MomentBehaviorEngine::pendingAutoDurationButtonIds() const {
    std::vector<std::string> ids;
    for (const auto& [id, task] : autoDurationTimers_) ids.push_back(id);
    return ids;
}

void MomentBehaviorEngine::scheduleStarts(std::vector<MomentButton> buttons, const std::shared_ptr<Chain>& chain,
                                          const ActivateCallback& onActivate) {
    // Suppose A and B activate each other. Pressing A marks A and schedules B; when B's start
    // leads to its press, B joins the same chain, finds A handled and skips it. The count rises as
    // a start is let through, so the limit also covers starts that have not run yet.
    std::erase_if(buttons, [&](const MomentButton& b) {
        if (!chain->handled.contains(b.id) && chain->starts < kMaxStartsPerPress) {
            ++chain->starts;
            return false;
        }
        warn("Links of the blueprint start \"" + b.name + "\" again within one press; start skipped");
        return true;
    });
    if (buttons.empty()) return;
    // The delayed starts belong to this press's chain, so that their own starts are checked.
    std::weak_ptr<bool> alive = alive_;
    scheduler_->schedule(kLinkDelaySeconds, [this, alive, chain, onActivate, buttons = std::move(buttons)] {
        if (alive.expired()) {
            // The starts are still delivered after the engine is gone, but without a chain.
            for (const auto& button : buttons) onActivate(button);
            return;
        }
        // The chain is current only while these callbacks run. The earlier value is put back
        // instead of null, so that nested runs keep their own chain. A callback may destroy the
        // engine, hence the second check before the member is written.
        const auto previous = std::exchange(runningChain_, chain);
        for (const auto& button : buttons) onActivate(button);
        if (!alive.expired()) runningChain_ = previous;
    });
}

void MomentBehaviorEngine::armAutoDuration(const MomentButton& button, int64_t timestamp,
                                           const std::shared_ptr<Chain>& pressChain,
                                           const DeactivateCallback& onDeactivate) {
    // The caller has checked that the seconds are set.
    const int64_t seconds = *button.autoDurationSeconds;
    // A button has at most one pending end, so a second press replaces the first timer.
    if (const auto it = autoDurationTimers_.find(button.id); it != autoDurationTimers_.end())
        scheduler_->cancel(it->second);
    // The end is fixed from the press's time, so a timer that fires late does not lengthen the
    // moment.
    const int64_t endMs = autoDurationEnd(timestamp, seconds);
    // A moment that ends at once belongs to the press, so that end triggers cannot loop.
    const auto chain = seconds <= 0 ? pressChain : nullptr;
    std::weak_ptr<bool> alive = alive_;
    const double interval = seconds <= 0 ? kImmediateTimerSeconds : static_cast<double>(seconds);
    // The id is known only after scheduling, when the lambda already exists; the shared holder
    // lets the lambda read it later and recognise its own entry in the map.
    auto task = std::make_shared<EngineScheduler::TaskId>(0);
    *task = scheduler_->schedule(
        interval, [this, alive, chain, task, onDeactivate, id = button.id, name = button.name, endMs] {
            if (alive.expired()) {
                onDeactivate(name, endMs);
                return;
            }
            // For durations above zero the chain is null, so an end handled in this callback
            // begins a fresh one. Timed buttons can therefore start each other again and again,
            // each round after a real wait.
            const auto previous = std::exchange(runningChain_, chain);
            onDeactivate(name, endMs);
            if (alive.expired()) return;
            runningChain_ = previous;
            // A press during the callback may have armed a new timer for the button: keep that one.
            const auto it = autoDurationTimers_.find(id);
            if (it != autoDurationTimers_.end() && it->second == *task) autoDurationTimers_.erase(it);
        });
    autoDurationTimers_[button.id] = *task;
}

void MomentBehaviorEngine::applyTriggers(const std::string& buttonId, bool onStart,
                                         const std::shared_ptr<Chain>& chain, const DeactivateCallback& onDeactivate,
                                         const ActivateCallback& onActivate) {
    if (!currentBlueprint_) return;
    const auto kind = onStart ? MomentEventTrigger::Kind::onMomentStart : MomentEventTrigger::Kind::onMomentEnd;
    const auto buttons = currentBlueprint_->moments; // the callbacks may replace the blueprint
    for (const auto& b : buttons) {
        // Both triggers of a button are tested on their own. A start is delayed and checked
        // against the chain, while a stop goes out during this loop.
        if (b.activationTrigger.kind == kind && b.activationTrigger.buttonId == buttonId)
            scheduleStarts({b}, chain, onActivate);
        if (b.deactivationTrigger.kind == kind && b.deactivationTrigger.buttonId == buttonId)
            onDeactivate(b.name, std::nullopt);
    }
}

} // namespace vantorel
