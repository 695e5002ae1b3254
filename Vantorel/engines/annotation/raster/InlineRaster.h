#pragma once

#include <functional>

namespace vantorel {

// Runs `paint` (painting into pictures, never into a widget) where Qt's raster engine fills
// inline, and answers when it is done. Qt 6.4 splits each fill of more than about a hundred
// spans over QThreadPool::globalInstance() unless the painting thread is one of that pool's
// own: a frame of hundreds of small drawings then pays more in thread hand-offs than in
// filling, and waits behind any long work the pool runs. On a reserved pool thread each fill
// stays on that thread, and the caller waits once for the whole frame. What `paint` reads must
// not change meanwhile: the caller waits, so its own objects do not.
void paintInline(const std::function<void()>& paint);

} // namespace vantorel
