#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <system_error>

namespace vantorel {

// A failure from the media libraries or the system as the movie writer sees it: a domain, a code
// and the failure beneath it, if any.
struct MediaError {
    // FFmpeg's AVERROR codes (negative).
    static constexpr const char* ffmpegDomain = "FFmpeg";
    // errno values.
    static constexpr const char* posixDomain = "POSIX";

    std::string domain;
    int64_t code = 0;
    std::shared_ptr<const MediaError> underlying;

    static MediaError ffmpeg(int averror, std::shared_ptr<const MediaError> underlying = nullptr);
    static MediaError posix(int errnoValue, std::shared_ptr<const MediaError> underlying = nullptr);
    // A std::error_code of the system or generic category is a POSIX error; others keep their
    // category's name as the domain.
    static MediaError fromErrorCode(const std::error_code& error);
};

// Why writing a movie failed. Thrown by the movie writer; `failed` keeps the code of the
// outermost error.
class MovieWriteFailure : public std::exception {
public:
    enum class Kind { failed, diskFull, interrupted, cancelled };

    static MovieWriteFailure failed(int64_t code) { return MovieWriteFailure(Kind::failed, code); }
    static MovieWriteFailure diskFull() { return MovieWriteFailure(Kind::diskFull); }
    static MovieWriteFailure interrupted() { return MovieWriteFailure(Kind::interrupted); }
    static MovieWriteFailure cancelled() { return MovieWriteFailure(Kind::cancelled); }

    // Looks through the error and up to seven errors beneath it: no room on the volume anywhere
    // in the chain wins, then a cancellation, else `failed` with the outermost code.
    static MovieWriteFailure classify(const MediaError& error);

    Kind kind() const { return kind_; }
    int64_t code() const { return code_; } // 0 unless failed
    // English: "movie writing failed", with the cause when the code names one the user can act on
    // (a missing or unwritable folder, a name too long) or the media libraries describe.
    const char* what() const noexcept override;

    bool operator==(const MovieWriteFailure& other) const {
        return kind_ == other.kind_ && (kind_ != Kind::failed || code_ == other.code_);
    }

private:
    MovieWriteFailure(Kind kind, int64_t code = 0);
    Kind kind_;
    int64_t code_;
    std::string text_;
};

} // namespace vantorel
