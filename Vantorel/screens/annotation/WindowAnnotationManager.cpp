#include "screens/annotation/WindowAnnotationManager.h"

#include "engines/annotation/AnnotationManager.h"
#include "window/AnnotationWindowServices.h"
#include "window/ProjectContext.h"

namespace vantorel {

AnnotationManager& windowAnnotationManager(ProjectContext& context) {
    if (auto* services = AnnotationWindowServices::of(context.services())) return services->manager();
    static AnnotationManager* loose = new AnnotationManager(nullptr);
    return *loose;
}

} // namespace vantorel
