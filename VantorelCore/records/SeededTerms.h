#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// Seeded roster names (sports, position groups, positions) in the user's language.
struct SeededTerms {
    // The term's translation; else, for "Name 2", the translation of "Name" with " 2" kept;
    // else the term unchanged (a name the user typed comes back as typed).
    static std::string localized(std::string_view term, std::string_view locale);
};

} // namespace vantorel
