/*
 * Reads a file for import under one size limit and words the failure; shifting the limit right by
 * 20 turns bytes into MB, so 256 << 20 prints as 256.
 */
#include "import/ImportFileBytes.h"

#include "support/JsonReading.h"

namespace vantorel {

std::expected<std::string, std::error_code> readImportFile(const std::filesystem::path& file) {
    return readFileBytes(file, kLargestImportFileBytes);
}

std::string importFileReadReason(const std::error_code& error) {
    if (error == std::errc::file_too_large)
        return "the file is larger than " + std::to_string(kLargestImportFileBytes >> 20) + " MB";
    if (error == std::errc::not_supported) return "it is not a regular file";
    return error.message();
}

} // namespace vantorel
