#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "playlist/PlaylistFilterPlayer.h"
#include "records/PlaylistFilters.h"
#include "screens/playlists/ClipPickerRules.h"
#include "ui/Binding.h"

class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace vantorel {

class CustomToggle;
class FlowLayout;
class GameStore;
class MomentStore;

// "Filter Playlist Clips": criteria in six groups become the filters clips are generated from.
// The sheet only chooses; "Generate Clips" hands the filters over, and the caller generates and
// closes it. The stores must outlive the sheet.
class FilterSheetView final : public QWidget {
    Q_OBJECT
public:
    FilterSheetView(const GameStore& games, const MomentStore& moments, std::optional<std::string> projectId,
                    std::function<void(const PlaylistFilters&)> onGenerate, std::function<void()> onCancel,
                    QWidget* parent = nullptr);
    ~FilterSheetView() override;

    const ClipPickerRules::FilterChoices& choices() const { return choices_; }
    int activeFilterCount() const { return choices_.activeCount(); }

    void loadPlayers();
    void clearAll();
    void generateClips();
    // A chip's press: adds the value to its group or takes it out.
    enum class Group { category, layer, outcome, player };
    void toggle(Group group, const std::string& value);
    void toggleQuarter(int64_t quarter);
    void setDurationFilter(bool on);
    void setMinDuration(double seconds);
    void setMaxDuration(double seconds);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One builder per part of the sheet, top to bottom; each section is a card.
    QWidget* buildHeader();
    QWidget* buildCards();
    QWidget* playersSection();
    QWidget* momentTypeSection();
    QWidget* eventTypeSection();
    QWidget* outcomeSection();
    QWidget* quarterSection();
    QWidget* durationSection();
    QLayout* buildFooter();
    // A card: its title row, its first line (with `lineTrailing` at the line's end) and its body.
    QWidget* section(const char* title, const char* symbol, const char* line, QWidget* body,
                     QWidget* lineTrailing = nullptr);
    Binding<bool> durationBinding();
    QPushButton* chip(Group group, const std::string& value, const QString& label, const char* symbol,
                      const char* colorHex = nullptr);
    void rebuildPlayers();
    void refresh();

    const GameStore& games_;
    const MomentStore& moments_;
    std::optional<std::string> projectId_;
    std::function<void(const PlaylistFilters&)> onGenerate_;
    std::function<void()> onCancel_;
    ClipPickerRules::FilterChoices choices_;
    std::vector<PlaylistFilterPlayer> players_;

    QLabel* badge_ = nullptr;
    QWidget* badgeBox_ = nullptr;
    QWidget* playersCard_ = nullptr;
    FlowLayout* playerChips_ = nullptr;
    std::vector<std::pair<QPushButton*, std::pair<Group, std::string>>> chips_;
    std::vector<std::pair<QPushButton*, int64_t>> quarters_;
    CustomToggle* durationSwitch_ = nullptr;
    QWidget* durationBlock_ = nullptr;
    QSlider* minSlider_ = nullptr;
    QSlider* maxSlider_ = nullptr;
    QLabel* minValue_ = nullptr;
    QLabel* maxValue_ = nullptr;
};

} // namespace vantorel
