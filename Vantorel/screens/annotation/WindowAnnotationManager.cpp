/*
 * Finds the annotation manager that belongs to a project window and wires a drawing surface's keys
 * to it and to the players. The key callbacks hold guarded pointers and look at the managers'
 * state only when a key is pressed, so the bundle can be built once and kept.
 */
#include "screens/annotation/WindowAnnotationManager.h"

#include <QPointer>

#include "engines/annotation/AnnotationManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "records/PlayerTimes.h"
#include "window/AnnotationWindowServices.h"
#include "window/ProjectContext.h"

namespace vantorel {

AnnotationManager& windowAnnotationManager(ProjectContext& context) {
    // The fallback is made on first need and never deleted, so a reference to it stays valid until
    // the process ends; later calls get the same object.
    if (auto* services = AnnotationWindowServices::of(context.services())) return services->manager();
    static AnnotationManager* loose = new AnnotationManager(nullptr);
    return *loose;
}

namespace {

// An action that is none of the four names gives select, so the pointer key needs no case of its
// own.
AnnotationToolType annotationKeyTool(const std::string& action) {
    if (action == "toolArrow") return AnnotationToolType::arrow;
    if (action == "toolPen") return AnnotationToolType::pen;
    if (action == "toolCircle") return AnnotationToolType::circle;
    if (action == "toolRectangle") return AnnotationToolType::rectangle;
    return AnnotationToolType::select;
}

} // namespace

AnnotationKeys annotationKeys(AnnotationManager& manager, SyncedVideoPlayerManager& players, DrawingHost host,
                              std::function<void(double ms)> seekMs) {
    AnnotationKeys keys;
    // A QPointer turns null when its object is destroyed. The callbacks may outlive either
    // manager, so each one tests its pointer before using it.
    QPointer<AnnotationManager> drawings(&manager);
    QPointer<SyncedVideoPlayerManager> transport(&players);
    keys.transport.isPlaying = [transport] { return transport && transport->isPlaying(); };
    keys.transport.togglePlayPause = [transport] {
        if (transport) transport->togglePlayPause();
    };
    keys.transport.seekBy = [transport](double s) {
        if (transport) transport->skip(s);
    };
    // A paused step moves whole frames of the footage, never a fixed time that can land on
    // the frame already shown.
    keys.transport.stepByTime = [transport](double s) {
        if (transport)
            transport->step(static_cast<int>(VideoTransportKeys::frameCount(s, transport->detectedFrameRate())));
    };
    keys.transport.toggleMute = [transport] {
        if (transport) transport->toggleMute();
    };
    keys.tool = [drawings](const std::string& action) {
        if (drawings) drawings->chooseTool(annotationKeyTool(action), false);
    };
    // The result is true only after a seek; with no keyframe on that side nothing moves. seekMs is
    // called without a test, so it must not be empty.
    keys.stepKeyframe = [drawings, seekMs](bool forward) {
        if (!drawings) return false;
        const auto to = drawings->neighbourKeyframeTime(forward);
        if (!to) return false;
        seekMs(*to);
        return true;
    };
    // With nothing pending on this host the answer is false before finishPendingClicks is asked,
    // so a gesture on another surface does not answer this surface's keys.
    keys.inProgress = [drawings, host](bool isReturn) {
        if (!drawings || !drawings->hasPendingClicks(host)) return false;
        return drawings->finishPendingClicks(isReturn, host);
    };
    return keys;
}

} // namespace vantorel
