/*
 * Shows removed clips as checkable rows in a dialog and reports which ones were picked. The set
 * picked_ is the one record of the choice: toggle and toggleAll change it, then refresh copies it
 * to the row checks, the select-all text and the footer. rows_ and request_.entries are matched by
 * index, so they must keep the same order and length. The constructor creates the dialog before
 * its first refresh, because refresh reads dialog_ without a null test.
 */
#include "screens/playlists/RemovedClipsSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "screens/playlists/ClipSheetStyle.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "services/AppLanguage.h"
#include "ui/ElidedLabel.h"
#include "ui/ScaledFont.h"
#include "ui/StandardDialog.h"
#include "ui/Symbols.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr int kRemovedSheetWidth = 480;
constexpr int kRemovedListMaxHeight = 320;

// One removed entry: a check, the title with its length and voice-note mark, and its notes.
class RemovedEntryRow final : public QAbstractButton {
public:
    RemovedEntryRow(const PlaylistClipWithMetadata& entry, QWidget* parent) : QAbstractButton(parent) {
        const ThemeColors& theme = ThemeManager::shared().colors();
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(10, 6, 10, 6);
        line->setSpacing(10);
        check_ = new QLabel(this);
        // Mouse events pass through the label to the row, which is the button that takes the
        // click.
        check_->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(check_);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        auto* title = new ElidedLabel(QString::fromStdString(entry.displayTitle()), this);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        title->setFont(scaledSystemFont(12, QFont::Medium));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
        // The stretch gives spare width to the title, so the length and the voice-note mark stay
        // at the right edge and a long title is what gets shortened.
        head->addWidget(title, 1);
        head->addWidget(ClipSheetStyle::text(QString::fromStdString(PlaylistScreenRules::clockText(entry.effectiveDurationMs())),
                                             10, QFont::Normal, theme.tertiaryText, this));
        if (entry.override && entry.override->voiceNote)
            head->addWidget(ClipSheetStyle::symbol(QStringLiteral("waveform"), 10, theme.tertiaryText, this));
        texts->addLayout(head);
        const std::string notes = entry.resolvedNotes();
        // An entry without notes gets no second line, not an empty one, so its row is lower.
        if (!notes.empty()) {
            auto* note = new ElidedLabel(QString::fromStdString(notes), this);
            note->setObjectName(QStringLiteral("notes"));
            note->setAttribute(Qt::WA_TransparentForMouseEvents);
            note->setFont(scaledSystemFont(10));
            note->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText.name()));
            texts->addWidget(note);
        }
        line->addLayout(texts, 1);
        // Listens to toggled, not clicked, because the sheet changes the check through setChecked,
        // which emits toggled on a real change. The call below draws the first, unchecked symbol,
        // for which no signal has come.
        connect(this, &QAbstractButton::toggled, this, [this] { refresh(); });
        refresh();
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // With this empty, a click emits clicked but leaves the check as it was; the row changes only
    // when the sheet's refresh sets it from picked_.
    void nextCheckState() override {} // the sheet's pick decides, through setChecked
    void paintEvent(QPaintEvent*) override {
        const ThemeColors& theme = ThemeManager::shared().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        QColor fill = isChecked() ? theme.accent : theme.surfaceBackground;
        // A checked row gets the accent at 12 percent as a tint, so the texts on top keep their
        // contrast; an unchecked one gets the plain surface colour.
        if (isChecked()) fill.setAlphaF(0.12);
        painter.fillPath(path, fill);
    }

private:
    void refresh() {
        const ThemeColors& theme = ThemeManager::shared().colors();
        check_->setPixmap(Symbols::tinted(isChecked() ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                                          13, isChecked() ? theme.accent : theme.tertiaryText, devicePixelRatioF()));
        update();
    }
    QLabel* check_;
};
} // namespace

