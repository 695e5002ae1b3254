#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "services/EngineScheduler.h"
#include "records/Blueprint.h"

namespace vantorel {

// Turns a press of a moment button into the other moments that must stop at once, start
// 0.05 s later, or end by themselves. It never writes moments: every decision goes back to the
// screen through the two callbacks of the call, and it keeps no record of what is running.
class MomentBehaviorEngine : public QObject {
    Q_OBJECT

public:
    // Ends the running moment of the named button at the end time, or at the press's time.
    using DeactivateCallback = std::function<void(const std::string& buttonName, std::optional<int64_t> endMs)>;
    // Starts a moment of the button at the press's time.
    using ActivateCallback = std::function<void(const MomentButton& button)>;

    static constexpr double kLinkDelaySeconds = 0.05;

    explicit MomentBehaviorEngine(std::shared_ptr<EngineScheduler> scheduler = QtEngineScheduler::mainThread(),
                                  QObject* parent = nullptr);
    ~MomentBehaviorEngine() override;

    const std::optional<Blueprint>& currentBlueprint() const { return currentBlueprint_; }
    void setCurrentBlueprint(std::optional<Blueprint> blueprint);

    // The rules for a pressed button; called before the screen writes that button's moment.
    void handleMomentActivation(const MomentButton& moment, const std::optional<std::string>& currentActiveCategory,
                                const std::string& gameId, int64_t timestamp, DeactivateCallback onDeactivate,
                                ActivateCallback onActivate);
    // The same for a button known by its name or category.
    void handleMomentActivation(const std::string& momentCategory,
                                const std::optional<std::string>& currentActiveCategory, const std::string& gameId,
                                int64_t timestamp, DeactivateCallback onDeactivate, ActivateCallback onActivate);
    // The rules that follow the end of the running moment of a category at `timestamp`.
    void handleMomentEnd(const std::string& momentCategory, int64_t timestamp, DeactivateCallback onDeactivate,
                         ActivateCallback onActivate);
    void cancelAllAutoDurationTimers();
    // Drops the button's pending automatic end (its moment was ended another way).
    void cancelAutoDurationTimer(const std::string& buttonId);

    // Button ids with a pending automatic-duration timer. For tests.
    std::vector<std::string> pendingAutoDurationButtonIds() const;

    // End of an automatic duration: start + seconds (raised to 0), saturating instead of overflowing.
    static int64_t autoDurationEnd(int64_t startMs, int64_t seconds);

signals:
    void currentBlueprintChanged();

private:
    struct Chain;

    void scheduleStarts(std::vector<MomentButton> buttons, const std::shared_ptr<Chain>& chain,
                        const ActivateCallback& onActivate);
    void armAutoDuration(const MomentButton& button, int64_t timestamp, const std::shared_ptr<Chain>& pressChain,
                         const DeactivateCallback& onDeactivate);
    void applyTriggers(const std::string& buttonId, bool onStart, const std::shared_ptr<Chain>& chain,
                       const DeactivateCallback& onDeactivate, const ActivateCallback& onActivate);
    std::shared_ptr<Chain> chainFor(const std::string& pressedId);

    std::shared_ptr<EngineScheduler> scheduler_;
    std::optional<Blueprint> currentBlueprint_;
    std::map<std::string, EngineScheduler::TaskId> autoDurationTimers_;
    // The starts that follow one press, while one of its delayed starts runs.
    std::shared_ptr<Chain> runningChain_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vantorel
