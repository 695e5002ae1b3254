/*
 * Carries playlist clips through the clipboard as one JSON object under the payload's own format
 * name, and builds the context behind the playlist screen's Copy, Cut and Paste. Writing
 * serialises the payload and sets it on the clipboard; reading fetches the raw bytes and passes
 * them to the JSON decoder, which yields a complete payload or none. Callers may name a clipboard
 * or pass null, which selects the application's own.
 */
#include "state/PlaylistClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <nlohmann/json.hpp>

#include "state/ScreenCompanions.h"
#include "support/JsonReading.h"

namespace vantorel {

namespace {

QClipboard* general(QClipboard* clipboard) { return clipboard != nullptr ? clipboard : QGuiApplication::clipboard(); }

// A null clipboard, missing data and a foreign format all come back as an empty array, the one
// case fromPasteboard has to test.
QByteArray payloadData(QClipboard* clipboard) {
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (data == nullptr || !data->hasFormat(PlaylistClipboardPayload::pasteboardType)) return {};
    return data->data(PlaylistClipboardPayload::pasteboardType);
}

} // namespace

std::string PlaylistClipboardPayload::json() const {
    nlohmann::ordered_json object;
    object["sourcePlaylistId"] = sourcePlaylistId;
    object["clipIds"] = clipIds;
    object["isCut"] = isCut;
    return object.dump();
}

std::optional<PlaylistClipboardPayload> PlaylistClipboardPayload::fromJson(const std::string& text) {
    const auto parsed = parseJsonOrDiscarded(text);
    if (!parsed.is_object()) return std::nullopt;
    const auto source = parsed.find("sourcePlaylistId");
    const auto ids = parsed.find("clipIds");
    const auto cut = parsed.find("isCut");
    // The three keys must be present with the right JSON types, while extra keys are ignored. An
    // empty "clipIds" array decodes here, although write() refuses to put one on the clipboard.
    if (source == parsed.end() || !source->is_string() || ids == parsed.end() || !ids->is_array() ||
        cut == parsed.end() || !cut->is_boolean())
        return std::nullopt;
    PlaylistClipboardPayload payload;
    payload.sourcePlaylistId = source->get<std::string>();
    for (const auto& id : *ids) {
        // One id that is not a string rejects the whole payload: ["a", 7] gives none, not a
        // payload holding just "a".
        if (!id.is_string()) return std::nullopt;
        payload.clipIds.push_back(id.get<std::string>());
    }
    payload.isCut = cut->get<bool>();
    return payload;
}

bool PlaylistClipboardPayload::write(QClipboard* clipboard) const {
    QClipboard* target = general(clipboard);
    // Tested before anything is set, so a refused write leaves the clipboard's present content in
    // place.
    if (target == nullptr || sourcePlaylistId.empty() || clipIds.empty()) return false;
    // The clipboard takes ownership in setMimeData, so this must not be deleted here.
    auto* data = new QMimeData();
    data->setData(pasteboardType, QByteArray::fromStdString(json()));
    target->setMimeData(data); // the payload is all the clipboard holds
    return true;
}

std::optional<PlaylistClipboardPayload> PlaylistClipboardPayload::fromPasteboard(QClipboard* clipboard) {
    const QByteArray data = payloadData(general(clipboard));
    if (data.isEmpty()) return std::nullopt;
    return fromJson(data.toStdString());
}

bool PlaylistClipboardPayload::pasteboardHasClips(QClipboard* clipboard) {
    // The type alone answers, without decoding at every menu build: a damaged entry still offers
    // Paste, which then reads no payload and does nothing.
    const QMimeData* data = general(clipboard) != nullptr ? general(clipboard)->mimeData() : nullptr;
    return data != nullptr && data->hasFormat(pasteboardType);
}

std::optional<PlaylistMenuContext> playlistMenuContext(const QUuid& publisher, bool active, const CompareHost& compare,
                                                       bool hasSelection, int selectedCount, bool hasClipboardContent,
                                                       PlaylistMenuContext::Action onCopy,
                                                       PlaylistMenuContext::Action onCut,
                                                       PlaylistMenuContext::Action onPaste) {
    if (!active || compare.hasSession()) return std::nullopt;
    return PlaylistMenuContext{publisher, hasSelection, selectedCount, hasClipboardContent,
                               std::move(onCopy), std::move(onCut), std::move(onPaste)};
}

} // namespace vantorel
