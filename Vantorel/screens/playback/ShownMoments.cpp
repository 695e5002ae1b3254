/*
 * Keeps a copy of a published row list and works out which rows differ from it. `follow` compares
 * revisions first, then tries the one-row path through `replacedRow`, and last compares the lists
 * row by row. When it answers nothing, the rows and revision are left as they were, and `adopt`
 * takes the new list whole.
 */
#include "screens/playback/ShownMoments.h"

#include <algorithm>

#include "records/PlaybackRows.h"

namespace vantorel {

std::optional<int> ShownMoments::replacedRow(const std::vector<std::string>& replaced,
                                             const std::vector<Moment>& source) const {
    if (replaced.size() != 1 || source.size() != rows_.size()) return std::nullopt;
    const auto it = std::ranges::find(rows_, replaced.front(), &Moment::id);
    if (it == rows_.end()) return std::nullopt;
    const auto row = static_cast<size_t>(it - rows_.begin());
    // Rows a, b, c against a source a, c, b: noting b finds row 1, where the source has c, so the
    // full comparison decides.
    if (source[row].id != it->id) return std::nullopt;
    return static_cast<int>(row);
}

std::optional<std::pair<int, int>> ShownMoments::follow(const Published<std::vector<Moment>>& source, Shape shape) {
    // Emptied on every call, however it ends, so an id noted for one change cannot count towards a
    // later one.
    const auto replaced = std::exchange(replaced_, {});
    const std::vector<Moment>& list = source.get();
    if (adopted_ && source.revision() == revision_) return std::pair{-1, -1};
    // One change since the rows were last in step, and it replaced one moment in place.
    if (adopted_ && source.revision() == revision_ + 1) {
        if (const auto row = replacedRow(replaced, list)) {
            revision_ = source.revision();
            const auto at = static_cast<size_t>(*row);
            if (rows_[at] == list[at]) return std::pair{-1, -1};
            rows_[at] = list[at];
            return std::pair{*row, *row};
        }
    }
    const bool sameShape = list.size() == rows_.size() &&
                           (shape == Shape::sameCount ||
                            std::equal(list.begin(), list.end(), rows_.begin(),
                                       [](const Moment& a, const Moment& b) { return a.id == b.id; }));
    if (!sameShape) return std::nullopt;
    revision_ = source.revision();
    adopted_ = true;
    return copyChangedRows(rows_, list);
}

void ShownMoments::adopt(const Published<std::vector<Moment>>& source) {
    rows_ = source.get();
    revision_ = source.revision();
    adopted_ = true;
    replaced_.clear();
}

} // namespace vantorel
