#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace vantorel {

struct StreamCopyRemuxError {
    int code = 0;        // FFmpeg's AVERROR, or -1 for a cancelled rewrite
    std::string message; // English, names no path
};

// Rewrites `source` into `destination` with every audio and video stream copied as it is (no
// re-encoding) into the container `muxer` ("mov", "mp4"): a fragmented recording becomes one
// ordinary movie. `progress` receives 0 … 1 as packets are written (on the calling thread);
// `cancel`, when set, stops it. A failed or cancelled rewrite removes what it wrote. Blocks on
// disk: call it off the main thread.
std::expected<void, StreamCopyRemuxError> remuxStreamCopy(const std::filesystem::path& source,
                                                          const std::filesystem::path& destination,
                                                          const std::string& muxer,
                                                          const std::function<void(double)>& progress = {},
                                                          const std::atomic<bool>* cancel = nullptr);

} // namespace vantorel
