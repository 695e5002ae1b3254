#pragma once

#include <expected>

#include "movie/MediaProbe.h"
#include "movie/VideoThumbnail.h"

struct AVFrame;

namespace vantorel {

// A decoded picture as upright RGBA: fitted inside maxWidth × maxHeight keeping its shape (never
// enlarged), then turned clockwise by `rotationDegrees` (0, 90, 180 or 270).
std::expected<RgbaImage, MediaProbeError> uprightRgba(const AVFrame& frame, int rotationDegrees, int maxWidth,
                                                      int maxHeight);

} // namespace vantorel
