#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "engines/export/ExportManager.h"
#include "records/PlayerInfo.h"
#include "ui/Binding.h"

class QLabel;

namespace vantorel {

class DismissableSheet;
class ExportOptionRow;
class ExportQualityPicker;
class ExportSheetFooter;
class ExportSoundRow;

// How one player's clips are exported: merged or one file per clip in a ZIP, the player's note,
// the sound and the quality. It runs no export: Export hands the options to its presenter.
class PlayerClipsExportSheet final : public QWidget {
    Q_OBJECT
public:
    PlayerClipsExportSheet(PlayerInfo player, std::function<void()> onCancel,
                           std::function<void(const PlayerClipsExportOptions&)> onExport,
                           PlayerClipsExportOptions initial = PlayerClipsExportOptions::defaults(),
                           QWidget* parent = nullptr);

    const PlayerClipsExportOptions& options() const { return options_; }
    ExportOptionRow* mergeRow() const { return merge_; } // for tests
    ExportOptionRow* noteRow() const { return note_; }
    ExportSoundRow* soundRow() const { return sound_; } // for tests
    ExportQualityPicker* qualityPicker() const { return quality_; } // for tests
    ExportSheetFooter* footer() const { return footer_; }

private:
    void refresh();

    PlayerInfo player_;
    PlayerClipsExportOptions options_;
    ExportOptionRow* merge_ = nullptr;
    ExportOptionRow* note_ = nullptr;
    ExportSoundRow* sound_ = nullptr;
    ExportQualityPicker* quality_ = nullptr;
    ExportSheetFooter* footer_ = nullptr;
};

// Shows the sheet over `host` while `player` holds one. Cancel clears the binding; Export clears
// it, then calls `onExport` with the player and the chosen options.
DismissableSheet* playerClipsExportSheet(QWidget* host, Binding<std::optional<PlayerInfo>> player,
                                         std::function<void(const PlayerInfo&, const PlayerClipsExportOptions&)> onExport);

} // namespace vantorel
