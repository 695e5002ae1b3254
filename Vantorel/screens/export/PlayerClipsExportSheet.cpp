/*
 * Builds the form for exporting one player's clips and presents it as a dismissable sheet. The
 * rows and the quality picker read and write options_ through bindings, and an edit in any row
 * refreshes them all. Export hands the current options to the caller's callback. The free function
 * at the end ties the sheet to an optional player, which it empties on cancel and on export alike.
 */
#include "screens/export/PlayerClipsExportSheet.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "screens/export/VideoExportOptionsSection.h"
#include "services/AppLanguage.h"
#include "ui/DismissableSheet.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr int kPlayerSheetWidth = 480;

QFrame* playerSheetDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ThemeColors::current().primaryBorder.name()));
    return line;
}

// The transparent background lets the sheet's own colour show behind the text.
QLabel* playerSheetText(const QString& content, double size, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setFont(scaledSystemFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

} // namespace

PlayerClipsExportSheet::PlayerClipsExportSheet(PlayerInfo player, std::function<void()> onCancel,
                                               std::function<void(const PlayerClipsExportOptions&)> onExport,
                                               PlayerClipsExportOptions initial, QWidget* parent)
    : QWidget(parent), player_(std::move(player)), options_(initial) {
    const ThemeColors theme = ThemeColors::current();
    setObjectName(QStringLiteral("playerClipsExportSheet"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The rule
    // below is bound to the object name, so it does not spread to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#playerClipsExportSheet { background: %1; }").arg(theme.primaryBackground.name()));
    setFixedWidth(kPlayerSheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QVBoxLayout();
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(2);
    header->addWidget(playerSheetText(localized("Export Clips"), 16, QFont::DemiBold, theme.primaryText, this));
    header->addWidget(playerSheetText(QString::fromStdString(player_.name), 12, QFont::Normal, theme.tertiaryText, this));
    column->addLayout(header);
    column->addWidget(playerSheetDivider(this));

    auto* body = new QVBoxLayout();
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(20);
    auto* rows = new QVBoxLayout();
    rows->setSpacing(10);
    rows->addWidget(exportSectionTitle(localized("VIDEO OPTIONS"), this));
    // Makes a two-way binding to one bool of options_, so the rows keep no second copy of the
    // choice. The binding holds this and must not be used after the sheet is gone.
    const auto field = [this](bool PlayerClipsExportOptions::*member) {
        return Binding<bool>{[this, member] { return options_.*member; }, [this, member](bool on) { options_.*member = on; }};
    };
    merge_ = new ExportOptionRow(field(&PlayerClipsExportOptions::mergeIntoSingle), QStringLiteral("film.stack"),
                                 "Merge into single video", [this] {
                                     // A function, not a fixed text, because the wording depends
                                     // on the toggle: on speaks of one continuous file, off of one
                                     // file per clip in a ZIP.
                                     return options_.mergeIntoSingle
                                                ? localized("Combine all clips into one continuous video file")
                                                : localized("Off: one file per clip, in a ZIP");
                                 },
                                 this);
    note_ = new ExportOptionRow(field(&PlayerClipsExportOptions::includesPlayerNote), QStringLiteral("note.text"),
                                "Include player note",
                                [] { return localized("This player's note on each clip, and nothing else"); }, this);
    sound_ = new ExportSoundRow(field(&PlayerClipsExportOptions::includesSound), [] { return false; }, this);
    // The cast gives the list a single element type; sound_ is a pointer to a derived row, and a
    // braced list of mixed pointer types would not compile here.
    for (ExportOptionRow* row : {merge_, note_, static_cast<ExportOptionRow*>(sound_)}) {
        rows->addWidget(row);
        connect(row, &ExportOptionRow::edited, this, &PlayerClipsExportSheet::refresh);
    }
    body->addLayout(rows);
    quality_ = new ExportQualityPicker(
        {[this] { return options_.quality; }, [this](VideoQuality quality) { options_.quality = quality; }}, this);
    body->addWidget(quality_);
    column->addLayout(body);
    column->addWidget(playerSheetDivider(this));

    // options_ is read when the button is pressed, so the callback gets the choices as they stand
    // then, not the initial ones.
    footer_ = new ExportSheetFooter(std::move(onCancel), [this, onExport = std::move(onExport)] {
        if (onExport) onExport(options_);
    }, this);
    footer_->show(false, true);
    column->addWidget(footer_);
}

// Brings every control back in line with options_. It runs after an edit in any row, since a row's
// text can depend on a value, as the merge row's does.
void PlayerClipsExportSheet::refresh() {
    for (ExportOptionRow* row : {merge_, note_, static_cast<ExportOptionRow*>(sound_)}) row->refresh();
    quality_->refresh();
}

DismissableSheet* playerClipsExportSheet(QWidget* host, Binding<std::optional<PlayerInfo>> player,
                                         std::function<void(const PlayerInfo&, const PlayerClipsExportOptions&)> onExport) {
    // The content builder needs the sheet, which does not exist until forItem returns. This shared
    // slot is captured empty and filled afterwards; its QPointer turns null when the sheet is
    // deleted.
    auto holder = std::make_shared<QPointer<DismissableSheet>>();
    auto* sheet = DismissableSheet::forItem<PlayerInfo>(
        host, player,
        [player, onExport, holder](const PlayerInfo& shown) -> QWidget* {
            const auto close = [player, holder] {
                player.set(std::nullopt);
                // The refresh is queued, so it runs after the button's click handler has returned
                // and not in the middle of it. The slot is checked again then, because the sheet
                // may have been deleted in the meantime.
                if (*holder) QMetaObject::invokeMethod(holder->data(), [holder] {
                    if (*holder) (*holder)->refresh();
                }, Qt::QueuedConnection);
            };
            // Closes before calling onExport, so a callback that sets the bound player again is
            // not undone by the close. shown is captured by copy and stays valid once the binding
            // is empty.
            return new PlayerClipsExportSheet(shown, close, [close, onExport, shown](const PlayerClipsExportOptions& options) {
                close();
                if (onExport) onExport(shown, options);
            });
        });
    *holder = sheet;
    return sheet;
}

} // namespace vantorel
