#include "records/MovieWriteFailure.h"

#include <cerrno>
#include <cstring>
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

const char* MovieWriteFailure::what() const noexcept {
    switch (kind_) {
    case Kind::diskFull: return "movie writing failed: the disk is full";
    case Kind::interrupted: return "movie writing was interrupted";
    case Kind::cancelled: return "movie writing was cancelled";
    case Kind::failed: break;
    }
    return "movie writing failed";
}

} // namespace vantorel
