#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "records/Moment.h"
#include "records/PlaybackRows.h"
#include "services/Published.h"
#include "state/MomentFilterModel.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSession.h"

namespace vantorel {

// What the event log and the table are fed from a game's moments, kept between passes together
// with the revisions of the state it was derived from. A search keystroke or a sort over a large
// game then redoes only what its change touched, and anything changed behind it, announced or
// not, sends it back to the full work.
class MomentTableFeed {
public:
    using Rows = Published<std::vector<Moment>>;
    using Notes = Published<NotesByMoment>;

    // The playback screen's filter pass: the chips applied, the moments filtered and searched,
    // the chip counts and the event log's rows, each published only when it changed.
    void filter(PlaybackSession& session, MomentsTableData& data, std::string_view locale);
    // The categories among `categories` whose shown name is not the stored one, with that name
    // in `locale`'s language: looked up once per list and language, since a lookup costs tens of
    // microseconds and a search runs on every keystroke.
    using ShownNames = std::vector<std::pair<std::string, std::string>>;
    static ShownNames shownNames(const std::vector<std::string>& categories, std::string_view locale);
    // The categories of `names` whose shown name holds `search` (a search for "falta" finds the
    // moments of "Foul").
    static std::unordered_set<std::string> categoriesShownMatching(std::string_view search, const ShownNames& names,
                                                                   std::string_view locale);
    // The table's rows: the event log's sorted by the sort stack, their order recorded.
    void sort(PlaybackSession& session, MomentsTableData& data);
    // The table's rows: the event log's in the recorded order.
    void keepRecordedOrder(PlaybackSession& session, MomentsTableData& data);

    // An index built elsewhere (on a worker) from the moments and notes as they now stand.
    void adoptSearchIndex(PlaybackSearchIndex index, const Rows& moments, const Notes& notes);
    // The revisions a change of one moment starts from, for followMoment.
    using Revisions = std::pair<uint64_t, uint64_t>;
    static Revisions revisions(const Rows& moments, const Notes& notes) {
        return {moments.revision(), notes.revision()};
    }
    // The moment at `index` (or its notes) changed in place since `before`: the search texts
    // follow that row alone when they were current then.
    void followMoment(size_t index, const Rows& moments, const Notes& notes, Revisions before);
    // The moments changed since `before` in nothing the search reads (their stars): the search
    // texts stay when they were current then.
    void keepSearchTexts(const Rows& moments, const Notes& notes, Revisions before);
    // Copies of the moments as they now stand, made on a worker, for the event log's and the
    // table's rows to take instead of copying every moment on the main thread; used only while
    // the moments stay as they are.
    void adoptSpareRows(std::vector<Moment> forEventLog, std::vector<Moment> forTable, const Rows& moments);
    // A working set of the chips worked out on a worker for the moments as they now stand; not
    // taken when the chips changed meanwhile.
    void adoptAppliedChips(MomentFilterModel::Applied applied, MomentFilterModel& chips, const Rows& moments);
    // What the rows left of the spares, for the caller to free off the main thread.
    std::vector<std::vector<Moment>> takeSpareRows();

private:
    // The moments' prepared search texts, built again when the moments or notes changed since.
    const PlaybackSearchIndex& searchIndex(const Rows& moments, const Notes& notes);
    // Applies the chips to the moments unless neither changed since the last apply.
    void applyChips(MomentFilterModel& chips, const Rows& moments);

    struct Stamp {
        const void* source = nullptr;
        std::vector<uint64_t> revisions;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stamp(const void* source, std::vector<uint64_t> revisions) { return {source, std::move(revisions)}; }
    static Stamp chipsStamp(const MomentFilterModel& chips, const Rows& moments);

    struct HeldNames {
        Stamp stamp;
        std::string locale;
        ShownNames names;
    };
    // The shown names of the available categories, for the language they were looked up in.
    const ShownNames& shownNamesOf(const Published<std::vector<std::string>>& categories, std::string_view locale);
    std::optional<HeldNames> shownNames_;

    struct Held {
        Stamp stamp;
        std::vector<size_t> positions;
    };
    // Makes `rows` the moments at `order` of `source`, announced only when they changed. While
    // neither changed since the last sync the rows are moved by position and nothing compared.
    static void sync(Held& held, Rows& rows, const Rows& source, const std::vector<size_t>& order,
                     SpareRows* spares = nullptr);
    // The spares for the event log's rows (positions in the moments) and for the table's
    // (positions in the event log's rows), none once the moments or those rows changed.
    SpareRows* eventLogSpares(const PlaybackSession& session);
    SpareRows* tableSpares(const PlaybackSession& session, const MomentsTableData& data);

    PlaybackSearchIndex searchIndex_;
    std::optional<Stamp> indexedFrom_;
    std::optional<Stamp> chipsAppliedTo_;
    std::optional<Stamp> countedFrom_;
    Held eventLog_, table_;
    SpareRows eventLogSpares_, tableSpares_;
    std::optional<Stamp> sparesOf_;
};

} // namespace vantorel
