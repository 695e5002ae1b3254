#pragma once

#include <cstdint>
#include <functional>

#include <QWidget>

#include "records/PlaylistCustomItem.h"
#include "screens/playlists/CustomItemRow.h"

namespace vantorel {

// A playlist's slide or video as a row of its item list: the shared custom-item row built from
// the item and the screen's callbacks, 10 points in from both sides.
class PlaylistCustomItemRow final : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        PlaylistCustomItem item;
        int64_t index = 1; // 1-based position in the displayed order
        int64_t totalCount = 1;
        bool isSelected = false;
        bool isMultiSelected = false;
        std::function<void()> onSelect;
        std::function<void()> onFocus;
        std::function<void()> onEdit; // the item's editor, also behind the notes button
        std::function<void()> onDelete;
        std::function<void()> onMoveUp;
        std::function<void()> onMoveDown;
        std::function<void()> onPlay; // only for items that can play (`hasVideoMedia`)
    };
    explicit PlaylistCustomItemRow(Fields fields, QWidget* parent = nullptr);
    // False when the row's model is unchanged (nothing redrawn).
    bool update(Fields fields);
    CustomItemRow* row() const { return row_; }

    static CustomItemRowModel model(const Fields& fields);
    static CustomItemRowActions actions(const Fields& fields);
    // A video item with a media file; only these offer Play.
    static bool hasVideoMedia(const PlaylistCustomItem& item);
    // The played length as "m:ss".
    static std::string durationText(const PlaylistCustomItem& item);

private:
    CustomItemRow* row_;
};

} // namespace vantorel
