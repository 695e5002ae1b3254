#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <QKeySequence>

#include "records/Moment.h"
#include "records/MomentSearch.h"
#include "services/Published.h"

namespace vantorel {

// A layer's shown value: its value when present and not empty, else its type.
const std::string& shownLayerValue(const Layer& layer);

// A filter chip: a moment category or a layer value. A category and a layer value of the same
// text are different chips; texts compare exactly.
struct FilterKey {
    enum class Kind { category, layerValue };
    Kind kind = Kind::category;
    std::string value;

    static FilterKey category(std::string name) { return {Kind::category, std::move(name)}; }
    static FilterKey layerValue(std::string value) { return {Kind::layerValue, std::move(value)}; }

    bool matches(const Moment& moment) const;
    auto operator<=>(const FilterKey&) const = default;
};

enum class FilterChipMode { inactive, union_, reference };

// The chips of a screen: the union set (a moment matching any one stays) and the reference set
// (a moment must match every one), and the moments that pass both. A key is never in both sets.
class MomentFilterModel : public SessionObject {
    Q_OBJECT
public:
    using IdSet = std::unordered_set<std::string>;

    using SessionObject::SessionObject;

    Published<std::set<FilterKey>> reference{this};
    Published<std::set<FilterKey>> union_{this};
    Published<IdSet> workingSetIds{this};

    bool isActive() const { return !reference->empty() || !union_->empty(); }
    FilterChipMode mode(const FilterKey& key) const;
    void toggleUnion(const FilterKey& key);
    void toggleReference(const FilterKey& key);
    // Empties both sets; the working set stays until the next apply.
    void clear();
    // Recomputes the working set over the game's moments.
    void apply(const std::vector<Moment>& moments);
    // The working set as flags by position in the moments last applied, for passes over those
    // same moments that would otherwise hash every id.
    const std::vector<char>& workingSetMask() const { return workingSetMask_; }

    static IdSet momentIds(const FilterKey& key, const std::vector<Moment>& moments);

    // A working set worked out apart from the model (on a worker) for the chip sets it names.
    struct Applied {
        std::set<FilterKey> reference, union_;
        std::vector<char> mask; // by position in the moments
        IdSet working;
        std::vector<std::string> ids; // the moments' ids, in order
        bool setsBuilt = false;       // `working` and `ids` filled

        void buildSets(const std::vector<Moment>& moments);
    };
    static Applied work(const std::set<FilterKey>& reference, const std::set<FilterKey>& union_,
                        const std::vector<Moment>& moments);
    // Takes a working set worked out for these moments, as apply would; false, taking nothing,
    // when the chips are no longer those it was worked out for.
    bool adopt(Applied applied, const std::vector<Moment>& moments);

private:
    std::vector<char> workingSetMask_;
    std::vector<std::string> appliedIds_; // the ids of the moments last applied, in order
};

// Every filter of the playback screen in one value; compared field by field.
struct PlaybackFilterInputs {
    static constexpr const char* kAllCategories = "All";

    std::set<FilterKey> reference;
    std::set<FilterKey> union_;
    std::optional<std::unordered_set<std::string>> playerMomentIds;
    std::string category = kAllCategories;
    bool starred = false;
    std::string search;

    using SearchableTexts = std::function<MomentSearch::Fields(const Moment&)>;

    // The moments that pass every filter, in the order given.
    std::vector<Moment> filter(const std::vector<Moment>& moments, const MomentFilterModel::IdSet& workingSetIds,
                               const SearchableTexts& searchableTexts) const;

    bool operator==(const PlaybackFilterInputs&) const = default;
};

// Tells a chip's double click from two single clicks: the same chip again within the interval,
// with neither Shift nor Ctrl held.
class FilterClickWindow {
public:
    using Clock = std::chrono::steady_clock;
    enum class Click { single, double_ };

    // The desktop's double-click interval.
    FilterClickWindow();
    explicit FilterClickWindow(std::chrono::milliseconds interval) : interval_(interval) {}

    Click registerClick(const FilterKey& key, Clock::time_point at, Qt::KeyboardModifiers modifiers);

    // Without a GUI application (no desktop to ask).
    static constexpr std::chrono::milliseconds kFallbackInterval{500};

private:
    std::optional<FilterKey> lastKey_;
    Clock::time_point lastAt_;
    std::chrono::milliseconds interval_;
};

// A click on a chip, as the filter sidebars handle it: a single click toggles the union set; the
// second click of a double click toggles the reference set.
void clickChip(MomentFilterModel& model, FilterClickWindow& clicks, const FilterKey& key,
               FilterClickWindow::Clock::time_point at, Qt::KeyboardModifiers modifiers);

} // namespace vantorel
