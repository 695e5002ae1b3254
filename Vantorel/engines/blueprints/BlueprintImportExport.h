#pragma once

#include <filesystem>
#include <optional>

#include "records/Blueprint.h"

class QWidget;

namespace vantorel {

// The open and save panels through which the tagging and live capture screens and the capture
// studio choose a blueprint file. Modal; none when the user cancels.
struct BlueprintImportExport {
    static std::optional<std::filesystem::path> chooseImportURL(QWidget* parent = nullptr);
    // The name field starts as the blueprint's name followed by ".json".
    static std::optional<std::filesystem::path> chooseExportURL(const Blueprint& blueprint, QWidget* parent = nullptr);
};

} // namespace vantorel
