#pragma once

#include <functional>
#include <vector>

#include <QMetaObject>
#include <QObject>

namespace vantorel {

class PoppedOutContentPusher;

// Keeps the audience display in step with a presenting screen: whenever one of the observed
// state objects announces a change, the render function runs once on the next turn of the main
// thread, however many changes arrived in between. Main thread only.
class AudienceProjector : public QObject {
    Q_OBJECT
public:
    explicit AudienceProjector(QObject* parent = nullptr);
    ~AudienceProjector() override;

    // Replaces what is observed. Only state objects that announce their changes can be followed;
    // any other source is logged and skipped.
    void observe(const std::vector<QObject*>& sources);
    // Installs the render function (replacing any) and schedules a push unless one is pending.
    void setRenderer(std::function<void()> render);
    // Drops the render function and every subscription.
    void stop();

    bool hasRenderer() const { return static_cast<bool>(render_); }
    bool isPushScheduled() const; // for tests
    int subscriptionCount() const { return static_cast<int>(subscriptions_.size()); } // for tests

private:
    void changeAnnounced();
    void dropSubscriptions();

    std::function<void()> render_;
    std::vector<QMetaObject::Connection> subscriptions_;
    PoppedOutContentPusher* pusher_;
};

} // namespace vantorel
