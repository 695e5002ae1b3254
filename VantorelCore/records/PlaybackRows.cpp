/*
 * Works out what a table of moments shows. The filter picks positions in the caller's moments
 * vector, the sort or a recorded order arranges positions or rows, and syncRows or syncRowsAt turn
 * positions into row objects, moving rows already held and copying the others. Beside that path,
 * PlaybackFilterCaches and PlaybackChipCounts hold the categories, labels, colours and counts for
 * the filter chips; both can be built whole or patched for one changed moment. Positions, masks
 * and search index rows are tied to the moments by place, so they hold good only for the vector
 * they were made from.
 */
#include "records/PlaybackRows.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <set>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "records/ListReorder.h"
#include "records/MomentLanes.h"
#include "records/MomentPreview.h"
#include "records/TextSlots.h"

namespace vantorel {

namespace {

// Empty text counts as ASCII. The cast matters where char is signed: a byte such as 0xC3 would be
// negative there and pass the test for being below 0x80.
bool isAsciiText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The canonical (NFC) form; ASCII is its own. UTF-8 byte order is code point order.
std::string canonical(std::string_view text) {
    if (isAsciiText(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // Without a normalizer the raw bytes stand in for the canonical form, so sorting still gives
    // an order, but a composed and a decomposed spelling of one letter then count as different
    // texts.
    if (U_FAILURE(status)) return std::string(text);
    const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const icu::UnicodeString normal = nfc->normalize(source, status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    normal.toUTF8String(out);
    return out;
}

// Changes the bytes A to Z alone, whatever the locale, so multi-byte UTF-8 characters come through
// intact.
std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return out;
}

// The result is a view into the given text, so that text has to outlive it. Blank text gives an
// empty view; without the early return, substr would be called with npos and throw.
std::string_view trimmedView(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n\r\v\f");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\n\r\v\f");
    return text.substr(first, last - first + 1);
}

} // namespace

// Only these three kinds have a key. For the others the empty string tells sortPlaybackRowIndices
// not to ask about a frequency mode at all. A layer column of type "Press" gives "layer_Press".
std::string PlaybackTableColumn::sortModeKey() const {
    switch (kind) {
    case Kind::momentName: return "momentName";
    case Kind::notes: return "notes";
    case Kind::layerType: return "layer_" + layerType;
    default: return {};
    }
}

// Two spellings of the same text, one composed and one decomposed, are neither less nor greater
// here. The ASCII path skips two normalisations and gives the same answer, since ASCII is its own
// canonical form.
bool canonicalLess(std::string_view a, std::string_view b) {
    if (isAsciiText(a) && isAsciiText(b)) return a < b;
    return canonical(a) < canonical(b);
}

// Normalises each text once, up front, instead of in every comparison, then sorts pairs of
// canonical form and old index. The original spellings are what ends up in the list; canonically
// equal ones keep the order they came in.
void sortCanonically(std::vector<std::string>& texts) {
    std::vector<std::pair<std::string, size_t>> keyed;
    keyed.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) keyed.emplace_back(canonical(texts[i]), i);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    // Each old index occurs once among the pairs, so no string is read after it has been moved
    // out.
    for (const auto& entry : keyed) sorted.push_back(std::move(texts[entry.second]));
    texts = std::move(sorted);
}

// The numbers are worked out from id, category and start time alone, which is why
// PlaybackFilterCaches::replaceMoment redoes them just when one of these three has changed.
std::unordered_map<std::string, int> originalMomentNumbers(const std::vector<Moment>& moments) {
    return MomentNumbering::numbers(
        moments, [](const Moment& m) -> const std::string& { return m.id; },
        [](const Moment& m) -> const std::string& { return m.momentCategory; },
        [](const Moment& m) { return m.startTimestampMs; });
}

namespace {

// The colour a blueprint button gives a key: the first button of that category, else of that
// layer type.
class ButtonColours {
public:
    // try_emplace leaves an existing entry alone, so the first button of a category or layer type
    // decides its colour and later ones with the same key have no effect.
    explicit ButtonColours(const std::vector<LayerButton>& buttons) {
        for (const LayerButton& button : buttons) {
            byCategory_.try_emplace(button.category, button.color);
            byLayerType_.try_emplace(button.layerType, button.color);
        }
    }
    // A category match wins over a layer type match, even when the layer type's button comes
    // earlier in the list. The pointer leads into this object's maps and is valid as long as the
    // object lives; null means no button has the key.
    const std::string* of(const std::string& key) const {
        if (const auto it = byCategory_.find(key); it != byCategory_.end()) return &it->second;
        if (const auto it = byLayerType_.find(key); it != byLayerType_.end()) return &it->second;
        return nullptr;
    }

private:
    std::map<std::string, std::string> byCategory_, byLayerType_;
};

// An empty value is treated like no value, and the layer type is shown instead. The reference
// leads into the layer, which lets countChips keep views of labels without copying. replaceMoment
// compares it with keys from layerDisplayName, so both have to name a layer alike.
const std::string& shownLabel(const Layer& layer) {
    return layer.value && !layer.value->empty() ? *layer.value : layer.layerType;
}

// The order sortCanonically gives texts that come from a set: canonical text, then bytes.
bool chipLess(const std::string& a, const std::string& b) {
    // Canonical order comes first. Texts that tie there but differ in their bytes are ordered by
    // bytes, so two distinct chips have a fixed place and lower_bound finds one definite spot for
    // an insertion.
    if (canonicalLess(a, b)) return true;
    return !canonicalLess(b, a) && a < b;
}

// A new key starts at 0 and becomes 1, and just then enters the list; higher counts leave the list
// as it is. The list must already be in chipLess order for lower_bound to work.
void countUp(std::map<std::string, int>& counts, std::vector<std::string>& sorted, const std::string& key) {
    if (++counts[key] > 1) return;
    sorted.insert(std::ranges::lower_bound(sorted, key, chipLess), key);
}

// Takes the key out of both the map and the list when its last use goes, so a key's presence in
// the map means it is still in use. A key that was not counted is ignored.
void countDown(std::map<std::string, int>& counts, std::vector<std::string>& sorted, const std::string& key) {
    const auto it = counts.find(key);
    if (it == counts.end() || --it->second > 0) return;
    counts.erase(it);
    if (const auto at = std::ranges::find(sorted, key); at != sorted.end()) sorted.erase(at);
}

} // namespace

// Gathers everything in one pass over the moments. The sets remove duplicates, while the counts
// take in every occurrence: a moment with two layers of one label adds 2 to labelCounts, unlike
// the chip counts, where it adds 1.
PlaybackFilterCaches PlaybackFilterCaches::build(const std::vector<Moment>& moments,
                                                 const std::vector<LayerButton>& buttons,
                                                 const std::vector<CustomColumn>& customColumns) {
    const ButtonColours colours(buttons);
    const auto colourOf = [&](const std::string& key) { return colours.of(key); };

    PlaybackFilterCaches caches;
    std::set<std::string> categories, groups, labels;
    for (const Moment& moment : moments) {
        categories.insert(moment.momentCategory);
        ++caches.categoryCounts[moment.momentCategory];
        for (const Layer& layer : moment.layers) {
            std::string group = layerGroupName(layer);
            std::string label = layerDisplayName(layer);
            ++caches.labelCounts[label];
            ++caches.groupCounts[group];
            // The first layer with this label in moment order settles the colour, by its layer
            // type, and a type without a button gives the default. replaceMoment has to find that
            // same first layer again after an edit.
            if (!caches.labelColors.contains(label)) {
                const std::string* colour = colourOf(layer.layerType);
                caches.labelColors.emplace(label, colour ? *colour : std::string(kDefaultLayerColorHex));
            }
            // A group without a button colour gets no entry here, in contrast to a label, so that
            // a custom column of that name can still supply one below.
            if (!caches.groupColors.contains(group))
                if (const std::string* colour = colourOf(group)) caches.groupColors.emplace(group, *colour);
            groups.insert(std::move(group));
            labels.insert(std::move(label));
        }
    }
    // Runs after the moments so that a button's colour takes precedence: try_emplace fills in just
    // the names that have none yet. Custom columns that no layer uses get their colour here too.
    for (const CustomColumn& column : customColumns) caches.groupColors.try_emplace(column.name, column.colorHex);

    caches.categories.assign(categories.begin(), categories.end());
    caches.layerGroups.assign(groups.begin(), groups.end());
    caches.layerLabels.assign(labels.begin(), labels.end());
    // The sets deliver byte order and the sort is stable, so canonically equal texts stay in byte
    // order. That is the order chipLess describes, and countUp relies on it when it inserts into
    // these lists later.
    sortCanonically(caches.categories);
    sortCanonically(caches.layerGroups);
    sortCanonically(caches.layerLabels);
    caches.originalNumbers = originalMomentNumbers(moments);
    return caches;
}

// Patches the caches for one edited moment. The vector must already hold the new state at index,
// with before as a copy of the old one; an index past the end throws. The result is true when the
// original numbers were computed anew, so a caller knows that other rows' numbers may have changed
// as well.
bool PlaybackFilterCaches::replaceMoment(const std::vector<Moment>& moments, size_t index, const Moment& before,
                                         const std::vector<LayerButton>& buttons,
                                         const std::vector<CustomColumn>& customColumns) {
    const Moment& after = moments.at(index);
    if (before.momentCategory != after.momentCategory) {
        countUp(categoryCounts, categories, after.momentCategory);
        countDown(categoryCounts, categories, before.momentCategory);
    }
    std::set<std::string> touchedLabels, touchedGroups;
    // New layers are counted up before the old ones are counted down. A label used just here and
    // kept by the edit goes 1, 2, 1 and stays in the sorted list; the other way round it would
    // drop to 0, be removed and have to be inserted again.
    for (const Layer& layer : after.layers) {
        const std::string label = layerDisplayName(layer), group = layerGroupName(layer);
        countUp(labelCounts, layerLabels, label);
        countUp(groupCounts, layerGroups, group);
        touchedLabels.insert(label);
        touchedGroups.insert(group);
    }
    for (const Layer& layer : before.layers) {
        const std::string label = layerDisplayName(layer), group = layerGroupName(layer);
        countDown(labelCounts, layerLabels, label);
        countDown(groupCounts, layerGroups, group);
        touchedLabels.insert(label);
        touchedGroups.insert(group);
    }

    const ButtonColours colours(buttons);
    // A label takes the colour of the type of its first layer in the game.
    for (const std::string& label : touchedLabels) {
        // The old colour goes first, because the label may be gone from the game or may now take
        // its colour from another layer.
        labelColors.erase(label);
        if (!labelCounts.contains(label)) continue;
        const Layer* first = nullptr;
        // The scan starts from the first moment, since the edit may have added an earlier layer
        // with this label or removed the one that used to decide. It stops at the first hit.
        for (const Moment& moment : moments) {
            const auto it = std::ranges::find_if(moment.layers, [&](const Layer& l) { return shownLabel(l) == label; });
            if (it != moment.layers.end()) {
                first = &*it;
                break;
            }
        }
        if (!first) continue;
        const std::string* colour = colours.of(first->layerType);
        labelColors.emplace(label, colour ? *colour : std::string(kDefaultLayerColorHex));
    }
    for (const std::string& group : touchedGroups) {
        // Repeats the precedence of build for one group: a button's colour while some layer is in
        // the group, then the custom column's colour, which applies even when no layer is left.
        // With neither, the group has no entry.
        groupColors.erase(group);
        if (groupCounts.contains(group))
            if (const std::string* colour = colours.of(group)) {
                groupColors.emplace(group, *colour);
                continue;
            }
        if (const auto column = std::ranges::find(customColumns, group, &CustomColumn::name);
            column != customColumns.end())
            groupColors.emplace(group, column->colorHex);
    }

    // An edit to notes, layers or the star leaves the numbering as it was, so the pass over all
    // moments is skipped.
    if (before.momentCategory == after.momentCategory && before.startTimestampMs == after.startTimestampMs &&
        before.id == after.id)
        return false;
    originalNumbers = originalMomentNumbers(moments);
    return true;
}

// Call this after PlaybackFilterCaches::replaceMoment for the same edit, because the caches'
// counts decide which chips exist. The two flags say whether the moment belonged to the working
// set before and after; an edit that moves it out takes its old counts away and adds none.
void PlaybackChipCounts::replaceMoment(const Moment& before, bool beforeCounted, const Moment& after,
                                       bool afterCounted, const PlaybackFilterCaches& caches) {
    // A set, so that a moment counts once per label as in countChips: two layers both labelled
    // "High" change that chip by 1, not 2.
    const auto distinctLabels = [](const Moment& moment) {
        std::set<std::string> labels;
        for (const Layer& layer : moment.layers) labels.insert(layerDisplayName(layer));
        return labels;
    };
    const auto beforeLabels = distinctLabels(before), afterLabels = distinctLabels(after);
    if (beforeCounted) {
        --categories[before.momentCategory];
        for (const std::string& label : beforeLabels) --labels[label];
    }
    if (afterCounted) {
        ++categories[after.momentCategory];
        for (const std::string& label : afterLabels) ++labels[label];
    }
    // Every chip has a count, and only chips do.
    for (const std::string* category : {&before.momentCategory, &after.momentCategory})
        if (caches.categoryCounts.contains(*category)) categories.try_emplace(*category, 0);
        else categories.erase(*category);
    // Labels follow the same rule as categories above. A label that is new to the game but outside
    // the working set gets a chip with 0, and try_emplace leaves a count that is already there
    // untouched.
    for (const auto* side : {&beforeLabels, &afterLabels})
        for (const std::string& label : *side)
            if (caches.labelCounts.contains(label)) labels.try_emplace(label, 0);
            else labels.erase(label);
}

namespace {

// The moment's cached notes, if any.
const std::vector<Note>* cachedNotes(const Moment& moment, const NotesByMoment& notes) {
    // Null means the moment has no cache entry, while an entry without notes gives a pointer to an
    // empty list. The pointer leads into the cache, so it must not be kept across a change to it.
    const auto cached = notes.find(moment.id);
    return cached == notes.end() ? nullptr : &cached->second;
}

// Each text a moment is searched in, in playbackSearchTexts' order, viewed in place.
template <class Visit>
void visitSearchTexts(const Moment& moment, const std::vector<Note>* cached, Visit visit) {
    visit(std::string_view(moment.momentCategory));
    if (moment.notes) visit(std::string_view(*moment.notes));
    for (const Layer& layer : moment.layers) {
        // A layer of type "Press" with value "High" is searched as "Press" and "High". Without a
        // value its group is the ungrouped name and "Press" is its own name, so a search for
        // "Press" finds both.
        const bool valued = layer.value && !layer.value->empty();
        visit(valued ? std::string_view(layer.layerType) : kLayerUngroupedName); // its group
        visit(valued ? std::string_view(*layer.value) : std::string_view(layer.layerType)); // its name
    }
    if (cached)
        for (const Note& note : *cached) visit(std::string_view(note.content));
}

MomentSearch::Prepared preparedSearchTexts(const Moment& moment, const NotesByMoment& notes) {
    const std::vector<Note>* cached = cachedNotes(moment, notes);
    size_t length = 0;
    // The first walk only adds up sizes, with one extra for each text, so that the second can fill
    // storage reserved in one go.
    visitSearchTexts(moment, cached, [&](std::string_view text) { length += text.size() + 1; });
    MomentSearch::Prepared texts;
    texts.reserve(length);
    visitSearchTexts(moment, cached, [&](std::string_view text) { texts.add(text); });
    return texts;
}

} // namespace

// Row i holds the prepared texts of moments[i]. The filter checks just that the sizes agree, so
// after moments are reordered, or one is swapped for another, the affected rows must be prepared
// again even though the size is the same.
PlaybackSearchIndex PlaybackSearchIndex::build(const std::vector<Moment>& moments, const NotesByMoment& notes) {
    PlaybackSearchIndex index;
    index.rows_.reserve(moments.size());
    for (const Moment& moment : moments) index.rows_.push_back(preparedSearchTexts(moment, notes));
    return index;
}

// Needed after a change to the moment or to its cached notes, since the prepared texts are copies.
// An index outside the rows is ignored.
void PlaybackSearchIndex::replace(size_t index, const Moment& moment, const NotesByMoment& notes) {
    if (index < rows_.size()) rows_[index] = preparedSearchTexts(moment, notes);
}

MomentSearch::Fields playbackSearchTexts(const Moment& moment, const NotesByMoment& notes) {
    MomentSearch::Fields fields;
    fields.reserve(2 + moment.layers.size() * 2);
    visitSearchTexts(moment, cachedNotes(moment, notes),
                     [&](std::string_view text) { fields.emplace_back(std::string(text)); });
    return fields;
}

namespace {

// The same texts as playbackSearchTexts, read in place: a keystroke copies no strings. The
// moment's own texts first, its cached notes after.
bool matchesOwnTexts(const MomentSearch::Query& query, const Moment& moment) {
    // Stops at the first text that matches. It has to read the same texts as visitSearchTexts, or
    // a search through the prepared index and one without it would keep different rows.
    if (query.matchesText(moment.momentCategory)) return true;
    if (moment.notes && query.matchesText(*moment.notes)) return true;
    for (const Layer& layer : moment.layers) {
        const bool valued = layer.value && !layer.value->empty();
        if (query.matchesText(valued ? std::string_view(layer.layerType) : kLayerUngroupedName)) return true;
        if (query.matchesText(valued ? std::string_view(*layer.value) : std::string_view(layer.layerType))) return true;
    }
    return false;
}

bool matchesNotes(const MomentSearch::Query& query, const std::vector<Note>& notes) {
    return std::ranges::any_of(notes, [&](const Note& note) { return query.matchesText(note.content); });
}

// The rows of `kept` whose texts hold the query. When most of the game is searched, the cached
// notes are matched in one walk of the cache rather than looked up moment by moment.
void keepSearchMatches(std::vector<size_t>& kept, const std::vector<Moment>& moments,
                       const MomentSearch::Query& query, const NotesByMoment& notes) {
    // With 300 cached lists, 151 rows or more lead to one walk over the cache, and 150 or fewer to
    // a lookup for each row whose own texts do not match.
    const bool walkNotes = !notes.empty() && kept.size() > notes.size() / 2;
    TextSlots noteHits(walkNotes ? notes.size() : 0);
    if (walkNotes)
        for (const auto& [id, list] : notes)
            if (matchesNotes(query, list)) noteHits.insert(id, 1);
    // The predicate says which rows to drop, so a match returns false. The moment's own texts are
    // tried first, and its notes matter only when those hold nothing.
    std::erase_if(kept, [&](size_t i) {
        const Moment& moment = moments[i];
        if (matchesOwnTexts(query, moment)) return false;
        if (walkNotes) return noteHits.empty() || noteHits.find(moment.id) == TextSlots::kAbsent;
        const auto cached = notes.find(moment.id);
        return cached == notes.end() || !matchesNotes(query, cached->second);
    });
}

} // namespace

// A set of player moments counts as a filter even when it is empty, and then no row passes; only a
// null pointer means no player was chosen.
bool PlaybackRowFilter::isActive() const {
    return chipsActive || playerMomentIds != nullptr || category != kAllCategoriesName || starredOnly ||
           !search.empty();
}

// Applies the plain tests on each moment first and the text search last, on the rows that are
// left. The result holds positions in ascending order, thus the moments' own order; sorting is a
// separate step.
std::vector<size_t> filterPlaybackRowIndices(const std::vector<Moment>& moments, const PlaybackRowFilter& filter,
                                             const NotesByMoment& notes, std::string_view locale) {
    std::vector<size_t> kept;
    kept.reserve(moments.size());
    if (!filter.isActive()) {
        kept.resize(moments.size());
        std::iota(kept.begin(), kept.end(), size_t{0});
        return kept;
    }
    const bool anyCategory = filter.category == kAllCategoriesName;
    const MomentSearch::Query query(filter.search, locale, MomentSearch::Trim::asTyped);
    // A mask is read by place, so it is used only if it has one entry per moment; otherwise the
    // working set is asked by id. With chips active and neither of them given, no row passes.
    const std::vector<char>* mask =
        filter.workingMask && filter.workingMask->size() == moments.size() ? filter.workingMask : nullptr;
    const auto inWorkingSet = [&](size_t i) {
        if (mask) return (*mask)[i] != 0;
        return filter.workingSet != nullptr && filter.workingSet->contains(moments[i].id);
    };
    for (size_t i = 0; i < moments.size(); ++i) {
        const Moment& moment = moments[i];
        if (filter.chipsActive && !inWorkingSet(i)) continue;
        if (filter.playerMomentIds && !filter.playerMomentIds->contains(moment.id)) continue;
        if (!anyCategory && moment.momentCategory != filter.category) continue;
        if (filter.starredOnly && !moment.isStarred) continue;
        kept.push_back(i);
    }
    if (query.isEmpty()) return kept;
    // Moments found by their category's shown name stay whatever their own texts hold.
    std::vector<size_t> byShownName;
    // These rows are set aside so that the text search cannot drop them. Both lists stay in
    // ascending order, which the merge at the end needs.
    if (const auto* shown = filter.categoriesShownMatching; shown && !shown->empty())
        std::erase_if(kept, [&](size_t i) {
            if (!shown->contains(moments[i].momentCategory)) return false;
            byShownName.push_back(i);
            return true;
        });
    // The index serves only when it has a row for each moment and the query can be matched against
    // prepared text. Otherwise the texts are read from the moments and the notes cache.
    if (filter.searchIndex && filter.searchIndex->size() == moments.size() && query.canMatchPrepared())
        std::erase_if(kept, [&](size_t i) { return !query.matches(filter.searchIndex->at(i)); });
    else
        keepSearchMatches(kept, moments, query, notes);
    // Puts the rows set aside back in their places: kept {1, 4} and byShownName {0, 3} give {0, 1,
    // 3, 4}. Appending them instead would break the ascending order of the result.
    if (!byShownName.empty()) {
        std::vector<size_t> merged;
        merged.reserve(kept.size() + byShownName.size());
        std::ranges::merge(kept, byShownName, std::back_inserter(merged));
        kept = std::move(merged);
    }
    return kept;
}

// Without an active filter the result is a copy of all moments. Otherwise syncRows starts from an
// empty vector, holds nothing it could reuse, and copies the moments that passed.
std::vector<Moment> filterPlaybackRows(const std::vector<Moment>& moments, const PlaybackRowFilter& filter,
                                       const NotesByMoment& notes, std::string_view locale) {
    if (!filter.isActive()) return moments;
    std::vector<Moment> kept;
    syncRows(kept, moments, filterPlaybackRowIndices(moments, filter, notes, locale));
    return kept;
}

// A stable partition, so starred and unstarred rows each keep the order they had among themselves.
void putStarredFirst(std::vector<Moment>& rows) {
    std::stable_partition(rows.begin(), rows.end(), [](const Moment& m) { return m.isStarred; });
}

// The same for positions: rows {0, 1, 2} with only moment 2 starred become {2, 0, 1}. The entries
// must be valid positions in moments.
void putStarredFirst(std::vector<size_t>& rows, const std::vector<Moment>& moments) {
    std::stable_partition(rows.begin(), rows.end(), [&](size_t i) { return moments[i].isStarred; });
}

// Tells whether rows already are what the order asks for, so that a rebuild can be spared. Whole
// moments are compared, not just ids, and each entry of order must be a valid position in source.
bool rowsMatch(const std::vector<Moment>& rows, const std::vector<Moment>& source, const std::vector<size_t>& order) {
    if (rows.size() != order.size()) return false;
    for (size_t i = 0; i < order.size(); ++i)
        if (!(rows[i] == source[order[i]])) return false;
    return true;
}

namespace {

// The largest size_t, which no row position reaches. It also marks a place without a held row in
// syncRowsAt, and in SpareRows it fails the range test like any other position that is too high.
constexpr size_t kCopy = static_cast<size_t>(-1);

// Lays `rows` out as `from` says: place j takes the row at from[j], a permutation. Cycle by cycle
// in place, so that a large table is not laid out in fresh memory.
void permuteInPlace(std::vector<Moment>& rows, const std::vector<size_t>& from) {
    // For rows A B C and from {2, 0, 1}: A is set aside, C goes to place 0, B to place 2, and A to
    // place 1, where the cycle closes, giving C A B. A repeated entry in from could keep the walk
    // from ever returning to j.
    std::vector<bool> placed(rows.size(), false);
    for (size_t j = 0; j < rows.size(); ++j) {
        if (placed[j] || from[j] == j) continue;
        Moment first = std::move(rows[j]);
        size_t k = j;
        for (; from[k] != j; k = from[k]) {
            rows[k] = std::move(rows[from[k]]);
            placed[k] = true;
        }
        // The last place of the cycle wanted the row from j, which was overwritten in the first
        // step, so it gets the one set aside.
        rows[k] = std::move(first);
        placed[k] = true;
    }
}

// Makes `rows` the moments at `order` of `source`, where `from` names for each place the row of
// `held` that already holds it, or kCopy: a copy taken from the spares where they hold it.
void placeRows(std::vector<Moment>& rows, std::vector<Moment>& held, const std::vector<Moment>& source,
               const std::vector<size_t>& order, const std::vector<size_t>& from, SpareRows* spares) {
    // Both callers hand out a held row at most once, so equal sizes and no kCopy mean that from is
    // a true permutation, as permuteInPlace requires.
    if (order.size() == held.size() && std::ranges::find(from, kCopy) == from.end()) {
        permuteInPlace(held, from); // the same rows in a new order (a sort)
        rows = std::move(held);
        return;
    }
    // Every row new and all of the spares wanted (a game's first load): they become the rows.
    if (spares && std::ranges::count(from, kCopy) == static_cast<std::ptrdiff_t>(from.size()))
        if (const auto taken = spares->takeAll(source, order)) {
            // takeAll gives each place a different spare and insists on equal sizes, so this is a
            // permutation as well.
            permuteInPlace(spares->rows, *taken);
            rows = std::move(spares->rows);
            spares->rows.clear();
            return;
        }
    std::vector<Moment> next;
    next.reserve(order.size());
    for (size_t j = 0; j < order.size(); ++j) {
        // A held row is moved, else a matching spare is moved, else the source is copied, from
        // cheapest to dearest. No held row is named twice, so none is read after it has been moved
        // from.
        if (from[j] != kCopy) next.push_back(std::move(held[from[j]]));
        else if (Moment* spare = spares ? spares->take(order[j], source[order[j]]) : nullptr) next.push_back(std::move(*spare));
        else next.push_back(source[order[j]]);
    }
    rows = std::move(next);
}

} // namespace

// Looks up the spare for a position in the source, through the positions table if there is one,
// else at the same index. Only the id is compared, so the owner must see to it that a spare's
// content equals the source's row. The taken flags must match the rows in number, or nothing is
// handed out.
Moment* SpareRows::take(size_t position, const Moment& wanted) {
    const size_t at = positions ? (position < positions->size() ? (*positions)[position] : kCopy) : position;
    if (at >= rows.size() || taken.size() != rows.size() || taken[at] || rows[at].id != wanted.id) return nullptr;
    // The caller moves the row out through this pointer, so a second request for it has to be
    // refused.
    taken[at] = true;
    return &rows[at];
}

// All or nothing: the flags are set only after every place has found its spare. On nullopt no
// spare is marked, and placeRows can still take them one by one.
std::optional<std::vector<size_t>> SpareRows::takeAll(const std::vector<Moment>& source,
                                                     const std::vector<size_t>& order) {
    if (order.size() != rows.size() || taken.size() != rows.size()) return std::nullopt;
    std::vector<size_t> at(order.size());
    std::vector<bool> seen(rows.size(), false);
    for (size_t j = 0; j < order.size(); ++j) {
        const size_t position = order[j];
        const size_t spare = positions ? (position < positions->size() ? (*positions)[position] : kCopy) : position;
        if (position >= source.size() || spare >= rows.size() || seen[spare] || taken[spare] ||
            rows[spare].id != source[position].id)
            return std::nullopt;
        seen[spare] = true;
        at[j] = spare;
    }
    taken.assign(rows.size(), true);
    return at;
}

// Rebuilds rows to match the order while reusing what they already hold. A held row is found by id
// and reused only if it equals the wanted moment, so an edited one is replaced. Each entry of
// order must be a valid position in source.
void syncRows(std::vector<Moment>& rows, const std::vector<Moment>& source, const std::vector<size_t>& order,
              SpareRows* spares) {
    std::vector<Moment> held = std::move(rows);
    TextSlots heldAt(held.size());
    for (size_t i = 0; i < held.size(); ++i) heldAt.insert(held[i].id, static_cast<int>(i));
    // Matched first, moved after: the keys look into the held rows' ids.
    std::vector<bool> taken(held.size(), false);
    std::vector<size_t> from(order.size(), kCopy);
    for (size_t j = 0; j < order.size(); ++j) {
        const Moment& wanted = source[order[j]];
        const int at = heldAt.find(wanted.id);
        if (at == TextSlots::kAbsent) continue;
        const auto i = static_cast<size_t>(at);
        // If the order asks for the same moment twice, the first place gets the held row and the
        // second one a spare or a copy.
        if (!taken[i] && held[i] == wanted) {
            taken[i] = true;
            from[j] = i;
        }
    }
    placeRows(rows, held, source, order, from, spares);
}

// Like syncRows, but matches by position and compares no contents: the caller vouches that rows[i]
// equals source[heldPositions[i]]. All checks come before the rows are moved, so after a false
// result they are unchanged and syncRows can be used instead.
bool syncRowsAt(std::vector<Moment>& rows, const std::vector<size_t>& heldPositions, const std::vector<Moment>& source,
                const std::vector<size_t>& order, SpareRows* spares) {
    if (rows.size() != heldPositions.size()) return false;
    std::vector<size_t> heldAt(source.size(), kCopy);
    for (size_t i = 0; i < heldPositions.size(); ++i) {
        const size_t position = heldPositions[i];
        // Two held rows for one position, or a position outside the source, mean that the list
        // does not fit the source.
        if (position >= source.size() || heldAt[position] != kCopy) return false;
        heldAt[position] = i;
    }
    // With held positions {0, 2} and order {2, 1}, from becomes {1, kCopy}: the second held row
    // moves to the front, and moment 1 comes from a spare or a copy.
    std::vector<size_t> from(order.size(), kCopy);
    for (size_t j = 0; j < order.size(); ++j) {
        if (order[j] >= source.size()) return false;
        from[j] = std::exchange(heldAt[order[j]], kCopy); // a position asked twice is copied the second time
    }
    std::vector<Moment> held = std::move(rows);
    placeRows(rows, held, source, order, from, spares);
    return true;
}

// Updates held in place and returns the first and last changed place, or {-1, -1} when nothing
// differed. Changes at 2 and 5 give {2, 5}, a span that may take in unchanged rows. Only the
// length both share is compared; neither vector is resized.
std::pair<int, int> copyChangedRows(std::vector<Moment>& held, const std::vector<Moment>& rows) {
    int first = -1, last = -1;
    for (size_t i = 0; i < held.size() && i < rows.size(); ++i) {
        if (held[i] == rows[i]) continue;
        held[i] = rows[i];
        if (first < 0) first = static_cast<int>(i);
        last = static_cast<int>(i);
    }
    return {first, last};
}

namespace {

template <class InWorkingSet>
PlaybackChipCounts countChips(const std::vector<Moment>& moments, InWorkingSet inWorkingSet,
                              const std::vector<std::string>& categories, const std::vector<std::string>& labels) {
    PlaybackChipCounts counts;
    // Counted through views of the chips' own keys: a search keystroke recounts every moment, and
    // building label strings and sets for each cost more than the filtering.
    std::vector<int*> categoryCount, labelCount;
    TextSlots categorySlots(categories.size()), labelSlots(labels.size());
    for (const std::string& category : categories) {
        // Each chip gets an entry of 0 up front, so one without a moment in the working set still
        // has a count. The slots and the pointers lead into the map's own entries, which stay
        // where they are while further ones are added.
        auto& [key, count] = *counts.categories.try_emplace(category, 0).first;
        // A key inserted for the first time gets the offered number, which is also the index its
        // pointer is about to have. For a repeated category the numbers differ and no pointer is
        // added, so slots and pointers stay in step.
        if (categorySlots.insert(key, static_cast<int>(categoryCount.size())) == static_cast<int>(categoryCount.size()))
            categoryCount.push_back(&count);
    }
    for (const std::string& label : labels) {
        auto& [key, count] = *counts.labels.try_emplace(label, 0).first;
        if (labelSlots.insert(key, static_cast<int>(labelCount.size())) == static_cast<int>(labelCount.size()))
            labelCount.push_back(&count);
    }
    std::vector<std::string_view> seen;
    for (size_t i = 0; i < moments.size(); ++i) {
        if (!inWorkingSet(i)) continue;
        const Moment& moment = moments[i];
        if (const int slot = categorySlots.find(moment.momentCategory); slot != TextSlots::kAbsent)
            ++*categoryCount[static_cast<size_t>(slot)];
        seen.clear();
        for (const Layer& layer : moment.layers) {
            const std::string_view label = shownLabel(layer);
            if (std::ranges::find(seen, label) != seen.end()) continue; // a moment counts once per label
            seen.push_back(label);
            if (const int slot = labelSlots.find(label); slot != TextSlots::kAbsent) ++*labelCount[static_cast<size_t>(slot)];
        }
    }
    return counts;
}

} // namespace

PlaybackChipCounts playbackChipCounts(const std::vector<Moment>& moments,
                                      const std::unordered_set<std::string>& workingSet,
                                      const std::vector<std::string>& categories,
                                      const std::vector<std::string>& labels) {
    return countChips(
        moments, [&](size_t i) { return workingSet.contains(moments[i].id); }, categories, labels);
}

PlaybackChipCounts playbackChipCounts(const std::vector<Moment>& moments, const std::vector<char>& workingMask,
                                      const std::vector<std::string>& categories,
                                      const std::vector<std::string>& labels) {
    // A mask of another length cannot be read by place. No moment is counted then, but the chips
    // are still there with 0.
    if (workingMask.size() != moments.size()) return countChips(moments, [](size_t) { return false; }, categories, labels);
    return countChips(
        moments, [&](size_t i) { return workingMask[i] != 0; }, categories, labels);
}

// Cached notes come before the moment's own text, joined newest first; notes of the same time keep
// their cached order. A cache entry without notes counts as none, so the moment's own text is
// used, or an empty string if it has none.
std::string playbackNotesText(const Moment& moment, const NotesByMoment& notes) {
    if (const auto cached = notes.find(moment.id); cached != notes.end() && !cached->second.empty()) {
        std::vector<const Note*> ordered;
        for (const Note& note : cached->second) ordered.push_back(&note);
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Note* a, const Note* b) { return b->createdAt < a->createdAt; });
        std::string text;
        for (size_t i = 0; i < ordered.size(); ++i) {
            if (i > 0) text += ", ";
            text += ordered[i]->content;
        }
        return text;
    }
    return moment.notes.value_or(std::string());
}

