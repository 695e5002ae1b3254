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

    // The rows and flag of a file; none when it cannot be read or is not a JSON object.
    static std::optional<Contents> readAnnotations(const std::filesystem::path& file);

    std::optional<Contents> read() override;
    // Before writing over a file that cannot be read, that file is copied aside
    // ("annotations.unreadable.json", numbered when taken), so no drawings are lost to it.
    bool write(const std::vector<AnnotationRow>& rows, bool carriedOver) override;
    void noteEdit() override {
        if (onEdit_) onEdit_();
    }

private:
    std::filesystem::path fileURL_;
    std::function<void()> onEdit_;
};

} // namespace vantorel
