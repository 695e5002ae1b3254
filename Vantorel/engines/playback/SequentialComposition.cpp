#include "engines/playback/SequentialComposition.h"

#include <expected>
#include <future>

#include "diagnostics/DiagnosticEvent.h"
#include "platform/media/MediaProbe.h"

namespace vantorel {

std::optional<AngleAsset> buildSequentialComposition(const std::vector<std::filesystem::path>& parts) {
    if (parts.empty()) return std::nullopt;
    std::vector<std::future<std::expected<MediaInfo, MediaProbeError>>> probes;
    for (const auto& part : parts) probes.push_back(std::async(std::launch::async, [part] { return probeMedia(part); }));

    AngleAsset asset;
    asset.joined = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto info = probes[i].get(); // in play order, whatever order the probes finish in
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