// Joins the names of the group's layers in layer order, such as "High, Low", and gives an empty
// string if the moment has none. The flag, not the text's length, decides on the comma, so an
// empty first name still counts as an item.
std::string playbackLayerText(const Moment& moment, std::string_view group) {
    std::string text;
    bool first = true;
    for (const Layer& layer : moment.layers) {
        if (layerGroupName(layer) != group) continue;
        if (!first) text += ", ";
        text += layerDisplayName(layer);
        first = false;
    }
    return text;
}

namespace {

// One column's texts as ranks in canonical order, canonically equal texts sharing a rank: each
// distinct text is normalised once and rows compare integers. `texts` outlives the ranks' use.
std::vector<uint32_t> canonicalRanks(const std::vector<std::string_view>& texts) {
    // For "b", "a", "b" the distinct texts are b as 0 and a as 1, so distinctOf is {0, 1, 0}.
    // Sorting gives a rank 0 and b rank 1, and the result is {1, 0, 1}.
    std::unordered_map<std::string_view, uint32_t> distinctAt;
    std::vector<uint32_t> distinctOf(texts.size());
    std::vector<std::string> distinct;
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto [it, inserted] = distinctAt.try_emplace(texts[i], static_cast<uint32_t>(distinct.size()));
        if (inserted) distinct.push_back(canonical(texts[i]));
        distinctOf[i] = it->second;
    }
    std::vector<uint32_t> byText(distinct.size());
    std::iota(byText.begin(), byText.end(), 0u);
    std::sort(byText.begin(), byText.end(), [&](uint32_t a, uint32_t b) { return distinct[a] < distinct[b]; });
    std::vector<uint32_t> rankOf(distinct.size());
    uint32_t rank = 0;
    for (size_t k = 0; k < byText.size(); ++k) {
        // The rank rises only where the canonical text changes, so two spellings of one text,
        // distinct in the map because their bytes differ, tie in the sort.
        if (k > 0 && distinct[byText[k]] != distinct[byText[k - 1]]) ++rank;
        rankOf[byText[k]] = rank;
    }
    for (uint32_t& slot : distinctOf) slot = rankOf[slot];
    return distinctOf;
}

} // namespace

