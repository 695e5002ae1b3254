#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QTimer>

#include "platform/updates/UpdateDriver.h"

namespace vantorel {

// A version the maker offers, read from the update feed.
struct UpdateOffer {
    std::string displayVersion;
    int64_t build = 0;
};

// Linux has no in-place updater: this driver reads the maker's feed and tells the user that a
// newer version exists; the system's package manager installs it.
class FeedUpdateDriver : public QObject, public UpdateDriver {
    Q_OBJECT
public:
    static constexpr const char* kFeedPath = "v1/downloads/linux/latest";
    static constexpr const char* kLaunchedBeforeKey = "updaterHasLaunchedBefore";
    static constexpr std::chrono::hours kCheckInterval{24};
    static constexpr std::chrono::minutes kFirstCheckDelay{1};

    enum class Prompt { updateAvailable, upToDate, checkFailed };
    // Shows a prompt and calls `dismissed` once the user has closed it.
    using Presenter = std::function<void(Prompt, const UpdateOffer&, std::function<void()> dismissed)>;

    struct Options {
        std::string feedUrl;
        std::optional<int64_t> currentBuild;
        std::function<bool()> applicationIsActive;
        Presenter present; // a message box when none is given
        bool scheduleChecks = true;
    };

    static Options defaultOptions();
    explicit FeedUpdateDriver(Options options, QObject* parent = nullptr);

    bool hasLaunchedBefore() const override;
    void start(UpdateUserDriverDelegate& delegate) override;
    bool sessionInProgress() const override { return offer_.has_value(); }
    void checkForUpdates() override;

    // One scheduled (not user-initiated) look at the feed; the timer calls it.
    void runScheduledCheck();
    bool checking() const { return checking_; } // for tests

    // The feed's answer: {"version": text, "build": integer}; throws when it is not that.
    static UpdateOffer parseFeed(const std::string& body);

private:
    void fetch(bool userInitiated);
    void offerScheduled();
    void showOffer();
    void finishSession();

    Options options_;
    UpdateUserDriverDelegate* delegate_ = nullptr;
    std::optional<UpdateOffer> offer_;
    bool checking_ = false;
    bool promptOpen_ = false;
    QTimer timer_;
};

} // namespace vantorel
