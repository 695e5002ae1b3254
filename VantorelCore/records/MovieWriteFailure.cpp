#include "records/MovieWriteFailure.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

extern "C" {
#include <libavutil/error.h>
}

namespace vantorel {

namespace {

constexpr size_t kChainLimit = 8;

struct Rule {
    std::string_view domain;
    int64_t code;
    MovieWriteFailure::Kind kind;
};

// Tried in order over the whole chain, so a full disk anywhere wins over a cancellation on top.
const Rule kRules[] = {
    {MediaError::ffmpegDomain, AVERROR(ENOSPC), MovieWriteFailure::Kind::diskFull},
    {MediaError::posixDomain, ENOSPC, MovieWriteFailure::Kind::diskFull},
    {MediaError::ffmpegDomain, AVERROR_EXIT, MovieWriteFailure::Kind::cancelled},
};

} // namespace

MediaError MediaError::ffmpeg(int averror, std::shared_ptr<const MediaError> underlying) {
    return {ffmpegDomain, averror, std::move(underlying)};
}

MediaError MediaError::posix(int errnoValue, std::shared_ptr<const MediaError> underlying) {
    return {posixDomain, errnoValue, std::move(underlying)};
}

MediaError MediaError::fromErrorCode(const std::error_code& error) {
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return posix(error.value());
    return {error.category().name(), error.value(), nullptr};
}

MovieWriteFailure MovieWriteFailure::classify(const MediaError& error) {
    std::vector<const MediaError*> chain{&error};
    while (chain.size() < kChainLimit && chain.back()->underlying) chain.push_back(chain.back()->underlying.get());
    for (const auto& rule : kRules) {
        for (const auto* link : chain) {
            if (link->domain == rule.domain && link->code == rule.code) return MovieWriteFailure(rule.kind);
        }
    }
    return failed(error.code);
}

namespace {

// The cause of a failed write for the user: what the system said of the output file, else what
// the media libraries call the error; empty for the writer's own unnamed failures (-1).
std::string causeOf(int64_t code) {
    if (code == 0 || code == -1) return {};
    switch (code > 0 ? code : -code) {
    case ENOENT:
    case ENOTDIR: return "the folder does not exist";
    case EACCES:
    case EPERM:
    case EROFS: return "the folder cannot be written to";
    case ENAMETOOLONG: return "the file name is too long";
    default: break;
    }
    if (code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max()) return {};
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // A positive code is an errno of the system; the media libraries keep those negated.
    if (av_strerror(static_cast<int>(code > 0 ? -code : code), text, sizeof text) < 0) return {};
    return text;
}

} // namespace

MovieWriteFailure::MovieWriteFailure(Kind kind, int64_t code) : kind_(kind), code_(code) {
    switch (kind_) {
    case Kind::diskFull: text_ = "movie writing failed: the disk is full"; break;
    case Kind::interrupted: text_ = "movie writing was interrupted"; break;
    case Kind::cancelled: text_ = "movie writing was cancelled"; break;
    case Kind::failed:
        text_ = "movie writing failed";
        if (const std::string cause = causeOf(code_); !cause.empty()) text_ += ": " + cause;
        break;
    }
}

const char* MovieWriteFailure::what() const noexcept { return text_.c_str(); }

} // namespace vantorel
