#pragma once

#include "support/LocalizedError.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// A failure of the core that reaches the user. It carries its key and arguments, renders its own
// message in any locale, and its what() is the English text for the log.
//
// The arguments fill the placeholders of the looked-up text in order ("%@", "%d", "%1$@" …); a
// kind whose payload must be formatted per locale (counts, durations) overrides message().
class LocalizedFailure : public LocalizedError {
public:
    LocalizedFailure(std::string key, std::vector<std::string> arguments = {});

    // The user-facing text in `locale`: the key looked up there, then in English, then the key
    // itself, with the arguments filled in.
    virtual std::string message(std::string_view locale) const;
    // The same in the language the application chose.
    std::string message() const;
};

} // namespace vantorel
