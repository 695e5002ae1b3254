#pragma once

class QPainter;
class QPainterPath;
class QPen;

namespace vantorel {

// Strokes `path` with a pen at most one device pixel wide as the painter draws such a pen, a
// hairline: each segment walked along its major axis, a pixel of coverage shared by the two
// pixels nearest the line, at an opacity of the pen's device width. Drawn here in the plain case
// (see plainPicture) for a solid, undashed, not cosmetic pen, a painter turned, moved and scaled
// alike in both directions, and a path wholly within the picture; false (nothing drawn) where
// the painter must draw it.
bool strokeHairline(QPainter& painter, const QPainterPath& path, const QPen& pen);

} // namespace vantorel