// Works out a cell for each row and sort column first, then sorts positions by comparing small
// integers. The order of the stack is the order of precedence, and rows that tie in all columns go
// by start time and then by their place in the input. If no notes or numbers are given, empty maps
// take their place.
std::vector<size_t> sortPlaybackRowIndices(const std::vector<Moment>& rows, const PlaybackSortSettings& settings) {
    using Kind = PlaybackTableColumn::Kind;
    static const NotesByMoment kNoNotes;
    static const std::unordered_map<std::string, int> kNoNumbers;
    const NotesByMoment& notes = settings.notes ? *settings.notes : kNoNotes;
    const auto& numbers = settings.originalNumbers ? *settings.originalNumbers : kNoNumbers;
    const size_t n = rows.size();

    // One row's value in one sort column: a number, or a text as its rank.
    struct Cell {
        int64_t number = 0;
        uint32_t rank = 0;
        bool empty = false;
        int frequency = 0;
    };
    struct Column {
        PlaybackTableColumn column;
        bool ascending = true;
        bool frequency = false;
        std::vector<Cell> cells;
    };
    std::vector<Column> columns;
    columns.reserve(settings.stack.size());
    std::vector<std::string_view> views(n);
    std::vector<std::string> owned;
    for (const auto& [column, ascending] : settings.stack) {
        Column entry{column, ascending, false, std::vector<Cell>(n)};
        const std::string modeKey = column.sortModeKey();
        // The callback is asked only for kinds that have a key, and only if one was set, as
        // calling an empty std::function throws.
        entry.frequency = !modeKey.empty() && settings.isFrequency && settings.isFrequency(modeKey);
        bool texts = true;
        switch (column.kind) {
        case Kind::startTime:
        case Kind::duration:
        case Kind::layers:
            texts = false;
            break;
        // Both kinds rank the category name; the number column also uses the original number,
        // filled in below, to order moments within one category.
        case Kind::originalMomentNum:
        case Kind::momentName:
            for (size_t i = 0; i < n; ++i) views[i] = rows[i].momentCategory;
            break;
        case Kind::notes:
        case Kind::layerType:
            // Sized before any view is taken: growing the vector in the loop could move the
            // strings and leave the earlier views dangling. The next column overwrites these
            // texts, so the ranks are made while they still stand.
            owned.resize(n);
            for (size_t i = 0; i < n; ++i) {
                owned[i] = column.kind == Kind::notes ? playbackNotesText(rows[i], notes)
                                                      : playbackLayerText(rows[i], column.layerType);
                views[i] = owned[i];
            }
            break;
        }
        if (texts) {
            const auto ranks = canonicalRanks(views);
            for (size_t i = 0; i < n; ++i) {
                entry.cells[i].rank = ranks[i];
                entry.cells[i].empty = views[i].empty();
            }
        }
        for (size_t i = 0; i < n; ++i) {
            const Moment& m = rows[i];
            Cell& cell = entry.cells[i];
            switch (column.kind) {
            case Kind::startTime: cell.number = m.startTimestampMs; break;
            // A moment without an end sorts as if its duration were 0.
            case Kind::duration: cell.number = m.endTimestampMs ? *m.endTimestampMs - m.startTimestampMs : 0; break;
            case Kind::layers: cell.number = static_cast<int64_t>(m.layers.size()); break;
            case Kind::originalMomentNum: {
                const auto it = numbers.find(m.id);
                cell.number = it == numbers.end() ? 0 : it->second;
                break;
            }
            default: break;
            }
        }
        // Counts rows by rank, so canonically equal texts are pooled. Only the kinds with a mode
        // key get here, and those all have ranks.
        if (entry.frequency) {
            std::unordered_map<uint32_t, int> table;
            for (const Cell& cell : entry.cells) ++table[cell.rank];
            for (Cell& cell : entry.cells) cell.frequency = table[cell.rank];
        }
        columns.push_back(std::move(entry));
    }

    // -1: a first, 1: b first, 0: tie.
    const auto decide = [](const Column& c, const Cell& a, const Cell& b) -> int {
        // A smaller value goes first when ascending and last when descending: true with ascending
        // false gives 1, so b comes first.
        const auto inDirection = [&](bool aSmaller) { return (aSmaller == c.ascending) ? -1 : 1; };
        switch (c.column.kind) {
        case Kind::startTime:
        case Kind::duration:
        case Kind::layers:
            return a.number == b.number ? 0 : inDirection(a.number < b.number);
        case Kind::originalMomentNum:
            // The direction covers both parts: descending reverses the categories and also the
            // numbers within each.
            if (a.rank != b.rank) return inDirection(a.rank < b.rank);
            return a.number == b.number ? 0 : inDirection(a.number < b.number);
        case Kind::momentName:
        case Kind::notes:
        case Kind::layerType:
            break;
        }
        // In layer columns and in frequency mode, rows without text go to the end whichever way
        // the column is sorted. In plain name and notes columns empty text sorts like any other,
        // so it comes first when ascending.
        const bool emptyLast = c.frequency || c.column.kind == Kind::layerType;
        if (emptyLast && a.empty != b.empty) return a.empty ? 1 : -1;
        if (a.rank == b.rank) return 0;
        if (c.frequency) {
            // Direction applies to the frequency alone. If "a" and "b" both occur 3 times, a comes
            // before b even when descending, and rows with the same text stay together instead of
            // mixing with others equally frequent.
            if (a.frequency != b.frequency) return inDirection(a.frequency < b.frequency);
            return a.rank < b.rank ? -1 : 1;
        }
        return inDirection(a.rank < b.rank);
    };

    // Read once: the comparisons would otherwise walk the moments themselves.
    std::vector<int64_t> starts(n);
    std::vector<char> starred(n);
    for (size_t i = 0; i < n; ++i) {
        starts[i] = rows[i].startTimestampMs;
        starred[i] = rows[i].isStarred ? 1 : 0;
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    // The star outranks all columns and ignores their direction. The first column that tells two
    // rows apart decides.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (settings.starredFirst && starred[a] != starred[b]) return starred[a] != 0;
        for (const Column& c : columns) {
            if (const int d = decide(c, c.cells[a], c.cells[b]); d != 0) return d < 0;
        }
        return starts[a] < starts[b];
    });
    return order;
}

