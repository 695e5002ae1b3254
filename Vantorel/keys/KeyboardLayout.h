#pragma once

#include <cstdint>
#include <string>

namespace vantorel {

// The keyboard layout's own view of a key, which Qt does not give: the character a key types
// without Shift ("1" for the key whose shifted character is "!").
struct KeyboardLayout {
    // The first layout's level-one character of an X/evdev key code; "" when the code is 0,
    // unknown, or the key types no character.
    static std::string baseCharacter(uint32_t nativeScanCode);
};

} // namespace vantorel
