#pragma once

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QRectF>

#include "playbook/PlaybookDragPayload.h"

namespace vantorel {

// Where dragged rows land in a vertical list and how the other rows part for them, in the list's
// coordinates. Generic over the row identity: playbook items and timeline rows share it.
namespace PlaybookDropInsertion {

// `Parted` (the shift of each row that stays, and the hole) is the drag payload's own.

struct Insertion {
    size_t index = 0; // among the rows that stay
    double lineY = 0;
    bool operator==(const Insertion&) const = default;
};

// The rows that stay and have a frame, in order.
template <class Id>
std::vector<Id> stayingRows(const std::vector<Id>& rows, const std::set<Id>& moving, const std::map<Id, QRectF>& frames) {
    std::vector<Id> kept;
    for (const auto& row : rows)
        if (!moving.contains(row) && frames.contains(row)) kept.push_back(row);
    return kept;
}

// The place among the staying rows whose midpoints lie above the pointer; none when no row stays.
template <class Id>
std::optional<Insertion> insertion(const std::vector<Id>& rows, const std::set<Id>& moving,
                                   const std::map<Id, QRectF>& frames, double pointerY) {
    const auto kept = stayingRows(rows, moving, frames);
    if (kept.empty()) return std::nullopt;
    size_t index = 0;
    for (const auto& row : kept)
        if (frames.at(row).center().y() < pointerY) ++index;
    const double lineY = index < kept.size() ? frames.at(kept[index]).top() : frames.at(kept.back()).bottom();
    return Insertion{index, lineY};
}

// The moving rows as one block, in their order, at `index` among the others.
template <class Id>
std::vector<Id> reordered(const std::vector<Id>& rows, const std::set<Id>& moving, size_t index) {
    std::vector<Id> staying, block;
    for (const auto& row : rows) (moving.contains(row) ? block : staying).push_back(row);
    index = std::min(index, staying.size());
    staying.insert(staying.begin() + static_cast<std::ptrdiff_t>(index), block.begin(), block.end());
    return staying;
}

// One drag's geometry, taken once when the drag starts (the row frames stay frozen while it
// runs): each pointer move then finds its place by a binary search over the staying rows'
// midpoints, and the parting is kept and changed only for the rows the hole passed.
template <class Id>
class Partition {
public:
    Partition(const std::vector<Id>& rows, const std::set<Id>& moving, const std::map<Id, QRectF>& frames,
              double spacing)
        : spacing_(spacing) {
        double top = std::numeric_limits<double>::infinity();
        size_t movingCount = 0;
        for (const auto& row : rows) {
            const auto frame = frames.find(row);
            if (frame == frames.end()) continue;
            top = std::min(top, frame->second.top());
            if (moving.contains(row)) {
                holeHeight_ += frame->second.height();
                ++movingCount;
            } else {
                kept_.push_back({row, frame->second, 0});
            }
        }
        hasMoving_ = movingCount > 0;
        if (hasMoving_) holeHeight_ += spacing * static_cast<double>(movingCount - 1);
        double y = top;
        for (auto& row : kept_) {
            row.base = y - row.frame.top();
            y += row.frame.height() + spacing;
        }
        end_ = y;
        midpoints_.reserve(kept_.size());
        for (const auto& row : kept_) midpoints_.push_back(row.frame.center().y());
        std::ranges::sort(midpoints_);
    }

    // The same answer as the free `insertion` over the drag's rows.
    std::optional<Insertion> insertion(double pointerY) const {
        if (kept_.empty()) return std::nullopt;
        const auto index = static_cast<size_t>(std::ranges::lower_bound(midpoints_, pointerY) - midpoints_.begin());
        const double lineY = index < kept_.size() ? kept_[index].frame.top() : kept_.back().frame.bottom();
        return Insertion{index, lineY};
    }

    // The same answer as the free `parted` at `index`; none when nothing moving has a frame.
    const std::optional<Parted<Id>>& parted(size_t index) {
        if (!hasMoving_) return parted_;
        index = std::min(index, kept_.size());
        const double shift = holeHeight_ + spacing_;
        if (!parted_) {
            parted_.emplace();
            parted_->holeHeight = holeHeight_;
            for (size_t at = 0; at < kept_.size(); ++at)
                parted_->offsets.emplace(kept_[at].id, kept_[at].base + (at >= index ? shift : 0));
        } else if (index != index_) {
            // Only the rows between the old and the new place change sides of the hole.
            const size_t from = std::min(index, index_), to = std::max(index, index_);
            for (size_t at = from; at < to; ++at)
                parted_->offsets[kept_[at].id] = kept_[at].base + (at >= index ? shift : 0);
        }
        index_ = index;
        parted_->holeY = index < kept_.size() ? kept_[index].frame.top() + kept_[index].base : end_;
        return parted_;
    }

private:
    struct Row {
        Id id;
        QRectF frame;
        double base; // the row's offset while the hole lies below it
    };
    std::vector<Row> kept_;
    std::vector<double> midpoints_;
    double spacing_ = 0;
    double end_ = 0;
    double holeHeight_ = 0;
    bool hasMoving_ = false;
    size_t index_ = 0;
    std::optional<Parted<Id>> parted_;
};

// The shifts that open a hole the moving rows' height at `index`; none when nothing moving has a frame.
template <class Id>
std::optional<Parted<Id>> parted(const std::vector<Id>& rows, const std::set<Id>& moving,
                                 const std::map<Id, QRectF>& frames, size_t index, double spacing) {
    return Partition<Id>(rows, moving, frames, spacing).parted(index);
}

} // namespace PlaybookDropInsertion

} // namespace vantorel
