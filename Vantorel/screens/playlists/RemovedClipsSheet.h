#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QWidget>

#include "records/Playlist.h"
#include "records/PlaylistClipWithMetadata.h"

class QAbstractButton;
class QLabel;

namespace vantorel {

class StandardDialog;

// The removed clip entries of one playlist, which keep their settings and place so that they
// can come back as they were. One request per playlist.
struct RemovedClipsRequest {
    Playlist playlist;
    std::vector<PlaylistClipWithMetadata> entries; // in the order the sheet lists them
    const std::string& id() const { return playlist.id; }
};

// Lists a playlist's removed clips and hands back the ids of those picked, in list order. It
// reads and changes nothing, and never closes itself.
class RemovedClipsSheet final : public QWidget {
    Q_OBJECT
public:
    RemovedClipsSheet(RemovedClipsRequest request, std::function<void(const std::vector<std::string>&)> onRestore,
                      std::function<void()> onCancel, QWidget* parent = nullptr);

    const std::set<std::string>& picked() const { return picked_; }
    bool allPicked() const;
    void toggle(const std::string& clipId);
    void toggleAll();
    void restorePicked();

    StandardDialog* dialog() const { return dialog_; }
    // For tests: the select-all button.
    QAbstractButton* selectAllButton() const { return selectAll_; } // null without entries
    const std::vector<QAbstractButton*>& rows() const { return rows_; }
    // The confirm button's text for the current pick, as the footer shows it.
    QString confirmTitle() const;

private:
    void refresh();

    RemovedClipsRequest request_;
    std::function<void(const std::vector<std::string>&)> onRestore_;
    std::set<std::string> picked_;
    StandardDialog* dialog_ = nullptr;
    QAbstractButton* selectAll_ = nullptr;
    std::vector<QAbstractButton*> rows_;
};

} // namespace vantorel
