#pragma once

#include <map>
#include <optional>
#include <string>

#include <QWidget>

#include "engines/export/ClipBatchProgress.h"

class QLabel;
class QProgressBar;

namespace vantorel {

class ElidedLabel;

// How far the clips of a playlist being copied or prepared have come: a status line with the
// percentage under it a thin bar. Compact where a row's subtitle would be.
class PlaybookPlaylistProgressBadge final : public QWidget {
    Q_OBJECT
public:
    PlaybookPlaylistProgressBadge(ClipBatchProgress progress, bool compact, QWidget* parent = nullptr);
    ElidedLabel* statusLabel() const { return status_; } // for tests
    QLabel* percentLabel() const { return percent_; } // for tests
    QProgressBar* bar() const { return bar_; }

private:
    ElidedLabel* status_ = nullptr;
    QLabel* percent_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

// A playlist still being copied into the playbook, below the playlists: its name over its
// progress, dimmed. It takes no clicks, menus, drags or drops.
class PlaybookIncomingPlaylistRow final : public QWidget {
    Q_OBJECT
public:
    PlaybookIncomingPlaylistRow(const QString& name, std::optional<ClipBatchProgress> progress, QWidget* parent = nullptr);
    PlaybookPlaylistProgressBadge* badge() const { return badge_; }
    ElidedLabel* nameLabel() const;

private:
    PlaybookPlaylistProgressBadge* badge_ = nullptr;
};

namespace PlaybookPlaylistRows {

// The progress a playlist row shows in place of its subtitle: the preparation of its clips
// before their copy; none while neither runs.
std::optional<ClipBatchProgress> rowProgress(const std::string& playlistId,
                                             const std::map<std::string, ClipBatchProgress>& extraction,
                                             const std::map<std::string, ClipBatchProgress>& copies);
// "teaching" → "Teaching", "SITUATIONAL play" → "Situational Play": each word's first letter up, the rest down.
std::string capitalisedWords(const std::string& text);

} // namespace PlaybookPlaylistRows

} // namespace vantorel
