/*
 * Decides which moments stay in view under the chosen chips and the other playback filters. A
 * click goes through FilterClickWindow, which tells single from double, and clickChip then changes
 * one of the model's two chip sets. That alone leaves the working set as it was: apply, or work
 * followed by adopt, brings it up to date. PlaybackFilterInputs::filter then combines the working
 * set with the player, category, star and search filters.
 */
#include "state/MomentFilterModel.h"

#include <algorithm>

#include <QGuiApplication>
#include <QStyleHints>

#include "records/Localized.h"
#include "records/TextSlots.h"
#include "records/MomentPreview.h"
#include "services/Tips.h"

namespace vantorel {
namespace {

constexpr size_t kLayersAhead = 8;

} // namespace

// Returns a reference into the layer, so it must not outlive the layer or a change to it.
const std::string& shownLayerValue(const Layer& layer) {
    return layer.value && !layer.value->empty() ? *layer.value : layer.layerType;
}

bool FilterKey::matches(const Moment& moment) const {
    if (kind == Kind::category) return moment.momentCategory == value;
    for (const Layer& layer : moment.layers)
        if (shownLayerValue(layer) == value) return true;
    return false;
}

FilterChipMode MomentFilterModel::mode(const FilterKey& key) const {
    if (reference->contains(key)) return FilterChipMode::reference;
    if (union_->contains(key)) return FilterChipMode::union_;
    return FilterChipMode::inactive;
}

// Three outcomes: a union chip is switched off, an inactive one joins the union set, and a
// reference chip moves over to it.
void MomentFilterModel::toggleUnion(const FilterKey& key) {
    if (union_->contains(key)) {
        union_.modify([&](auto& keys) { keys.erase(key); });
        return;
    }
    union_.modify([&](auto& keys) { keys.insert(key); });
    reference.modify([&](auto& keys) { keys.erase(key); });
}

void MomentFilterModel::toggleReference(const FilterKey& key) {
    // Done before the branch, so switching a reference chip off uses up the tip as well.
    Tips::invalidate(Tip::crossReference);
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

// Touches nothing but its arguments, which is what lets it run away from the model. The result
// carries copies of both chip sets for adopt to compare, and leaves working and ids unfilled until
// buildSets.
MomentFilterModel::Applied MomentFilterModel::work(const std::set<FilterKey>& reference,
                                                   const std::set<FilterKey>& union_,
                                                   const std::vector<Moment>& moments) {
    // The same set algebra as intersecting each reference chip's moments and the union of the union
    // chips' moments, decided per moment in one pass: no per-chip id sets are built.
    const size_t chipCount = reference.size() + union_.size();
    // Two tables, so that a category chip and a layer value chip with the same text keep separate
    // indexes.
    TextSlots categoryChip(chipCount), valueChip(chipCount);
    std::vector<bool> isReference;
    for (const auto* keys : {&reference, &union_})
        for (const FilterKey& key : *keys) {
            // Reference chips are numbered first, then union chips: with two of the former and one
            // of the latter, the indexes are 0, 1 and 2.
            const int index = static_cast<int>(isReference.size());
            isReference.push_back(keys == &reference);
            (key.kind == FilterKey::Kind::category ? categoryChip : valueChip).insert(key.value, index);
        }
    const int references = static_cast<int>(reference.size());
    const bool unions = !union_.empty();

    Applied applied{reference, union_, std::vector<char>(moments.size(), 0), {}, {}};
    // SIZE_MAX is no moment's position, so the first match of each chip counts, even at moment 0.
    std::vector<size_t> seenBy(isReference.size(), SIZE_MAX); // the moment that last matched each chip
    for (size_t m = 0; m < moments.size(); ++m) {
        const Moment& moment = moments[m];
        // Each moment's layers lie in a block of their own, wherever the game's load put it: the
        // layers a few moments on are fetched while this one's are looked up.
        if (m + kLayersAhead < moments.size())
            for (const Layer& layer : moments[m + kLayersAhead].layers) {
                // The value and the flag after it may lie in two lines.
                const auto* value = reinterpret_cast<const char*>(&layer.value);
                __builtin_prefetch(value);
                __builtin_prefetch(value + sizeof layer.value - 1);
            }
        int referencesMatched = 0;
        bool unionMatched = false;
        const auto matched = [&](int chip) {
            // A chip counts once per moment. With two reference chips, a moment holding the first
            // one's value in two layers would otherwise reach a count of 2 and pass without the
            // second.
            if (chip == TextSlots::kAbsent || seenBy[static_cast<size_t>(chip)] == m) return;
            seenBy[static_cast<size_t>(chip)] = m;
            if (isReference[static_cast<size_t>(chip)]) ++referencesMatched;
            else unionMatched = true;
        };
        if (!categoryChip.empty()) matched(categoryChip.find(moment.momentCategory));
        if (!valueChip.empty())
            for (const Layer& layer : moment.layers) matched(valueChip.find(shownLayerValue(layer)));
        // Without reference chips this compares 0 with 0, and without union chips the second half
        // holds, so no chips at all flags every moment.
        if (referencesMatched == references && (!unions || unionMatched)) applied.mask[m] = 1;
    }
    return applied;
}

void MomentFilterModel::Applied::buildSets(const std::vector<Moment>& moments) {
    working.reserve(static_cast<size_t>(std::ranges::count(mask, 1)));
    ids.reserve(moments.size());
    for (size_t m = 0; m < moments.size(); ++m) {
        if (mask[m]) working.insert(moments[m].id);
        ids.push_back(moments[m].id);
    }
    setsBuilt = true;
}

void MomentFilterModel::apply(const std::vector<Moment>& moments) {
    adopt(work(reference, union_, moments), moments);
}

bool MomentFilterModel::adopt(Applied applied, const std::vector<Moment>& moments) {
    // Chips may have been toggled since the work began, and a mask of another length could not be
    // read by position in these moments.
    if (applied.reference != reference.get() || applied.union_ != union_.get() || applied.mask.size() != moments.size())
        return false;
    // The same moments kept as by the last apply: the set is not built again (a search keystroke
    // applies the chips of a large game anew).
    const bool sameMoments = std::ranges::equal(moments, appliedIds_, {}, &Moment::id);
    // The mask alone would not do, as different moments can give equal flags; the ids are compared
    // in order too.
    if (sameMoments && applied.mask == workingSetMask_) return true;
    if (!applied.setsBuilt) applied.buildSets(moments);
    appliedIds_ = std::move(applied.ids);
    workingSetMask_ = std::move(applied.mask);
    // Assigned last, so whoever responds to the new set finds workingSetMask already in step with
    // it.
    workingSetIds = std::move(applied.working);
    return true;
}

// The chips are judged only through workingSetIds, which must therefore have been worked out for
// these same chip sets and moments.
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
        // No set means no player filter, whereas a set that is present but empty keeps nothing.
        if (playerMomentIds && !playerMomentIds->contains(moment.id)) continue;
        if (!anyCategory && moment.momentCategory != category) continue;
        if (starred && !moment.isStarred) continue;
        // The search comes last, so texts are gathered only for moments that passed the other
        // filters.
        if (!query.isEmpty() && !query.matches(searchableTexts(moment))) continue;
        kept.push_back(moment);
    }
    return kept;
}

FilterClickWindow::FilterClickWindow() : interval_(kFallbackInterval) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        interval_ = std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

// With a 500 ms interval, plain clicks on one chip at 0, 200 and 400 ms give single, double,
// single, because a double forgets the key. A click exactly 500 ms after the last is single. A
// click with Shift or Ctrl is single but is remembered, so a plain one soon after it can complete
// a double.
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

// The first click of a double has already toggled the union set. An inactive chip thus goes to
// union and then to reference, and toggleReference takes it out of the union set again.
void clickChip(MomentFilterModel& model, FilterClickWindow& clicks, const FilterKey& key,
               FilterClickWindow::Clock::time_point at, Qt::KeyboardModifiers modifiers) {
    if (clicks.registerClick(key, at, modifiers) == FilterClickWindow::Click::double_) model.toggleReference(key);
    else model.toggleUnion(key);
}

} // namespace vantorel
