/*
 * Starts an update driver and decides when the prompt for a scheduled update may appear. When the
 * delegate turns a prompt down, it sets a holding flag, which appDidBecomeActive reads on a later
 * activation to bring the prompt up or, if its session is gone, to drop it. A check asked for by
 * the user bypasses the hold. The remaining functions read and format the application's version
 * and build number.
 */
#include "diagnostics/AppUpdateChecker.h"

#include <charconv>

#include <QCoreApplication>

#include "log/DiagnosticLog.h"
#include "diagnostics/ShouldDeferAppPrompts.h"
#include "diagnostics/FeedUpdateDriver.h"

namespace vantorel {

namespace {

// The default argument is evaluated at the call, so the log entry names the caller's source
// position and not this helper's.
void logUpdate(std::string message, std::source_location where = std::source_location::current()) {
    DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app, "update: " + std::move(message),
                       std::nullopt, where);
}

} // namespace

bool UpdatePromptDelegate::shouldHandleShowingScheduledUpdate(bool immediateFocus) const {
    return immediateFocus && !shouldDeferAppPrompts();
}

void UpdatePromptDelegate::willHandleShowingUpdate(bool handleShowing, const std::string& displayVersion) {
    if (handleShowing) return;
    timing.holding = true;
    logUpdate(displayVersion + " held until the coach is back in the app with nothing presented or recording");
}

// Made on the first call and never destroyed, so it stays usable while other statics are torn down
// at exit.
AppUpdateChecker& AppUpdateChecker::shared() {
    static auto* checker = new AppUpdateChecker(std::make_unique<FeedUpdateDriver>(FeedUpdateDriver::defaultOptions()));
    return *checker;
}

AppUpdateChecker::AppUpdateChecker(std::unique_ptr<UpdateDriver> controller) : controller_(std::move(controller)) {
    // Read before the driver starts, so it tells whether an earlier launch happened.
    hadRunBefore_ = controller_->hasLaunchedBefore();
    controller_->start(prompts_);
}

void AppUpdateChecker::appDidBecomeActive() {
    // If prompts still have to wait, the flag stays set and the next activation tries again.
    if (!prompts_.timing.holding || shouldDeferAppPrompts()) return;
    // Cleared before the driver is called, so a hold set during that call is not wiped out.
    prompts_.timing.holding = false;
    if (controller_->sessionInProgress()) {
        logUpdate("held prompt brought up on the coach's return to the app");
        controller_->checkForUpdates();
    } else {
        logUpdate("a held prompt had no session left to bring up");
    }
}

void AppUpdateChecker::checkNow() {
    // Drops any hold, so the next activation does not bring the prompt up a second time.
    prompts_.timing.holding = false;
    controller_->checkForUpdates();
}

std::optional<std::string> AppUpdateChecker::shortVersion() {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) return std::nullopt;
    return version.toStdString();
}

std::optional<std::string> AppUpdateChecker::buildString() {
#ifdef VANTOREL_BUILD_NUMBER
    return std::string(VANTOREL_BUILD_NUMBER);
#else
    return std::nullopt;
#endif
}

std::optional<int64_t> AppUpdateChecker::buildNumber() {
    const auto text = buildString();
    return text ? parseBuildNumber(*text) : std::nullopt;
}

std::string AppUpdateChecker::versionText() { return versionText(shortVersion(), buildString()); }

// "+42" gives 42 and "-7" gives -7, while an empty text, a lone sign, "+-5" and "4a" give nothing.
// The plus is stripped because from_chars does not accept one.
std::optional<int64_t> AppUpdateChecker::parseBuildNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // Parsed with its sign so that the most negative value is in range too.
    const std::string digits = (negative ? "-" : "") + std::string(text);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::string AppUpdateChecker::versionText(const std::optional<std::string>& shortVersion,
                                          const std::optional<std::string>& buildString) {
    // A short version of "2.1" with no build gives "2.1 (build 0)".
    return shortVersion.value_or("0") + " (build " + buildString.value_or("0") + ")";
}

} // namespace vantorel
