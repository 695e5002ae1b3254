#pragma once

#include "court/CourtMap.h"
#include "plays/PlayDocument.h"

namespace vantorel::CourtFraming {

// The default framing of a play document: its tokens (where they stand in each frame and where its
// actions leave them, and the ball) and its marks (action paths, freehand, shapes, labels).
CourtRect rect(const PlayDocument& document);

} // namespace vantorel::CourtFraming