std::vector<Moment> sortPlaybackRows(const std::vector<Moment>& rows, const PlaybackSortSettings& settings) {
    std::vector<Moment> sorted;
    sorted.reserve(rows.size());
    for (size_t i : sortPlaybackRowIndices(rows, settings)) sorted.push_back(rows[i]);
    return sorted;
}

// With nothing recorded the rows stay as they came. Otherwise ListReorder works on positions,
// while both callbacks look up the id and start time in moments, so the entries of rows must be
// valid there.
std::vector<size_t> rowIndicesInRecordedOrder(const std::vector<Moment>& moments, const std::vector<size_t>& rows,
                                              const std::vector<std::string>& recorded) {
    if (recorded.empty()) return rows;
    return ListReorder::apply<size_t, std::string>(
        rows, recorded, [&](size_t i) -> const std::string& { return moments[i].id; },
        [&](size_t a, size_t b) { return moments[a].startTimestampMs < moments[b].startTimestampMs; });
}

std::vector<Moment> rowsInRecordedOrder(const std::vector<Moment>& rows, const std::vector<std::string>& recorded) {
    if (recorded.empty()) return rows;
    return ListReorder::apply<Moment, std::string>(
        rows, recorded, [](const Moment& m) -> const std::string& { return m.id; },
        [](const Moment& a, const Moment& b) { return a.startTimestampMs < b.startTimestampMs; });
}

