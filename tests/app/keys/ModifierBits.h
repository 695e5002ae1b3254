#pragma once

#include <cstdint>

#include "keys/KeyChord.h"

namespace vantorel::test {

// The modifier bits, short, as the key tests write their chords.
inline constexpr int64_t kCmd = KeyModifiers::command, kShift = KeyModifiers::shift, kAlt = KeyModifiers::option,
                         kMeta = KeyModifiers::control;

} // namespace vantorel::test
