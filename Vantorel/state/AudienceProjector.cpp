#include "state/AudienceProjector.h"

#include <QPointer>

#include "log/DiagnosticLog.h"
#include "services/Published.h"

namespace vantorel {

AudienceProjector::~AudienceProjector() { dropSubscriptions(); }

void AudienceProjector::dropSubscriptions() {
    for (const QMetaObject::Connection& connection : subscriptions_) disconnect(connection);
    subscriptions_.clear();
}

void AudienceProjector::observe(const std::vector<QObject*>& sources) {
    dropSubscriptions();
    for (QObject* source : sources) {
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
    if (!pushScheduled_) schedulePush();
}

void AudienceProjector::stop() {
    render_ = nullptr;
    dropSubscriptions();
}

void AudienceProjector::changeAnnounced() {
    if (!render_ || pushScheduled_) return;
    schedulePush();
}

void AudienceProjector::schedulePush() {
    pushScheduled_ = true;
    // Later on the main thread, so every change of this turn is in place and folded into one push.
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<AudienceProjector>(this)] {
            if (!self) return;
            self->pushScheduled_ = false;
            if (self->render_) self->render_();
        },
        Qt::QueuedConnection);
}

} // namespace vantorel
