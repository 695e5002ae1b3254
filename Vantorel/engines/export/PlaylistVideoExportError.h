#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/LocalizedFailure.h"

namespace vantorel {

// The failure of any playlist video export. Missing media and assembly failures read the same in
// every language (their words are fixed); the other three follow the chosen language.
class PlaylistVideoExportError : public LocalizedFailure {
public:
    enum class Kind { missingMedia, compositionFailed, exportFailed, itemsFailed, noExportableItems, nothingToShow, tooLong };

    // The items whose media is missing, by title, in item order.
    explicit PlaylistVideoExportError(std::vector<std::string> missingMedia);

    static PlaylistVideoExportError compositionFailed(std::string text);
    static PlaylistVideoExportError exportFailed(std::string text);
    static PlaylistVideoExportError itemsFailed(std::vector<std::string> titles);
    static PlaylistVideoExportError noExportableItems();
    // Every item's window is empty: the movie would hold no picture.
    static PlaylistVideoExportError nothingToShow();
    // The movie would last longer than an export writes (or its times leave 64 bits).
    static PlaylistVideoExportError tooLong();

    Kind kind() const { return kind_; }
    // The titles of missingMedia and itemsFailed; empty otherwise.
    const std::vector<std::string>& titles() const { return titles_; }
    const std::vector<std::string>& missingMedia() const { return titles_; }
    // The text of compositionFailed and exportFailed.
    const std::string& detail() const { return detail_; }

    using LocalizedFailure::message;
    std::string message(std::string_view locale) const override;
    // The English text, for the log.
    const char* what() const noexcept override;

private:
    PlaylistVideoExportError(Kind kind, std::vector<std::string> titles, std::string detail);
    Kind kind_;
    std::vector<std::string> titles_;
    std::string detail_;
    std::string english_;
};

} // namespace vantorel
