#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QRect>

#include "diagnostics/ReleaseNotesAPI.h"
#include "diagnostics/WhatsNewModel.h"
#include "diagnostics/WhatsNewSchedule.h"
#include "diagnostics/WhatsNewWindow.h"

class QSettings;

namespace vantorel {


// Shows the release notes of a new build once after an update, and on demand from the menu.
// Main thread only.
class WhatsNewController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kHighestSeenBuildKey = "whatsNewHighestSeenBuild";
    static constexpr std::chrono::seconds kFetchTimeout{10};

    // Blocking; runs on a worker thread. Throws as ReleaseNotesAPI::fetch does.
    using Fetch = std::function<PublishedReleaseNotes(const std::string& version)>;

    static WhatsNewController& shared(); // fetches from the web service with a 10 s time-out

    WhatsNewController(Fetch fetch, std::unique_ptr<QSettings> defaults, QObject* parent = nullptr);
    ~WhatsNewController() override;

    // Once per launch, when launching has finished and build and version are known.
    void launchCheck(int64_t build, const std::string& version, bool hadRunBefore, bool relaunching);
    // "What's New in Vantorel": the notes of the running version, fetched afresh.
    void showOnDemand();

    void present(WhatsNewModel::State state, const std::string& version, std::optional<int64_t> build);
    void load(const std::string& version, std::optional<int64_t> build);
    void retry(const std::string& version, std::optional<int64_t> build);
    void closeWindow();

    // The window's notifications.
    void windowWillClose();
    void windowDidResize();

    std::optional<int64_t> highestSeenBuild() const;

    WhatsNewModel& model() { return model_; }
    WhatsNewWindow* window() const { return window_; }
    std::optional<int64_t> showing() const { return showing_; }
    bool hasPendingFetch() const { return loading_ != nullptr; } // for tests

    static WhatsNewWindow* makeWindow(WhatsNewModel& model, std::function<void()> onRetry,
                                      std::function<void()> onClose);

    // Where a window's top edge goes so that its lower edge stays on the visible frame; none
    // when it already fits.
    static std::optional<int> keptOnScreenTop(const QRect& window, const QRect& visibleFrame);

private:
    using Token = std::shared_ptr<std::atomic<bool>>; // set when the fetch is cancelled

    struct Outcome {
        std::optional<PublishedReleaseNotes> notes;
        std::exception_ptr failure;
    };

    Token startFetch(const std::string& version, std::function<void(Outcome)> done);
    void cancelPending();
    void storeSeen(int64_t build);

    Fetch fetch_;
    std::unique_ptr<QSettings> defaults_;
    WhatsNewModel model_;
    QPointer<WhatsNewWindow> window_;
    Token loading_;
    std::optional<int64_t> showing_;
};

} // namespace vantorel
