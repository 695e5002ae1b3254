/*
 * Turns a playlist item and the screen's callbacks into the model and actions of one shared row,
 * which does the drawing. The constructor and update() both go through model() and actions(), so a
 * new row and a refreshed one follow the same rules.
 */
#include "screens/playlists/PlaylistCustomItemRow.h"

#include <QHBoxLayout>

#include "records/MinutesSeconds.h"

namespace vantorel {

namespace {
// Seventeen significant digits tell any two different doubles apart, so even a tiny change alters
// the revision.
std::string decimalText(double value) { return QString::number(value, 'g', 17).toStdString(); }

// Every stored value the row shows or depends on, so that a change to any redraws it.
std::string customRowRevision(const PlaylistCustomItem& item) {
    // A missing trim is written as -1 to differ from a trim at 0. Missing and empty notes look
    // alike here, just as they do for hasNotes.
    const std::vector<std::string> parts = {
        item.notes.value_or(""),
        item.mediaPath.value_or(""),
        item.mediaThumbnailPath.value_or(""),
        std::to_string(item.trimStartMs.value_or(-1)),
        std::to_string(item.trimEndMs.value_or(-1)),
        decimalText(item.durationSeconds),
        std::to_string(item.displayOrder),
        decimalText(item.modifiedAt ? item.modifiedAt->unixSeconds() : 0),
    };
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) joined += (i ? "|" : "") + parts[i];
    return joined;
}
} // namespace

PlaylistCustomItemRow::PlaylistCustomItemRow(Fields fields, QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(10, 0, 10, 0);
    row_ = new CustomItemRow(model(fields), actions(fields), nullptr, this);
    line->addWidget(row_);
}

bool PlaylistCustomItemRow::update(Fields fields) { return row_->update(model(fields), actions(fields)); }

bool PlaylistCustomItemRow::hasVideoMedia(const PlaylistCustomItem& item) {
    return item.itemType == PlaylistItemType::video && item.hasMedia();
}

std::string PlaylistCustomItemRow::durationText(const PlaylistCustomItem& item) {
    return minutesSecondsText(item.effectiveDurationSeconds());
}

CustomItemRowModel PlaylistCustomItemRow::model(const Fields& fields) {
    const PlaylistCustomItem& item = fields.item;
    CustomItemRowModel m;
    m.id = item.id;
    m.index = fields.index;
    // Positions count from 1: among three rows, row 1 can only move down, row 2 both ways and row
    // 3 only up.
    m.canMoveUp = fields.index >= 2;
    m.canMoveDown = fields.index < fields.totalCount;
    m.kind = item.itemType == PlaylistItemType::slide ? CustomItemRowModel::Kind::slide : CustomItemRowModel::Kind::video;
    m.title = item.title;
    m.durationText = durationText(item);
    m.mediaStatus = item.hasMedia() ? CustomItemRowModel::MediaStatus::present : CustomItemRowModel::MediaStatus::missing;
    m.isSelected = fields.isSelected;
    m.isMultiSelected = fields.isMultiSelected;
    // Notes that are present but empty count as none.
    m.hasNotes = item.notes && !item.notes->empty();
    m.revision = customRowRevision(item);
    return m;
}

CustomItemRowActions PlaylistCustomItemRow::actions(const Fields& fields) {
    return {{fields.onSelect,
             fields.onFocus,
             fields.onEdit,
             fields.onMoveUp,
             fields.onMoveDown,
             PlaylistRowRules::standardItems(fields.onPlay, fields.onEdit, fields.onDelete)}};
}

} // namespace vantorel
