#include "state/CoverKeys.h"

#include <limits>

#include <QWidget>

#include "keys/KeyHandlers.h"

namespace vantorel {

void coverKeys(QWidget* cover, WindowKeyRouter* router, std::optional<AppScreen> screen,
               WindowKeyRouter::Handler keys) {
    if (cover == nullptr || router == nullptr) return;
    // Keys the cover leaves are consumed as well, so the focused control under it never sees them.
    keys = WindowKeyRouter::modalHandler(std::move(keys));
    // Both registrations are children of the cover and end with it.
    new WindowKeys(cover, router, keys, /*terminal=*/true, /*whileTyping=*/false);
    if (!screen) return;
    HandlesKeysOptions options;
    options.priority = std::numeric_limits<int64_t>::max();
    options.whileTyping = false;
    options.terminal = true;
    new HandlesKeys(cover, router, *screen, std::move(keys), options);
}

} // namespace vantorel
