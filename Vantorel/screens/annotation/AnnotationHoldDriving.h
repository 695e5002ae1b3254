#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

namespace vantorel {

class AnnotationHoldRuntime;
class AnnotationManager;
class SyncedVideoPlayerManager;

// Keeps a hold runtime attached to the synchronised engine while `view` is on screen: attached
// on show, attached again when the shown angle or game changes (or the re-arm key does), reset
// on hide.
class AnnotationHoldDriving : public QObject {
    Q_OBJECT
public:
    AnnotationHoldDriving(AnnotationHoldRuntime& runtime, AnnotationManager& manager, SyncedVideoPlayerManager& engine,
                          QWidget* view, std::function<bool()> isEligible = {});

    void arm();
    void setRearmKey(bool key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void engineChanged();

    QPointer<AnnotationHoldRuntime> runtime_;
    QPointer<AnnotationManager> manager_;
    QPointer<SyncedVideoPlayerManager> engine_;
    QPointer<QWidget> view_;
    std::function<bool()> isEligible_;
    bool rearmKey_ = false;
    std::string armedAngle_;
    std::optional<std::string> armedGame_;
};

} // namespace vantorel
