#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/DiagnosticEvent.h"

namespace vantorel {

// One kind of problem found in log lines: how often, and when first and last.
struct ProblemGroup {
    DiagnosticSeverity severity = DiagnosticSeverity::warning;
    std::string subsystem; // the tag as written ("Database")
    std::string location;
    std::string message; // masked
    std::optional<std::string> hint;
    int64_t count = 1;
    std::string firstSeen; // "HH:mm:ss", in reading order
    std::string lastSeen;
    bool operator==(const ProblemGroup&) const = default;
};

// Condenses the warnings, errors and critical events of log lines into problem groups. Pure.
struct DiagnosticDigest {
    struct Entry {
        std::string time;
        DiagnosticSeverity severity = DiagnosticSeverity::info;
        std::string subsystem;
        std::string location;
        std::string message;
        std::optional<std::string> hint;
        bool operator==(const Entry&) const = default;
    };

    // One line of the log file; none for captured output and lines not in the log's form.
    static std::optional<Entry> parse(std::string_view line);
    // Identifiers become "<id>", decimal numbers and whole numbers standing alone "<n>".
    static std::string normalized(std::string_view message);
    // Most severe first, then most frequent; ties keep the order first seen.
    static std::vector<ProblemGroup> problems(const std::vector<std::string_view>& lines);
    // "2 critical · 3 errors" or "none".
    static std::string summary(const std::vector<ProblemGroup>& groups);
    // The "Problems" section of the diagnostic report, without its heading.
    static std::string text(const std::vector<ProblemGroup>& groups);
};

} // namespace vantorel