// The parameters are moved into the members, so the body must read request_ and not request, whose
// entries are gone by then.
RemovedClipsSheet::RemovedClipsSheet(RemovedClipsRequest request,
                                     std::function<void(const std::vector<std::string>&)> onRestore,
                                     std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), request_(std::move(request)), onRestore_(std::move(onRestore)) {
    const ThemeColors& theme = ThemeManager::shared().colors();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(10);
    column->addWidget(ClipSheetStyle::text(localized("Clips removed from %@", {request_.playlist.name}), 12,
                                           QFont::DemiBold, theme.primaryText, content));
    // Without entries there is no list, selectAll_ stays null and rows_ stays empty, and the
    // dialog gets no confirm title.
    if (request_.entries.empty()) {
        column->addWidget(ClipSheetStyle::text(localized("Nothing has been removed from this playlist."), 11,
                                               QFont::Normal, theme.secondaryText, content));
    } else {
        auto* hintLine = new QHBoxLayout;
        auto* hint = ClipSheetStyle::text(
            localized("Each comes back with its notes, player, colour and voice note, near where it was."), 10,
            QFont::Normal, theme.tertiaryText, content);
        hint->setWordWrap(true);
        hintLine->addWidget(hint, 1);
        hintLine->addSpacing(8);
        auto* selectAll = new QPushButton(content);
        selectAll->setFlat(true);
        selectAll->setCursor(Qt::PointingHandCursor);
        selectAll->setFont(scaledSystemFont(11, QFont::Medium));
        selectAll->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; }")
                                     .arg(theme.accent.name()));
        connect(selectAll, &QPushButton::clicked, this, &RemovedClipsSheet::toggleAll);
        selectAll_ = selectAll;
        hintLine->addWidget(selectAll_);
        column->addLayout(hintLine);

        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        for (const PlaylistClipWithMetadata& entry : request_.entries) {
            auto* row = new RemovedEntryRow(entry, list);
            // The click handler carries its own copy of the id and finds the entry by it, not by
            // position.
            const std::string id = entry.clip.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] { toggle(id); });
            rows->addWidget(row);
            rows_.push_back(row);
        }
        rows->addStretch(1);
        auto* scroll = new QScrollArea(content);
        scroll->setWidget(list);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setMaximumHeight(kRemovedListMaxHeight);
        // The area is as tall as its rows need, up to the limit: rows wanting 150 pixels get a
        // minimum of 150, while rows wanting 900 get 320 and scroll.
        scroll->setMinimumHeight(std::min(kRemovedListMaxHeight, list->sizeHint().height()));
        column->addWidget(scroll);
    }

    StandardDialog::Options options;
    options.title = localized("Restore Removed Clips");
    options.width = kRemovedSheetWidth;
    options.cancelTitle = AppLanguage::string("Cancel");
    if (!request_.entries.empty()) options.confirmTitle = confirmTitle();
    // Nothing is picked at the start; refresh lifts this through the footer as soon as something
    // is.
    options.confirmDisabled = true;
    options.onClose = std::move(onCancel);
    options.onConfirm = [this] { restorePicked(); };
    dialog_ = new StandardDialog(std::move(options), content, nullptr, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(dialog_);
    // Also gives the select-all button its first text, as it was created without one.
    refresh();
}

QString RemovedClipsSheet::confirmTitle() const {
    // The text follows the size of the pick, 0 included; at 0 the button is disabled. The cast is
    // needed because a size_t doesn't convert to a signed argument inside braces.
    return AppLanguage::string("Restore %lld Clips", std::nullopt, {static_cast<int64_t>(picked_.size())});
}

bool RemovedClipsSheet::allPicked() const {
    // Comparing sizes is enough only while entry ids are distinct and picked_ holds no id from
    // outside the list. The first test makes an empty list answer false, although 0 equals 0.
    return !request_.entries.empty() && picked_.size() == request_.entries.size();
}

void RemovedClipsSheet::toggle(const std::string& clipId) {
    // erase returns how many ids it removed, so 0 means the clip wasn't picked and has to be
    // added.
    if (!picked_.erase(clipId)) picked_.insert(clipId);
    refresh();
}

void RemovedClipsSheet::toggleAll() {
    // Only a full pick is cleared. With 2 of 5 picked, the first call picks all 5 and the next one
    // none.
    if (allPicked()) {
        picked_.clear();
    } else {
        for (const auto& entry : request_.entries) picked_.insert(entry.clip.id);
    }
    refresh();
}

void RemovedClipsSheet::restorePicked() {
    std::vector<std::string> ids;
    // Walks the entries because the set is sorted by id: with c, a, b listed and b and c picked,
    // this gives c, b, where the set would give b, c.
    for (const auto& entry : request_.entries)
        if (picked_.count(entry.clip.id)) ids.push_back(entry.clip.id);
    if (onRestore_) onRestore_(ids);
}

void RemovedClipsSheet::refresh() {
    for (size_t i = 0; i < rows_.size(); ++i) {
        // setChecked does nothing when the state is the same, so only rows whose pick changed
        // redraw their symbol.
        rows_[i]->setChecked(picked_.count(request_.entries[i].clip.id) > 0);
    }
    if (selectAll_) selectAll_->setText(localized(allPicked() ? "Deselect All" : "Select All"));
    if (ModalFooterBar* footer = dialog_->footer()) {
        footer->setConfirmDisabled(picked_.empty());
        if (footer->confirmButton()) footer->confirmButton()->setText(confirmTitle());
    }
}

} // namespace vantorel
