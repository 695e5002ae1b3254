/*
 * Merges two edited versions of a blueprint against their common base. Buttons are matched by id,
 * and for each the content and the frame are decided separately, by whether the user's version
 * still equals the base. Buttons added elsewhere come last, and their ids are collected so that
 * only they are moved when frames overlap.
 */
#include "engines/blueprints/BlueprintMerge.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engines/blueprints/BlueprintFile.h"
#include "engines/blueprints/BlueprintLayout.h"

namespace vantorel {

namespace {

// Comparing JSON text means that whatever the button's conversion writes, apart from its frame,
// counts as content without being listed here.
template <typename Button>
std::string contentText(const Button& b) {
    nlohmann::json j = b;
    for (const char* key : {"x", "y", "width", "height"}) j.erase(key);
    return BlueprintFile::serialize(j, false).value_or(std::string());
}

template <typename Button>
bool sameFrame(const Button& a, const Button& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

template <typename Button>
void takeFrame(Button& to, const Button& from) {
    to.x = from.x;
    to.y = from.y;
    to.width = from.width;
    to.height = from.height;
}

// The pointers lead into the given list, which must outlive the map and not be resized meanwhile.
template <typename Button>
std::map<std::string, const Button*> byId(const std::vector<Button>& list) {
    std::map<std::string, const Button*> out;
    for (const auto& b : list) out.emplace(b.id, &b); // the first of an id wins
    return out;
}

template <typename Button>
std::vector<Button> mergeList(const std::vector<Button>& base, const std::vector<Button>& mine,
                              const std::vector<Button>& theirs, std::set<std::string>& addedElsewhere) {
    const auto b = byId(base);
    const auto m = byId(mine);
    const auto t = byId(theirs);
    std::vector<Button> out;
    for (const auto& mb : mine) {
        const auto bi = b.find(mb.id);
        if (bi == b.end()) {
            out.push_back(mb);
            continue;
        }
        const Button& bb = *bi->second;
        const auto ti = t.find(mb.id);
        const bool untouched = BlueprintMerge::sameContent(mb, bb);
        // Only content counts as a change here: a button the user merely moved goes when it was
        // deleted elsewhere.
        if (ti == t.end()) {
            if (!untouched) out.push_back(mb); // deleted elsewhere, but the user changed it
            continue;
        }
        // If the user recoloured a button and it was moved elsewhere, the result has the user's
        // colour at the new place.
        Button merged = untouched ? *ti->second : mb;
        takeFrame(merged, sameFrame(mb, bb) ? *ti->second : mb);
        out.push_back(std::move(merged));
    }
    for (const auto& tb : theirs) {
        // An id in the base but not in the user's list was deleted by the user, so it is not
        // brought back.
        if (b.contains(tb.id) || m.contains(tb.id)) continue;
        out.push_back(tb);
        addedElsewhere.insert(tb.id);
    }
    return out;
}

} // namespace

bool BlueprintMerge::sameContent(const MomentButton& a, const MomentButton& b) { return contentText(a) == contentText(b); }
bool BlueprintMerge::sameContent(const LayerButton& a, const LayerButton& b) { return contentText(a) == contentText(b); }

Blueprint BlueprintMerge::threeWayMerge(const std::optional<Blueprint>& base, const Blueprint& mine,
                                        const std::optional<Blueprint>& theirs) {
    if (!base || !theirs || base->id != mine.id || theirs->id != mine.id) return mine;
    // Starting from the library's version keeps its value for each field not merged below.
    Blueprint out = *theirs;
    out.name = mine.name == base->name ? theirs->name : mine.name;
    std::set<std::string> added;
    out.moments = mergeList(base->moments, mine.moments, theirs->moments, added);
    out.layers = mergeList(base->layers, mine.layers, theirs->layers, added);
    return BlueprintLayout::resolvingOverlaps(out, added);
}

} // namespace vantorel
