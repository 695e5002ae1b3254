#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QUuid>

#include "ui/GlobalToast.h"

class QClipboard;

namespace vantorel {

class CompareHost;

// Clips copied or cut from a playlist, as the clipboard carries them between windows.
struct PlaylistClipboardPayload {
    static constexpr const char* pasteboardType = "com.vantorel.playlist-clips";

    std::string sourcePlaylistId;
    std::vector<std::string> clipIds;
    bool isCut = false;

    // One JSON object: "sourcePlaylistId", "clipIds", "isCut", in that order.
    std::string json() const;
    static std::optional<PlaylistClipboardPayload> fromJson(const std::string& text);

    // Replaces the clipboard's whole content with the payload; nothing when there is nothing to
    // copy.
    bool write(QClipboard* clipboard = nullptr) const;
    // The clipboard's payload; none when absent or when it does not decode.
    static std::optional<PlaylistClipboardPayload> fromPasteboard(QClipboard* clipboard = nullptr);
    // Whether Paste can be offered: a payload that decodes is on the clipboard.
    static bool pasteboardHasClips(QClipboard* clipboard = nullptr);

    bool operator==(const PlaylistClipboardPayload&) const = default;
};

// What the menu bar's Copy, Cut and Paste reach on the playlist screen. Equal when the publisher
// and the three values are; actions are not compared.
struct PlaylistMenuContext {
    using Action = std::function<void()>;

    QUuid publisher;
    bool hasSelection = false;
    int selectedCount = 0;
    bool hasClipboardContent = false;
    Action copy;
    Action cut;
    Action paste;

    bool operator==(const PlaylistMenuContext& other) const {
        return publisher == other.publisher && hasSelection == other.hasSelection &&
               selectedCount == other.selectedCount && hasClipboardContent == other.hasClipboardContent;
    }
};

// The playlist screen's context: none unless it is active and no compare covers it.
std::optional<PlaylistMenuContext> playlistMenuContext(const QUuid& publisher, bool active, const CompareHost& compare,
                                                       bool hasSelection, int selectedCount, bool hasClipboardContent,
                                                       PlaylistMenuContext::Action onCopy,
                                                       PlaylistMenuContext::Action onCut,
                                                       PlaylistMenuContext::Action onPaste);

} // namespace vantorel
