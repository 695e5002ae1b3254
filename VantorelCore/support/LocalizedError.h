#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace vantorel {

// A failure that reaches the user: the application renders `key` with `arguments` in the chosen
// language; `what()` is the English text for the log.
class LocalizedError : public std::runtime_error {
public:
    LocalizedError(std::string key, std::vector<std::string> arguments, const std::string& englishMessage)
        : std::runtime_error(englishMessage), key_(std::move(key)), arguments_(std::move(arguments)) {}

    const std::string& key() const { return key_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    std::string englishMessage() const { return what(); }

private:
    std::string key_;
    std::vector<std::string> arguments_;
};

} // namespace vantorel
