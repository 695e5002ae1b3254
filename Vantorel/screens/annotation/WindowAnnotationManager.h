#pragma once

#include <functional>

#include "engines/annotation/DrawingPlace.h"
#include "state/KeyBundles.h"

namespace vantorel {

class AnnotationManager;
class ProjectContext;
class SyncedVideoPlayerManager;

// The project window's annotation manager; a window built without annotation services (some
// tests) gets one of its own that saves nowhere.
AnnotationManager& windowAnnotationManager(ProjectContext& context);

// The drawing and transport keys of one drawing surface: the five tool keys, keyframe steps, and
// Return and Escape for the gesture pending on `host` only. `seekMs` moves the players.
AnnotationKeys annotationKeys(AnnotationManager& manager, SyncedVideoPlayerManager& players, DrawingHost host,
                              std::function<void(double ms)> seekMs);

} // namespace vantorel
