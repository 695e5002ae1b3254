/*
 * Turns change announcements of state objects into calls of one render function. observe connects
 * each usable source to changeAnnounced, which asks the pusher for a push, and the pusher later
 * calls whatever render_ holds by then. observe and setRenderer may come in either order, since
 * changes without a renderer are ignored and setting one schedules a push itself.
 */
#include "state/AudienceProjector.h"

#include "log/DiagnosticLog.h"
#include "services/Published.h"
#include "ui/PoppedOutContentPusher.h"

namespace vantorel {

// Later on the main thread, so every change of this turn is in place and folded into one push.
AudienceProjector::AudienceProjector(QObject* parent)
    : QObject(parent), pusher_(new PoppedOutContentPusher([this] {
          // stop may have cleared the function between the scheduling and this call.
          if (render_) render_();
      }, this)) {}

AudienceProjector::~AudienceProjector() { dropSubscriptions(); }

bool AudienceProjector::isPushScheduled() const { return pusher_->isPushScheduled(); }

void AudienceProjector::dropSubscriptions() {
    for (const QMetaObject::Connection& connection : subscriptions_) disconnect(connection);
    subscriptions_.clear();
}

void AudienceProjector::observe(const std::vector<QObject*>& sources) {
    // Old connections go first, otherwise a source observed again would announce each change
    // twice.
    dropSubscriptions();
    for (QObject* source : sources) {
        // A null source also casts to null, so the log text below has to test source itself.
        auto* observable = qobject_cast<SessionObject*>(source);
        if (!observable) {
            QString type = source ? QString::fromLatin1(source->metaObject()->className()) : QStringLiteral("null");
            type = type.section(QStringLiteral("::"), -1);
            DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                               "AudienceProjector could not observe " + type.toStdString() +
                                   " \u2014 projection will not follow it");
            continue;
        }
        subscriptions_.push_back(connect(observable, &SessionObject::changed, this, &AudienceProjector::changeAnnounced));
    }
}

void AudienceProjector::setRenderer(std::function<void()> render) {
    render_ = std::move(render);
    pusher_->viewUpdated();
}

void AudienceProjector::stop() {
    render_ = nullptr;
    dropSubscriptions();
}

void AudienceProjector::changeAnnounced() {
    if (render_) pusher_->viewUpdated();
}

} // namespace vantorel
