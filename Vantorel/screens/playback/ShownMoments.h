#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/Moment.h"
#include "services/Published.h"

namespace vantorel {

// The rows a list model last told its view of, kept in step with one row list of the table data.
// Every change of the table data reaches a model, most of them leaving its rows alone: those cost
// nothing, a moment replaced in place costs its row, and only other changes compare every row.
class ShownMoments {
public:
    // How the rows must be in step with their list: the same ids in order, or the same count.
    enum class Shape { sameIds, sameCount };

    const std::vector<Moment>& rows() const { return rows_; }
    // The table data's word that `momentId` alone is replaced in place by the change now coming.
    void noteReplaced(const std::string& momentId) { replaced_.push_back(momentId); }

    // Copies what changed in `source` and answers the first and last rows copied (-1 when none),
    // or nothing when the list changed its shape: then the model resets around `adopt`.
    std::optional<std::pair<int, int>> follow(const Published<std::vector<Moment>>& source, Shape shape);
    void adopt(const Published<std::vector<Moment>>& source);

private:
    std::optional<int> replacedRow(const std::vector<std::string>& replaced, const std::vector<Moment>& source) const;

    std::vector<Moment> rows_;
    uint64_t revision_ = 0;
    bool adopted_ = false;
    std::vector<std::string> replaced_;
};

} // namespace vantorel
