/*
 * Rebuilds a playlist in a project from a manifest and, for the standalone form, the files beside
 * it. importPlaylist reads the manifest and picks a path: the standalone one makes a game and a
 * media folder of its own, the reference one matches entries to games and clips the project has.
 * Both gather their clips in a Collected and hand it to finish, which stores the playlist, its
 * override rows, overlay and custom items. The undo step each path brings along belongs to the
 * time before the playlist exists; once it is created, finish goes on without it.
 */
#include "engines/playlist/PlaylistFileImporter.h"

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <set>

#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include "database/DatabaseManager.h"
#include "database/PlaylistClipOverrideStore.h"
#include "engines/export/ClipExtractionService.h"
#include "playbook/PlaybookItemOrder.h"
#include "services/AppContainer.h"
#include "services/NotificationCenter.h"
#include "support/Uuid.h"

namespace vantorel {

namespace fs = std::filesystem;
using ClipInfo = PlaylistFileManifest::ClipInfo;
using CustomItemInfo = PlaylistFileManifest::CustomItemInfo;

namespace {

// Each %@ takes one argument from the factory that uses the key: a reason or the file's name. The
// first two texts take none. A change to the placeholders needs the same change in the factory.
constexpr const char* kInvalidFormat = "Invalid file format";
constexpr const char* kGameNotCreated = "Failed to create virtual game for imported clips";
constexpr const char* kPlaylistNotCreated = "The imported playlist couldn’t be created. %@";
constexpr const char* kUnreadable = "The playlist file “%@” couldn’t be read.";
constexpr const char* kUndecodable = "The playlist file “%@” isn’t a playlist this version can read.";
constexpr const char* kFolderNotCreated = "The folder for the imported clips couldn’t be created. %@";
constexpr const char* kClipFileExtension = ".mov";

// The clips that made it into the new playlist, in playlist order, with what undoes them.
struct Collected {
    // clipIds and orders grow together in append, so index i means the same entry in both; finish
    // relies on that when it turns orders into positions.
    std::vector<std::string> clipIds;
    std::vector<int64_t> orders; // the manifest's display orders, beside clipIds
    std::set<std::string> used;
    // Only these are deleted by rollBack: a clip the project had before may be used in the
    // playlist but is not listed here.
    std::vector<std::string> createdClipIds;             // made by this import
    std::map<std::string, std::string> embeddedMediaPaths; // clip id → stored media path
};

// The pointers lead into `manifest`, which must outlive the result. The sort is stable, so entries
// with equal display orders keep the manifest's order.
std::vector<const ClipInfo*> clipsInOrder(const PlaylistFileManifest& manifest) {
    std::vector<const ClipInfo*> clips;
    for (const auto& clip : manifest.clips) clips.push_back(&clip);
    std::ranges::stable_sort(clips, {}, [](const ClipInfo* clip) { return clip->displayOrder; });
    return clips;
}

// The store hands back an existing clip for an identical range; an entry needs a clip of its own.
std::optional<Clip> ownClip(DatabaseManager& database, Clip clip, Collected& collected) {
    // The first entry to use a clip gets the clip itself, each later one a duplicate. If the copy
    // fails the result is empty, and the callers leave the entry out.
    if (!collected.used.contains(clip.id)) return clip;
    auto copy = database.duplicateClip(clip.id);
    if (copy) collected.createdClipIds.push_back(copy->id);
    return copy;
}

void append(const Clip& clip, const ClipInfo& info, Collected& collected) {
    collected.used.insert(clip.id);
    collected.clipIds.push_back(clip.id);
    collected.orders.push_back(info.displayOrder);
}

std::optional<Clip> createdClip(DatabaseManager& database, const std::string& gameId, const ClipInfo& info,
                                const std::set<std::string>& existing, Collected& collected) {
    auto clip = database.createClip(gameId, info.startTimeMs, info.endTimeMs, info.title, info.notes, info.tags);
    if (!clip) return std::nullopt;
    // A clip counts as made here only if it was neither in the project before nor used by an
    // earlier entry. Say two entries both run from 1000 to 4000 ms in a new game: the first gets
    // clip A, recorded here; the second gets A back, which isn't recorded again, and ownClip
    // records its copy B.
    if (!existing.contains(clip->id) && !collected.used.contains(clip->id))
        collected.createdClipIds.push_back(clip->id);
    return ownClip(database, std::move(*clip), collected);
}

PlaylistPurpose purposeOf(const std::string& word) {
    // Only the exact words of the format; anything else is a teaching playlist.
    for (const PlaylistPurpose purpose : kAllPlaylistPurposes)
        if (toString(purpose) == word) return purpose;
    return PlaylistPurpose::teaching;
}

// A name the manifest gives for a file inside the bundle must stay inside it.
bool isBareFileName(const std::string& name) {
    // “clip_0.mov” passes; “../clip_0.mov” and an empty name don't. Both separators are refused on
    // every platform, and so is a NUL, where a C path would end early.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Copies beside the target first, so a failed copy leaves nothing behind.
bool copiedMedia(const fs::path& source, const fs::path& target) {
    // symlink_status looks at the link itself, so a symbolic link in the bundle is refused rather
    // than followed to a file elsewhere.
    std::error_code error;
    const auto status = fs::symlink_status(source, error);
    if (error || !fs::is_regular_file(status)) return false;
    fs::path partial = target;
    partial += ".partial";
    if (!fs::copy_file(source, partial, fs::copy_options::overwrite_existing, error) || error) {
        fs::remove(partial, error);
        return false;
    }
    fs::rename(partial, target, error);
    if (error) fs::remove(partial, error);
    return !error;
}

std::string lowercased(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

void rollBack(DatabaseManager& database, const Collected& collected) {
    for (const auto& clipId : collected.createdClipIds) (void)database.deleteClip(clipId);
}

// Creates the playlist and its rows from what was collected; throws when the playlist cannot be
// created, after `undo` has taken back what the import made.
PlaylistImportResult finish(const PlaylistFileManifest& manifest, PlaylistType type, const std::string& projectId,
                            DatabaseManager& database, const Collected& collected, int64_t skipped,
                            const std::function<void()>& undo,
                            const std::optional<std::filesystem::path>& bundleFolder = std::nullopt) {
    const auto& info = manifest.playlist;
    const auto playlist = database.createPlaylist(projectId, info.name, purposeOf(info.purpose), type,
                                                  info.description, std::nullopt, collected.clipIds);
    if (!playlist) {
        undo();
        throw PlaylistImportFailure::playlistNotStored(playlist.error().message());
    }

    // Clips and custom items are renumbered in one call. customOrders follows the manifest's item
    // order, unsorted, since importCustomItems looks its positions up by manifest index.
    std::vector<int64_t> customOrders;
    for (const auto& item : manifest.customItems) customOrders.push_back(item.displayOrder);
    const auto positions = PlaybookItemOrder::renumbered(collected.orders, customOrders);

    const PlaylistClipOverrideStore overrides{&database};
    for (size_t i = 0; i < collected.clipIds.size(); ++i) {
        const std::string& clipId = collected.clipIds[i];
        // Every entry gets a row for its position; the media path is set only for clips whose file
        // was copied, which in a reference import is none.
        PlaylistClipOverrideStore::Values values;
        if (const auto media = collected.embeddedMediaPaths.find(clipId); media != collected.embeddedMediaPaths.end())
            values.embeddedMediaPath = media->second;
        const int64_t position = i < positions.clips.size() ? positions.clips[i] : static_cast<int64_t>(i);
        (void)overrides.replace(playlist->id, clipId, position, values);
    }

    if (manifest.overlayConfig) {
        std::optional<std::string> text;
        try {
            text = nlohmann::json(*manifest.overlayConfig).dump();
        } catch (const std::exception&) {
            // An overlay that cannot be written as text is stored as none.
        }
        (void)database.updatePlaylistOverlayConfig(playlist->id, text);
    }

    const int64_t customItems =
        PlaylistFileImporter::importCustomItems(manifest.customItems, positions.custom, playlist->id, database,
                                                bundleFolder);
    // Posted last, so an observer that reads the playlist on this notice comes after the writes of
    // its rows and custom items.
    NotificationCenter::shared().post(QString::fromLatin1(PlaylistFileImporter::kCreatedNotification),
                                      {{QStringLiteral("object"), QString::fromStdString(playlist->id)}});
    return {info.name, static_cast<int64_t>(collected.clipIds.size()), customItems, skipped};
}

DatabaseManager& databaseOf(const ProjectSource& into) {
    if (!into.database) throw PlaylistImportFailure::playlistNotStored("No analysis is open.");
    return *into.database;
}

} // namespace

// ---- Result and failures ----

ToastText PlaylistImportResult::summary() const {
    // Custom items and skipped clips are mentioned only when there are some. The numbers in the
    // placeholders are positions in the argument list, so the skipped count is %3 without custom
    // items and %4 with them. 5 clips, 2 custom items and none skipped give the third form.
    const std::string& name = playlistName;
    const long long clips = clipsImported, custom = customItemsImported, skipped = clipsSkipped;
    if (custom <= 0 && skipped <= 0) return ToastText::key("Imported “%1$@” — %2$lld clips", {name, clips});
    if (custom <= 0)
        return ToastText::key("Imported “%1$@” — %2$lld clips (%3$lld clips skipped — game not found)",
                              {name, clips, skipped});
    if (skipped <= 0)
        return ToastText::key("Imported “%1$@” — %2$lld clips, %3$lld custom items", {name, clips, custom});
    return ToastText::key("Imported “%1$@” — %2$lld clips, %3$lld custom items (%4$lld clips skipped — game not found)",
                          {name, clips, custom, skipped});
}

PlaylistImportFailure::PlaylistImportFailure(std::string domain, int64_t code, std::string key,
                                             std::vector<std::string> arguments)
    : LocalizedFailure(std::move(key), std::move(arguments)), domain_(std::move(domain)), code_(code) {}

PlaylistImportFailure PlaylistImportFailure::invalidFileFormat() { return {kDomain, invalidFormat, kInvalidFormat}; }

PlaylistImportFailure PlaylistImportFailure::virtualGameNotCreated() {
    return {kDomain, gameNotCreated, kGameNotCreated};
}

PlaylistImportFailure PlaylistImportFailure::playlistNotStored(const std::string& reason) {
    return {kDomain, playlistNotCreated, kPlaylistNotCreated, {reason}};
}

PlaylistImportFailure PlaylistImportFailure::unreadable(const fs::path& file, const JsonReadFailure& failure) {
    const bool unread = failure.kind == JsonReadFailure::Kind::unreadable;
    return {kReadDomain, static_cast<int64_t>(failure.kind) + 1, unread ? kUnreadable : kUndecodable,
            {file.filename().string()}};
}

PlaylistImportFailure PlaylistImportFailure::folderNotCreated(const std::error_code& error) {
    return {kFileSystemDomain, error.value(), kFolderNotCreated, {error.message()}};
}

// ---- Import ----

PlaylistImportResult PlaylistFileImporter::importPlaylist(const fs::path& from, const std::string& projectId,
                                                          const ProjectSource& into, const std::atomic<bool>* stop) {
    std::error_code ignored;
    // A folder stands for the manifest inside it. If the path can't be examined, is_directory
    // gives false and the read below reports the failure.
    const fs::path file = fs::is_directory(from, ignored) ? from / PlaylistFileManifest::kManifestName : from;
    const auto manifest = PlaylistFileManifest::read(file);
    if (!manifest) throw PlaylistImportFailure::unreadable(file, manifest.error());
    // The format is tested before the type; after it, any type word but the standalone one leads
    // to the reference import.
    if (manifest->format != PlaylistFileManifest::kFormat) throw PlaylistImportFailure::invalidFileFormat();
    if (manifest->type == PlaylistFileManifest::kStandalone) return importStandalone(*manifest, from, projectId, into, stop);
    return importReference(*manifest, projectId, into);
}

PlaylistImportResult PlaylistFileImporter::importStandalone(const PlaylistFileManifest& manifest, const fs::path& from,
                                                            const std::string& projectId, const ProjectSource& into,
                                                            const std::atomic<bool>* stop) {
    DatabaseManager& database = databaseOf(into);
    const auto gameId = database.createGame(projectId, kGamePrefix + manifest.playlist.name, kGameDisplayOrder,
                                            Date::now(), GameVideoMode::angles);
    if (!gameId) throw PlaylistImportFailure::virtualGameNotCreated();

    // A fresh UUID gives each import its own folder, so the same bundle can be imported twice, and
    // undo can remove the whole folder without touching another import's files.
    const std::string relativeFolder =
        std::string(ClipExtractionService::kEmbeddedFolder) + "/imported_" + newUuidString();
    std::optional<fs::path> base;
    if (into.bundle)
        base = into.bundle->bundlePath;
    else if (const auto container = AppContainer::directory())
        base = *container;
    const fs::path mediaFolder = base ? *base / relativeFolder : fs::path(relativeFolder);
    std::error_code error;
    fs::create_directories(mediaFolder, error);
    if (error) {
        (void)database.deleteGame(*gameId); // still empty: nothing of the import is left behind
        throw PlaylistImportFailure::folderNotCreated(error);
    }

    const auto undo = [&] {
        (void)database.deleteGame(*gameId);
        std::error_code ignored;
        fs::remove_all(mediaFolder, ignored);
    };
    Collected collected;
    const std::set<std::string> existing; // the game is new: every clip it hands back is this import's
    for (const ClipInfo* info : clipsInOrder(manifest)) {
        // Tested once per entry, before it is begun: a copy under way is finished first, and a
        // stop set after the last test no longer ends the import.
        if (stop && stop->load()) {
            undo();
            throw PlaylistImportStopped();
        }
        const auto clip = createdClip(database, *gameId, *info, existing, collected);
        if (!clip) continue;
        append(*clip, *info, collected);
        // The entry is in already, so a missing or refused file name, like a failed copy, costs
        // only the embedded video; the clip stays in the playlist with its times.
        if (!info->mediaFilename || !isBareFileName(*info->mediaFilename)) continue;
        const fs::path source = from / PlaylistFileManifest::kClipsFolder / *info->mediaFilename;
        // Named by clip id, not by the manifest: ownClip has given every entry a different clip,
        // so two entries that name the same source file still get separate copies.
        const std::string name = clip->id + kClipFileExtension;
        // An entry points at its copy only once the copy is whole.
        if (!copiedMedia(source, mediaFolder / name)) continue;
        // Relative to the bundle when there is one, so the path still holds when the bundle is
        // moved; otherwise it starts from the folder chosen above.
        collected.embeddedMediaPaths[clip->id] =
            into.bundle ? relativeFolder + "/" + name : (mediaFolder / name).string();
    }

    return finish(manifest, PlaylistType::standalone, projectId, database, collected, 0, undo, from);
}

PlaylistImportResult PlaylistFileImporter::importReference(const PlaylistFileManifest& manifest,
                                                           const std::string& projectId, const ProjectSource& into) {
    DatabaseManager& database = databaseOf(into);
    std::set<std::string> gameIds;
    std::map<std::string, std::string> gamesByName;
    // An unreadable game list counts as empty: no entry finds a game, and all are skipped.
    for (const Game& game : database.getGames(projectId).value_or(std::vector<Game>{})) {
        gameIds.insert(game.id);
        gamesByName.emplace(lowercased(game.displayName()), game.id); // the first of a name wins
    }

    Collected collected;
    int64_t skipped = 0;
    std::map<std::string, std::vector<Clip>> clipsByGame;
    std::set<std::string> existing;
    for (const ClipInfo* info : clipsInOrder(manifest)) {
        std::optional<std::string> gameId;
        // The id decides if the project has it; the name is tried only when it doesn't, as with a
        // playlist from another project. The name comparison ignores case.
        if (gameIds.contains(info->gameId)) {
            gameId = info->gameId;
        } else if (info->gameName) {
            if (const auto named = gamesByName.find(lowercased(*info->gameName)); named != gamesByName.end())
                gameId = named->second;
        }
        if (!gameId) {
            ++skipped;
            continue;
        }
        // A game's clips are read once, at its first entry. Clips created later aren't added to
        // the list, so a repeat of a new range goes through createdClip again, which copies the
        // clip if the store hands back the same one.
        auto [known, first] = clipsByGame.try_emplace(*gameId);
        if (first) {
            known->second = database.getClips(*gameId);
            for (const Clip& clip : known->second) existing.insert(clip.id);
        }
        // Both times must match to the millisecond. The project's clip is then used with its own
        // title, notes and tags; the manifest's are not applied.
        const auto same = std::ranges::find_if(known->second, [&](const Clip& clip) {
            return clip.startTimeMs == info->startTimeMs && clip.endTimeMs == info->endTimeMs;
        });
        const auto clip = same != known->second.end() ? ownClip(database, *same, collected)
                                                      : createdClip(database, *gameId, *info, existing, collected);
        if (clip) append(*clip, *info, collected);
    }

    return finish(manifest, PlaylistType::reference, projectId, database, collected, skipped,
                  [&] { rollBack(database, collected); });
}

namespace {

// The item's file copied from the bundle into the project's media folder (next to its database);
// the copy's path, none when there is nothing to bring or the copy fails (the item then has none).
std::optional<std::string> importedItemMedia(const CustomItemInfo& item, const fs::path& bundleFolder,
                                             DatabaseManager& database) {
    if (!item.mediaFilename || !isBareFileName(*item.mediaFilename) || !database.boundPath()) return std::nullopt;
    const fs::path source = bundleFolder / "media" / *item.mediaFilename;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return std::nullopt;
    const fs::path folder = fs::path(*database.boundPath()).parent_path() / "media";
    // An error here is not tested: without the folder the copy below fails, and the item goes in
    // without media.
    fs::create_directories(folder, ec);
    // The UUID in front keeps files of the same name, from other items or earlier imports, from
    // being overwritten.
    const fs::path target = folder / (newUuidString() + "-" + *item.mediaFilename);
    if (!copiedMedia(source, target)) return std::nullopt;
    return target.string();
}

} // namespace

int64_t PlaylistFileImporter::importCustomItems(const std::vector<CustomItemInfo>& items,
                                                const std::vector<int64_t>& positions, const std::string& playlistId,
                                                DatabaseManager& database,
                                                const std::optional<std::filesystem::path>& bundleFolder) {
    // Sorts indices, not items, so positions[index] still belongs to items[index]. Display orders
    // 5 and 2 give the order 1, 0: the second item is stored first, with positions[1].
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::ranges::stable_sort(order, {}, [&](size_t index) { return items[index].displayOrder; });
    int64_t stored = 0;
    for (const size_t index : order) {
        const CustomItemInfo& item = items[index];
        const int64_t displayOrder = index < positions.size() ? positions[index] : item.displayOrder;
        // Only the exact word “video” makes a video; any other word becomes a slide.
        const PlaylistItemType type = item.itemType == "video" ? PlaylistItemType::video : PlaylistItemType::slide;
        const auto media = bundleFolder ? importedItemMedia(item, *bundleFolder, database) : std::nullopt;
        if (database.addPlaylistCustomItem(playlistId, type, item.title, item.notes, media, std::nullopt,
                                           item.durationSeconds, displayOrder, item.trimStartMs, item.trimEndMs)) {
            ++stored;
        } else if (media) {
            // The item was not stored, so its copied file is deleted instead of staying in the
            // media folder unused.
            std::error_code ignored;
            fs::remove(*media, ignored);
        }
    }
    return stored;
}

} // namespace vantorel
