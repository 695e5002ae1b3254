#include "keys/KeyboardLayout.h"

#include <memory>

#include <xkbcommon/xkbcommon.h>

namespace vantorel {

namespace {

// The layout named by the desktop's XKB settings (XKB_DEFAULT_LAYOUT and friends, else the
// system default); built once, on the first key.
struct Layout {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    Layout() {
        context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (context) keymap = xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    ~Layout() {
        if (keymap) xkb_keymap_unref(keymap);
        if (context) xkb_context_unref(context);
    }
};

const Layout& layout() {
    static const Layout instance;
    return instance;
}

} // namespace

std::string KeyboardLayout::baseCharacter(uint32_t nativeScanCode) {
    if (nativeScanCode == 0) return {};
    const Layout& l = layout();
    if (!l.keymap) return {};
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(l.keymap, nativeScanCode, 0, 0, &syms);
    if (count != 1) return {};
    char buffer[16] = {};
    const int written = xkb_keysym_to_utf8(syms[0], buffer, sizeof buffer);
    if (written <= 1) return {};
    return std::string(buffer);
}

} // namespace vantorel
