#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QWidget>

#include "engines/annotation/AnnotationClipFocus.h"

class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace vantorel {

class AnnotationManager;
class NavigationState;
class PillTabs;
class PlaylistManager;
class ProjectContext;

enum class AnnotationRightTab;

namespace AnnotationClipsRules {
// "00:05–00:12", with the game's name first when the list mixes games.
std::string metaLine(const AnnotationClipFocus& focus, const std::optional<std::string>& gameLabel);
// "1 drawing on this clip", "3 drawings on this clip".
std::string drawingTip(int count, const std::optional<std::string>& locale = std::nullopt);
} // namespace AnnotationClipsRules

// The Tools and Clips tabs of the annotation side panel.
class AnnotationRightTabPicker : public QWidget {
    Q_OBJECT
public:
    AnnotationRightTabPicker(std::function<AnnotationRightTab()> get, std::function<void(AnnotationRightTab)> set,
                             QWidget* parent = nullptr);
    PillTabs* tabs() const { return tabs_; }

private:
    PillTabs* tabs_ = nullptr;
};

// The Clips tab: the project's playlists, each opening onto its clips, and the tagged moments of
// the game being annotated; choosing a row sends the annotation screen to it. Rows of a
// playlist are read when its section first opens and again only on a reload.
class AnnotationClipsPanel : public QWidget {
    Q_OBJECT
public:
    // Reads the playlists and moments of `context`'s analysis.
    AnnotationClipsPanel(NavigationState& navigation, ProjectContext& context, AnnotationManager& manager,
                         PlaylistManager* playlists, QWidget* parent = nullptr);

    void reloadAll();
    void reloadOpenPlaylists();
    void reloadMoments();
    void togglePlaylist(const std::string& playlistId);
    void toggleMoments();
    void annotate(const AnnotationClipFocus& focus);

    const std::vector<AnnotationClipFocus>& moments() const { return moments_; }
    QTreeView* view() const { return view_; }
    QStandardItemModel* model() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadClips(const std::vector<Playlist>& playlists, const std::string& playlistId,
                   std::map<std::string, std::vector<Moment>>* cache);
    void rebuild();
    std::vector<Playlist> playlistList() const;
    std::optional<std::string> gameId() const;
    std::string gameLabel(const std::string& gameId) const;

    NavigationState& navigation_;
    ProjectContext& context_;
    AnnotationManager& manager_;
    PlaylistManager* playlists_;
    std::set<std::string> openPlaylists_;
    std::map<std::string, std::vector<AnnotationClipFocus>> clipsByPlaylist_;
    std::vector<AnnotationClipFocus> moments_;
    std::vector<AnnotationClipFocus> rows_; // what the list's clip rows show, by row number
    bool momentsOpen_ = true;
    int playlistReads_ = 0;
    QTreeView* view_ = nullptr;
    QStandardItemModel* model_ = nullptr;
};

} // namespace vantorel
