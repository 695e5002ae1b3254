#pragma once

#include "court/CourtSpec.h"

namespace vantorel::CourtLayout {

// The point kept within the court plus a 4-foot margin on every side.
CourtPoint clamp(const CourtSpec& spec, CourtPoint point, bool fullCourt);
// Beyond a sideline, behind the baseline, or (full court) beyond the far baseline.
bool isOutOfBounds(const CourtSpec& spec, CourtPoint point, bool fullCourt);

} // namespace vantorel::CourtLayout
