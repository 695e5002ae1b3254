#pragma once

namespace vantorel {

class AnnotationManager;
class ProjectContext;

// The project window's annotation manager; a window built without annotation services (some
// tests) gets one of its own that saves nowhere.
AnnotationManager& windowAnnotationManager(ProjectContext& context);

} // namespace vantorel
