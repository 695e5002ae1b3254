#pragma once

#include "engines/annotation/AnnotationManager.h"

#include <filesystem>
#include <functional>

namespace vantorel {

// The drawings of one playbook playlist, in "annotations.json" of the playlist's folder:
// {"version": 1, "carriedOver": bool, "annotations": [rows]}.
class PlaybookAnnotationStore final : public AnnotationStore {
public:
    static constexpr const char* kFileName = "annotations.json";

    PlaybookAnnotationStore(std::filesystem::path fileURL, std::function<void()> onEdit = {});

    const std::filesystem::path& fileURL() const { return fileURL_; }

    // The rows and flag of a file; none when it cannot be read or is not a JSON object. Only a
    // regular file, not a link, in a folder that is not a link either, and of a bounded size is read.
    static std::optional<Contents> readAnnotations(const std::filesystem::path& file);

    // The row as it is written: "#FFFFFF" for a missing or empty colour, 2 and 1 for a missing or
    // unusable stroke width and opacity.
    static AnnotationRow normalizedRow(AnnotationRow row);
    // A copy keyed to the target with a fresh id; none when the row is not keyed to the source.
    static std::optional<AnnotationRow> retargetedRow(const AnnotationRow& row, const std::string& fromKey,
                                                      const std::string& toKey);
    // The rows drawn on the first item, as copies that follow the second.
    static std::vector<AnnotationRow> rekeyedDrawingRows(const std::vector<AnnotationRow>& rows,
                                                         const std::string& fromItemId, const std::string& toItemId);

    std::optional<Contents> read() override;
    // Before writing over a file that cannot be read, that file is copied aside
    // ("annotations.unreadable.json", numbered when taken), so no drawings are lost to it; a link,
    // pipe or device in its place is moved aside unopened.
    bool write(const std::vector<AnnotationRow>& rows, bool carriedOver) override;
    void noteEdit() override {
        if (onEdit_) onEdit_();
    }

private:
    std::error_code keepUnreadableAside() const;

    std::filesystem::path fileURL_;
    std::function<void()> onEdit_;
};

} // namespace vantorel
