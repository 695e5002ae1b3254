#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/Blueprint.h"
#include "records/LocalizedFailure.h"

namespace vantorel {

// The blueprint file: one JSON object, keys sorted, two-space pretty printing with " : ",
// dates as seconds since 2001, absent values left out, "/" written as "\/".
struct BlueprintFile {
    static constexpr const char* kFileExtension = "vantorel-blueprint";
    // Longer automatic durations are unreadable in a file: a day covers any recording, and the
    // end of a moment (start + duration) must stay within 64-bit milliseconds.
    static constexpr int64_t kMaxAutoDurationSeconds = 24 * 60 * 60;

    // What an imported blueprint may hold: far more than a canvas shows, and small enough that
    // checking its links stays instant.
    static constexpr size_t kMaxImportedButtons = 2'000;
    static constexpr size_t kMaxImportedLinks = 20'000;

    // The file's bytes; fails only for a value JSON cannot hold (a non-finite number).
    static std::expected<std::string, std::string> encode(const Blueprint& blueprint);
    // Reads a file's bytes; the error is the English reason.
    static std::expected<Blueprint, std::string> decode(std::string_view data);

    // Never throws: a folder, a pipe or a path holding a NUL is a failure like any other.
    static std::expected<Blueprint, std::string> read(const std::filesystem::path& path);
    // Link entries of all buttons (activation, deactivation and exclusion lists).
    static size_t linkCount(const Blueprint& blueprint);
    // The refusal ("blueprint.tooLarge") of a blueprint holding more buttons or links than an
    // import may bring in; none when it fits.
    static std::optional<LocalizedFailure> importRefusal(const Blueprint& blueprint);
    // Writes beside the target with ".partial" and renames it into place; nothing is left
    // behind on failure.
    static std::expected<void, std::string> write(const Blueprint& blueprint, const std::filesystem::path& path);

    // The file name a save panel proposes for a blueprint: its name and the extension, with
    // every "/" written as "-" and control characters left out, so the name never names a
    // folder, cut (at a whole character) so that it and its ".partial" twin fit the 255 bytes a
    // file name may hold.
    static std::string proposedFileName(std::string_view blueprintName, std::string_view extension);

    // JSON text in the file's style: pretty printed, or on one line without blanks.
    static std::expected<std::string, std::string> serialize(const nlohmann::json& value, bool pretty);
};

// Equality by sorted-key JSON encoding, the test the library and the editor use for "unchanged".
bool encodedEqual(const Blueprint& a, const Blueprint& b);
bool encodedEqual(const MomentButton& a, const MomentButton& b);
bool encodedEqual(const LayerButton& a, const LayerButton& b);
bool encodedEqual(const std::vector<MomentButton>& a, const std::vector<MomentButton>& b);
bool encodedEqual(const std::vector<LayerButton>& a, const std::vector<LayerButton>& b);

} // namespace vantorel
