#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "records/Moment.h"
#include "records/Note.h"
#include "screens/velview/NavigatorRules.h"
#include "state/MomentFilterModel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

class FilterChipItem;
class NavigationState;
class ProjectContext;
class SidebarSection;
class SyncedVideoPlayerManager;

// The VelView workspace's left sidebar: chips per moment category and layer label that filter
// the whole screen (a click adds to the union, a double click cross-references), and the moments
// under the playhead with a one-line note each.
class LeftSidebarNavigator final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPlayheadThrottleMs = 250;
    static constexpr int kBlueprintDebounceMs = 300;

    LeftSidebarNavigator(ProjectContext& context, NavigationState& navigation, MomentFilterModel& filter, double width,
                         QWidget* parent = nullptr);

    void loadData();
    void reloadIfActive();
    void updateNowPlaying(double seconds);
    void loadNowPlayingNotes();
    // False (and said) when the note could not be stored; the typed text stays.
    bool saveNote(const std::string& momentId);
    void jump(const Moment& moment);
    void chipClicked(const FilterKey& key, Qt::KeyboardModifiers modifiers);
    void clearFilters();

    const std::vector<Moment>& moments() const { return moments_; }
    const std::vector<NavigatorTagCount>& tagCounts() const { return tagCounts_; }
    const std::vector<std::string>& layerValues() const { return layerValues_; }
    const std::vector<Moment>& nowPlayingMoments() const { return nowPlaying_; } // for tests
    std::map<std::string, std::string>& momentNoteTexts() { return noteTexts_; } // for tests
    std::vector<FilterChipItem*> chips() const;
    QPushButton* clearAllButton() const { return clearAll_; } // for tests
    QLineEdit* noteField(const std::string& momentId) const; // for tests

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildChips();
    void offerCrossReferenceTip();
    void refreshChips();
    void rebuildNowPlaying();
    void playheadMoved(double seconds);

    ProjectContext& context_;
    NavigationState& navigation_;
    MomentFilterModel& filter_;
    double width_;
    FilterClickWindow clicks_;
    bool momentsExpanded_ = true, layersExpanded_ = true, nowPlayingExpanded_ = true;
    std::vector<Moment> moments_;
    std::vector<NavigatorTagCount> tagCounts_;
    std::vector<std::string> layerValues_;
    std::vector<Moment> nowPlaying_;
    std::unordered_map<std::string, std::vector<Note>> notesByMoment_;
    std::map<std::string, std::string> noteTexts_;

    QPushButton* clearAll_ = nullptr;
    SidebarSection* momentsSection_ = nullptr;
    SidebarSection* layersSection_ = nullptr;
    SidebarSection* nowPlayingSection_ = nullptr;
    std::vector<std::pair<FilterKey, FilterChipItem*>> chips_;
    FilterChipItem* firstCategoryChip_ = nullptr; // anchors the cross-reference hint
    std::map<std::string, QLineEdit*> noteFields_;
    QTimer playheadThrottle_;
    QTimer blueprintDebounce_;
    double latestPlayhead_ = 0;
};

} // namespace vantorel
