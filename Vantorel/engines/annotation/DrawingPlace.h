#pragma once

#include <optional>
#include <string>

namespace vantorel {

class Annotation;

// The video surface a set of drawings belongs to: a camera angle of a game, or a playlist or
// playbook item ("item_…").
struct AnnotationSurface {
    std::string angleId;
    std::optional<std::string> gameId;
    bool operator==(const AnnotationSurface&) const = default;
};

// The screen whose canvas an interaction happens in; several may show one surface at once.
enum class DrawingHost { annotationTab, velView, floatingWindow, playlist, playbook };

struct DrawingPlace {
    DrawingHost host = DrawingHost::annotationTab;
    AnnotationSurface surface;
    bool operator==(const DrawingPlace&) const = default;
};

// A drawing's surface; an item's drawing has no game, whatever it stores.
AnnotationSurface surfaceOf(const Annotation& annotation);
bool sameSurface(const Annotation& a, const Annotation& b);

} // namespace vantorel

template <>
struct std::hash<vantorel::AnnotationSurface> {
    size_t operator()(const vantorel::AnnotationSurface& s) const noexcept {
        return std::hash<std::string>{}(s.angleId) ^ (s.gameId ? std::hash<std::string>{}(*s.gameId) * 31 : 7);
    }
};
