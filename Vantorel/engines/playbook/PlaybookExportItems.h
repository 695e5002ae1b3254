#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engines/export/VideoExportItem.h"
#include "playlist/PlaylistFileManifest.h"
#include "records/OverlayLines.h"

namespace vantorel {

class Annotation;

// What a playbook's movie export shows, read from its folder: one section per playlist, then one
// export item per clip, slide and video in merged order.
namespace PlaybookExportItems {

struct Section {
    std::string name;
    std::filesystem::path directory;
    PlaylistFileManifest manifest;
    std::vector<std::shared_ptr<Annotation>> drawings;
};

// The window's configuration when it shows any field, else the first playlist's that does.
std::optional<OverlayConfig> overlay(const std::vector<Section>& sections, const OverlayConfig& current);
// Throws PlaylistVideoExportError naming every clip whose movie is missing.
std::vector<VideoExportItem> items(const std::vector<Section>& sections, bool titleCards, bool includeCustomItems,
                                   bool includeDrawings);
// The section's drawings keyed to the item; none without an id.
std::vector<std::shared_ptr<Annotation>> drawings(const std::optional<std::string>& itemId, const Section& section);
// A playbook clip's overlay entries: its layers, then its game and tags unless a layer names them.
std::vector<OverlayLines::Entry> clipOverlayEntries(const PlaylistFileManifest::ClipInfo& clip);

} // namespace PlaybookExportItems

} // namespace vantorel
