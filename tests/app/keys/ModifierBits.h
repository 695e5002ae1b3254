#pragma once

#include <cstdint>

#include "keys/KeyChord.h"

namespace vantorel::test {

// The stored modifier bits, short, as the key tests write their chords (control is Ctrl+Alt here).
inline constexpr int64_t kCmd = KeyModifiers::command, kShift = KeyModifiers::shift, kAlt = KeyModifiers::option,
                         kControl = KeyModifiers::control;

} // namespace vantorel::test
