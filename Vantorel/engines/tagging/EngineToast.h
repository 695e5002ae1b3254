#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/DiagnosticEvent.h"

namespace vantorel {

// A notice for the user from an engine: a localisation key with its arguments and a severity.
// The application routes it to the frontmost window's toasts; an engine without a hook only logs.
struct EngineToast {
    std::string key;
    std::vector<std::string> arguments;
    DiagnosticSeverity severity = DiagnosticSeverity::info;

    bool operator==(const EngineToast&) const = default;
};

using EngineToastHook = std::function<void(const EngineToast&)>;

} // namespace vantorel
