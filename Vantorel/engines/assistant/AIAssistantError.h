#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "records/LocalizedFailure.h"

namespace vantorel {

// Why a message to the assistant got no reply, when the reason is the client's own: a tool round
// failed, the last answer held no reply, or lookups were asked for with nothing to answer them.
class AIAssistantError : public LocalizedFailure {
public:
    enum class Kind { afterLookup, noAnswer, noToolRunner };

    static AIAssistantError afterLookup(std::exception_ptr underlying);
    static AIAssistantError noAnswer();
    static AIAssistantError noToolRunner();

    Kind kind() const { return kind_; }
    // The failure that ended a tool round; null for the other kinds.
    const std::exception_ptr& underlying() const { return underlying_; }

    // In `locale`'s language; a failed round says what its own failure says.
    std::string message(std::string_view locale) const override;
    using LocalizedFailure::message;

private:
    AIAssistantError(Kind kind, std::string key, std::vector<std::string> arguments, std::exception_ptr underlying);

    Kind kind_;
    std::exception_ptr underlying_;
};

// The user-facing text of a failure of an assistant request in `locale`'s language: a refused
// request gives the service's detail when it sent one.
std::string assistantFailureMessage(const std::exception_ptr& failure, std::string_view locale);

} // namespace vantorel
