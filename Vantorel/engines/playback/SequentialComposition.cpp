#include "engines/playback/SequentialComposition.h"

#include <algorithm>
#include <atomic>
#include <expected>
#include <system_error>
#include <thread>

#include "support/DiagnosticEvent.h"
#include "movie/MediaProbe.h"

namespace vantorel {

namespace {

// Probes run side by side, but on a few threads however many parts a game has.
constexpr size_t kProbeThreads = 4;

using ProbeResult = std::expected<MediaInfo, MediaProbeError>;

// Each part's probe, by position. Threads take the next unprobed part until none is left; when no
// thread can be started the calling thread probes whatever is left.
std::vector<std::optional<ProbeResult>> probeAll(const std::vector<std::filesystem::path>& parts) {
    std::vector<std::optional<ProbeResult>> results(parts.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < parts.size(); i = next++) results[i] = probeMediaLength(parts[i]);
    };
    std::vector<std::jthread> threads;
    const size_t wanted = std::min(kProbeThreads, parts.size());
    try {
        for (size_t t = 0; t < wanted; ++t) threads.emplace_back(work);
    } catch (const std::system_error& failure) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                std::string("Probing parts on fewer threads: ") + failure.what());
    }
    work();
    threads.clear(); // joins
    return results;
}

} // namespace

std::optional<AngleAsset> buildSequentialComposition(const std::vector<std::filesystem::path>& parts) {
    if (parts.empty()) return std::nullopt;
    auto probes = probeAll(parts);

    AngleAsset asset;
    asset.joined = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const ProbeResult& info = *probes[i]; // in play order, whatever order the probes finish in
        const std::string name = logSafeName(parts[i]);
        if (!info) {
            CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                    "Failed to load " + name + ": ffmpeg " + std::to_string(info.error().code) +
                                        " — skipping this part");
            asset.skippedParts.push_back(i);
            continue;
        }
        if (!(info->durationSeconds > 0)) {
            CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                    "Skipping " + name + ": invalid/zero duration — not advancing timeline");
            asset.skippedParts.push_back(i);
            continue;
        }
        asset.parts.push_back({parts[i], info->durationSeconds, info->hasVideo, info->hasAudio});
    }
    if (asset.parts.empty()) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                                "Sequential composition empty — no parts could be inserted");
        return std::nullopt;
    }
    return asset;
}

} // namespace vantorel
