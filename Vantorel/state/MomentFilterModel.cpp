#include "state/MomentFilterModel.h"

#include <QGuiApplication>
#include <QStyleHints>

#include "records/Localized.h"
#include "records/MomentFilterEngine.h"
#include "records/MomentPreview.h"

namespace vantorel {

bool FilterKey::matches(const Moment& moment) const {
    if (kind == Kind::category) return moment.momentCategory == value;
    for (const Layer& layer : moment.layers)
        if (layerDisplayName(layer) == value) return true;
    return false;
}

FilterChipMode MomentFilterModel::mode(const FilterKey& key) const {
    if (reference->contains(key)) return FilterChipMode::reference;
    if (union_->contains(key)) return FilterChipMode::union_;
    return FilterChipMode::inactive;
}

void MomentFilterModel::toggleUnion(const FilterKey& key) {
    if (union_->contains(key)) {
        union_.modify([&](auto& keys) { keys.erase(key); });
        return;
    }
    union_.modify([&](auto& keys) { keys.insert(key); });
    reference.modify([&](auto& keys) { keys.erase(key); });
}

void MomentFilterModel::toggleReference(const FilterKey& key) {
    crossReferenceTipUsed();
    if (reference->contains(key)) {
        reference.modify([&](auto& keys) { keys.erase(key); });
        return;
    }
    reference.modify([&](auto& keys) { keys.insert(key); });
    union_.modify([&](auto& keys) { keys.erase(key); });
}

void MomentFilterModel::clear() {
    reference = {};
    union_ = {};
}

MomentFilterModel::IdSet MomentFilterModel::momentIds(const FilterKey& key, const std::vector<Moment>& moments) {
    IdSet ids;
    for (const Moment& moment : moments)
        if (key.matches(moment)) ids.insert(moment.id);
    return ids;
}

void MomentFilterModel::apply(const std::vector<Moment>& moments) {
    // One pass over the moments fills the matching set of every chip in use.
    std::map<FilterKey, IdSet> matching;
    std::unordered_map<std::string, IdSet*> byCategory, byLayerValue;
    for (const auto* keys : {&reference.get(), &union_.get()})
        for (const FilterKey& key : *keys) {
            IdSet* set = &matching[key];
            (key.kind == FilterKey::Kind::category ? byCategory : byLayerValue)[key.value] = set;
        }

    IdSet all;
    all.reserve(moments.size());
    for (const Moment& moment : moments) {
        all.insert(moment.id);
        if (matching.empty()) continue;
        if (const auto it = byCategory.find(moment.momentCategory); it != byCategory.end())
            it->second->insert(moment.id);
        if (byLayerValue.empty()) continue;
        for (const Layer& layer : moment.layers)
            if (const auto it = byLayerValue.find(layerDisplayName(layer)); it != byLayerValue.end())
                it->second->insert(moment.id);
    }

    std::vector<IdSet> referenceSets, unionSets;
    for (const FilterKey& key : reference.get()) referenceSets.push_back(std::move(matching[key]));
    for (const FilterKey& key : union_.get()) unionSets.push_back(std::move(matching[key]));
    workingSetIds = MomentFilterEngine::workingSet(all, referenceSets, unionSets);
}

std::vector<Moment> PlaybackFilterInputs::filter(const std::vector<Moment>& moments,
                                                 const MomentFilterModel::IdSet& workingSetIds,
                                                 const SearchableTexts& searchableTexts) const {
    const bool chips = !reference.empty() || !union_.empty();
    const bool anyCategory = category == kAllCategories;
    if (!chips && !playerMomentIds && anyCategory && !starred && search.empty()) return moments;

    const MomentSearch::Query query(search, Localized::currentLocale());
    std::vector<Moment> kept;
    for (const Moment& moment : moments) {
        if (chips && !workingSetIds.contains(moment.id)) continue;
        if (playerMomentIds && !playerMomentIds->contains(moment.id)) continue;
        if (!anyCategory && moment.momentCategory != category) continue;
        if (starred && !moment.isStarred) continue;
        if (!query.isEmpty() && !query.matches(searchableTexts(moment))) continue;
        kept.push_back(moment);
    }
    return kept;
}

FilterClickWindow::FilterClickWindow()
    : interval_(QGuiApplication::styleHints() ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 400) {}

FilterClickWindow::Click FilterClickWindow::registerClick(const FilterKey& key, Clock::time_point at,
                                                          Qt::KeyboardModifiers modifiers) {
    const bool plain = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier));
    if (plain && lastKey_ == key && at - lastAt_ < interval_) {
        lastKey_.reset();
        return Click::double_;
    }
    lastKey_ = key;
    lastAt_ = at;
    return Click::single;
}

void clickChip(MomentFilterModel& model, FilterClickWindow& clicks, const FilterKey& key,
               FilterClickWindow::Clock::time_point at, Qt::KeyboardModifiers modifiers) {
    if (clicks.registerClick(key, at, modifiers) == FilterClickWindow::Click::double_) model.toggleReference(key);
    else model.toggleUnion(key);
}

} // namespace vantorel