// Hands over the visible ids in the order shown along with the recorded order, and returns a new
// list of ids. The rows themselves are not rearranged.
std::vector<std::string> orderAfterMove(const std::string& dragged, const std::string& target,
                                        const std::vector<std::string>& recorded,
                                        const std::vector<Moment>& visibleRows) {
    std::vector<std::string> visible;
    visible.reserve(visibleRows.size());
    for (const Moment& m : visibleRows) visible.push_back(m.id);
    return ListReorder::move(dragged, target, recorded, visible);
}

namespace {

// Code points of UTF-8 text (a malformed byte counts as one).
std::vector<std::string_view> codePoints(std::string_view text) {
    std::vector<std::string_view> points;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The leading bits of the first byte give the length: 0xC3 shifted right by 5 is 0x6, so
        // "é" takes 2 bytes. A stray continuation byte fits no pattern and stands alone, so the
        // loop always moves forward.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence broken off at the end of the text is cut to the bytes that are there, which
        // keeps the count and the step within the text.
        length = std::min(length, text.size() - i);
        points.push_back(text.substr(i, length));
        i += length;
    }
    return points;
}

} // namespace

// Counts code points, not bytes, so an accented letter weighs no more than a plain one. The limit
// has to agree with chipLabelText, which shortens exactly the labels this reports.
bool chipLabelIsCut(std::string_view label) { return codePoints(label).size() >= kChipLabelCutAt; }

