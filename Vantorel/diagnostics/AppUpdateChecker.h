#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/updates/UpdateDriver.h"

namespace vantorel {

struct UpdatePromptTiming {
    bool holding = false; // a prompt is held back until the user returns
};

// Holds update prompts back while the user presents, watches clips in full screen or records.
class UpdatePromptDelegate : public UpdateUserDriverDelegate {
public:
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool shouldHandleShowingScheduledUpdate(bool immediateFocus) const override;
    void willHandleShowingUpdate(bool handleShowing, const std::string& displayVersion) override;
    void didGiveUserAttention() override { timing.holding = false; }
    void willFinishUpdateSession() override { timing.holding = false; }

    UpdatePromptTiming timing;
};

// Starts the update driver with the application and decides when its prompt may appear; also
// the application's version texts.
class AppUpdateChecker {
public:
    static AppUpdateChecker& shared(); // with the feed driver; made while the application starts

    explicit AppUpdateChecker(std::unique_ptr<UpdateDriver> controller);

    bool hadRunBefore() const { return hadRunBefore_; }
    const UpdatePromptDelegate& prompts() const { return prompts_; }
    UpdatePromptDelegate& prompts() { return prompts_; }

    // Every time the application becomes active: brings up a prompt held back earlier.
    void appDidBecomeActive();
    // "Check for Updates…": checks at once, whatever is going on.
    void checkNow();

    static std::optional<std::string> shortVersion();
    static std::optional<std::string> buildString();
    static std::optional<int64_t> buildNumber();
    static std::string versionText();

    // An optional "+" or "-", then decimal digits only, within range.
    static std::optional<int64_t> parseBuildNumber(std::string_view text);
    // "<short> (build <build>)", each "0" when unknown.
    static std::string versionText(const std::optional<std::string>& shortVersion,
                                   const std::optional<std::string>& buildString);

private:
    std::unique_ptr<UpdateDriver> controller_;
    UpdatePromptDelegate prompts_;
    bool hadRunBefore_ = false;
};

} // namespace vantorel
