/*
 * Checks a web feed for a newer build and tells the user about it, on a timer or on request. Both
 * routes end in fetch, which reads the feed on a worker thread and handles the answer back on the
 * driver's own thread. A newer build is kept in offer_, and while it is there no new fetch is
 * made: later checks present the same offer again. Closing the prompt ends the session and clears
 * the offer.
 */
#include "diagnostics/FeedUpdateDriver.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QtConcurrent/QtConcurrent>

#include <nlohmann/json.hpp>

#include "services/AppLanguage.h"
#include "diagnostics/AppUpdateChecker.h"
#include "diagnostics/WebEndpoints.h"
#include "support/HttpClient.h"
#include "support/ServiceResponse.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

struct FeedResult {
    std::optional<UpdateOffer> offer; // none: the check failed
};

// Runs on a worker thread and touches no driver state. Transport errors, rejected responses and
// malformed feeds all end as a result without an offer, which the caller treats as a failed check.
FeedResult readFeed(const std::string& url) {
    try {
        HttpRequest request;
        request.url = url;
        request.timeout = std::chrono::seconds(30);
        const auto response = HttpClient().send(request);
        if (!response) throw HttpTransportError(response.error());
        validateServiceResponse(*response);
        return {FeedUpdateDriver::parseFeed(response->body)};
    } catch (const std::exception&) {
        return {};
    }
}

void presentWithMessageBox(FeedUpdateDriver::Prompt prompt, const UpdateOffer& offer,
                           std::function<void()> dismissed) {
    auto* box = new QMessageBox(QMessageBox::Information, AppLanguage::string("Software Update"), QString());
    box->setAttribute(Qt::WA_DeleteOnClose);
    switch (prompt) {
    case FeedUpdateDriver::Prompt::updateAvailable:
        box->setText(AppLanguage::string("Vantorel %1 is available.").arg(QString::fromStdString(offer.displayVersion)));
        box->setInformativeText(AppLanguage::string("Install it with your system's package manager."));
        break;
    case FeedUpdateDriver::Prompt::upToDate:
        box->setText(AppLanguage::string("You're up to date."));
        break;
    case FeedUpdateDriver::Prompt::checkFailed:
        box->setIcon(QMessageBox::Warning);
        box->setText(AppLanguage::string("Couldn't check for updates. Try again later."));
        break;
    }
    // finished is emitted however the box is closed, so dismissed also runs when the user presses
    // Escape. open returns at once, and the box deletes itself after closing.
    QObject::connect(box, &QMessageBox::finished, box, [dismissed = std::move(dismissed)] { dismissed(); });
    box->open();
}

} // namespace

FeedUpdateDriver::Options FeedUpdateDriver::defaultOptions() {
    return Options{serviceUrl(WebEndpoints::apiBase(), kFeedPath), AppUpdateChecker::buildNumber(),
                   [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }, {}, true};
}

FeedUpdateDriver::FeedUpdateDriver(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
    if (!options_.present) options_.present = presentWithMessageBox;
    // The timer repeats. Its first timeout comes after kFirstCheckDelay, one minute, and the
    // handler then sets the interval to 24 hours.
    connect(&timer_, &QTimer::timeout, this, [this] {
        timer_.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kCheckInterval));
        runScheduledCheck();
    });
}

UpdateOffer FeedUpdateDriver::parseFeed(const std::string& body) {
    // The depth is checked before parsing, so a deeply nested body is turned away before the
    // parser builds it. A missing field makes at throw, which readFeed catches.
    if (jsonNestsDeeperThan(body, kMaxJsonDepth)) throw std::runtime_error("update feed nested too deeply");
    const auto feed = nlohmann::json::parse(body);
    return UpdateOffer{feed.at("version").get<std::string>(), feed.at("build").get<int64_t>()};
}

bool FeedUpdateDriver::hasLaunchedBefore() const { return QSettings().value(kLaunchedBeforeKey, false).toBool(); }

// Stores the launch flag at once, so hasLaunchedBefore returns true from here on. Whoever needs to
// recognise a first launch must ask before calling start. The delegate is kept as a plain pointer
// and must stay alive while the driver may use it.
void FeedUpdateDriver::start(UpdateUserDriverDelegate& delegate) {
    delegate_ = &delegate;
    QSettings().setValue(kLaunchedBeforeKey, true);
    if (options_.scheduleChecks) {
        timer_.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kFirstCheckDelay));
        timer_.start();
    }
}

void FeedUpdateDriver::runScheduledCheck() {
    if (offer_) {
        offerScheduled(); // remind of the update already found
        return;
    }
    fetch(false);
}

void FeedUpdateDriver::checkForUpdates() {
    if (offer_) {
        if (delegate_) delegate_->willHandleShowingUpdate(true, offer_->displayVersion);
        showOffer();
        return;
    }
    fetch(true);
}

// One fetch runs at a time, and a call made during it returns without starting another. The worker
// gets its own copy of the URL. Passing this to then brings the continuation to the driver's
// thread, so the members need no lock.
void FeedUpdateDriver::fetch(bool userInitiated) {
    if (checking_) return;
    checking_ = true;
    QtConcurrent::run([url = options_.feedUrl] { return readFeed(url); })
        .then(this, [this, userInitiated](FeedResult result) {
            checking_ = false;
            // Only a strictly higher build counts: with build 120 installed, 121 is offered and
            // 120 is up to date. If the current build is unknown, nothing counts as newer.
            // Scheduled checks that find nothing or fail stay silent.
            const bool newer = result.offer && options_.currentBuild && result.offer->build > *options_.currentBuild;
            if (newer) {
                offer_ = result.offer;
                if (userInitiated) {
                    if (delegate_) delegate_->willHandleShowingUpdate(true, offer_->displayVersion);
                    showOffer();
                } else {
                    offerScheduled();
                }
            } else if (userInitiated) {
                options_.present(result.offer ? Prompt::upToDate : Prompt::checkFailed, result.offer.value_or(UpdateOffer{}),
                                 [] {});
            }
        });
}

// The delegate decides whether the prompt appears now. If it declines, offer_ stays set, so
// sessionInProgress remains true and a later checkForUpdates shows the offer without a fetch.
void FeedUpdateDriver::offerScheduled() {
    if (!delegate_ || !offer_) return;
    const bool immediateFocus = options_.applicationIsActive && options_.applicationIsActive();
    if (delegate_->shouldHandleShowingScheduledUpdate(immediateFocus)) {
        delegate_->willHandleShowingUpdate(true, offer_->displayVersion);
        showOffer();
    } else {
        delegate_->willHandleShowingUpdate(false, offer_->displayVersion);
    }
}

void FeedUpdateDriver::showOffer() {
    if (promptOpen_) return;
    promptOpen_ = true;
    // The presenter holds this callback for as long as the prompt is open, possibly longer than
    // the driver lives, hence the QPointer. The offer is passed by reference and cleared by
    // finishSession, so a presenter must not use it after calling dismissed.
    options_.present(Prompt::updateAvailable, *offer_, [self = QPointer(this)] {
        if (self) self->finishSession();
    });
}

void FeedUpdateDriver::finishSession() {
    promptOpen_ = false;
    if (delegate_) {
        delegate_->didGiveUserAttention();
        delegate_->willFinishUpdateSession();
    }
    // Cleared last, so sessionInProgress is still true during the delegate's callbacks. The next
    // check then reads the feed afresh.
    offer_.reset();
}

} // namespace vantorel
