#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/Layer.h"
#include "records/Moment.h"
#include "records/Note.h"

namespace vantorel {

// SportsCode XML, the exchange format of another maker's analysis software: the writer, and the
// core's reader.
namespace Sportscode {

inline constexpr const char* kUnknownCode = "Unknown";
inline constexpr int kUnknownChannel = 32768;

struct ExportOptions {
    bool includeLayers = true;
    bool includeNotes = true;
    bool operator==(const ExportOptions&) const = default;
};

struct ExportSummary {
    int64_t instanceCount = 0;
    int64_t codeCount = 0;
    bool operator==(const ExportSummary&) const = default;
};

struct ParsedLabel {
    std::string group;
    std::string text;
    bool operator==(const ParsedLabel&) const = default;
};

struct ParsedInstance {
    std::string id;
    std::string code;
    int64_t startMs = 0;
    int64_t endMs = 0;
    std::vector<ParsedLabel> labels;
    std::optional<std::string> freeText;
    bool operator==(const ParsedInstance&) const = default;
};

struct ParsedRow {
    std::string code;
    int64_t sortOrder = 0;
    int64_t r = 0, g = 0, b = 0;
    bool operator==(const ParsedRow&) const = default;
    // "FF8000": 16-bit channels scaled down, each held to 0…255.
    std::string hex() const;
};

struct ParsedFile {
    std::vector<ParsedInstance> instances;
    std::vector<ParsedRow> rows;
    int64_t skippedLabels = 0;
    int64_t unnamedInstances = 0;

    std::map<std::string, std::string> colors() const; // first row of a code wins
    std::vector<std::string> codes() const;            // order of first appearance
    struct LabelGroup {
        std::string group;
        std::vector<std::string> values; // distinct, in order of first appearance
        bool operator==(const LabelGroup&) const = default;
    };
    // The labels' distinct groups in order of first appearance over all instances.
    std::vector<LabelGroup> labelVocabulary() const;
};

struct ImportError {
    enum class Kind { unreadable, notXML, noInstances };
    Kind kind = Kind::noInstances;
    std::string detail;
    bool operator==(const ImportError&) const = default;
    std::string message(std::string_view locale) const;
};

struct Document {
    std::string xml;
    ExportSummary summary;
};

Document document(const std::vector<Moment>& moments, const std::map<std::string, std::vector<Layer>>& layers,
                  const std::map<std::string, std::vector<Note>>& notes,
                  const std::map<std::string, std::string>& colors, const ExportOptions& options);
std::map<std::string, std::string> colorsFromMoments(const std::vector<Moment>& moments);

std::expected<ParsedFile, ImportError> parseFile(const std::filesystem::path& file);
std::expected<ParsedFile, ImportError> parse(std::string_view bytes);

// "#5adc8c" → 16-bit channels; unknownColor for anything else.
std::array<int, 3> channels(std::string_view hex);
// Whole ms, halves away from zero; negative, non-finite or past int64 give 0.
int64_t milliseconds(double seconds);
// The five XML escapes, with the characters XML 1.0 forbids dropped.
std::string escaped(std::string_view text);
// "%02X%02X%02X" of channels, scaled down from 16 bits when any is 256 or more.
std::string hexColor(int64_t r, int64_t g, int64_t b);

} // namespace Sportscode
} // namespace vantorel