std::string chipLabelText(std::string_view label) {
    const auto points = codePoints(label);
    if (points.size() < kChipLabelCutAt) return std::string(label);
    std::string head;
    // For a limit of N this keeps N - 2 code points, so with the ellipsis a cut label has at most
    // N - 1. Joining whole code points avoids splitting a character, and trimming removes a space
    // that would stand before the ellipsis.
    for (size_t i = 0; i < kChipLabelCutAt - 2; ++i) head += points[i];
    return std::string(trimmedView(head)) + "\u2026";
}

// Follows the order of the links, not of the roster, and skips ids that no player has. Ids match
// without regard to ASCII case; if two players' ids differ only in case, the first one is used. A
// link listed twice gives its player twice.
std::vector<PlayerInfo> linkedRosterPlayers(const std::vector<std::string>& linkIds,
                                            const std::vector<PlayerInfo>& allPlayers) {
    std::unordered_map<std::string, const PlayerInfo*> byId;
    for (const PlayerInfo& player : allPlayers) byId.try_emplace(asciiLower(player.id), &player);
    std::vector<PlayerInfo> linked;
    for (const std::string& id : linkIds)
        if (const auto it = byId.find(asciiLower(id)); it != byId.end()) linked.push_back(*it->second);
    return linked;
}

} // namespace vantorel
